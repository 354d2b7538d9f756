// CExlorn: its message, and the writer that appends a dated line to a log file of the error trail.
#include "Exlorn.h"

#include <cstdio>
#include <cstring>

#include "Pellimar.h"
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

void CExlorn::WriteLog(const std::string& logName, const std::string& message)
{
    char folder[CPellimar::kFolderBufferSize] = {};
    CPellimar pellimar;
    pellimar.GetDataFolder(folder);
    folder[sizeof folder - 1] = '\0';

    std::string trail = std::string(folder) + "error\\";
    MakeSureDirectoryPathExists(trail.c_str());

    std::FILE* file = win32::OpenFile(trail + logName + ".txt", "a");
    if (file == nullptr) return;

    char stamp[CPellimar::kFolderBufferSize] = {};
    SYSTEMTIME t{};
    GetLocalTime(&t);
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);

    std::string line = std::string(stamp) + "  " + message + "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
    std::fclose(file);
}

void CExlorn::WriteLog(const std::string& message) { WriteLog("error", message); }

void CExlorn::WriteLog() { WriteLog("error", m_message); }
