// Frames of a screen timed as the game makes them: the caller's pass (the
// scene's move, the clear and its drawing), then the frame presented
// (ScreenFlip) and finished (one pixel read back waits until the software
// renderer has drawn the whole frame). llvmpipe runs as the kit sets it for
// the game (LP_NUM_THREADS=0: it rasterizes on the drawing thread) unless the
// environment says otherwise.
//
// Counters:
//   cpu_ms_per_frame       CPU of the whole process per frame (every thread:
//                          a rasterizer thread and range workers count too);
//                          on a busy machine the steadier measure
//   main_cpu_ms_per_frame  CPU of the thread that runs the frames
//   present_cpu_ms_per_frame  the part of it spent presenting and finishing
//                          (with LP_NUM_THREADS=0 the software renderer
//                          rasterizes the frame's draws there)
//   faults_per_frame       fresh pages the process took from the system
//   gl_draws_per_frame     GL draw calls the kit made (a batch counts once)
//   fps                    frames per second of real time
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

namespace frametiming {

inline double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ProcessCpuSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

inline long MinorFaults()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// The kit's environment for a benchmark that draws: SDL's offscreen driver.
// The rasterizer setting is left to the kit (as the game runs it).
inline void Offscreen()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TAVRIN_HEADLESS", "1", 0);
}

// The frame presented as the main loop presents it, and finished.
inline void PresentAndFinish()
{
    ScreenFlip();
    benchmark::DoNotOptimize(kit::test::ReadPixel(0, 0));
}

// The back buffer as DIR/NAME.png when TAVRIN_BENCH_PICTURES names DIR (to
// look at, or to compare two builds byte for byte).
inline void WritePicture(const char* name)
{
    const char* dir = std::getenv("TAVRIN_BENCH_PICTURES");
    if (dir == nullptr || name == nullptr) return;
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (kit::test::ReadFrame(rgba, w, h)) kit::test::WritePng(std::string(dir) + "/" + name + ".png", rgba, w, h);
}

// Figures of a timed run, per frame.
struct Figures {
    double real = 0, processCpu = 0, mainCpu = 0, faults = 0;
};

// `warmup` frames first (textures uploaded, glyphs made, the driver's shaders
// compiled: not what a frame costs once the screen shows), then the frames the
// benchmark asks for; pass() makes a frame up to its presentation. The last
// warm-up frame is the picture written under `picture`.
template <class Pass>
Figures TimeFrames(benchmark::State& state, Pass&& pass, const char* picture = nullptr, int warmup = 3)
{
    for (int i = 0; i < warmup; ++i) {
        pass();
        if (i + 1 == warmup) WritePicture(picture);
        PresentAndFinish();
    }
    const long faults0 = MinorFaults();
    const double real0 = ClockSeconds(CLOCK_MONOTONIC);
    const double process0 = ProcessCpuSeconds(), main0 = ThreadCpuSeconds();
    const int draws0 = kit::test::GlDrawCalls();
    double presenting = 0;
    for (auto _ : state) {
        pass();
        const double t = ThreadCpuSeconds();
        PresentAndFinish();
        presenting += ThreadCpuSeconds() - t;
    }
    Figures f;
    const double frames = static_cast<double>(state.iterations());
    if (frames <= 0) return f;
    f.real = (ClockSeconds(CLOCK_MONOTONIC) - real0) / frames;
    f.processCpu = (ProcessCpuSeconds() - process0) / frames;
    f.mainCpu = (ThreadCpuSeconds() - main0) / frames;
    f.faults = static_cast<double>(MinorFaults() - faults0) / frames;
    state.counters["cpu_ms_per_frame"] = f.processCpu * 1e3;
    state.counters["main_cpu_ms_per_frame"] = f.mainCpu * 1e3;
    state.counters["faults_per_frame"] = f.faults;
    state.counters["present_cpu_ms_per_frame"] = presenting / frames * 1e3;
    state.counters["gl_draws_per_frame"] = static_cast<double>(kit::test::GlDrawCalls() - draws0) / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    return f;
}

} // namespace frametiming
