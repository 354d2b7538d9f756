// Drawing texts from pre-rendered sheets and numbers from digit images, with
// pixel checks on the offscreen renderer. Sheets and digits are tiny fixture
// pictures of solid colours held by fixture managers, so that every pixel
// tells which picture, which cell and which ink was drawn.
#include "TextTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <lua.hpp>

#include "core/LuaHost.h"
#include "core/TextFunctions.h"
#include "win32/Text.h"

namespace {

using texttest::TextTest;

constexpr int kCell = 345;
constexpr int kWidth = 640;
constexpr int kHeight = 96;

std::uint32_t Rgba(int r, int g, int b)
{
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | 255u;
}

// A graph from a colour function of the pixel position (0xRRGGBBAA).
template <class F>
int MakeGraphFrom(int w, int h, F colour)
{
    int soft = MakeARGB8ColorSoftImage(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = colour(x, y);
            DrawPixelSoftImage(soft, x, y, c >> 24, (c >> 16) & 255, (c >> 8) & 255, c & 255);
        }
    }
    int graph = CreateGraphFromSoftImage(soft);
    DeleteSoftImage(soft);
    return graph;
}

class FixtureUnit : public ImgUnitBase {
public:
    FixtureUnit(int id, int handle) : ImgUnitBase(id) { handle_ = handle; }
    void Reload() override {}
};

template <class Manager>
class Fixture : public Manager {
public:
    using Manager::Manager;
    void Add(int id, int handle) { this->units_.push_back(std::make_unique<FixtureUnit>(id, handle)); }
};

class TextDrawing : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        kit::test::Reset();
        SetGraphMode(kWidth, kHeight, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        SetBackgroundColor(0, 0, 128);
        ClearDrawScreen();
        gTextImgBase = 21000;
        gLanguage = 0;
    }

    void TearDown() override
    {
        managers_[0].reset();
        managers_[1].reset();
        managers_[2].reset();
        images_.reset();
        kit::test::Reset();
        TextTest::TearDown();
    }

    // Five sheets of solid inks for list kind; cell n of the white sheet is white(n).
    template <class White>
    void MakeSheets(int kind, int cells, White white)
    {
        auto manager = std::make_unique<Fixture<TextImgManager>>(kind);
        int base = 21000 + 1000 * kind;
        const std::uint32_t inks[5] = {0, Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(0, 0, 0)};
        for (int ink = 0; ink < 5; ++ink) {
            int graph =
                MakeGraphFrom(kCell * cells, 20, [&](int x, int) { return ink == 0 ? white(x / kCell) : inks[ink]; });
            ASSERT_GT(graph, 0);
            manager->Add(base + ink, graph);
        }
        TextImgManager** slot[3] = {&gTextImgManager, &gTextImgManager2, &gTextImgManager3};
        *slot[kind] = manager.get();
        managers_[kind] = std::move(manager);
    }

    // The digit images: family at base (white, red, green, blue, black), digit
    // d of the white image in colour digit(d), cells cw pixels wide.
    template <class Digit>
    void MakeDigits(int base, int cw, Digit digit)
    {
        if (!images_) images_ = std::make_unique<Fixture<ImgManager>>();
        const std::uint32_t inks[5] = {0, Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(0, 0, 0)};
        for (int ink = 0; ink < 5; ++ink) {
            int graph = MakeGraphFrom(cw * 10, 20, [&](int x, int) { return ink == 0 ? digit(x / cw) : inks[ink]; });
            ASSERT_GT(graph, 0);
            images_->Add(base + ink, graph);
        }
        gImgManager = images_.get();
    }

    std::uint32_t Px(int x, int y) { return kit::test::ReadPixel(x, y); }

    // Whether any pixel of the rectangle has exactly this colour.
    bool Finds(int x1, int y1, int x2, int y2, std::uint32_t colour)
    {
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
                if (Px(x, y) == colour) return true;
            }
        }
        return false;
    }

    const std::uint32_t background_ = Rgba(0, 0, 128);
    std::unique_ptr<Fixture<TextImgManager>> managers_[3];
    std::unique_ptr<Fixture<ImgManager>> images_;
};

