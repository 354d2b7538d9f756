// The art's pictures of things, drawn from shapes, gradients and the label font.
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Without a sub, or below 28 rows, the label gets the whole inside and a given sub is dropped.
// Otherwise the inside is split 3 to 2 in whole numbers: h = 48 leaves 44 rows, of which the label
// gets 26 and the sub 17, with one row over from rounding.
Picture Labelled(Font& font, int w, int h, Rgba fill, const std::string& label, const std::string& sub)
{
    Picture p(w, h, fill);
    // The frame grows with the shorter side but never falls below one pixel: 64 x 48 gives 1, 160
    // x 160 gives 5.
    p.Frame(0, 0, w, h, std::max(1, std::min(w, h) / 32), Shade(fill, 160));
    if (sub.empty() || h < 28) {
        font.DrawCentred(p, 2, 2, w - 4, h - 4, label, 24, kWhite, true);
    } else {
        font.DrawCentred(p, 2, 2, w - 4, (h - 4) * 3 / 5, label, 24, kWhite, true);
        font.DrawCentred(p, 2, 2 + (h - 4) * 3 / 5, w - 4, (h - 4) * 2 / 5, sub, 16, WithAlpha(kWhite, 220), true);
    }
    return p;
}

// A window frame: translucent ground with a light border.
Picture Window(int w, int h, Rgba ground, Rgba border)
{
    Picture p(w, h, kClear);
    // The ground starts two pixels in, the thickness of the outer frame, so the translucent fill
    // and the border do not lie over each other.
    p.VerticalGradient(2, 2, w - 4, h - 4, ground, Shade(ground, 60));
    p.Frame(0, 0, w, h, 2, border);
    // The outer frame takes pixels 0 and 1, so starting at 3 leaves one pixel of ground between
    // the two lines.
    p.Frame(3, 3, w - 6, h - 6, 1, WithAlpha(border, 120));
    return p;
}

// A bar lit from above, for stretching.
Picture Bar(int w, int h, Rgba colour)
{
    Picture p(w, h, kClear);
    p.VerticalGradient(0, 0, w, h, Shade(colour, 130), Shade(colour, 70));
    p.Frame(0, 0, w, h, 1, Shade(colour, 50));
    return p;
}

// Text on a clear ground (menu entries, titles).
Picture TextImage(Font& font, int w, int h, const std::string& text, Rgba colour)
{
    Picture p(w, h, kClear);
    // The letter size follows the height, 26 for a picture of 30 rows, so h has to be above 4.
    font.DrawCentred(p, 0, 0, w, h, text, h - 4, colour, true);
    return p;
}

// A title menu entry: the title script sets them 30 pixels apart, so their
// letters stay below 30 pixels.
Picture MenuEntry(Font& font, const std::string& text) { return TextImage(font, 240, 30, text, kWhite); }

// A sheet of equal cells of an effect: a glow in each (the label names the
// effect here only).
Picture Sheet(Font& font, int columns, int rows, int cw, int ch, Rgba tint, const std::string& label)
{
    (void)font;
    (void)label;
    Picture p(columns * cw, rows * ch, kClear);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            int index = r * columns + col;
            int x = col * cw, y = r * ch;
            // The phase runs from 0 to 7/8 and starts again every eighth cell. The radius thus
            // goes from 0.2 to about 0.42 of the shorter cell side and stays below one half, which
            // keeps each glow inside its own cell.
            double phase = (index % 8) / 8.0;
            // A glow that swells and thins as the cells advance.
            const double radius = std::min(cw, ch) * (0.2 + 0.25 * phase);
            // The largest disc comes first and the smaller, brighter ones go on top; in the
            // reverse order the big one would lie over the bright core.
            for (int k = 4; k >= 1; --k)
                p.Disc(x + cw / 2.0, y + ch / 2.0, radius * k / 4.0, WithAlpha(Shade(tint, 80 + 20 * (4 - k)), 60));
        }
    }
    return p;
}

// A strip of one row.
Picture Strip(Font& font, int cells, int cw, int ch, Rgba tint, const std::string& label)
{
    return Sheet(font, cells, 1, cw, ch, tint, label);
}

// Digits 0-9 in cells of cw x ch, one ink.
Picture Digits(Font& font, int cw, int ch, Rgba ink)
{
    Picture p(cw * 10, ch, kClear);
    for (int d = 0; d < 10; ++d) {
        std::string digit(1, static_cast<char>('0' + d));
        // Each digit starts at the full cell height and shrinks on its own until it fits the
        // width, so digits in narrow cells can differ in size. It stops at 6 even if the digit is
        // still too wide.
        int size = ch;
        while (size > 6 && font.Measure(digit, size) > cw) --size;
        // Centring is done within the digit's own cell, so that digit d can be cut out at x = d *
        // cw.
        int x = d * cw + (cw - font.Measure(digit, size)) / 2;
        font.Draw(p, x, (ch - size) / 2, digit, size, ink);
    }
    return p;
}

// A cell overlay of the map (move, attack, heal): translucent ground, solid rim.
Picture CellOverlay(Rgba colour)
{
    Picture p(64, 64, WithAlpha(colour, 140));
    p.Frame(0, 0, 64, 64, 3, WithAlpha(Shade(colour, 130), 230));
    return p;
}

// The shimmer laid over the animated cells: light diagonal bands on clear.
Picture Shimmer(int size)
{
    Picture p(size, size, kClear);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // x + y is constant along a diagonal, so the bands slant. They repeat every 48 pixels,
            // and copies laid side by side join without a seam when size is a multiple of 48.
            int band = (x + y) % 48;
            // The light fades across the ten pixels of a band, from alpha 90 at its first to 18 at
            // its last; the other 38 stay clear.
            if (band < 10) p.Set(x, y, WithAlpha(kWhite, 90 - band * 8));
        }
    }
    return p;
}

