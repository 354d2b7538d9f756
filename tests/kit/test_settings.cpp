// Settings that belong to the original graphics API: each is kept and read
// back, and none changes what is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

namespace {

// One setter and getter pair. std::function lets plain functions and a lambda share the table; the
// name only labels failures.
struct KeptSetting {
    const char* name;
    std::function<int(int)> set;
    std::function<int()> get;
};

TEST(KitKeptSettings, EachIsReportedAsSetAndSurvivesStartUp)
{
    kit::test::Reset();
    const std::vector<KeptSetting> settings = {
        {"Emulation320x240", SetEmulation320x240, GetEmulation320x240},
        {"BasicGraphDraw3DDeviceMethod", SetUseBasicGraphDraw3DDeviceMethodFlag,
         GetUseBasicGraphDraw3DDeviceMethodFlag},
        {"Direct3DVersion", SetUseDirect3DVersion, GetUseDirect3DVersion},
        {"ApplicationLog", SetOutApplicationLogValidFlag, GetOutApplicationLogValidFlag},
        {"ScreenModeReset", SetChangeScreenModeGraphicsSystemResetFlag, GetChangeScreenModeGraphicsSystemResetFlag},
        {"NotManageTexture", SetUseNotManageTextureFlag, GetUseNotManageTextureFlag},
        {"CreateGraphColorBitDepth", SetCreateGraphColorBitDepth, [] { return GetCreateGraphColorBitDepth(); }},
    };
    for (const KeptSetting& s : settings) {
        // 7 is neither 0 nor 1, so a setter that reduced its argument to a plain flag would be
        // caught.
        EXPECT_EQ(s.set(7), 0) << s.name;
        EXPECT_EQ(s.get(), 7) << s.name;
    }
    // Start-up comes after the setters, so it must not put defaults back over values chosen
    // earlier.
    ASSERT_EQ(DxLib_Init(), 0);
    for (const KeptSetting& s : settings) EXPECT_EQ(s.get(), 7) << s.name << " after start-up";

    // Four different numbers, so that a mixed-up edge shows in the values read back.
    RECT r{10, 20, 330, 260};
    EXPECT_EQ(SetWindowDrawRect(&r), 0);
    RECT back{};
    EXPECT_EQ(GetWindowDrawRect(&back), 0);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 260);
    // A null rectangle is refused with -1.
    EXPECT_EQ(SetWindowDrawRect(nullptr), -1);

    // Drawing is unchanged: a full-screen box still covers the whole screen.
    ClearDrawScreen();
    DrawBox(0, 0, 640, 480, GetColor(0, 255, 0), TRUE);
    // (639, 479) is the last pixel of the screen; the shift drops the lowest byte and leaves red,
    // green and blue.
    EXPECT_EQ(kit::test::ReadPixel(639, 479) >> 8, 0x00FF00u);
    kit::test::Reset();
    EXPECT_EQ(GetEmulation320x240(), 0) << "a reset forgets the settings";
}

} // namespace
