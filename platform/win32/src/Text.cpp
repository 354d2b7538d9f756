// CP932 and UTF-8 conversions, and paths between the game's form and the host's.
#include "win32/Text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace win32 {
namespace {

// iconv descriptors are not thread safe; one per direction, used under a lock.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in. An unconvertible character becomes `replacement`; `skip`
    // tells how many bytes it spans (at least one).
    using SkipFn = size_t (*)(const unsigned char* p, size_t left);
    std::string Run(std::string_view in, std::string_view replacement, SkipFn skip)
    {
        std::string out;
        if (in.empty()) return out;
        std::lock_guard<std::mutex> lock(mutex_);
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: replace the character and go on.
                out.append(replacement);
                size_t n = skip(reinterpret_cast<const unsigned char*>(src), srcLeft);
                if (n == 0 || n > srcLeft) n = 1;
                src += n;
                srcLeft -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

Converter& ToUtf8()
{
    static Converter c("UTF-8", "CP932");
    return c;
}
Converter& FromUtf8()
{
    static Converter c("CP932", "UTF-8");
    return c;
}
Converter& ToUtf32()
{
    static Converter c("UTF-32LE", "CP932");
    return c;
}
Converter& Utf16BeToUtf8Converter()
{
    static Converter c("UTF-8", "UTF-16BE");
    return c;
}

// A CP932 character that has no mapping: a lead byte takes its trail byte
// with it (so a trail byte such as 0x5C never turns into a character of its
// own); any other byte is one character.
size_t SkipCp932(const unsigned char* p, size_t left)
{
    if (left >= 2 && IsLeadByte(p[0]) && p[1] >= 0x40 && p[1] != 0x7F && p[1] <= 0xFC) return 2;
    return 1;
}

// A UTF-8 character that CP932 lacks, or a malformed sequence: the lead byte
// and the continuation bytes that follow it.
size_t SkipUtf8(const unsigned char* p, size_t left)
{
    size_t n = 1;
    while (n < left && n < 4 && (p[n] & 0xC0) == 0x80) ++n;
    return (p[0] & 0xC0) == 0x80 ? 1 : n;
}

// A UTF-16 unit that does not convert (an unpaired surrogate): its two bytes.
size_t SkipUtf16(const unsigned char*, size_t) { return 2; }

} // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return ToUtf8().Run(cp932, "?", SkipCp932); }

std::string Utf8ToCp932(std::string_view utf8) { return FromUtf8().Run(utf8, "?", SkipUtf8); }

std::string Utf16BeToUtf8(std::string_view utf16be)
{
    return Utf16BeToUtf8Converter().Run(utf16be.substr(0, utf16be.size() & ~std::size_t{1}), "?", SkipUtf16);
}

std::u32string Cp932ToUtf32(std::string_view cp932)
{
    std::string bytes = ToUtf32().Run(cp932, std::string("?\0\0\0", 4), SkipCp932);
    std::u32string out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        char32_t c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     (static_cast<unsigned char>(bytes[i + 2]) << 16) |
                     (static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
        out.push_back(c);
    }
    return out;
}

std::string HostPath(std::string_view cp932Path)
{
    // Replace separators first (in CP932, where a trail byte 0x5C is not one),
    // then convert to UTF-8.
    std::string cp;
    cp.reserve(cp932Path.size());
    for (size_t i = 0; i < cp932Path.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(cp932Path[i]);
        if (IsLeadByte(b) && i + 1 < cp932Path.size()) {
            cp.push_back(static_cast<char>(b));
            cp.push_back(cp932Path[++i]);
        } else if (b == '\\') {
            cp.push_back('/');
        } else {
            cp.push_back(static_cast<char>(b));
        }
    }
    return Cp932ToUtf8(cp);
}

} // namespace win32
