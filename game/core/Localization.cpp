// The English localisation layer: text lookup, layout widths, portrait names and the report of missing texts.
#include "core/Localization.h"

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "DxLib.h"
#include "core/Globals.h"
#include "core/TextData.h"
#include "win32/Files.h"
#include "win32/System.h"
#include "win32/Text.h"

// Turns source text into English through tables that InitLocalization fills from loose files or,
// failing that, from resources of the text library. Lookups build a key from a text and an
// optional context; Translate falls back to the source text and notes what it could not find,
// which WriteMissingLoc later merges into a report. FormatTranslated also compares printf
// conversions, and GetLocTextWidth caches measured widths in the same entries. gLocLock guards the
// fallbacks and missing tables; the others are rebuilt without it, so InitLocalization must not
// overlap lookups on other threads.
CRITICAL_SECTION gLocLock;

namespace {

// The atomic member makes an entry neither copyable nor movable, so the map has to build it in
// place through this constructor. A width of -1 means that the translation file gave none.
struct LocEntry {
    LocEntry(std::string text, int w) : english(std::move(text)), width(w) {}
    std::string english;
    // Written by GetLocTextWidth from whichever thread measures first.
    std::atomic<int> width;
};

const char kUiEnPath[] = "resource\\loc\\ui_en.txt";
const char kPortraitPath[] = "resource\\loc\\portrait.txt";
const char kMissingPath[] = "missing_loc.txt";
// Joins text and context into one map key: "AB" with context "menu" becomes AB, byte 1, menu,
// which differs from the plain text "ABmenu".
const char kContextMark = '\x01';

struct LocTables {
    int language = 0;
    HMODULE library = nullptr;
    std::map<std::string, LocEntry> translations;
    std::map<std::string, std::string> fallbacks; // under gLocLock
    std::set<std::string> missing;                // under gLocLock
    std::map<std::string, std::string> portraits;
};

// Built on first use, so that code running before the entry point finds the
// tables ready whatever the order of static initialisation.
LocTables& Tables()
{
    static LocTables tables;
    return tables;
}

// Forces the tables to be built during this file's static initialisation even when no earlier code
// has asked for them.
LocTables& gLocTablesInit = Tables();

// Its constructor is constexpr, so the flag is ready even for initialisers of other files that run
// before this one's.
std::once_flag gLockOnce;

void EnsureLocLock()
{
    std::call_once(gLockOnce, [] { InitializeCriticalSection(&gLocLock); });
}

// The lock exists before the entry point runs.
struct LocLockInit {
    LocLockInit() { EnsureLocLock(); }
} gLocLockInit;

class LocGuard {
public:
    LocGuard()
    {
        // Repeated here because a lookup from another static initialiser can come before
        // gLocLockInit is constructed.
        EnsureLocLock();
        EnterCriticalSection(&gLocLock);
    }
    ~LocGuard() { LeaveCriticalSection(&gLocLock); }
    LocGuard(const LocGuard&) = delete;
    LocGuard& operator=(const LocGuard&) = delete;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool HasHighByte(const std::string& s)
{
    for (unsigned char c : s) {
        if (c >= 0x80) return true;
    }
    return false;
}

std::string MakeKey(const std::string& text, const std::string& context)
{
    if (context.empty()) return text;
    std::string key = text;
    key += kContextMark;
    key += context;
    return key;
}

// "\t", "\n" and "\\" become a tab, a line feed and a backslash. A backslash
// that is the trail byte of a double-byte character is part of that
// character, never the start of an escape.
std::string Unescape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (win32::IsLeadByte(c) && i + 1 < s.size()) {
            out += s[i];
            out += s[i + 1];
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            // Other pairs stay as written: \q keeps its backslash, and so does a single backslash
            // at the end of the text.
            if (n == 't' || n == 'n' || n == '\\') {
                out += n == 't' ? '\t' : n == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The reverse of Unescape, so that a key of the report is one line that can
// be pasted into the translation file as it is.
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Pairs are copied whole, as in Unescape; otherwise a trail byte equal to the backslash
        // code would be doubled and the reported key would no longer match its text.
        if (win32::IsLeadByte(c) && i + 1 < s.size()) {
            out += s[i];
            out += s[i + 1];
            ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits at line feeds; every line is handed over, the last one too.
template <class Fn>
void ForEachLine(const std::string& text, Fn&& fn)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        fn(text.substr(start, end - start));
        // Steps over the line feed. After a final line feed start equals the size, so no extra
        // empty line is handed over.
        start = end + 1;
    }
}

std::string ReadFileOrResource(const char* path, int resourceId)
{
    std::string bytes;
    if (!win32::ReadWholeFile(path, bytes)) bytes.clear();
    // A loose file with content wins over the resource; an unreadable or empty one lets the
    // library's copy step in.
    if (bytes.empty() && Tables().library != nullptr) bytes = LoadTextResource(Tables().library, resourceId);
    return bytes;
}

void LoadPortraits()
{
    std::string bytes = ReadFileOrResource(kPortraitPath, IDR_PORTRAIT_EN);
    ForEachLine(bytes, [](std::string line) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') return;
        // Only the first tab separates, so later tabs stay inside the value. When a key is
        // repeated, its last line wins.
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return;
        std::string key = Trim(line.substr(0, tab));
        std::string value = Trim(line.substr(tab + 1));
        if (!key.empty() && !value.empty()) Tables().portraits[key] = value;
    });
}

// Reads one row of tab-separated columns: source text, English, width, context. Absent columns
// stay empty. The first two are unescaped but not trimmed, so their outer spaces count in lookups;
// width and context are trimmed.
void ParseTranslationLine(const std::string& line)
{
    if (line.empty() || line[0] == '#') return;
    std::string fields[4];
    int field = 0;
    for (char c : line) {
        if (c == '\t') {
            // A fourth tab ends the row: columns after the context are ignored, and fields is not
            // indexed past 3.
            if (++field == 4) break;
            continue;
        }
        fields[field] += c;
    }
    std::string key = Unescape(fields[0]);
    std::string english = Unescape(fields[1]);
    std::string widthField = Trim(fields[2]);
    std::string context = Trim(fields[3]);
    if (context == "dev") context.clear();
    // A row without English adds no entry, so Translate still falls back to the source text.
    if (key.empty() || english.find_first_not_of(" \t") == std::string::npos) return;

    int width = -1;
    int parsed = 0;
    auto [end, error] = std::from_chars(widthField.data(), widthField.data() + widthField.size(), parsed);
    (void)end;
    // from_chars stops at the first non-digit, so "120px" gives 120. Empty, non-numeric,
    // overflowing or below-1 values leave -1, which makes WidthFor measure the text.
    if (error == std::errc() && parsed >= 1) width = parsed;

    std::string fullKey = MakeKey(key, context);
    // try_emplace leaves an existing entry alone and LocEntry cannot be assigned, so erasing first
    // lets the last of several equal keys win.
    Tables().translations.erase(fullKey);
    Tables().translations.try_emplace(fullKey, english, width);
}

void LoadTranslations()
{
    std::string bytes = ReadFileOrResource(kUiEnPath, IDR_UI_EN);
    ForEachLine(bytes, [](std::string line) {
        std::string clean;
        clean.reserve(line.size());
        for (char c : line) {
            if (c != '\r') clean += c;
        }
        ParseTranslationLine(clean);
    });
}

const LocEntry* FindEntry(const std::string& key)
{
    auto it = Tables().translations.find(key);
    return it == Tables().translations.end() ? nullptr : &it->second;
}

// Tries the context's entry, then the plain one, and takes its stored width, else a measurement,
// else an estimate of 10 per byte: a 6-byte text without an entry gives 60.
int WidthFor(const std::string& key, const std::string& context)
{
    int fallback = static_cast<int>(key.size()) * 10;
    if (Tables().language != 1) return fallback;
    const LocEntry* entry = context.empty() ? nullptr : FindEntry(MakeKey(key, context));
    if (entry == nullptr) entry = FindEntry(key);
    if (entry == nullptr) return fallback;
    int stored = entry->width.load(std::memory_order_relaxed);
    if (stored > 0) return stored;
    int englishFallback = static_cast<int>(entry->english.size()) * 10;
    // Estimates are returned but not stored, so a call made before the font exists does not fix a
    // rough width for later calls.
    if (gMainFont <= 0) return englishFallback;
    int measured =
        GetDrawStringWidthToHandle(entry->english.c_str(), static_cast<int>(entry->english.size()), gMainFont);
    if (measured <= 0) return englishFallback;
    // The map's entries are not const objects, so writing through the cast is allowed. Relaxed
    // order is enough because the number stands alone: a thread that misses the store merely
    // measures again.
    const_cast<LocEntry*>(entry)->width.store(measured, std::memory_order_relaxed);
    return measured;
}

// One conversion of a printf format, reduced to what it reads from the
// argument list.
struct Conversion {
    bool valid = true;
    // For example "%5.2f %s" gives "f,s," and "%*ld" gives "wli,". Flags and literal widths leave
    // no trace because they read no argument.
    std::string reads; // one letter per argument read
};

// The arguments a format reads, in order: 'i' an int-sized integer (with its
// length modifier in front), 'f' a double, 's' a text, 'p' a pointer. Formats
// that write (%n), use positions ($) or name unknown conversions are invalid.
Conversion ReadConversions(const char* format, bool limitWidths)
{
    Conversion result;
    const char* p = format;
    auto readNumber = [&](bool& tooBig) {
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (value > 1023) tooBig = true;
            // Keeps a long run of digits from overflowing; tooBig is already set by then.
            if (value > 100000) value = 100000;
            ++p;
        }
    };
    while (*p != '\0') {
        if (*p != '%') {
            ++p;
            continue;
        }
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        bool tooBig = false;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'') ++p;
        if (*p == '*') {
            result.reads += 'w';
            ++p;
        } else {
            readNumber(tooBig);
        }
        if (*p == '$') {
            result.valid = false;
            return result;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                result.reads += 'w';
                ++p;
            } else {
                readNumber(tooBig);
            }
        }
        if (tooBig && limitWidths) {
            result.valid = false;
            return result;
        }
        std::string length;
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
            length += *p;
            ++p;
        }
        char c = *p;
        if (c == '\0') {
            result.valid = false;
            return result;
        }
        ++p;
        switch (c) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        // A char is promoted to int in a variable argument list, so %c and %d read the same thing.
        case 'c': result.reads += length + 'i'; break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': result.reads += length + 'f'; break;
        case 's': result.reads += length + 's'; break;
        case 'p': result.reads += 'p'; break;
        default: // 'n' writes through a pointer; anything else is unknown
            result.valid = false;
            return result;
        }
        result.reads += ',';
    }
    return result;
}

} // namespace

