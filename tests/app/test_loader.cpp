// The loader thread for real: started through the Win32 stand-in on a copy of
// the runtime folder, it builds the managers, texts, settings, sounds and the
// title scene; a failure inside ends it with 1 and keeps what it made.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "StartupTestSupport.h"
#include "app/Loader.h"
#include "app/TitleState.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Managers.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

using namespace startuptest;

namespace {

template <class T>
void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

class LoaderThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>();
        CopyRuntimeFolder(scratch_->Path());
        gLanguage = 1;
        gTextListBase = 12100;
        gTextImgBase = 26000;
        gData1Module = LoadLibraryA("data1.dll");
        gData2Module = LoadLibraryA("data2.dll");
        gData3Module = LoadLibraryA("data3.dll");
        gSoundModule = LoadLibraryA("data1_3.dll");
        ASSERT_NE(gData3Module, nullptr);
        InitLocalization(gLanguage, gData2Module);
        InitLuaState(gLuaGeneric, gGenericScriptName);
        gFps = 60;
        // The kit runs as at start-up: the loader uses it beside this thread.
        ChangeWindowMode(TRUE);
        SetGraphMode(640, 480, 32);
        SetMultiThreadFlag(TRUE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
    }
    void TearDown() override
    {
        ReleaseAnimTiles();
        DeleteAndClear(gScene);
        DeleteAndClear(gBgm);
        DeleteAndClear(gSounds);
        DeleteAndClear(gSystemSettei);
        DeleteImageManagers();
        DeleteTextManagers();
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        for (HMODULE* m : {&gData1Module, &gData2Module, &gData3Module, &gSoundModule}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        gFps = 60;
        gTextListBase = 10100;
        gTextImgBase = 21000;
        kit::test::Reset();
        scratch_.reset();
    }

    static DWORD RunLoader()
    {
        EXPECT_TRUE(StartLoaderThread());
        return JoinLoaderThread();
    }

    static void WriteConfigWithFrameRate(int value)
    {
        WriteFile("config.txt", "1\n1\n1\n0\n1\n0\n0\n70\n70\n0\n" + std::to_string(value) + "\n0\n1\n");
    }

    std::unique_ptr<ScratchFolder> scratch_;
};

TEST_F(LoaderThread, BuildsEverythingAndTheTitleScene)
{
    BoxCatcher boxes;
    WriteConfigWithFrameRate(1);
    gAnimTileTextures[1][5] = 77; // cleared by the loader

    ASSERT_EQ(RunLoader(), 0u);
    EXPECT_EQ(gLoaderThread, nullptr);
    ASSERT_NE(gImgManager, nullptr);
    ASSERT_NE(gPersonImgManager, nullptr);
    ASSERT_NE(gMapImgManager, nullptr);
    EXPECT_GT(gMapImgManager->UnitCount(), 0u);
    EXPECT_GT(gMapImgManager->GetHandle(3001), 0);
    ASSERT_NE(gTextData, nullptr);
    EXPECT_FALSE(gTextData->Lines().empty());
    ASSERT_NE(gTextDataList, nullptr);
    EXPECT_EQ(gTextDataList->size(), 2u);
    ASSERT_NE(gTextImgManager3, nullptr);
    EXPECT_EQ(gTextImgManager3->Kind(), 2);
    ASSERT_NE(gSystemSettei, nullptr);
    EXPECT_EQ(gFps, 30);
    ASSERT_NE(gSounds, nullptr);
    EXPECT_EQ(gSounds->Count(), 47u);
    ASSERT_NE(gBgm, nullptr);
    EXPECT_EQ(gBgm->Handle(), 0);
    auto* title = dynamic_cast<TitleState*>(gScene);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->ResumeAvailable());
    EXPECT_EQ(title->Cursor(), 2);
    EXPECT_EQ(gAnimTileTextures[1][5], 0);
}

// The 64 x 64 picture at the top left of the back buffer.
std::vector<std::uint32_t> TopLeftTile()
{
    std::vector<std::uint32_t> tile;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) tile.push_back(kit::test::ReadPixel(x, y));
    }
    return tile;
}

