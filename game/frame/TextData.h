// A TEXT resource of "data2.dll" split into lines: the game's fixed texts.
#pragma once

#include <string>
#include <vector>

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

extern TextData* gTextData;
extern TextData* gTextData2;
extern TextData* gTextData3;
extern std::vector<TextData*>* gTextDataList;
