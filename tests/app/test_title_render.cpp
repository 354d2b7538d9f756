// The title scene drawn for real: the kit on SDL's offscreen driver, the data
// libraries of the runtime folder, the generic state and the title scene's own
// state running the built scripts. Frames are read back and checked.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "TitleFrame.h"
#include "TitleTestSupport.h"
#include "app/TitleState.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "kit/TestSeams.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

using namespace titletest;

namespace {

class TitleRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>(std::vector<std::string>{"title.bin", "generic.bin"});
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            boxes_.push_back(text);
            return IDOK;
        });
        ResetInputState();
        gLanguage = 1;
        const std::string run = TAVRIN_RUN_DIR;
        gData1Module = LoadLibraryA((run + "/data1.dll").c_str());
        gData2Module = LoadLibraryA((run + "/data2.dll").c_str());
        gData3Module = LoadLibraryA((run + "/data3.dll").c_str());
        ASSERT_NE(gData1Module, nullptr);
        ASSERT_NE(gData2Module, nullptr);
        ASSERT_NE(gData3Module, nullptr);
        InitLocalization(gLanguage, gData2Module); // the English table of data2.dll
        // The English text lists and their pre-rendered sheets, as start-up and
        // the loader make them.
        gTextListBase = 12100;
        gTextImgBase = 26000;
        gTextData = new TextData(gTextListBase);
        gTextData2 = new TextData(gTextListBase + 1);
        gTextData3 = new TextData(gTextListBase + 2);

        ChangeWindowMode(TRUE);
        SetGraphMode(640, 480, 32);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        // The game's two fonts, as start-up makes them.
        AddFontResourceExA((run + "/alead.data").c_str(), FR_PRIVATE, nullptr);
        AddFontResourceExA((run + "/reading.data").c_str(), FR_PRIVATE, nullptr);
        ChangeFont("azuki_font");
        gMainFont = CreateFontToHandle("azuki_font", 25, 4);
        gSubFont = CreateFontToHandle("YOzFontM97", 20, 4);
        ASSERT_GT(gMainFont, 0);
        gImgManager = new ImgManager();
        TextImgManager** sheets[3] = {&gTextImgManager, &gTextImgManager2, &gTextImgManager3};
        for (int kind = 0; kind < 3; ++kind) {
            *sheets[kind] = new TextImgManager(kind);
            (*sheets[kind])->Load();
        }
        InitLuaState(gLuaGeneric, gGenericScriptName);
        gSystemSettei = new SystemSettei();
    }
    void TearDown() override
    {
        delete gSystemSettei;
        gSystemSettei = nullptr;
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        delete gImgManager;
        gImgManager = nullptr;
        for (TextImgManager** m : {&gTextImgManager, &gTextImgManager2, &gTextImgManager3}) {
            delete *m;
            *m = nullptr;
        }
        for (TextData** t : {&gTextData, &gTextData2, &gTextData3}) {
            delete *t;
            *t = nullptr;
        }
        gTextListBase = 10100;
        gTextImgBase = 21000;
        gMainFont = 0;
        gSubFont = 0;
        kit::test::Reset();
        for (HMODULE* m : {&gData1Module, &gData2Module, &gData3Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        win32::SetMessageBoxHook({});
        scratch_.reset();
        ResetInputState();
    }

    void DrawFrame(TitleState& title)
    {
        ClearDrawScreen();
        title.Draw();
    }

    // Mean brightness (0..255) of a rectangle of the drawn frame.
    static double Brightness(int x1, int y1, int x2, int y2)
    {
        double sum = 0;
        int n = 0;
        if (!ForPixels(x1, y1, x2, y2, [&](const std::uint8_t* p) {
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }))
            return -1;
        return n > 0 ? sum / n : -1;
    }

    // Pixels of a rectangle of the drawn frame brighter than a dim grey.
    static int LitPixels(int x1, int y1, int x2, int y2)
    {
        int lit = 0;
        if (!ForPixels(x1, y1, x2, y2, [&](const std::uint8_t* p) { lit += p[0] + p[1] + p[2] > 3 * 96; })) return -1;
        return lit;
    }

    // Calls each(RGBA bytes) for every pixel of a rectangle of the drawn
    // frame (cut to the frame); false when the frame cannot be read.
    template <class Each>
    static bool ForPixels(int x1, int y1, int x2, int y2, Each&& each)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return false;
        for (int y = y1; y < y2 && y < h; ++y)
            for (int x = x1; x < x2 && x < w; ++x) each(&rgba[(static_cast<std::size_t>(y) * w + x) * 4]);
        return true;
    }

    // Keeps the frame for a person to look at (the build's scratch folder).
    static void Save(const std::string& name)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (kit::test::ReadFrame(rgba, w, h)) {
            kit::test::WritePng((fs::path(TAVRIN_TEST_TMP) / name).string(), rgba, w, h);
        }
    }

    std::unique_ptr<ScratchFolder> scratch_;
    std::vector<std::string> boxes_;
};

} // namespace

