// The art's unit images: map and battle sheets and portraits, of the cast and of the character table.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "Shapes.h"
#include "core/ImageIds.h"
#include "rules/CharaTable.h"

namespace art {

Rgba UnitColour(int k)
{
    static const Rgba colours[] = {{50, 100, 230, 255}, {220, 60, 50, 255},  {40, 170, 90, 255},
                                   {200, 160, 40, 255}, {150, 70, 200, 255}, {40, 170, 190, 255}};
    return colours[k % 6];
}

// A standing figure facing one of four ways (row 0 down, 1 left, 2 right, 3 up, 4 ready).
void Figure(Picture& p, int x, int y, int cw, int ch, int row, int frame, Rgba colour)
{
    double bob = (frame % 2) * 2.0;
    double cx = x + cw / 2.0, top = y + ch * 0.12 + bob;
    p.Disc(cx, y + ch * 0.92, cw * 0.3, WithAlpha(kBlack, 60)); // shadow
    p.Fill(static_cast<int>(cx - cw * 0.22), static_cast<int>(top + ch * 0.3), static_cast<int>(cw * 0.44),
           static_cast<int>(ch * 0.45), colour);                 // body
    p.Disc(cx, top + ch * 0.17, cw * 0.2, {240, 210, 180, 255}); // head
    Rgba eye = kBlack;
    double ey = top + ch * 0.17;
    switch (row) {
    case 0: p.Disc(cx - cw * 0.07, ey, 1.5, eye), p.Disc(cx + cw * 0.07, ey, 1.5, eye); break;
    case 1: p.Disc(cx - cw * 0.1, ey, 1.5, eye); break;
    case 2: p.Disc(cx + cw * 0.1, ey, 1.5, eye); break;
    case 3: p.Disc(cx, ey - cw * 0.05, cw * 0.16, Shade(colour, 60)); break;
    default: p.Frame(x + 1, y + 1, cw - 2, ch - 2, 1, {255, 255, 255, 160}); break;
    }
}

Picture MapSheet(Font& font, int k, int rows, int cw, int ch)
{
    Picture p(4 * cw, rows * ch, kClear);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < 4; ++col) Figure(p, col * cw, r * ch, cw, ch, r, col, UnitColour(k));
    (void)font;
    return p;
}

// A battle sheet of 4 columns and three rows of cw x ch cells: stand, strike,
// evade. cell(picture, x, y, frame) draws the unit facing right at (x, y).
template <class Cell>
Picture StrikeSheet(int cw, int ch, Cell cell)
{
    Picture p(4 * cw, 3 * ch, kClear);
    const Rgba steel{230, 230, 240, 255};
    for (int col = 0; col < 4; ++col) {
        // Stand: facing right, breathing.
        cell(p, col * cw, 0, col);
        // Strike: the blow travels across the cell, longest in the last column.
        cell(p, col * cw, ch, 0);
        const double reach = cw * (0.2 + 0.15 * col);
        p.Triangle(col * cw + cw * 0.55, ch + ch * 0.45, col * cw + cw * 0.55 + reach, ch + ch * 0.5,
                   col * cw + cw * 0.55, ch + ch * 0.55, steel);
        // Evade: stepping back, faded.
        Picture ghost(cw, ch, kClear);
        cell(ghost, 0, 0, col);
        const int back = std::max(1, cw * col / 12);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x + back < cw; ++x) {
                Rgba px = ghost.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(cw) +
                                         static_cast<std::size_t>(x + back)];
                if (px.a != 0) p.Set(col * cw + x, 2 * ch + y, WithAlpha(px, px.a / 2));
            }
    }
    return p;
}

// The faces of the story's characters, each its own (by character id).
struct StoryFace {
    int chara;
    FaceLook look;
};
constexpr StoryFace kStoryFaces[] = {
    {0, {0, 0, 0, 0, false}},  // Radis, the young lord
    {1, {3, 1, 1, 1, false}},  // Richelle, a priestess
    {2, {0, 3, 0, 1, false}},  // Milka, a pegasus knight
    {3, {2, 2, 2, 0, true}},   // Galbas, a bearded fighter
    {4, {1, 0, 0, 2, false}},  // Dorante, a cavalier in his helmet
    {5, {0, 1, 1, 0, false}},  // Elliot, an archer
    {6, {3, 5, 2, 0, false}},  // Fennel, a mage
    {7, {1, 4, 2, 2, true}},   // Orgren, the grey general of the enemy
    {20, {0, 4, 0, 0, false}}, // Albert, a white-haired bishop
    {32, {2, 2, 1, 0, false}}, // Hayate, a commando
    {48, {2, 3, 1, 1, false}}, // Farah, a dancer
};

const FaceLook* StoryFaceOf(int chara)
{
    for (const StoryFace& f : kStoryFaces) {
        if (f.chara == chara) return &f.look;
    }
    return nullptr;
}

void MakeUnitImages(Context& c)
{
    Font& f = c.font;
    for (int k = 0; k <= 7; ++k) {
        int map = 10003 + 3 * k;
        // Unit 2's sheet has four rows only: the game repeats the first.
        SavePng(c, "data3", map, MapSheet(f, k, k == 2 ? 4 : 5, 54, 72));
        // Battle sheet: 4 x 3 cells of 54 x 72 (stand, strike, evade).
        SavePng(c, "data3", map + 1, StrikeSheet(54, 72, [k](Picture& p, int x, int y, int frame) {
                    Figure(p, x, y, 54, 72, 2, frame, UnitColour(k));
                }));
        SavePng(c, k == 7 ? "data1" : "data3", map + 2, Portrait(UnitColour(k), *StoryFaceOf(k)));
    }
    // Only in the text library, which unit images never search.
    SavePng(c, "data2", 10272, Portrait({90, 90, 90, 255}, 89));
}

