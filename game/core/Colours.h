// The kit's white and black, asked of the kit at every call.
#pragma once

#include "kit/Draw.h"

inline unsigned int White() { return GetColor(255, 255, 255); }

inline unsigned int Black() { return GetColor(0, 0, 0); }
