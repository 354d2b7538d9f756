// The backdrop of the battle screen: by map, then a few tiles that look the
// same on every map but map 30 and the arena (map 100).
#include "battle/AttackField.h"

#include "core/ImgManager.h"

namespace {

int Handle(int imageId)
{
    // Id 0 is no picture: asking the manager for it would show a missing-image
    // box and release every general image.
    if (imageId == 0 || gImgManager == nullptr) return 0;
    return gImgManager->GetHandle(imageId);
}

} // namespace

int GetBattleBackImgId(int tile, int mapId)
{
    const int c = tile >= 30000 ? tile - 30000 : tile;
    int id = 0;
    switch (mapId) {
    case 0:
    case 5:
    case 10: id = 100127; break;
    case 1:
    case 20: id = c == 3079 || c == 3080 ? 100119 : 100118; break;
    case 2:
    case 3: id = 100111; break;
    case 4:
    case 7:
    case 8:
    case 9:
    case 11:
    case 16:
    case 18:
    case 29: id = IDB_BACK_SOUGEN; break;
    case 6:
    case 12: id = 100128; break;
    case 13: id = 100139; break;
    case 14:
    case 21:
    case 23:
    case 24: id = c == 3018 || c == 3259 ? 100140 : c == 3246 ? 100129 : 100172; break;
    case 15: id = c == 3323 || c == 3324 ? 100127 : 100141; break;
    case 17:
    case 19: id = c == 3018 ? 100129 : IDB_BACK_SOUGEN; break;
    case 22: id = c == 3329 || c == 3330 ? 100171 : 100173; break;
    case 30: return c == 3246 ? 100174 : c == 3001 ? IDB_BACK_SOUGEN : 100128;
    case 100: return 100125;
    default: id = 0; break; // the tiles below still have their backdrop
    }
    if ((c >= 3045 && c <= 3052) || c == 3071 || c == 3292) return IDB_BACK_JUUTAN;
    if (c == 3105 || c == 3108) return 100135;
    if (c == 3246) return 100129;
    if (c == 3290) return 100127;
    return id;
}

int AttackField::GetBattleBackImg(int tile, int mapId) { return Handle(GetBattleBackImgId(tile, mapId)); }

int AttackField::GetBattleBackOverlay(int tile)
{
    if (tile == 3282) return Handle(100130);
    if (tile == 3283) return Handle(100131);
    return 0;
}