// A pointer to the right. The dark triangle goes down first and the yellow one is set inside it,
// so that what still shows of the dark one forms the outline.
Picture Finger(int w, int h)
{
    Picture p(w, h, kClear);
    p.Triangle(1, 1, w - 2, h / 2.0, 1, h - 2, WithAlpha(kBlack, 200));
    p.Triangle(3, 3, w - 5, h / 2.0, 3, h - 4, Rgba{255, 230, 120, 255});
    return p;
}

// One plain triangle without an outline. The left version is the right one mirrored: its base
// stands at w - 2 and its tip at 2.
Picture Arrow(int w, int h, bool right, Rgba colour)
{
    Picture p(w, h, kClear);
    if (right) p.Triangle(2, 2, w - 2, h / 2.0, 2, h - 2, colour);
    else p.Triangle(w - 2, 2, 2, h / 2.0, w - 2, h - 2, colour);
    return p;
}

// The map cursor: four bright corners.
Picture CursorFrame(int size, Rgba colour)
{
    Picture p(size, size, kClear);
    // l is the length of a corner's arm and t its thickness. A size of 64 gives 21 and 5, and the
    // middle of each side stays open.
    int l = size / 3, t = std::max(3, size / 12);
    // These are the horizontal arms, the next pair of loops draws the vertical ones. Both start
    // right in the corner, so they share a square of t x t there.
    for (int cx : {0, size - l})
        for (int cy : {0, size - t}) p.Fill(cx, cy, l, t, colour);
    for (int cx : {0, size - t})
        for (int cy : {0, size - l}) p.Fill(cx, cy, t, l, colour);
    return p;
}

// A backdrop: a two-colour gradient with a caption.
Picture Backdrop(Font& font, int w, int h, Rgba top, Rgba bottom, const std::string& caption, const std::string& sub)
{
    Picture p(w, h, kBlack);
    p.VerticalGradient(0, 0, w, h, top, bottom);
    // A faint grid every 64 pixels, blended so that the gradient shows through; it has to follow
    // the gradient, which would cover it.
    for (int x = 0; x < w; x += 64) p.BlendRect(x, 0, 1, h, WithAlpha(kWhite, 24));
    for (int y = 0; y < h; y += 64) p.BlendRect(0, y, w, 1, WithAlpha(kWhite, 24));
    // With both texts empty, the gradient and the grid are the whole picture.
    if (caption.empty()) {
        // A picture that others draw over (the title): only a small tag at the top.
        if (!sub.empty()) font.DrawCentred(p, 0, 8, w, 24, sub, 18, WithAlpha(kWhite, 160), true);
        return p;
    }
    // The caption's box ends at h / 2 + 8 and the sub's starts at h / 2 + 16, so they stay 8
    // pixels apart at any height. For h = 480 they take rows 200 to 247 and 256 to 279.
    font.DrawCentred(p, 0, h / 2 - 40, w, 48, caption, 40, kWhite, true);
    if (!sub.empty()) font.DrawCentred(p, 0, h / 2 + 16, w, 24, sub, 20, WithAlpha(kWhite, 220), true);
    return p;
}

// A story background (640 x 480): sky, far hills, near ground; 100109 a
// castle at dawn, 100112 a fort on the border at dusk.
Picture StoryBackdrop(Font& font, int id)
{
    // The id is tested for the castle alone, so every other id gets the fort.
    const bool castle = id == 100109;
    const Rgba skyTop = castle ? Rgba{70, 90, 150, 255} : Rgba{60, 40, 90, 255};
    const Rgba skyLow = castle ? Rgba{240, 190, 140, 255} : Rgba{230, 120, 80, 255};
    Picture p(640, 480, kBlack);
    p.VerticalGradient(0, 0, 640, 300, skyTop, skyLow);
    p.Disc(castle ? 470 : 140, castle ? 250 : 230, 36, WithAlpha({255, 240, 200, 255}, 200)); // the sun
    // The discs overlap enough to close the gap between the sky, which ends at row 300, and the
    // ground, which starts at 320. Even midway between two centres, 70 pixels from each, they
    // reach up to about row 227. Wider spacing or a smaller radius could let the black fill show.
    for (int i = 0; i < 5; ++i) p.Disc(60 + i * 140, 360, 150, castle ? Rgba{60, 90, 80, 255} : Rgba{70, 60, 80, 255});
    const Rgba wall = castle ? Rgba{90, 90, 110, 255} : Rgba{80, 70, 70, 255};
    if (castle) {
        // Walls, towers and gate all end at row 320, where the ground begins: 150 + 170, 90 + 230,
        // 240 + 80. The fort below keeps the same rule, so a part that is moved needs its height
        // changed too.
        p.Fill(200, 150, 240, 170, wall);
        // The battlements reach two rows into the wall, so no gap opens between them. The towers
        // come afterwards and cover those at the ends.
        for (int x = 200; x < 440; x += 30) p.Fill(x, 140, 16, 12, wall);
        p.Fill(180, 90, 50, 230, wall);
        p.Fill(410, 90, 50, 230, wall);
        // Each roof is 60 wide over a tower of 50, which leaves eaves of 5 pixels on both sides.
        p.Triangle(175, 90, 235, 90, 205, 40, {120, 50, 50, 255});
        p.Triangle(405, 90, 465, 90, 435, 40, {120, 50, 50, 255});
        p.Fill(295, 240, 50, 80, {40, 30, 30, 255});
    } else {
        p.Fill(360, 200, 200, 120, wall);
        for (int x = 360; x < 560; x += 28) p.Fill(x, 190, 14, 12, wall);
        p.Fill(430, 150, 60, 170, wall);
        p.Fill(450, 250, 24, 70, {30, 20, 20, 255});
    }
    p.VerticalGradient(0, 320, 640, 160, castle ? Rgba{80, 120, 60, 255} : Rgba{90, 80, 60, 255},
                       castle ? Rgba{40, 70, 30, 255} : Rgba{40, 35, 30, 255});
    (void)font;
    return p;
}

