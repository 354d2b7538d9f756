// The program's entry: start-up, the main loop and the shutdown.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "win32/Types.h"

// The whole program; returns the process exit code.
int WinMain();
// The text-metrics report of "-measure=": 0, 1 when a scenario file was
// missing, kReportNotWritten when the report could not be written (no name,
// not creatable, a failed write). Each failure is told on the standard
// error and in the trail.
constexpr int kReportNotWritten = 2;
int WriteTextMetricsReport(const char* fileName);

// ---- pieces of start-up, in the order WinMain runs them ----

// Seeds the game's random source and returns the seed: `setting` (the value
// of TAVRIN_SEED, or null) when it is a decimal number from 0 to 4294967295,
// else the time in seconds. A setting that is not such a number is ignored
// with one error-trail line. The event trace gets the line "seed N".
unsigned SeedRandomSource(const char* setting, std::time_t now);

// The language (1 English, 0 Japanese): the locale, then the thirteenth value
// of dataFolder + "config.txt" when it is 0 or 1, then "-lang=en" or
// "-lang=ja" anywhere in the command line ("-lang=en" wins over "-lang=ja").
int DecideLanguage(LCID locale, const std::string& dataFolder, const std::string& commandLine);

// "-measure=" in the command line: true with the text after it up to the end
// of the command line (possibly empty).
bool FindMeasureFileName(const std::string& commandLine, std::string& fileName);

// Loads "data1.dll", "data1_2.dll" (the sound library until one is chosen),
// "data3.dll" and "data2.dll" from the working directory, keeping why one did
// not load.
void LoadDataLibraries();

// Checks "data1.dll", "data2.dll" and "data3.dll" in this order: the first
// that is missing, damaged (empty, no resource library, cut short) or of
// another version (its version text differs) gets its message, with a trail
// line saying which, and the result is false.
bool CheckDataLibraryVersions();

// Replaces the sound library by "data1_3.dll", or "data1_2.dll" again when
// "data1_3.dll" does not load.
void ChooseSoundLibrary();

// The entry point's three handlers around body: out of memory, a CExlorn
// pointer (trail line "WinMain", deleted, the player told) and anything else
// (trail line "Error Occured in WinMain"). Each gives 0; otherwise the body's
// result.
int RunEntryGuard(const std::function<int()>& body);
