// A slot's "ge.dat" on any bytes, read as the slot list reads it.
#include <cstdint>
#include <string>

#include "campaign/SaveLoadGamanState.h"

#include "SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    savefuzz::Put("0ge.dat", std::string(reinterpret_cast<const char*>(data), size), true);
    SaveData record;
    const int state = ReadSlotHeader(record, 0);
    if (state != SLOT_READABLE && state != SLOT_UNREADABLE) __builtin_trap();
    if (state == SLOT_UNREADABLE && (record.unitCount != 0 || !record.date.empty())) __builtin_trap();
    return 0;
}
