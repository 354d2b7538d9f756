// The unit list: its input step, the sort by a header column and the drawing
// of its four pages. Also the map scene's mode 12, which hosts it.
#include "stage/UnitList.h"

#include <algorithm>
#include <string>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackField.h"
#include "battle/PersonPicture.h"
#include "core/Colours.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/SoundIds.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

// Four cells of 20 frames each. DrawUnitSprite divides the phase by 20, so a longer period would
// ask for cells beyond 3 unless that divisor changes too.
constexpr int kSpritePeriod = 80;
constexpr int kFallenImage = 100126;
constexpr int kArrowLeftImage = 100116;
constexpr int kArrowRightImage = 100117;
// The two frames, the columns' and the names', from the header's top + 20.
struct Frame {
    int left, right;
};
// Draw and OpaqueRects both walk this table with the same gap, row count and row height. The
// reported rectangles match the drawn frames only while the two use the same values.
constexpr Frame kFrames[] = {{160, 620}, {15, 170}};
constexpr int kFrameGap = 20, kFrameRows = 10, kFrameRowHeight = 35;
constexpr int kEnglishPageGap = 6; // "1/4 Page", not "1/4Page"

int LabelColour() { return static_cast<int>(GetColor(255, 192, 192)); }

void Label(int x, int y, const std::string& text) { DrawTextImg(x, y, text, LabelColour(), false, Black()); }

// The columns of pages 1 and 2 after the name, in order.
const char* const kPage1Labels[] = {"力"_sj, "魔力"_sj, "技"_sj, "速さ"_sj, "幸運"_sj, "守備"_sj, "魔防"_sj};
// The position in the label arrays fixes the meaning: entry i heads column i + 1 of Page1Value or
// Page2Value, as column 0 is the name. A label moved here without its case there would head the
// wrong numbers, and DrawPage holds the lengths 7 and 5.
const char* const kPage2Labels[] = {"攻撃"_sj, "必殺"_sj, "命中"_sj, "回避"_sj, "移動"_sj};

// Unarmed units and staff holders count as 0. Otherwise the weapon's might is added to magic for a
// magic weapon and to strength for other kinds: might 7 with strength 9 gives 16. The sum is
// widened first so that it cannot overflow an int.
long long Might(const Person* unit)
{
    const Item* item = unit->equipped;
    if (item == nullptr || item->kind == BUKI_TUE) return 0;
    return static_cast<long long>(item->might) + (item->kind == BUKI_MAHOU ? unit->magic : unit->strength);
}

// Half the skill, less 10 once that half passes 20, plus the weapon's critical. Skill 40
// contributes 20, while skill 42 contributes 21 - 10 = 11. Unarmed units get 0.
long long CriticalValue(const Person* unit)
{
    const Item* item = unit->equipped;
    if (item == nullptr) return 0;
    long long half = unit->skill / 2;
    if (half > 20) half -= 10;
    return half + item->critical;
}

// The luck is halved in whole numbers: luck 7, skill 10 and a weapon hit of 80 give 3 + 10 + 80 =
// 93. Unarmed units get 0.
long long HitValue(const Person* unit)
{
    const Item* item = unit->equipped;
    if (item == nullptr) return 0;
    return static_cast<long long>(unit->luck / 2) + unit->skill + item->hit;
}

// Takes no account of the weapon, so an unarmed unit still has a value here, unlike in the three
// columns before it.
long long AvoidValue(const Person* unit) { return static_cast<long long>(unit->luck / 2) + unit->speed; }

// Values drawn and sorted on page 1: the statistics of the form in effect.
long long Page1Value(const Person* unit, int column)
{
    switch (column) {
    case 1: return unit->GetStr();
    case 2: return unit->GetMagic();
    case 3: return unit->GetSkill();
    case 4: return unit->GetAttackSpeed(false);
    case 5: return unit->GetLuck();
    case 6: return unit->GetDefence();
    case 7: return unit->GetMagicDefence();
    default: return 0;
    }
}

long long Page2Value(const Person* unit, int column)
{
    switch (column) {
    case 1: return Might(unit);
    case 2: return CriticalValue(unit);
    case 3: return HitValue(unit);
    case 4: return AvoidValue(unit);
    case 5: return unit->GetMove();
    default: return 0;
    }
}

