// Windows and sprites drawn on the real kit (SDL's offscreen driver) with the
// general images of the runtime folder's data libraries and the generic
// script: the pixels that the game draws itself (cursor bar, finger, item
// icons, sprites), images fetched again after a release, and captured frames
// of the script-drawn windows.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "WindowsTestSupport.h"
#include "battle/ItemWaku.h"
#include "battle/PersonPicture.h"
#include "core/Actor.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/ImgManager.h"
#include "core/MessageWaku.h"
#include "kit/TestSeams.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using namespace windowstest;

namespace {

struct ScreenRect {
    int x1, y1, x2, y2; // right and bottom exclusive
};

class WindowDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        images_ = std::make_unique<KitWithImages>();
        ASSERT_TRUE(images_->Open());
        generic_ = std::make_unique<GenericScript>();
        ResetInputState();
    }
    void TearDown() override
    {
        generic_.reset();
        images_.reset();
    }

    // Pixels of the rectangle that are not the cleared black.
    static int Lit(const ScreenRect& r)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return -1;
        int n = 0;
        for (int y = r.y1; y < r.y2; ++y)
            for (int x = r.x1; x < r.x2; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++n;
            }
        return n;
    }
    // Sum of the colour values of the rectangle (to tell two drawings apart).
    static long Sum(const ScreenRect& r)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return -1;
        long s = 0;
        for (int y = r.y1; y < r.y2; ++y)
            for (int x = r.x1; x < r.x2; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                s += p[0] + p[1] + p[2];
            }
        return s;
    }
    static void Capture(const std::string& name)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return;
        fs::path dir = fs::path(TAVRIN_TEST_TMP) / "windows-frames";
        fs::create_directories(dir);
        kit::test::WritePng((dir / (name + ".png")).string(), rgba, w, h);
    }
    // Whether the binding table gives the scripts the kit's drawing.
    static bool ScriptsCanDraw()
    {
        lua_getglobal(gLuaGeneric, "DrawExtendGraph");
        bool has = !lua_isnil(gLuaGeneric, -1);
        lua_pop(gLuaGeneric, 1);
        return has;
    }
    static void RequireImages(std::initializer_list<int> ids)
    {
        for (int id : ids) ASSERT_GT(gImgManager->GetHandle(id, 1), 0) << "general image " << id;
    }

    std::unique_ptr<KitWithImages> images_;
    std::unique_ptr<GenericScript> generic_;
};

std::unique_ptr<CommandWaku> OpenWindow(std::initializer_list<const char*> rows)
{
    auto w = std::make_unique<CommandWaku>(IDB_KOMMAND_WAKU, 200, 100);
    for (const char* r : rows) w->AddCommand(r);
    for (int i = 0; i < 10; ++i) w->Move();
    return w;
}

} // namespace

TEST_F(WindowDrawTest, CursorBarFollowsTheCursorAndTheFingerShowsWhileActive)
{
    RequireImages({IDB_SENTAKU_WAKU, IDB_FINGER_ICON});
    auto w = OpenWindow({"a", "b", "c"});
    w->frameCounter = 0; // finger at rest: no bob
    int left, top, right;
    w->GetFrame(left, top, right);
    ASSERT_EQ(left, 220);
    ASSERT_EQ(top, 170);
    ASSERT_EQ(right, 420);
    // The middle of the bar of row 1, clear of the row's text.
    const ScreenRect bar1{300, top + 22 + 25 + 3, 400, top + 47 + 25 - 3};
    const ScreenRect finger1{left - 40, top + 22 + 25, left, top + 47 + 25};

    w->cursor = 1;
    ClearDrawScreen();
    w->Draw();
    Capture("command-window");
    const long withBar = Sum(bar1);
    EXPECT_GT(Lit(finger1), 0) << "the finger points at row 1";

    w->cursor = 0;
    ClearDrawScreen();
    w->Draw();
    EXPECT_NE(Sum(bar1), withBar) << "the bar moved away from row 1";
    EXPECT_EQ(Lit(finger1), 0);

    // Inactive: neither bar nor finger.
    w->cursor = 1;
    w->active = 0;
    ClearDrawScreen();
    w->Draw();
    EXPECT_NE(Sum(bar1), withBar);
    EXPECT_EQ(Lit(finger1), 0);
}

TEST_F(WindowDrawTest, FingerBobsLeftOverTheAnimation)
{
    RequireImages({IDB_FINGER_ICON});
    auto w = OpenWindow({"a"});
    int left, top, right;
    w->GetFrame(left, top, right);
    int fw = 0, fh = 0;
    GetGraphSize(gImgManager->GetHandle(IDB_FINGER_ICON, 1), &fw, &fh);
    // At the middle of the 40-frame animation the finger sits 10 pixels further left.
    const ScreenRect farLeft{left - 20 - 10, top + 22, left - 20, top + 22 + fh};
    w->frameCounter = 0;
    ClearDrawScreen();
    w->Draw();
    const int atRest = Lit(farLeft);
    w->frameCounter = 20;
    ClearDrawScreen();
    w->Draw();
    EXPECT_GT(Lit(farLeft), atRest);
}

