// CExlorn: its message, and the writer that appends a dated line to a log file of the error trail.
#include "Exlorn.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Pellimar.h"
#include "win32/Files.h"
#include "win32/System.h"

int nExlorn = 0;

int fnExlorn() { return 42; }

CExlorn::CExlorn() = default;

CExlorn::CExlorn(const std::string& message) : m_message(message) { WriteLog(m_message); }

CExlorn::CExlorn(const CExlorn& other) = default;

CExlorn::CExlorn(CExlorn&& other) noexcept : m_message(std::move(other.m_message)), m_second(std::move(other.m_second))
{
    other.m_message.clear();
    other.m_second.clear();
}

CExlorn& CExlorn::operator=(const CExlorn& other)
{
    if (this != &other) {
        m_message = other.m_message;
        m_second = other.m_second;
    }
    return *this;
}

CExlorn& CExlorn::operator=(CExlorn&& other) noexcept
{
    if (this != &other) {
        m_message = std::move(other.m_message);
        m_second = std::move(other.m_second);
        other.m_message.clear();
        other.m_second.clear();
    }
    return *this;
}

CExlorn::~CExlorn() = default;

void CExlorn::Init() {}

namespace {

// The trail is bounded two ways. A line repeated within a run (the same
// message to the same file) is written its first kRepeatsWritten times; later
// repeats are counted, and their count is written as one line once a minute
// and at the end of the run. And a file that would pass kTrailLimit bytes is
// replaced whole by its newer half and the new line, so a crash leaves the
// old file or the new one, never half of one.
constexpr std::size_t kTrailLimit = 1024 * 1024;
constexpr int kRepeatsWritten = 10;
constexpr std::size_t kTrackedMessages = 4096; // beyond: written, not counted
constexpr auto kCountsEvery = std::chrono::minutes(1);

std::string Stamped(const std::string& message)
{
    char stamp[CPellimar::kFolderBufferSize] = {};
    SYSTEMTIME t{};
    GetLocalTime(&t);
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return std::string(stamp) + "  " + message + "\r\n";
}

// Appends the line; a file the line would take past the limit is replaced by
// its newer half (from a line's start) and the line. The threads of the
// process write one at a time, so that two never replace a file at once.
std::mutex& WriteMutex()
{
    static std::mutex writing;
    return writing;
}

void AppendLine(const std::string& path, const std::string& line)
{
    std::lock_guard lock(WriteMutex());
    std::FILE* file = win32::OpenFile(path, "a");
    if (file == nullptr) return;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || static_cast<std::size_t>(size) + line.size() <= kTrailLimit) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fflush(file);
        std::fclose(file);
        return;
    }
    std::fclose(file);
    std::string text;
    if (!win32::ReadWholeFile(path, text)) return;
    const std::size_t keep = kTrailLimit / 2 > line.size() ? kTrailLimit / 2 - line.size() : 0;
    std::size_t from = text.size() > keep ? text.size() - keep : 0;
    if (from > 0) {
        const std::size_t end = text.find('\n', from - 1);
        from = end == std::string::npos ? text.size() : end + 1;
    }
    win32::ReplaceFileWhole(path, text.substr(from) + line);
}

class Repeats {
public:
    struct Count {
        std::string path, message;
        long long unwritten;
    };

    // Whether this line is written; a repeat beyond the bound is counted.
    // `due` receives the counts to write now (once a minute).
    bool Admit(const std::string& path, const std::string& message, std::vector<Count>& due)
    {
        std::lock_guard lock(mutex_);
        bool admit = true;
        const Key key{path, message};
        auto it = seen_.find(key);
        if (it == seen_.end() && seen_.size() < kTrackedMessages) it = seen_.emplace(key, Entry{}).first;
        if (it != seen_.end()) {
            Entry& e = it->second;
            if (e.written < kRepeatsWritten) ++e.written;
            else {
                ++e.unwritten;
                admit = false;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCounts_ >= kCountsEvery) {
            lastCounts_ = now;
            TakeCounts(due);
        }
        return admit;
    }

    // The end of the run: the counts not yet written.
    ~Repeats()
    {
        std::vector<Count> due;
        {
            std::lock_guard lock(mutex_);
            TakeCounts(due);
        }
        Write(due);
    }

    static void Write(const std::vector<Count>& due)
    {
        for (const Count& c : due)
            AppendLine(c.path, Stamped("Repeated " + std::to_string(c.unwritten) + " more times: " + c.message));
    }

private:
    using Key = std::pair<std::string, std::string>;
    struct Entry {
        int written = 0;
        long long unwritten = 0;
    };

    void TakeCounts(std::vector<Count>& due)
    {
        for (auto& [key, e] : seen_) {
            if (e.unwritten == 0) continue;
            due.push_back({key.first, key.second, e.unwritten});
            e.unwritten = 0;
        }
    }

    std::mutex mutex_;
    std::map<Key, Entry> seen_;
    std::chrono::steady_clock::time_point lastCounts_ = std::chrono::steady_clock::now();
};

Repeats& TheRepeats()
{
    WriteMutex(); // made first, so that it outlives the counts written at the end
    static Repeats repeats;
    return repeats;
}

} // namespace

void CExlorn::WriteLog(const std::string& logName, const std::string& message)
{
    char folder[CPellimar::kFolderBufferSize] = {};
    CPellimar pellimar;
    pellimar.GetDataFolder(folder);
    folder[sizeof folder - 1] = '\0';

    std::string trail = std::string(folder) + "error\\";
    MakeSureDirectoryPathExists(trail.c_str());
    const std::string path = trail + logName + ".txt";

    std::vector<Repeats::Count> due;
    const bool admit = TheRepeats().Admit(path, message, due);
    Repeats::Write(due);
    if (admit) AppendLine(path, Stamped(message));
}

void CExlorn::WriteLog(const std::string& message) { WriteLog("error", message); }

void CExlorn::WriteLog() { WriteLog("error", m_message); }
