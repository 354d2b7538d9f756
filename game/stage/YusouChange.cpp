// The convoy window: a unit deposits items into the army's convoy and takes them out.
#include "stage/YusouChange.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/Person.h"

using exlorn::Form;

namespace {

// Runs a three-state window: a choice between depositing and taking, then a row cursor over the
// unit's items or over one convoy page. Each frame Move handles cancel first, then the cursor,
// then decide, and Deposit or Take moves one item pointer between the unit and a convoy list. The
// item windows hold copies of rows rather than views of the lists, so a change of page, scroll or
// list contents must be followed by a refill. A button acts only while its global lock is 0, and
// the code here sets the locks but does not release them.
bool Newly(int button, int lock) { return (gPadState & button) != 0 && lock == 0; }

// The convoy list an item goes to: its kind, and list 6 for any kind outside
// the seven lists.
int ConvoyListOf(const Item* item) { return item->kind < 0 || item->kind > 6 ? 6 : item->kind; }

} // namespace

void SetWakuItem(ItemCommandWaku* window, const std::vector<Item*>& list, int first, int count)
{
    exlorn::Guard(Form::A2, "SetWakuItem", [&] {
        // Rows are not replaced, so a caller that refills must call ClearCommands first.
        if (window == nullptr || window->EntryCount() > 0) return;
        for (int i = first; i < first + count; ++i) {
            // Indices outside the list become null rows, so the window gets count rows however
            // short the list is: 3 items with count 5 give two null rows at the end.
            Item* item = i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
            window->AddItemCommand(item);
        }
    });
}

YusouChange::YusouChange(Person* unitArg, std::vector<std::vector<Item*>>* convoyArg) : unit(unitArg), convoy(convoyArg)
{
    commandWindow = std::make_unique<CommandWaku>(IDB_KOMMAND_WAKU, 200, 50, 220, 100);
    // The order of these two entries matters: DecideStep reads cursor 0 as deposit and any other
    // value as take.
    commandWindow->AddCommand("預ける"_sj);
    commandWindow->AddCommand("受け取る"_sj);
    commandWindow->cursor = 0;
    unitWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 300, 165, 1, 170, 240, false);
    convoyWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 300, 215, 1, 470, 240, false);
    unitWindow->active = 0;
    convoyWindow->active = 0;
    if (unitArg != nullptr) SetWakuItem(unitWindow.get(), unitArg->items, 0, kUnitRows);
    SetWakuItem(convoyWindow.get(), PageList(), 0, kConvoyRows);
    TraceView();
}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the complete types to delete them.
YusouChange::~YusouChange() = default;

// The reference points into the convoy itself, so Take can erase through it. It must not be kept
// across a resize of the convoy.
std::vector<Item*>& YusouChange::PageList()
{
    if (convoy == nullptr || page >= convoy->size()) return noList_;
    return (*convoy)[page];
}

void YusouChange::TraceView()
{
    // The traced values start at -1, which no page can equal, so the constructor's call writes the
    // first line.
    if (state == tracedState_ && static_cast<long long>(page) == tracedPage_ && scroll == tracedScroll_) return;
    tracedState_ = state;
    tracedPage_ = page;
    tracedScroll_ = scroll;
    trace::Line("stage yusou " + std::to_string(state) + " " + std::to_string(page) + " " + std::to_string(scroll));
}

// Page, scroll and state are left alone; with no unit its window stays empty.
void YusouChange::ResetWaku()
{
    unitWindow->ClearCommands();
    convoyWindow->ClearCommands();
    if (unit != nullptr) SetWakuItem(unitWindow.get(), unit->items, 0, kUnitRows);
    SetWakuItem(convoyWindow.get(), PageList(), scroll, kConvoyRows);
}

void YusouChange::Move()
{
    exlorn::Guard(Form::A, "YusouChange::Move", [&] {
        // 1. Cancel leaves the window, or goes back to the choice.
        if (Newly(PAD_CANCEL, gCancelLock)) {
            PlayWindowSound(kWindowSoundCancel);
            gCancelLock = 1;
            if (state == CHOOSE) {
                done = 1;
            } else {
                // Page and scroll survive the step back, so choosing to take again resumes on the
                // same page.
                state = CHOOSE;
                unitWindow->active = 0;
                convoyWindow->active = 0;
                // The return below skips the trace at the end of Move.
                TraceView();
            }
            return;
        }
        // 2. The windows' size animation.
        commandWindow->Move();
        unitWindow->Move();
        convoyWindow->Move();
        // 3. The cursor of the state's window.
        if (gCursorRepeatLock == 0) CursorStep();
        // 4. Decide.
        if (DecidePressed() && gCancelLock == 0) DecideStep();
        TraceView();
    });
}