// A null name has to become an empty string, because building a std::string from a null pointer is
// undefined.
std::string JobNameOf(const Person* unit)
{
    const char* name = GetJobName(unit->GetJob());
    return name != nullptr ? name : "";
}

std::string CharaNameOf(const Person* unit)
{
    const char* name = GetCharaName(static_cast<E_Chara>(unit->charaId));
    return name != nullptr ? name : "";
}

// Saturates instead of wrapping, so that 3000000000 is drawn as 2147483647 and not as a negative
// number.
int Clamp32(long long value) { return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL)); }

} // namespace

// Collects the units of side 0 into a list of its own, so Sort can reorder it without disturbing
// the scene's vector. The units are borrowed and must outlive the list. Afterwards Move changes
// row, column and pageTarget, Sort rewrites the list from them, and Draw derives the visible rows
// through PlaceRow. A null scene vector leaves an empty list, on which only the header can be
// chosen.
UnitList::UnitList(double* cursorX_, double* cursorY_, std::vector<Person*>* sceneUnits_)
    : cursorX(cursorX_), cursorY(cursorY_), sceneUnits(sceneUnits_)
{
    if (sceneUnits == nullptr) return;
    for (Person* unit : *sceneUnits) {
        if (unit != nullptr && unit->side == 0) units.push_back(unit);
    }
}

// The counts include the name as column 0, so page 1 has 8 for its seven statistics. They have to
// agree with the cases in KeyOf and the columns in DrawPage, or the cursor would stop on a column
// that has no key.
int UnitList::ColumnCount(int page)
{
    switch (page) {
    case 0: return 6;
    case 1: return 8;
    case 2: return 6;
    case 3: return 4;
    default: return 1;
    }
}

// Builds the value that Sort compares, either text or a number. Numbers come from the same helpers
// that DrawPage shows, so the order agrees with what is on screen. Column 0 is the name on every
// page and is settled before the page is looked at.
UnitList::SortKey UnitList::KeyOf(const Person* unit, int page, int column)
{
    SortKey key;
    auto text = [&key](std::string bytes) {
        key.text = true;
        key.bytes = std::move(bytes);
    };
    if (column == 0) {
        text(CharaNameOf(unit));
        return key;
    }
    const Item* item = unit->equipped;
    switch (page) {
    case 0:
        switch (column) {
        case 1: text(JobNameOf(unit)); break;
        case 2: key.number = unit->level; break;
        case 3: key.number = unit->experience; break;
        case 4: key.number = unit->shownHP; break;
        case 5: key.number = unit->GetMaxHP(); break;
        default: break;
        }
        break;
    case 1: key.number = Page1Value(unit, column); break;
    case 2: key.number = Page2Value(unit, column); break;
    case 3:
        switch (column) {
        // A unit without a weapon sorts by an empty name, and by 0 in the next two columns,
        // although DrawPage shows "--" for the name.
        case 1: text(item != nullptr ? item->name : std::string()); break;
        case 2: key.number = item != nullptr ? item->weight : 0; break;
        case 3: key.number = item != nullptr ? item->usesLeft : 0; break;
        default: break;
        }
        break;
    default: break;
    }
    return key;
}

// ---- input ----