// A fixed scatter over two numbers: 0 .. 999.
int Scatter(int a, int b)
{
    // The arithmetic is unsigned so that overflow wraps, which is well defined; in int it would
    // not be. The result depends on the arguments alone, so a picture comes out the same on every
    // run. Their order counts: callers swap them to get a second number for the same item, such as
    // a y to go with an x. Two zeros give 0.
    std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) % 1000u);
}

// A face: head and shoulders over a coloured ground, no words.
Picture Face(Rgba ground, Rgba cloth, const FaceLook& look)
{
    static const Rgba skins[] = {
        {240, 212, 182, 255}, {226, 188, 152, 255}, {196, 148, 108, 255}, {250, 222, 204, 255}};
    static const Rgba hairs[] = {{70, 46, 32, 255},  {212, 164, 72, 255},  {36, 34, 46, 255},
                                 {160, 64, 42, 255}, {226, 226, 236, 255}, {96, 66, 120, 255}};
    static const Rgba irises[] = {{60, 90, 170, 255}, {70, 120, 60, 255}, {110, 70, 40, 255}};
    // The remainder wraps values past the end of a table back to its start. It keeps the sign of a
    // negative number, so the fields of look must not be negative.
    const Rgba skin = skins[look.skin % 4];
    const Rgba hair = hairs[look.hair % 6];
    const Rgba iris = irises[look.iris % 3];
    const int cut = look.cut % 3; // 0 short, 1 long, 2 helmet
    // The face is built from back to front, and each later shape hides part of the earlier ones.
    // The order of the steps below therefore matters as much as their coordinates.
    Picture p(160, 160, kClear);
    p.VerticalGradient(0, 0, 160, 160, Shade(ground, 115), Shade(ground, 45));
    // Seven faint discs share one centre, so the light adds up toward the middle and makes a soft
    // halo behind the head.
    for (int r = 70; r > 0; r -= 10) p.Disc(80, 66, r, WithAlpha(kWhite, 10));
    // This ellipse is 41 wide to each side and the head only 31, so the hair shows beside the face
    // once the head is drawn over it.
    if (cut == 1) p.Ellipse(80, 92, 41, 52, Shade(hair, 85)); // hair falling behind
    // The centre lies below the picture's last row, so only the upper curve shows, from row 120
    // down.
    p.Ellipse(80, 170, 64, 50, cloth);                        // shoulders
    p.Ellipse(80, 170, 64, 50, WithAlpha(kBlack, 0));
    // The neck starts at row 98 although the chin ends at 110; the head, drawn later, covers the
    // overlap and leaves no gap.
    p.Fill(69, 98, 22, 26, Shade(skin, 88));                  // neck
    p.Triangle(60, 124, 100, 124, 80, 150, Shade(cloth, 65)); // collar
    // A smaller triangle of skin inside the collar's leaves only a V-shaped rim of cloth.
    p.Triangle(66, 124, 94, 124, 80, 142, Shade(skin, 88));
    // The ears are centred about on the edge of the head, which then hides their inner halves.
    p.Ellipse(48, 76, 5, 9, Shade(skin, 92)); // ears
    p.Ellipse(112, 76, 5, 9, Shade(skin, 92));
    p.Ellipse(80, 72, 31, 38, skin); // head
    if (cut == 2) {
        const Rgba steel{150, 156, 170, 255};
        p.Ellipse(80, 54, 36, 28, steel);
        p.Fill(44, 54, 72, 8, Shade(steel, 80));
        p.Line(80, 30, 80, 60, 4, Shade(steel, 125));
    } else {
        p.Ellipse(80, 48, 34, 20, hair); // the crown of the head, parted on one side
        p.Triangle(47, 50, 90, 36, 52, 78, hair);
        p.Triangle(113, 50, 92, 40, 110, 70, hair);
        p.Line(62, 38, 74, 34, 2, Shade(hair, 130));
    }
    // The eyes sit 13 pixels to either side of the middle. They have to follow the helmet, whose
    // ellipse reaches down to row 82 and would cover them at 77. The iris is shifted to the right
    // in both, so that they look the same way.
    for (double ex : {67.0, 93.0}) {
        p.Ellipse(ex, 77, 6.5, 4.5, {250, 250, 250, 255});
        p.Disc(ex + 1, 77, 3.4, iris);
        p.Disc(ex + 1, 77, 1.6, kBlack);
        p.Disc(ex + 2, 76, 0.9, kWhite);
    }
    // A helmet leaves no hair in sight, so the brows, and the beard below, take a dark tone of the
    // skin instead of the hair colour.
    const Rgba brow = cut == 2 ? Shade(skin, 60) : Shade(hair, 75);
    p.Line(59, 69, 74, 67, 2.5, brow);
    p.Line(86, 67, 101, 69, 2.5, brow);
    p.Line(80, 81, 77, 90, 2, Shade(skin, 78)); // nose
    // The beard spans rows 91 to 113 and the mouth lies at 98, so the mouth is drawn after it and
    // stays visible.
    if (look.beard) {
        const Rgba whiskers = cut == 2 ? Shade(skin, 45) : Shade(hair, 80);
        p.Ellipse(80, 102, 24, 11, whiskers); // the beard round the chin
        p.Ellipse(80, 92, 13, 4, whiskers);   // and the moustache
    }
    p.Line(72, 98, 88, 98, 2.2, look.beard ? Rgba{120, 60, 54, 255} : Rgba{176, 92, 82, 255});
    p.Frame(0, 0, 160, 160, 3, Shade(ground, 150));
    return p;
}

// `look` picks the skin, the hair (colour and cut) and whether a helmet covers it.
Picture Face(Rgba ground, Rgba cloth, int look)
{
    // The number is split by remainders and divisions. 17 gives skin 1, hair 4, iris 2 and cut 2,
    // the helmet. The combinations repeat after 72 values, and this way never gives a beard.
    return Face(ground, cloth, FaceLook{look % 4, (look / 4) % 6, look % 3, (look / 3) % 3, false});
}

