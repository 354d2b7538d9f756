// A TEXT resource of the data library split into lines.
#include "core/TextData.h"

#include <cstring>

#include "core/Globals.h"
#include "win32/Resource.h"

TextData* gTextData = nullptr;
TextData* gTextData2 = nullptr;
TextData* gTextData3 = nullptr;
std::vector<TextData*>* gTextDataList = nullptr;

std::string LoadTextResource(HMODULE module, int id)
{
    if (module == nullptr) return std::string();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "TEXT");
    if (found == nullptr) return std::string();
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return std::string();
    const void* bytes = LockResource(loaded);
    std::string text;
    if (bytes != nullptr && size > 0) text.assign(static_cast<const char*>(bytes), size);
    FreeResource(loaded);
    return text;
}

TextData::TextData(int id)
{
    text_ = LoadTextResource(gData2Module, id);
    text_.resize(std::strlen(text_.c_str())); // up to the first NUL
    SetLines();
}

TextData TextData::FromText(const std::string& text)
{
    TextData data;
    data.text_ = text;
    data.SetLines();
    return data;
}

TextData::~TextData() = default;

// Lines end at a line feed; the carriage return of a CR LF line end is
// dropped. Empty lines are not kept. The last line needs no line end.
void TextData::SetLines()
{
    lines_.clear();
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t end = text_.find('\n', start);
        bool atLineFeed = end != std::string::npos;
        if (!atLineFeed) end = text_.size();
        std::string line = text_.substr(start, end - start);
        if (atLineFeed && !line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines_.push_back(std::move(line));
        start = end + 1;
    }
}

int TextData::FindLine(const std::string& text) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i] == text) return static_cast<int>(i);
    }
    return -1;
}
