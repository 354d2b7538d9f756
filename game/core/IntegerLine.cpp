// Reading and writing settings files of one decimal integer per line.
#include "core/IntegerLine.h"

#include <cerrno>
#include <cstdlib>

// Reads numbers from a settings text: NextLine cuts out the line at pos, and ParseIntegerLine
// converts it, leaving out untouched on failure.
bool ParseIntegerLine(const std::string& line, long& out)
{
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (*p == '\0') return false;
    char* end = nullptr;
    // strtol does not clear errno, so an old ERANGE would reject a good number.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    out = v;
    return true;
}

std::string NextLine(const std::string& text, std::size_t& pos)
{
    if (pos > text.size()) return std::string();
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Ends beyond size() after an unterminated last line.
    pos = end + 1;
    return line;
}
