// The main loop on the real kit (offscreen, stepped clock): draw thinning by
// frame rate, the scene switch, the screen shake, the loading phase and the
// join with the loader thread, the loading screen, and the animated tiles.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "StartupTestSupport.h"
#include "app/Loader.h"
#include "app/MainLoop.h"
#include "core/BaseState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/Thread.h"

using namespace startuptest;

namespace {

// A scene without a script that records what the loop does with it.
class RecordingScene : public BaseState {
public:
    RecordingScene(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~RecordingScene() override { log_.push_back(name_ + " deleted"); }

    BaseState* Move(int) override
    {
        ++moves;
        log_.push_back(name_ + " move");
        if (quit) return nullptr;
        return next != nullptr ? next : this;
    }
    void Draw() override
    {
        ++draws;
        log_.push_back(name_ + " draw");
        if (box) DrawBox(300, 200, 340, 240, GetColor(255, 255, 255), TRUE);
    }

    int moves = 0;
    int draws = 0;
    bool quit = false;
    bool box = false;
    BaseState* next = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>();
        ResetInputState();
        kit::test::SetClockMode(kit::test::ClockMode::Step);
        ChangeWindowMode(TRUE);
        SetGraphMode(640, 480, 32);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        gLoopCount = 0;
        gBlink = 0;
        gFrameCount = 0;
        gFpsTime = GetNowCount();
        gShakeX = gShakeY = 0;
        gLoaderFailed = false;
        gLoadingPhase = 1;
        gLoadingFrameCount = 0;
        gLogoGraph = -1;
        gFps = 60;
    }
    void TearDown() override
    {
        if (gLoaderThread != nullptr) {
            release_ = true;
            JoinLoaderThread();
        }
        ReleaseAnimTiles();
        delete gScene;
        gScene = nullptr;
        gFps = 60;
        gLoaderFailed = false;
        gLogoGraph = -1;
        gShakeX = gShakeY = 0;
        kit::test::Reset();
        scratch_.reset();
        ResetInputState();
    }

    RecordingScene* MakeScene(const std::string& name) { return new RecordingScene(name, log_); }

    // A stand-in loader: waits until released, then ends with `code`.
    void StartFakeLoader(DWORD code)
    {
        release_ = false;
        exitCode_ = code;
        gLoaderThread = CreateThread(nullptr, 0, FakeLoader, this, 0, nullptr);
        ASSERT_NE(gLoaderThread, nullptr);
    }
    static DWORD FakeLoader(LPVOID self)
    {
        auto* test = static_cast<MainLoopTest*>(self);
        while (!test->release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return test->exitCode_;
    }
    void ReleaseLoaderAndWait()
    {
        release_ = true;
        while (WaitForSingleObject(gLoaderThread, 0) != WAIT_OBJECT_0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Bounding box of the white pixels of the back buffer.
    static bool WhiteBox(int& left, int& top, int& right, int& bottom)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0;
        int h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return false;
        left = w;
        top = h;
        right = -1;
        bottom = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return right >= 0;
    }

    // Rightmost x of caption-grey (192, 192, 192) pixels in the rectangle; -1 when none.
    static int GreyRight(int x1, int y1, int x2, int y2)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0;
        int h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return -1;
        int right = -1;
        for (int y = y1; y < y2 && y < h; ++y) {
            for (int x = x1; x < x2 && x < w; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] == 192 && p[1] == 192 && p[2] == 192) right = std::max(right, x);
            }
        }
        return right;
    }

    static int AnimTilesBuilt()
    {
        int n = 0;
        for (auto& kind : gAnimTileTextures)
            n += static_cast<int>(std::count_if(std::begin(kind), std::end(kind), [](int h) { return h != 0; }));
        return n;
    }

    std::unique_ptr<ScratchFolder> scratch_;
    std::vector<std::string> log_;
    std::atomic<bool> release_{false};
    DWORD exitCode_ = 0;
};

