// The art's map tiles, their models and textures.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "Shapes.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"

namespace art {

struct Tile {
    int id; // map image 3000-3332; its model is id + 30000 when terrain
    const char* label;
    Rgba ground;
    int pattern; // 0 flat, 1 trees, 2 waves, 3 bricks, 4 peaks, 5 dots, 6 building, 7 houses behind a shut gate
    bool terrainModel;
};

const Tile kTiles[] = {
    {3001, "plain", {110, 180, 80, 255}, 5, true},
    {3002, "forest", {50, 120, 50, 255}, 1, true},
    {3008, "wall", {130, 120, 110, 255}, 3, true},
    {3009, "peak", {130, 110, 90, 255}, 4, true},
    {3010, "cliff", {90, 80, 70, 255}, 4, true},
    {3011, "road", {190, 170, 120, 255}, 0, true},
    {3021, "hill", {140, 160, 80, 255}, 4, true},
    {3042, "door", {110, 105, 100, 255}, 0, true},
    {3054, "water", {40, 90, 200, 255}, 2, true},
    {3282, "fort", {150, 140, 120, 255}, 6, true},
    {3292, "throne", {120, 110, 120, 255}, 3, true},
    {3330, "sign", {160, 130, 80, 255}, 0, true},
    // Billboards and markers.
    {3283, "gate", {120, 110, 100, 255}, 3, false},
    {3284, "arena", {170, 130, 90, 255}, 0, false},
    {3285, "shop", {160, 120, 60, 255}, 6, false},
    {3286, "house", {180, 90, 60, 255}, 6, false},
    {3291, "village", {200, 120, 60, 255}, 6, false},
    {3322, "village, visited", {150, 110, 80, 255}, 7, false},
    {3323, "chest", {110, 170, 80, 255}, 0, false},
    {3324, "open chest", {110, 170, 80, 255}, 0, false},
    {3325, "drawbridge", {150, 110, 70, 255}, 0, false},
};

// What tells one tile from another, drawn over its pattern: a door's planks,
// a fort's battlements and flag, a throne, a signpost, a gate's arch, the
// arena's ring, a shop's sign, a house's chimney, a village's open gate, a
// chest's bands, a drawbridge's chains; grass on the plain, ruts on the road.
void TileDetails(Picture& p, const Tile& t)
{
    const Rgba dark = Shade(t.ground, 70), light = Shade(t.ground, 130);
    const Rgba wood{130, 86, 46, 255}, gold{230, 190, 70, 255}, iron{60, 60, 70, 255};
    switch (t.id) {
    case 3001:
    case 3171:
        // Tufts of grass, off the middle rows of the cell.
        for (int i = 0; i < 10; ++i) {
            const int x = 4 + Scatter(i, t.id) % 56, y = (i % 2 == 0 ? 9 : 44) + Scatter(t.id, i) % 16;
            p.Line(x, y, x - 2, y - 5, 1.2, dark);
            p.Line(x, y, x + 2, y - 5, 1.2, dark);
        }
        break;
    case 3011:
        p.Fill(20, 0, 3, 64, Shade(t.ground, 88));
        p.Fill(41, 0, 3, 64, Shade(t.ground, 88));
        break;
    case 3042: // a door in a stone frame
        p.Fill(10, 6, 44, 54, {120, 115, 110, 255});
        p.Fill(16, 12, 32, 48, wood);
        for (int x = 24; x < 48; x += 8) p.Fill(x, 12, 1, 48, Shade(wood, 60));
        p.Disc(40, 38, 3, iron);
        break;
    case 3282: // a fort: battlements and a flag over the dark body
        for (int x = 10; x < 54; x += 10) p.Fill(x, 18, 6, 8, light);
        p.Line(32, 4, 32, 24, 2, iron);
        p.Triangle(33, 4, 46, 8, 33, 12, {200, 50, 50, 255});
        break;
    case 3292: // a throne on its carpet
        p.Fill(22, 0, 20, 64, {150, 30, 40, 255});
        p.Fill(24, 12, 16, 30, gold);
        p.Fill(20, 30, 24, 8, gold);
        p.Fill(27, 16, 10, 14, {170, 40, 60, 255});
        break;
    case 3330: // a signpost
        p.Fill(30, 24, 4, 36, wood);
        p.Fill(14, 14, 36, 14, Shade(wood, 120));
        p.Triangle(50, 14, 58, 21, 50, 28, Shade(wood, 120));
        break;
    case 3283: // a gate: an arch between two towers
        p.Fill(8, 10, 14, 46, light);
        p.Fill(42, 10, 14, 46, light);
        p.Ellipse(32, 40, 10, 14, iron);
        p.Fill(22, 40, 20, 16, iron);
        break;
    case 3284: // the arena: a ring of arches
        p.Ellipse(32, 36, 26, 16, light);
        p.Ellipse(32, 36, 18, 9, {220, 190, 140, 255});
        for (int i = 0; i < 6; ++i) p.Fill(10 + i * 8, 40, 4, 6, dark);
        break;
    case 3285: // a shop: a striped awning and a hanging sign
        for (int x = 8; x < 56; x += 8) p.Fill(x, 26, 4, 6, (x / 8) % 2 == 0 ? Rgba{220, 60, 60, 255} : kWhite);
        p.Line(48, 34, 48, 44, 1.5, iron);
        p.Disc(48, 48, 5, gold);
        break;
    case 3286: // a house: a chimney and a lit window
        p.Fill(42, 8, 6, 14, {120, 100, 90, 255});
        p.Fill(20, 34, 10, 10, {255, 220, 120, 255});
        p.Fill(36, 38, 10, 18, wood);
        break;
    case 3291: // a village: houses behind a fence, its gate open
        p.Fill(14, 34, 10, 10, {255, 220, 120, 255});
        for (int x = 4; x < 62; x += 6) {
            if (x > 24 && x < 40) continue;
            p.Fill(x, 50, 3, 10, Shade(t.ground, 80));
        }
        p.Fill(4, 54, 22, 2, Shade(t.ground, 80));
        p.Fill(40, 54, 20, 2, Shade(t.ground, 80));
        break;
    case 3323: // a closed chest
    case 3324: // an opened one
        p.Fill(12, 30, 40, 26, wood);
        if (t.id == 3323) {
            p.Fill(12, 22, 40, 10, Shade(wood, 120));
            p.Fill(12, 30, 40, 3, gold);
            p.Fill(29, 32, 6, 8, gold);
        } else {
            p.Fill(12, 12, 40, 10, Shade(wood, 80));
            p.Fill(14, 32, 36, 6, {30, 20, 15, 255});
        }
        break;
    case 3325: // a drawbridge: planks and two chains
    case 3105:
        for (int y = 2; y < 64; y += 8) p.Fill(0, y, 64, 1, dark);
        if (t.id == 3325) {
            p.Line(6, 2, 14, 62, 2, iron);
            p.Line(58, 2, 50, 62, 2, iron);
        }
        break;
    case 3304: // ruins: broken columns
        for (int i = 0; i < 3; ++i) p.Fill(8 + i * 18, 20 + (i % 2) * 12, 10, 40 - (i % 2) * 12, light);
        break;
    default: break;
    }
}

Picture TilePicture(Font& font, const Tile& t)
{
    Picture p(64, 64, t.ground);
    Rgba dark = Shade(t.ground, 70), light = Shade(t.ground, 130);
    switch (t.pattern) {
    case 1:
        for (int i = 0; i < 4; ++i) {
            double x = 16 + (i % 2) * 32, y = 16 + (i / 2) * 32;
            p.Disc(x, y, 11, dark);
            p.Disc(x - 3, y - 3, 5, light);
        }
        break;
    case 2:
        for (int y = 8; y < 64; y += 16)
            for (int x = 0; x < 64; ++x) p.Set(x, y + static_cast<int>(3 * std::sin(x / 5.0)), light);
        break;
    case 3:
        for (int y = 0; y < 64; y += 16) {
            p.Fill(0, y, 64, 1, dark);
            for (int x = (y / 16) % 2 * 16; x < 64; x += 32) p.Fill(x, y, 1, 16, dark);
        }
        break;
    case 4:
        p.Triangle(6, 56, 32, 10, 58, 56, dark);
        p.Triangle(24, 24, 32, 10, 40, 24, light);
        break;
    case 5:
        for (int i = 0; i < 12; ++i) p.Set((i * 23) % 60 + 2, (i * 37) % 60 + 2, dark);
        break;
    case 6:
        p.Fill(12, 24, 40, 32, dark);
        p.Triangle(8, 26, 32, 6, 56, 26, light);
        break;
    case 7:
        // The village's houses, quiet, behind a fence with its gate shut.
        for (int i = 0; i < 2; ++i) {
            p.Fill(8 + i * 26, 22, 22, 20, dark);
            p.Triangle(5 + i * 26, 24, 19 + i * 26, 10, 33 + i * 26, 24, light);
        }
        p.Fill(2, 42, 60, 16, Shade(t.ground, 55));
        for (int x = 4; x < 62; x += 6) p.Fill(x, 40, 3, 20, Shade(t.ground, 80));
        p.Fill(26, 44, 12, 14, Shade(t.ground, 40));
        break;
    default: break;
    }
    TileDetails(p, t);
    p.Frame(0, 0, 64, 64, 1, WithAlpha(Shade(t.ground, 50), 160));
    (void)font;
    return p;
}

// The pieces that only exist as models: cursor corners, range panels,
// borders, the seize marker.
struct ModelArt {
    int model;
    Picture picture;
};

std::vector<ModelArt> MarkerModels()
{
    std::vector<ModelArt> out;
    const Rgba yellow{255, 230, 60, 255};
    for (int corner = 0; corner < 4; ++corner) {
        Picture p(64, 64, kClear);
        int x = corner % 2 == 0 ? 0 : 40, y = corner < 2 ? 0 : 56;
        p.Fill(x, y, 24, 8, yellow);
        p.Fill(corner % 2 == 0 ? 0 : 56, corner < 2 ? 0 : 40, 8, 24, yellow);
        out.push_back({32996 + corner, p});
    }
    out.push_back({33000, CellOverlay({255, 60, 60, 255})});
    out.push_back({33287, CellOverlay({40, 110, 230, 255})});
    out.push_back({33288, CellOverlay({220, 50, 40, 255})});
    out.push_back({33293, CellOverlay({40, 190, 80, 255})});
    out.push_back({33299, CursorFrame(64, yellow)});
    {
        Picture p(64, 64, kClear);
        p.Disc(32, 32, 26, WithAlpha({255, 255, 255, 255}, 120));
        p.Disc(32, 32, 18, WithAlpha({255, 80, 80, 255}, 200));
        out.push_back({33289, p});
    }
    {
        Picture h(64, 64, kClear);
        h.Fill(0, 29, 64, 6, {255, 255, 255, 220});
        out.push_back({33315, h});
        Picture v(64, 64, kClear);
        v.Fill(29, 0, 6, 64, {255, 255, 255, 220});
        out.push_back({33316, v});
    }
    return out;
}

// A unit quad in the x-y plane, 0.15 a side (64 pixels once the game scales
// it by 1280/3), facing -z (clockwise seen from there, as Direct3D's front
// faces), texture top at +y. The game turns it by -pi/2 about x: it then lies
// on the ground facing -y, toward the map camera, texture top away from the
// viewer.
std::string QuadModel(const std::string& textureName)
{
    std::ostringstream x;
    x << "xof 0303txt 0032\n"
         "Frame Tile {\n"
         " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
         " Mesh TileMesh {\n"
         "  4;\n"
         "  -0.075;0.075;0.0;,\n"
         "  0.075;0.075;0.0;,\n"
         "  0.075;-0.075;0.0;,\n"
         "  -0.075;-0.075;0.0;;\n"
         "  2;\n"
         "  3;0,1,2;,\n"
         "  3;0,2,3;;\n"
         "  MeshNormals {\n"
         "   1;\n"
         "   0.0;0.0;-1.0;;\n"
         "   2;\n"
         "   3;0,0,0;,\n"
         "   3;0,0,0;;\n"
         "  }\n"
         "  MeshTextureCoords {\n"
         "   4;\n"
         "   0.0;0.0;,\n"
         "   1.0;0.0;,\n"
         "   1.0;1.0;,\n"
         "   0.0;1.0;;\n"
         "  }\n"
         "  MeshMaterialList {\n"
         "   1;\n"
         "   2;\n"
         "   0,\n"
         "   0;\n"
         "   Material {\n"
         "    1.0;1.0;1.0;1.0;;\n"
         "    0.0;\n"
         "    0.0;0.0;0.0;;\n"
         "    1.0;1.0;1.0;;\n"
         "    TextureFilename { \""
      << textureName
      << "\"; }\n"
         "   }\n"
         "  }\n"
         " }\n"
         "}\n";
    return x.str();
}

const TextureNameEntry* TextureFor(int textureId)
{
    std::size_t count = 0;
    const TextureNameEntry* table = GetTextureNameTable(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].id == textureId) return &table[i];
    }
    return nullptr;
}

