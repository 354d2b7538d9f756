// Class facts and names: class names, predicates and values, the staves'
// experience and healing, and item codes by name. The name tables of the
// characters and figures are in CharaNames.cpp.
#include "rules/ClassFacts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/Globals.h"
#include "core/LuaHost.h"
#include "win32/Sjis.h"

namespace {

// Class names by E_Job id.
constexpr const char* kJobNames[JOB_COUNT] = {
    "アーチャー"_sj,     "剣士"_sj,
    "僧侶"_sj,           "ソシアルナイト"_sj, // 0-3
    "魔道士"_sj,         "アーマーナイト"_sj,
    "海賊"_sj,           "戦士"_sj, // 4-7
    "ダークマージ"_sj,   "ハンター"_sj,
    "傭兵"_sj,           "賢者"_sj, // 8-11
    "司祭"_sj,           "スナイパー"_sj,
    "ソードマスター"_sj, "ドラゴンナイト"_sj, // 12-15
    "パラディン"_sj,     "ウォーリアー"_sj,
    "ジェネラル"_sj,     "ソーサラー"_sj, // 16-19
    "バーサーカー"_sj,   "ホースフェアリー"_sj,
    "勇者"_sj,           "ロード"_sj, // 20-23
    "踊り子"_sj,         "盗賊"_sj,
    "ペガサスナイト"_sj, "シューター"_sj, // 24-27
    "ソルジャー"_sj,     "コマンド"_sj,
    "魔竜"_sj,           "地竜"_sj, // 28-31
    "火竜"_sj,           "氷竜"_sj,
    "飛竜"_sj,           "マムクート"_sj, // 32-35
};

// For class sets whose ids do not form one range.
bool IsOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

struct StaffExperience {
    const char* name;
    int experience;
};

// Names must match the item's name byte for byte. A staff that is not listed earns the default 10
// from GetTueEx.
constexpr StaffExperience kStaffExperience[] = {
    {"アゲイン"_sj, 50},         {"アンロック"_sj, 50}, {"オーム"_sj, 100},  {"ガラスの杖"_sj, 25}, {"サイレス"_sj, 50},
    {"シーフ"_sj, 50},           {"守備の杖"_sj, 20},   {"力の杖"_sj, 20},   {"ハマーン"_sj, 50},   {"速さの杖"_sj, 20},
    {"マジックシールド"_sj, 19}, {"ライブ"_sj, 17},     {"リカバー"_sj, 30}, {"リザーブ"_sj, 70},   {"リブロー"_sj, 40},
    {"リライブ"_sj, 22},         {"レスキュー"_sj, 50}, {"ワープ"_sj, 50},
};

// The story character whose limits are those of the dragon classes 30 and 31
// in every limited class but 16: Mirka, the rider who can also take up the
// dragon stones.
constexpr int kDragonBloodChara = 2;

// One row serves one or two classes. The limits stand in the order strength, magic, skill, speed,
// luck, defence, resistance, which GetJobStatLimit unpacks by position.
struct LimitRow {
    int jobs[2]; // -1: no second class
    int limits[7];
};

// The classes here are exactly those for which HasJobStatLimit is true: 11 to 25, 27, 29, 30 and
// 31. Keep the two in step: GetStatLimits ignores a row whose class is not in the predicate, and a
// class without a row falls back to 20 everywhere.
constexpr LimitRow kLimitRows[] = {
    {{11, -1}, {20, 30, 28, 25, 30, 20, 25}}, {{12, -1}, {20, 25, 26, 25, 30, 22, 30}},
    {{13, -1}, {24, 20, 29, 30, 30, 23, 20}}, {{14, -1}, {24, 20, 29, 30, 30, 22, 23}},
    {{15, -1}, {26, 20, 26, 23, 30, 30, 21}}, {{16, -1}, {25, 21, 28, 25, 30, 25, 25}},
    {{17, -1}, {30, 20, 26, 24, 30, 28, 20}}, {{18, -1}, {27, 20, 25, 21, 30, 30, 20}},
    {{20, -1}, {30, 20, 24, 28, 22, 24, 20}}, {{21, -1}, {24, 20, 28, 30, 30, 23, 23}},
    {{22, -1}, {25, 20, 30, 26, 30, 25, 22}}, {{23, -1}, {25, 25, 25, 25, 30, 25, 25}},
    {{25, -1}, {20, 25, 30, 30, 30, 25, 20}}, {{27, -1}, {25, 20, 20, 20, 30, 25, 20}},
    {{29, -1}, {20, 20, 25, 25, 30, 20, 20}}, {{30, 31}, {60, 60, 60, 60, 30, 60, 60}},
    {{19, 24}, {20, 20, 20, 20, 30, 20, 20}},
};

// Returns the seven limits of the class, or null when no row names it; callers must handle the
// null.
const int* LimitsOf(int job)
{
    for (const LimitRow& row : kLimitRows) {
        if (row.jobs[0] == job || row.jobs[1] == job) return row.limits;
    }
    return nullptr;
}

} // namespace

// ---- names ----

const char* GetJobName(E_Job job)
{
    const int id = static_cast<int>(job);
    // The range check guards the array access, so an id outside the table gets the catch-all name
    // instead of reading past the end.
    if (id < 0 || id >= JOB_COUNT) return "その他"_sj;
    return kJobNames[id];
}

