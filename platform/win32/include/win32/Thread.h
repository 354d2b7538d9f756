// Threads and critical sections.
#pragma once

#include <cstddef>

#include "win32/Types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// Starts fn(arg) on a new thread. Returns a handle, or null when the thread
// cannot be started. The thread's exit code is fn's result.
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE fn, LPVOID arg,
                    DWORD creationFlags, DWORD* threadId);

// WAIT_OBJECT_0 when the thread has ended, WAIT_TIMEOUT when it has not within
// the time (0 asks without waiting), WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode);

// Closes the handle; a thread that still runs is joined first.
BOOL CloseHandle(HANDLE handle);

// A critical section: the owning thread may enter again (it must leave as
// often as it entered); TryEnter never waits.
struct CRITICAL_SECTION {
    void* impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

namespace win32 {
// Holds a critical section for one scope.
class CriticalSectionScope {
public:
    explicit CriticalSectionScope(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~CriticalSectionScope() { LeaveCriticalSection(&cs_); }
    CriticalSectionScope(const CriticalSectionScope&) = delete;
    CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

// Test seam: the next `count` calls of CreateThread fail as a system out of
// threads would (null, nothing started). 0 clears it.
void FailThreadStarts(int count);
} // namespace win32
