// Pad and keyboard input as the kit's pad bits (PAD_INPUT_*).
//
// DX_INPUT_KEY_PAD1: the keyboard and the first game controller together.
// Keys: arrows and numeric pad 2/4/6/8 for directions, Z=A, X=B, C=C, A=X,
// S=Y, D=Z, Q=L, W=R, Esc=START, Space=M. Controllers use SDL's
// GameController mapping (south button A, east B, west C, north X, shoulders
// L and R, start START, back M, D-pad and left stick for directions).
#pragma once

#include "kit/Types.h"

int GetJoypadInputState(int inputType);
int GetJoypadNum();
