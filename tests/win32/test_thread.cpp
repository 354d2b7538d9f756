// Threads with exit codes and zero-time waits; re-entrant critical sections.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "win32/System.h"
#include "win32/Thread.h"

namespace {

// Shared by a test and its thread, hence the atomics. The test sets open to let the thread go; the
// thread sets finished as its last act before returning. The gate must outlive the thread, which
// holds only a pointer to it.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
};

// Polls and does not return until the gate opens, so a test has to open it, or have another thread
// do so, before any wait without a limit. The 42 is an exit code the test can tell from
// STILL_ACTIVE.
DWORD WaitAtGate(LPVOID arg)
{
    auto* gate = static_cast<Gate*>(arg);
    while (!gate->open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate->finished.store(true);
    return 42;
}

TEST(Win32Thread, ExitCodeAndZeroTimeWaits)
{
    Gate gate;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);

    DWORD code = 0;
    // The gate is still shut, so the thread cannot have ended, however slow or fast the machine
    // is.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    gate.open.store(true);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // Waiting does not use up the ended state: a second wait succeeds at once, and the exit code
    // can still be read.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Win32Thread, CloseHandleJoinsARunningThread)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The test thread is about to block in CloseHandle, so another thread has to open the gate.
    // The delay makes it likely that the close is already waiting by then; the checks hold either
    // way.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.open.store(true);
    });
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(gate.finished.load()); // the gate (on this stack) is no longer used
    opener.join();
}

TEST(Win32Thread, BadHandlesAndFunctions)
{
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
    EXPECT_FALSE(CloseHandle(nullptr));
    // A null thread function is refused at the start, not when the thread would run.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Win32Thread, SeamFailsTheNextStartsOnly)
{
    Gate gate;
    // Opened beforehand, so any thread that did start would set finished without help.
    gate.open.store(true);
    // Two starts are to fail: the first two calls return null and the third works again.
    win32::FailThreadStarts(2);
    EXPECT_EQ(CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr), nullptr);
    EXPECT_FALSE(gate.finished.load()); // nothing ran
    HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

// The stage puts the two threads in step: at 1 the test holds the section, at 2 the other thread
// has tried it, at 3 the test has let go. Both results start as the opposite of what is expected,
// so a thread that never stored them would fail the test.
struct Shared {
    CRITICAL_SECTION cs;
    std::atomic<int> stage{0};
    std::atomic<BOOL> tryWhileHeld{TRUE};
    std::atomic<BOOL> tryAfterRelease{FALSE};
};

DWORD Contender(LPVOID arg)
{
    auto* s = static_cast<Shared*>(arg);
    while (s->stage.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stored before the stage moves to 2, since the test reads it as soon as it sees that stage.
    s->tryWhileHeld.store(TryEnterCriticalSection(&s->cs));
    s->stage.store(2);
    while (s->stage.load() != 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const BOOL got = TryEnterCriticalSection(&s->cs);
    s->tryAfterRelease.store(got);
    // Only an owner may leave. The try and the enter each count once, so two leaves free the
    // section.
    if (got) {
        EnterCriticalSection(&s->cs); // re-entry by the new owner
        LeaveCriticalSection(&s->cs);
        LeaveCriticalSection(&s->cs);
    }
    return 0;
}

TEST(Win32CriticalSection, OwnerReentersOthersTryAndFail)
{
    Shared s;
    InitializeCriticalSection(&s.cs);
    HANDLE other = CreateThread(nullptr, 0, Contender, &s, 0, nullptr);
    ASSERT_NE(other, nullptr);

    EnterCriticalSection(&s.cs);
    EnterCriticalSection(&s.cs);
    EXPECT_TRUE(TryEnterCriticalSection(&s.cs)); // the owner, a third time
    s.stage.store(1);
    while (s.stage.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(s.tryWhileHeld.load());

    LeaveCriticalSection(&s.cs);
    LeaveCriticalSection(&s.cs);
    LeaveCriticalSection(&s.cs); // as often as entered: now free
    s.stage.store(3);
    // The result below is final only once the thread has ended.
    EXPECT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(s.tryAfterRelease.load());
    CloseHandle(other);

    EXPECT_TRUE(TryEnterCriticalSection(&s.cs)); // free again after the other left
    LeaveCriticalSection(&s.cs);
    DeleteCriticalSection(&s.cs);
}

// The counter is a plain int, and its increment reads, adds and writes back. Without the section
// two threads could read the same value and lose a step.
DWORD Count(LPVOID arg)
{
    auto* s = static_cast<std::pair<CRITICAL_SECTION*, int*>*>(arg);
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(s->first);
        ++*s->second;
        LeaveCriticalSection(s->first);
    }
    return 0;
}

TEST(Win32CriticalSection, ExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    int counter = 0;
    std::pair<CRITICAL_SECTION*, int*> shared{&cs, &counter};
    HANDLE threads[4];
    for (HANDLE& t : threads) t = CreateThread(nullptr, 0, Count, &shared, 0, nullptr);
    for (HANDLE t : threads) {
        ASSERT_NE(t, nullptr);
        // Closing joins the thread, so after this loop the counter is final, 4 x 10000 = 40000,
        // and nobody uses the section that is deleted below.
        CloseHandle(t);
    }
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&cs);
}

} // namespace