// The pictogram of an item kind on a small round plate.
Picture ItemPicture(int size, Rgba plate, Rgba metal, char kind)
{
    Picture p(size, size, kClear);
    // The drawings are laid out on a grid of 32 x 32 and s scales them to the real size. The
    // plate's rim is set in plain pixels, so it stays 1.5 wide at every size.
    const double s = size / 32.0;
    p.Disc(size / 2.0, size / 2.0, size / 2.0 - 1, WithAlpha(Shade(plate, 45), 230));
    p.Disc(size / 2.0, size / 2.0, size / 2.0 - 2.5, WithAlpha(plate, 235));
    const Rgba wood{130, 86, 46, 255}, dark{40, 30, 30, 255};
    switch (kind) {
    case 'S': // sword
        // A wider dark line under the metal one gives the blade its outline, so it has to come
        // first.
        p.Line(9 * s, 23 * s, 24 * s, 8 * s, 3.6 * s, dark);
        p.Line(10 * s, 22 * s, 24 * s, 8 * s, 2.4 * s, metal);
        p.Line(8 * s, 17 * s, 15 * s, 24 * s, 2.6 * s, {200, 170, 80, 255});
        p.Line(6 * s, 26 * s, 10 * s, 22 * s, 2.6 * s, wood);
        break;
    case 'L': // lance
        p.Line(6 * s, 26 * s, 21 * s, 11 * s, 2.2 * s, wood);
        p.Triangle(18 * s, 10 * s, 27 * s, 5 * s, 22 * s, 14 * s, metal);
        break;
    case 'A': // axe
        p.Line(8 * s, 26 * s, 21 * s, 8 * s, 2.4 * s, wood);
        p.Ellipse(21 * s, 11 * s, 7 * s, 5 * s, metal);
        // The plate's own colour is laid over part of the blade and bites a notch out of it. It is
        // fully opaque, so no metal shines through.
        p.Ellipse(19 * s, 14 * s, 4 * s, 3 * s, WithAlpha(plate, 255));
        break;
    case 'B': // bow and arrow
        // The bow is an arc of radius 12 round (10, 16), made of twelve straight pieces of 0.2
        // radians from -1.2 to 1.2. The string below joins the same two end angles, so a change to
        // one needs the other.
        for (int i = 0; i < 12; ++i) {
            const double a0 = -1.2 + i * 0.2, a1 = a0 + 0.2;
            p.Line(10 * s + 12 * s * std::cos(a0), 16 * s + 12 * s * std::sin(a0), 10 * s + 12 * s * std::cos(a1),
                   16 * s + 12 * s * std::sin(a1), 2.2 * s, wood);
        }
        p.Line(10 * s + 12 * s * std::cos(-1.2), 16 * s + 12 * s * std::sin(-1.2), 10 * s + 12 * s * std::cos(1.2),
               16 * s + 12 * s * std::sin(1.2), 1 * s, {230, 230, 230, 255});
        p.Line(7 * s, 16 * s, 25 * s, 16 * s, 1.4 * s, metal);
        p.Triangle(25 * s, 13 * s, 29 * s, 16 * s, 25 * s, 19 * s, metal);
        break;
    case 'M': // tome
        // Fill takes whole pixels, so the scaled values are cut off: with s = 0.75 the top edge at
        // 5.25 becomes 5.
        p.Fill(static_cast<int>(8 * s), static_cast<int>(7 * s), static_cast<int>(16 * s), static_cast<int>(19 * s),
               metal);
        p.Fill(static_cast<int>(10 * s), static_cast<int>(9 * s), static_cast<int>(13 * s), static_cast<int>(3 * s),
               {240, 230, 200, 255});
        p.Disc(16 * s, 18 * s, 3.5 * s, {255, 240, 150, 255});
        p.Line(8 * s, 7 * s, 8 * s, 26 * s, 2 * s, Shade(metal, 60));
        break;
    case 'T': // staff
        p.Line(11 * s, 27 * s, 20 * s, 10 * s, 2.4 * s, wood);
        p.Disc(21 * s, 8 * s, 5 * s, WithAlpha({255, 250, 200, 255}, 120));
        p.Disc(21 * s, 8 * s, 3 * s, metal);
        break;
    // Any letter not listed above ends up here as well.
    default: // a flask
        p.Disc(16 * s, 19 * s, 7.5 * s, WithAlpha({230, 240, 255, 255}, 220));
        p.Disc(16 * s, 20 * s, 5.5 * s, metal);
        p.Fill(static_cast<int>(13 * s), static_cast<int>(6 * s), static_cast<int>(6 * s), static_cast<int>(7 * s),
               WithAlpha({230, 240, 255, 255}, 220));
        p.Fill(static_cast<int>(13 * s), static_cast<int>(4 * s), static_cast<int>(6 * s), static_cast<int>(3 * s),
               wood);
        break;
    }
    return p;
}

// Kinds of landscape behind a battle.

void Hills(Picture& p, int w, int baseY, int amplitude, double wave, int phase, Rgba colour)
{
    // Each column is filled from the crest to the bottom of the picture, so whatever stands in
    // front has to be drawn later.
    for (int x = 0; x < w; ++x) {
        // A larger wave gives longer hills, about 6.28 * wave pixels for the main swell, and phase
        // shifts them sideways. wave must not be 0.
        const double t = x / wave + phase;
        // The weights 0.6 and 0.4 add up to 1, so the crest stays within amplitude of baseY. The
        // second sine runs at 2.3 times the speed, which keeps the hills from looking regular.
        const int top = baseY - static_cast<int>(amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(t * 2.3 + 1.0)));
        p.Fill(x, top, 1, p.Height() - top, colour);
    }
}