TEST_F(MainLoopTest, MovesEveryPassAndThinsTheDrawingByFrameRate)
{
    struct Case {
        int fps;
        int draws; // of 96 passes
    };
    // 0, negative, 7 and 120 are not divisors of 60: they count as 60.
    for (const Case c :
         {Case{60, 96}, Case{30, 48}, Case{15, 24}, Case{0, 96}, Case{-30, 96}, Case{7, 96}, Case{120, 96}}) {
        RecordingScene* scene = MakeScene("s");
        gScene = scene;
        gFps = c.fps;
        gFrameCount = 0;
        gFpsTime = GetNowCount();
        const int flipsBefore = kit::test::FlipCount();
        for (int i = 0; i < 96; ++i) ASSERT_TRUE(MainLoopPass());
        EXPECT_EQ(scene->moves, 96) << c.fps;
        EXPECT_EQ(scene->draws, c.draws) << c.fps;
        EXPECT_EQ(kit::test::FlipCount() - flipsBefore, c.draws) << c.fps;
        delete gScene;
        gScene = nullptr;
    }
}

TEST_F(MainLoopTest, CountersAndTheShownFrameRate)
{
    gScene = MakeScene("s");
    auto passes = [](int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(MainLoopPass());
    };
    passes(49);
    EXPECT_EQ(gLoopCount, 49);
    EXPECT_EQ(gBlink, 49); // rising while the count mod 100 is below 50
    // The stepped clock advances 16 ms per flip: the first second ends after 63 flips.
    passes(14);
    EXPECT_EQ(gShownFps, 63);
    EXPECT_EQ(gFrameCount, 0);
    passes(37);
    EXPECT_EQ(gLoopCount, 100);
    EXPECT_EQ(gBlink, 0); // and back down
    EXPECT_EQ(gFrameCount, 37);
}

TEST_F(MainLoopTest, TheSceneLeftIsDeletedBeforeTheNewOneDrawsOnTheSamePass)
{
    RecordingScene* first = MakeScene("first");
    RecordingScene* second = MakeScene("second");
    first->next = second;
    gScene = first;
    ASSERT_TRUE(MainLoopPass());
    EXPECT_EQ(gScene, second);
    EXPECT_EQ(log_, (std::vector<std::string>{"first move", "first deleted", "second draw"}));

    log_.clear();
    second->quit = true;
    EXPECT_FALSE(MainLoopPass());
    EXPECT_EQ(gScene, nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"second move", "second deleted"}));
}

TEST_F(MainLoopTest, AShakeOfThreeMovesTheFrameByEvenOffsetsThatShrink)
{
    RecordingScene* scene = MakeScene("s");
    scene->box = true;
    gScene = scene;
    gShakeX = gShakeY = 3;
    // Four draws a frame from the game's random source: x from the first two,
    // y from the last two, ((a mod n) - (b mod n)) x 2 for amplitude n.
    FeedGameRand({5, 1, 2, 7, /* amplitude 2 */ 1, 0, 0, 3, /* amplitude 1 */ 9, 4, 8, 8, /* not drawn */ 777});
    const int offsets[][2] = {{2, 2}, {2, -2}, {0, 0}};
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(MainLoopPass());
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(WhiteBox(left, top, right, bottom));
        // The copy is drawn over the frame, so the box covers both places.
        const int dx = left < 300 ? left - 300 : right - 339;
        const int dy = top < 200 ? top - 200 : bottom - 239;
        EXPECT_EQ(dx, offsets[frame][0]) << frame;
        EXPECT_EQ(dy, offsets[frame][1]) << frame;
        EXPECT_EQ(gShakeX, 2 - frame);
        EXPECT_EQ(gShakeY, 2 - frame);
    }
    ASSERT_TRUE(MainLoopPass()); // the shake is over: nothing drawn
    EXPECT_EQ(GetGameRand(), 777);
}

TEST_F(MainLoopTest, ShakesDoMoveTheFrame)
{
    RecordingScene* scene = MakeScene("s");
    scene->box = true;
    gScene = scene;
    int moved = 0;
    for (int shake = 0; shake < 10; ++shake) {
        gShakeX = gShakeY = 3;
        ASSERT_TRUE(MainLoopPass());
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(WhiteBox(left, top, right, bottom));
        if (left != 300 || top != 200 || right != 339 || bottom != 239) ++moved;
    }
    EXPECT_GT(moved, 0); // each first frame stays in place with a chance of 1 in 9
}

