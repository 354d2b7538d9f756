// The support grids of a slot on any bytes: "_data400.txt", a zero byte,
// "_data401.txt". Every value loads as 0 or more.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/ShienkaiwaTable.h"

#include "SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = savefuzz::Split(data, size);
    savefuzz::Put("0_data400.txt", parts[0]);
    savefuzz::Put("0_data401.txt", parts.size() > 1 ? parts[1] : "");
    auto table = std::make_unique<ShienkaiwaTable>();
    table->LoadSaveFile(0);
    for (int i = ShienkaiwaTable::kLevelBase; i < ShienkaiwaTable::kSize; ++i) {
        if (table->values[i] < 0) __builtin_trap();
    }
    return 0;
}
