// Start-up and the idle title, measured on the real game, offscreen, with the
// real clock:
//
//   BM_Startup        launch of the program to the first title frame (its
//                     trace line "title MS"); counter after_window_ms: the part
//                     after the window opened (trace line "window MS").
//   BM_IdleTitle/F    the title left alone at the frame-rate setting F (60, 30,
//                     15) for the measured window: frames presented a second,
//                     CPU of the whole process and of its main thread (percent
//                     of one core), resident memory (MB).
//   BM_TitleFrame     one title frame as the main loop makes it (the move,
//                     the drawing, presented and finished; FrameTiming.h's
//                     counters), in this process
//   BM_TitleSettingsFrame  the same with the settings panel open
//   BM_MapHoverRun    the game from the title by recorded input (stepped
//                     clock) into chapter 0's map, left with the cursor on
//                     the leader: the main thread's CPU per frame over 600
//                     frames as p50/p95/p99 (target p99 at most 12 ms on an
//                     idle machine), the process's beside it
//
//   ./bench_startup --benchmark_filter=BM_Startup --benchmark_repetitions=5
//   ./bench_startup --benchmark_filter=BM_IdleTitle
//
// Each run of the game gets a copy of the runtime folder of its own (the game
// writes its settings and save folder there). The smoke test passes
// --benchmark_min_time=0.01, which also shortens the idle window to a second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DxLib.h"
#include "FrameTiming.h"
#include "GameFixture.h"
#include "TitleFrame.h"
#include "app/Startup.h"
#include "app/TitleState.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "kit/TestSeams.h"
#include "win32/System.h"

namespace fs = std::filesystem;

namespace {

// Seconds of idle title measured after it has settled; shorter for a smoke run.
double gIdleSeconds = 10.0;
double gSettleSeconds = 2.0;

// The folder BM_TitleFrame runs in: it stays its working folder to the end
// of the run, and main removes it then.
fs::path gTitleFrameFolder;

// A fresh folder holding the runtime folder's files (links to the large
// read-only ones, copies of the rest).
fs::path MakeRunFolder(const std::string& name)
{
    fs::path dir = fs::temp_directory_path() / ("tavrin-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path run = TAVRIN_RUN_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(run)) {
        const fs::path target = dir / fs::relative(entry.path(), run);
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        std::error_code ec;
        fs::create_hard_link(entry.path(), target, ec);
        if (ec) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
    return dir;
}

// The settings file with the frame-rate row at `rate` (0: 60, 1: 30, 2: 15).
void WriteSettings(const fs::path& dir, int rate)
{
    std::ofstream out(dir / "config.txt", std::ios::binary | std::ios::trunc);
    out << "1\n0\n0\n1\n0\n1\n1\n50\n50\n0\n" << rate << "\n0\n1\n";
}

// The number after "NAME " in the trace file, or -1 when the line is not there yet.
int TraceValue(const fs::path& trace, const std::string& name)
{
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + " ", 0) == 0) return std::atoi(line.c_str() + name.size() + 1);
    }
    return -1;
}

void SetRunEnvironment(const fs::path& dir, const fs::path& trace)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("TAVRIN_HEADLESS", "1", 1);
    ::setenv("TAVRIN_KIT_TRACE", trace.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data-home").c_str(), 1);
    ::unsetenv("TAVRIN_KIT_CLOCK");
    ::unsetenv("TAVRIN_KIT_FRAMES");
}

// A child about to run the game: its environment, no output, the run folder
// as its working folder.
void EnterRunFolder(const fs::path& dir, const fs::path& trace)
{
    SetRunEnvironment(dir, trace);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
}

// ---------------------------------------------------------------------------
// Launch to the first title frame.