void InitLocalization(int language, HMODULE textLibrary)
{
    {
        LocGuard guard;
        Tables().fallbacks.clear();
        Tables().missing.clear();
    }
    Tables().language = language;
    Tables().library = textLibrary;
    Tables().translations.clear();
    Tables().portraits.clear();
    // The loaders need the library set and the tables cleared first. Portraits load for every
    // language, translations for language 1 only, which leaves HasTranslation false otherwise.
    LoadPortraits();
    if (language == 1) LoadTranslations();
}

std::string Translate(const std::string& text, const std::string& context)
{
    if (Tables().language != 1 || text.empty()) return text;
    std::string key = MakeKey(text, context);
    if (const LocEntry* entry = FindEntry(key)) return entry->english;
    if (!context.empty()) {
        if (const LocEntry* entry = FindEntry(text)) return entry->english;
    }
    // Taken only after the lookups fail, so translated texts do not wait for the lock.
    LocGuard guard;
    auto it = Tables().fallbacks.find(key);
    if (it == Tables().fallbacks.end()) {
        it = Tables().fallbacks.emplace(key, text).first;
        // Reached on a key's first miss only. Text made of ASCII bytes alone is returned as it is
        // and stays out of the report.
        if (HasHighByte(text)) Tables().missing.insert(key);
    }
    return it->second;
}

