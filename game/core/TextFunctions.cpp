// Text and number drawing for the game and the scripts, the bottom message line and small text utilities.
#include "core/TextFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "DxLib.h"
#include "core/Colours.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextData.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

namespace {

constexpr int kSheetLineWidth = 345;

int Red(int colour) { return (colour >> 16) & 255; }

int Green(int colour) { return (colour >> 8) & 255; }

int Blue(int colour) { return colour & 255; }

// Coordinates, sizes and scales reach these functions from scripts as any
// int: sums and products of them are made in 64 bits and brought back into
// the int range, so that every number a script passes is drawn somewhere.
int Clamp(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Length(const std::string& text) { return static_cast<int>(text.size()); }

std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Draws the inks of one coloured picture: black ground, then red, green and
// blue added with the colour's weights. ink(i) draws ink i (0 white, 1 red,
// 2 green, 3 blue, 4 black) into the destination. An ink added at weight 0
// adds nothing and is not drawn.
template <class DrawInk>
void DrawInks(int colour, DrawInk&& ink)
{
    if (static_cast<unsigned int>(colour) == White()) {
        ink(0);
        return;
    }
    ink(4);
    const int weights[3] = {Red(colour), Green(colour), Blue(colour)};
    for (int i = 0; i < 3; ++i) {
        if (weights[i] == 0) continue;
        SetDrawBlendMode(DX_BLENDMODE_ADD, weights[i]);
        ink(1 + i);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// The list that holds text, with its sheet base and manager; false when none.
bool FindSheetLine(const std::string& text, int& line, int& sheetBase, TextImgManager*& manager)
{
    TextData* lists[3] = {gTextData, gTextData2, gTextData3};
    TextImgManager* managers[3] = {gTextImgManager, gTextImgManager2, gTextImgManager3};
    for (int k = 0; k < 3; ++k) {
        if (lists[k] == nullptr) continue;
        int found = lists[k]->FindLine(text);
        if (found < 0) continue;
        line = found;
        sheetBase = gTextImgBase + 1000 * k;
        manager = managers[k];
        return true;
    }
    return false;
}

void DrawPlainShadowed(int x, int y, const std::string& text, unsigned int colour)
{
    DrawString(Clamp(x + 1LL), Clamp(y + 1LL), text.c_str(), Black());
    DrawString(x, y, text.c_str(), colour);
}

void PlayCursorSound() { PlayEffect(kSeCursor); }

int MeasureWidth(const char* text, int length, int font)
{
    if (length <= 0) return 0;
    return font < 0 ? GetDrawStringWidth(text, length) : GetDrawStringWidthToHandle(text, length, font);
}

// Bytes of the character that starts at i.
std::size_t CharLength(const std::string& text, std::size_t i)
{
    return win32::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// The typewriter's line loop shared by the message and the wrapped text:
// draw(i, part) for each line while bytes remain (the first line always).
template <class DrawLine>
void DrawShownLines(const std::string& text, const std::vector<std::string>& lines, const std::vector<int>& consumed,
                    int shown, int lineLimit, DrawLine&& draw)
{
    int remaining = shown < 0 ? Length(text) : CutSjisString(text, shown);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && remaining <= 0) break;
        if (lineLimit > 0 && static_cast<int>(i) >= lineLimit) break;
        const std::string& line = lines[i];
        if (Length(line) > remaining) draw(static_cast<int>(i), line.substr(0, CutSjisString(line, remaining)));
        else draw(static_cast<int>(i), line);
        remaining -= consumed[i];
    }
}

} // namespace

// ---- text-image family ----

void DrawTextImg(int x, int y, int w, int h, int sw, int sh, int, TextData*, const std::string& text, int colour, bool,
                 int)
{
    if (text.empty()) return;
    int line = -1;
    int sheetBase = 0;
    TextImgManager* manager = nullptr;
    int offset = 0;
    bool fromSheet = FindSheetLine(text, line, sheetBase, manager) && manager != nullptr &&
                     manager->Get(sheetBase, 1) != nullptr && manager->GetLineHandle(sheetBase, line, &offset) > 0;
    if (fromSheet) {
        int sourceWidth = static_cast<int>(std::min(sw + 20LL, static_cast<long long>(kSheetLineWidth)));
        auto sheet = [&](int ink, int x1, int y1, int x2, int y2) {
            int inkOffset = 0;
            int handle = manager->GetLineHandle(sheetBase + ink, line, &inkOffset);
            if (handle > 0) DrawRectExtendGraph(x1, y1, x2, y2, inkOffset, 0, sourceWidth, sh, handle, TRUE);
        };
        sheet(4, Clamp(x + 1LL), Clamp(y + 1LL), Clamp(x + 21LL + w), Clamp(y + 1LL + h));
        DrawInks(colour, [&](int ink) { sheet(ink, x, y, Clamp(x + 20LL + w), Clamp(static_cast<long long>(y) + h)); });
        return;
    }
    // Not pre-rendered: a plain string sized to fill the width, two bytes to
    // a full-width character of the font size. The string shown is measured,
    // not the key: a translation is longer or shorter than its Japanese key.
    // The size keeps to the row: never taller than its height, never below
    // seven eighths of it (short and long names of one list stand alike); a
    // string that is then wider than the width is narrowed to it.
    if (w <= 0) return;
    const std::string shown = Translate(text);
    if (shown.empty()) return;
    int size = Clamp(2LL * w / Length(shown));
    if (size <= 0) return;
    if (h > 0) size = std::clamp(size, static_cast<int>((h * 7LL + 4) / 8), h);
    SetFontSize(size);
    const int width = GetDrawStringWidth(shown.c_str(), Length(shown));
    if (width <= w) {
        DrawPlainShadowed(x, y, shown, static_cast<unsigned int>(colour));
        return;
    }
    const double narrow = static_cast<double>(w) / width;
    const int font = GetDefaultFontHandle();
    DrawExtendStringToHandle(Clamp(x + 1LL), Clamp(y + 1LL), narrow, 1.0, shown.c_str(), Black(), font);
    DrawExtendStringToHandle(x, y, narrow, 1.0, shown.c_str(), static_cast<unsigned int>(colour), font);
}

void DrawTextImg(int x, int y, int w, int h, int base, TextData* list, const std::string& text, int colour, bool flag,
                 int edge)
{
    int measured = GetLocTextWidth(text);
    DrawTextImg(x, y, w, h, measured, 20, base, list, text, colour, flag, edge);
}

void DrawTextImg(int x, int y, int base, TextData* list, const std::string& text, int colour, bool flag, int edge)
{
    int w = GetLocTextWidth(text);
    DrawTextImg(x, y, w, 20, w, 20, base, list, text, colour, flag, edge);
}

void DrawTextImg(int x, int y, const std::string& text, int colour, bool flag, int edge)
{
    DrawTextImg(x, y, gTextImgBase, gTextData, text, colour, flag, edge);
}

void DrawTextImg(int x, int y, const std::string& text)
{
    DrawTextImg(x, y, text, static_cast<int>(White()), false, static_cast<int>(Black()));
}

void DrawTextImg(int x, int y, const std::string& text, int colour)
{
    DrawTextImg(x, y, text, colour, false, static_cast<int>(Black()));
}

void DrawCenterTextImg(int x, int y, const std::string& text, int colour, bool flag, int edge)
{
    int w = GetLocTextWidth(text);
    DrawTextImg(Clamp(static_cast<long long>(x) - w / 2), y, w, 20, w, 20, gTextImgBase, gTextData, text, colour, flag,
                edge);
}

void DrawTextImgEx(int x, int y, int scale, int height, const std::string& text, int colour, bool flag, int edge)
{
    int w = GetLocTextWidth(text);
    DrawTextImg(x, y, Clamp(1LL * scale * w / 10), height, w, 20, gTextImgBase, gTextData, text, colour, flag, edge);
}

void DrawCenterTextImgEx(int x, int y, int scale, int height, const std::string& text, int colour, bool flag, int edge)
{
    int w = GetLocTextWidth(text);
    DrawTextImg(Clamp(x - 1LL * scale * w / 20), y, Clamp(1LL * scale * w / 10), height, w, 20, gTextImgBase, gTextData,
                text, colour, flag, edge);
}

void DrawTextImgCtx(int x, int y, const std::string& text, const std::string& context, int colour)
{
    DrawTextImg(x, y, MakeContextKey(text, context), colour, false, static_cast<int>(Black()));
}

void DrawTextImgClamp(int x, int y, int maxWidth, int height, const std::string& text, int colour)
{
    int w = GetLocTextWidth(text);
    DrawTextImg(x, y, std::min(maxWidth, w), height, w, 20, gTextImgBase, gTextData, text, colour, false,
                static_cast<int>(Black()));
}

void DrawTextImgByLang(int x, int y, int scale, int height, int maxWidth, const std::string& text, int colour)
{
    if (gLanguage == 1) {
        DrawTextImgClamp(x, y, maxWidth, height, text, colour);
        return;
    }
    int w = GetLocTextWidth(text);
    DrawTextImg(x, y, Clamp(1LL * scale * w / 10), height, w, 20, gTextImgBase, gTextData, text, colour, false,
                static_cast<int>(Black()));
}

void DrawCenterTextImgSquash(int x, int y, int scale, int height, int maxWidth, const std::string& text, int colour)
{
    int w = GetLocTextWidth(text);
    if (gLanguage == 1) {
        DrawTextImgClamp(Clamp(static_cast<long long>(x) - std::min(maxWidth, w) / 2), y, maxWidth, height, text,
                         colour);
        return;
    }
    DrawTextImg(Clamp(x - 1LL * scale * w / 20), y, Clamp(1LL * scale * w / 10), height, w, 20, gTextImgBase, gTextData,
                text, colour, false, static_cast<int>(Black()));
}

// ---- plain-font family ----

void DrawTextToHandle(int x, int y, int size, const char* text, bool)
{
    SetFontSize(size);
    DrawPlainShadowed(x, y, Translate(TextOf(text)), White());
}

void DrawTextToHandle(int x, int y, const char* text, bool bigFont)
{
    int font = bigFont ? gMainFont : gSubFont;
    std::string shown = Translate(TextOf(text));
    DrawStringToHandle(Clamp(x + 1LL), Clamp(y + 1LL), shown.c_str(), Black(), font);
    DrawStringToHandle(x, y, shown.c_str(), White(), font, Black());
}

void DrawTextToHandleFit(int x, int y, int maxWidth, const char* text, bool bigFont)
{
    int font = bigFont ? gMainFont : gSubFont;
    std::string shown = TextOf(text);
    if (gLanguage == 1) {
        int width = GetDrawStringWidthToHandle(shown.c_str(), Length(shown), font);
        if (width > 0 && width > maxWidth) {
            double rate = static_cast<double>(maxWidth) / width;
            DrawExtendStringToHandle(Clamp(x + 1LL), Clamp(y + 1LL), rate, 1.0, shown.c_str(), Black(), font);
            DrawExtendStringToHandle(x, y, rate, 1.0, shown.c_str(), White(), font);
            return;
        }
    }
    DrawStringToHandle(Clamp(x + 1LL), Clamp(y + 1LL), shown.c_str(), Black(), font);
    DrawStringToHandle(x, y, shown.c_str(), White(), font, Black());
}

void DrawShadowText(int x, int y, int size, const char* text)
{
    SetFontSize(size);
    DrawPlainShadowed(x, y, TextOf(text), White());
}

void DrawShadowTextColor(int x, int y, int size, const char* text, int, int colour)
{
    SetFontSize(size);
    DrawPlainShadowed(x, y, Translate(TextOf(text)), static_cast<unsigned int>(colour));
}

void DrawCenterTextToHandle(int x, int y, int size, const char* text, bool flag)
{
    if (gLanguage == 1) {
        std::string shown = Translate(TextOf(text));
        SetFontSize(size);
        int width = GetDrawStringWidth(shown.c_str(), Length(shown));
        if (width > 624) {
            size = Clamp(624LL * size / width);
            SetFontSize(size);
            width = GetDrawStringWidth(shown.c_str(), Length(shown));
        }
        DrawShadowText(Clamp(static_cast<long long>(x) - width / 2), y, size, shown.c_str());
        return;
    }
    int bytes = Length(TextOf(text));
    DrawTextToHandle(Clamp(x - 1LL * size * (bytes / 2) / 2), y, size, text, flag);
}

void DrawCenterTextToHandleEx(int x, int y, int width, const char* text, bool flag)
{
    int n = Length(Translate(TextOf(text)));
    if (n == 0) return;
    double exact = gLanguage == 1 ? static_cast<double>(width) / n : width / (n * 0.5);
    double rounded =
        std::clamp(exact < 0 ? exact - 0.5 : exact + 0.5, static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    DrawTextToHandle(Clamp(static_cast<long long>(x) - width / 2), y, static_cast<int>(rounded), text, flag);
}

void DrawDoubleData(int x, int y, double value, int colour)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.2f", value);
    DrawString(x, y, buffer, static_cast<unsigned int>(colour));
}

// ---- numbers from digit images ----

void DrawRectExtendIntData(int x, int y, int cw, int ch, int sw, int sh, int value, int digits, bool noZero, int colour)
{
    int family = sw == 10 ? IDB_NUMBER_IMG : IDB_NUMBER2_IMG;
    bool drawn = false;
    // Digit images show 0 and above; a negative value has no digits to show.
    if (value >= 0 && digits > 0 && gImgManager != nullptr) {
        int inks[5];
        for (int i = 0; i < 5; ++i) inks[i] = gImgManager->GetHandle(family + i, 1);
        // inks[0] white, [1..3] red, green, blue, [4] black: the family's order.
        // The shown positions, left to right, with their digits. An int has
        // at most ten digits: the places before them stay blank.
        long long shownLeft[std::numeric_limits<int>::digits10 + 1];
        int shownDigit[std::numeric_limits<int>::digits10 + 1], shown = 0;
        for (int p = std::min(digits, std::numeric_limits<int>::digits10 + 1) - 1; p >= 0; --p) {
            long long scaled = value;
            for (int k = 0; k < p && scaled > 0; ++k) scaled /= 10;
            int digit = static_cast<int>(scaled % 10);
            if (!(digit != 0 || drawn || (p == 0 && !noZero))) continue;
            drawn = true;
            shownDigit[shown] = digit;
            shownLeft[shown] = x + static_cast<long long>(digits - 1 - p) * cw;
            ++shown;
        }
        // Ink by ink over the whole number rather than digit by digit: each
        // digit's shadow reaches one pixel into the cell of the digit after
        // it, which comes later either way, and a face touches no other
        // digit's cell, so every pixel gets the same inks in the same order,
        // with a blend change per ink of the number instead of per digit.
        // As digit by digit, the first digit is drawn in the caller's blend
        // mode and, in a colour, the others without blending (the colour's
        // inks end in that mode).
        auto ink = [&](int i, int from, int to, int dx, int dy) {
            if (inks[i] <= 0) return;
            for (int n = from; n < to; ++n) {
                const long long left = shownLeft[n] + dx, top = static_cast<long long>(y) + dy;
                DrawRectExtendGraph(Clamp(left), Clamp(top), Clamp(left + cw), Clamp(top + ch),
                                    Clamp(1LL * sw * shownDigit[n]), 0, sw, sh, inks[i], TRUE);
            }
        };
        const bool white = static_cast<unsigned int>(colour) == White();
        if (white) {
            ink(4, 0, shown, 1, 1);
            ink(0, 0, shown, 0, 0);
        } else if (shown > 0) {
            ink(4, 0, 1, 1, 1);
            ink(4, 0, 1, 0, 0);
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            ink(4, 1, shown, 1, 1);
            DrawInks(colour, [&](int i) { ink(i, i == 4 ? 1 : 0, shown, 0, 0); });
        }
    }
    if (!drawn) {
        static const std::string dashes = "--";
        int w = GetLocTextWidth(dashes);
        DrawTextImg(x, y, w, 20, w, 20, gTextImgBase, gTextData, dashes, static_cast<int>(White()), false,
                    static_cast<int>(Black()));
    }
}

void DrawIntData(int x, int y, int value, int digits, bool noZero, int colour)
{
    DrawRectExtendIntData(x, y, 10, 20, 10, 20, value, digits, noZero, colour);
}

void DrawIntData(int x, int y, int value, int digits, bool noZero)
{
    DrawIntData(x, y, value, digits, noZero, static_cast<int>(White()));
}

void DrawExtendIntData(int x, int y, int cw, int ch, int value, int digits, bool noZero, int colour)
{
    DrawRectExtendIntData(x, y, cw, ch, 10, 20, value, digits, noZero, colour);
}

// ---- multi-line text ----

void DrawMessageText(int x, int y, int lineHeight, int width, const std::string& text, int shown, int font)
{
    std::vector<std::string> lines;
    std::vector<int> consumed;
    WrapText(text, lineHeight, width, font, lines, consumed);
    DrawShownLines(text, lines, consumed, shown, 0, [&](int i, const std::string& line) {
        DrawStringToHandle(x, Clamp(y + 1LL * i * lineHeight), line.c_str(), White(), font, 0, FALSE);
    });
}

void DrawWrappedTextToHandle(int x, int y, int size, int width, const std::string& text, int shown, int lineLimit, bool)
{
    std::string translated = Translate(text);
    SetFontSize(size);
    std::vector<std::string> lines;
    std::vector<int> consumed;
    WrapText(translated, size, width, -1, lines, consumed);
    DrawShownLines(translated, lines, consumed, shown, lineLimit, [&](int i, const std::string& line) {
        DrawPlainShadowed(x, Clamp(y + 1LL * i * size), line, White());
    });
}

int GetWrappedTextSize(int width, int size, const std::string& text, int font, int* widest)
{
    std::vector<std::string> lines;
    std::vector<int> consumed;
    WrapText(text, size, width, font, lines, consumed);
    int most = 0;
    for (const std::string& line : lines) most = std::max(most, MeasureWidth(line.c_str(), Length(line), font));
    if (widest != nullptr) *widest = most;
    return static_cast<int>(lines.size());
}

void WrapText(const std::string& text, int size, int width, int font, std::vector<std::string>& lines,
              std::vector<int>& consumed)
{
    lines.clear();
    consumed.clear();
    if (text.empty()) {
        lines.emplace_back();
        consumed.push_back(0);
        return;
    }
    const std::size_t n = text.size();
    if (gLanguage != 1) {
        // By bytes: two per full-width character of the font size.
        long long limit = size > 0 ? 2LL * (width / size) - 2 : 2;
        if (limit < 2) limit = 2;
        std::size_t start = 0;
        while (start < n) {
            std::size_t end = start;
            while (end < n) {
                std::size_t next = end + CharLength(text, end);
                if (static_cast<long long>(next - start) > limit) break;
                end = next;
            }
            lines.push_back(text.substr(start, end - start));
            consumed.push_back(static_cast<int>(end - start));
            start = end;
        }
        return;
    }
    // By words, in pixels. Every character is measured once: the kit's widths
    // add up character by character, so the width of a piece is the
    // difference of two running sums. widthTo[i] is the width of the bytes
    // before i; at the second byte of a double-byte character it is the width
    // with that character's lead byte alone, as the kit measures a piece cut
    // there.
    std::vector<long long> widthTo(n + 1, 0);
    std::vector<bool> boundary(n + 1, false);
    boundary[0] = true;
    for (std::size_t i = 0; i < n;) {
        const std::size_t length = CharLength(text, i);
        if (length == 2) widthTo[i + 1] = widthTo[i] + std::max(0, MeasureWidth(text.c_str() + i, 1, font));
        widthTo[i + length] = widthTo[i] + std::max(0, MeasureWidth(text.c_str() + i, static_cast<int>(length), font));
        boundary[i + length] = true;
        i += length;
    }
    auto fits = [&](std::size_t start, std::size_t end) { return widthTo[end] - widthTo[start] <= width; };
    std::size_t start = 0;
    while (start < n) {
        // The longest piece ending before a space (or at the end) that fits;
        // past the first character boundary that does not fit no piece can.
        std::size_t best = start;
        for (std::size_t end = start + 1; end <= n; ++end) {
            if (end == n || text[end] == ' ') {
                if (!fits(start, end)) break;
                best = end;
            } else if (boundary[end] && !fits(start, end)) {
                break;
            }
        }
        if (best == start) {
            // The first word alone is too wide: break it between characters.
            best = start + CharLength(text, start);
            while (best < n) {
                std::size_t next = best + CharLength(text, best);
                if (!fits(start, next)) break;
                best = next;
            }
        }
        // The line is the piece as it stands (spaces inside it included); the
        // spaces that follow it are consumed and drawn on no line.
        std::size_t after = best;
        while (after < n && text[after] == ' ') ++after;
        lines.push_back(text.substr(start, best - start));
        consumed.push_back(static_cast<int>(after - start));
        start = after;
    }
}

int CutSjisString(const std::string& text, int n)
{
    if (n <= 0) return 0;
    if (n >= Length(text)) return Length(text);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + CharLength(text, i);
        if (static_cast<int>(next) > n) break;
        i = next;
    }
    return static_cast<int>(i);
}

// ---- widths and counts ----

int GetTextWidth(const std::string& text) { return GetLocTextWidth(text); }

int GetTextWidthCtx(const std::string& text, const std::string& context)
{
    return GetLocTextWidth(MakeContextKey(text, context));
}

int GetTextDrawWidth(const std::string& text, int size)
{
    int old = GetFontSize();
    SetFontSize(size);
    std::string shown = Translate(text);
    int width = GetDrawStringWidth(shown.c_str(), Length(shown));
    SetFontSize(old);
    return width;
}

int GetTextCharCount(const std::string& text)
{
    if (gLanguage != 1) return Length(text);
    return 2 * GetLocTextWidth(text) / 25;
}

int GetMessageStep() { return gLanguage == 1 ? 1 : 2; }

std::string MakeContextKey(const std::string& key, const std::string& context)
{
    if (gLanguage != 1 || context.empty()) return key;
    std::string keyed = key + "#" + context;
    for (TextData* list : {gTextData, gTextData2, gTextData3}) {
        if (list != nullptr && list->FindLine(keyed) >= 0) return keyed;
    }
    return key;
}

int GetSerihuLineNum(const std::string& text)
{
    if (gTextDataList == nullptr) return -1;
    for (std::size_t i = 0; i < gTextDataList->size(); ++i) {
        TextData* list = (*gTextDataList)[i];
        if (list == nullptr) continue;
        int line = list->FindLine(text);
        if (line >= 0) return static_cast<int>(i) * 10000 + line;
    }
    return -1;
}

// ---- window frame and the bottom message line ----

void DrawWaku(int left, int top, int right, int rows, int rowHeight)
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "DrawCommandWakuLua", gGenericScriptName).Run(0, left, top, right, rows, rowHeight);
}

