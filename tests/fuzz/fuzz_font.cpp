// A font file on any bytes: registered privately, made into fonts of every
// type the game uses, and measured over ASCII and Japanese text, which renders
// every glyph through the kit's glyph path (outlines and embedded bitmaps).
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "DxLib.h"

namespace {

// The family the kit will know the font by, read as the kit reads it.
std::string Family(const std::string& path)
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), 0, &face) != 0) return {};
    std::string name = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22)) return 0;
    const std::string path = "/tmp/tavrin-fuzz-font-" + std::to_string(::getpid()) + ".ttf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::string family = Family(path);
    if (!family.empty() && AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0) {
        static const char text[] = "Aa0 .\x82\xa0\x8a\xbf\x81\x40"; // ASCII, a kana, a kanji, an ideographic space
        for (int type : {DX_FONTTYPE_NORMAL, DX_FONTTYPE_ANTIALIASING, DX_FONTTYPE_EDGE, DX_FONTTYPE_ANTIALIASING_EDGE})
            for (int fontSize : {16, 25}) {
                const int font = CreateFontToHandle(family.c_str(), fontSize, 4, type);
                if (font > 0) {
                    GetDrawStringWidthToHandle(text, static_cast<int>(sizeof text - 1), font);
                    DeleteFontToHandle(font);
                }
            }
        RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