int GetCharaNameImg(E_Chara) { return 0; }

int GetItemCodeByName(const std::string& name)
{
    // Without the generic script there is nothing to ask, and the result is 0.
    if (gLuaGeneric == nullptr) return 0;
    LuaCall call(gLuaGeneric, "GetItemCodeFromName", gGenericScriptName);
    call.Run(1, name);
    // The script's number arrives as a double and is rounded to the nearest whole number before
    // the conversion, so a value slightly below a code still gives that code.
    return LuaNumberToInt(std::round(call.Double(0)));
}

// ---- class predicates and class values ----

bool IsUpperClassJob(E_Job job)
{
    const int j = static_cast<int>(job);
    // Narrower than HasJobStatLimit: classes 20, 23, 25, 27 and 29 have limits of their own and
    // level cap 30, yet do not count as upper.
    return (j >= 11 && j <= 19) || IsOneOf(j, {21, 22, 24, 30, 31});
}

bool HasJobStatLimit(E_Job job)
{
    const int j = static_cast<int>(job);
    return (j >= 11 && j <= 25) || IsOneOf(j, {27, 29, 30, 31});
}

bool IsHorseJob(E_Job job) { return IsOneOf(static_cast<int>(job), {3, 16, 21}); }

// Class 21 is in both this set and the horse set, so the predicates do not exclude one another.
bool IsBowJob(E_Job job) { return IsOneOf(static_cast<int>(job), {0, 9, 13, 21}); }

bool IsDragonJob(E_Job job)
{
    const int j = static_cast<int>(job);
    // Class 34 is also a flier, while class 35 falls outside this range.
    return j >= 30 && j <= 34;
}

bool IsFlierJob(E_Job job) { return IsOneOf(static_cast<int>(job), {15, 26, 34}); }

int GetDefaultMove(E_Job job)
{
    const int j = static_cast<int>(job);
    if (IsOneOf(j, {0, 2, 5})) return 5;
    if (IsOneOf(j, {1, 10, 13, 17, 20, 23, 25})) return 7;
    if (IsOneOf(j, {3, 34})) return 9;
    if (IsOneOf(j, {14, 22, 26})) return 8;
    if (IsOneOf(j, {15, 16, 21})) return 10;
    if (j == 27) return 4;
    // The remaining classes, and ids outside the table, move 6.
    return 6;
}

double GetWalkSpeed(E_Job job)
{
    const int j = static_cast<int>(job);
    if (j == 3 || j == 16) return 0.3;
    if (j == 5 || j == 18) return 0.05;
    if (j == 7 || j == 17) return 0.1;
    if (j == 15 || j == 26) return 0.4;
    // Speed is chosen apart from the move range: class 21 has move 10 like class 16, but walks at
    // this default and not at 0.3.
    return 0.2;
}

int GetTueEx(const std::string& staffName)
{
    for (const StaffExperience& staff : kStaffExperience) {
        if (staffName == staff.name) return staff.experience;
    }
    return 10;
}

bool IsKaihukuTue(const std::string& staffName)
{
    // These five also have entries in kStaffExperience. The two lists are separate, so a new
    // healing staff needs an entry in both or it earns only the default experience.
    for (const char* healing : {"リブロー"_sj, "ライブ"_sj, "リライブ"_sj, "リカバー"_sj, "リザーブ"_sj}) {
        if (staffName == healing) return true;
    }
    return false;
}

bool IsDevilAxe(const std::string& weaponName) { return weaponName == "デビルアクス"_sj; }

// ---- level cap and statistic limits ----

int GetMaxLevel(E_Job job)
{
    // The cap does not follow the upper-class predicate: class 24 is upper and reaches 30, class
    // 16 is upper and stops at 20, and class 35 reaches 30 without having limits of its own.
    switch (static_cast<int>(job)) {
    case 20:
    case 23:
    case 24:
    case 25:
    case 27:
    case 29:
    case 35: return 30;
    default: return 20;
    }
}

void GetJobStatLimit(const std::string& unitName, E_Job job, int& strength, int& magic, int& skill, int& speed,
                     int& luck, int& defence, int& resistance)
{
    const int cls = static_cast<int>(job);
    const int* row = LimitsOf(cls);
    // Character 2, recognised by unit name, takes the row of class 30 in place of the class's own:
    // in class 15 the strength limit becomes 60 instead of 26, while luck stays 30. Class 16 keeps
    // its own row. The null test matters too, since a class without a row, such as 26, must still
    // fall through to the plain 20s for this character.
    if (row != nullptr && cls != 16 && unitName == GetCharaName(static_cast<E_Chara>(kDragonBloodChara)))
        row = LimitsOf(30);
    static constexpr int kPlain[7] = {20, 20, 20, 20, 20, 20, 20};
    if (row == nullptr) row = kPlain;
    strength = row[0];
    magic = row[1];
    skill = row[2];
    speed = row[3];
    luck = row[4];
    defence = row[5];
    resistance = row[6];
}

// Fills the caller's array, which must have room for seven values, in the same order as the rows
// of kLimitRows. Classes without limits get 20 in each place, and the unit's name plays no part
// for them.
void GetStatLimits(const std::string& unitName, E_Job job, int limits[7])
{
    if (!HasJobStatLimit(job)) {
        std::fill(limits, limits + 7, 20);
        return;
    }
    GetJobStatLimit(unitName, job, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], limits[6]);
}