const std::uint32_t kWhite = Rgba(255, 255, 255);
const std::uint32_t kGrey = Rgba(200, 200, 200);
const std::uint32_t kFirstListWhite = Rgba(0, 200, 0);

TEST_F(TextDrawing, TextOfTheSecondListComesFromItsSheetsAndLine)
{
    MakeSheets(0, 2, [](int) { return kFirstListWhite; });
    MakeSheets(1, 2, [](int cell) { return cell == 0 ? kWhite : kGrey; });
    TextData first = TextData::FromText("Ａ"_sj);
    TextData second = TextData::FromText(std::string("他"_sj) + "\r\n" + "テキスト"_sj);
    gTextData = &first;
    gTextData2 = &second;

    DrawTextImg(10, 10, "テキスト"_sj); // 8 bytes: 80 pixels wide, drawn into 100
    EXPECT_EQ(Px(12, 20), kGrey);
    EXPECT_EQ(Px(109, 29), kGrey);
    EXPECT_EQ(Px(110, 30), Rgba(0, 0, 0)) << "shadow one pixel right and down";
    EXPECT_EQ(Px(112, 20), background_);
    EXPECT_EQ(Px(8, 20), background_);
    EXPECT_FALSE(Finds(0, 0, kWidth, kHeight, kFirstListWhite));
}

TEST_F(TextDrawing, ColouredTextIsTheBlackGroundPlusWeightedChannels)
{
    MakeSheets(1, 1, [](int) { return kWhite; });
    TextData second = TextData::FromText("色"_sj);
    gTextData2 = &second;

    DrawTextImg(10, 10, "色"_sj, static_cast<int>(GetColor(255, 0, 0)));
    DrawTextImg(10, 50, "色"_sj, static_cast<int>(GetColor(0, 128, 255)));
    EXPECT_EQ(Px(20, 20), Rgba(255, 0, 0));
    std::uint32_t mixed = Px(20, 60);
    EXPECT_EQ(mixed >> 24, 0u);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 255), 128, 1);
    EXPECT_EQ((mixed >> 8) & 255, 255u);
    // The blend mode is back to none afterwards.
    int mode = -1;
    int param = -1;
    GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, DX_BLENDMODE_NOBLEND);
}

TEST_F(TextDrawing, WideTextTakesAtMostOneCellOfItsSheet)
{
    // Cell 0 white, cell 1 grey: a source wider than 345 pixels would show grey.
    MakeSheets(1, 2, [](int cell) { return cell == 0 ? kWhite : kGrey; });
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "あ"_sj; // 40 bytes: 400 pixels, drawn into 420
    TextData second = TextData::FromText(wide);
    gTextData2 = &second;

    DrawTextImg(0, 40, wide);
    EXPECT_EQ(Px(1, 50), kWhite);
    EXPECT_EQ(Px(419, 50), kWhite);
    EXPECT_EQ(Px(420, 59), Rgba(0, 0, 0));
    EXPECT_EQ(Px(422, 50), background_);
    EXPECT_FALSE(Finds(0, 40, 430, 60, kGrey));
}

TEST_F(TextDrawing, TextsWithoutASheetAreDrawnWithTheFont)
{
    TextData third = TextData::FromText("欠け"_sj);
    gTextData3 = &third;
    auto empty = std::make_unique<Fixture<TextImgManager>>(2); // holds no sheet
    gTextImgManager3 = empty.get();
    const std::uint32_t yellow = Rgba(255, 255, 0);

    DrawTextImg(20, 10, "欠け"_sj, static_cast<int>(GetColor(255, 255, 0)));
    EXPECT_TRUE(Finds(20, 10, 70, 34, yellow)) << "a listed text whose sheet is missing";
    DrawTextImg(300, 10, "zz", static_cast<int>(GetColor(255, 255, 0)));
    EXPECT_TRUE(Finds(300, 10, 340, 34, yellow)) << "a text in no list";
    DrawTextImg(300, 50, "", static_cast<int>(GetColor(255, 255, 0)));
    EXPECT_FALSE(Finds(300, 50, 340, 74, yellow)) << "an empty text draws nothing";
    gTextImgManager3 = nullptr;
}

