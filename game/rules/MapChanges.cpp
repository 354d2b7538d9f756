// The terrain model's map changes written for a suspended battle.
#include <cstdio>
#include <sstream>
#include <string>

#include "core/SavePaths.h"
#include "rules/MapState.h"
#include "win32/System.h"

// Entries go out in the order they were made, since a later change to the same cell and layer must
// win on replay.
bool MapState::SaveMasChanges(int slot, const std::string& path) const
{
    const std::string target = path.empty() ? SlotFilePath(slot, "_data500.txt") : path;
    std::FILE* f = win32::OpenFile(target, "w");
    if (f == nullptr) return false;
    bool ok = std::fprintf(f, "%d\n", static_cast<int>(masChanges_.size())) > 0;
    for (const MasChange& change : masChanges_) {
        if (!ok) break;
        ok = std::fprintf(f, "%d\n%d\n%d\n%d\n", change.x, change.y, change.layer, change.tile) > 0;
    }
    // Buffered text may fail only here, so flush and close count towards the result too.
    if (std::fflush(f) != 0 || std::ferror(f) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// Replays through SetMasIndex, which records each change again for the next save. A bad entry
// stops the load with the earlier ones already applied.
bool MapState::LoadMasChanges(const std::string& text)
{
    std::istringstream in(text);
    int count = 0;
    if (!(in >> count)) return false;
    for (int n = 0; n < count; ++n) {
        int x = 0, y = 0, layer = 0, tile = 0;
        if (!(in >> x >> y >> layer >> tile)) return false;
        if (x < 0 || x >= Width() || y < 0 || y >= Height() || layer < 1 || layer > 5 || tile < 0) return false;
        SetMasIndex(layer, x, y, tile);
    }
    return true;
}