void UnitList::Move()
{
    // The phases run on for the drawing: the sprite's four cells over 80
    // frames, the finger's sway over its period.
    spritePhase = (spritePhase + 1) % kSpritePeriod;
    // The test keeps a period of 0 from reaching the modulo, which would divide by zero.
    fingerPhase = fingerPeriod > 0 ? (fingerPhase + 1) % fingerPeriod : 0;

    const int n = static_cast<int>(units.size());
    switch (gPadState) {
    case PAD_CANCEL:
        PlayWindowSound(kWindowSoundCancel);
        done = 1;
        gCancelLock = 1;
        break;
    case PAD_DECIDE:
        if (!DecidePressed()) break;
        // Row 0 is the header, where the decide button sorts by the current column; row r from 1
        // upwards stands for units[r - 1].
        if (row == 0) {
            Sort();
        } else if (row <= units.size()) {
            PlayWindowSound(kWindowSoundDecide);
            Person* unit = units[row - 1];
            // Choosing a living unit puts the map cursor on it and closes the list. For a fallen
            // one the sound plays but the list stays open and the cursor is left alone.
            if (unit->HP != 0) {
                if (cursorX != nullptr) *cursorX = RoundOff(unit->mapX);
                if (cursorY != nullptr) *cursorY = RoundOff(unit->mapY);
                done = 1;
            }
        }
        gDecideLock = 1;
        break;
    case PAD_Y:
        if (gYLock != 0) break;
        PageForward();
        gCursorRepeatLock = 1;
        break;
    case PAD_X:
        if (gXLock != 0) break;
        PageBack();
        gCursorRepeatLock = 1;
        break;
    case PAD_RIGHT:
        if (gCursorRepeatLock != 0) break;
        // Left and right have two uses: on a unit's row they turn the page, on the header they
        // move between the columns of the current page.
        if (row != 0) PageForward();
        else DownNum(column, ColumnCount(page), true, true);
        gCursorRepeatLock = 1;
        break;
    case PAD_LEFT:
        if (gCursorRepeatLock != 0) break;
        if (row != 0) PageBack();
        else UpNum(column, ColumnCount(page), true, true);
        gCursorRepeatLock = 1;
        break;
    case PAD_DOWN:
        if (gCursorRepeatLock != 0) break;
        // The count is n + 1 because the header is row 0 and the units follow it, so an empty list
        // still has one row.
        DownNum(row, static_cast<unsigned>(n + 1), false, true);
        gCursorRepeatLock = 1;
        break;
    case PAD_UP:
        if (gCursorRepeatLock != 0) break;
        UpNum(row, static_cast<unsigned>(n + 1), false, true);
        gCursorRepeatLock = 1;
        break;
    default: break;
    }
    // A page turn changes only pageTarget during the switch, so the input above works with one
    // page for the whole frame, and Draw sees the new one after this line.
    page = pageTarget;
}

void UnitList::PageForward()
{
    DownNum(pageTarget, pageCount, true, true);
    // Pages differ in their column counts, so the column starts again at the name; column 7 of
    // page 1 would not exist on page 3, which has four.
    column = 0;
    gYLock = 1;
}

void UnitList::PageBack()
{
    UpNum(pageTarget, pageCount, true, true);
    column = 0;
    gXLock = 1;
}

void UnitList::Sort()
{
    // Page and column index sortDirections below, so both are forced into its bounds first.
    const int p = std::clamp(page, 0, kPages - 1);
    const int c = std::clamp(column, 0, kMaxColumns - 1);
    // Keys once per unit; a stable sort keeps equal keys in list order in
    // either direction.
    std::vector<std::pair<SortKey, Person*>> keyed;
    keyed.reserve(units.size());
    for (Person* unit : units) keyed.emplace_back(KeyOf(unit, p, c), unit);
    // Each page and column remembers its own direction. A stored 0 sorts descending and is then
    // flipped to 1, so a second press on the same column sorts ascending and a third descending
    // again.
    const bool descending = sortDirections[p][c] == 0;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        // Descending swaps the operands rather than negating the test. A negated test would call
        // equal keys less than each other, which std::stable_sort does not allow and which would
        // lose their list order.
        return descending ? b.first < a.first : a.first < b.first;
    });
    sortDirections[p][c] = descending ? 1 : 0;
    std::string ids;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        units[i] = keyed[i].second;
        if (i != 0) ids += ',';
        ids += std::to_string(units[i]->charaId);
    }
    trace::Line("stage sort " + std::to_string(p) + " " + std::to_string(c) + " " + ids);
}

// ---- drawing ----

void UnitList::PlaceRow()
{
    if (row == 0) {
        highlight = 0;
        screen = 0;
        return;
    }
    // Turns the row into a 1-based place on its screen. With 10 rows to a screen, row 10 gives
    // remainder 0, which becomes place 10 on screen 0, and row 11 gives place 1 on screen 1; hence
    // the row - 1 in the division. The header shows the first screen.
    highlight = static_cast<int>(row % kRowsPerScreen);
    if (highlight == 0) highlight = kRowsPerScreen;
    screen = static_cast<int>((row - 1) / kRowsPerScreen);
}