// A trunk under two tiers of leaves, standing on groundY. The upper tier ends at 1.15 times
// height, so the tree is taller than the number passed: 100 gives a trunk of 10 x 35 and a tip 115
// above the ground. The lower tier starts at 0.3 while the trunk reaches 0.35, which hides the
// joint.
void Tree(Picture& p, double x, double groundY, double height, Rgba leaves)
{
    p.Fill(static_cast<int>(x - height * 0.05), static_cast<int>(groundY - height * 0.35),
           std::max(2, static_cast<int>(height * 0.1)), static_cast<int>(height * 0.35), {80, 56, 36, 255});
    p.Triangle(x - height * 0.3, groundY - height * 0.3, x + height * 0.3, groundY - height * 0.3, x, groundY - height,
               leaves);
    p.Triangle(x - height * 0.24, groundY - height * 0.55, x + height * 0.24, groundY - height * 0.55, x,
               groundY - height * 1.15, Shade(leaves, 115));
}

// A triangle of rock with its right side darkened from the tip down. The snow is drawn last to
// cover the shading. Its corners lie on the slopes because, at 0.76 of the height, 0.24 of the
// half width is left on each side, which is 0.12 of the width; the two factors have to change
// together.
void Peak(Picture& p, double x, double baseY, double width, double height, Rgba rock, bool snow)
{
    p.Triangle(x - width / 2, baseY, x + width / 2, baseY, x, baseY - height, rock);
    p.Triangle(x, baseY - height, x + width / 2, baseY, x + width * 0.1, baseY, Shade(rock, 80));
    if (snow)
        p.Triangle(x - width * 0.12, baseY - height * 0.76, x + width * 0.12, baseY - height * 0.76, x, baseY - height,
                   {240, 244, 250, 255});
}