void BM_Startup(benchmark::State& state)
{
    const fs::path dir = MakeRunFolder("startup");
    const fs::path trace = dir / "trace.txt";
    double afterWindow = 0;
    for (auto _ : state) {
        fs::remove(trace);
        const pid_t pid = ::fork();
        if (pid == 0) {
            EnterRunFolder(dir, trace);
            const std::string program = (dir / "tavringame").string();
            ::execl(program.c_str(), program.c_str(), "-lang=en", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int title = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((title = TraceValue(trace, "title")) < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int window = TraceValue(trace, "window");
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (title < 0 || window < 0) {
            state.SkipWithError("the title did not appear within a minute");
            break;
        }
        state.SetIterationTime(title / 1000.0);
        afterWindow += title - window;
    }
    state.counters["after_window_ms"] = benchmark::Counter(afterWindow, benchmark::Counter::kAvgIterations);
    fs::remove_all(dir);
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The idle title.

struct IdleFigures {
    double fps = 0, processCpu = 0, mainCpu = 0, residentMb = 0;
};

double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double ThreadCpuSeconds(pthread_t thread)
{
    clockid_t clock;
    return pthread_getcpuclockid(thread, &clock) == 0 ? ClockSeconds(clock) : 0;
}

double ProcessCpuSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

double ResidentMb()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// Child: the game in this process (so that its flips can be counted), a
// watcher beside it that measures the idle title and then asks it to quit.
[[noreturn]] void RunIdleChild(const fs::path& dir, int rate, int resultFd)
{
    const fs::path trace = dir / "trace.txt";
    EnterRunFolder(dir, trace);
    WriteSettings(dir, rate);
    win32::SetCommandLine("tavringame -lang=en");

    const pthread_t mainThread = pthread_self();
    std::thread watcher([&] {
        while (TraceValue(trace, "title") < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::duration<double>(gSettleSeconds));
        const auto t0 = std::chrono::steady_clock::now();
        const int f0 = kit::test::FlipCount();
        const double p0 = ProcessCpuSeconds(), m0 = ThreadCpuSeconds(mainThread);
        std::this_thread::sleep_for(std::chrono::duration<double>(gIdleSeconds));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        IdleFigures f;
        f.fps = (kit::test::FlipCount() - f0) / seconds;
        f.processCpu = 100.0 * (ProcessCpuSeconds() - p0) / seconds;
        f.mainCpu = 100.0 * (ThreadCpuSeconds(mainThread) - m0) / seconds;
        f.residentMb = ResidentMb();
        if (::write(resultFd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) ::_exit(1);
        kit::test::RequestQuit();
    });
    WinMain();
    watcher.join();
    ::_exit(0);
}

void BM_IdleTitle(benchmark::State& state)
{
    const int fps = static_cast<int>(state.range(0));
    const int rate = fps == 60 ? 0 : fps == 30 ? 1 : 2;
    const fs::path dir = MakeRunFolder("idle" + std::to_string(fps));
    IdleFigures sum;
    int runs = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            RunIdleChild(dir, rate, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        IdleFigures f;
        const bool read = ::read(pipeFds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!read) {
            state.SkipWithError("the game ended before the title was measured");
            break;
        }
        state.SetIterationTime(gIdleSeconds);
        sum.fps += f.fps;
        sum.processCpu += f.processCpu;
        sum.mainCpu += f.mainCpu;
        sum.residentMb += f.residentMb;
        ++runs;
    }
    if (runs > 0) {
        state.counters["fps"] = sum.fps / runs;
        state.counters["process_cpu_pct"] = sum.processCpu / runs;
        state.counters["main_cpu_pct"] = sum.mainCpu / runs;
        state.counters["resident_mb"] = sum.residentMb / runs;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_IdleTitle)->Arg(60)->Arg(30)->Arg(15)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---------------------------------------------------------------------------
// Chapter 0's map with the leader hovered, reached from the title by recorded
// input, frame by frame.

// Per-frame figures of a run, in milliseconds.
struct RunFigures {
    double mainP50 = 0, mainP95 = 0, mainP99 = 0, mainMax = 0, processP50 = 0, processP99 = 0;
    double over16Share = 0; // frames whose main thread took more than a sixtieth of a second
    int frames = 0;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// The pad of the run: the title's cursor up to the new game, decide, X held
// through chapter 0's opening (its messages pass) until the map, then
// nothing: the cursor rests on the leader, whose ranges show.
constexpr int kHoverFrom = 900, kHoverFrames = 600;
const char* kHoverPad = "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n300 128\n700 0\n";

[[noreturn]] void RunHoverChild(const fs::path& dir, int resultFd)
{
    const fs::path trace = dir / "trace.txt";
    EnterRunFolder(dir, trace);
    WriteSettings(dir, 0);
    std::ofstream(dir / "pad.txt") << kHoverPad;
    ::setenv("TAVRIN_KIT_CLOCK", "step", 1);
    ::setenv("TAVRIN_KIT_INPUT", (dir / "pad.txt").c_str(), 1);
    ::setenv("TAVRIN_KIT_FRAMES", std::to_string(kHoverFrom + kHoverFrames + 1).c_str(), 1);
    win32::SetCommandLine("tavringame -lang=en");
    // The main thread's and the process's CPU at the end of every flip.
    std::vector<double> mainAt, processAt;
    mainAt.reserve(kHoverFrom + kHoverFrames + 8);
    processAt.reserve(kHoverFrom + kHoverFrames + 8);
    kit::test::SetFlipHook([&](int) {
        mainAt.push_back(ClockSeconds(CLOCK_THREAD_CPUTIME_ID));
        processAt.push_back(ProcessCpuSeconds());
    });
    WinMain();
    RunFigures f;
    std::vector<double> main, process;
    for (std::size_t i = kHoverFrom; i < mainAt.size() && i < kHoverFrom + kHoverFrames; ++i) {
        main.push_back((mainAt[i] - mainAt[i - 1]) * 1e3);
        process.push_back((processAt[i] - processAt[i - 1]) * 1e3);
    }
    f.frames = static_cast<int>(main.size());
    f.mainP50 = Percentile(main, 0.50);
    f.mainP95 = Percentile(main, 0.95);
    f.mainP99 = Percentile(main, 0.99);
    f.mainMax = Percentile(main, 1.0);
    f.processP50 = Percentile(process, 0.50);
    f.processP99 = Percentile(process, 0.99);
    int over = 0;
    for (double ms : main) over += ms > 1000.0 / 60.0 ? 1 : 0;
    f.over16Share = main.empty() ? 0 : static_cast<double>(over) / static_cast<double>(main.size());
    if (::write(resultFd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) ::_exit(1);
    ::_exit(0);
}

// The game in a child of its own with the stepped clock (the recorded input
// plays the same on any machine), its frames 900 to 1500: the main thread's
// CPU per frame as percentiles (ms), the process's beside it, and the share
// of frames over a sixtieth of a second.
void BM_MapHoverRun(benchmark::State& state)
{
    const fs::path dir = MakeRunFolder("hover");
    RunFigures sum;
    int runs = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            RunHoverChild(dir, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        RunFigures f;
        const bool read = ::read(pipeFds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        ::close(pipeFds[0]);
        ::waitpid(pid, nullptr, 0);
        if (!read || f.frames < kHoverFrames) {
            state.SkipWithError("the run ended before its frames on the map");
            break;
        }
        state.SetIterationTime(f.mainP50 / 1e3);
        sum.mainP50 += f.mainP50;
        sum.mainP95 += f.mainP95;
        sum.mainP99 += f.mainP99;
        sum.mainMax = std::max(sum.mainMax, f.mainMax);
        sum.processP50 += f.processP50;
        sum.processP99 += f.processP99;
        sum.over16Share += f.over16Share;
        ++runs;
    }
    if (runs > 0) {
        state.counters["main_p50_ms"] = sum.mainP50 / runs;
        state.counters["main_p95_ms"] = sum.mainP95 / runs;
        state.counters["main_p99_ms"] = sum.mainP99 / runs;
        state.counters["main_max_ms"] = sum.mainMax;
        state.counters["process_p50_ms"] = sum.processP50 / runs;
        state.counters["process_p99_ms"] = sum.processP99 / runs;
        state.counters["over_16ms_share"] = sum.over16Share / runs;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_MapHoverRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The title's frames in this process, as the main loop makes them.

// The game as start-up leaves it, in English, the title scene, and its first
// frames (pictures and glyphs uploaded, the driver's shaders made, the help
// line slid in); `pads` are pressed one frame each after those.
void TitleFrames(benchmark::State& state, const std::vector<int>& pads, int panel, const char* picture)
{
    frametiming::Offscreen();
    static const fs::path dir = MakeRunFolder("frame");
    gTitleFrameFolder = dir;
    if (::chdir(dir.c_str()) != 0) {
        state.SkipWithError("no run folder");
        return;
    }
    gametest::GameOptions options;
    options.language = 1;
    gametest::GameWorld world(options);
    gDataFolder = ".\\";
    gSystemSettei = new SystemSettei();
    if (!world.Ready()) {
        std::string why = "the game could not be set up";
        for (const gametest::Box& box : world.boxes) why += "; " + box.caption + ": " + box.text;
        state.SkipWithError(why.c_str());
        return;
    }
    {
        TitleState title;
        int now = 0;
        auto frame = [&](int pad) {
            gametest::TitleFramePass(title, now += 16, pad);
            frametiming::PresentAndFinish();
        };
        for (int i = 0; i < 30; ++i) frame(0);
        for (int pad : pads) {
            frame(pad);
            frame(0);
        }
        if (title.Panel() != panel) {
            state.SkipWithError("the title did not show the panel asked for");
        } else {
            frametiming::TimeFrames(
                state, [&] { gametest::TitleFramePass(title, now += 16); }, picture);
        }
    }
    delete gSystemSettei;
    gSystemSettei = nullptr;
}

void BM_TitleFrame(benchmark::State& state) { TitleFrames(state, {}, 0, "title"); }
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The settings panel over the title (the menu's fifth entry).
void BM_TitleSettingsFrame(benchmark::State& state)
{
    TitleFrames(state, {PAD_DOWN, PAD_DOWN, PAD_DECIDE}, 1, "title-settings");
}
BENCHMARK(BM_TitleSettingsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 0.5) {
            gIdleSeconds = 0.5;
            gSettleSeconds = 0.2;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gTitleFrameFolder.empty()) {
        std::error_code e;
        fs::current_path(fs::temp_directory_path(), e);
        fs::remove_all(gTitleFrameFolder, e);
    }
    return 0;
}
