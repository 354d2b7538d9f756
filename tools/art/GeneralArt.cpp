// The art's general images 100001-100184 and their English twins.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "GameName.h"
#include "Shapes.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"

namespace art {

std::string ImageName(int id)
{
    switch (id) {
#define TAVRIN_ART_NAME(name, value) \
    case value: return #name;
        // Expands the id list into one case per entry, so a new entry there is named here without
        // further work. Two entries with the same value would not compile, as case labels must
        // differ.
        TAVRIN_IMAGE_IDS(TAVRIN_ART_NAME)
#undef TAVRIN_ART_NAME
    default: return "IMAGE";
    }
}

// A plain labelled rectangle: fill, frame, name and id.

struct Palette {
    // Alpha 220 lets a little of the scene show through, unlike the opaque command window below.
    static constexpr Rgba kWindow{24, 40, 96, 220};
    // Menu and settings windows: opaque, so that nothing behind them
    // competes with their rows.
    static constexpr Rgba kCommandWindow{24, 40, 96, 255};
    static constexpr Rgba kWindowBorder{200, 210, 255, 255};
    static constexpr Rgba kLabel{70, 70, 110, 255};
};

// The battle frame: drawn stretched over (-14, 25)-(654, 420) above the
// 640 x 330 battle window at (0, 75), so its clear middle is the part of the
// picture that lands on that window.
Picture BattleFrame()
{
    // The opening worked back through the stretch. Across, 640 pixels cover 668, so 13 lands at
    // about -0.4 and 627 at about 640.4. Down, 480 cover 395, so 60 lands at about 74.4 and 462 at
    // about 405.2, close to the window's 75 and 405. If the drawn rectangle changes, these four
    // must be worked out again.
    constexpr int left = 13, top = 60, right = 627, bottom = 462;
    Picture p(640, 480, kClear);
    // Four bands surround the opening and leave it clear. The two gradients meet the side fills in
    // the same dark colour, so no seam shows at the corners.
    p.VerticalGradient(0, 0, 640, top, {30, 30, 60, 255}, {15, 15, 35, 255});
    p.VerticalGradient(0, bottom, 640, 480 - bottom, {15, 15, 35, 255}, {30, 30, 60, 255});
    p.Fill(0, top, left, bottom - top, {15, 15, 35, 255});
    p.Fill(right, top, 640 - right, bottom - top, {15, 15, 35, 255});
    // Frame draws inwards, so the rectangle is widened by the line's thickness of 3 on each side;
    // the line then ends exactly where the opening begins.
    p.Frame(left - 3, top - 3, right - left + 6, bottom - top + 6, 3, {200, 200, 230, 255});
    return p;
}

// A cut-in sheet: 5 x 25 cells of 130 x 41, each a band of speed lines that
// sweep across as the cells advance (the strike stretches a cell over a
// quarter or the whole of its picture).
Picture CutInSheet(Rgba tint)
{
    // The sheet comes to 650 x 1025 pixels and 125 cells. Whatever cuts it up has to use the same
    // counts and cell size.
    constexpr int columns = 5, rows = 25, cw = 130, ch = 41;
    Picture p(columns * cw, rows * ch, kClear);
    for (int index = 0; index < columns * rows; ++index) {
        // Cells run left to right, then down: index 11 starts at x 130, y 82.
        const int x0 = (index % columns) * cw, y0 = (index / columns) * ch;
        for (int line = 0; line < 9; ++line) {
            // A fixed scatter of rows and lengths, shifted by the cell index.
            const int y = (line * 17 + 5) % ch;
            // Lengths stay within 30-89, so that the lines do not all look alike.
            const int length = 30 + (line * 37) % 60;
            const int start = ((line * 53) + index * 11) % (cw + length) - length;
            // Trims the line to its own cell. Blend clips only to the whole sheet, so without this
            // the line would run into the neighbouring cell.
            for (int x = std::max(0, start); x < std::min(cw, start + length); ++x) {
                // Transparent at the left end and strongest at the right, which makes the right
                // end the head of the moving line: halfway along a line of 30 it is 127.
                const int fade = 255 * (x - start) / length;
                p.Blend(x0 + x, y0 + y, WithAlpha(tint, fade));
                // A fainter second row thickens the line. The scatter above gives rows up to 39,
                // so this one reaches at most 40, the cell's last; other constants could spill
                // into the cell below.
                p.Blend(x0 + x, y0 + y + 1, WithAlpha(tint, fade / 2));
            }
        }
        // A glow through the middle of the band.
        for (int y = 0; y < ch; ++y) {
            // Strongest at 57 on rows 20 and 21, then 6 less per row outwards, reaching 3 on rows
            // 11 and 30 and nothing beyond. It is blended after the lines, so it tints them as
            // well.
            const int a = std::max(0, 60 - std::abs(2 * y - ch) * 3);
            if (a > 0) p.BlendRect(x0, y0 + y, cw, 1, WithAlpha(tint, a));
        }
    }
    return p;
}

// Draws the picture for one id and returns it; saving is left to MakeGeneralImages. The item icons
// form a run of ids and are worked out by offset first, the rest go through the switch, and an id
// with no case ends as a plain panel instead of an error. From the context it takes just the font.
Picture GeneralImage(Context& c, int id)
{
    Font& f = c.font;
    const std::string name = ImageName(id);
    const std::string idText = std::to_string(id);
    // MarkerModels passes the same three colours to CellOverlay for models 33287, 33288 and 33293,
    // so change them in both places to keep the flat and the modelled panels alike.
    constexpr Rgba blue{40, 110, 230, 255}, red{220, 50, 40, 255}, green{40, 190, 80, 255};

    // Weapon and item icons.
    if (id >= IDB_KEN && id <= IDB_OTHER_ITEM) {
        // Pictograms: sword, lance, axe and bow (plain, iron, steel, silver,
        // and a sword of its own), tome, staff and a flask.
        static const char kinds[] = "SSSSSLLLLAAAABBBBMTI";
        // One letter per id, in id order. There are twenty letters, so the range tested above must
        // not span more than twenty ids, and a new icon inside it needs its letter at the same
        // position.
        const char kind = kinds[id - IDB_KEN];
        // The colour for swords, which have no override below.
        Rgba plate{70, 70, 90, 255};
        if (kind == 'L') plate = {60, 80, 120, 255};
        if (kind == 'A') plate = {110, 70, 50, 255};
        if (kind == 'B') plate = {50, 100, 60, 255};
        if (kind == 'M') plate = {90, 50, 130, 255};
        if (kind == 'T') plate = {130, 120, 70, 255};
        if (kind == 'I') plate = {140, 110, 40, 255};
        static const Rgba metals[] = {{190, 190, 200, 255},
                                      {170, 175, 185, 255},
                                      {150, 190, 220, 255},
                                      {240, 245, 255, 255},
                                      {240, 200, 120, 255}};
        // The first five icons take the metals in order, the fifth metal being for the fifth sword
        // alone. After them the first four repeat for each kind: offset 11 is an axe with (11 - 5)
        // % 4 = 2, the third metal.
        Rgba metal = metals[(id - IDB_KEN) < 5 ? id - IDB_KEN : (id - IDB_KEN - 5) % 4];
        // The last three kinds are not metal, so their colours replace whatever the cycle picked.
        if (kind == 'M') metal = {150, 80, 200, 255};
        if (kind == 'T') metal = {255, 240, 170, 255};
        if (kind == 'I') metal = {120, 200, 120, 255};
        return ItemPicture(32, plate, metal, kind);
    }

    // Named ids and bare numbers share this switch. A number that is also the value of a named
    // case would be a duplicate label and stop the build.
    switch (id) {
    case IDB_MESSAGEWAKU: return Window(600, 120, Palette::kWindow, Palette::kWindowBorder);
    case IDB_KORVEN_MAP: return WorldMap(640, 480);
    case IDB_PNG_ALERT1:
    case IDB_PNG_ALERT2: {
        // A dark flash over the battle.
        Picture p(1040, 330, kClear);
        // Translucent from 170 to 200, so the battle stays visible beneath the flash.
        p.VerticalGradient(0, 0, 1040, 330, {80, 20, 90, 170}, {20, 0, 40, 200});
        return p;
    }
    case IDB_TITLE_BACK:
        return Backdrop(f, 640, 480, {30, 30, 80, 255}, {120, 60, 40, 255}, "", U8(TAVRIN_JAPANESE_NAME_U8));
    case IDB_CURSOR_IMG: return CursorFrame(64, {255, 230, 60, 255});
    case IDB_MOVEMASU_IMG: return CellOverlay(blue);
    case IDB_ATTACKMASU_IMG: return CellOverlay(red);
    case IDB_CHIRYOUMASU_IMG: return CellOverlay(green);
    case IDB_KOMMAND_WAKU: return Window(96, 96, Palette::kCommandWindow, Palette::kWindowBorder);
    case IDB_FINGER_ICON: return Finger(32, 24);
    case 100011: return Banner({170, 40, 36, 255}, 1);
    case 100012: return Banner({40, 76, 180, 255}, 0);
    case 100013: return Banner({170, 130, 40, 255}, 2);
    case IDB_SENTAKU_WAKU: {
        Picture p(128, 25, WithAlpha({120, 160, 255, 255}, 150));
        // Frame overwrites, so the border has exactly alpha 200 instead of adding to the 150 of
        // the fill.
        p.Frame(0, 0, 128, 25, 1, WithAlpha(kWhite, 200));
        return p;
    }
    case IDB_KUMO_IMG: {
        Picture p(256, 128, kClear);
        // The discs are 30 apart with a radius of 34, so neighbours overlap and the cloud thickens
        // there: one layer has alpha 110, two have 172.
        for (int i = 0; i < 6; ++i) p.Disc(50 + i * 30, 64 + (i % 2) * 10, 34, WithAlpha(kWhite, 110));
        return p;
    }
    case IDB_HEADER_IMG: {
        Picture p(256, 40, kClear);
        p.VerticalGradient(0, 0, 256, 40, {90, 40, 40, 230}, {40, 10, 10, 230});
        p.Frame(0, 0, 256, 40, 1, {255, 200, 200, 255});
        return p;
    }
    case IDB_NUMBER_IMG: return Digits(f, 10, 20, kWhite);
    case IDB_NUMBER_IMG_R: return Digits(f, 10, 20, {255, 0, 0, 255});
    case IDB_NUMBER_IMG_G: return Digits(f, 10, 20, {0, 255, 0, 255});
    case IDB_NUMBER_IMG_B: return Digits(f, 10, 20, {0, 0, 255, 255});
    case IDB_NUMBER_IMG_BLACK: return Digits(f, 10, 20, kBlack);
    case IDB_NUMBER2_IMG: return Digits(f, 16, 24, kWhite);
    case IDB_NUMBER2_IMG_R: return Digits(f, 16, 24, {255, 0, 0, 255});
    case IDB_NUMBER2_IMG_G: return Digits(f, 16, 24, {0, 255, 0, 255});
    case IDB_NUMBER2_IMG_B: return Digits(f, 16, 24, {0, 0, 255, 255});
    case IDB_NUMBER2_IMG_BLACK: return Digits(f, 16, 24, kBlack);
    case IDB_UNITLIST_WAKU:
    case IDB_UNITLIST_WAKU2: return Window(620, 400, Palette::kWindow, Palette::kWindowBorder);
    case IDB_STATUS_WAKU: return Window(240, 100, Palette::kWindow, Palette::kWindowBorder);
    case IDB_BATTLE_STATUS: return Window(210, 230, {20, 20, 40, 200}, {180, 180, 220, 255});
    case IDB_BATTLE_STATUS_WAKU: {
        Picture p(210, 230, kClear);
        p.Frame(0, 0, 210, 230, 3, {220, 200, 140, 255});
        return p;
    }
    // Bars that the scripts stretch: the empty HP bar, the filled HP bar and
    // the filled experience bar.
    case IDB_HPBAR: return Bar(200, 20, {170, 40, 40, 255});
    case IDB_HPBAR2: return Bar(200, 20, {70, 210, 70, 255});
    case IDB_EX_SKIN: return Bar(200, 20, {240, 200, 60, 255});
    case IDB_HPBAR3: return Window(240, 60, Palette::kWindow, Palette::kWindowBorder);
    case IDB_LEVELUP_WAKU:
    case IDB_LEVELUP_WAKU2: return Window(400, 300, Palette::kWindow, Palette::kWindowBorder);
    case IDB_LEVELUP: return RisingSign(false);
    case IDB_LEVELUP_LETTER: return TextImage(f, 48, 24, "+1", {255, 240, 120, 255});
    case IDB_MISS: return MissSign();
    case IDB_NODAMAGE: return GuardSign();
    case IDB_TOUMEI_IMG: return Shimmer(192);
    case IDB_BATTLE_BLUE: return Window(320, 75, {30, 60, 160, 230}, {160, 190, 255, 255});
    case IDB_BATTLE_RED: return Window(320, 75, {160, 40, 30, 230}, {255, 180, 160, 255});
    case IDB_EQUIP: {
        Picture p(35, 40, kClear);
        p.Frame(0, 0, 35, 40, 2, {255, 220, 80, 255});
        // The box ends at row 38, just inside the two-pixel frame, and the outline keeps the
        // letter readable over the icon it marks.
        f.DrawCentred(p, 0, 22, 35, 16, "E", 14, {255, 220, 80, 255}, true);
        return p;
    }
    case IDB_NAMEWAKU: return Window(160, 36, Palette::kWindow, Palette::kWindowBorder);
    case IDB_BACK_SAVELOAD: return StudyBackdrop();
    case IDB_ALPHA: return Picture(64, 64, WithAlpha(kBlack, 128));
    case IDB_STAR: {
        Picture p(32, 32, kClear);
        // Two opposed triangles make a six-pointed star. The colour is opaque, so their overlap
        // does not show.
        p.Triangle(16, 1, 30, 24, 2, 24, {255, 240, 120, 255});
        p.Triangle(16, 31, 2, 8, 30, 8, {255, 240, 120, 255});
        return p;
    }
    case IDB_LIGHT:
    case IDB_PARTICLE: {
        Picture p(64, 64, kClear);
        // Fifteen discs lie on top of each other, so alpha builds up towards the centre: 20 at the
        // rim, 38 one step in, and so on. A higher alpha per disc would flatten the glow.
        for (int r = 30; r > 0; r -= 2) p.Disc(32, 32, r, WithAlpha(kWhite, 20));
        return p;
    }
    case IDB_SAISHOKARA: return MenuEntry(f, U8(u8"最初から"));
    case IDB_TUDUKIKARA: return MenuEntry(f, U8(u8"続きから"));
    case IDB_SAIKAISURU: return MenuEntry(f, U8(u8"再開する"));
    case IDB_SHURYOU: return MenuEntry(f, U8(u8"終了"));
    case IDB_TITLE_LOGO: return TextImage(f, 480, 96, U8(TAVRIN_JAPANESE_NAME_U8), {255, 230, 160, 255});
    case IDB_CHUUIJIKOU: {
        // The notice: a plain dark page with a warning sign.
        Picture p(640, 480, kBlack);
        p.VerticalGradient(0, 0, 640, 480, {40, 40, 40, 255}, {10, 10, 10, 255});
        p.Triangle(320, 40, 360, 110, 280, 110, {230, 190, 60, 255});
        p.Line(320, 62, 320, 88, 6, kBlack);
        p.Disc(320, 99, 4, kBlack);
        return p;
    }
    case IDB_SHOURIWAKU: return Window(200, 60, Palette::kWindow, Palette::kWindowBorder);
    case IDB_KING:
    case IDB_WOMAN:
    case IDB_MAN:
    case IDB_SHOPPERSON:
    // Counting from IDB_KING gives each of the five ids its own number, beginning at 5.
    case IDB_SHOPPERSON2: return Portrait({110, 90, 70, 255}, id - IDB_KING + 5);
    case IDB_ITEMSHOPBACK: return Interior(0);
    case IDB_MINKABACK: return Interior(1);
    case IDB_BUKISHOPBACK: return Interior(2);
    case IDB_BULLET_YA: return Labelled(f, 64, 8, {200, 190, 160, 255}, "", "");
    case IDB_BULLET_TEYARI:
    case IDB_BULLET_TEONO: return Labelled(f, 64, 16, {180, 180, 200, 255}, "", "");
    case IDB_EFFECT_CHOKUSEN: return Labelled(f, 128, 35, {255, 255, 200, 200}, "", "");
    case IDB_EFFECT_RING: {
        Picture p(128, 128, kClear);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                double d = std::hypot(x + 0.5 - 64, y + 0.5 - 64);
                // The ring is set pixel by pixel because a hole cannot be cut by drawing a clear
                // disc: Blend with alpha 0 changes nothing. The strict distance test leaves both
                // rims hard.
                if (d > 50 && d < 60) p.Set(x, y, WithAlpha({255, 240, 200, 255}, 180));
            }
        return p;
    }
    case IDB_BACK_SOUGEN: return Landscape(1040, 330, Land::Plains, 1);
    case IDB_BACK_JUUTAN: return Landscape(1040, 330, Land::Hall, 2);
    case IDB_KANKYOUSETTEI: return MenuEntry(f, U8(u8"環境設定"));
    case IDB_KEYCONFIG: return MenuEntry(f, U8(u8"キーコンフィグ"));
    case IDB_ATTACK_NAME_WAKU:
    case IDB_ATTACK_NAME_WAKU2: return Window(200, 40, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_STATUS_WAKU:
    case IDB_ATTACK_STATUS_WAKU2: return Window(320, 75, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_ITEM_WAKU:
    case IDB_ATTACK_ITEM_WAKU2: return Window(200, 40, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_WAKU: return BattleFrame();
    case IDB_ATTACK_HITOKAGE: {
        Picture p(64, 24, kClear);
        // Low alpha, so that the ground shows through the shadow.
        p.Disc(32, 12, 11, WithAlpha(kBlack, 90));
        return p;
    }
    // Images used by number.
    case 100105:
    case 100106:
    case 100107:
    case 100122:
    case 100123:
    case 100132:
    case 100167:
    case 100183:
    // The remainder gives these ids distinct small numbers: 100105 becomes 1, 100122 becomes 18
    // and 100184 becomes 80.
    case 100184: return Portrait({110, 90, 120, 255}, id % 97);
    case 100108:
    case 100136:
    case 100137: {
        Picture p(128, 128, kClear);
        // Six discs in steps of 10 leave visible rings, unlike the finer steps of IDB_LIGHT. Alpha
        // is 40 in the outermost ring and 73 in the next.
        for (int r = 60; r > 0; r -= 10) p.Disc(64, 64, r, WithAlpha({255, 230, 150, 255}, 40));
        return p;
    }
    case 100110: return Strip(f, 49, 160, 120, {255, 120, 40, 255}, "fire");
    case 100138: return Strip(f, 49, 160, 120, {255, 200, 80, 255}, "beam");
    case 100146: return Strip(f, 29, 200, 120, {255, 80, 40, 255}, "flame");
    case 100113:
    case 100142:
    case 100143:
    case 100144:
    case 100145:
    case 100147:
    case 100182: return Labelled(f, 64, 16, {200, 200, 230, 255}, "", "");
    case 100114:
    case 100115: {
        Picture p(24, 24, kClear);
        // Since y grows downwards, 100114 points up, in green, and 100115 points down, in red.
        if (id == 100114) p.Triangle(12, 2, 22, 22, 2, 22, {80, 255, 80, 255});
        else p.Triangle(2, 2, 22, 2, 12, 22, {255, 80, 80, 255});
        return p;
    }
    case 100116: return Arrow(24, 32, false, {255, 255, 255, 220});
    case 100117: return Arrow(24, 32, true, {255, 255, 255, 220});
    // Battle backdrops, by the lands of the maps that use them.
    case 100111: return Landscape(1040, 330, Land::Forest, 3);
    case 100118: return Landscape(1040, 330, Land::Valley, 4);
    case 100119: return Landscape(1040, 330, Land::Mountain, 5);
    case 100127: return Landscape(1040, 330, Land::Plains, 6);
    case 100129: return Landscape(1040, 330, Land::Ruins, 7);
    case 100135: return Landscape(1040, 330, Land::Bridge, 8);
    case 100139: return Landscape(1040, 330, Land::Snow, 9);
    case 100140: return Landscape(1040, 330, Land::Desert, 10);
    // Same land and size as 100129; the last argument, 12 against 7, is what tells the two calls
    // apart. No two Landscape calls here share that number.
    case 100141: return Landscape(1040, 330, Land::Ruins, 12);
    case 100172: return Landscape(1040, 330, Land::Waste, 13);
    case 100174: return Landscape(1040, 330, Land::Night, 14);
    case 100125: return Landscape(1040, 330, Land::Arena, 15);
    case 100171: return Landscape(1040, 330, Land::Dark, 16);
    case 100173: return Landscape(1040, 330, Land::Hall, 17);
    // A backdrop of the screen's size: a strike stretches its band from y 75.
    case 100128: return Landscape(640, 480, Land::Hall, 18);
    case 100130:
    case 100131: {
        // The fort's and the gate's walls in front of the fighters.
        Picture p(1040, 330, kClear);
        // The two walls have the same shape and differ just in this colour.
        const Rgba stone = id == 100130 ? Rgba{140, 130, 115, 255} : Rgba{120, 110, 100, 255};
        // The wall fills rows 250-329 and darkens to 60 percent at its foot; all above the
        // battlements stays clear for the fighters.
        p.VerticalGradient(0, 250, 1040, 80, stone, Shade(stone, 60));
        // Battlements 30 wide with gaps of 22. They reach down to row 251, two rows into the wall,
        // where its colour is still practically the plain stone, so no seam shows.
        for (int x = 0; x < 1040; x += 52) p.Fill(x, 236, 30, 16, stone);
        // Joints between the courses are blended, not filled, to keep the gradient visible under
        // them.
        for (int y = 262; y < 330; y += 16) p.BlendRect(0, y, 1040, 1, WithAlpha(kBlack, 70));
        return p;
    }
    case 100124: {
        // The arena from its floor: stands in a ring of arches above the sand.
        Picture p = Landscape(640, 480, Land::Arena, 19);
        // A row of dark ellipses 24 apart, every second one 8 lower, stands for the crowd in the
        // stands. They are blended onto the finished landscape, so they must come after it.
        for (int x = 0; x < 640; x += 24)
            p.Ellipse(x + 12, 60 + (x / 24 % 2) * 8, 8, 10, WithAlpha({60, 40, 30, 255}, 160));
        return p;
    }
    case 100109:
    case 100112: return StoryBackdrop(f, id);
    case 100126: return Labelled(f, 32, 32, {120, 120, 120, 255}, "X", "");
    case 100133: return RisingSign(true);
    case 100148: return Labelled(f, 30, 4, {60, 220, 80, 255}, "", "");
    case 100149:
    case 100150: return Labelled(f, 4, 4, {220, 220, 80, 255}, "", "");
    case 100151: return Labelled(f, 30, 4, {40, 40, 40, 255}, "", "");
    case 100158: return Sheet(f, 5, 11, 520, 165, {200, 120, 255, 255}, "lumbra");
    // The line pattern depends on the line and cell numbers alone, so this sheet and 100166 differ
    // in tint and nothing else.
    case 100159: return CutInSheet({255, 230, 150, 255});
    case 100166: return CutInSheet({150, 200, 255, 255});
    case 100160:
    case 100161:
    case 100162:
    case 100163:
    case 100164: return Sheet(f, 4, 14, 300, 100, {255, 160, 60, 255}, "breath");
    case 100165: return Sheet(f, 10, 12, 150, 150, {200, 255, 200, 255}, "stone");
    case 100168: return NightSky();
    case 100175: return Sheet(f, 5, 6, 60, 480, {255, 255, 120, 255}, "bolt");
    case 100176:
    case 100177:
    case 100179: return Sheet(f, 5, 6, 300, 250, {255, 150, 80, 255}, "blast");
    case 100178: return Strip(f, 4, 72, 48, {160, 100, 200, 255}, "worm");
    case 100180: return Strip(f, 2, 150, 150, {255, 120, 60, 255}, "meteor");
    case 100181: return Sheet(f, 15, 16, 80, 60, {120, 0, 0, 255}, "over");
    default: break;
    }
    // Anything else: a plain panel.
    (void)name;
    (void)idText;
    // Also serves the ids that have no case, so that each id the loop below saves gets a picture.
    return Window(128, 64, Palette::kWindow, Palette::kWindowBorder);
}

// Draws and saves every id of the range except IDB_IMG_END, then adds the smaller world map and
// the English twins. Those extras are drawn by direct calls and do not pass through GeneralImage.
void MakeGeneralImages(Context& c)
{
    for (int id = 100001; id <= 100184; ++id) {
        if (id == IDB_IMG_END) continue;
        // Some images live in the second and third libraries, to exercise
        // the search order.
        std::string library = "data3";
        // The same range test as for the icons in GeneralImage; if that range changes, change
        // both. Ids that match none of these tests stay in data3.
        if (id >= IDB_KEN && id <= IDB_OTHER_ITEM) library = "data1";
        if (id == IDB_ATTACK_HITOKAGE) library = "data1";
        if (id == 100183) library = "data2";
        SavePng(c, library, id, GeneralImage(c, id));
    }
    // The world map is also in data1 (smaller): data3 comes first.
    SavePng(c, "data1", IDB_KORVEN_MAP, WorldMap(320, 240));

    // English twins; 17007 (notice) is left out so that the Japanese one stands in.
    auto& f = c.font;
    // The menu entries use the same helper as the Japanese ones, so the two sets differ in wording
    // alone. A change to how GeneralImage draws an entry has to be repeated here.
    SavePng(c, "data3", 17001, MenuEntry(f, "New Game"));
    SavePng(c, "data3", 17002, MenuEntry(f, "Continue"));
    SavePng(c, "data3", 17003, MenuEntry(f, "Resume"));
    SavePng(c, "data3", 17004, MenuEntry(f, "Quit"));
    SavePng(c, "data3", 17005, MenuEntry(f, "Settings"));
    SavePng(c, "data3", 17006, MenuEntry(f, "Key Config"));
    // The same call as for IDB_BACK_SAVELOAD; it takes no text, so there is nothing to translate.
    SavePng(c, "data3", 17008, StudyBackdrop());
    // Size and colour repeat those of IDB_TITLE_LOGO, so that either logo fits the same place.
    SavePng(c, "data3", 17009, TextImage(f, 480, 96, "TAVRIN MORVADE", {255, 230, 160, 255}));
    // Repeats the size and colours of IDB_TITLE_BACK with another last text; keep the two calls in
    // step.
    SavePng(c, "data3", 17010, Backdrop(f, 640, 480, {30, 30, 80, 255}, {120, 60, 40, 255}, "", "English edition"));
}

} // namespace art
