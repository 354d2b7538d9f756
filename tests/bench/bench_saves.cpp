// A full save slot (40 units of five items, 100 convoy items, a
// reinforcement, map changes: the suspend save's ten files) written and read
// on a folder in memory. Targets, CPU per call: the save 10 ms or less, the
// load 30 ms or less (it builds a story scene, a terrain model and a map
// scene with their Lua states). And a frame of the save screen.
//
//   cd build/run && ../tests/bench/bench_saves
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/GameFunctions.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "FrameTiming.h"
#include "GameFixture.h"

namespace {

namespace fs = std::filesystem;

class Campaign {
public:
    Campaign()
    {
        fs::current_path(TAVRIN_RUN_DIR);
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder_ = shm / ("tavrin-bench-saves-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "savedata");
        fs::create_directories(folder_ / "keep");
        world_ = std::make_unique<gametest::GameWorld>(gametest::GameOptions{0, false, true});
        gDataFolder = folder_.string() + "/";
        SeedGameRand(3);
        play_ = std::make_unique<PlayState>();
        PlayState& p = *play_;
        for (int i = 0; i < 40; ++i) {
            const std::string text = "傭兵 "_sj + std::to_string(i % 8) + "," + std::to_string(i / 8);
            Person* unit = p.MakeCharaOnMap(text, true);
            if (unit == nullptr) continue;
            unit->side = 0;
            while (unit->items.size() < 5) p.GiveItem(unit, 1 + static_cast<int>(unit->items.size()) % 7, false);
        }
        for (int i = 0; i < 100; ++i) {
            Item* item = new Item(1 + i % 7);
            p.convoy[static_cast<std::size_t>(item->kind)].push_back(item);
        }
        p.reinforcements.push_back(Engun{"傭兵 4,5 1 20"_sj, 3, 0, -1, -1});
        for (int i = 0; i < 5; ++i) p.Terrain()->SetMasIndex(2, i, 1, 3010);
        p.mode = PLAY_MAP_BATTLE;
        p.MakeSaveScene();
    }
    ~Campaign()
    {
        play_.reset();
        std::error_code e;
        fs::remove_all(folder_, e);
    }

    bool Save() { return play_->saveScene->SaveSaveData(*play_->saveRecord, true); }
    SaveLoadGamanState& Scene() { return *play_->saveScene; }
    SaveData& Record() { return *play_->saveRecord; }
    const fs::path& Folder() const { return folder_; }

private:
    fs::path folder_;
    std::unique_ptr<gametest::GameWorld> world_;
    std::unique_ptr<PlayState> play_;
};

// The campaign's folder, removed at exit (the campaign itself is not
// destroyed).
fs::path gCampaignFolder;

Campaign& TheCampaign()
{
    static Campaign* campaign = [] {
        Campaign* made = new Campaign(); // lives to the end: the kit's world goes with the process
        gCampaignFolder = made->Folder();
        std::atexit([] {
            std::error_code e;
            fs::remove_all(gCampaignFolder, e);
        });
        return made;
    }();
    return *campaign;
}

void Release(SaveData& record)
{
    for (Person* unit : record.units) delete unit;
    record.units.clear();
    std::set<Item*> items;
    for (auto& list : record.convoy) {
        items.insert(list.begin(), list.end());
        list.clear();
    }
    for (Item* item : items) delete item;
    delete record.play;
    record.play = nullptr;
}

void BM_SaveSlot(benchmark::State& state)
{
    Campaign& c = TheCampaign();
    for (auto _ : state) {
        if (!c.Save()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_LoadSlot(benchmark::State& state)
{
    Campaign& c = TheCampaign();
    if (!c.Save()) {
        state.SkipWithError("the save failed");
        return;
    }
    const fs::path saves = c.Folder() / "savedata";
    const fs::path keep = c.Folder() / "keep";
    for (const auto& entry : fs::directory_iterator(saves)) {
        if (entry.path().filename().string().rfind("1000", 0) == 0) {
            fs::copy_file(entry.path(), keep / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& entry : fs::directory_iterator(keep)) {
            fs::copy_file(entry.path(), saves / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
        SaveData record;
        state.ResumeTiming();
        SaveLoadGamanState scene;
        const int result = scene.LoadSaveData(record, SaveLoadGamanState::kSuspendSlot, false);
        state.PauseTiming();
        if (result != LOAD_OK || record.units.size() != 40) state.SkipWithError("the load failed");
        Release(record);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);

// One frame of the save screen on a page of eight used slots, as the main
// loop makes it: the scene's Move (no input), the clear and its Draw (the
// slot headers of the page it shows are kept until a save or another page;
// the page's picture, while nothing on it changes, is copied from the one
// kept of it), presented and finished (FrameTiming.h). Target: 1 ms of CPU
// or less.
void BM_SaveSceneFrame(benchmark::State& state)
{
    Campaign& c = TheCampaign();
    SaveLoadGamanState& writer = c.Scene();
    writer.page = 2;
    for (int slot = 0; slot < SaveLoadGamanState::kSlotsPerPage; ++slot) {
        writer.cursor = slot;
        if (!writer.SaveSaveData(c.Record(), false)) {
            state.SkipWithError("a save failed");
            return;
        }
    }
    SaveLoadGamanState scene;
    scene.SetSaveMode(true);
    scene.page = 2;
    scene.cursor = 5;
    // A frame as the main loop makes it: moved, cleared, drawn, presented.
    frametiming::TimeFrames(
        state,
        [&] {
            scene.Move(&c.Record());
            ClearDrawScreen();
            scene.Draw();
        },
        "save-scene");
}
BENCHMARK(BM_SaveSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    frametiming::Offscreen();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
