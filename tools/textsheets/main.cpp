// textsheets: builds the text content of data2.dll.
//
//   textsheets convert OUT IN...
//       UTF-8 text files, one after the other, as one CP932 file with CR LF
//       line ends. Fails on a character that CP932 cannot hold.
//
//   textsheets render --list LIST --out DIR --base ID --fonts RUNDIR
//                     [--lang ja|en] [--loc LOCDIR] [--height PX]
//       The five sheets of a text list (CP932): DIR/ID.png .. DIR/(ID+4).png,
//       line n in the 345-pixel cell n, in the inks white, red, green, blue
//       and black (the ink's colour, the glyphs' coverage as alpha).
//       Japanese sheets show the lines themselves in the main face at 20
//       pixels, every stroke widened to two pixels or more (they are also
//       drawn shrunk to seven tenths). English sheets show each line's English text, looked up in
//       LOCDIR/resource/loc/ui_en.txt as the game does, in the main face at
//       the game's main-font size (25), squeezed to the sheet's height. Either
//       way a line is stretched to the width the game lays it out with
//       (GetLocTextWidth): 10 pixels a byte in Japanese, the measured or given
//       width of the English text in English.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DxLib.h"
#include "core/Globals.h"
#include "core/Localization.h"
#include "core/TextData.h"
#include "kit/TestSeams.h"
#include "win32/Text.h"

namespace {

constexpr int kCellWidth = 345;
constexpr int kMaxLines = 376;
constexpr int kJapaneseSize = 20;
constexpr int kEnglishSize = 25; // the game's main font
constexpr int kThickness = 4;

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Fail(const std::string& message)
{
    std::cerr << "textsheets: " << message << "\n";
    return 1;
}

// Appends the UTF-8 file inPath to out as CP932 lines ended by CR LF.
int ConvertOne(const std::string& inPath, std::string& out)
{
    std::string utf8;
    if (!ReadFile(inPath, utf8)) return Fail("cannot read " + inPath);
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        bool hasEnd = end != std::string::npos;
        if (!hasEnd) end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string cp932 = win32::Utf8ToCp932(line);
        if (win32::Cp932ToUtf8(cp932) != line) {
            return Fail(inPath + ":" + std::to_string(lineNumber) + ": a character that CP932 cannot hold");
        }
        out += cp932;
        if (hasEnd) out += "\r\n";
        start = end + 1;
    }
    return 0;
}

int Convert(const std::string& outPath, const std::vector<std::string>& inPaths)
{
    std::string out;
    for (const std::string& in : inPaths) {
        if (int failed = ConvertOne(in, out)) return failed;
    }
    if (!WriteFile(outPath, out)) return Fail("cannot write " + outPath);
    return 0;
}

struct RenderOptions {
    std::string list;
    std::string out;
    std::string fonts;
    std::string loc;
    int base = 0;
    int height = 20;
    bool english = false;
};

// The English text shown for a list line, as the game measures it: a line
// "name#context" with a translation in that context shows that, any other
// line its own translation. False when the line has none (it shows itself).
bool EnglishOf(const std::string& line, std::string& english)
{
    std::size_t mark = line.find('#');
    if (mark != std::string::npos && mark > 0 && mark + 1 < line.size()) {
        std::string name = line.substr(0, mark);
        std::string context = line.substr(mark + 1);
        if (HasTranslation(name, context)) {
            english = Translate(name, context);
            return true;
        }
    }
    english = Translate(line);
    return HasTranslation(line);
}

bool RegisterFont(const std::string& folder, const char* file)
{
    std::string path = win32::Utf8ToCp932((std::filesystem::path(folder) / file).string());
    return AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0;
}

