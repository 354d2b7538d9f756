// Mesa's software renderer rasterizes on the drawing thread, with no thread of
// its own, unless the user asks for threads: its rasterizer threads race with
// the drawing thread over a fence's life and write into freed memory when the
// machine is loaded (see DxLib_Init).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "KitFixture.h"

namespace {

namespace fs = std::filesystem;

// The user's own setting, read before any start-up can set it.
const char* const gUserSetting = [] {
    const char* v = std::getenv("LP_NUM_THREADS");
    return v ? strdup(v) : nullptr;
}();

// Threads of this process whose name starts with `prefix`.
int ThreadsNamed(const std::string& prefix)
{
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

using RendererThreadsTest = kittest::KitTest;

TEST_F(RendererThreadsTest, LlvmpipeRasterizesOnTheDrawingThreadUnlessTheUserAsksForThreads)
{
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    ASSERT_NE(getString, nullptr);
    const auto* renderer = reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */));
    if (renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr)
        GTEST_SKIP() << "not llvmpipe: " << (renderer ? renderer : "?");

    // Scenes sent to the rasterizer: draws on a screen image and on the back
    // buffer, a switch between them, flips.
    const int screen = MakeScreen(32, 32, TRUE);
    for (int frame = 0; frame < 4; ++frame) {
        SetDrawScreen(screen);
        DrawBox(0, 0, 16, 16, GetColor(255, 0, 0), TRUE);
        SetDrawScreen(DX_SCREEN_BACK);
        DrawGraph(frame, 0, screen, TRUE);
        ScreenFlip();
    }
    DeleteGraph(screen);

    const int expected = gUserSetting ? std::atoi(gUserSetting) : 0;
    EXPECT_EQ(ThreadsNamed("llvmpipe-"), expected) << "LP_NUM_THREADS " << (gUserSetting ? gUserSetting : "unset");
}

} // namespace
