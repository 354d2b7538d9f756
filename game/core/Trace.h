// Trace lines: one line per traced event, written for checks from outside the
// game (TAVRIN_KIT_TRACE names the file; the README lists the lines). Their
// formats are an interface: a line, once written, keeps its form.
#pragma once

#include <initializer_list>
#include <string>

namespace trace {

// Appends one line to the trace file; nothing when no file is named. Safe
// from any thread (range workers trace too).
void Line(const std::string& line);

// A head, then whole numbers in decimal, one blank before each.
void Fields(const std::string& head, std::initializer_list<long long> fields);

} // namespace trace
