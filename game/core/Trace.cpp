// Trace lines of the game: written through the kit's trace file, which holds
// the kit's own lines (the window's opening) in the same order under one lock.
#include "core/Trace.h"

#include "kit/TestSeams.h"

void trace::Line(const std::string& line) { kit::test::Trace(line); }

void trace::Fields(const std::string& head, std::initializer_list<long long> fields)
{
    std::string line = head;
    for (long long f : fields) line += " " + std::to_string(f);
    Line(line);
}
