// Level-up and class change: a pending rise of a unit with its rolls, its
// screen and its application. The level cap and the statistic limits of the
// classes are in rules/ClassFacts.h.
//
// Order of use: create, Decide (the battle calls it; ClassUp runs it in its
// constructor), then every frame Draw and Move until `confirmed`, then Apply
// and delete. Draw shows the generic script's "DrawLevelUp" screen, which
// reports when its display has run; Move counts the frames and takes the
// player's decide once the display has run.
#pragma once

#include <string>

#include "rules/ClassFacts.h"

class Person;

class LevelUp {
public:
    // Counter 0, every flag 0; the unit is not owned.
    explicit LevelUp(Person* unit);

    // Which statistics rise: one draw per statistic (strength to resistance),
    // then one for HP, against the growth rates (+10 with "厄除けの鈴"); a
    // statistic that lags its expected value by more than 1 rises anyway;
    // nothing rises past its limit.
    virtual void Decide();
    // The level-up screen; `displayFinished` once the script reports it has run.
    virtual void Draw();
    // Level + 1 and +1 to each statistic (and maximum HP) that rises.
    virtual void Apply();
    virtual ~LevelUp();

    LevelUp(const LevelUp&) = delete;
    LevelUp& operator=(const LevelUp&) = delete;

    // Per frame: the counter (back to 10000 past 100000) and, once the
    // display has run, the player's decide (sound 70002, the decide latch).
    void Move();

    // ---- members, in this order ----
    int frameCounter = 0;
    Person* unit = nullptr;
    unsigned char displayFinished = 0;
    unsigned char confirmed = 0;
    unsigned char gains[7] = {}; // strength, magic, skill, speed, luck, defence, resistance
    unsigned char hpGain = 0;

protected:
    // "DrawLevelUp" with the first image and the ten values after the class
    // name; marks the display finished on a result of 1.
    void DrawScreen(int firstImage, const int tail[10]);

private:
    // The screen's ground ("DrawLevelUpGround": its opaque box and its
    // windows, which nothing below shows through) as the back buffer showed
    // it when it was first drawn, for the script to copy. 0 where it is drawn
    // every frame instead.
    int KeptGround(int window, int inner);
    int groundScreen = 0;
    int groundKey[3] = {}; // window, inner, draw mode
};

class ClassUp : public LevelUp {
public:
    // Zeroes every member, decides (the unit changes class and move at once)
    // and sets the unit's level to 1.
    explicit ClassUp(Person* unit);

    // The new class by the class of the form in effect, the bonuses and the
    // minimum weapon levels; the unit's own class and move change now.
    void Decide() override;
    // The level-up screen of a class change, with the bonuses.
    void Draw() override;
    // Adds the bonuses to the unit's own statistics (resistance never below
    // 0) and raises the unit's own weapon levels to the minimums.
    void Apply() override;

    // ---- members, in this order ----
    int strengthBonus = 0;
    int magicBonus = 0;
    int skillBonus = 0;
    int speedBonus = 0;
    int luckBonus = 0;
    int defenceBonus = 0;
    int resistanceBonus = 0;
    int maxHPBonus = 0;
    int moveBonus = 0;
    int minWeaponLevels[6] = {}; // by E_BukiType
};