TEST_F(MainLoopTest, ANegativeOrOneSidedShakeEnds)
{
    gScene = MakeScene("s");
    gShakeX = -5;
    gShakeY = -5;
    ASSERT_TRUE(MainLoopPass());
    EXPECT_EQ(gShakeX, 0);
    EXPECT_EQ(gShakeY, 0);

    gShakeX = 0;
    gShakeY = 2;
    ASSERT_TRUE(MainLoopPass());
    ASSERT_TRUE(MainLoopPass());
    ASSERT_TRUE(MainLoopPass());
    EXPECT_EQ(gShakeX, 0);
    EXPECT_EQ(gShakeY, 0);
}

TEST_F(MainLoopTest, WhileTheLoaderRunsOnlyLoadingFramesAreDrawn)
{
    // On the real clock the loading screen runs for as long as the loader does.
    kit::test::SetClockMode(kit::test::ClockMode::Real);
    RecordingScene* scene = MakeScene("title");
    gScene = scene;
    StartFakeLoader(0);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(MainLoopPass());
    EXPECT_EQ(scene->moves, 0);
    EXPECT_EQ(gLoadingFrameCount, 4);
    EXPECT_EQ(gLoopCount, 4);
    EXPECT_EQ(AnimTilesBuilt(), 0);

    ReleaseLoaderAndWait();
    SetMultiThreadFlag(TRUE);
    ASSERT_TRUE(MainLoopPass());
    EXPECT_EQ(gLoaderThread, nullptr);
    EXPECT_EQ(gLoopCount, 0);
    EXPECT_EQ(scene->moves, 1);
    EXPECT_EQ(scene->draws, 1);
    EXPECT_EQ(AnimTilesBuilt(), 3 * 128);

    // The restore callback is registered: it rebuilds the tiles from scratch.
    const int oldFirst = gAnimTileTextures[0][0];
    kit::test::TriggerGraphicsRestore();
    EXPECT_EQ(AnimTilesBuilt(), 3 * 128);
    EXPECT_NE(gAnimTileTextures[0][0], oldFirst);
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphSize(oldFirst, &w, &h), -1);

    // A second build while built makes nothing.
    const int first = gAnimTileTextures[2][127];
    Make3DTextures();
    EXPECT_EQ(gAnimTileTextures[2][127], first);
    ReleaseAnimTiles();
    EXPECT_EQ(AnimTilesBuilt(), 0);
}

TEST_F(MainLoopTest, OnTheSteppedClockOneLoadingFrameIsDrawnAndTheLoaderIsWaitedFor)
{
    // However long the loader takes, the title comes on the second frame.
    for (const int loaderMs : {0, 120}) {
        RecordingScene* scene = MakeScene("title");
        gScene = scene;
        gLoadingFrameCount = 0;
        gLoadingPhase = 1;
        const int flipsBefore = kit::test::FlipCount();
        StartFakeLoader(0);
        std::thread releaser([this, loaderMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(loaderMs));
            release_ = true;
        });
        SetMultiThreadFlag(TRUE);
        ASSERT_TRUE(MainLoopPass());
        releaser.join();
        EXPECT_EQ(gLoaderThread, nullptr) << loaderMs;
        EXPECT_EQ(gLoadingFrameCount, 1) << loaderMs;
        EXPECT_EQ(scene->draws, 1) << loaderMs;
        EXPECT_EQ(kit::test::FlipCount() - flipsBefore, 2) << loaderMs;
        delete gScene;
        gScene = nullptr;
    }

    // A quit request ends the wait; the loop then stops and the join waits.
    gLoadingFrameCount = 0;
    StartFakeLoader(0);
    kit::test::RequestQuit();
    EXPECT_TRUE(MainLoopPass());
    EXPECT_NE(gLoaderThread, nullptr);
    EXPECT_EQ(gLoadingFrameCount, 1);
}

