// The save and load scene as a scene: the page list and the slot grid with
// their cursor, the overwrite question of the save screen, the load of a
// slot that leads to its story scene, and the drawing of a page of slots.
#include <cstdint>
#include <cstdio>
#include <string>

#include "DxLib.h"

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "win32/Sjis.h"

namespace {

// In the page list the cursor runs from 0 to 10: rows 0 to 9 each stand for a page of slots, and
// row 10 is the way out.
constexpr int kExitRow = 10;
constexpr int kLastPageRow = 9;
constexpr int kRowHeight = 95;

// The month indexes the table unchecked, so it must already be 1 to 12; ConvertDateText tests that
// first. February has 29 days in 2000 and 2024, but 28 in 1900.
int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0))) return 29;
    return kDays[month - 1];
}

// Reads 1 to `most` decimal digits at `at`; false when there is none.
bool ReadDigits(const std::string& text, std::size_t& at, int least, int most, int& value)
{
    value = 0;
    int count = 0;
    // Stopping at `most` leaves further digits unread, so a five-digit year fails at the character
    // expected after it. With at most four digits the value cannot overflow.
    while (at < text.size() && count < most && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    return count >= least;
}

// Moves `at` only on a match. `at` may equal the text's size, where compare sees an empty rest and
// the match fails.
bool ReadText(const std::string& text, std::size_t& at, const char* expected)
{
    const std::string word(expected);
    if (text.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
}

} // namespace

std::string ConvertDateText(const std::string& text)
{
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    const bool parsed = ReadDigits(text, at, 4, 4, year) && ReadText(text, at, "年"_sj) &&
                        ReadDigits(text, at, 1, 2, month) && ReadText(text, at, "月"_sj) &&
                        ReadDigits(text, at, 1, 2, day) && ReadText(text, at, "日　"_sj) &&
                        ReadDigits(text, at, 1, 2, hour) && ReadText(text, at, "時"_sj) &&
                        ReadDigits(text, at, 1, 2, minute) && ReadText(text, at, "分"_sj) && at == text.size();
    // The month's range is tested before DaysInMonth is called; swapping the two would let a month
    // of 0 or 13 read outside its table.
    if (!parsed || year <= 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute >= 60)
        return text;
    char buffer[64]; // room for any five ints, so GCC sees no truncation
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
    return buffer;
}

// With no record to save, a decision in save mode ends as a failed write: DecideSave tests the
// pointer before using it.
BaseState* SaveLoadGamanState::Move(int) { return Move(static_cast<SaveData*>(nullptr)); }

// Runs one frame. A negative page means the cursor is in the page list, otherwise it is in the
// slot grid of that page. The result is this scene while it goes on; in save mode that is so even
// when finished is set.
BaseState* SaveLoadGamanState::Move(SaveData* passed)
{
    // 1.
    PlaySound(kBgmSaveLoad, "SND", 0, false);

    if (page < 0) MovePageList();
    else MoveGrid(passed);

    // 4. Buttons let go release their locks.
    if (!PadHas(PAD_DECIDE)) gDecideLock = 0;
    if (!PadHas(PAD_CANCEL)) gCancelLock = 0;
    if ((gPadState & PAD_DIRECTIONS) == 0) gCursorRepeatLock = 0;

    // 5. Load mode leaves to a new title or to the loaded story scene.
    if (saveMode == 0 && finished != 0) {
        // Two things set finished: the exit row of the list and a successful DecideLoad. The
        // cursor and page tell them apart, since a load leaves page at 0 or more.
        if (cursor == kExitRow && page < 0) {
            nextState_ = STATE_TITLE;
            return ReturnNextState(nullptr);
        }
        if (!record.date.empty()) {
            nextState_ = STATE_PLAY;
            return ReturnNextState(&record);
        }
    }
    return this;
}

// Moves through the rows while page is -1. Setting page to 0 or more is what enters the grid, and
// cursor then changes its meaning from a row to a slot within the page.
void SaveLoadGamanState::MovePageList()
{
    if (gCursorRepeatLock == 0 && (gPadState & PAD_DIRECTIONS) != 0) {
        // Packs both values into one number to notice a real change: row 3 of the list gives 3 -
        // 100 = -97. A press that moves nothing, such as down on the exit row, stays silent.
        const int before = cursor + 100 * page;
        if (PadHas(PAD_DOWN)) {
            if (cursor < kExitRow) ++cursor;
        } else if (PadHas(PAD_UP)) {
            // Undoes the step down out of the grid: MoveGrid stored lastPage when it left, and the
            // cursor returns to the last slot of that page.
            if (cursor == kExitRow) {
                page = lastPage;
                cursor = kSlotsPerPage - 1;
            } else if (cursor >= 1) {
                --cursor;
            }
        } else if (PadHas(PAD_LEFT)) {
            if (cursor == kExitRow) cursor = kLastPageRow;
        } else if (PadHas(PAD_RIGHT)) {
            if (cursor != kExitRow) {
                // The page must be taken before the cursor is overwritten. Three list rows share
                // one grid row of two slots: row 4 opens page 4 at slot (4 / 3) * 2 = 2, the left
                // slot of the second row.
                page = cursor;
                cursor = (cursor / 3) * 2;
            }
        }
        if (cursor + 100 * page != before) PlayEffect(kSeCursor);
        gCursorRepeatLock = 1;
    }
    if (page >= 0) return; // into the grid this frame
    if (DecidePressed()) {
        if (cursor == kExitRow) {
            PlayEffect(kSeCancel);
            finished = 1;
        } else {
            PlayEffect(kSeDecide);
            // Deciding opens the page at its first slot, unlike the right direction, which enters
            // at the height of the list row.
            page = cursor;
            cursor = 0;
        }
        gDecideLock = 1;
    }
    // The page is tested again because the decide button may have opened one just above; cancel
    // would then put the list's exit row into a grid cursor. Cancel does not leave the scene, it
    // only moves to the exit row.
    if (page < 0 && PadHas(PAD_CANCEL) && gCancelLock == 0) {
        PlayEffect(kSeCancel);
        cursor = kExitRow;
        gCancelLock = 1;
    }
}

// Works on the slots of an open page, two to a row: even cursors are on the left, odd ones on the
// right. While the overwrite question is shown, directions change only its answer.
void SaveLoadGamanState::MoveGrid(SaveData* passed)
{
    if (gCursorRepeatLock == 0 && (gPadState & PAD_DIRECTIONS) != 0) {
        // The answer joins the packed value, so moving between the answers also sounds. Page 3,
        // slot 5, answer 1 gives 5 + 300 + 10000 = 10305.
        const int before = cursor + 100 * page + 10000 * confirmChoice;
        if (PadHas(PAD_DOWN)) {
            if (confirmShown != 0) {
                confirmChoice = 1;
            } else if (cursor >= kSlotsPerPage - 2) {
                lastPage = page;
                page = -1;
                cursor = kExitRow;
            } else {
                cursor += 2;
            }
        } else if (PadHas(PAD_UP)) {
            if (confirmShown != 0) confirmChoice = 0;
            else if (cursor >= 2) cursor -= 2;
        } else if (PadHas(PAD_LEFT)) {
            if (confirmShown == 0) {
                if (cursor % 2 == 1) {
                    --cursor;
                } else {
                    // From the left column the cursor goes to the list row of this page, so it
                    // must take the page before page becomes -1.
                    cursor = page;
                    page = -1;
                }
            }
        } else if (PadHas(PAD_RIGHT)) {
            if (confirmShown == 0 && cursor % 2 == 0) ++cursor;
        }
        if (cursor + 100 * page + 10000 * confirmChoice != before) PlayEffect(kSeCursor);
        gCursorRepeatLock = 1;
    }
    if (page < 0) return; // left the grid this frame
    if (DecidePressed()) {
        if (saveMode != 0) DecideSave(passed);
        else DecideLoad();
        gDecideLock = 1;
    }
    // Cancel returns to the list even from the question. Clearing the question and its answer here
    // keeps them from appearing on the next slot chosen.
    if (PadHas(PAD_CANCEL) && gCancelLock == 0) {
        PlayEffect(kSeCancel);
        cursor = page;
        page = -1;
        confirmShown = 0;
        confirmChoice = 0;
        gCancelLock = 1;
    }
}

// Reads the slot twice: first into a local header, so an empty slot does nothing and leaves the
// record alone, then in full into the record that Move hands to the story scene.
void SaveLoadGamanState::DecideLoad()
{
    SaveData header;
    LoadSaveData(header, CursorSlot(), true);
    if (header.date.empty()) return; // no data
    PlayEffect(kSeDecide);
    const int result = LoadSaveData(record, CursorSlot(), false);
    if (result == LOAD_OK && record.play != nullptr) {
        finished = 1;
    } else {
        // Refused (the player has been told) or gone meanwhile: the grid
        // stays, and the record holds nothing.
        record = SaveData();
    }
}

// An occupied slot takes two decisions: the first only shows the question, the second acts on the
// answer, 0 to overwrite and 1 to leave the slot. A free slot is written at once.
void SaveLoadGamanState::DecideSave(SaveData* passed)
{
    SaveData header;
    const int state = ReadSlotHeader(header, CursorSlot());
    // An unreadable slot does not count as free even though its header may show no units, so it
    // too is overwritten only after the question.
    const bool free = header.unitCount <= 0 && state != SLOT_UNREADABLE;
    if (confirmShown == 0 && !free) {
        confirmShown = 1;
        return;
    }
    if (confirmChoice == 1 && !free) {
        PlayEffect(kSeCancel);
    } else {
        PlayEffect(kSeDecide);
        // A failed write keeps the question as it was (the player was told).
        const bool written = passed != nullptr && SaveSaveData(*passed, false);
        // Makes Shown read the headers again. Otherwise the old ones would stay, PageKey would not
        // change and the kept picture would go on showing the slot as it was.
        shownPage_ = -1; // the slot is read again, written or not
        if (!written) return;
    }
    confirmShown = 0;
    confirmChoice = 0;
}

// Moving through the list previews the page of each row; the exit row has no page, so the last one
// left stays visible.
int SaveLoadGamanState::ShownPage() const
{
    if (page >= 0) return page;
    if (cursor == kExitRow) return lastPage;
    return cursor;
}

void SaveLoadGamanState::Draw()
{
    // The page holds still while the player looks at it: its picture is kept
    // under a key made of everything it shows, and copied while that holds.
    if (BeginCachedDraws(kKeptPageSlot, PageKey()) == FALSE) {
        DrawPage();
        EndCachedDraws();
    }

    // 5.
    if (confirmShown != 0) {
        LuaCall(gLuaGeneric, "DrawSaveLoadConfirm", gGenericScriptName).Run(0, confirmChoice, CursorSlot() + 1);
    }
}

// Hashes what DrawPage depends on, so anything new that changes the picture must be mixed in here
// too. It runs on each Draw, and Shown keeps that from reading the slot files every time.
unsigned long long SaveLoadGamanState::PageKey()
{
    std::uint64_t key = 14695981039346656037ull; // FNV-1a
    auto mix = [&key](std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            key ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
            key *= 1099511628211ull;
        }
    };
    auto mixText = [&](const std::string& text) {
        // The length goes first so that the end of a text is marked and its bytes cannot run into
        // the next value.
        mix(static_cast<std::int64_t>(text.size()));
        for (const char c : text) mix(static_cast<unsigned char>(c));
    };
    mix(cursor);
    mix(page);
    mix(gLanguage);
    // DrawPage raises this count when its script fails, which makes the next key differ and forces
    // another drawing.
    mix(pageDrawFailures_);
    for (const int id : {IDB_BACK_SAVELOAD, IDB_SENTAKU_WAKU, IDB_FINGER_ICON}) mix(GeneralImage(id));
    const int shown = ShownPage();
    mix(shown);
    for (int b = 0; b < kSlotsPerPage; ++b) {
        const ShownSlot& slot = Shown(shown * kSlotsPerPage + b);
        mix(slot.state);
        mixText(slot.header.date);
        mix(slot.header.chapter);
        mix(slot.header.storyMode);
    }
    return key;
}

