// A recorded run on the stepped clock does not depend on the machine: the
// same input from the title into chapter 0's map, once alone and once on one
// core beside a thread that keeps it busy, gives the same trace.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// The trace of a run without the start-up times ("window MS", "title MS").
// The range workers' lines ("range C N") come from worker threads in the
// order they end: they are compared as a sorted list of their own.
struct Trace {
    std::vector<std::string> main;
    std::vector<std::string> ranges;
};

Trace ReadTrace(const fs::path& path)
{
    Trace trace;
    for (const std::string& line : SplitLines(ReadFile(path))) {
        if (line.rfind("window ", 0) == 0 || line.rfind("title ", 0) == 0) continue;
        (line.rfind("range ", 0) == 0 ? trace.ranges : trace.main).push_back(line);
    }
    std::sort(trace.ranges.begin(), trace.ranges.end());
    return trace;
}

TEST_F(ProgramRunTest, ARecordedRunGivesTheSameTraceAloneAndOnOneBusyCore)
{
    // On the title's first frames its cursor up to the new game, decide; X
    // held passes the story and its waits onto chapter 0's map, where the
    // first player phase begins. The last frame is captured. The settings are
    // the game's own but for 15 frames a second: the game moves four times a
    // drawn frame, so the same play takes a quarter of the frames.
    WriteFile(dir_ / "config.txt", "1\n0\n0\n1\n0\n1\n1\n50\n50\n0\n2\n");
    WriteFile(dir_ / "input.txt", "0 0\n2 8\n4 0\n6 16\n8 0\n30 128\n");
    std::vector<std::uint8_t> last[2];
    Trace traces[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path trace = dir_ / ("trace-" + std::to_string(run) + ".txt");
        // The second run has one core, which six threads spin on while the
        // program loads (until its title's first frame is traced): its loader
        // and later its range workers get through at another pace than on an
        // idle machine. The program and the spinners inherit this thread's
        // core.
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        std::atomic<bool> stop{false};
        std::vector<std::thread> busy;
        if (run == 1) {
            int core = 0;
            while (core < CPU_SETSIZE && !CPU_ISSET(core, &all)) ++core;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
            for (int i = 0; i < 6; ++i) {
                busy.emplace_back([&stop, &trace] {
                    unsigned long spin = 0;
                    while (!stop.load(std::memory_order_relaxed)) {
                        spin = spin + 1;
                        // Every ten million turns: the title ends the spinning.
                        if (spin % 10000000 == 0 && Contains(ReadFile(trace), "\ntitle ")) return;
                    }
                });
            }
        }
        const ProgramRun result = Run({"-lang=ja"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                                     {"TAVRIN_KIT_FRAMES", "200"},
                                                     {"TAVRIN_SEED", "5"},
                                                     {"TAVRIN_KIT_TRACE", trace.string()},
                                                     {"TAVRIN_KIT_CAPTURE", CaptureSpec({199})}});
        stop = true;
        for (std::thread& t : busy) t.join();
        sched_setaffinity(0, sizeof all, &all);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        traces[run] = ReadTrace(trace);
        last[run] = Pixels(Capture(199));
        fs::remove(Capture(199));
    }
    // The run reached the map with the whole army and its first player phase.
    const std::vector<std::string>& main = traces[0].main;
    const int handover = Find(main, "play handover 0 1000");
    ASSERT_GE(handover, 0);
    EXPECT_EQ(
        std::count_if(main.begin(), main.end(), [](const std::string& l) { return l.rfind("play unit ", 0) == 0; }),
        10);
    EXPECT_GE(Find(main, "stage phase 1 1", handover), 0);
    EXPECT_FALSE(traces[0].ranges.empty());

    EXPECT_EQ(traces[1].main, traces[0].main);
    EXPECT_EQ(traces[1].ranges, traces[0].ranges);
    ASSERT_FALSE(last[0].empty());
    EXPECT_TRUE(last[1] == last[0]) << "the last frames differ";
}

} // namespace
