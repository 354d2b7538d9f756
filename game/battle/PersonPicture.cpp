// A unit's map picture stretched into a rectangle.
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
