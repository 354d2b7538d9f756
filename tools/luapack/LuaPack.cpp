/*
 * Converts Lua source from UTF-8 to CP932 in one left-to-right pass that knows just enough of
 * Lua's lexer to tell comments, long brackets and quoted strings from the rest. PackLuaFiles reads
 * each input and passes it to PackLuaSource, which runs a fresh Packer whose cursor, line count,
 * output and error are shared by its methods. Run picks a handler by the characters at the cursor,
 * and the handlers move on mostly through TakeChar, which decodes, converts and counts lines. The
 * first failure clears ok_, which ends the loops. The joined text goes to a temporary file that is
 * then renamed to the output.
 */
#include "LuaPack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "win32/Text.h"

namespace luapack {
namespace {

// Good for one Run only: the cursor is not rewound and the output is moved out. It keeps a view of
// the source, so the caller's text must outlive it.
class Packer {
public:
    Packer(std::string_view src, const std::string& fileName) : src_(src), file_(fileName) {}

    bool Run(std::string& out, std::string& error)
    {
        // substr stops at the end of the text, so a source shorter than three bytes simply
        // compares unequal.
        if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        while (ok_ && pos_ < src_.size()) {
            char c = src_[pos_];
            int level;
            if (c == '-' && Peek(1) == '-') {
                out_ += "--";
                pos_ += 2;
                // The dashes are already passed, so the level is read right behind them: "--[==["
                // gives 2, while "-- [[" gives -1 and is a line comment.
                level = LongBracketLevel(pos_);
                if (level >= 0) LongBracket(level);
                else LineComment();
            } else if (c == '[' && (level = LongBracketLevel(pos_)) >= 0) {
                LongBracket(level);
            } else if (c == '"' || c == '\'') {
                Quoted(c);
            } else {
                CopyChar();
            }
        }
        if (!ok_) {
            error = error_;
            return false;
        }
        out = std::move(out_);
        return true;
    }

private:
    char Peek(size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    // Keeps the first error only; line_ is the line the cursor has reached at that moment.
    void Fail(const std::string& what)
    {
        if (!ok_) return;
        ok_ = false;
        error_ = file_ + ":" + std::to_string(line_) + ": " + what;
    }

    // The level of a long bracket "[", "="*, "[" opening at p, or -1.
    int LongBracketLevel(size_t p) const
    {
        if (p >= src_.size() || src_[p] != '[') return -1;
        size_t q = p + 1;
        while (q < src_.size() && src_[q] == '=') ++q;
        // For "[==[" at p, q stops at p + 3 and the level is 2. A lone "[" as in a table index
        // gives -1.
        if (q < src_.size() && src_[q] == '[') return static_cast<int>(q - p - 1);
        return -1;
    }

    // Decodes the character at pos_ into its UTF-8 bytes and code point.
    bool Decode(std::string_view& raw, char32_t& cp)
    {
        unsigned char b = static_cast<unsigned char>(src_[pos_]);
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character and
        // gives 0.
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || pos_ + len > src_.size()) {
            Fail("invalid UTF-8");
            return false;
        }
        // Keeps the payload bits of the lead byte; each later byte adds six more. E3 82 BD starts
        // as 3, becomes 0xC2, then 0x30BD.
        cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(src_[pos_ + k]);
            if ((t & 0xC0) != 0x80) {
                Fail("invalid UTF-8");
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest code point allowed for each length, indexed by len. It rejects overlong
        // forms: C0 80 decodes to 0, below the 0x80 that two bytes need.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            Fail("invalid UTF-8");
            return false;
        }
        raw = src_.substr(pos_, len);
        return true;
    }

    // The CP932 bytes of the character at pos_; advances past it.
    bool TakeChar(std::string& bytes)
    {
        std::string_view raw;
        char32_t cp = 0;
        if (!Decode(raw, cp)) return false;
        pos_ += raw.size();
        if (cp < 0x80) {
            bytes.assign(1, static_cast<char>(cp));
            // Only '\n' counts, so a CR LF pair is one line.
            if (cp == '\n') ++line_;
            return true;
        }
        // Each distinct character is converted once per Packer. An empty entry means it has no
        // CP932 code. A real '?' is ASCII and has returned above, so it cannot be mistaken for the
        // converter's substitute.
        auto found = cache_.find(cp);
        if (found == cache_.end()) {
            std::string converted = win32::Utf8ToCp932(raw);
            // No CP932 character holds '?'; the converter writes it for what it cannot encode.
            if (converted.empty() || converted.find('?') != std::string::npos) converted.clear();
            found = cache_.emplace(cp, converted).first;
        }
        if (found->second.empty()) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            Fail(std::string("character ") + code + " (" + std::string(raw) + ") has no CP932 code");
            return false;
        }
        bytes = found->second;
        return true;
    }

    void CopyChar()
    {
        std::string bytes;
        if (TakeChar(bytes)) out_ += bytes;
    }

