// The reinforcement entry's text.
#include "rules/Engun.h"

#include <cstdlib>

namespace {

// Leading digits after optional blanks and a sign; 0 without digits.
int LeadingNumber(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

} // namespace

void ReadEngunText(const std::string& text, std::string& name, int& x, int& y)
{
    const std::size_t blank = text.find(' ');
    name = text.substr(0, blank);
    x = 0;
    y = 0;
    if (blank == std::string::npos) return;
    const std::string rest = text.substr(blank + 1);
    const std::size_t comma = rest.find(',');
    x = LeadingNumber(rest.substr(0, comma));
    if (comma == std::string::npos) return;
    const std::string after = rest.substr(comma + 1);
    y = LeadingNumber(after.substr(0, after.find(' ')));
}
