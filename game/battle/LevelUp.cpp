// Level-up and class change: the rolls, the catch-up and the limits of a
// level-up, the class-change table, the level-up screen and the application.
#include "battle/LevelUp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/Trace.h"
#include "rules/CharaData.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace {

// Maximum HP, then the seven statistics, of the form in effect as the
// level-up reads them: speed without the weight term, resistance with the
// temporary bonus.
void FormValues(const Person& unit, int values[8])
{
    // The order is shared by position: Decide pairs values[i] with growth[i] and with column i + 1
    // of the level data, and values[i + 1] with gains[i] and limits[i]. Speed and resistance are
    // asked of the unit itself, the others are read from the form.
    const Person* form = unit.FormInEffect();
    values[0] = SignedStat(form->maxHP);
    values[1] = SignedStat(form->strength);
    values[2] = SignedStat(form->magic);
    values[3] = SignedStat(form->skill);
    values[4] = unit.GetAttackSpeed(false);
    values[5] = SignedStat(form->luck);
    values[6] = SignedStat(form->defence);
    values[7] = unit.GetMagicDefence();
}

unsigned Raised(unsigned value, int by)
{
    // Added in 64 bits because `by` can be negative: in unsigned arithmetic 1 and -2 would wrap to
    // 4294967295 instead of stopping at 0.
    const long long sum = static_cast<long long>(value) + by;
    return static_cast<unsigned>(std::clamp<long long>(sum, 0, 0xFFFFFFFFLL));
}

} // namespace

// ---- LevelUp ----

LevelUp::LevelUp(Person* risingUnit) : unit(risingUnit) {}

LevelUp::~LevelUp()
{
    // 0 stands for no screen. The class can't be copied, so no second object deletes the same
    // handle.
    if (groundScreen > 0) DeleteGraph(groundScreen);
}

// Gives back the stored copy while it still fits, else makes a new one. After the old copy is
// dropped, every failure returns 0 with groundScreen at 0, so the next frame simply tries again.
int LevelUp::KeptGround(int window, int inner)
{
    // Kept for the back buffer at full brightness only: the copy is a plain one.
    int red = 0, green = 0, blue = 0;
    GetDrawBright(&red, &green, &blue);
    if (GetDrawScreen() != DX_SCREEN_BACK || red != 255 || green != 255 || blue != 255) return 0;
    // The copy holds for these two images and this draw mode only; a change in one of them makes a
    // new copy. GetGraphSize also checks that the handle still names a live graph.
    const int key[3] = {window, inner, GetDrawMode()};
    int width = 0, height = 0;
    if (groundScreen > 0 && std::equal(key, key + 3, groundKey) && GetGraphSize(groundScreen, &width, &height) == 0)
        return groundScreen;
    if (groundScreen > 0) DeleteGraph(groundScreen);
    groundScreen = 0;
    // The ground's rectangle, whole inside the draw area.
    int rect[4] = {};
    {
        // The braces end this call before the next script call begins; only the four numbers are
        // carried out of the block.
        LuaCall call(gLuaGeneric, "LevelUpGround", gGenericScriptName);
        call.Run(4);
        for (int i = 0; i < 4; ++i) {
            if (call.Failed() || !call.IsNumber(i)) return 0;
            rect[i] = call.Int(i);
        }
    }
    RECT area{};
    GetDrawArea(&area);
    // Parts outside the draw area would be clipped and the copy would hold other pixels there, so
    // such a rectangle is refused, as is one without width or height.
    if (rect[0] < area.left || rect[1] < area.top || rect[2] > area.right || rect[3] > area.bottom ||
        rect[2] <= rect[0] || rect[3] <= rect[1])
        return 0;
    // Drawn here, before the screen's own draws (which draw it over again),
    // and taken from the back buffer: what lies below does not show through.
    const int screen = MakeScreen(rect[2] - rect[0], rect[3] - rect[1], FALSE);
    if (screen <= 0) return 0;
    LuaCall draw(gLuaGeneric, "DrawLevelUpGround", gGenericScriptName);
    draw.Run(0, window, inner);
    // The script has to draw first, as this reads the pixels back from the back buffer. If either
    // step fails the new screen is deleted here, since no member holds it yet.
    if (draw.Failed() || GetDrawScreenGraph(rect[0], rect[1], rect[2], rect[3], screen) != 0) {
        DeleteGraph(screen);
        return 0;
    }
    // Handle and key are stored together and only after success, so the key always describes the
    // copy that is held.
    groundScreen = screen;
    std::copy(key, key + 3, groundKey);
    return groundScreen;
}