TEST_F(WindowDrawTest, ImagesAreFetchedAgainAfterReleaseAndANewManager)
{
    RequireImages({IDB_FINGER_ICON});
    ActorFinger finger;
    ASSERT_GT(finger.cellWidth, 0);
    const ScreenRect r{100, 100, 100 + finger.cellWidth, 100 + finger.cellHeight};
    ClearDrawScreen();
    finger.Draw(100.0, 100.0);
    const int lit = Lit(r);
    ASSERT_GT(lit, 0);

    // Low video memory: every general image is released.
    gImgManager->ReleaseAll();
    ClearDrawScreen();
    finger.Draw(100.0, 100.0);
    EXPECT_EQ(Lit(r), lit) << "drawn again from a fresh load";

    // The manager made anew: the sprite asks the new one.
    delete gImgManager;
    gImgManager = new ImgManager();
    ClearDrawScreen();
    finger.Draw(100.0, 100.0);
    EXPECT_EQ(Lit(r), lit);
    EXPECT_GT(finger.ImageHandle(), 0);

    // The windows fetch their images by id on every draw.
    auto w = OpenWindow({"a", "b"});
    gImgManager->ReleaseAll();
    int left, top, right;
    w->GetFrame(left, top, right);
    ClearDrawScreen();
    w->Draw();
    EXPECT_GT(Lit(ScreenRect{left - 40, top + 22, left, top + 47}), 0);
}

TEST_F(WindowDrawTest, SpriteDrawsItsCurrentCell)
{
    RequireImages({IDB_FINGER_ICON});
    int fw = 0, fh = 0;
    GetGraphSize(gImgManager->GetHandle(IDB_FINGER_ICON, 1), &fw, &fh);
    ASSERT_GE(fw, 2);
    // The finger image taken as two cells side by side: cell 1 is its right half.
    ActorFinger sprite;
    sprite.cellWidth = fw / 2;
    sprite.cellCount = 2;
    sprite.framesPerCell = 1;
    ClearDrawScreen();
    sprite.Draw(0.0, 0.0);
    const long cell0 = Sum(ScreenRect{0, 0, fw / 2, fh});
    sprite.Move(); // one frame per cell: the next cell
    EXPECT_EQ(sprite.cell, 1);
    ClearDrawScreen();
    sprite.Draw(0.0, 0.0);
    EXPECT_NE(Sum(ScreenRect{0, 0, fw / 2, fh}), cell0);
    EXPECT_EQ(Lit(ScreenRect{fw / 2, 0, fw, fh}), 0) << "one cell wide";
    sprite.Move();
    EXPECT_EQ(sprite.cell, 0) << "wraps at the cell count";
}

TEST_F(WindowDrawTest, ItemRowsShowIconsAndTheEquipMark)
{
    Person unit;
    unit.weaponLevels[BUKI_KEN] = 1;
    Item* sword = new Item(1);
    Item* potion = new Item(105);
    ASSERT_FALSE(sword->name.empty()) << "item table of the generic script";
    unit.AddItem(sword);
    unit.AddItem(nullptr);
    unit.AddItem(potion);
    unit.equipped = sword;
    RequireImages({sword->icon, potion->icon, IDB_EQUIP});

    ItemCommandWaku w(IDB_KOMMAND_WAKU, 320, 75, 1, 320, 240, true);
    w.SetPersonItems(&unit);
    for (int i = 0; i < 20; ++i) w.Move();
    int left, top, right;
    w.GetFrame(left, top, right);
    // Row 1's icon place (below the equip mark of row 0, which reaches 5
    // pixels into it), and the part of the equip mark left of row 0's icon.
    const ScreenRect slot1{left + 20, top + 50 + 6, left + 40, top + 50 + 20};
    const ScreenRect mark{left + 8, top + 25 - 10, left + 20, top + 25 + 20};
    auto draw = [&] {
        ClearDrawScreen();
        w.DrawItems(&unit, true, false, false, true);
    };
    draw();
    Capture("item-window");
    const long emptySlot = Sum(slot1), withMark = Sum(mark);
    EXPECT_GT(Lit(ScreenRect{left + 20, top + 25, left + 40, top + 45}), 0) << "row 0's icon";

    // An item in the empty slot brings its icon.
    unit.items[1] = new Item(105);
    w.SetPersonItems(&unit);
    draw();
    EXPECT_NE(Sum(slot1), emptySlot);
    // Nothing equipped: no mark.
    unit.equipped = nullptr;
    draw();
    EXPECT_LT(Sum(mark), withMark);
}