void DrawBelowText()
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "DrawBelowMessage", gGenericScriptName).Run(0);
}

void MoveBelowText()
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "MoveBelowMessage", gGenericScriptName).Run(0);
}

void SetBelowText(const char* text)
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "SetBelowMessage", gGenericScriptName).Run(0, text);
}

void SetBelowTextColor(int r, int g, int b)
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "SetBelowMessageColor", gGenericScriptName).Run(0, r, g, b);
}

// ---- cursor counters ----
// A count of 0 (an empty list) has no row to move to: the value stays.

namespace {

template <class T>
void StepDown(T& value, T count, bool wrap, bool sound)
{
    if (count <= 0) return;
    T next = value + 1;
    if (next == count) {
        if (!wrap) return;
        next = 0;
    }
    if (next == value) return;
    value = next;
    if (sound) PlayCursorSound();
}

template <class T>
void StepUp(T& value, T count, bool wrap, bool sound)
{
    if (count <= 0) return;
    T next;
    if (value == 0) {
        if (!wrap) return;
        next = count - 1;
    } else {
        next = value - 1;
    }
    if (next == value) return;
    value = next;
    if (sound) PlayCursorSound();
}

} // namespace

void DownNum(unsigned int& value, unsigned int count, bool wrap, bool sound) { StepDown(value, count, wrap, sound); }