std::string Translate(const std::string& text) { return Translate(text, std::string()); }

std::string FormatTranslated(const char* format, ...)
{
    if (format == nullptr) return std::string();
    std::string translated = Translate(format);
    const char* chosen = format;
    if (translated != format) {
        Conversion original = ReadConversions(format, false);
        Conversion candidate = ReadConversions(translated.c_str(), true);
        // The arguments were passed for the original format. If "%s %d" is translated as "%d %s",
        // "i,s," differs from "s,i," and the original is used. chosen may point into translated,
        // which therefore has to outlive the formatting.
        if (original.valid && candidate.valid && candidate.reads == original.reads) chosen = translated.c_str();
    }
    char buffer[1024];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(buffer, sizeof buffer, chosen, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (n < 0) return std::string();
    return std::string(buffer);
}

int GetLocTextWidth(const std::string& text)
{
    if (Tables().language == 1) {
        std::size_t mark = text.find('#');
        // "AB#menu" asks for AB in context menu. Without that entry the whole string is looked up,
        // giving 70 if it is unknown too; a mark at either end never splits.
        if (mark != std::string::npos && mark > 0 && mark + 1 < text.size()) {
            std::string name = text.substr(0, mark);
            std::string context = text.substr(mark + 1);
            if (FindEntry(MakeKey(name, context)) != nullptr) return WidthFor(name, context);
        }
    }
    return WidthFor(text, std::string());
}

bool HasTranslation(const std::string& text, const std::string& context)
{
    return FindEntry(MakeKey(text, context)) != nullptr;
}

// The reference points into the table, so it is valid until InitLocalization next clears the
// portraits. Unknown names give an empty string.
const std::string& GetLocPortraitName(const std::string& name)
{
    static const std::string empty;
    auto it = Tables().portraits.find(name);
    return it == Tables().portraits.end() ? empty : it->second;
}

std::string WriteMissingLoc()
{
    LocGuard guard;
    // With nothing to add, a report from earlier runs stays untouched.
    if (Tables().missing.empty()) return {};
    std::set<std::string> keys;
    std::string existing;
    if (win32::ReadWholeFile(kMissingPath, existing)) {
        ForEachLine(existing, [&](std::string line) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (!line.empty() && line[0] != '#') keys.insert(line);
        });
    } else if (win32::FileExists(kMissingPath)) {
        // Rewriting it would lose the keys of earlier runs.
        return std::string(kMissingPath) + " cannot be read; it is left as it is";
    }
    // Lines from the file are already escaped, so new keys must be escaped before they join them;
    // the set then drops repeats and sorts the report.
    for (const std::string& key : Tables().missing) keys.insert(Escape(key));
    std::string out = "# Keys that reached the screen with no English translation.\r\n"
                      "# Paste these into resource/loc/ui_en.txt and translate them.\r\n";
    for (const std::string& key : keys) {
        out += key;
        out += "\r\n";
    }
    std::string failure;
    if (!win32::ReplaceFileWhole(kMissingPath, out, &failure))
        return std::string(kMissingPath) + " not written: " + failure;
    return {};
}
