/*
 * Turns a UTF-8 level-data source into scrambled CP932 bytes, and back into readable CP932.
 * Convert makes one pass over the lines, checking each and appending its CP932 form to a buffer,
 * and scrambles that buffer only once "*END" has been seen. The growth flag, the last level and
 * the ended flag carry the expected line order from one line to the next. Error messages count
 * source lines from 1, skipped comments included.
 */
#include "UnitData.h"

#include <vector>

#include "rules/CharaTable.h"
#include "win32/Text.h"

namespace unitdata {

namespace {

// Keeps empty parts, so "1,,2" gives three and an empty line gives one empty part; the field
// counts in Convert rely on this.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = line.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(line.substr(start));
            return parts;
        }
        parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

// Takes an optional minus and one to nine digits. The limit keeps every accepted value within a
// 32-bit int, so std::stoi below cannot overflow.
bool IsNumber(const std::string& text)
{
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i >= text.size() || text.size() - i > 9) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

bool IsRank(const std::string& text)
{
    return text.size() == 1 && std::string("FEDCBA").find(text[0]) != std::string::npos;
}

} // namespace

bool Convert(const std::string& utf8Source, std::string& scrambled, std::string& error)
{
    std::string source = utf8Source;
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
    std::vector<std::string> lines = Split(source, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back(); // the final line end

    std::string text;
    int previousLevel = 0;
    bool growth = false, ended = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(n + 1) + ": " + what;
            return false;
        };
        if (ended) return fail("text after the \"*END\" line");
        if (line.find('\r') != std::string::npos) return fail("a carriage return (line ends are LF only)");
        // Comments are skipped only before the growth line; after it, a line starting with "#" is
        // checked as a level row.
        if (!growth && !line.empty() && line[0] == '#') continue;
        if (line == "*END") {
            // Zero means no row has been read yet, since an accepted level is at least 1.
            if (previousLevel == 0) return fail("no level row");
            ended = true;
        } else {
            const std::vector<std::string> fields = Split(line, ',');
            if (!growth) {
                if (line.empty() || (line[0] >= '1' && line[0] <= '9')) return fail("the growth line must come first");
                if (fields.size() != 9) return fail("the growth line has a word and 8 rates");
                for (std::size_t i = 1; i < 9; ++i) {
                    if (!IsNumber(fields[i])) return fail("growth rate " + std::to_string(i) + " is not a number");
                }
                growth = true;
            } else {
                if (fields.size() != 15 && fields.size() != 16)
                    return fail("a level row has 15 fields, or 16 with the defeat line (which holds no comma)");
                for (std::size_t i = 0; i < 9; ++i) {
                    if (!IsNumber(fields[i])) return fail("field " + std::to_string(i) + " is not a number");
                }
                for (std::size_t i = 9; i < 15; ++i) {
                    if (!IsRank(fields[i]))
                        return fail("field " + std::to_string(i) + " is not a rank F, E, D, C, B or A");
                }
                const int level = std::stoi(fields[0]);
                // The text is tested as well as the value: "07" parses to 7 but is refused.
                if (level < 1 || level > 99 || fields[0][0] == '0' || fields[0][0] == '-')
                    return fail("a level from 1 to 99 without leading zeros");
                // Gaps are allowed, repeats are not: 1 then 5 passes, 5 then 5 fails.
                if (level <= previousLevel) return fail("levels must ascend");
                previousLevel = level;
            }
        }
        const std::string cp932 = win32::Utf8ToCp932(line);
        // Converting back exposes a lossy conversion, because a replaced character no longer
        // matches the source line.
        if (win32::Cp932ToUtf8(cp932) != line) return fail("a character that CP932 cannot hold");
        text += cp932;
        text += '\n';
    }
    if (!ended) {
        error = "the last line must be \"*END\"";
        return false;
    }
    scrambled.clear();
    for (char c : text) {
        const char s = static_cast<char>(c ^ kUnitDataKey);
        // XOR gives zero only when the byte equals the key. The output is partly filled by then,
        // so it counts only when true is returned.
        if (s == 0) {
            error = "a byte equal to the scrambling key";
            return false;
        }
        scrambled += s;
    }
    return true;
}

// XOR with the same key undoes itself; the comment lines and byte order mark dropped by Convert do
// not come back.
std::string Descramble(const std::string& scrambled)
{
    std::string text;
    for (char c : scrambled) text += static_cast<char>(c ^ kUnitDataKey);
    return text;
}

} // namespace unitdata