// The intro form of character 2: 4 x 3 cells of 272 x 272 (stand, strike,
// evade, like every battle sheet): a tall winged figure in a glow.
void MakeIntroSheet(Context& c)
{
    constexpr int cs = 272;
    const Rgba body{90, 60, 170, 255}, wing{160, 130, 230, 200}, glow{255, 230, 160, 255};
    Picture p(4 * cs, 3 * cs, kClear);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double x = col * cs + (row == 2 ? -col * 6.0 : 0.0), y = row * cs;
            const double lift = (col % 2) * 6.0, spread = 70 + 10 * col;
            for (int r = 120; r > 0; r -= 8) p.Disc(x + cs / 2.0, y + cs / 2.0, r, WithAlpha(glow, 10));
            p.Triangle(x + 136, y + 110, x + 136 - spread, y + 40 + lift, x + 120, y + 170, wing);
            p.Triangle(x + 136, y + 110, x + 136 + spread, y + 40 + lift, x + 152, y + 170, wing);
            p.Fill(static_cast<int>(x) + 112, static_cast<int>(y) + 110, 48, 110, body);
            p.Disc(x + 136, y + 90, 24, {240, 215, 190, 255});
            p.Disc(x + 144, y + 88, 3, kBlack);
            if (row == 1) {
                // The blow reaches further in each column.
                const double reach = 30 + 25 * col;
                p.Triangle(x + 160, y + 140, x + 160 + reach, y + 150, x + 160, y + 160, {235, 235, 250, 255});
            }
        }
    }
    SavePng(c, "data3", 10271, p);
}

// ---------------------------------------------------------------------------
// Unit images of the character table's rows beyond the story cast: for each
// image id i of a row, the map sheet i (4 x 5 cells, cut as the unit image
// manager cuts it), the battle sheet i + 1 (4 columns of the row's sprite
// size; rows: stand, strike, evade) and the portrait i + 2.

Rgba ClassColour(int job)
{
    static const Rgba colours[] = {{200, 90, 60, 255},  {180, 60, 160, 255},  {90, 160, 220, 255}, {220, 170, 50, 255},
                                   {120, 200, 90, 255}, {140, 140, 150, 255}, {60, 140, 120, 255}};
    return colours[job % 7];
}

// A dragon fills its cell: body, head and wings.
void Dragon(Picture& p, int x, int y, int cw, int ch, int frame, Rgba colour)
{
    double bob = (frame % 2) * 2.0;
    p.Disc(x + cw * 0.5, y + ch * 0.9, cw * 0.35, WithAlpha(kBlack, 60));
    p.Triangle(x + cw * 0.15, y + ch * 0.35 + bob, x + cw * 0.5, y + ch * 0.5, x + cw * 0.3, y + ch * 0.15,
               Shade(colour, 70));
    p.Triangle(x + cw * 0.85, y + ch * 0.35 + bob, x + cw * 0.5, y + ch * 0.5, x + cw * 0.7, y + ch * 0.15,
               Shade(colour, 70));
    p.Disc(x + cw * 0.5, y + ch * 0.6, cw * 0.25, colour);
    p.Disc(x + cw * 0.5, y + ch * 0.3 + bob, cw * 0.14, Shade(colour, 120));
    p.Disc(x + cw * 0.45, y + ch * 0.28 + bob, 2, kBlack);
    p.Disc(x + cw * 0.55, y + ch * 0.28 + bob, 2, kBlack);
}

void UnitCell(Picture& p, int x, int y, int cw, int ch, int row, int frame, const CharaRow& r)
{
    if (r.job >= 30 && r.job <= 34) Dragon(p, x, y, cw, ch, frame, ClassColour(r.job));
    else Figure(p, x, y, cw, ch, row, frame, ClassColour(r.job));
}

Picture UnitMapSheet(const CharaRow& r)
{
    const int cw = IsLargeMapSheet(r.image) ? 90 : IsSmallMapSheet(r.image) ? 48 : 54;
    const int ch = IsLargeMapSheet(r.image) ? 98 : IsSmallMapSheet(r.image) ? 48 : 72;
    Picture p(4 * cw, 5 * ch, kClear);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) UnitCell(p, col * cw, row * ch, cw, ch, row, col, r);
    return p;
}

Picture UnitBattleSheet(const CharaRow& r)
{
    return StrikeSheet(r.battleWidth, r.battleHeight, [&r](Picture& p, int x, int y, int frame) {
        UnitCell(p, x, y, r.battleWidth, r.battleHeight, 2, frame, r);
    });
}

void MakeCharaTableUnitImages(Context& c)
{
    std::vector<int> done;
    for (const CharaRow& r : kCharaRows) {
        // The story cast uses the unit images drawn above.
        if (r.image < 10003 + 3 * 8) continue;
        if (std::find(done.begin(), done.end(), r.image) != done.end()) continue;
        done.push_back(r.image);
        SavePng(c, "data3", r.image, UnitMapSheet(r));
        SavePng(c, "data3", r.image + 1, UnitBattleSheet(r));
        const FaceLook* story = StoryFaceOf(r.chara);
        SavePng(c, "data3", r.image + 2,
                story != nullptr ? Portrait(ClassColour(r.job), *story)
                                 : Portrait(ClassColour(r.job), r.image / 3 + r.job));
    }
}

} // namespace art
