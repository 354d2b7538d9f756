// Locale, time, command line, files and folders.
#pragma once

#include <cstdio>
#include <string>

#include "win32/Types.h"

// 1041 when the user's locale (LC_ALL, LC_MESSAGES, LANG, first one set) is
// Japanese ("ja..."), else 1033.
LCID GetUserDefaultLCID();

// Local time with milliseconds. A time set by win32::SetLocalTimeForTests, or
// else TAVRIN_LOCAL_TIME=YYYY-MM-DD-HH-MM (read once; seconds and
// milliseconds 0), stands in for the clock.
void GetLocalTime(SYSTEMTIME* time);

// Milliseconds since an arbitrary start, monotonic.
DWORD GetTickCount();

void Sleep(DWORD milliseconds);

// The command line: the arguments after the program name joined by blanks.
// Set once by the program's entry (win32::SetCommandLine).
LPCSTR GetCommandLineA();

// The calling thread's last error, set by every file function below when it
// fails (a success leaves it as it was).
DWORD GetLastError();
void SetLastError(DWORD error);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

// Creates every folder of path up to its last separator (a path that does not
// end with a separator names a file whose folders are made). CP932 path.
BOOL MakeSureDirectoryPathExists(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes);

// Temporary file names: creates an empty file "<path>/<prefix 3 chars><hex>.tmp"
// and writes its name into tempFileName (MAX_PATH bytes). Returns the number
// used, 0 on failure.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
// Moves (renames) a file; with MOVEFILE_REPLACE_EXISTING an existing target is
// replaced atomically, without it an existing target is refused
// (ERROR_ALREADY_EXISTS). With MOVEFILE_WRITE_THROUGH the file and its folder
// are flushed to disk, and a failed flush gives FALSE although the name has
// moved.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
BOOL DeleteFileA(LPCSTR path);
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// FILE_ATTRIBUTE_DIRECTORY for a folder; for a file READONLY when its owner
// has no write permission, else NORMAL. INVALID_FILE_ATTRIBUTES with the last
// error when the path cannot be inspected.
DWORD GetFileAttributesA(LPCSTR path);

namespace win32 {

void SetCommandLine(int argc, char** argv);
void SetCommandLine(const std::string& commandLine);

// C stdio on a CP932 path ("\" or "/" separators). Modes as fopen's ("x"
// too); "b" and "t" are accepted and ignored (the caller writes its own line
// ends). Its opening, reads, writes and close pass the file layer (win32/Files.h,
// which also flushes and syncs such a stream).
std::FILE* OpenFile(const std::string& cp932Path, const char* mode);

bool FileExists(const std::string& cp932Path);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& cp932Path, std::string& out);

// Value of an environment variable, or empty.
std::string GetEnv(const char* name);

// Makes GetLocalTime report this time (null: the clock, or TAVRIN_LOCAL_TIME,
// again). For tests in-process.
void SetLocalTimeForTests(const SYSTEMTIME* time);
// Reads "YYYY-MM-DD-HH-MM" (month 1-12, day 1-31, hour 0-23, minute 0-59).
bool ParseLocalTime(const std::string& text, SYSTEMTIME& out);

} // namespace win32
