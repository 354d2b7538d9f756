// The terrain rules as tables of cases: the ends of each tile range of the
// effects and the movement costs, every rule that depends on the class, the
// battle backdrops by map and tile, and the flier classes.
#include <gtest/gtest.h>

#include <string>

#include "battle/AttackField.h"
#include "rules/ClassFacts.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

struct Kouka {
    int tile;
    int defence, avoid, recovery;
    const char* name; // null: the caller's name stays
};

TEST(TerrainRules, EffectOfEachTileRangeAtItsEnds)
{
    const Kouka cases[] = {
        // no effect around and between the rows
        {2999, 0, 0, 0, nullptr},
        {3000, 0, 0, 0, nullptr},
        {3001, 0, 0, 0, nullptr},
        {3004, 0, 0, 0, nullptr},
        {3006, 0, 0, 0, nullptr},
        {3174, 0, 0, 0, nullptr},
        {3213, 0, 0, 0, nullptr},
        {3322, 0, 0, 0, nullptr},
        {3326, 0, 0, 0, nullptr},
        {3327, 0, 0, 0, nullptr},
        {0, 0, 0, 0, nullptr},
        {-3282, 0, 0, 0, nullptr},
        // avoid 10
        {3002, 0, 10, 0, nullptr},
        {3003, 0, 10, 0, nullptr},
        {3007, 0, 10, 0, nullptr},
        {3009, 0, 10, 0, nullptr},
        {3294, 0, 10, 0, nullptr},
        {3297, 0, 10, 0, nullptr},
        {3321, 0, 10, 0, nullptr},
        // avoid 5
        {3123, 0, 5, 0, nullptr},
        {3158, 0, 5, 0, nullptr},
        {3173, 0, 5, 0, nullptr},
        // avoid 20
        {3079, 0, 20, 0, nullptr},
        {3083, 0, 20, 0, nullptr},
        {3111, 0, 20, 0, nullptr},
        {3193, 0, 20, 0, nullptr},
        {3212, 0, 20, 0, nullptr},
        // defence 1, avoid 20
        {3114, 1, 20, 0, nullptr},
        {3115, 1, 20, 0, nullptr},
        {3304, 1, 20, 0, nullptr},
        {3309, 1, 20, 0, nullptr},
        // named tiles
        {3282, 1, 20, 20, "砦"_sj},
        {33282, 1, 20, 20, "砦"_sj},
        {3283, 2, 20, 20, "城門"_sj},
        {3292, 2, 20, 20, "玉座"_sj},
        {3284, 0, 5, 0, "闘技場"_sj},
        {3285, 0, 5, 0, "お店"_sj},
        {3286, 0, 5, 0, "民家"_sj},
        {3291, 0, 5, 0, "街"_sj},
        {3010, 0, 0, 0, "移動不可"_sj},
        {33010, 0, 0, 0, "移動不可"_sj},
        {3042, 0, 0, 0, "扉"_sj},
        {3323, 0, 0, 0, "宝箱"_sj},
        {3324, 0, 0, 0, "宝箱"_sj},
        {3325, 0, 0, 0, "跳ね橋"_sj},
    };
    for (const Kouka& c : cases) {
        int defence = -1, avoid = -1, recovery = -1;
        std::string name = "caller's";
        MapState::GetChikeiKouka(c.tile, nullptr, defence, avoid, recovery, name);
        EXPECT_EQ(defence, c.defence) << c.tile;
        EXPECT_EQ(avoid, c.avoid) << c.tile;
        EXPECT_EQ(recovery, c.recovery) << c.tile;
        EXPECT_EQ(name, c.name != nullptr ? c.name : "caller's") << c.tile;
    }
}

TEST(TerrainRules, FliersGetNoDefenceOrAvoidAndKeepRecoveryAndName)
{
    Person pegasus;
    pegasus.job = 26;
    Person dragonKnight;
    dragonKnight.job = 15;
    Person transformed; // a lord that has taken a pegasus knight's form
    transformed.job = 23;
    transformed.transformLink = &pegasus;
    for (const Person* unit : {&pegasus, &dragonKnight, &transformed}) {
        int defence = -1, avoid = -1, recovery = 77;
        std::string name = "keep";
        MapState::GetChikeiKouka(3283, unit, defence, avoid, recovery, name);
        EXPECT_EQ(defence, 0);
        EXPECT_EQ(avoid, 0);
        EXPECT_EQ(recovery, 77);
        EXPECT_EQ(name, "keep");
    }
    // A wyvern is a flier for movement, not for terrain effects; nor is a
    // pegasus knight turned into a lord.
    Person wyvern;
    wyvern.job = 34;
    Person lord;
    lord.job = 23;
    Person lordForm;
    lordForm.job = 26;
    lordForm.transformLink = &lord;
    for (const Person* unit : {&wyvern, &lordForm}) {
        int defence = -1, avoid = -1, recovery = -1;
        std::string name;
        MapState::GetChikeiKouka(3283, unit, defence, avoid, recovery, name);
        EXPECT_EQ(defence, 2);
        EXPECT_EQ(avoid, 20);
        EXPECT_EQ(recovery, 20);
        EXPECT_EQ(name, "城門"_sj);
    }
}

