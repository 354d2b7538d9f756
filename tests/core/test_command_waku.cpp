// The command and item windows without drawing: the size animation, the cursor
// steps with their scroll rules, the window's own input step and its sounds,
// and filling a window from a unit's items.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include <algorithm>

using namespace windowstest;

namespace {

// Steps command and item windows by hand and compares their public state with worked tables. A
// call to Move is one animation frame. The cursor methods change the cursor in place and return
// the new scroll, while the input tests first feed a pad state and then let MoveCommandWaku read
// it. In item windows the rows and the items share one index, which the filling and reset tests
// check from both sides. MakeWindow gives each case a fresh 200 x 100 window with the given row
// texts.
std::unique_ptr<CommandWaku> MakeWindow(const std::vector<std::string>& rows)
{
    auto w = std::make_unique<CommandWaku>(IDB_KOMMAND_WAKU, 200, 100);
    for (const std::string& r : rows) w->AddCommand(r);
    return w;
}

} // namespace

TEST(CommandWakuSize, OpensAndClosesByStepPixelsPerFrame)
{
    struct Frame {
        int frame;
        int w, h;
    };
    // 200 x 100: both axes grow 20 a frame; height stops at 100.
    CommandWaku big(IDB_KOMMAND_WAKU, 200, 100);
    const Frame opening[] = {{1, 20, 20}, {5, 100, 100}, {6, 120, 100}, {10, 200, 100}, {12, 200, 100}};
    // Counts the moves made so far across the table, so the frame numbers are absolute: from row
    // {1} to row {5} only four more moves run.
    int done = 0;
    for (const Frame& f : opening) {
        for (; done < f.frame; ++done) big.Move();
        EXPECT_EQ(big.currentWidth, f.w) << "frame " << f.frame;
        EXPECT_EQ(big.currentHeight, f.h) << "frame " << f.frame;
    }
    // The small map menu, 60 x 40, is open after three frames.
    CommandWaku small(IDB_KOMMAND_WAKU, 60, 40, 550, 240);
    // Two moves give 40 x 40, which is already the full height; the third adds the last 20 of
    // width.
    small.Move();
    small.Move();
    EXPECT_EQ(small.currentWidth, 40);
    EXPECT_EQ(small.currentHeight, 40);
    small.Move();
    EXPECT_EQ(small.currentWidth, 60);

    // Reset empties the rows and shrinks the window shut; filled falls back to 0
    // once it is shut.
    big.AddCommand("a");
    big.filled = 1;
    big.Reset();
    EXPECT_EQ(big.EntryCount(), 0);
    // Each axis shrinks by 20 and stops at 0 on its own: the height is gone after 5 frames, the
    // width of 200 after 10.
    const Frame closing[] = {{1, 180, 80}, {5, 100, 0}, {9, 20, 0}, {10, 0, 0}};
    done = 0;
    for (const Frame& f : closing) {
        for (; done < f.frame; ++done) {
            // Checked before each move, the last time at 20 x 0, so filled holds until the move
            // that brings the width to 0 as well.
            EXPECT_EQ(big.filled, 1);
            big.Move();
        }
        EXPECT_EQ(big.currentWidth, f.w) << "closing frame " << f.frame;
        EXPECT_EQ(big.currentHeight, f.h) << "closing frame " << f.frame;
    }
    EXPECT_TRUE(big.IsShut());
    EXPECT_EQ(big.filled, 0);
}

TEST(CommandWakuCursor, CursorDownWrapsAndScrolls)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool skip;
        int cursor, scroll, visible, total;
        int wantCursor, wantScroll;
    };
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    // The cursor counts from the top of the visible page and scroll is the row shown there. With 3
    // of 5 visible, cursor 2 at scroll 1 is row 3, so the list moves on; at scroll 2 it is row 4,
    // the last, and both go back to 0. With visible 0 nothing scrolls and the cursor runs over all
    // the rows.
    const Case cases[] = {
        {"last of five, visible 0: wraps", five, false, 4, 0, 0, 0, 0, 0},
        {"middle row moves", five, false, 1, 0, 0, 0, 2, 0},
        {"visible 3 of 5 at scroll 1: list moves", five, false, 2, 1, 3, 5, 2, 2},
        {"visible 3 of 5 at scroll 2: wraps", five, false, 2, 2, 3, 5, 0, 0},
        {"skips rows without text", {"a", "", "", "d"}, true, 0, 0, 0, 0, 3, 0},
        {"without skip stops on an empty row", {"a", "", "c"}, false, 0, 0, 0, 0, 1, 0},
        {"empty rows to the end: wraps", {"a", "b", "", ""}, true, 1, 0, 0, 0, 0, 0},
        {"visible beyond the rows: rows past the list are empty", {"a", "b"}, true, 1, 0, 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wp = MakeWindow(c.rows);
        CommandWaku& w = *wp;
        w.cursor = c.cursor;
        // The scroll is passed in and the new one comes back as the result; only the cursor is
        // changed in the window.
        EXPECT_EQ(w.CursorDown(c.skip, c.scroll, c.visible, c.total), c.wantScroll);
        EXPECT_EQ(w.cursor, c.wantCursor);
    }
}

