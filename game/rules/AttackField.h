// One strike of a battle.
#pragma once

class Person;

class AttackField {
public:
    // The experience of a strike for its striker (unit) on the foe: the kill
    // amount when kill is set, else the hit amount; staffUse: the strike
    // belongs to a staff use or a dance, whose amount may be 0 or negative.
    static int GetExp(const Person* unit, const Person* foe, bool kill, bool staffUse = false);
    // The handle of the battle-screen backdrop for a tile on a map (0: none).
    static int GetBattleBackImg(int tile, int mapId);
    // The handle of the picture drawn over the backdrop for a tile, or 0.
    static int GetBattleBackOverlay(int tile);
};

// The general image behind GetBattleBackImg, 0 for a map without a backdrop.
int GetBattleBackImgId(int tile, int mapId);