// A text on no sheet in a row of a list (60 pixels by 16): its size comes
// from its width and length, kept between seven eighths of the row and the
// row; a name too long for the width at that size is narrowed to it. Short
// and long names stand alike and end inside the row.
TEST_F(TextDrawing, TextsWithoutASheetKeepToTheirRow)
{
    int lowest = 99, highest = 0;
    for (const char* name : {"盗賊"_sj, "ラディス"_sj, "エリオット"_sj, "ホースフェアリー"_sj}) {
        SCOPED_TRACE(win32::Cp932ToUtf8(name));
        ClearDrawScreen();
        DrawTextImg(20, 20, 60, 16, 0, nullptr, name, static_cast<int>(GetColor(255, 255, 255)), false, 0);
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Px(x, y) != background_) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        EXPECT_GE(left, 20);
        EXPECT_LE(right, 20 + 60) << "inside the width (the shadow one pixel more)";
        EXPECT_GE(top, 20);
        EXPECT_LE(bottom, 20 + 16) << "inside the row (the shadow one pixel more)";
        lowest = std::min(lowest, bottom - top);
        highest = std::max(highest, bottom - top);
    }
    EXPECT_LE(highest - lowest, 3) << "names of one list stand alike";
}

std::uint32_t DigitColour(int d) { return Rgba(40 + 20 * d, 255 - 20 * d, 100); }

TEST_F(TextDrawing, NumbersAreRightAlignedDigitCells)
{
    MakeDigits(IDB_NUMBER_IMG, 10, DigitColour);
    MakeSheets(0, 1, [](int) { return kFirstListWhite; });
    TextData first = TextData::FromText("--");
    gTextData = &first;
    auto cells = [&](int y) { return std::vector<std::uint32_t>{Px(105, y + 10), Px(115, y + 10), Px(125, y + 10)}; };
    using Cells = std::vector<std::uint32_t>;

    DrawIntData(100, 0, 7, 3, false);
    EXPECT_EQ(cells(0), (Cells{background_, background_, DigitColour(7)}));
    ClearDrawScreen();
    DrawIntData(100, 0, 0, 3, false);
    EXPECT_EQ(cells(0), (Cells{background_, background_, DigitColour(0)}));
    ClearDrawScreen();
    DrawIntData(100, 0, 1234, 3, false); // only the last three digits have a place
    EXPECT_EQ(cells(0), (Cells{DigitColour(2), DigitColour(3), DigitColour(4)}));
    ClearDrawScreen();
    DrawIntData(100, 0, 405, 3, true); // inner zeros are drawn
    EXPECT_EQ(cells(0), (Cells{DigitColour(4), DigitColour(0), DigitColour(5)}));
    ClearDrawScreen();

    // 0 with no zero, and a value below 0: "--" from the text sheets instead.
    DrawIntData(100, 0, 0, 3, true);
    EXPECT_EQ(Px(105, 10), kFirstListWhite);
    EXPECT_FALSE(Finds(100, 0, 140, 20, DigitColour(0)));
    ClearDrawScreen();
    DrawIntData(100, 0, -5, 3, false);
    EXPECT_EQ(Px(105, 10), kFirstListWhite);
    ClearDrawScreen();

    // Coloured digits; stretched cells.
    DrawIntData(100, 0, 9, 2, false, static_cast<int>(GetColor(255, 0, 0)));
    EXPECT_EQ(Px(115, 10), Rgba(255, 0, 0));
    ClearDrawScreen();
    DrawExtendIntData(100, 0, 20, 40, 12, 2, false, static_cast<int>(GetColor(255, 255, 255)));
    EXPECT_EQ(Px(110, 20), DigitColour(1));
    EXPECT_EQ(Px(130, 35), DigitColour(2));
}

