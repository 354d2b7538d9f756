// The kit's frame beside the same frame in raw OpenGL, in one process: the
// kit's benchmark runs first and leaves its time per frame and its picture of
// frame 0; the raw benchmark then reports kit/raw and how many of its pixels
// differ: kit_over_raw by real time, kit_over_raw_cpu by the CPU time of the
// whole process (both threads of llvmpipe's work), which other programs on
// the same core do not inflate. TAVRIN_BENCH_PICTURES=DIR writes the pictures
// of frame 0 there.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "DxLib.h"
#include "RawGl.h"
#include "kit/TestSeams.h"

namespace baseline {

constexpr int kWidth = 640, kHeight = 480;

// Seconds per frame: real, and CPU of the whole process (every thread, so the
// rasterizer's too; on a busy machine the fairer measure of the work).
struct Timing {
    double real = 0, cpu = 0;
};

struct KitRun {
    std::vector<std::uint8_t> picture; // frame 0, top row first
    Timing perFrame;
};

inline KitRun& Kit()
{
    static KitRun run;
    return run;
}

inline int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++count;
    return count;
}

inline void WritePicture(const std::string& name, const std::vector<std::uint8_t>& rgba)
{
    if (const char* dir = std::getenv("TAVRIN_BENCH_PICTURES"))
        kit::test::WritePng(std::string(dir) + "/" + name + ".png", rgba, kWidth, kHeight);
}

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs frames 1, 2, ... while the benchmark asks; seconds per frame.
template <class Frame>
Timing TimeFrames(benchmark::State& state, Frame frame)
{
    int n = 1;
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) frame(n++);
    double cpu = ProcessCpuSeconds() - cpuStart;
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (state.iterations() == 0) return {};
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu / frames * 1e3;
    return {real / frames, cpu / frames};
}

// The kit's side: frame 0 drawn one draw call at a time and batched (the
// pictures must not differ), then the timed frames.
template <class Frame>
void KitFrames(benchmark::State& state, const std::string& name, Frame frame)
{
    std::vector<std::uint8_t> single;
    int w = 0, h = 0;
    kit::test::SetFlushEveryDraw(true);
    frame(0);
    kit::test::ReadFrame(single, w, h);
    kit::test::SetFlushEveryDraw(false);
    frame(0);
    kit::test::ReadFrame(Kit().picture, w, h);
    state.counters["unbatched_differing_pixels"] = Differing(single, Kit().picture);
    WritePicture(name + "-one-call-at-a-time", single);
    WritePicture(name + "-kit", Kit().picture);
    Kit().perFrame = TimeFrames(state, frame);
}

// The raw side: frame 0 compared with the kit's, then the timed frames and the ratio.
template <class Frame>
void RawFrames(benchmark::State& state, const std::string& name, Frame frame)
{
    using namespace rawgl;
    frame(0);
    std::vector<std::uint8_t> bottomUp(kWidth * kHeight * 4), picture(kWidth * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(&picture[static_cast<std::size_t>(y) * kWidth * 4],
                    &bottomUp[static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4);
    WritePicture(name + "-raw-gl", picture);
    if (Kit().picture.size() == picture.size()) state.counters["differing_pixels"] = Differing(picture, Kit().picture);
    Timing raw = TimeFrames(state, frame);
    if (Kit().perFrame.real > 0 && raw.real > 0) state.counters["kit_over_raw"] = Kit().perFrame.real / raw.real;
    if (Kit().perFrame.cpu > 0 && raw.cpu > 0) state.counters["kit_over_raw_cpu"] = Kit().perFrame.cpu / raw.cpu;
}

// For the benchmarks of one call's cost on the calling thread: llvmpipe
// rasterizes on a thread of its own while this lives (at the game's setting,
// LP_NUM_THREADS=0, the calling thread rasterizes every batch it sends, and
// the figure would be the rasterizing, not the call). Made before the kit or
// the context starts, which read the setting; the previous one comes back
// with its end.
class RasterizerOffTheCallingThread {
public:
    RasterizerOffTheCallingThread()
    {
        if (const char* old = std::getenv("LP_NUM_THREADS")) {
            had_ = true;
            old_ = old;
        }
        setenv("LP_NUM_THREADS", "1", 1);
    }
    ~RasterizerOffTheCallingThread()
    {
        if (had_) setenv("LP_NUM_THREADS", old_.c_str(), 1);
        else unsetenv("LP_NUM_THREADS");
    }
    RasterizerOffTheCallingThread(const RasterizerOffTheCallingThread&) = delete;
    RasterizerOffTheCallingThread& operator=(const RasterizerOffTheCallingThread&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// Calling-thread CPU per draw, for a benchmark whose iterations make `draws` draws.
inline benchmark::Counter MicrosecondsPerDraw(double draws)
{
    return benchmark::Counter(draws / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace baseline
