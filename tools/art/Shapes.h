// The art's pictures of things: windows, sheets, backdrops, landscapes, faces, items and signs.
#pragma once

#include <string>

#include "Canvas.h"

namespace art {

enum class Land { Plains, Valley, Forest, Mountain, Hall, Bridge, Snow, Desert, Ruins, Night, Arena, Dark, Waste };

Picture Labelled(Font& font, int w, int h, Rgba fill, const std::string& label, const std::string& sub);
Picture Window(int w, int h, Rgba ground, Rgba border);
Picture Bar(int w, int h, Rgba colour);
Picture TextImage(Font& font, int w, int h, const std::string& text, Rgba colour);
Picture MenuEntry(Font& font, const std::string& text);
Picture Sheet(Font& font, int columns, int rows, int cw, int ch, Rgba tint, const std::string& label);
Picture Strip(Font& font, int cells, int cw, int ch, Rgba tint, const std::string& label);
Picture Digits(Font& font, int cw, int ch, Rgba ink);
Picture CellOverlay(Rgba colour);
Picture Shimmer(int size);
Picture Finger(int w, int h);
Picture Arrow(int w, int h, bool right, Rgba colour);
Picture CursorFrame(int size, Rgba colour);
Picture Backdrop(Font& font, int w, int h, Rgba top, Rgba bottom, const std::string& caption, const std::string& sub);
Picture StoryBackdrop(Font& font, int id);
int Scatter(int a, int b);
Picture ItemPicture(int size, Rgba plate, Rgba metal, char kind);
Picture Landscape(int w, int h, Land land, int seed);
Picture Interior(int kind);
Picture StudyBackdrop();
Picture NightSky();
Picture WorldMap(int w, int h);
Picture Banner(Rgba colour, int emblem);
Picture RisingSign(bool crown);
Picture MissSign();
Picture GuardSign();
Picture Portrait(Rgba colour, int look);

// A face chosen feature by feature, for a character of the story: indices
// into the skins (0-3), hair colours (0 brown, 1 blond, 2 black, 3 red,
// 4 white, 5 violet), irises (0 blue, 1 green, 2 brown); cut 0 short, 1 long,
// 2 a helmet; a beard.
struct FaceLook {
    int skin, hair, iris, cut;
    bool beard;
};
Picture Portrait(Rgba colour, const FaceLook& look);

} // namespace art