int Render(const RenderOptions& options)
{
    std::string bytes;
    if (!ReadFile(options.list, bytes)) return Fail("cannot read " + options.list);
    TextData list = TextData::FromText(bytes);
    const std::vector<std::string>& lines = list.Lines();
    if (static_cast<int>(lines.size()) > kMaxLines) {
        return Fail(options.list + ": " + std::to_string(lines.size()) + " lines, a sheet holds " +
                    std::to_string(kMaxLines));
    }
    if (options.height < 1 || options.height > 64) return Fail("--height must be 1 to 64");

    // Drawing needs a GL context: the offscreen driver gives one without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TAVRIN_HEADLESS", "1", 1);
    SetOutApplicationLogValidFlag(FALSE);
    ChangeWindowMode(TRUE);
    SetGraphMode(640, 480, 32);
    SetUseCharCodeFormat(DX_CHARCODEFORMAT_SHIFTJIS);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0) return Fail("the kit did not start");
    if (!RegisterFont(options.fonts, "alead.data")) {
        DxLib_End();
        return Fail("cannot register " + options.fonts + "/alead.data");
    }
    int size = options.english ? kEnglishSize : kJapaneseSize;
    int font = CreateFontToHandle("azuki_font", size, kThickness);
    if (font <= 0) {
        DxLib_End();
        return Fail("no font azuki_font");
    }

    if (options.english) {
        std::error_code error;
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(options.loc, error);
        if (error) {
            DxLib_End();
            return Fail("cannot enter " + options.loc);
        }
        gLanguage = 1;
        gMainFont = font;
        InitLocalization(1, nullptr);
        std::filesystem::current_path(previous, error);
    }

    const int count = static_cast<int>(lines.size());
    const int width = kCellWidth * (count > 0 ? count : 1);
    const int height = options.height;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * height, 0);
    double squeeze = static_cast<double>(height) / size;
    if (squeeze > 1.0) squeeze = 1.0;
    int missing = 0;

    for (int n = 0; n < count; ++n) {
        std::string shown = lines[n];
        // Plain ASCII lines (numbers, symbols) read the same in English.
        bool ascii = std::all_of(lines[n].begin(), lines[n].end(), [](char c) { return (c & 0x80) == 0; });
        if (options.english && !EnglishOf(lines[n], shown) && !ascii) {
            ++missing;
            std::cerr << "textsheets: warning: " << options.list << ": no English for line " << n + 1 << " \""
                      << win32::Cp932ToUtf8(lines[n]) << "\"\n";
        }
        // The game lays the line out GetLocTextWidth pixels wide: draw it so.
        int layoutWidth = GetLocTextWidth(lines[n]);
        int shownWidth = GetDrawStringWidthToHandle(shown.c_str(), static_cast<int>(shown.size()), font);
        double stretch = shownWidth > 0 && layoutWidth > 0 ? static_cast<double>(layoutWidth) / shownWidth : 1.0;
        if (layoutWidth + 20 > kCellWidth) {
            std::cerr << "textsheets: warning: " << options.list << ": line " << n + 1 << " is " << layoutWidth
                      << " pixels wide, the cell shows " << kCellWidth - 20 << "\n";
        }
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
        DrawExtendStringToHandle(0, 0, stretch, squeeze, shown.c_str(), GetColor(255, 255, 255), font);
        std::vector<std::uint8_t> frame;
        int frameWidth = 0;
        int frameHeight = 0;
        if (!kit::test::ReadFrame(frame, frameWidth, frameHeight) || frameWidth < kCellWidth || frameHeight < height) {
            DxLib_End();
            return Fail("cannot read the drawn line back");
        }
        // White on black: the red channel is the glyphs' coverage. Japanese
        // lines are also drawn at seven tenths of their size with nearest
        // sampling (the settings' unchosen values), which skips every third
        // row and column: each stroke is widened by a pixel to the right and
        // downwards, so that no stroke is thinner than two pixels.
        const int bold = options.english ? 0 : 1;
        auto at = [&](int x, int y) -> unsigned char {
            if (x < 0 || y < 0) return 0;
            return frame[(static_cast<std::size_t>(y) * frameWidth + x) * 4];
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                unsigned char c = at(x, y);
                for (int dy = 0; dy <= bold; ++dy) {
                    for (int dx = 0; dx <= bold; ++dx) c = std::max(c, at(x - dx, y - dy));
                }
                coverage[static_cast<std::size_t>(y) * width + kCellWidth * n + x] = c;
            }
        }
    }
    DeleteFontToHandle(font);
    DxLib_End();

    static const unsigned char kInks[5][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    for (int ink = 0; ink < 5; ++ink) {
        std::vector<std::uint8_t> rgba(coverage.size() * 4);
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            rgba[i * 4 + 0] = kInks[ink][0];
            rgba[i * 4 + 1] = kInks[ink][1];
            rgba[i * 4 + 2] = kInks[ink][2];
            rgba[i * 4 + 3] = coverage[i];
        }
        std::string path =
            (std::filesystem::path(options.out) / (std::to_string(options.base + ink) + ".png")).string();
        if (!kit::test::WritePng(path, rgba, width, height)) return Fail("cannot write " + path);
    }
    if (missing > 0) {
        std::cerr << "textsheets: " << options.list << ": " << missing << " line(s) shown untranslated\n";
    }
    return 0;
}

int Usage()
{
    std::cerr << "usage: textsheets convert OUT IN...\n"
                 "       textsheets render --list LIST --out DIR --base ID --fonts RUNDIR [--lang ja|en]"
                 " [--loc LOCDIR] [--height PX]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "convert") {
        if (argc < 4) return Usage();
        return Convert(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    if (command != "render") return Usage();
    RenderOptions options;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (arg == "--list") options.list = value;
        else if (arg == "--out") options.out = value;
        else if (arg == "--fonts") options.fonts = value;
        else if (arg == "--loc") options.loc = value;
        else if (arg == "--base") options.base = std::atoi(value.c_str());
        else if (arg == "--height") options.height = std::atoi(value.c_str());
        else if (arg == "--lang") {
            if (value != "ja" && value != "en") return Usage();
            options.english = value == "en";
        } else {
            return Usage();
        }
    }
    if (options.list.empty() || options.out.empty() || options.fonts.empty() || options.base <= 0) return Usage();
    if (options.english && options.loc.empty()) return Usage();
    return Render(options);
}