// A landscape of w x h with its horizon at 55 % of the height: sky, far
// hills, the ground the fighters stand on, and what the kind of land shows.
Picture Landscape(int w, int h, Land land, int seed)
{
    Picture p(w, h, kBlack);
    const int horizon = h * 55 / 100;
    // These colours are green land by day. The switch replaces only what differs, so Plains and
    // Bridge keep them all and Forest keeps the sky.
    Rgba skyTop{110, 160, 220, 255}, skyLow{200, 225, 240, 255}, far{120, 150, 170, 255};
    Rgba groundTop{110, 170, 80, 255}, groundLow{70, 120, 50, 255};
    switch (land) {
    case Land::Forest: groundTop = {70, 130, 60, 255}, groundLow = {40, 90, 40, 255}, far = {60, 100, 80, 255}; break;
    case Land::Mountain: groundTop = {140, 130, 100, 255}, groundLow = {100, 90, 70, 255}; break;
    case Land::Snow:
        skyTop = {150, 170, 200, 255}, skyLow = {225, 230, 240, 255}, far = {180, 190, 210, 255};
        groundTop = {235, 240, 248, 255}, groundLow = {190, 200, 215, 255};
        break;
    case Land::Desert:
        skyTop = {100, 150, 210, 255}, skyLow = {240, 220, 180, 255}, far = {210, 180, 130, 255};
        groundTop = {230, 200, 140, 255}, groundLow = {190, 160, 100, 255};
        break;
    case Land::Waste:
        skyTop = {120, 110, 110, 255}, skyLow = {210, 180, 150, 255}, far = {130, 110, 100, 255};
        groundTop = {150, 130, 100, 255}, groundLow = {100, 85, 70, 255};
        break;
    case Land::Night:
        skyTop = {10, 14, 40, 255}, skyLow = {50, 60, 110, 255}, far = {30, 40, 60, 255};
        groundTop = {50, 70, 60, 255}, groundLow = {25, 35, 30, 255};
        break;
    case Land::Dark:
        skyTop = {30, 20, 40, 255}, skyLow = {90, 60, 80, 255}, far = {50, 40, 60, 255};
        groundTop = {80, 70, 80, 255}, groundLow = {40, 35, 45, 255};
        break;
    case Land::Ruins: groundTop = {150, 150, 130, 255}, groundLow = {100, 100, 90, 255}; break;
    case Land::Valley: far = {100, 140, 120, 255}; break;
    default: break;
    }
    p.VerticalGradient(0, 0, w, horizon, skyTop, skyLow);
    // The indoor kinds paint over the sky and return early. None of the outdoor steps run for
    // them, and seed has no effect.
    if (land == Land::Hall || land == Land::Arena) {
        // Inside: a stone wall with pillars, a floor (the arena's of sand).
        const Rgba stone = land == Land::Hall ? Rgba{120, 110, 130, 255} : Rgba{150, 120, 90, 255};
        p.VerticalGradient(0, 0, w, horizon, Shade(stone, 70), stone);
        for (int x = 40; x < w; x += 160) {
            p.VerticalGradient(x, 0, 36, horizon, Shade(stone, 130), Shade(stone, 95));
            // The pillars are 36 wide and 160 apart, so x + 98 is the middle of the gap between
            // two of them.
            if (land == Land::Arena) p.Ellipse(x + 98, horizon * 0.55, 34, 46, Shade(stone, 45));
        }
        if (land == Land::Hall) {
            for (int x = 118; x < w; x += 160) {
                p.Fill(x, 30, 4, horizon / 2, {180, 150, 60, 255});
                // The cloth starts at the row where its rod ends and reaches 14 pixels past it on
                // both sides.
                p.Fill(x - 14, 30 + horizon / 2, 32, 40, {150, 40, 50, 255}); // banners on the wall
            }
        }
        const Rgba floorTop = land == Land::Hall ? Rgba{150, 60, 60, 255} : Rgba{220, 190, 140, 255};
        p.VerticalGradient(0, horizon, w, h - horizon, floorTop, Shade(floorTop, 70));
        if (land == Land::Hall) p.Fill(0, horizon, w, 4, {210, 170, 70, 255});
        return p;
    }
    if (land == Land::Night || land == Land::Dark) {
        // One star for every 8 pixels of width, 80 for 640. Scaling 0 .. 999 by w / 1000 keeps sx
        // below w and sy above the horizon.
        for (int i = 0; i < w / 8; ++i) {
            const int sx = Scatter(i, seed) * w / 1000, sy = Scatter(seed, i) * horizon / 1000;
            p.Blend(sx, sy, WithAlpha(kWhite, 120 + Scatter(i, i) % 120));
        }
        p.Disc(w * 0.8, horizon * 0.3, 22, {240, 236, 210, 255});
        // A second disc in the colour of the upper sky covers most of the moon, 9 to the right and
        // 5 up, and leaves a crescent at the lower left.
        p.Disc(w * 0.8 + 9, horizon * 0.3 - 5, 19, skyTop);
    } else {
        for (int i = 0; i < 5; ++i) { // clouds
            const double cx = (Scatter(i, seed) * w) / 1000.0, cy = 20 + Scatter(seed, i) % 60;
            // Four ellipses 22 apart with a half width of 30 overlap into one cloud. A cloud that
            // starts near the right edge runs out of the picture.
            for (int k = 0; k < 4; ++k) p.Ellipse(cx + k * 22, cy + (k % 2) * 6, 30, 12, WithAlpha(kWhite, 90));
        }
    }
    if (land == Land::Mountain || land == Land::Snow) {
        // The peaks stand 10 rows below the horizon, so the ground drawn later hides their feet.
        // For w = 640 they are about 107 apart and 260 wide, which makes them overlap into a
        // range.
        for (int i = 0; i < 7; ++i)
            Peak(p, i * w / 6.0 + Scatter(i, seed) % 80, horizon + 10, 260, 110 + Scatter(seed, i) % 60, far, true);
    } else {
        // With its base 18 above the horizon and a swing of 16, this line of hills stays above the
        // horizon everywhere.
        Hills(p, w, horizon - 18, 16, 90.0, seed, far);
    }
    Hills(p, w, horizon, 6, 50.0, seed + 2, Shade(groundTop, 85));
    // The hills reach to the bottom of the picture, and the ground now covers them from the
    // horizon down, so only their crests remain.
    p.VerticalGradient(0, horizon, w, h - horizon, groundTop, groundLow);
    // Tufts and stones on the ground, a little denser toward the viewer.
    for (int i = 0; i < w / 6; ++i) {
        // The seed is moved by 7 so that the tufts do not repeat the pattern of the clouds or
        // stars.
        const int gx = Scatter(i, seed + 7) * w / 1000;
        // For h = 480 the horizon is at 264, so the rows run from 272 to 479.
        const int gy = horizon + 8 + Scatter(seed + 7, i) * (h - horizon - 8) / 1000;
        p.BlendRect(gx, gy, 3 + i % 4, 2, WithAlpha(Shade(groundTop, 70), 140));
    }
    switch (land) {
    case Land::Forest:
        // Eighteen trees over 17 gaps put the first and the last right on the picture's edges.
        for (int i = 0; i < 18; ++i) Tree(p, i * w / 17.0, horizon + 4, 90 + Scatter(i, seed) % 50, {40, 96, 50, 255});
        break;
    case Land::Valley:
    case Land::Plains:
        for (int i = 0; i < 4; ++i)
            Tree(p, (Scatter(i, seed + 3) * w) / 1000.0, horizon + 2, 50 + Scatter(seed, i + 3) % 20,
                 {60, 120, 60, 255});
        break;
    case Land::Bridge:
        // The water replaces the ground along with its tufts. The deck then takes 70 rows from h -
        // 110, which leaves 40 rows of water in front of it.
        p.VerticalGradient(0, horizon, w, h - horizon, {70, 120, 190, 255}, {40, 80, 150, 255});
        p.VerticalGradient(0, h - 110, w, 70, {150, 110, 70, 255}, {110, 80, 50, 255});
        for (int x = 0; x < w; x += 40) p.Fill(x, h - 110, 3, 70, {90, 60, 40, 255});
        break;
    case Land::Desert:
        for (int i = 0; i < 6; ++i)
            p.Ellipse(i * w / 5.0, horizon + 30 + Scatter(i, seed) % 40, 140, 20, Shade(groundTop, 92));
        break;
    case Land::Ruins:
        for (int i = 0; i < 5; ++i) {
            // The columns end 60 to 119 rows above the horizon, but their height is worked out
            // from top, so all stand on the same row, horizon + 10.
            const int x = 60 + i * w / 5, top = horizon - 60 - Scatter(i, seed) % 60;
            p.VerticalGradient(x, top, 26, horizon + 10 - top, {190, 185, 170, 255}, {130, 125, 115, 255});
        }
        break;
    default: break;
    }
    return p;
}

