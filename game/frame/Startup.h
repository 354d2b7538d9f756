// The program's entry: start-up, the main loop and the shutdown.
#pragma once

// The whole program; returns the process exit code.
int WinMain();
// The text-metrics report of "-measure=": 0, or 1 when a file was missing or
// the report could not be written.
int WriteTextMetricsReport(const char* fileName);