TEST_F(TitleRender, MenuGreysTheResumeEntryWithoutASuspendSave)
{
    TitleState title;
    ASSERT_FALSE(title.ResumeAvailable());
    DrawFrame(title);
    EXPECT_TRUE(boxes_.empty()) << "script error: " << (boxes_.empty() ? "" : boxes_.front());
    Save("title-no-resume.png");

    // Entries are centred on x 320, 30 pixels apart from y 282; the resume
    // entry is row 0, the cursor on continue (row 2).
    auto row = [](int i) { return Brightness(240, 274 + 30 * i, 400, 290 + 30 * i); };
    const double resumeRow = row(0);
    EXPECT_GT(row(1), resumeRow);
    EXPECT_GT(row(2), row(1)) << "the entry under the cursor is the brightest";

    WriteFile("savedata/1000ge.dat", "suspended");
    TitleState resumable;
    ASSERT_TRUE(resumable.ResumeAvailable());
    DrawFrame(resumable);
    Save("title-resume.png");
    EXPECT_GT(row(0), resumeRow) << "the resume entry is lit when a suspend save exists";
    EXPECT_TRUE(boxes_.empty()) << "script error: " << (boxes_.empty() ? "" : boxes_.front());
}

TEST_F(TitleRender, PanelsDrawOverTheMenu)
{
    TitleState title;
    DrawFrame(title);
    // A strip left of the key configuration's labels, inside its dark box.
    const double strip = Brightness(60, 90, 120, 440);

    int now = 0;
    auto pass = [&](int bits) {
        now += 16;
        kit::test::InjectPad(bits);
        UpdateInput(GetMappedPadState(), now);
        title.Move(0);
    };
    for (int i = 0; i < 3; ++i) {
        pass(PAD_DOWN);
        pass(0);
    }
    pass(PAD_DECIDE);
    pass(0);
    ASSERT_EQ(title.Panel(), 2);
    DrawFrame(title);
    Save("title-keyconfig.png");
    // (32, 32, 32) at alpha 192: a quarter of the menu's picture shows through.
    EXPECT_NEAR(Brightness(60, 90, 120, 440), (32.0 * 192 + strip * 63) / 255, 1.5) << "the dark box over the menu";
    EXPECT_GT(Brightness(130, 100, 200, 120), Brightness(60, 100, 120, 120)) << "a row label is drawn";

    // Walk the ten rows with their own buttons, then save and close.
    const int rows[10] = {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048};
    for (int bits : rows) {
        pass(bits);
        pass(0);
    }
    EXPECT_EQ(gKeyConfig.Row(), 10);
    pass(PAD_DECIDE);
    pass(0);
    EXPECT_EQ(title.Panel(), 0);
    EXPECT_EQ(ReadFile("keyconfig.txt"), "8\n1\n2\n4\n16\n32\n128\n256\n1024\n2048\n");

    // The settings window, with the sliders of the generic script.
    pass(PAD_UP);
    pass(0);
    ASSERT_EQ(title.Cursor(), 4);
    pass(PAD_DECIDE);
    pass(0);
    ASSERT_EQ(title.Panel(), 1);
    DrawFrame(title);
    Save("title-settings.png");
    // The volume slider (row 7, y 260) is filled to its middle at the default 50.
    EXPECT_GT(Brightness(305, 267, 395, 273), Brightness(405, 267, 495, 273));
    EXPECT_TRUE(boxes_.empty()) << "script error: " << (boxes_.empty() ? "" : boxes_.front());
    kit::test::InjectPad(-1);
}

TEST_F(TitleRender, NoFontFileIsOpenedWhileTheTitleRuns)
{
    TitleState title;
    int now = 0;
    auto pass = [&] {
        gametest::TitleFramePass(title, now += 16);
        ScreenFlip();
    };
    pass(); // the first frame makes the sizes it draws with
    const int opened = kit::test::FontFileOpens();
    // The version text (14) and the help line (17) take turns as the default
    // font's size on every frame.
    for (int i = 0; i < 300; ++i) pass();
    EXPECT_EQ(kit::test::FontFileOpens(), opened);
    EXPECT_TRUE(boxes_.empty()) << "script error: " << (boxes_.empty() ? "" : boxes_.front());
}

TEST_F(TitleRender, EveryHelpLineEndsInsideTheScreen)
{
    const std::vector<std::string> texts = {
        "ステージ途中のゲームを再開します。再開後中断データは失われます"_sj,
        "ゲームを最初から開始します"_sj,
        "ゲームを続きから開始します"_sj,
        "ゲームを終了します"_sj,
        "音量などの環境設定をします"_sj,
        "キーの配置を変更します"_sj,
        "A help text far longer than the screen is wide, which the help line draws smaller so that it ends inside."};
    for (int language : {1, 0}) {
        gLanguage = language;
        InitLocalization(gLanguage, gData2Module);
        for (const std::string& text : texts) {
            SetBelowText(text.c_str());
            for (int i = 0; i < 30; ++i) MoveBelowText(); // slid in and shown whole
            ClearDrawScreen();
            DrawBelowText();
            // Text is white on the dark strip at the foot of the screen: some
            // of it is drawn, none in the margin at the right edge.
            EXPECT_GT(Brightness(0, 456, 320, 480), Brightness(0, 456, 2, 480))
                << language << " " << win32::Cp932ToUtf8(text);
            EXPECT_EQ(LitPixels(628, 456, 640, 480), 0) << language << " " << win32::Cp932ToUtf8(text);
            SetBelowText("");
            for (int i = 0; i < 30; ++i) MoveBelowText();
        }
    }
    EXPECT_TRUE(boxes_.empty()) << "script error: " << (boxes_.empty() ? "" : boxes_.front());
}