TEST_F(TextDrawing, ANumberDrawsWhatItsDigitsDrawOneByOne)
{
    // Digits with see-through parts in every ink, so that shadows and inks
    // overlapping a neighbour's cell show their order.
    if (!images_) images_ = std::make_unique<Fixture<ImgManager>>();
    const std::uint32_t inks[5] = {Rgba(250, 240, 230), Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255),
                                   Rgba(0, 0, 0)};
    for (int ink = 0; ink < 5; ++ink) {
        const int graph = MakeGraphFrom(100, 20, [&](int x, int y) {
            const int d = x / 10, u = x % 10;
            const bool on = u >= 1 + d % 3 && u <= 7 && (y + d + ink) % 4 != 0;
            return on ? (inks[ink] & 0xFFFFFF00u) | static_cast<std::uint32_t>(90 + 40 * ((u + y) % 4)) : 0u;
        });
        ASSERT_GT(graph, 0);
        images_->Add(IDB_NUMBER_IMG + ink, graph);
    }
    gImgManager = images_.get();
    auto frame = [&] {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        kit::test::ReadFrame(rgba, w, h);
        return rgba;
    };
    const int colours[] = {static_cast<int>(GetColor(255, 255, 255)), static_cast<int>(GetColor(150, 150, 150)),
                           static_cast<int>(GetColor(255, 0, 0)), static_cast<int>(GetColor(0, 0, 0)),
                           static_cast<int>(GetColor(192, 60, 255))};
    for (int mode : {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA}) {
        for (int colour : colours) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " colour " << colour);
            ClearDrawScreen();
            SetDrawBlendMode(mode, 160);
            DrawRectExtendIntData(100, 10, 9, 20, 10, 20, 40738, 6, false, colour);
            DrawRectExtendIntData(100, 40, 12, 30, 10, 20, 95, 3, false, colour);
            const std::vector<std::uint8_t> whole = frame();
            int after = 0, param = 0;
            GetDrawBlendMode(&after, &param);

            ClearDrawScreen();
            SetDrawBlendMode(mode, 160);
            const int digits[5] = {4, 0, 7, 3, 8};
            for (int i = 0; i < 5; ++i)
                DrawRectExtendIntData(100 + 9 * (i + 1), 10, 9, 20, 10, 20, digits[i], 1, false, colour);
            DrawRectExtendIntData(100 + 12, 40, 12, 30, 10, 20, 9, 1, false, colour);
            DrawRectExtendIntData(100 + 24, 40, 12, 30, 10, 20, 5, 1, false, colour);
            EXPECT_TRUE(whole == frame());
            int oneByOne = 0;
            GetDrawBlendMode(&oneByOne, &param);
            EXPECT_EQ(after, oneByOne) << "the blend mode the caller is left with";
        }
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

TEST_F(TextDrawing, SourceCellsOtherThanTenPixelsUseTheSecondDigitFamily)
{
    MakeDigits(IDB_NUMBER_IMG, 10, DigitColour);
    MakeDigits(IDB_NUMBER2_IMG, 12, [](int d) { return Rgba(255, 10 * d, 255); });
    DrawRectExtendIntData(100, 0, 12, 20, 12, 20, 38, 2, false, static_cast<int>(GetColor(255, 255, 255)));
    EXPECT_EQ(Px(106, 10), Rgba(255, 30, 255));
    EXPECT_EQ(Px(118, 10), Rgba(255, 80, 255));
}

} // namespace