void SaveModel(Context& c, int model, const Picture& texture)
{
    int textureId = model + 100000;
    const TextureNameEntry* entry = TextureFor(textureId);
    if (entry == nullptr) {
        std::fprintf(stderr, "tavrin_artgen: the texture table has no row for %d (model %d)\n", textureId, model);
        std::exit(1);
    }
    std::string tga = "tga/" + std::to_string(textureId) + ".tga";
    WriteTga(c.out / tga, texture);
    c.lists.Add("data3", "TGA", textureId, tga);
    std::string x = "x/" + std::to_string(model) + ".x";
    WriteText(c.out / x, QuadModel(entry->name));
    c.lists.Add("data3", "X", model, x);
}

// Ground beyond the tiles above, each with its model: the first map's, and
// the deck that a lowered drawbridge lays (3105).
const Tile kMapOneTiles[] = {
    {3079, "mountain", {120, 100, 80, 255}, 4, true},
    {3105, "bridge", {150, 110, 70, 255}, 0, true},
    {3171, "sand", {220, 200, 140, 255}, 5, true},
    {3304, "ruins", {150, 150, 140, 255}, 5, true},
};

void MakeMapOneTiles(Context& c)
{
    for (const Tile& t : kMapOneTiles) {
        Picture p = TilePicture(c.font, t);
        SavePng(c, "data3", t.id, p);
        SaveModel(c, t.id + 30000, p);
    }
}

void MakeMap(Context& c)
{
    // 3000 draws nothing; it still exists, as every preloaded id may.
    SavePng(c, "data3", 3000, Picture(64, 64, kClear));
    for (const Tile& t : kTiles) {
        Picture p = TilePicture(c.font, t);
        SavePng(c, "data3", t.id, p);
        if (t.terrainModel) SaveModel(c, t.id + 30000, p);
    }
    // The disc under a unit.
    Picture disc(64, 64, kClear);
    disc.Disc(32, 32, 24, WithAlpha(kBlack, 90));
    SavePng(c, "data3", 3298, disc);
    for (const ModelArt& m : MarkerModels()) SaveModel(c, m.model, m.picture);
}

} // namespace art
