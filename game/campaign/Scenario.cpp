// Scenario texts: where they come from, how they are split into lines, labels
// and jumps, and how a command line is dispatched.
#include <string>
#include <utility>
#include <vector>

#include "Exlorn.h"
#include "ExlornGuard.h"
#include "win32/Resource.h"

#include "campaign/PlayState.h"
#include "campaign/ScenarioText.h"
#include "core/Globals.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Person.h"

using exlorn::Form;

namespace {

// Added to each text before it is split, so the run of lines has an end even when the text brings
// none.
constexpr char kEndLine[] = "*END";

// The lines of a text: each runs to the next line feed or to the end of the
// text. A carriage return before the line feed is no part of the line; an
// empty line stays empty.
std::vector<std::string> SplitLines(const std::string& text)
{
    // "a\r\n\r\nb" gives "a", an empty line and "b". The result has at least one line: an empty
    // text gives one empty line, and a text ending in a line feed gives an empty last one.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            return out;
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        at = end + 1;
    }
}

// Lines starting with ';' are labels and those starting with '*' are commands; neither counts as a
// message.
bool IsMessageLine(const std::string& line) { return !line.empty() && line[0] != ';' && line[0] != '*'; }

} // namespace

// Language 1 has its own texts under other numbers: 10005 becomes 12005 and 11000 becomes 12900.
// Ids outside these ranges are shared by the languages.
int GetScenarioTextId(int id)
{
    if (gLanguage != 1) return id;
    if (id >= 10000 && id <= 10102) return id + 2000;
    if (id == 11000) return 12900;
    return id;
}

std::string ReadScenarioText(int id)
{
    const int readId = GetScenarioTextId(id);
    // The resource is looked up before it is read, so a missing one is logged and gives an empty
    // text; the scenario then runs straight to its end line.
    if (gData2Module == nullptr || FindResourceA(gData2Module, MAKEINTRESOURCEA(readId), "TEXT") == nullptr) {
        CExlorn log;
        log.WriteLog("PlayState::SetDataFromResource: no scenario text " + std::to_string(readId) +
                     " in the texts library; an empty text is run");
        return std::string();
    }
    return GetTextDataFromResource(gData2Module, readId, 0);
}

// Adds to `words` without clearing it. Each separator closes a word, so two blanks in a row give
// an empty word between them, while one at the very end adds nothing more.
void SplitWords(const std::string& text, std::vector<std::string>& words)
{
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
}

void PlayState::SetDataFromResource(int id) { SetDataFromResource(id, std::string()); }

void PlayState::SetDataFromResource(int id, const std::string& label)
{
    exlorn::Guard(Form::E, "PlayState::SetDataFromResource", [&] {
        trace::Line("text " + std::to_string(GetScenarioTextId(id)));
        chapterText = ReadScenarioText(id);
        // chapterText keeps the text as read, while activeText is the one being run; RunText
        // replaces only the latter. The line break puts the end line on a line of its own.
        activeText = chapterText + "\r\n" + kEndLine;
        SetAllLines(label);
        lineIndex = 0;
        typed = 0.0;
    });
}

void PlayState::RunText(const std::string& text, const std::string& label)
{
    activeText = text + "\r\n" + kEndLine;
    SetAllLines(label);
    lineIndex = 0;
    typed = 0.0;
}

void PlayState::SetAllLines(const std::string& label)
{
    exlorn::Guard(Form::E, "PlayState::SetAllLines", [&] {
        lines.clear();
        const std::vector<std::string> all = SplitLines(activeText);
        std::size_t start = 0;
        if (!label.empty()) {
            linesRead = 0;
            // A label must fill the whole line, so a search for A does not stop at ";A2". If it is
            // not found, the text starts at its first line.
            const std::string wanted = ";" + label;
            std::size_t i = 0;
            for (; i < all.size() && all[i] != wanted; ++i) {
                if (IsMessageLine(all[i])) ++linesRead;
            }
            if (i < all.size()) {
                start = i;
                trace::Line("label " + label);
            }
        }
        // Copies from the label through the first end line. What lies before or after is not in
        // `lines`, so SetLine cannot jump to it; lineIndex counts from the label, not from the
        // start of the text.
        for (std::size_t i = start; i < all.size(); ++i) {
            lines.push_back(all[i]);
            if (all[i] == kEndLine) break;
        }
    });
}

void PlayState::SetLine(const std::string& label)
{
    exlorn::Guard(Form::E, "PlayState::SetLine", [&] {
        const std::string wanted = ";" + label;
        unsigned passedCommands = 0;
        // Searches forward from the current line only. When the label is not ahead, nothing
        // changes and the text goes on where it was.
        for (std::size_t i = lineIndex; i < lines.size(); ++i) {
            if (lines[i] == wanted) {
                lineIndex = static_cast<unsigned>(i);
                currentLine = lines[i];
                typed = 0.0;
                linesRead += passedCommands;
                return;
            }
            if (!lines[i].empty() && lines[i][0] == '*') ++passedCommands;
        }
    });
}

// Takes the three characters after the '*' as the code and runs the first entry of kCommands that
// matches. The line must not be empty, or substr throws. An unknown code does nothing.
void PlayState::ExeCommand(const std::string& line)
{
    const std::string code = line.substr(1, 3);
    for (const Command* command = kCommands; command->code != nullptr; ++command) {
        const std::string name = command->code;
        bool match;
        // IF and FI match on two characters, as the third one tells blocks apart: "IF3" runs the
        // IF entry. "FIN" is kept out of FI because it is a code of its own.
        if (name == "IF") match = code.compare(0, 2, "IF") == 0;
        else if (name == "FI") match = code.compare(0, 2, "FI") == 0 && code != "FIN" && line.size() > 4;
        else match = code == name;
        if (!match) continue;
        trace::Line("play cmd " + code);
        if (command->run != nullptr) (this->*(command->run))(line);
        return;
    }
}

void PlayState::IfPerson(const std::string& line)
{
    const std::string code = line.substr(1, 3);
    const std::string name = ScenarioArg(line);
    Person* unit = FindPersonFromName(name, false);
    bool skip;
    // An IF block runs only for a unit that is found, has HP other than 0 and is not gone; the
    // other form asks only that it is found.
    if (code.compare(0, 2, "IF") == 0) skip = unit == nullptr || unit->HP == 0 || unit->gone != 0;
    else skip = unit == nullptr;
    // The code names the end of its block: "IF3" jumps to the line ";ENDIF3", so nested blocks
    // need different third characters.
    if (skip) SetLine("END" + code);
}
