// tavrin_artgen: the game's placeholder art, drawn from nothing but code and
// one font, the same bytes on every run.
//
//   tavrin_artgen --font ipag.ttf --out DIR
//
// Writes PNG images, TGA textures and DirectX text models under DIR, and one
// resource list per data library (DIR/data1.txt, data2.txt, data3.txt: lines
// "TYPE ID PATH") for the data-library packer.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Art.h"

namespace fs = std::filesystem;
using namespace art;

int main(int argc, char** argv)
{
    std::string fontPath, outPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--font") fontPath = argv[i + 1];
        else if (key == "--out") outPath = argv[i + 1];
    }
    if (fontPath.empty() || outPath.empty()) {
        std::fprintf(stderr, "usage: tavrin_artgen --font FONT --out DIR\n");
        return 2;
    }
    fs::path out(outPath);
    for (const char* sub : {"png", "tga", "x"}) fs::create_directories(out / sub);
    Font font(fontPath);
    Context c{font, out, {}};
    MakeGeneralImages(c);
    MakeUnitImages(c);
    MakeCharaTableUnitImages(c);
    MakeIntroSheet(c);
    MakeMap(c);
    MakeMapOneTiles(c);
    gPngWriter.Finish();
    c.lists.Write(out);
    return 0;
}