TEST(CommandWakuCursor, CursorUpWrapsAndScrolls)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool skip;
        int cursor, scroll, visible, total;
        int wantCursor, wantScroll;
    };
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    // Going up from the top of an unscrolled list shows the last page: 5 - 3 gives scroll 2, and
    // cursor 2 on it is row 4. In the last case rows 1 and 0 are both empty, so the search wraps
    // to row 2, where it began.
    const Case cases[] = {
        {"first row, scrolled: list moves back", five, false, 0, 2, 3, 5, 0, 1},
        {"first row of a long list: last page", five, false, 0, 0, 3, 5, 2, 2},
        {"first row, visible 0: last row", five, false, 0, 0, 0, 0, 4, 0},
        {"fewer rows than visible: last row", {"a", "b"}, false, 0, 0, 4, 2, 1, 0},
        {"a single row stays", {"a"}, false, 0, 0, 4, 1, 0, 0},
        {"middle row", five, false, 3, 0, 0, 0, 2, 0},
        {"skips rows without text", {"a", "", "", "d"}, true, 3, 0, 0, 0, 0, 0},
        {"over empty rows to the top: wraps", {"", "", "c"}, true, 2, 0, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wp = MakeWindow(c.rows);
        CommandWaku& w = *wp;
        w.cursor = c.cursor;
        EXPECT_EQ(w.CursorUp(c.skip, c.scroll, c.visible, c.total), c.wantScroll);
        EXPECT_EQ(w.cursor, c.wantCursor);
    }
}

TEST(CommandWakuCursor, CursorDownItemStopsOnNamedOrMissingItems)
{
    // The items are declared before the window, so they outlive the pointers it keeps.
    Item sword(1, "sword", 0, 0, 1, 10);
    Item blank(2, "", 0, 8, 0, 1);
    Item lance(3, "lance", 0, 1, 1, 10);
    ItemCommandWaku w(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);
    // The cast is needed: with a bare nullptr the list would have no single element type to
    // deduce.
    for (Item* item : {&sword, static_cast<Item*>(nullptr), &blank, &lance}) w.AddItemCommand(item);
    ASSERT_EQ(w.items.size(), 4u);
    // A missing item still takes a row, with empty text. Text alone therefore cannot tell it from
    // the nameless item, and the cursor step has to look at the item itself.
    EXPECT_EQ(w.commands[1].text, "");

    w.CursorDownItem(true);
    EXPECT_EQ(w.cursor, 1) << "an empty slot stops the cursor";
    w.CursorDownItem(true);
    EXPECT_EQ(w.cursor, 3) << "an item without a name is passed over";
    w.CursorDownItem(true);
    EXPECT_EQ(w.cursor, 0) << "past the last item it wraps";
    // Without the skip the same start at row 1 stops on the nameless item in row 2.
    w.cursor = 1;
    w.CursorDownItem(false);
    EXPECT_EQ(w.cursor, 2);
}

TEST(CommandWakuInput, UpFromTheFirstRowWrapsEvenOntoAnEmptyRow)
{
    Pad pad;
    auto wp = MakeWindow({"a", "", "c", ""});
    CommandWaku& w = *wp;
    pad.Pass(PAD_UP);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 3) << "the last row, although its text is empty";
    EXPECT_EQ(gCursorRepeatLock, 1);

    // Up from row 2 lands on row 1 without text and goes on to row 0.
    w.cursor = 2;
    // The pass without a button releases the key; otherwise the next one would count as held and
    // move nothing.
    pad.Pass(0);
    pad.Pass(PAD_UP);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 0);

    // Down skips the empty row and wraps after the last text.
    pad.Pass(0);
    pad.Pass(PAD_DOWN);
    w.MoveCommandWaku();
    // Row 1 is empty, so down goes from 0 to 2. From there only the empty row 3 is left, and the
    // next press wraps to 0.
    EXPECT_EQ(w.cursor, 2);
    pad.Pass(0);
    pad.Pass(PAD_DOWN);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 0);
}

TEST(CommandWakuInput, HeldDirectionMovesOnPressThenOnRepeatTicks)
{
    Pad pad;
    auto wp = MakeWindow({"a", "b", "c", "d", "e", "f", "g"});
    CommandWaku& w = *wp;
    struct Step {
        int ms;
        int cursor;
    };
    // Press at 1000; the repeat ticks 280 ms later, then every 90 ms.
    const Step held[] = {{1000, 1}, {1016, 1}, {1264, 1}, {1280, 2}, {1296, 2}, {1369, 2}, {1370, 3}, {1460, 4}};
    for (const Step& s : held) {
        pad.PassAt(PAD_DOWN, s.ms);
        w.MoveCommandWaku();
        EXPECT_EQ(w.cursor, s.cursor) << "at " << s.ms << " ms";
    }
    // Another button with the direction: gPadState is not exactly down.
    pad.PassAt(0, 1500);
    pad.PassAt(PAD_DOWN | PAD_X, 1516);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 4);
}

