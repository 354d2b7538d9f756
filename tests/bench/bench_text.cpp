// The English line wrap of texts of growing length, in words and as one long
// word, with the main font at the message window's width. The time a byte
// stays flat as the text grows: a 33 KB line once took 1.4 s.
//
//   ./bench_text
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DxLib.h"
#include "core/Globals.h"
#include "core/TextFunctions.h"

namespace {

int MainFont()
{
    static const int font = [] {
        const std::string path = std::string(TAVRIN_RUN_DIR) + "/alead.data";
        AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr);
        return CreateFontToHandle("azuki_font", 25, 4);
    }();
    return font;
}

void Wrap(benchmark::State& state, const std::string& unit)
{
    gLanguage = 1;
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += unit;
    std::vector<std::string> lines;
    std::vector<int> consumed;
    for (auto _ : state) {
        WrapText(text, 25, 520, MainFont(), lines, consumed);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_WrapWords(benchmark::State& state) { Wrap(state, "The army marched north at dawn. "); }
BENCHMARK(BM_WrapWords)->Arg(1 << 10)->Arg(1 << 13)->Arg(33 << 10)->Unit(benchmark::kMillisecond);

void BM_WrapOneLongWord(benchmark::State& state) { Wrap(state, "M"); }
BENCHMARK(BM_WrapOneLongWord)->Arg(1 << 10)->Arg(1 << 13)->Arg(33 << 10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