void UnitList::Draw()
{
    exlorn::Guard(Form::D, "UnitList::Draw", [&] {
        // 1. The layout (a failed script reads 0 everywhere: it only moves
        // the drawing).
        LuaCall place(gLuaGeneric, "GetUnitListPlace", gGenericScriptName);
        // The ten results are read by position, so the script must keep their order. OpaqueRects
        // makes the same call and relies on result 5 being the top.
        place.Run(10, page, column);
        const int fingerHeaderX = place.Int(0);
        const int labelPageY = place.Int(1);
        const int labelPageX = place.Int(2);
        const int rowHeight = place.Int(3);
        const int barX = place.Int(4);
        const int top = place.Int(5);
        const int nameLabelX = place.Int(6);
        const int labelY = place.Int(7);
        const int nameX = place.Int(8);
        const int firstY = place.Int(9);
        PlaceRow();

        // 2. The page label. The English word keeps a space from the page
        // count ("1/4 Page", not "1/4Page").
        DrawIntData(labelPageX, labelPageY, page + 1, 1, false, White());
        DrawTextImg(labelPageX + 8, labelPageY, "/", White(), false, Black());
        DrawIntData(labelPageX + 23, labelPageY, pageCount, 1, false, White());
        DrawTextImg(labelPageX + 33 + (gLanguage == 1 ? kEnglishPageGap : 0), labelPageY, std::string("ページ"_sj),
                    White(), false, Black());

        // 3. The frames and the header bar (see OpaqueRects).
        for (const Frame& f : kFrames) DrawWaku(f.left, top + kFrameGap, f.right, kFrameRows, kFrameRowHeight);
        DrawExtendGraph(barX, top, 640 - barX, top + 30, GeneralImage(IDB_HEADER_IMG), TRUE);

        // 4. The rows of the current screen.
        DrawRows(nameX, firstY, rowHeight);

        // 5. The finger, swaying.
        const int half = fingerPeriod / 2;
        // A triangle wave: with a period of 40 it climbs from 0 to 20 and falls back, so phases 10
        // and 30 both give 10. Halving before doubling keeps an odd period from going wrong at its
        // end: for 41, phase 40 gives 40 - 40 = 0. The finger is shifted left by half of this.
        const int sway = fingerPhase < half ? fingerPhase : (fingerPeriod / 2) * 2 - fingerPhase;
        int fingerX = nameX - 60;
        int fingerY = firstY + 5 + (highlight - 1) * rowHeight;
        // On the header highlight is 0 and names no row, so the finger takes its own x from the
        // script and sits above the first row.
        if (row == 0) {
            fingerX = fingerHeaderX;
            fingerY = firstY + 10 - rowHeight;
        }
        DrawExtendGraph(fingerX - sway / 2, fingerY, fingerX - sway / 2 + 30, fingerY + 25,
                        GeneralImage(IDB_FINGER_ICON), TRUE);

        // 6. - 7. The header labels and the page's columns.
        Label(nameLabelX, labelY, std::string("名前"_sj));
        DrawPage(firstY, rowHeight, labelY);

        // 8. The page arrows.
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, gBlink * 2 + 64);
        DrawGraph(5, 25, GeneralImage(kArrowLeftImage), TRUE);
        DrawGraph(610, 25, GeneralImage(kArrowRightImage), TRUE);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    });
}

std::vector<RECT> UnitList::OpaqueRects() const
{
    std::vector<RECT> rects;
    // The middle of the frames' picture is opaque, and they are drawn
    // without blending.
    if (gLuaGeneric == nullptr || GeneralImage(IDB_KOMMAND_WAKU) <= 0) return rects;
    LuaCall place(gLuaGeneric, "GetUnitListPlace", gGenericScriptName);
    place.Run(10, page, column);
    const int top = place.Int(5);
    for (const Frame& f : kFrames) {
        LuaCall frame(gLuaGeneric, "CommandWakuInside", gGenericScriptName);
        // A frame is left out when its script call fails or when its first or last result is not a
        // number. Leaving one out only reports less as covered, whereas a wrong rectangle would
        // claim an area that is not.
        if (frame.Run(4, f.left, top + kFrameGap, f.right, kFrameRows, kFrameRowHeight) != 0) continue;
        if (!frame.IsNumber(0) || !frame.IsNumber(3)) continue;
        rects.push_back(RECT{frame.Int(0), frame.Int(1), frame.Int(2), frame.Int(3)});
    }
    return rects;
}

