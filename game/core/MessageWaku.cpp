// The paged message window and its typewriter.
#include "core/MessageWaku.h"

#include "DxLib.h"

#include "core/CommandWaku.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"

// Types out translated pages and closes after the last one. Move advances shown, a count of bytes
// of currentText, and uses the decide button to complete, turn or close; Draw shows what Move
// left. pages is emptied on closing while currentText stays, so a later Draw still has its text.
MessageWaku::MessageWaku(const std::string& text)
{
    pages.push_back(Translate(text));
    currentText = pages.front();
}

MessageWaku::MessageWaku(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) pages.push_back(Translate(text));
    if (!pages.empty()) currentText = pages.front();
}

void MessageWaku::Move()
{
    const double len = static_cast<double>(currentText.size());
    const bool newDecide = DecidePressed();

    if (shown < len) {
        if (newDecide) {
            shown = len;
            gDecideLock = 1;
            // Leaving here keeps the press that completes a page from also being tested for
            // turning it.
            return;
        }
        int speed = Setting(SystemSettei::MESSAGE_SPEED);
        if (speed == 0) {
            shown += 1;
        } else if (speed == 1) {
            // May step past the end: 5 bytes go 2, 4, 6, hence the >= tests below.
            shown += 2;
        } else {
            if (page == 0 && shown == 0) gDecideLock = 1;
            shown = len;
        }
    }

    if (shown >= len && !IsLastPage()) {
        if (DecidePressed()) {
            shown = 0;
            page += 1;
            // In range, because IsLastPage was false before page was raised.
            currentText = pages[static_cast<std::size_t>(page)];
            pageDone = 0;
            gDecideLock = 1;
            PlayWindowSound(1);
        }
    } else if (shown >= len) {
        // Set before the closing test, so a decide in this same frame can already close the
        // window.
        pageDone = 1;
    }

    if (pageDone == 1 && DecidePressed() && !closed) {
        gDecideLock = 1;
        closed = 1;
        pages.clear();
        PlayWindowSound(1);
    }
}

void MessageWaku::Draw()
{
    int frame = GeneralImage(IDB_MESSAGEWAKU);
    DrawGraph(20, 340, frame, TRUE);
    SetDrawArea(20, 340, 639, 460);
    DrawMessageText(60, 360, 25, 520, currentText, pageDone == 1 ? -1 : static_cast<int>(shown), gMainFont);
    // DxLib keeps the clipping rectangle for later drawing, so it is widened again.
    SetDrawArea(0, 0, 639, 479);
}