void SaveLoadGamanState::DrawPage()
{
    // 1. - 2.
    if (gImgManager != nullptr) {
        const int back = gImgManager->GetHandle(IDB_BACK_SAVELOAD, 0);
        if (back > 0) DrawGraph(0, 0, back, FALSE);
    }
    // A failed script draws again on the next frame (its error counted
    // again) instead of being kept.
    if (LuaCall(gLuaGeneric, "DrawSaveLoad", gGenericScriptName).Run(0, cursor, page) != 0) ++pageDrawFailures_;

    // 3. - 4.
    const int shown = ShownPage();
    const unsigned grey = GetColor(192, 192, 192);
    const int white = static_cast<int>(GetColor(255, 255, 255));
    for (int b = 0; b < kSlotsPerPage; ++b) {
        // Two slots share a row: slot 5 lies in row 2, at d = 190, in the right column.
        const int d = (b / 2) * kRowHeight;
        const bool left = b % 2 == 0;
        DrawLine(150, d + 125, 330, d + 125, grey, 3);
        DrawLine(420, d + 125, 600, d + 125, grey, 3);
        DrawIntData(left ? 110 : 380, d + 78, shown * kSlotsPerPage + b + 1, 2, false, white);

        const ShownSlot& slot = Shown(shown * kSlotsPerPage + b);
        const int state = slot.state;
        const SaveData& header = slot.header;
        // An empty date marks a slot with nothing to show; the state then tells an unreadable one
        // from an empty one.
        if (header.date.empty()) {
            if (state == SLOT_UNREADABLE)
                DrawCenterTextToHandle(left ? 240 : 510, d + 85, 16, "UNREADABLE DATA", false);
            else
                DrawCenterTextImg(left ? 240 : 510, d + 85, "NO DATA", white, false,
                                  static_cast<int>(GetColor(0, 0, 0)));
            continue;
        }
        DrawChapter(header, left, d);
        const std::string date = gLanguage == 1 ? ConvertDateText(header.date) : header.date;
        DrawShadowTextColor(left ? 140 : 410, d + 98, 15, date.c_str(), 0, static_cast<int>(grey));
    }
}

