// Threads and critical sections.
#include "win32/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace win32 {

// What the thread and its handle share: the thread may outlive the handle
// when the handle is closed from the thread itself.
struct ThreadState {
    // Guards done and exitCode.
    std::mutex mutex;
    std::condition_variable ended;
    // Kept apart from exitCode, because a thread may itself return the value of STILL_ACTIVE.
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

// The object behind a HANDLE, owned by the caller from CreateThread until CloseHandle.
struct ThreadObject {
    std::shared_ptr<ThreadState> state;
    std::thread thread;
};

} // namespace win32

namespace {
std::atomic<DWORD> gNextThreadId{1};
std::atomic<int> gFailingStarts{0};
} // namespace

// Makes the next count calls of CreateThread that have a function return null; a negative count
// means none.
void win32::FailThreadStarts(int count) { gFailingStarts = count < 0 ? 0 : count; }

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE fn, LPVOID arg, DWORD, DWORD* threadId)
{
    if (fn == nullptr) return nullptr;
    for (int left = gFailingStarts.load(); left > 0;) {
        // A failed exchange reloads left and the loop tests it again, so concurrent starts never
        // take the count below zero.
        if (gFailingStarts.compare_exchange_weak(left, left - 1)) return nullptr;
    }
    auto object = std::make_unique<win32::ThreadObject>();
    object->state = std::make_shared<win32::ThreadState>();
    try {
        // The thread holds its own reference to the state, so it can still record its result after
        // the handle is deleted.
        object->thread = std::thread([state = object->state, fn, arg] {
            const DWORD code = fn(arg);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->exitCode = code;
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    // Ids are a running count from 1, not system ids, and one is used up only when the caller
    // asks. The thread may already be running before its id is stored.
    if (threadId != nullptr) *threadId = gNextThreadId.fetch_add(1);
    return object.release();
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (handle == nullptr || !handle->state) return WAIT_FAILED;
    win32::ThreadState& state = *handle->state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (milliseconds == INFINITE) {
        // The predicate covers spurious wakeups and a thread that ended before the wait. done is
        // never cleared, so later waits return at once.
        state.ended.wait(lock, [&] { return state.done; });
        return WAIT_OBJECT_0;
    }
    const bool done = state.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return state.done; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode)
{
    if (handle == nullptr || !handle->state || exitCode == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    *exitCode = handle->state->done ? handle->state->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (handle == nullptr) return FALSE;
    // Destroying a joinable std::thread ends the program, so it is joined or detached first.
    // Closing from another thread therefore blocks until the thread function returns; a thread
    // closing its own handle cannot join itself and is detached.
    if (handle->thread.joinable()) {
        if (handle->thread.get_id() == std::this_thread::get_id()) handle->thread.detach();
        else handle->thread.join();
    }
    delete handle;
    return TRUE;
}

namespace {

// Recursive, so the owning thread may enter again; each successful enter needs its own leave.
std::recursive_mutex* Mutex(CRITICAL_SECTION* cs) { return static_cast<std::recursive_mutex*>(cs->impl); }

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs == nullptr) return;
    cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs == nullptr) return;
    delete Mutex(cs);
    // Makes a second delete harmless, but the section must be initialized again before it is
    // entered.
    cs->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs)->lock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return Mutex(cs)->try_lock() ? TRUE : FALSE; }

void LeaveCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs)->unlock(); }