void UpNum(unsigned int& value, unsigned int count, bool wrap, bool sound) { StepUp(value, count, wrap, sound); }

void DownNum(int& value, int count, bool wrap, bool sound) { StepDown(value, count, wrap, sound); }

void UpNum(int& value, int count, bool wrap, bool sound) { StepUp(value, count, wrap, sound); }

// ---- weapon-level letters ----

int ConvertForBukiLevel(const std::string& letter)
{
    static const char* const letters[] = {"F", "E", "D", "C", "B", "A"};
    for (int i = 0; i < 6; ++i) {
        if (letter == letters[i]) return i;
    }
    return 0;
}

const char* ConvertForBukiLevelToString(unsigned int level, bool fullWidth)
{
    static const char* const half[] = {"-", "E", "D", "C", "B", "A"};
    static const char* const full[] = {"－"_sj, "Ｅ"_sj, "Ｄ"_sj, "Ｃ"_sj, "Ｂ"_sj, "Ａ"_sj};
    if (level > 5) return "-";
    return fullWidth ? full[level] : half[level];
}

// ---- small helpers ----

VECTOR VGetFromLua(float x, float y, float z)
{
    VECTOR v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

int GetRGB(unsigned int r, unsigned int g, unsigned int b)
{
    return static_cast<int>((r & 255) | (g & 255) << 8 | (b & 255) << 16);
}

unsigned int band(unsigned int a, unsigned int b) { return a & b; }

unsigned int bor(unsigned int a, unsigned int b) { return a | b; }

// ---- TEXT resources ----

std::string GetTextDataFromResource(HMODULE module, int id, int key)
{
    std::string bytes = LoadTextResource(module, id);
    if (bytes.empty()) return std::string();
    return DescrambleText(bytes.data(), key, Length(bytes));
}

std::string DescrambleText(char* buffer, int key, int length)
{
    if (buffer == nullptr || length <= 0) return std::string();
    if (key != 0) {
        for (int i = 0; i < length; ++i) buffer[i] = static_cast<char>(buffer[i] ^ static_cast<char>(key));
    }
    // The text ends at its first zero byte, and never beyond the buffer.
    const void* zero = std::memchr(buffer, 0, static_cast<std::size_t>(length));
    std::size_t n = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer)
                                    : static_cast<std::size_t>(length);
    return std::string(buffer, n);
}
