// The command window, which opens and closes with a size animation and moves
// a cursor over text rows (the item window that lists a unit's items builds on
// it: battle/ItemWaku.h).
//
// The owner creates the window, calls Move every frame and Draw every drawn
// frame, and reads the cursor. Decide and cancel are the owner's to handle; the
// window only moves its cursor (MoveCommandWaku). The frame is drawn by the
// generic script's "DrawCommandWakuLua"; the cursor bar, the finger and the
// rows are drawn here.
#pragma once

#include <string>
#include <vector>

#include "core/Actor.h"
#include "core/ImageIds.h"

// Menu sounds by bank index (kWindowSound...: cursor move, decide and page
// turn, cancel). Played from the start unless already playing.
void PlayWindowSound(int index);

// One row of a command window.
struct CommandEntry {
    std::string text;
    int value = 0;
    void* pointer = nullptr; // not owned
    int kind = 0;            // what choosing it does in the map scene's menus
};

class CommandWaku : public Actor {
public:
    // The frame image (by id, from gImgManager), the target size and the centre.
    CommandWaku(int imageId = IDB_KOMMAND_WAKU, int width = 200, int height = 100, int centreX = 320,
                int centreY = 240);

    void Draw() override;
    using Actor::Draw;
    // Animation step, and the size moving towards the target by `step` pixels.
    void Move() override;

    virtual void AddCommand(const std::string& text);
    virtual void AddCommand(const CommandEntry& entry);
    // Removes the rows and sets the target size to 0 x 0: the window shrinks shut.
    virtual void Reset();
    virtual void ClearCommands();
    // The window's own cursor step from gPadState (down and up with the
    // cursor sound and the repeat lock). skipEmpty passes over rows without text.
    virtual void MoveCommandWaku(bool skipEmpty = true);

    // Cursor steps for lists of `total` rows of which `visible` are shown from
    // `scroll` on; visible 0 means all rows. They return the new scroll.
    int CursorDown(bool skipEmpty, int scroll, int visible, int total);
    int CursorUp(bool skipEmpty, int scroll, int visible, int total);

    // Target size (the Actor's cell size) and the open/shut state.
    void SetTargetSize(int width, int height)
    {
        cellWidth = width;
        cellHeight = height;
    }
    int TargetWidth() const { return cellWidth; }
    int TargetHeight() const { return cellHeight; }
    bool IsShut() const { return currentWidth == 0 && currentHeight == 0; }
    int EntryCount() const { return static_cast<int>(commands.size()); }
    // Screen rectangle of the current size: left, top (20 pixels above the
    // rows' half height) and right.
    void GetFrame(int& left, int& top, int& right) const;

    double step = 20.0;
    int currentWidth = 0;
    int currentHeight = 0;
    int centreX = 320;
    int centreY = 240;
    int filled = 0;
    std::vector<CommandEntry> commands;
    unsigned char active = 1;
    int cursor = 0;
    int scroll = 0;

protected:
    bool EntryEmpty(int index) const;
    // Cursor bar (IDB_SENTAKU_WAKU) and the bobbing finger (IDB_FINGER_ICON).
    void DrawCursorBar(int left, int top, int right) const;
    void DrawFinger(int left, int top) const;
};
