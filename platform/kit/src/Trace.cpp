// The event trace of black-box runs (TAVRIN_KIT_TRACE names a file that gets
// one line per event), and the diagnostic lines of refused loads.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Internal.h"
#include "kit/System.h"
#include "kit/TestSeams.h"

namespace {
std::atomic<void (*)(const char*)> gDiagnosticHandler{nullptr};
} // namespace

void kit::SetDiagnosticHandler(void (*handler)(const char* line))
{
    gDiagnosticHandler.store(handler);
}

void kit::detail::Diagnostic(const std::string& line)
{
    if (auto handler = gDiagnosticHandler.load()) handler(line.c_str());
    else std::fprintf(stderr, "[kit] %s\n", line.c_str());
}

namespace kit::test {

void Trace(const std::string& line)
{
    static std::mutex mutex;
    const char* path = std::getenv("TAVRIN_KIT_TRACE");
    if (path == nullptr || path[0] == '\0') return;
    std::lock_guard<std::mutex> lock(mutex);
    std::FILE* f = std::fopen(path, "ab");
    if (f == nullptr) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

} // namespace kit::test
