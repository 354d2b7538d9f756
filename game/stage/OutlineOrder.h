// The order in which the enemy range overlay's border pieces are drawn.
#pragma once

#include <vector>

#include "DxLib.h"

// A border piece: its kind (0 along a row, 1 along a column) and the centre
// of its square in half cells: a row piece of cell (x, y) at (2x, 2y - 1)
// above or (2x, 2y + 1) below, a column piece at (2x - 1, 2y) left or
// (2x + 1, 2y) right. Each piece's square is one cell wide.
struct OutlinePiece {
    int kind = 0;
    int hx = 0, hz = 0;
};

// An order of the pieces (indices into `pieces`, which are listed in the
// order they would be drawn one by one) that draws them in as few runs of one
// kind as that order allows while every pixel stays as drawing them one by one
// makes it: the pieces of a kind keep their order, and so does every pair of
// pieces of the two kinds whose squares overlap (their centres a half cell
// apart across and along). Any other two pieces cover no common pixel.
std::vector<int> OutlineOrder(const std::vector<OutlinePiece>& pieces);

// The screen rectangle outside which a border piece of the kind placed at
// (x, z) on the ground draws no pixel: its picture is clear but for a stripe
// of 6 texels across its middle (along a row for kind 0, along a column for
// kind 1), one texel a unit, so the rectangle holds the stripe's cell-long
// band on the ground with a margin. False when the band does not lie wholly
// in front of the camera (the piece is then drawn unclipped).
bool OutlinePieceBand(int kind, float x, float z, RECT& band);
