// The map changes of a suspended battle on any bytes, applied to map 1's
// terrain model (the runtime folder's "map.bin"): only cells of the map
// change.
#include <cstdint>
#include <string>

#include "rules/MapState.h"

#include "GameFixture.h"
#include "SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static gametest::GameWorld* world = new gametest::GameWorld();
    (void)world;
    MapState terrain(1);
    terrain.LoadMasChanges(std::string(reinterpret_cast<const char*>(data), size));
    for (const MasChange& c : terrain.MasChanges()) {
        if (c.x < 0 || c.x >= terrain.Width() || c.y < 0 || c.y >= terrain.Height()) __builtin_trap();
    }
    return 0;
}