// A full-screen backdrop of a shop or a house: a plank wall, shelves and a
// counter (the shop's wares, or a window and a hearth in a house).
Picture Interior(int kind)
{
    Picture p(640, 480, kBlack);
    const Rgba wood{120, 84, 52, 255};
    p.VerticalGradient(0, 0, 640, 480, Shade(wood, 90), Shade(wood, 50));
    for (int x = 0; x < 640; x += 48) p.BlendRect(x, 0, 2, 480, WithAlpha(kBlack, 60));
    p.Fill(0, 360, 640, 120, Shade(wood, 60)); // the floor
    // The house returns from inside this block, so it gets neither shelves nor the counter. Kind 0
    // fills the shelves with jars and any other value with weapons.
    if (kind == 1) {                           // a house: a window and a hearth
        p.VerticalGradient(420, 70, 150, 120, {140, 190, 230, 255}, {210, 230, 240, 255});
        p.Frame(416, 66, 158, 128, 6, Shade(wood, 60));
        p.Fill(491, 66, 6, 128, Shade(wood, 60));
        // The stones and the dark opening both end at row 360, where the floor begins.
        p.Fill(60, 220, 200, 140, {110, 100, 95, 255});
        p.Fill(90, 260, 140, 100, {30, 20, 20, 255});
        p.Ellipse(160, 340, 40, 24, {240, 150, 60, 255});
        p.Ellipse(160, 336, 22, 16, {255, 220, 120, 255});
        return p;
    }
    for (int shelf = 0; shelf < 3; ++shelf) {
        // The boards are 80 apart and 8 thick, which leaves 72 rows between them; the tallest
        // ware, the axe, needs 62.
        const int y = 90 + shelf * 80;
        p.Fill(200, y, 420, 8, Shade(wood, 130));
        for (int i = 0; i < 9; ++i) {
            const double x = 225 + i * 45;
            if (kind == 0) { // jars and flasks
                const Rgba glass[] = {
                    {90, 160, 220, 255}, {200, 80, 80, 255}, {110, 190, 110, 255}, {220, 200, 90, 255}};
                // Adding the shelf number shifts the colours by one on each shelf, so equal jars
                // do not stand right above each other.
                p.Ellipse(x, y - 16, 12, 15, glass[(i + shelf) % 4]);
                p.Fill(static_cast<int>(x) - 4, y - 40, 8, 10, {150, 110, 70, 255});
            } else { // blades and axes on the rack
                const Rgba metal{200, 205, 215, 255};
                if ((i + shelf) % 2 == 0) {
                    p.Line(x, y - 6, x, y - 60, 4, metal);
                    p.Line(x - 9, y - 16, x + 9, y - 16, 3, {190, 160, 70, 255});
                } else {
                    p.Line(x, y - 4, x, y - 62, 3, {130, 86, 46, 255});
                    p.Ellipse(x + 8, y - 52, 10, 8, metal);
                }
            }
        }
    }
    // The counter comes last and spans rows 330 to 369, so it hides the edge between wall and
    // floor at 360.
    p.VerticalGradient(0, 330, 640, 40, Shade(wood, 140), Shade(wood, 100)); // the counter
    return p;
}

// The screen behind the save and load slots: a quiet study by lamplight.
Picture StudyBackdrop()
{
    Picture p(640, 480, kBlack);
    p.VerticalGradient(0, 0, 640, 480, {26, 60, 70, 255}, {8, 20, 28, 255});
    // Fifteen very faint discs round one point add up to a glow that is strongest at (320, 150).
    for (int r = 300; r > 0; r -= 20) p.Disc(320, 150, r, WithAlpha({120, 200, 200, 255}, 6));
    for (int x = 0; x < 640; x += 80) p.BlendRect(x, 0, 1, 480, WithAlpha(kWhite, 14));
    p.Frame(12, 12, 616, 456, 2, WithAlpha({150, 210, 210, 255}, 90));
    p.Frame(18, 18, 604, 444, 1, WithAlpha({150, 210, 210, 255}, 60));
    return p;
}

// The night sky behind the chapter records.
Picture NightSky()
{
    // The seed is fixed, so the stars are the same each time. The lower part holds the hills and
    // the ground of a landscape.
    Picture p = Landscape(640, 480, Land::Night, 11);
    return p;
}

// A land map on old paper, for the world map.
Picture WorldMap(int w, int h)
{
    Picture p(w, h, kBlack);
    p.VerticalGradient(0, 0, w, h, {220, 200, 160, 255}, {190, 165, 120, 255});
    // Sizes are given for a map 640 wide and scaled by the width alone, while positions follow
    // both sides.
    const double k = w / 640.0;
    p.Ellipse(w * 0.5, h * 0.5, w * 0.44, h * 0.4, {90, 130, 170, 255}); // the inland sea's basin
    // Seven overlapping patches of land are laid over the sea from left to right, at three heights
    // in turn. Their radii vary by Scatter, so the coast looks uneven but stays the same from run
    // to run.
    for (int i = 0; i < 7; ++i)
        p.Ellipse(w * (0.2 + 0.1 * i), h * (0.3 + 0.06 * (i % 3)), (70 + Scatter(i, 1) % 50) * k,
                  (40 + Scatter(1, i) % 40) * k, {110, 150, 90, 255});
    for (int i = 0; i < 5; ++i) Peak(p, w * (0.3 + 0.1 * i), h * 0.45, 40 * k, 30 * k, {130, 110, 80, 255}, false);
    p.Frame(0, 0, w, h, std::max(2, static_cast<int>(8 * k)), {120, 90, 60, 255});
    return p;
}

