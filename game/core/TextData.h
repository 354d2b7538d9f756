// A TEXT resource of "data2.dll" split into lines: the game's fixed texts.
#pragma once

#include <string>
#include <vector>

#include "win32/Types.h"

class TextData {
public:
    explicit TextData(int id);
    // For tests and tools: a text given directly.
    static TextData FromText(const std::string& text);
    virtual ~TextData();

    int FindLine(const std::string& text) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::string& Text() const { return text_; }
    void SetLines();

private:
    TextData() = default;
    std::string text_;
    std::vector<std::string> lines_;
};

// The whole bytes of TEXT resource id (looked up by its low 16 bits) of
// module; empty when the module or the resource is missing.
std::string LoadTextResource(HMODULE module, int id);

extern TextData* gTextData;
extern TextData* gTextData2;
extern TextData* gTextData3;
extern std::vector<TextData*>* gTextDataList;