    // Stops before the line break, which Run then copies and counts as ordinary text.
    void LineComment()
    {
        while (ok_ && pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') CopyChar();
    }

    // Always writes three digits, the most Lua reads, so a digit following in the text cannot join
    // the escape. Bytes 83 5C become \131\092. The unsigned cast keeps high bytes from turning
    // negative.
    static void Escape(std::string& out, const std::string& bytes)
    {
        for (char b : bytes) {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03u", static_cast<unsigned>(static_cast<unsigned char>(b)));
            out += code;
        }
    }

    // A quoted string; pos_ is at the opening quote.
    void Quoted(char quote)
    {
        out_ += quote;
        ++pos_;
        while (ok_ && pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == quote) {
                out_ += quote;
                ++pos_;
                return;
            }
            if (c == '\n' || c == '\r') return; // unfinished: Lua reports it
            if (c == '\\' && pos_ + 1 < src_.size()) {
                char next = src_[pos_ + 1];
                if (static_cast<unsigned char>(next) < 0x80) {
                    out_ += c;
                    out_ += next;
                    pos_ += 2;
                    if (next == '\n' || next == '\r') {
                        if (next == '\n') ++line_;
                        // CR LF or LF CR after a backslash is one line break: both bytes are
                        // copied and line_ rises once. Two equal bytes are two breaks, and the
                        // second is left for the loop.
                        char after = Peek(0);
                        if ((after == '\n' || after == '\r') && after != next) {
                            if (after == '\n') ++line_;
                            out_ += after;
                            ++pos_;
                        }
                    }
                    continue;
                }
                // A backslash before a non-ASCII character stands for the character.
                ++pos_;
                std::string bytes;
                if (TakeChar(bytes)) Escape(out_, bytes);
                continue;
            }
            bool converted = static_cast<unsigned char>(c) >= 0x80;
            std::string bytes;
            if (!TakeChar(bytes)) return;
            // A 0x5C byte of a converted character would start an escape.
            if (converted && bytes.find('\\') != std::string::npos) Escape(out_, bytes);
            else out_ += bytes;
        }
    }

    // A long string or long comment of the given level; pos_ is at its "[".
    void LongBracket(int level)
    {
        std::string close = "]" + std::string(static_cast<size_t>(level), '=') + "]";
        pos_ += static_cast<size_t>(level) + 2;
        // The search runs on the UTF-8 text, where no byte of a multi-byte character can equal
        // "]". In the CP932 text it could stop too early.
        size_t end = src_.find(close, pos_);
        bool closed = end != std::string_view::npos;
        if (!closed) end = src_.size();
        // The converted body is collected first because the opening bracket, written before it,
        // depends on the level found below.
        std::string body;
        while (ok_ && pos_ < end) {
            std::string bytes;
            if (TakeChar(bytes)) body += bytes;
        }
        if (!ok_) return;
        pos_ = closed ? end + close.size() : end;
        // Second bytes 0x5D ("]") or 0x5B ("[") of converted characters must
        // not close or nest the bracket: raise its level until they cannot.
        int safe = level;
        // If a level 0 body ends in byte 0x5D, the first "]]" is found one byte before the true
        // closer, so the level rises to 1 and "]=]" is found just at the body's end. Searching
        // body and closer together catches such overlaps.
        for (;; ++safe) {
            std::string closer = "]" + std::string(static_cast<size_t>(safe), '=') + "]";
            std::string all = body + closer;
            bool early = all.find(closer) != body.size();
            bool nests = safe == 0 && body.find("[[") != std::string::npos;
            if (!early && !nests) break;
        }
        std::string eq(static_cast<size_t>(safe), '=');
        out_ += "[" + eq + "[";
        out_ += body;
        if (closed) out_ += "]" + eq + "]";
    }

    std::string_view src_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
    bool ok_ = true;
    std::string out_;
    std::string error_;
    std::unordered_map<char32_t, std::string> cache_;
};

} // namespace

bool PackLuaSource(std::string_view utf8, const std::string& fileName, std::string& cp932, std::string& error)
{
    // A new Packer for each source restarts the line count at 1. cp932 is set only on success and
    // error only on failure.
    Packer packer(utf8, fileName);
    return packer.Run(cp932, error);
}

bool PackLuaFiles(const std::vector<std::string>& inputs, const std::string& output, std::string& error)
{
    // Paths here are the build's own (UTF-8), not game paths.
    std::string packed;
    for (const std::string& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        // Tests in, not source: inserting an empty file sets the fail bit of source, yet an empty
        // input is accepted.
        if (!in) {
            error = input + ": cannot read";
            return false;
        }
        std::string part;
        if (!PackLuaSource(source.str(), input, part, error)) return false;
        if (!packed.empty() && packed.back() != '\n') packed += '\n';
        packed += part;
    }
    std::string temporary = output + ".tmp";
    bool written;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        // Closing before the test makes a failure in the final flush count as a failed write.
        out.close();
        written = static_cast<bool>(out);
    }
    std::error_code ec;
    if (written) std::filesystem::rename(temporary, output, ec);
    if (!written || ec) {
        // ec is reused here and its new value ignored, since the failure is already decided.
        std::filesystem::remove(temporary, ec);
        error = output + ": cannot write";
        return false;
    }
    return true;
}

} // namespace luapack