TEST_F(LoaderThread, TheAnimatedTilesAreBuiltFromWhatItLoaded)
{
    BoxCatcher boxes;
    ASSERT_EQ(RunLoader(), 0u);
    SetMultiThreadFlag(FALSE);
    Make3DTextures();
    for (int kind = 0; kind < 3; ++kind) {
        for (int frame = 0; frame < 128; ++frame) {
            ASSERT_GT(gAnimTileTextures[kind][frame], 0) << kind << "/" << frame;
            ASSERT_GT(gAnimTileModels[kind][frame], 0) << kind << "/" << frame;
            int w = 0, h = 0;
            GetGraphSize(gAnimTileTextures[kind][frame], &w, &h);
            ASSERT_EQ(w, 64);
            ASSERT_EQ(h, 64);
        }
    }
    EXPECT_NE(gAnimTileModels[0][0], gAnimTileModels[0][1]);

    // Each frame is what drawing it alone gives: the kind's panel (move blue,
    // attack red, staff green) stretched over 64 x 64, then the shimmer at
    // (i, i) and at i + 64 (or i - 64), all with transparency.
    const int bases[3] = {100007, 100008, 100079};
    const int shimmer = gImgManager->GetHandle(100041);
    for (const auto& [kind, frame] : {std::pair{0, 0}, std::pair{0, 10}, std::pair{1, 63}, std::pair{1, 64},
                                      std::pair{2, 100}, std::pair{2, 127}}) {
        ClearDrawScreen();
        DrawGraph(0, 0, gAnimTileTextures[kind][frame], FALSE);
        const auto built = TopLeftTile();

        ClearDrawScreen();
        const int second = frame + 64 <= 128 ? frame + 64 : frame - 64;
        DrawExtendGraph(0, 0, 64, 64, gImgManager->GetHandle(bases[kind]), TRUE);
        DrawRectExtendGraph(0, 0, 64, 64, frame, frame, 64, 64, shimmer, TRUE);
        DrawRectExtendGraph(0, 0, 64, 64, second, second, 64, 64, shimmer, TRUE);
        EXPECT_EQ(built, TopLeftTile()) << kind << "/" << frame;

        const std::uint32_t centre = built[32 * 64 + 32];
        const int r = static_cast<int>(centre >> 24), g = static_cast<int>((centre >> 16) & 0xFF),
                  b = static_cast<int>((centre >> 8) & 0xFF);
        const int panel[3] = {b - r, r - b, g - r}; // its kind's colour leads
        EXPECT_GT(panel[kind], 0) << kind << "/" << frame;
    }
    ReleaseAnimTiles();
    EXPECT_EQ(gAnimTileModels[2][127], 0);
    EXPECT_EQ(gAnimTileTextures[2][127], 0);
}

TEST_F(LoaderThread, FrameRateSettingAndSuspendSave)
{
    BoxCatcher boxes;
    WriteConfigWithFrameRate(2);
    WriteFile("savedata/1000ge.dat", "suspended");
    ASSERT_EQ(RunLoader(), 0u);
    EXPECT_EQ(gFps, 15);
    auto* title = dynamic_cast<TitleState*>(gScene);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->ResumeAvailable());
    EXPECT_EQ(title->Cursor(), 0);
}

TEST_F(LoaderThread, AFailureEndsItWithOneAndKeepsWhatWasMade)
{
    BoxCatcher boxes;
    // Looking up "Init" raises an error outside any protected call: the Lua
    // host throws it as a logged failure through the title scene's creation.
    WriteFile("title.bin", "setmetatable(_G, { __index = function(t, k) error('no global ' .. k) end })\n");
    EXPECT_EQ(RunLoader(), 1u);
    EXPECT_EQ(gScene, nullptr);
    EXPECT_NE(gSystemSettei, nullptr);
    EXPECT_NE(gBgm, nullptr);
    EXPECT_FALSE(scratch_->Trail().empty());
}

} // namespace
