// The map scene's two terrain passes over a terrain model, as the map scene
// draws them: ground models of layer 1 from the model manager, then the
// billboards of layer 2 from the map-image manager, over the cells around the
// screen that the camera offsets and the zoom select.
#pragma once

#include "DxLib.h"

#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "rules/MapState.h"

namespace terraintest {

// Calls draw(screen x, screen y, cell x, cell y) for every cell the passes
// visit: none left of or above the map, those past its right and bottom
// edges too.
template <class Draw>
void ForEachPassCell(Draw&& draw)
{
    const bool overview = gCameraZoom >= 1150;
    const int margin = overview ? 15 : 5;
    const double factor = overview ? 4.5 : 1.5;
    for (int y = (-gCameraY) % 64 - 64 * margin; y < 480 * factor; y += 64) {
        for (int x = (-gCameraX) % 64 - 64 * margin; x <= 640 * factor; x += 64) {
            const int cx = (x + gCameraX) / 64;
            const int cy = (y + gCameraY) / 64;
            if (cx < 0 || cy < 0) continue;
            draw(x, y, cx, cy);
        }
    }
}

inline void DrawGroundPass(MapState& map)
{
    ForEachPassCell([&](int x, int y, int cx, int cy) {
        const int* model = gThreeDImgManager->Get(map.GetMasIndex1(cx, cy), 0);
        if (model == nullptr || *model <= 0) return;
        MV1SetPosition(*model, VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)));
        MV1DrawModel(*model);
    });
}

inline void DrawTilePass(MapState& map)
{
    ForEachPassCell([&](int x, int y, int cx, int cy) {
        const int id = map.GetMasIndex2(cx, cy);
        if (id == 3000) return;
        const int* image = gMapImgManager->Get(id, 0);
        if (image == nullptr || *image <= 0) return;
        const float size = id == 3283 ? 128.0f : (id == 3291 || id == 3322 || id == 3325) ? 96.0f : 64.0f;
        DrawBillboard3D(VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)), 0.5f, 0.5f, size, 0.0f, *image, TRUE);
    });
}

} // namespace terraintest