void YusouChange::CursorStep()
{
    // The whole pad state is compared, so a direction held together with another button or
    // direction does not count.
    const bool down = gPadState == PAD_DOWN;
    const bool up = gPadState == PAD_UP;
    const bool left = gPadState == PAD_LEFT;
    const bool right = gPadState == PAD_RIGHT;
    switch (state) {
    case CHOOSE: {
        if (!down && !up) return;
        PlayWindowSound(kWindowSoundCursor);
        if (down) {
            commandWindow->CursorDown(true, 0, 0, 0);
        } else if (commandWindow->cursor == 0) {
            // Wraps from the first entry to the last: with two entries, 0 becomes 1.
            commandWindow->cursor = commandWindow->EntryCount() - 1;
        } else {
            --commandWindow->cursor;
            if (commandWindow->commands[static_cast<std::size_t>(commandWindow->cursor)].text.empty())
                commandWindow->CursorUp(true, 0, 0, 0);
        }
        break;
    }
    case DEPOSIT:
        if (!down && !up) return;
        PlayWindowSound(kWindowSoundCursor);
        if (down) unitWindow->CursorDownItem(true);
        else unitWindow->CursorUpItem(true);
        break;
    case TAKE:
        if (left || right) {
            // A page turn starts the page from its first row.
            scroll = 0;
            convoyWindow->cursor = 0;
            if (left) UpNum(page, kPages);
            else DownNum(page, kPages);
            // Must come after page and scroll are set, since the refill reads both.
            ResetWaku();
        } else if (down || up) {
            PlayWindowSound(kWindowSoundCursor);
            const int total = static_cast<int>(PageList().size());
            const int next = down ? convoyWindow->CursorDown(true, scroll, kConvoyRows, total)
                                  : convoyWindow->CursorUp(true, scroll, kConvoyRows, total);
            // Within the visible rows only the cursor moves; the rows are rebuilt only when the
            // scroll row changes. Scroll 3 shows entries 3 to 9.
            if (next != scroll) {
                scroll = next;
                convoyWindow->ClearCommands();
                SetWakuItem(convoyWindow.get(), PageList(), scroll, kConvoyRows);
            }
        } else {
            // Leaves the repeat lock unset, as no direction was handled.
            return;
        }
        break;
    default: return;
    }
    gCursorRepeatLock = 1;
}

void YusouChange::DecideStep()
{
    switch (state) {
    case CHOOSE:
        if (commandWindow->cursor == 0) {
            state = DEPOSIT;
            unitWindow->active = 1;
        } else {
            state = TAKE;
            convoyWindow->active = 1;
        }
        break;
    case DEPOSIT: Deposit(); break;
    case TAKE: Take(); break;
    default: break;
    }
    PlayWindowSound(kWindowSoundDecide);
    gDecideLock = 1;
}

void YusouChange::Deposit()
{
    if (unit == nullptr || convoy == nullptr) return;
    const int row = unitWindow->cursor;
    if (row < 0 || row >= static_cast<int>(unit->items.size())) return;
    Item* item = unit->items[static_cast<std::size_t>(row)];
    if (item == nullptr) return;
    // Unequipped before removal, so the unit does not keep an equipped pointer to an item it no
    // longer holds.
    if (unit->equipped == item) unit->equipped = nullptr;
    unit->RemoveItem(item);
    const int list = ConvoyListOf(item);
    // Only ever grows the convoy, as list is at most 6: with 3 lists and an item of kind 5, it
    // becomes 7 lists and the push lands in list 5.
    if (static_cast<int>(convoy->size()) <= list) convoy->resize(kPages);
    (*convoy)[static_cast<std::size_t>(list)].push_back(item);
    trace::Line("stage deposit " + std::to_string(item->code) + " " + std::to_string(list));
    // The page does not follow the item, which shows up in the convoy window only if its list is
    // the current page.
    ResetWaku();
    unit->undoAllowed = 0;
}

void YusouChange::Take()
{
    if (unit == nullptr) return;
    std::vector<Item*>& list = PageList();
    // The cursor counts from the top visible row: cursor 2 at scroll 3 is entry 5.
    const int row = convoyWindow->cursor + scroll;
    if (row < 0 || row >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(row)] == nullptr) return;
    Item* item = list[static_cast<std::size_t>(row)];
    if (static_cast<int>(unit->items.size()) < kMaxItems) {
        unit->AddItem(item);
        // The find cannot miss, because item was just read from this list. The scroll row stays,
        // so taking from 8 items at scroll 1 leaves a null last row.
        list.erase(std::find(list.begin(), list.end(), item));
        trace::Line("stage take " + std::to_string(item->code) + " " + std::to_string(page));
        ResetWaku();
    }
    // Cleared even when the unit's hands were full and nothing moved.
    unit->undoAllowed = 0;
}

void YusouChange::Draw()
{
    exlorn::Guard(Form::A, "YusouChange::Draw", [&] {
        commandWindow->Draw();
        unitWindow->DrawItems(unit, false, false, false, true);
        // The page is passed on every draw, so the script needs no notice of a page turn.
        LuaCall(gLuaGeneric, "DrawYusouItemTypeLua", gGenericScriptName).Run(0, page);
        convoyWindow->DrawItems(unit, false, false, false, true);
    });
}
