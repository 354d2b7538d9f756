// Settings files hold one decimal integer per line.
#pragma once

#include <cstddef>
#include <string>

// One line as an integer: blanks, tabs and a CR around it are allowed;
// anything else (empty, text, out of range) gives false.
bool ParseIntegerLine(const std::string& line, long& out);

// The line of text that starts at pos (without its line feed), moving pos past
// it; empty once the text is used up.
std::string NextLine(const std::string& text, std::size_t& pos);
