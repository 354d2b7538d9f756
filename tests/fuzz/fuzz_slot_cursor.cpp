// "savedata\savedat.dat" on any bytes: the scene opens on a page and cursor it
// can show.
#include <cstdint>
#include <string>

#include "campaign/SaveLoadGamanState.h"

#include "SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    savefuzz::Put("savedat.dat", std::string(reinterpret_cast<const char*>(data), size), true);
    SaveLoadGamanState scene;
    const bool onList = scene.page == -1 && scene.cursor >= 0 && scene.cursor <= 10;
    const bool inGrid = scene.page >= 0 && scene.page <= 9 && scene.cursor >= 0 && scene.cursor <= 7;
    if (!onList && !inGrid) __builtin_trap();
    return 0;
}
