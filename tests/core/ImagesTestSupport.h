// The data libraries of the runtime folder (the tests run there), a fresh kit
// for every test, and a counter of message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"

#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"

namespace imagestest {

// Sets up and clears the process-wide state that image tests share: the kit, the language, three
// library handles and the message box hook. The hook records each box in boxes_ and answers OK, so
// a test can count and read them. The drawing fixture runs the same setup first and then opens a
// 640 x 480 screen.
struct Box {
    std::string text;
    std::string caption;
};

class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        ForgetShownImageFailures();
        gLanguage = 0;
        InitLocalization(0, nullptr);
        gData3Module = LoadLibraryA("data3.dll");
        gData1Module = LoadLibraryA("data1.dll");
        gData2Module = LoadLibraryA("data2.dll");
        ASSERT_NE(gData3Module, nullptr) << "data3.dll missing from the runtime folder";
        ASSERT_NE(gData1Module, nullptr);
        ASSERT_NE(gData2Module, nullptr);
        win32::SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT) {
            boxes_.push_back({text, caption});
            return IDOK;
        });
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture is destroyed.
        win32::SetMessageBoxHook({});
        kit::test::Reset();
        // googletest runs TearDown even after a failed assertion in SetUp, so a handle may still
        // be null here.
        for (HMODULE* m : {&gData3Module, &gData1Module, &gData2Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        gLanguage = 0;
        InitLocalization(0, nullptr);
    }

    static void Size(int handle, int& w, int& h)
    {
        // A size that GetGraphSize does not write reads as -1 x -1.
        w = h = -1;
        GetGraphSize(handle, &w, &h);
    }

    std::vector<Box> boxes_;
};

// A kit opened on the offscreen driver, for pixel checks.
class ImagesDrawTest : public ImagesTest {
protected:
    void SetUp() override
    {
        ImagesTest::SetUp();
        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
    }
};

} // namespace imagestest
