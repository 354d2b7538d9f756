// The event trace of black-box runs (TAVRIN_KIT_TRACE names a file that gets
// one line per event), and the diagnostic lines of refused loads.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Internal.h"
#include "kit/System.h"
#include "kit/TestSeams.h"

namespace {
std::atomic<void (*)(const char*)> gDiagnosticHandler{nullptr};
} // namespace

void kit::SetDiagnosticHandler(void (*handler)(const char* line)) { gDiagnosticHandler.store(handler); }

void kit::detail::Diagnostic(const std::string& line)
{
    if (auto handler = gDiagnosticHandler.load()) handler(line.c_str());
    else std::fprintf(stderr, "[kit] %s\n", line.c_str());
}

namespace kit::test {

namespace {

struct TraceTarget {
    std::mutex mutex;
    bool set = false; // a test named the file: the environment is not read
    std::string path;
};

TraceTarget& Target()
{
    static TraceTarget target;
    return target;
}

} // namespace

void SetTraceFile(const std::string& path)
{
    TraceTarget& t = Target();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.set = !path.empty();
    t.path = path;
}

void Trace(const std::string& line)
{
    TraceTarget& t = Target();
    std::lock_guard<std::mutex> lock(t.mutex);
    const char* path = t.set ? t.path.c_str() : std::getenv("TAVRIN_KIT_TRACE");
    if (path == nullptr || path[0] == '\0') return;
    std::FILE* f = std::fopen(path, "ab");
    if (f == nullptr) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

int ProcessMilliseconds()
{
    // The process's start in clock ticks since boot is field 22 of
    // /proc/self/stat (after the command name, which may hold blanks).
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr) return -1;
    char buffer[1024] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const char* close = std::strrchr(buffer, ')');
    if (n == 0 || close == nullptr) return -1;
    unsigned long long startTicks = 0;
    if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &startTicks) != 1)
        return -1;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) return -1;
    const long double nowMs = now.tv_sec * 1000.0L + now.tv_nsec / 1.0e6L;
    const long double startMs = static_cast<long double>(startTicks) * 1000.0L / ticksPerSecond;
    return static_cast<int>(nowMs - startMs);
}

} // namespace kit::test
