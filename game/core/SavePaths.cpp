// The paths of the save folder and its files.
#include "core/SavePaths.h"

#include "stagedsave/SaveJournal.h"

#include "core/Globals.h"

std::string SaveFolder() { return gDataFolder + "savedata\\"; }

std::string SlotFilePath(int slot, const char* suffix) { return SaveFolder() + std::to_string(slot) + suffix; }

std::string SlotCursorFilePath() { return SaveFolder() + savejournal::kSlotCursorFileName; }
