// The English localisation layer: Japanese text -> English text in English
// mode, pixel widths for layout, portrait names, and the report of texts
// without translation.
#pragma once

#include <string>

#include "win32/Thread.h"
#include "win32/Types.h"

constexpr int IDR_UI_EN = 12200;
constexpr int IDR_PORTRAIT_EN = 12201;

extern CRITICAL_SECTION gLocLock;

void InitLocalization(int language, HMODULE textLibrary);
std::string Translate(const std::string& text);
std::string Translate(const std::string& text, const std::string& context);
// Translates the format (accepting a translation only when its conversions
// match the original's), then formats into at most 1023 bytes.
std::string FormatTranslated(const char* format, ...) __attribute__((format(printf, 1, 2)));
int GetLocTextWidth(const std::string& text);
// Whether the translation table holds exactly this key (with the context when
// one is given); false in Japanese mode.
bool HasTranslation(const std::string& text, const std::string& context = std::string());
const std::string& GetLocPortraitName(const std::string& name);
// The shutdown report of untranslated keys, merged into "missing_loc.txt" and
// replaced whole. Returns what went wrong when the report is not written
// (empty when it was written or had nothing to hold): the caller logs it.
std::string WriteMissingLoc();
