// Settings files hold one decimal integer per line.
#pragma once

#include <string>

// One line as an integer: blanks, tabs and a CR around it are allowed;
// anything else (empty, text, out of range) gives false.
bool ParseIntegerLine(const std::string& line, long& out);
