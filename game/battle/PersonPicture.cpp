// A unit's map picture stretched into a rectangle, and its portrait in a square.
#include "battle/PersonPicture.h"

#include "DxLib.h"

#include "core/ImgManager.h"
#include "rules/Person.h"

namespace {

// A chain longer than this is a loop: its last distinct unit stands for the end.
constexpr int kLongestChain = 64;

} // namespace

void DrawPersonImgExtend(const Person* unit, int x1, int y1, int x2, int y2, int row, int frame)
{
    if (unit == nullptr || gPersonImgManager == nullptr) return;
    for (int i = 0; i < kLongestChain && unit->transformLink != nullptr; ++i) unit = unit->transformLink;
    if (row == 4 && unit->frontRow == 0) row = 0;
    const int handle = gPersonImgManager->GetCellHandle(unit->imageId, row, frame);
    DrawExtendGraph(x1, y1, x2, y2, handle, TRUE);
}

void DrawTatie(Person* unit, int x, int y, int size, bool asStored)
{
    if (unit == nullptr) return;
    Person* form = unit;
    while (form->transformLink != nullptr) form = form->transformLink;
    if (unit->transformLink != nullptr) asStored = false;
    int handle = form->GetTatieImg();
    float left = static_cast<float>(x), right = static_cast<float>(x + size);
    if (asStored) DrawExtendGraphF(left, static_cast<float>(y), right, static_cast<float>(y + size), handle, TRUE);
    else DrawExtendGraphF(right, static_cast<float>(y), left, static_cast<float>(y + size), handle, TRUE);
}

void DrawSpeakerTatie(Person* speaker)
{
    if (speaker == nullptr) return;
    if (speaker->facing == 2 || speaker->facing == 3) DrawTatie(speaker, 60, 100, 300, false);
    else DrawTatie(speaker, 290, 100, 300, true);
}
