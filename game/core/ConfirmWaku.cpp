// The two-choice confirmation window.
#include "core/ConfirmWaku.h"

#include <algorithm>

#include "core/CommandWaku.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/TextFunctions.h"

// Move turns the shared pad state into a cursor position and a final result, while Draw passes the
// same cursor and texts to the generic Lua script, which does the drawing.
ConfirmWaku::ConfirmWaku(const std::string& messageArg, const std::string& firstArg, const std::string& secondArg,
                         unsigned char initialCursor)
    : cursor(initialCursor), message(messageArg), first(firstArg), second(secondArg)
{
}

void ConfirmWaku::Move()
{
    if ((gPadState & PAD_CANCEL) != 0 && gCancelLock == 0) {
        PlayWindowSound(2);
        done = 1;
        result = 0;
        gCancelLock = 1;
    }
    // Compares the whole pad state, unlike the cancel bit test: a direction held with another
    // button leaves the cursor alone.
    if (gPadState == PAD_DOWN && gCursorRepeatLock == 0) {
        DownNum(cursor, 2, true, true);
        gCursorRepeatLock = 1;
    } else if (gPadState == PAD_UP && gCursorRepeatLock == 0) {
        UpNum(cursor, 2, true, true);
        gCursorRepeatLock = 1;
    }
    // Tested after cancel, so if both fire in one call this result wins: cursor 0 gives 1, cursor
    // 1 gives 0.
    if (DecidePressed()) {
        PlayWindowSound(1);
        done = 1;
        result = cursor == 0 ? 1 : 0;
        gDecideLock = 1;
    }
}

void ConfirmWaku::Draw()
{
    if (gLuaGeneric == nullptr) return;
    int finger = GeneralImage(IDB_FINGER_ICON);
    LuaCall(gLuaGeneric, "DrawConfirm", gGenericScriptName)
        .Run(0, message, first, second, GetTextCharCount(message),
             std::max(GetTextCharCount(first), GetTextCharCount(second)), cursor, finger);
}
