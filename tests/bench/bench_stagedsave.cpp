// A slot saved through StagedSave (ten files over the previous ten, every
// flush made), and the start-up recovery over a folder of eighty full slots.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "stagedsave/StagedSave.h"
#include "win32/System.h"

namespace {

namespace fs = std::filesystem;

// Two benchmarks work on a scratch folder of real files that each makes before its timed loop and
// deletes after it. The save benchmark goes through SaveSlot, which stages, writes and closes each
// file before one Commit; the recovery benchmark writes its files directly and times only the
// scan.
const char* const kSuffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                 "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};

// Sizes of a slot in the middle of a campaign, roughly.
std::size_t SizeOf(const std::string& suffix)
{
    // The seven suffixes not named here get 2000 bytes each, so a slot comes to 12000 + 40000 +
    // 8000 + 14000 = 74000 bytes.
    if (suffix == "ge.dat") return 12000;
    if (suffix == "pp2.dat") return 40000;
    if (suffix == "other.dat") return 8000;
    return 2000;
}

fs::path Folder(const char* name)
{
    // The process id keeps simultaneous runs out of each other's folders.
    fs::path dir =
        fs::path(TAVRIN_TEST_TMP) / (std::string("bench-stagedsave-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void SaveSlot(const std::string& folder, int slot, char fill)
{
    StagedSave save;
    for (const char* suffix : kSuffixes) {
        const std::string staged = save.AddFile(folder + "\\" + std::to_string(slot) + suffix);
        std::FILE* f = win32::OpenFile(staged, "wb");
        const std::string bytes(SizeOf(suffix), fill);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing hands the buffered bytes to the system, so this must come before Commit.
        std::fclose(f);
    }
    save.Commit();
}

void BM_CommitSlotOverPrevious(benchmark::State& state)
{
    const fs::path dir = Folder("commit");
    // Untimed first save, so that even the first measured one has files to replace.
    SaveSlot(dir.string(), 1, 'a');
    char fill = 'b';
    for (auto _ : state) {
        SaveSlot(dir.string(), 1, fill);
        // Neighbouring saves differ in content; after 'z' the fill wraps to 'a'.
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CommitSlotOverPrevious)->Unit(benchmark::kMillisecond);

void BM_RecoverFullFolderWithNothingToMend(benchmark::State& state)
{
    const fs::path dir = Folder("recover");
    for (int slot = 0; slot < 80; ++slot) {
        // One byte per file: 80 slots of ten names give 800 entries.
        for (const char* suffix : kSuffixes) std::ofstream(dir / (std::to_string(slot) + suffix)) << "x";
    }
    for (auto _ : state) benchmark::DoNotOptimize(RecoverStagedSaves(dir.string()));
    fs::remove_all(dir);
}
BENCHMARK(BM_RecoverFullFolderWithNothingToMend)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