struct Cost {
    int job;
    int tile;
    int cost;
};

TEST(TerrainRules, MoveCostOfEachTileRangeAndClass)
{
    const Cost cases[] = {
        // tiles without a row, and the empty tile
        {1, 3000, 1},
        {1, 3001, 1},
        {1, 3011, 1},
        {1, 3331, 1},
        {1, 3333, 1},
        {1, 0, 1},
        {1, 2999, 1},
        // fixed costs, at the ends of their lists
        {1, 3002, 2},
        {1, 3321, 2},
        {1, 33002, 2},
        {1, 3021, 3},
        {1, 3192, 3},
        {1, 3122, 4},
        {1, 3216, 5},
        {1, 3256, 5},
        {1, 3169, 6},
        {1, 3170, 6},
        {1, 3009, 10},
        {1, 3141, 20},
        {1, 3281, 20},
        {1, 3008, 30},
        {1, 3010, 30},
        {1, 3330, 30},
        {1, 3042, 99},
        {1, 33042, 99},
        {1, 3326, 99},
        {1, 3054, 99},
        // by class
        {7, 3079, 5},
        {7, 3080, 5},
        {1, 3079, 30},
        {17, 3080, 30},
        {1, 3095, 5},
        {1, 3275, 5},
        {3, 3095, 30},
        {16, 3104, 30},
        {21, 3263, 30},
        {5, 3193, 30},
        {18, 3212, 30},
        {1, 3294, 2},
        {3, 3297, 3},
        {1, 3304, 3},
        {16, 3309, 6},
        {7, 3325, 5},
        {22, 3325, 5},
        {23, 3325, 5},
        {25, 3325, 5},
        {13, 3325, 2},
        {1, 3325, 30},
        {30, 3332, 6},
        {33, 3332, 6},
        {29, 3332, 99},
        {35, 3332, 99},
        // fliers pay 30 less, at least 1
        {15, 3042, 69},
        {26, 3009, 1},
        {34, 3010, 1},
        {26, 3325, 1},
        {15, 3332, 69},
        {34, 3332, 1},
        {15, 3001, 1},
        {26, 3054, 69},
    };
    for (const Cost& c : cases)
        EXPECT_EQ(MapState::GetMasMoveCost(c.job, c.tile, nullptr), c.cost) << c.job << " " << c.tile;
}

struct Back {
    int tile;
    int map;
    int image;
};

TEST(TerrainRules, BattleBackdropByMapThenTile)
{
    const Back cases[] = {
        {3001, 0, 100127},
        {3001, 10, 100127},
        {3001, 1, 100118},
        {3079, 1, 100119},
        {33080, 20, 100119},
        {3001, 3, 100111},
        {3001, 29, 100093},
        {3001, 12, 100128},
        {3001, 13, 100139},
        {3018, 14, 100140},
        {3259, 24, 100140},
        {3246, 21, 100129},
        {3001, 23, 100172},
        {3323, 15, 100127},
        {3324, 15, 100127},
        {3001, 15, 100141},
        {3018, 17, 100129},
        {3001, 19, 100093},
        {3329, 22, 100171},
        {33330, 22, 100171},
        {3001, 22, 100173},
        // map 30 and the arena take no tile override
        {3246, 30, 100174},
        {3001, 30, 100093},
        {3292, 30, 100128},
        {3292, 100, 100125},
        {3001, 100, 100125},
        // tile overrides on any other map, a map without a row included
        {3045, 1, 100094},
        {3052, 1, 100094},
        {3071, 2, 100094},
        {3292, 1, 100094},
        {33292, 50, 100094},
        {3105, 4, 100135},
        {3108, 22, 100135},
        {3246, 1, 100129},
        {3290, 13, 100127},
        // no row, no override: no backdrop
        {3001, 50, 0},
        {3001, -1, 0},
        {3044, 25, 0},
    };
    for (const Back& c : cases) EXPECT_EQ(GetBattleBackImgId(c.tile, c.map), c.image) << c.tile << " " << c.map;
}

TEST(TerrainRules, FlierClasses)
{
    for (int job = -1; job <= 36; ++job) {
        EXPECT_EQ(IsFlierJob(static_cast<E_Job>(job)), job == 15 || job == 26 || job == 34) << job;
    }
}

} // namespace