void LevelUp::Decide()
{
    if (unit == nullptr) return;
    Person& u = *unit;
    const int bonus = u.HasItem("厄除けの鈴"_sj) ? 10 : 0;
    // growth[0] belongs to HP, so statistic i uses growth[i + 1]. A growth of 45 with the bell's
    // 10 rises on remainders 0 to 54; 100 or more always rises. The seven draws come before the
    // one for HP, and changing that order would give other results from the same random sequence.
    for (int i = 0; i < 7; ++i) gains[i] = GetGameRand() % 100 < u.growth[i + 1] + bonus ? 1 : 0;
    hpGain = GetGameRand() % 100 < u.growth[0] + bonus ? 1 : 0;

    int current[8];
    FormValues(u, current);

    // Catch-up against the first row of the level data, when there is one:
    // a value more than 1 behind what its growth rate should have given by
    // now rises anyway.
    std::vector<std::string> lines;
    SetLevelDataFromStr(LoadLevelDataText(u.levelDataId), lines);
    const std::string* base = nullptr;
    for (const std::string& line : lines) {
        // Takes the first line that begins with a digit from 1 to 9 and so passes over blank lines
        // and text headings.
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') {
            base = &line;
            break;
        }
    }
    if (base != nullptr) {
        std::vector<std::string> fields;
        SetCSVLine(*base, fields);
        // A column missing from a short row reads as 0, so it can't be accessed out of range.
        auto field = [&](std::size_t i) { return i < fields.size() ? ReadDataInt(fields[i]) : 0; };
        // Column 0 is the level of the row. The unit's level has not been raised yet, so the + 1
        // counts the rise being decided: level 5 against a row for level 1 gives 5 rises.
        const long long g = static_cast<long long>(u.level) - field(0) + 1;
        for (int i = 0; i < 8; ++i) {
            const float grown = static_cast<float>(u.growth[i]) / 100.0f * static_cast<float>(g);
            // With a base of 20, a growth of 50 and 5 rises, 22.5 is rounded down to 22. A current
            // value of 20 is 2 behind and rises; 21 is only 1 behind and keeps its roll.
            const double expected = std::floor(static_cast<double>(field(static_cast<std::size_t>(i) + 1)) + grown);
            if (expected - current[i] > 1.0) {
                if (i == 0) hpGain = 1;
                else gains[i - 1] = 1;
            }
        }
    }

    // The limits come last so that they overrule both the roll and the catch-up.
    if (current[0] >= kMaxHPLimit) hpGain = 0;
    int limits[7];
    GetStatLimits(u.name, u.GetJob(), limits);
    for (int i = 0; i < 7; ++i) {
        if (current[i + 1] >= limits[i]) gains[i] = 0;
    }
}

void LevelUp::Apply()
{
    if (unit == nullptr) return;
    Person& u = *unit;
    ++u.level;
    if (hpGain) u.maxHP = Raised(u.maxHP, 1);
    // Same order as gains. The rise goes to the unit's own fields, even where Decide read the
    // values of a form in effect.
    unsigned* stats[7] = {&u.strength, &u.magic, &u.skill, &u.speed, &u.luck, &u.defence, &u.resistance};
    for (int i = 0; i < 7; ++i) {
        if (gains[i]) *stats[i] = Raised(*stats[i], 1);
    }
    trace::Line("levelup " + std::to_string(u.charaId) + " " + std::to_string(u.level));
}

