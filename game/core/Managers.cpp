// The image managers and text lists that every scene uses.
#include "core/Managers.h"

#include <vector>

#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/TextData.h"

namespace {

// Builds the global image managers and text lists in one order and deletes them again in two
// groups, text and images. The globals own their objects through raw pointers, and every delete
// also nulls its global, so a repeated delete call does nothing. Creation overwrites the globals
// without deleting, so both delete functions must run before the managers are created anew.
template <class T>
void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

} // namespace

void CreateManagers(bool models, bool scriptLists)
{
    gImgManager = new ImgManager();
    gPersonImgManager = new PersonImgManager();

    gMapImgManager = new MapImgManager();
    gMapImgManager->Load();
    if (models) {
        gThreeDImgManager = new ThreeDImgManager();
        gThreeDImgManager->Load();
    }

    gTextData = new TextData(gTextListBase);
    gTextData2 = new TextData(gTextListBase + 1);
    gTextData3 = new TextData(gTextListBase + 2);

    if (scriptLists) {
        gTextDataList = new std::vector<TextData*>();
        gTextDataList->push_back(new TextData(10099));
        gTextDataList->push_back(new TextData(10098));
    }

    gTextImgManager = new TextImgManager(0);
    gTextImgManager->Load();
    gTextImgManager2 = new TextImgManager(1);
    gTextImgManager2->Load();
    gTextImgManager3 = new TextImgManager(2);
    gTextImgManager3->Load();
}

void DeleteTextManagers()
{
    DeleteAndClear(gTextImgManager);
    DeleteAndClear(gTextImgManager2);
    DeleteAndClear(gTextImgManager3);
    DeleteAndClear(gTextData);
    DeleteAndClear(gTextData2);
    DeleteAndClear(gTextData3);
    if (gTextDataList != nullptr) {
        // The vector holds plain pointers, so deleting it alone would not free the lists. The null
        // test above protects this loop, since the list is made only with scriptLists.
        for (TextData* list : *gTextDataList) delete list;
        DeleteAndClear(gTextDataList);
    }
}

void DeleteImageManagers()
{
    DeleteAndClear(gThreeDImgManager);
    DeleteAndClear(gMapImgManager);
    DeleteAndClear(gPersonImgManager);
    DeleteAndClear(gImgManager);
}
