// One pass of the title scene as the main loop makes it at the 60 setting,
// without presenting: the pad's state at `now` (milliseconds), the scene's
// move, the help line's move, then the clear and the drawing.
#pragma once

#include "DxLib.h"
#include "app/TitleState.h"
#include "core/Input.h"
#include "core/TextFunctions.h"

namespace gametest {

inline void TitleFramePass(TitleState& title, int now, int pad = 0)
{
    UpdateInput(pad, now);
    title.Move(0);
    MoveBelowText();
    ClearDrawScreen();
    title.Draw();
    DrawBelowText();
}

} // namespace gametest
