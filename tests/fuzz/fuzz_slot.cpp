// A whole slot on any bytes: its ten files in the order "ge.dat", "pp2.dat",
// "pp3.dat", "pp4.dat", "eng.dat", "itm.dat", "other.dat", "_data400.txt",
// "_data401.txt", "_data500.txt", separated by zero bytes (a missing or empty
// part: no such file). The full load ends in a story scene, none, or a
// refusal that keeps nothing; the suspend slot is then gone.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "rules/Item.h"
#include "rules/Person.h"

#include "GameFixture.h"
#include "SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static gametest::GameWorld* world = new gametest::GameWorld(gametest::GameOptions{0, false, true});
    world->boxes.clear();
    static const char* const kSuffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                            "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};
    const std::vector<std::string> parts = savefuzz::Split(data, size);
    for (std::size_t i = 0; i < std::size(kSuffixes); ++i) {
        savefuzz::Put(std::string("1000") + kSuffixes[i], i < parts.size() ? parts[i] : "");
    }
    SaveData record;
    SaveLoadGamanState scene;
    const int result = scene.LoadSaveData(record, 1000, false);
    if ((result == LOAD_OK) != (record.play != nullptr)) __builtin_trap();
    if (result == LOAD_REFUSED && (!record.units.empty() || record.stage != nullptr)) __builtin_trap();
    for (const char* s : kSuffixes) {
        if (savefuzz::fs::exists(savefuzz::Folder() / "savedata" / (std::string("1000") + s))) __builtin_trap();
    }
    for (Person* unit : record.units) delete unit;
    std::set<Item*> items;
    for (auto& list : record.convoy) items.insert(list.begin(), list.end());
    for (Item* item : items) delete item;
    delete record.play;
    return 0;
}
