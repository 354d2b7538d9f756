// The script enumerations: classes and characters, and weapon kinds.
#pragma once

// Class ids 0-35 (display names from GetJobName).
enum E_Job : int {
    JOB_ARCHER = 0,
    JOB_KENSHI = 1,
    JOB_SOURYO = 2,
    JOB_SOCIAL_KNIGHT = 3,
    JOB_MADOUSHI = 4,
    JOB_ARMOR_KNIGHT = 5,
    JOB_KAIZOKU = 6,
    JOB_SENSHI = 7,
    JOB_DARK_MAGE = 8,
    JOB_HUNTER = 9,
    JOB_YOUHEI = 10,
    JOB_KENJA = 11,
    JOB_SHISAI = 12,
    JOB_SNIPER = 13,
    JOB_SWORD_MASTER = 14,
    JOB_DRAGON_KNIGHT = 15,
    JOB_PALADIN = 16,
    JOB_WARRIOR = 17,
    JOB_GENERAL = 18,
    JOB_SORCERER = 19,
    JOB_BERSERKER = 20,
    JOB_HORSE_FAIRY = 21,
    JOB_YUUSHA = 22,
    JOB_LORD = 23,
    JOB_ODORIKO = 24,
    JOB_TOUZOKU = 25,
    JOB_PEGASUS_KNIGHT = 26,
    JOB_SHOOTER = 27,
    JOB_SOLDIER = 28,
    JOB_COMMAND = 29,
    JOB_MARYU = 30,
    JOB_CHIRYU = 31,
    JOB_KARYU = 32,
    JOB_HYORYU = 33,
    JOB_HIRYU = 34,
    JOB_MAMKUTE = 35,
    JOB_COUNT = 36,
};

// Character ids 0-199: 0-9 and 11-60 story characters, 103-130 generic units,
// 199 the special unit. Names come with the game's data (GetCharaName).
enum E_Chara : int {
    CHARA_SPECIAL = 199,
    CHARA_COUNT = 200,
};

// Weapon kinds; also the index of a unit's six weapon levels.
enum E_BukiType : int {
    BUKI_KEN = 0,  // sword
    BUKI_YARI = 1, // lance
    BUKI_ONO = 2,  // axe
    BUKI_YUMI = 3, // bow
    BUKI_MAHOU = 4,
    BUKI_TUE = 5, // staff
};