namespace {

// The sheets of data2.dll drawn through the real text-image managers: the
// build's own sheets put each list line where the game lays it out.
TEST_F(TextDrawing, BuiltSheetsShowTheirLinesInBothLanguages)
{
    ASSERT_NE(LoadData2(), nullptr);
    gData2Module = data2_;
    auto inkExtent = [&](int x1, int y1, int x2, int y2) {
        int right = -1;
        int left = x2;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
                if (Px(x, y) == background_) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return std::pair<int, int>(left, right);
    };

    for (int language : {0, 1}) {
        ClearDrawScreen();
        gLanguage = language;
        gTextImgBase = language == 1 ? 26000 : 21000;
        InitLocalization(language, data2_);
        gMainFont = texttest::MakeMainFont();
        ASSERT_GT(gMainFont, 0);
        TextData list(language == 1 ? 12100 : 10100);
        gTextData = &list;
        TextImgManager manager(0);
        manager.Load();
        gTextImgManager = &manager;
        ASSERT_GT(manager.GetHandle(gTextImgBase, 1), 0) << "sheet " << gTextImgBase;

        const std::string label = "戦闘アニメ"_sj;
        int w = GetLocTextWidth(label);
        EXPECT_EQ(w, language == 1 ? GetDrawStringWidthToHandle("Battle Anim", 11, gMainFont) : 100);
        // A label of the sheets, and one drawn with the font (a class name,
        // on no sheet, translated in English): both end inside their laid-out
        // width; the sheet's fills it, the font's keeps to its 20-pixel row
        // (an English word measured in the main font would grow past it).
        for (const std::string& text : {label, std::string("戦士"_sj)}) {
            const bool sheet = text == label;
            ClearDrawScreen();
            int width = GetLocTextWidth(text);
            DrawTextImg(20, 20, text);
            auto [left, right] = inkExtent(0, 0, kWidth, kHeight);
            EXPECT_GE(left, 20) << "language " << language << ", width " << width;
            EXPECT_LE(left, 24) << "language " << language << ", width " << width;
            // The glyphs end near the laid-out width; the shadow adds a pixel.
            EXPECT_GE(right, 20 + (sheet ? width - 12 : width * 3 / 4))
                << "language " << language << ", width " << width;
            EXPECT_LE(right, 20 + width + 2) << "language " << language << ", width " << width;
            EXPECT_TRUE(Finds(20, 20, 20 + width, 40, Rgba(255, 255, 255)));
            EXPECT_FALSE(Finds(0, 42, kWidth, kHeight, Rgba(255, 255, 255))) << "below the row";
        }

        gTextImgManager = nullptr;
        gTextData = nullptr;
        DeleteFontToHandle(gMainFont);
        gMainFont = 0;
    }
}

} // namespace

namespace {

// The typewriter shows whole characters up to the shown count, and the
// wrapped text stops at its line limit.
TEST_F(TextDrawing, MessagesShowWholeCharactersAndStopAtTheLineLimit)
{
    int font = texttest::MakeMainFont();
    ASSERT_GT(font, 0);
    auto rightmostInk = [&](int y1, int y2) {
        int right = -1;
        for (int y = y1; y < y2; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (Px(x, y) != background_) right = std::max(right, x);
            }
        }
        return right;
    };
    const std::string text = "あいうえ"_sj;
    int rights[4];
    int shownCounts[4] = {-1, 4, 3, 0};
    for (int i = 0; i < 4; ++i) {
        ClearDrawScreen();
        DrawMessageText(10, 10, 25, 520, text, shownCounts[i], font);
        rights[i] = rightmostInk(0, kHeight);
    }
    int full = rights[0];
    int two = rights[1];
    int one = rights[2];
    EXPECT_GT(full, two);
    EXPECT_GT(two, one);
    EXPECT_GT(one, 10);
    EXPECT_EQ(rights[3], -1) << "nothing shown yet";

    // Two lines of one character; the limit of one line draws only the first.
    ClearDrawScreen();
    DrawWrappedTextToHandle(10, 10, 25, 50, "あい"_sj, -1, 1, false);
    EXPECT_GT(rightmostInk(10, 34), 10);
    EXPECT_EQ(rightmostInk(36, 60), -1);
    ClearDrawScreen();
    DrawWrappedTextToHandle(10, 10, 25, 50, "あい"_sj, -1, 0, false);
    EXPECT_GT(rightmostInk(36, 60), 10);

    ClearDrawScreen();
    DrawCenterTextToHandleEx(100, 10, 80, "", false);
    DrawCenterTextToHandleEx(100, 10, 80, nullptr, false);
    EXPECT_EQ(rightmostInk(0, kHeight), -1);
    DeleteFontToHandle(font);
}

} // namespace