TEST_F(MainLoopTest, AFailedLoaderEndsTheLoopWithItsMessage)
{
    for (int language : {1, 0}) {
        gLanguage = language;
        gLoaderFailed = false;
        BoxCatcher boxes;
        gScene = nullptr;
        StartFakeLoader(1);
        ReleaseLoaderAndWait();
        EXPECT_FALSE(MainLoopPass());
        EXPECT_TRUE(gLoaderFailed);
        EXPECT_EQ(gLoaderThread, nullptr);
        EXPECT_EQ(boxes.Boxes(),
                  std::vector<std::string>{std::string("ERROR: ") +
                                           (language == 1 ? "An error occurred while loading images."
                                                          : "画像ロード時にエラーが発生いたしました。"_sj)});
        // The loop does not run again after a failure.
        RunMainLoop();
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
    gLanguage = 1;
}

TEST_F(MainLoopTest, ClosingTheWindowDuringLoadingEndsTheLoopAndTheJoinWaits)
{
    StartFakeLoader(0);
    kit::test::RequestQuit();
    RunMainLoop();
    EXPECT_NE(gLoaderThread, nullptr);
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release_ = true;
    });
    EXPECT_EQ(JoinLoaderThread(), 0u);
    releaser.join();
    EXPECT_EQ(gLoaderThread, nullptr);
    EXPECT_EQ(JoinLoaderThread(), 0u);
}

// ---- the loading screen ----

TEST_F(MainLoopTest, TheLogoDrawsEverySecondCallUntil241ThenTheCaption)
{
    const HMODULE data3 = LoadLibraryA((std::string(TAVRIN_RUN_DIR) + "/data3.dll").c_str());
    ASSERT_NE(data3, nullptr);
    SetResourceModule(data3);
    gLogoGraph = LoadGraphToResource(55183);
    SetResourceModule(nullptr);
    ASSERT_GE(gLogoGraph, 0);
    int w = 0, h = 0;
    GetGraphSize(gLogoGraph, &w, &h);
    EXPECT_EQ(w, 12 * 300);
    EXPECT_GE(h, 21 * 100);

    const int flipsBefore = kit::test::FlipCount();
    for (int i = 1; i <= 241; ++i) {
        DrawLoadingScreen();
        if (i == 61) {
            // The wordmark is in the logo's place, nothing outside it.
            int left = 0, top = 0, right = 0, bottom = 0;
            if (WhiteBox(left, top, right, bottom)) {
                EXPECT_GE(left, 170);
                EXPECT_GE(top, 190);
                EXPECT_LT(right, 470);
                EXPECT_LT(bottom, 290);
            } else {
                ADD_FAILURE() << "no wordmark on loading frame 61";
            }
        }
    }
    EXPECT_EQ(kit::test::FlipCount() - flipsBefore, 121);
    EXPECT_EQ(gLoadingPhase, 3);

    // Afterwards every call draws the caption.
    gLoopCount = 12 * 3;
    DrawLoadingScreen();
    DrawLoadingScreen();
    EXPECT_EQ(kit::test::FlipCount() - flipsBefore, 123);
    EXPECT_GE(GreyRight(450, 450, 640, 480), 450);
    DeleteGraph(gLogoGraph);
    gLogoGraph = -1;
    FreeLibrary(data3);
}

TEST_F(MainLoopTest, WithoutALogoTheCaptionShowsFromTheFirstFrame)
{
    InitLocalization(1, nullptr);
    DrawLoadingScreen();
    EXPECT_EQ(kit::test::FlipCount(), 1);
    EXPECT_GE(GreyRight(450, 450, 640, 480), 450);
    int left = 0, top = 0, right = 0, bottom = 0;
    EXPECT_FALSE(WhiteBox(left, top, right, bottom));

    // The dots follow the loop count: (count / 12) mod 5 of them.
    auto captionEnd = [] { return GreyRight(450, 450, 640, 480); };
    const int noDots = captionEnd();
    gLoopCount = 12 * 4;
    DrawLoadingScreen(); // the second call of a pair while no logo has ended the logo phase
    DrawLoadingScreen();
    const int fourDots = captionEnd();
    gLoopCount = 12 * 5;
    DrawLoadingScreen();
    DrawLoadingScreen();
    EXPECT_GT(fourDots, noDots + 8);
    EXPECT_EQ(captionEnd(), noDots);
}

} // namespace
