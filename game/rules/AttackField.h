// One strike of a battle.
#pragma once

class AttackField {
public:
    // The handle of the battle-screen backdrop for a tile on a map (0: none).
    static int GetBattleBackImg(int tile, int mapId);
    // The handle of the picture drawn over the backdrop for a tile, or 0.
    static int GetBattleBackOverlay(int tile);
};

// The general image behind GetBattleBackImg, 0 for a map without a backdrop.
int GetBattleBackImgId(int tile, int mapId);