namespace {

// A script may pass any number where these functions take a coordinate, a
// size, a scale or a count: 2^31 and -2^31 (which reach them as the largest
// and smallest int) and NaN (0), in each numeric place of every text and
// number binding and in all of them at once, on a listed text (its sheets)
// and an unlisted one (the font), in both languages. The sanitizer build
// stops at the first overflow.
TEST_F(TextDrawing, TextBindingsTakeAnyNumberAScriptPasses)
{
    MakeSheets(0, 1, [](int) { return kWhite; });
    MakeDigits(IDB_NUMBER_IMG, 10, DigitColour);
    MakeDigits(IDB_NUMBER2_IMG, 12, DigitColour);
    TextData first = TextData::FromText("色"_sj);
    gTextData = &first;
    gMainFont = gSubFont = texttest::MakeMainFont();
    ASSERT_GT(gMainFont, 0);
    lua_State* L = nullptr;
    ASSERT_EQ(InitLuaState(L, static_cast<const char*>(nullptr)), 0);
    const std::string listed = "色"_sj;
    lua_pushlstring(L, listed.data(), listed.size());
    lua_setglobal(L, "listed");

    // n a number, s a text, b a flag, l a text list (nil).
    const char* chunk = R"(
local calls = {
  {"DrawTextImg", "nns"}, {"DrawTextImg", "nnsnb"}, {"DrawTextImg", "nnsnbn"},
  {"DrawTextImg", "nnnls"}, {"DrawTextImg", "nnnlsnb"}, {"DrawTextImg", "nnnlsnbn"},
  {"DrawTextImg", "nnnnnls"}, {"DrawTextImg", "nnnnnlsnb"}, {"DrawTextImg", "nnnnnlsnbn"},
  {"DrawTextImg", "nnnnnnnls"}, {"DrawTextImg", "nnnnnnnlsnb"}, {"DrawTextImg", "nnnnnnnlsnbn"},
  {"DrawCenterTextImg", "nns"}, {"DrawCenterTextImg", "nnsnb"}, {"DrawCenterTextImg", "nnsnbn"},
  {"DrawTextImgEx", "nnnns"}, {"DrawTextImgEx", "nnnnsnb"}, {"DrawTextImgEx", "nnnnsnbn"},
  {"DrawCenterTextImgEx", "nnnns"}, {"DrawCenterTextImgEx", "nnnnsnb"}, {"DrawCenterTextImgEx", "nnnnsnbn"},
  {"DrawTextImgCtx", "nnss"}, {"DrawCenterTextImgSquash", "nnnnns"}, {"DrawCenterTextImgSquash", "nnnnnsn"},
  {"DrawTextToHandle", "nnnsb"}, {"DrawTextToHandle", "nnsb"},
  {"DrawCenterTextToHandle", "nnnsb"}, {"DrawCenterTextToHandleEx", "nnnsb"},
  {"DrawWrappedTextToHandle", "nnnnsnnb"},
  {"DrawIntData", "nnnn"}, {"DrawIntData", "nnnnbn"},
  {"DrawExtendIntData", "nnnnnn"}, {"DrawExtendIntData", "nnnnnnbn"},
  {"DrawRectExtendIntData", "nnnnnnnn"}, {"DrawRectExtendIntData", "nnnnnnnnbn"},
  {"DrawDoubleData", "nnnn"}, {"GetTextDrawWidth", "sn"},
  {"UpNum", "nnbb"}, {"DownNum", "nnbb"}, {"ConvertForBukiLevelToString", "n"},
  {"GetRGB", "nnn"}, {"band", "nn"}, {"bor", "nn"}, {"VGetFromLua", "nnn"},
}
local extremes = {2^31, -2^31, 0/0}
local function call(name, form, text, place, value)
  local args = {}
  for i = 1, #form do
    local kind = form:sub(i, i)
    if kind == "n" then args[i] = (place == i or place == 0) and value or 7
    elseif kind == "s" then args[i] = text
    elseif kind == "b" then args[i] = false
    else args[i] = nil end
  end
  local ok, err = pcall(_G[name], unpack(args, 1, #form))
  if not ok then error(name .. "(" .. form .. ") place " .. place .. ": " .. tostring(err)) end
end
for _, c in ipairs(calls) do
  for _, text in ipairs({listed, "zz"}) do
    for place = 0, #c[2] do
      if place == 0 or c[2]:sub(place, place) == "n" then
        for _, value in ipairs(extremes) do call(c[1], c[2], text, place, value) end
      end
    end
  end
end
)";
    for (int language : {0, 1}) {
        gLanguage = language;
        InitLocalization(language, nullptr);
        ClearDrawScreen();
        ASSERT_EQ(luaL_dostring(L, chunk), 0) << "language " << language << ": " << LuaErrorText(L, -1);
    }
    lua_close(L);
    DeleteFontToHandle(gMainFont);
}

} // namespace