void UnitList::DrawRows(int nameX, int firstY, int rowHeight)
{
    const std::size_t first = static_cast<std::size_t>(screen) * kRowsPerScreen;
    // Stops at the end of the screen or of the list, whichever comes first. With 23 units and 10
    // rows to a screen, screen 2 starts at unit 20 and draws three rows.
    for (std::size_t k = 0; k < kRowsPerScreen && first + k < units.size(); ++k) {
        Person* unit = units[first + k];
        const int y = firstY + static_cast<int>(k) * rowHeight;
        // Units that have acted and fallen ones are drawn at half strength, sprite and name alike;
        // the blend mode is reset at the end of the row so that the next unit does not inherit it.
        const bool dim = unit->acted != 0 || unit->HP == 0;
        if (dim) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
        DrawUnitSprite(unit, nameX, y);
        if (unit->HP == 0) DrawRotaGraph(nameX + 20, y + 10, 1.0, 0.0, GeneralImage(kFallenImage), TRUE);
        const std::string name = CharaNameOf(unit);
        // The size is counted in bytes, and a full-width Shift-JIS character takes two, so names
        // of up to three such characters are drawn with a fixed step of 8. Longer ones, and names
        // in language 1, are given a width of 60.
        if (gLanguage == 1) {
            DrawTextImgClamp(nameX, y, 60, 16, name, White());
        } else if (name.size() > 6) {
            DrawTextImg(nameX, y, 60, 16, gTextImgBase, gTextData, name, White(), false, Black());
        } else {
            DrawTextImgEx(nameX, y, 8, 16, name, White(), false, Black());
        }
        if (dim) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    }
}

void UnitList::DrawUnitSprite(Person* unit, int nameX, int y) const
{
    const int cell = spritePhase / 20;
    // A unit with a transformLink is drawn with the picture of the linked person, in the same 36
    // by 48 box as the ordinary sprite, and its own image is not looked up.
    if (unit->transformLink != nullptr) {
        DrawPersonImgExtend(unit->transformLink, nameX - 40, y - 20, nameX - 4, y + 28, 4, cell);
        return;
    }
    if (gPersonImgManager == nullptr) return;
    const int handle = gPersonImgManager->GetCellHandle(unit->imageId, unit->frontRow != 0 ? 4 : 0, cell);
    DrawExtendGraph(nameX - 40, y - 20, nameX - 4, y + 28, handle, TRUE);
}

