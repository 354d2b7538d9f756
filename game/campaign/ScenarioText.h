// Reading the parts of a scenario command line: "*XXX argument".
#pragma once

#include <string>

#include "rules/CharaData.h"

// The text of scenario TEXT id (as GetScenarioTextId reads it) from the texts
// library; an empty text, and one error-trail line naming the id, when the
// library has no such resource.
std::string ReadScenarioText(int id);

// The argument text of a command line: from its sixth character on. A line of
// fewer than five characters has none: std::out_of_range, which ends the
// program through the story scene's guards as any failed command does.
inline std::string ScenarioArg(const std::string& line) { return line.substr(5); }

// A number of a command: optional blanks and sign, then the leading digits
// (0 when there are none); beyond the int range it saturates.
inline int ScenarioInt(const std::string& text) { return ReadDataInt(text); }

// The text before the first blank (the whole text when there is none) and the
// text after it (empty when there is none).
inline std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }
inline std::string AfterFirstWord(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}