TEST_F(WindowDrawTest, MessageWindowTypesItsText)
{
    RequireImages({IDB_MESSAGEWAKU});
    gMainFont = CreateFontToHandle("azuki_font", 25, 3);
    ASSERT_GT(gMainFont, 0);
    MessageWaku m("メッセージウィンドウの文字"_sj);
    const ScreenRect text{60, 360, 580, 400};
    ClearDrawScreen();
    m.Draw();
    EXPECT_GT(Lit(ScreenRect{20, 340, 620, 460}), 0);
    EXPECT_EQ(Lit(ScreenRect{0, 0, 640, 330}), 0) << "no speaker, no portrait";
    const long empty = Sum(text);
    // Half typed, then the whole page.
    m.shown = 10;
    ClearDrawScreen();
    m.Draw();
    const long half = Sum(text);
    EXPECT_GT(half, empty);
    m.shown = static_cast<double>(m.currentText.size());
    m.pageDone = 1;
    ClearDrawScreen();
    m.Draw();
    Capture("message-window");
    EXPECT_GT(Sum(text), half);
    DeleteFontToHandle(gMainFont);
    gMainFont = -1;
}

TEST_F(WindowDrawTest, PortraitSideAndMirroring)
{
    // Portraits read from "<name>.png" in the working folder: left half red,
    // right half blue, so the drawn side shows whether it is mirrored.
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "windows-portraits";
    fs::create_directories(dir);
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &rgba[(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;
            p[2] = x < 32 ? 0 : 255;
            p[3] = 255;
        }
    ASSERT_TRUE(kit::test::WritePng((dir / "speaker.png").string(), rgba, 64, 64));
    // The form taken (the dragon) has green where the speaker has red.
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 1]);
    ASSERT_TRUE(kit::test::WritePng((dir / "dragon.png").string(), rgba, 64, 64));
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    gPersonImgManager = new PersonImgManager();

    Person speaker, dragon;
    speaker.name = "speaker";
    speaker.imageId = 10100;
    dragon.name = "dragon";
    dragon.imageId = 10110;
    MessageWaku m("text");
    auto colourAt = [](int x, int y) { return kit::test::ReadPixel(x, y) & 0xFFFFFF00u; };
    const std::uint32_t red = 0xFF000000u, green = 0x00FF0000u, blue = 0x0000FF00u;
    struct Case {
        const char* what;
        int facing;
        bool transformed;
        int leftEdge;
        std::uint32_t leftColour, rightColour;
    };
    const Case cases[] = {
        {"facing down: at 290 as stored", 0, false, 290, red, blue},
        {"facing right: at 60 mirrored", 2, false, 60, blue, red},
        {"facing up: at 60 mirrored", 3, false, 60, blue, red},
        {"transformed: the form's portrait, mirrored even at 290", 0, true, 290, blue, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speaker.facing = c.facing;
        speaker.transformLink = c.transformed ? &dragon : nullptr;
        ClearDrawScreen();
        DrawSpeakerTatie(&speaker);
        m.Draw();
        EXPECT_EQ(colourAt(c.leftEdge + 20, 150), c.leftColour);
        EXPECT_EQ(colourAt(c.leftEdge + 280, 150), c.rightColour);
    }
    delete gPersonImgManager;
    gPersonImgManager = nullptr;
    fs::current_path(previous);
}

TEST_F(WindowDrawTest, ScriptDrawnFramesAndConfirmation)
{
    if (!ScriptsCanDraw()) GTEST_SKIP() << "the binding table does not give the scripts the kit's drawing yet";
    RequireImages({IDB_KOMMAND_WAKU, IDB_FINGER_ICON});
    auto w = OpenWindow({"a", "b", "c"});
    int left, top, right;
    w->GetFrame(left, top, right);
    ClearDrawScreen();
    w->Draw();
    Capture("command-window-framed");
    // The frame lies behind the rows, beyond the cursor bar's reach.
    EXPECT_GT(Lit(ScreenRect{left + 2, top + 14, left + 9, top + 100}), 0);
    EXPECT_EQ(Lit(ScreenRect{0, 0, 640, top}), 0);

    // The map cursor without its models (no model manager): the cursor image.
    RequireImages({IDB_CURSOR_IMG});
    ActCursor cursor;
    ClearDrawScreen();
    cursor.Draw(100.0, 100.0);
    EXPECT_GT(Lit(ScreenRect{100, 100, 100 + cursor.cellWidth, 100 + cursor.cellHeight}), 0);

    ConfirmWaku c("よろしいですか？"_sj, "はい"_sj, "いいえ"_sj);
    ClearDrawScreen();
    c.Draw();
    Capture("confirm-window");
    EXPECT_GT(Lit(ScreenRect{100, 150, 540, 330}), 0);

    // A farewell without choices is its message alone: no empty row, no
    // bar, no finger below it.
    ConfirmWaku farewell("お疲れ様でした"_sj, "", "");
    ClearDrawScreen();
    farewell.Draw();
    Capture("farewell-window");
    EXPECT_GT(Lit(ScreenRect{100, 170, 540, 230}), 0);
    EXPECT_EQ(Lit(ScreenRect{0, 232, 640, 480}), 0);
}
