// The sprite base, the map cursor and the pointing finger: their frames and drawing.
#include "core/Actor.h"

#include "DxLib.h"
#include "ExlornGuard.h"

#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"

namespace {

// Steps through the cells of an image strip and draws the current one, asking for the image again
// by id before each such draw. SetImage stores the source function and id that RefreshImage later
// uses. The map cursor differs: it passes its position, bob and model handles to a Lua function
// and animates itself as it draws.
int ModelHandle(int id) { return gThreeDImgManager != nullptr ? gThreeDImgManager->GetHandle(id, 1) : -1; }

} // namespace

Actor::Actor() = default;

Actor::Actor(int imageIdArg, int cellWidthArg, int cellHeightArg, int framesPerCellArg, int cellCountArg)
    : cellWidth(cellWidthArg), cellHeight(cellHeightArg), framesPerCell(framesPerCellArg), cellCount(cellCountArg)
{
    SetImage(GeneralImages, imageIdArg);
}

Actor::~Actor() = default;

BaseImgManager* GeneralImages() { return gImgManager; }

BaseImgManager* PersonImages() { return gPersonImgManager; }

void Actor::SetImage(ImgSource source, int id)
{
    imageSource = source;
    imageId = id;
    image = nullptr;
    BaseImgManager* manager = source != nullptr ? source() : nullptr;
    if (manager != nullptr) image = manager->Get(id, 0);
}

void Actor::SetImagePointer(int* handle)
{
    // With no source, RefreshImage leaves the pointer alone, so the caller's int must stay valid
    // for as long as this sprite may read it.
    imageSource = nullptr;
    imageId = 0;
    image = handle;
}

int Actor::RefreshImage()
{
    // Asked again on every use: a released image is loaded again by Get, and a
    // manager made anew hands out pointers into its own units.
    if (imageSource != nullptr) {
        BaseImgManager* manager = imageSource();
        image = manager != nullptr ? manager->Get(imageId, 1) : nullptr;
    }
    return ImageHandle();
}

// With framesPerCell 3 and cellCount 2, every third call changes the cell and the sixth returns to
// cell 0.
void Actor::Animate()
{
    ++frameCounter;
    if (frameCounter >= framesPerCell) {
        frameCounter = 0;
        ++cell;
        if (cell >= cellCount) cell = 0;
    }
}

int Actor::Triangle() const
{
    int half = framesPerCell / 2;
    // For framesPerCell 90, half is 45: counter 10 gives 10, 45 gives 45 and 80 gives 10.
    return frameCounter < half ? frameCounter : 2 * half - frameCounter;
}

void Actor::Draw(double xArg, double yArg)
{
    exlorn::Guard(exlorn::Form::C, "Actor::Draw(double x,double y)", [&] {
        this->x = static_cast<int>(xArg);
        this->y = static_cast<int>(yArg);
        // This call is virtual, so a subclass that overrides the plain Draw is reached with the
        // new position.
        Draw();
    });
}

void Actor::Draw()
{
    exlorn::Guard(exlorn::Form::C, "Actor::Draw()", [&] { DrawCell(); });
}

void Actor::DrawCell()
{
    int handle = RefreshImage();
    if (handle <= 0) return; // a failed or missing image draws nothing
    DrawRectGraph(x, y, cellWidth * cell, 0, cellWidth, cellHeight, handle, TRUE, FALSE);
}

// ---- the map cursor ----

ActCursor::ActCursor()
{
    framesPerCell = 90;
    cellCount = 1;
    SetImage(GeneralImages, IDB_CURSOR_IMG);
    int w = 0, h = 0;
    // If the image or its size cannot be had, the cell size stays 0 x 0.
    if (ImageHandle() > 0 && GetGraphSize(ImageHandle(), &w, &h) == 0) {
        cellWidth = w;
        cellHeight = h;
    }
}

void ActCursor::Move() { Animate(); }

// The first division is on integers, so the value changes every second frame: Triangle 10 and 11
// both give 5 / 3.0.
double ActCursor::Bob() const { return (Triangle() / 2) / 3.0; }

void ActCursor::Draw(double xArg, double yArg)
{
    exlorn::Guard(exlorn::Form::C, "Actor::Draw(double x,double y)", [&] {
        // Drawing advances the animation, even without a Lua state, so a separate Move per frame
        // would double its speed.
        Move();
        this->x = static_cast<int>(xArg);
        this->y = static_cast<int>(yArg);
        if (gLuaGeneric == nullptr) return;
        LuaCall(gLuaGeneric, "DrawCursorLua", gGenericScriptName)
            .Run(0, this->x, this->y, ModelHandle(32998), ModelHandle(32999), ModelHandle(32996), ModelHandle(32997),
                 ModelHandle(33299), Bob(), gLoopCount);
    });
}

// ---- the pointing finger ----

ActorFinger::ActorFinger()
{
    framesPerCell = 90;
    cellCount = 1;
    SetImage(GeneralImages, IDB_FINGER_ICON);
    int w = 0, h = 0;
    if (ImageHandle() > 0 && GetGraphSize(ImageHandle(), &w, &h) == 0) {
        cellWidth = w;
        cellHeight = h;
    }
}

void ActorFinger::Move() { Animate(); }