// Holds the headers of one page at a time. The reference stays good only until another page is
// asked for or shownPage_ is reset, as the next read fills the same vector again.
const SaveLoadGamanState::ShownSlot& SaveLoadGamanState::Shown(int slot)
{
    const int slotPage = slot / kSlotsPerPage;
    if (slotPage != shownPage_ || shownSlots_.size() != static_cast<std::size_t>(kSlotsPerPage)) {
        shownSlots_.assign(kSlotsPerPage, ShownSlot());
        for (int b = 0; b < kSlotsPerPage; ++b) {
            ShownSlot& s = shownSlots_[static_cast<std::size_t>(b)];
            s.state = ReadSlotHeader(s.header, slotPage * kSlotsPerPage + b);
        }
        shownPage_ = slotPage;
    }
    return shownSlots_[static_cast<std::size_t>(slot % kSlotsPerPage)];
}

void SaveLoadGamanState::DrawChapter(const SaveData& header, bool left, int d)
{
    // A save of the story scene's save screen was made between chapters:
    // it goes on with the chapter after.
    int c = header.chapter;
    // Chapters 29 and 30 both lead to 15; any other goes up by one, so 7 shows as 8. This must
    // come before the test for side chapters, because 28 becomes 29 and is then drawn as one.
    if (header.storyMode == PLAY_SAVE) c = (c == 29 || c == 30) ? 15 : c + 1;
    const bool side = c == 29 || c == 30;
    // Side chapters are shown as 14 with an extra label: chapter 29 gives 14 and the label, but
    // saved from the save screen it gives a plain 15.
    const int number = side ? 14 : c;
    const int white = static_cast<int>(GetColor(255, 255, 255));
    const int black = static_cast<int>(GetColor(0, 0, 0));
    int numberX = 0;
    if (gLanguage == 1) {
        DrawTextImg(left ? 220 : 490, d + 68, "章"_sj, white, false, black);
        numberX = left ? 265 : 535;
    } else {
        numberX = left ? 220 : 490;
        DrawTextImg(left ? 240 : 510, d + 68, "章"_sj, white, false, black);
    }
    DrawIntData(numberX, d + 68, number, 2, false, white);
    if (side) DrawCenterTextToHandle(numberX + 60, d + 73, 14, "外伝"_sj, false);
}
