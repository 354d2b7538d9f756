// The map scene's trace lines (TAVRIN_KIT_TRACE): a head, then whole
// numbers in decimal, one blank between fields.
#pragma once

#include <initializer_list>
#include <string>

void TraceStageFields(const std::string& head, std::initializer_list<long long> fields);
