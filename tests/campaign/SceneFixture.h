// The fixture of the save scene's and the story ending's tests: the game with
// its sounds, in Japanese unless a test class says English, the pad and its
// locks let go before and after each test; and the frame captured under
// TAVRIN_TEST_TMP for a look.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

#include "core/Globals.h"
#include "core/Input.h"

#include "GameFixture.h"

namespace gametest {

class SceneFixture : public GameFixture {
protected:
    GameOptions Options() const override { return {.language = Language(), .sounds = true}; }
    virtual int Language() const { return 0; }

    void SetUp() override
    {
        GameFixture::SetUp();
        ReleasePad();
    }
    void TearDown() override
    {
        ReleasePad();
        GameFixture::TearDown();
    }

    static void ReleasePad()
    {
        gPadState = gPadBits = 0;
        gDecideLock = gCancelLock = gCursorRepeatLock = 0;
    }
};

// Writes the current draw screen to TAVRIN_TEST_TMP/<folder>/<name>.png.
inline void CaptureFrame(const std::string& folder, const std::string& name)
{
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!kit::test::ReadFrame(rgba, w, h)) return;
    const std::filesystem::path dir = std::filesystem::path(TAVRIN_TEST_TMP) / folder;
    std::filesystem::create_directories(dir);
    kit::test::WritePng((dir / (name + ".png")).string(), rgba, w, h);
}

} // namespace gametest
