// The message window's typewriter and pages, and the confirmation window's
// answer, driven by input passes as the main loop makes them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "core/ConfirmWaku.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"

using namespace windowstest;

namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { gSystemSettei = new SystemSettei(); }
    void TearDown() override
    {
        delete gSystemSettei;
        gSystemSettei = nullptr;
    }
    void Speed(int speed) { gSystemSettei->SetValue(SystemSettei::MESSAGE_SPEED, speed); }
    // One frame: input, then the window's step.
    void Frame(MessageWaku& m, int bits)
    {
        pad_.Pass(bits);
        m.Move();
    }
    // A decide press on one frame and its release on the next.
    void Tap(MessageWaku& m)
    {
        Frame(m, PAD_DECIDE);
        Frame(m, 0);
    }
    Pad pad_;
};

const std::string k40(40, 'x');

} // namespace

TEST_F(MessageTest, TypewriterPaceFollowsTheMessageSpeed)
{
    struct Case {
        int speed;
        int framesToFull;
    };
    // 1 byte a frame at speed 0, 2 at speed 1, the whole page at once otherwise.
    for (const Case c : {Case{0, 40}, Case{1, 20}, Case{2, 1}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Speed(c.speed);
        MessageWaku m(k40);
        for (int f = 1; f < c.framesToFull; ++f) Frame(m, 0);
        EXPECT_LT(m.shown, 40.0);
        EXPECT_EQ(m.pageDone, 0);
        Frame(m, 0);
        EXPECT_EQ(m.shown, 40.0);
        EXPECT_EQ(m.pageDone, 1) << "the only page is the last";
    }
}

TEST_F(MessageTest, DecideCompletesThenTurnsThenCloses)
{
    Speed(0);
    MessageWaku m(std::vector<std::string>{k40, "second page", "end"});
    ASSERT_EQ(m.pages.size(), 3u);
    for (int f = 0; f < 5; ++f) Frame(m, 0);
    EXPECT_EQ(m.shown, 5.0);

    // Decide while typing shows the whole page but stays on it.
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.shown, 40.0);
    EXPECT_EQ(m.page, 0.0);
    EXPECT_EQ(gDecideLock, 1);
    // Holding decide does not turn the page.
    for (int f = 0; f < 3; ++f) Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.page, 0.0);
    Frame(m, 0);

    // The next press turns it.
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.page, 1.0);
    EXPECT_EQ(m.currentText, "second page");
    EXPECT_EQ(m.shown, 0.0);
    EXPECT_EQ(m.pageDone, 0);
    Frame(m, 0);

    // Complete and turn to the last page; it is done once fully typed.
    Tap(m);
    Tap(m);
    EXPECT_EQ(m.currentText, "end");
    EXPECT_EQ(m.pageDone, 0);
    for (int f = 0; f < 3; ++f) Frame(m, 0);
    EXPECT_EQ(m.pageDone, 1);
    EXPECT_EQ(m.closed, 0);

    // Decide on the finished last page closes the window.
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.closed, 1);
    EXPECT_TRUE(m.pages.empty());
    // Further steps are harmless.
    Tap(m);
    EXPECT_EQ(m.closed, 1);
}

TEST_F(MessageTest, InstantSpeedSwallowsTheOpeningPress)
{
    // At the instant speed the first page appears whole on the first step and
    // takes the lock, so a decide press held from before does not close it.
    Speed(2);
    pad_.Pass(PAD_DECIDE);
    pad_.Pass(PAD_DECIDE);
    MessageWaku m("one");
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.closed, 0);
    EXPECT_EQ(m.pageDone, 1);
    Frame(m, 0);
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.closed, 1);
}

TEST_F(MessageTest, PageTurnAndClosePlayTheDecideSound)
{
    SoundBank bank;
    ASSERT_TRUE(bank.Loaded());
    Speed(2);
    MessageWaku m(std::vector<std::string>{"a", "b"});
    Frame(m, 0);
    EXPECT_FALSE(SoundBank::Playing(70002));
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.page, 1.0);
    EXPECT_TRUE(SoundBank::Playing(70002));
    SoundBank::StopAll();
    Frame(m, 0);
    Frame(m, PAD_DECIDE);
    EXPECT_EQ(m.closed, 1);
    EXPECT_TRUE(SoundBank::Playing(70002));
}

TEST(MessageWakuPages, NoPagesIsAnEmptyFinishedWindow)
{
    Pad pad;
    MessageWaku m(std::vector<std::string>{});
    m.Move();
    EXPECT_EQ(m.pageDone, 1);
    pad.Pass(PAD_DECIDE);
    m.Move();
    EXPECT_EQ(m.closed, 1);
}

TEST(ConfirmWakuAnswer, CancelDecideAndWrap)
{
    Pad pad;
    struct Case {
        const char* what;
        int cursor;
        std::vector<int> passes; // input bits, one pass each
        int done, result, finalCursor;
    };
    const Case cases[] = {
        {"cancel on the first choice", 0, {PAD_CANCEL}, 1, 0, 0},
        {"cancel on the second choice", 1, {PAD_CANCEL}, 1, 0, 1},
        {"decide on the first choice", 0, {PAD_DECIDE}, 1, 1, 0},
        {"decide on the second choice", 1, {PAD_DECIDE}, 1, 0, 1},
        {"down from the second wraps to the first", 1, {PAD_DOWN}, 0, 0, 0},
        {"up from the first wraps to the second", 0, {PAD_UP}, 0, 0, 1},
        {"down then decide", 0, {PAD_DOWN, 0, PAD_DECIDE}, 1, 0, 1},
        {"no input", 0, {0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetInputState();
        ConfirmWaku w("message", "yes", "no", static_cast<unsigned char>(c.cursor));
        for (int bits : c.passes) {
            pad.Pass(bits);
            w.Move();
        }
        EXPECT_EQ(w.done, c.done);
        EXPECT_EQ(w.result, c.result);
        EXPECT_EQ(w.cursor, c.finalCursor);
    }
    // A decide held since before the window does not answer it.
    ResetInputState();
    pad.Pass(PAD_DECIDE);
    pad.Pass(PAD_DECIDE);
    ConfirmWaku held("message", "yes", "no");
    held.Move();
    EXPECT_EQ(held.done, 0);
}

TEST(ConfirmWakuAnswer, SoundsOfMoveDecideAndCancel)
{
    Pad pad;
    SoundBank bank;
    ASSERT_TRUE(bank.Loaded());
    struct Case {
        int bits;
        int sound;
    };
    for (const Case c : {Case{PAD_DOWN, 70001}, Case{PAD_DECIDE, 70002}, Case{PAD_CANCEL, 70003}}) {
        SCOPED_TRACE(c.sound);
        ResetInputState();
        SoundBank::StopAll();
        ConfirmWaku w("message", "yes", "no");
        pad.Pass(c.bits);
        w.Move();
        for (int id : {70001, 70002, 70003}) EXPECT_EQ(SoundBank::Playing(id), id == c.sound) << id;
    }
}