TEST(CommandWakuInput, WindowWithoutRowsIgnoresInput)
{
    Pad pad;
    auto wp = MakeWindow({});
    CommandWaku& w = *wp;
    pad.Pass(PAD_DOWN);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 0);
    // The lock is not set either, so an empty window does not use up the press.
    EXPECT_EQ(gCursorRepeatLock, 0);
}

TEST(CommandWakuSound, CursorMovePlaysTheCursorSoundOnly)
{
    Pad pad;
    SoundBank bank;
    // Without loaded sounds the checks for silence below would pass for the wrong reason.
    ASSERT_TRUE(bank.Loaded());
    auto wp = MakeWindow({"a", "b", "c"});
    CommandWaku& w = *wp;
    pad.Pass(PAD_DOWN);
    w.MoveCommandWaku();
    EXPECT_TRUE(SoundBank::Playing(70001));
    EXPECT_FALSE(SoundBank::Playing(70002));
    EXPECT_FALSE(SoundBank::Playing(70003));

    // A held key between ticks moves nothing and plays nothing.
    SoundBank::StopAll();
    pad.Pass(PAD_DOWN);
    w.MoveCommandWaku();
    EXPECT_EQ(w.cursor, 1);
    EXPECT_FALSE(SoundBank::Playing(70001));
}

TEST(ItemWindow, FillsFromTheUnitsItems)
{
    Person unit;
    unit.AddItem(new Item(1, "sword", 460, 0, 1, 46));
    unit.AddItem(nullptr);
    unit.AddItem(new Item(2, "vulnerary", 300, 8, 0, 3));

    ItemCommandWaku w(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, true);
    // The old row and the cursor beyond the end show that filling replaces the rows and then
    // corrects the cursor.
    w.AddCommand("stale");
    w.cursor = 7;
    w.SetPersonItems(&unit);
    ASSERT_EQ(w.EntryCount(), 3);
    EXPECT_EQ(w.commands[0].text, "sword");
    EXPECT_EQ(w.commands[1].text, "");
    EXPECT_EQ(w.items[2], unit.items[2]);
    EXPECT_EQ(w.commands[2].pointer, unit.items[2]);
    EXPECT_EQ(w.cursor, 2) << "a cursor past the rows goes to the last row";

    // A unit without items: no rows, and the cursor stays usable as an index base.
    Person empty;
    // The last-row rule alone would give 0 - 1 = -1 here, so the cursor has a floor of 0.
    w.cursor = 2;
    w.SetPersonItems(&empty);
    EXPECT_EQ(w.EntryCount(), 0);
    EXPECT_TRUE(w.items.empty());
    EXPECT_EQ(w.cursor, 0);
}

TEST(ItemWindow, ResetKeepsTheSizeOrShrinksShut)
{
    ItemCommandWaku w(IDB_KOMMAND_WAKU, 280, 75, 1, 320, 240, false);
    // 280 at 20 a frame takes 14 moves; the height of 75 is reached on the fourth, cut short from
    // 80.
    for (int i = 0; i < 14; ++i) w.Move();
    ASSERT_EQ(w.currentWidth, 280);
    Item a(1, "a", 0, 0, 1, 1);
    w.AddItemCommand(&a);
    w.filled = 1;

    // Keeping the size clears filled at once, while a window that shrinks keeps it until it is
    // shut.
    w.Reset(true);
    EXPECT_EQ(w.EntryCount(), 0);
    EXPECT_TRUE(w.items.empty());
    EXPECT_EQ(w.filled, 0);
    EXPECT_EQ(w.TargetWidth(), 280);
    EXPECT_EQ(w.TargetHeight(), 75);
    w.Move();
    EXPECT_EQ(w.currentWidth, 280);

    w.AddItemCommand(&a);
    w.Reset(false);
    EXPECT_TRUE(w.items.empty());
    // The same 14 moves close it again, since the width is the longer way.
    for (int i = 0; i < 14; ++i) w.Move();
    EXPECT_TRUE(w.IsShut());
}

TEST(ItemWindow, BlinkRisesAndFalls)
{
    ItemCommandWaku w(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i) {
        // Read before the move, so seen[i] is the value after i moves: it starts at 0, peaks at 10
        // and is back at 0 after 39.
        seen.push_back(w.GetBlink());
        w.Move();
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[20], 10);
    EXPECT_EQ(seen[39], 0);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 10);
}