void LevelUp::Move()
{
    ++frameCounter;
    // Goes back to 10000 rather than 0 because the counter is handed to the script: from 0 it
    // would be given the frame numbers of the opening again.
    if (frameCounter > 100000) frameCounter = 10000;
    // Presses before the display has run are ignored, and `confirmed` lets only one through, so
    // the sound plays once.
    if (DecidePressed() && displayFinished && !confirmed) {
        PlayEffect(kSeDecide, 1);
        confirmed = 1;
        gDecideLock = 1;
    }
}

void LevelUp::Draw()
{
    if (unit == nullptr) return;
    // Places 2 to 9 are the amounts for HP and the seven statistics, 1 each here, where
    // ClassUp::Draw passes its bonuses. The level is the one before Apply.
    const int tail[10] = {unit->level, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    DrawScreen(IDB_LEVELUP_LETTER, tail);
}

void LevelUp::DrawScreen(int firstImage, const int tail[10])
{
    if (unit == nullptr || gLuaGeneric == nullptr) return;
    Person& u = *unit;
    int values[8];
    // Read anew each frame. Apply runs only after the screen, so these are the values before the
    // rise and the flags tell which will change.
    FormValues(u, values);
    const int portrait = u.transformLink != nullptr ? u.GetHenshinTatieImg() : u.GetTatieImg();
    const bool flags[8] = {hpGain != 0,   gains[0] != 0, gains[1] != 0, gains[2] != 0,
                           gains[3] != 0, gains[4] != 0, gains[5] != 0, gains[6] != 0};

    const int window = GeneralImage(IDB_LEVELUP_WAKU), inner = GeneralImage(IDB_LEVELUP_WAKU2);
    // Comes before `call` is created, because KeptGround makes script calls of its own on the same
    // gLuaGeneric and may draw the ground, which has to lie under the rest.
    const int ground = KeptGround(window, inner);
    LuaCall call(gLuaGeneric, "DrawLevelUp", gGenericScriptName);
    // The pushes are the script's parameters by position, 35 in all: four images, portrait and
    // counter, eight pairs of value and flag, two names, ten tail values and the ground. A change
    // here needs the same change in "DrawLevelUp".
    call.Push(GeneralImage(firstImage)).Push(GeneralImage(IDB_LEVELUP)).Push(window).Push(inner);
    call.Push(portrait).Push(frameCounter);
    for (int i = 0; i < 8; ++i) call.Push(values[i]).Push(flags[i]);
    call.Push(GetCharaName(static_cast<E_Chara>(u.charaId))).Push(GetJobName(u.GetJob()));
    for (int i = 0; i < 10; ++i) call.Push(tail[i]);
    call.Push(ground);
    call.Run(1);
    if (call.Int(0) == 1) displayFinished = 1;
}

// ---- ClassUp ----

namespace {

// One row per class that can change. The numbers are amounts to add, not new values, and may be
// negative; luck has no column because it does not change. The minimums are levels to reach, with
// 0 asking for nothing.
struct ClassChange {
    int from, to;
    int hp, strength, magic, skill, speed, defence, resistance, move;
    int minimums[6]; // sword, lance, axe, bow, magic, staff
};

// Read by position: the first row takes class 0 to 13 with HP 8, strength 2, magic 1, skill 5,
// speed 5, defence 1, resistance 3, move 2 and a bow level of at least 3.
constexpr ClassChange kClassChanges[] = {
    {0, 13, 8, 2, 1, 5, 5, 1, 3, 2, {0, 0, 0, 3, 0, 0}},   {1, 14, 6, 2, 1, 2, 2, 2, 3, 1, {3, 0, 0, 0, 0, 0}},
    {2, 12, 6, 0, 2, 1, 4, 0, 3, 1, {0, 0, 0, 0, 1, 2}},   {3, 16, 4, 2, 1, 3, 1, 1, 6, 1, {1, 2, 0, 0, 0, 0}},
    {4, 11, 6, 0, 2, 1, 1, 1, 2, 0, {0, 0, 0, 0, 2, 1}},   {5, 18, 10, 2, 1, 1, 4, 4, 3, 1, {0, 2, 0, 1, 0, 0}},
    {7, 17, 6, 2, 0, 1, 1, 2, 1, 1, {0, 0, 2, 1, 0, 0}},   {10, 22, 6, 2, 0, 2, 2, 2, 3, 1, {2, 0, 1, 0, 0, 0}},
    {26, 15, 4, 4, 0, 0, 0, 5, -3, 2, {0, 2, 1, 0, 0, 0}},
};

} // namespace

ClassUp::ClassUp(Person* changingUnit) : LevelUp(changingUnit)
{
    // Inside this constructor the call reaches ClassUp::Decide, not an override in a further
    // derived class.
    Decide();
    if (unit != nullptr) unit->level = 1;
}

void ClassUp::Decide()
{
    if (unit == nullptr) return;
    Person& u = *unit;
    const int from = static_cast<int>(u.GetJob());
    const ClassChange* change = nullptr;
    // The search does not stop at a match, so with two rows for one class the last would win; each
    // class stands in the table once.
    for (const ClassChange& c : kClassChanges) {
        if (c.from == from) change = &c;
    }
    // Without a row the bonuses and minimums stay 0 and no flag is set, so Apply raises no
    // statistic.
    if (change == nullptr) {
        u.job = from;
        return;
    }
    u.job = change->to;
    maxHPBonus = change->hp;
    strengthBonus = change->strength;
    magicBonus = change->magic;
    skillBonus = change->skill;
    speedBonus = change->speed;
    luckBonus = 0;
    defenceBonus = change->defence;
    resistanceBonus = change->resistance;
    moveBonus = change->move;
    // Move is added to the unit here and not in Apply, so Decide must not be run again on the same
    // change.
    u.move += moveBonus;
    // BUKI order: sword, lance, axe, bow, magic, staff.
    for (int k = 0; k < 6; ++k) minWeaponLevels[k] = change->minimums[k];

    const int bonuses[7] = {strengthBonus, magicBonus,   skillBonus,     speedBonus,
                            luckBonus,     defenceBonus, resistanceBonus};
    // No dice here: each bonus other than 0 sets its flag. The test is not for more than 0, since
    // a resistance of -3 needs its flag for Apply to carry it out.
    for (int i = 0; i < 7; ++i) gains[i] = bonuses[i] != 0 ? 1 : 0;
    hpGain = maxHPBonus != 0 ? 1 : 0;
}

void ClassUp::Draw()
{
    const int tail[10] = {0,          0,          maxHPBonus, strengthBonus, magicBonus,
                          skillBonus, speedBonus, luckBonus,  defenceBonus,  resistanceBonus};
    DrawScreen(100133, tail);
}

void ClassUp::Apply()
{
    if (unit == nullptr) return;
    Person& u = *unit;
    if (hpGain) u.maxHP = Raised(u.maxHP, maxHPBonus);
    unsigned* stats[7] = {&u.strength, &u.magic, &u.skill, &u.speed, &u.luck, &u.defence, &u.resistance};
    const int bonuses[7] = {strengthBonus, magicBonus,   skillBonus,     speedBonus,
                            luckBonus,     defenceBonus, resistanceBonus};
    // Raised clamps at 0: a resistance of 2 that loses 3 becomes 0.
    for (int i = 0; i < 7; ++i) {
        if (gains[i]) *stats[i] = Raised(*stats[i], bonuses[i]);
    }
    // The unit's own weapon levels: a transformed unit's form is another unit.
    for (int k = 0; k < 6; ++k) {
        // Minimums only lift: a bow level of 1 with a minimum of 3 becomes 3 and starts with no
        // experience, while a level of 5 keeps both level and experience.
        if (u.weaponLevels[k] < minWeaponLevels[k]) {
            u.weaponLevels[k] = minWeaponLevels[k];
            u.weaponExp[k] = 0;
        }
    }
    trace::Line("classup " + std::to_string(u.charaId) + " " + std::to_string(u.job));
}
