// The command window: opening, the cursor and drawing, and the menu sounds.
#include "core/CommandWaku.h"

#include <algorithm>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "core/Colours.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"

namespace {

// Keeps text rows with a cursor and draws them in a frame whose size moves towards a target. Move
// steps the current size towards the Actor's cell size, and Draw places everything from that
// current size. MoveCommandWaku turns the pad state into cursor steps, using the same CursorDown
// and CursorUp that handle scrolling lists.
constexpr int kRowHeight = 25;

} // namespace

void PlayWindowSound(int index) { PlayEffect(kSeCursor + index); }

// ---- CommandWaku ----

CommandWaku::CommandWaku(int imageIdArg, int width, int height, int centreXArg, int centreYArg)
    : Actor(imageIdArg, width, height, 40, 1), centreX(centreXArg), centreY(centreYArg)
{
}

void CommandWaku::AddCommand(const std::string& text) { commands.push_back(CommandEntry{text, 0, nullptr}); }

void CommandWaku::AddCommand(const CommandEntry& entry) { commands.push_back(entry); }

// The cursor and scroll keep their values, so an owner that refills the list with fewer rows must
// set them itself.
void CommandWaku::ClearCommands() { commands.clear(); }

void CommandWaku::Reset()
{
    ClearCommands();
    // Only the target changes here; Move shrinks the visible frame over later calls.
    cellWidth = 0;
    cellHeight = 0;
}

bool CommandWaku::EntryEmpty(int index) const
{
    // Rows past the entries (an owner's visible count larger than its list)
    // have no text.
    if (index < 0 || index >= EntryCount()) return true;
    return commands[index].text.empty();
}

int CommandWaku::CursorDown(bool skipEmpty, int scrollArg, int visible, int total)
{
    for (;;) {
        if (visible == 0) visible = total = EntryCount();
        if (cursor >= visible - 1) {
            // With 5 of 8 rows visible and the cursor on row 4, scroll 2 becomes 3 and the cursor
            // stays. At scroll 3 both return to 0.
            if (scrollArg < total - visible) return scrollArg + 1;
            // The wrap returns without testing row 0 for text, so the loop ends even if all rows
            // are empty.
            cursor = 0;
            return 0;
        }
        ++cursor;
        if (!skipEmpty || !EntryEmpty(cursor)) return scrollArg;
    }
}

int CommandWaku::CursorUp(bool skipEmpty, int scrollArg, int visible, int total)
{
    if (visible == 0) visible = EntryCount();
    if (total == 0) total = EntryCount();
    for (;;) {
        if (cursor == 0) {
            if (scrollArg > 0) return scrollArg - 1;
            // A list shorter than the window wraps to its last row: 3 rows in a window of 5 put
            // the cursor on 2.
            if (total < visible) {
                if (total > 1) cursor = total - 1;
                return scrollArg;
            }
            cursor = visible - 1;
            // With 5 of 8 rows visible, cursor 4 and scroll 3 together show the last row, 7.
            return total - visible;
        }
        --cursor;
        if (!skipEmpty || !EntryEmpty(cursor)) return scrollArg;
    }
}

void CommandWaku::Move()
{
    Animate();
    // The fraction is dropped, so a step below 1 becomes 0.
    int s = static_cast<int>(step);
    MoveToTarget(cellWidth, currentWidth, s);
    MoveToTarget(cellHeight, currentHeight, s);
    // The target is tested too, so a window about to open from size 0 keeps its flag.
    if (cellWidth == 0 && cellHeight == 0 && currentWidth == 0 && currentHeight == 0) filled = 0;
}

void CommandWaku::MoveCommandWaku(bool skipEmpty)
{
    exlorn::Guard(exlorn::Form::A, "CommandWaku::MoveCommandWaku", [&] {
        int count = EntryCount();
        if (count == 0) return;
        if (gPadState == PAD_DOWN) {
            // Both directions share this lock, and it is not cleared here: no further step happens
            // until it is.
            if (gCursorRepeatLock) return;
            PlayWindowSound(0);
            CursorDown(skipEmpty, 0, 0, 0);
            gCursorRepeatLock = 1;
        } else if (gPadState == PAD_UP) {
            if (gCursorRepeatLock) return;
            PlayWindowSound(0);
            if (cursor == 0) {
                cursor = count - 1; // even onto a row without text
            } else {
                --cursor;
                // With rows "A", "" and "C" and the cursor on 2, the step lands on 1 and CursorUp
                // carries it on to 0.
                if (EntryEmpty(cursor)) CursorUp(skipEmpty, 0, count, count);
            }
            gCursorRepeatLock = 1;
        }
    });
}

void CommandWaku::GetFrame(int& left, int& top, int& right) const
{
    left = static_cast<int>(centreX - currentWidth / 2);
    right = static_cast<int>(centreX + currentWidth / 2);
    // Height 100 around centre 240 gives top 170: half the height plus 20.
    top = static_cast<int>(centreY - (currentHeight / 2 + 20));
}

void CommandWaku::DrawCursorBar(int left, int top, int right) const
{
    // cellHeight is the target, so the bar vanishes as soon as closing starts, not when the frame
    // is shut.
    if (cellHeight == 0 || active != 1) return;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 224);
    DrawExtendGraph(left + 10, top + 22 + kRowHeight * cursor, right - 10, top + 47 + kRowHeight * cursor,
                    GeneralImage(IDB_SENTAKU_WAKU), TRUE);
    // The blend mode is global drawing state; left set, it would make the row text translucent.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void CommandWaku::DrawFinger(int left, int top) const
{
    if (cellHeight == 0 || active != 1) return;
    // With 40 frames Triangle runs from 0 to 20, so the finger swings 10 pixels, between left - 20
    // and left - 30.
    DrawGraph(left - Triangle() / 2 - 20, top + 22 + kRowHeight * cursor, GeneralImage(IDB_FINGER_ICON), TRUE);
}

void CommandWaku::Draw()
{
    int left, top, right;
    GetFrame(left, top, right);
    DrawWaku(left, top, right, EntryCount(), kRowHeight);
    // The bar is drawn before the rows so that the text lies on top of it.
    DrawCursorBar(left, top, right);
    for (int i = 0; i < EntryCount(); ++i) DrawTextImg(left + 20, top + kRowHeight * (i + 1), commands[i].text);
    DrawFinger(left, top);
}