// A phase banner, 640 x 80, without words: a band in the side's colour with
// an emblem in the middle (the player's shield, the enemy's crossed axes,
// the clear's star in a wreath).
Picture Banner(Rgba colour, int emblem)
{
    Picture p(640, 80, kClear);
    for (int x = 0; x < 640; ++x) {
        // Both ends fade out over 8 pixels: x = 0 gives 0, x = 4 gives 128, and from x = 8 the
        // limit of 255 holds. Scaled by 220 / 255, the alpha at x = 4 is 110 and in the middle
        // 220. The band is drawn column by column because each column needs its own alpha.
        const int fade = std::min({255, x * 32, (639 - x) * 32});
        p.VerticalGradient(x, 8, 1, 64, WithAlpha(Shade(colour, 130), fade * 220 / 255),
                           WithAlpha(Shade(colour, 60), fade * 220 / 255));
    }
    const Rgba gold{240, 210, 110, 255};
    for (int x = 40; x < 600; ++x) {
        p.Set(x, 10, gold);
        p.Set(x, 69, gold);
    }
    for (int x = 60; x < 600; x += 40) {
        // The lozenges at 260, 300, 340 and 380 are left out to make room for the emblem's disc,
        // which spans 286 to 354.
        if (x > 250 && x < 390) continue;
        // Two triangles on a shared base, one up and one down, make a lozenge of 16 x 16.
        p.Triangle(x, 40, x + 8, 32, x + 16, 40, WithAlpha(gold, 200));
        p.Triangle(x, 40, x + 8, 48, x + 16, 40, WithAlpha(gold, 200));
    }
    // The darker disc is 3 pixels larger than the next one and remains as its rim.
    p.Disc(320, 40, 34, Shade(colour, 45));
    p.Disc(320, 40, 31, Shade(colour, 95));
    switch (emblem) {
    case 0: // a shield with a sword
        p.Triangle(300, 22, 340, 22, 320, 64, gold);
        p.Fill(300, 18, 40, 8, gold);
        p.Line(320, 14, 320, 58, 4, {235, 240, 250, 255});
        p.Line(310, 24, 330, 24, 4, {120, 80, 40, 255});
        break;
    case 1: // crossed axes
        p.Line(302, 62, 338, 18, 4, {150, 100, 60, 255});
        p.Line(338, 62, 302, 18, 4, {150, 100, 60, 255});
        p.Ellipse(334, 22, 10, 8, {220, 220, 230, 255});
        p.Ellipse(306, 22, 10, 8, {220, 220, 230, 255});
        break;
    default: // a star in a wreath
        // One triangle points up and one down, which together give a star of six points.
        p.Triangle(320, 14, 334, 50, 306, 50, gold);
        p.Triangle(320, 62, 304, 28, 336, 28, gold);
        for (int i = 0; i < 9; ++i) {
            // The angles run from 2.4 to 3.84, down the left side of the disc. The second ellipse
            // turns the sign of the cosine and so mirrors each leaf to the right.
            const double a = 2.4 + i * 0.18;
            p.Ellipse(320 + 28 * std::cos(a), 40 + 28 * std::sin(a), 5, 3, {120, 190, 90, 255});
            p.Ellipse(320 - 28 * std::cos(a), 40 + 28 * std::sin(a), 5, 3, {120, 190, 90, 255});
        }
        break;
    }
    return p;
}

// Rising gold chevrons with sparks: the level-up sign (240 x 48), or a crown
// for the class change.
Picture RisingSign(bool crown)
{
    Picture p(240, 48, kClear);
    const Rgba gold{255, 226, 110, 255}, edge{120, 80, 20, 230};
    if (crown) {
        // Each dark shape comes before a slightly smaller gold one, so that a thin dark edge is
        // left round the crown.
        p.Fill(92, 30, 56, 12, edge);
        p.Fill(94, 31, 52, 10, gold);
        for (int i = 0; i < 3; ++i) {
            p.Triangle(92 + i * 20, 31, 108 + i * 20, 31, 100 + i * 20, 6, edge);
            p.Triangle(95 + i * 20, 31, 105 + i * 20, 31, 100 + i * 20, 10, gold);
            p.Disc(100 + i * 20, 8, 3, {255, 120, 120, 255});
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            const double x = 90 + i * 30;
            // Both dark strokes are drawn before the gold ones. Otherwise the edge of the right
            // stroke would cut through the gold of the left one at the tip.
            p.Line(x - 12, 34, x, 14, 7, edge);
            p.Line(x, 14, x + 12, 34, 7, edge);
            p.Line(x - 12, 34, x, 14, 4, gold);
            p.Line(x, 14, x + 12, 34, 4, gold);
        }
    }
    for (int i = 0; i < 8; ++i) {
        // The remainder scatters the sparks without chance: y runs 10, 23, 36, 21 and so on,
        // between 10 and 36. With arms of 4 pixels they stay inside the 48 rows.
        const double x = 30 + i * 26 + (i % 2) * 6, y = 10 + (i * 13) % 28;
        p.Line(x - 4, y, x + 4, y, 1.5, WithAlpha(kWhite, 220));
        p.Line(x, y - 4, x, y + 4, 1.5, WithAlpha(kWhite, 220));
    }
    return p;
}

// A missed blow: a pale sweep of the air (96 x 32).
Picture MissSign()
{
    Picture p(96, 32, kClear);
    for (int i = 0; i < 16; ++i) {
        // The arc's centre lies below the picture at row 40, and these angles have a negative
        // sine, so the sweep bends upward and peaks near row 10. From left to right the pieces
        // widen from 2 to 7.25 and their alpha grows from 60 to 210.
        const double a0 = 3.6 + i * 0.11, a1 = a0 + 0.11;
        p.Line(48 + 40 * std::cos(a0), 40 + 30 * std::sin(a0), 48 + 40 * std::cos(a1), 40 + 30 * std::sin(a1),
               2 + i * 0.35, WithAlpha({220, 230, 255, 255}, 60 + i * 10));
    }
    for (int i = 0; i < 3; ++i) p.Line(10 + i * 6, 12 + i * 7, 26 + i * 6, 12 + i * 7, 1.5, WithAlpha(kWhite, 160));
    return p;
}

// A blow that did nothing: a shield with a spark glancing off (128 x 32).
Picture GuardSign()
{
    Picture p(128, 32, kClear);
    const Rgba steel{200, 205, 220, 255};
    // The dark shield is drawn first and the lighter one inside it, which leaves a rim.
    p.Triangle(50, 4, 78, 4, 64, 30, Shade(steel, 60));
    p.Triangle(53, 6, 75, 6, 64, 27, steel);
    for (int i = 0; i < 6; ++i) {
        // The six rays fan from -0.9 to 0.9 radians, so they all point right, away from the
        // shield.
        const double a = -0.9 + i * 0.36;
        p.Line(86, 12, 86 + 14 * std::cos(a), 12 + 14 * std::sin(a), 1.5, WithAlpha({255, 240, 160, 255}, 220));
    }
    return p;
}

// A portrait of 160 x 160 (see Face).
Picture Portrait(Rgba colour, int look) { return Face(Shade(colour, 80), Shade(colour, 120), look); }

// Takes the features one by one and can therefore give a beard, which the version with a number
// cannot. A single colour serves for both parts: darkened for the ground and lightened for the
// clothes, so that the figure stands out.
Picture Portrait(Rgba colour, const FaceLook& look) { return Face(Shade(colour, 80), Shade(colour, 120), look); }

} // namespace art