void UnitList::DrawPage(int firstY, int rowHeight, int labelY)
{
    const std::size_t first = static_cast<std::size_t>(screen) * kRowsPerScreen;
    // Walks the same slice of the list with the same y as DrawRows, so the columns stay level with
    // the names. The callback runs at once for the visible rows, which lets the lambdas below
    // capture locals by reference.
    auto eachRow = [&](auto draw) {
        for (std::size_t k = 0; k < kRowsPerScreen && first + k < units.size(); ++k)
            draw(units[first + k], firstY + static_cast<int>(k) * rowHeight);
    };
    switch (page) {
    case 0: {
        LuaCall layout(gLuaGeneric, "GetUnitList0Page", gGenericScriptName);
        layout.Run(3);
        // The script gives the class column, the level column and the step between columns. With v
        // = 300 and w = 60 the labels stand at 300 for the level, 360, 420 for HP, 460 for the
        // slash and 490 for the maximum, and the numbers are set off from these by fixed amounts.
        const int c = layout.Int(0), v = layout.Int(1), w = layout.Int(2);
        Label(c, labelY, std::string("クラス"_sj));
        Label(v, labelY, std::string("ＬＶ"_sj));
        Label(v + w, labelY, std::string("ＥＸ"_sj));
        Label(v + 2 * w, labelY, std::string("ＨＰ"_sj));
        Label(v + 2 * w + 40, labelY, std::string("／"_sj));
        Label(v + 3 * w + 10, labelY, std::string("ＭＨＰ"_sj));
        eachRow([&](Person* unit, int y) {
            DrawTextImgEx(c, y, 7, 16, JobNameOf(unit), White(), false, Black());
            DrawIntData(v + 20, y, unit->level, 2, false, White());
            DrawIntData(v + w + 20, y, Clamp32(unit->experience), 2, false, White());
            DrawIntData(v + 2 * w + 20, y, Clamp32(unit->shownHP), 2, false, White());
            DrawTextImg(v + 2 * w + 50, y, std::string("／"_sj), White(), false, Black());
            DrawIntData(v + 3 * w + 30, y, Clamp32(unit->GetMaxHP()), 2, false, White());
        });
        break;
    }
    case 1:
    case 2: {
        LuaCall layout(gLuaGeneric, page == 1 ? "GetUnitList1Page" : "GetUnitList2Page", gGenericScriptName);
        layout.Run(2);
        const int base = layout.Int(1);
        const int count = page == 1 ? 7 : 5;
        const char* const* labels = page == 1 ? kPage1Labels : kPage2Labels;
        int x = layout.Int(0);
        for (int i = 0; i < count; ++i) {
            const std::string label = labels[i];
            // The page's first label of page 2 has a context of its own.
            const bool stat = page == 2 && i == 0;
            if (stat) DrawTextImgCtx(x, labelY, label, "stat", LabelColour());
            else Label(x, labelY, label);
            const int shownColumn = i + 1;
            eachRow([&](Person* unit, int y) {
                if (page == 1) {
                    // Columns 1 and 3 start right under their labels, while the numbers of the
                    // other columns are moved 20 to the right.
                    const int shift = shownColumn == 1 || shownColumn == 3 ? 0 : 20;
                    DrawIntData(x + shift, y, Clamp32(Page1Value(unit, shownColumn)), 2, false, White());
                } else {
                    // The hit column is drawn with three digits instead of two and therefore
                    // starts 10 further left than its neighbours.
                    const bool hit = shownColumn == 3;
                    DrawIntData(x + (hit ? 10 : 20), y, Clamp32(Page2Value(unit, shownColumn)), hit ? 3 : 2, true,
                                White());
                }
            });
            // Advances only after the column's rows are drawn, since the lambda reads x by
            // reference. The width is asked for with the same context as the label was drawn with,
            // so that the text measured is the text shown.
            x += GetColumnWidth(label, base, stat ? "stat" : "");
        }
        break;
    }
    case 3: {
        LuaCall layout(gLuaGeneric, "GetUnitList3Page", gGenericScriptName);
        layout.Run(1);
        const int x = layout.Int(0);
        Label(x, labelY, std::string("武器"_sj));
        Label(x + 150, labelY, std::string("重さ"_sj));
        Label(x + 225, labelY, std::string("回数"_sj));
        eachRow([&](Person* unit, int y) {
            const Item* item = unit->equipped;
            // A unit without a weapon shows "--" and zeros, so item is tested before each use in
            // this row.
            const std::string name = item != nullptr ? item->name : std::string("--");
            if (gLanguage == 1) DrawTextImgClamp(x, y, 120, 20, name, White());
            else if (name.size() < 12) DrawTextImg(x, y, name, White(), false, Black());
            else DrawTextImg(x, y, 120, 20, gTextImgBase, gTextData, name, White(), false, Black());
            DrawIntData(x + 150, y, item != nullptr ? item->weight : 0, 2, true, White());
            DrawIntData(x + 225, y, item != nullptr ? item->usesLeft : 0, 2, true, White());
        });
        break;
    }
    default: break;
    }
}

// ---- the map scene's mode 12 ----

void StageState::UnitListMove()
{
    // The list is made on the first frame of the mode and deleted when it is done, so the page,
    // row and sort directions start afresh at the next opening. It receives the scene's cursor
    // pointers and writes a chosen unit's place through them, so nothing has to be copied back
    // before it is deleted.
    if (unitList == nullptr) unitList = new UnitList(cursorX, cursorY, units);
    unitList->Move();
    if (unitList->done != 0) {
        delete unitList;
        unitList = nullptr;
        mode = STAGE_NORMAL;
    }
}
