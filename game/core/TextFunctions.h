// Text and number drawing shared by the game's code and the scripts, and the
// small text utilities behind it. Text parameters are CP932 byte strings.
// Parameters the scripts pass as modifiable texts are taken as const
// std::string& here (the binding copies the script's text into a local and
// returns it after the call); read-only texts are const char* (null allowed).
#pragma once

#include <string>
#include <vector>

#include "kit/Types.h"
#include "win32/Types.h"

class TextData;

// ---- text-image family (pre-rendered line images, or a plain string) ----
// The core: (x, y, width, height, source width, source height, text-image base,
// text list, text, colour, flag, edge colour). base, list, flag and edge are
// accepted and not used by the core.
void DrawTextImg(int x, int y, int w, int h, int sw, int sh, int base, TextData* list, const std::string& text,
                 int colour, bool flag, int edge);
void DrawTextImg(int x, int y, int w, int h, int base, TextData* list, const std::string& text, int colour, bool flag,
                 int edge);
void DrawTextImg(int x, int y, int base, TextData* list, const std::string& text, int colour, bool flag, int edge);
void DrawTextImg(int x, int y, const std::string& text, int colour, bool flag, int edge);
// Convenience for the game's own code: white, no flag, black edge.
void DrawTextImg(int x, int y, const std::string& text);
void DrawTextImg(int x, int y, const std::string& text, int colour);

void DrawCenterTextImg(int x, int y, const std::string& text, int colour, bool flag, int edge);
void DrawTextImgEx(int x, int y, int scale, int height, const std::string& text, int colour, bool flag, int edge);
void DrawCenterTextImgEx(int x, int y, int scale, int height, const std::string& text, int colour, bool flag, int edge);
void DrawTextImgCtx(int x, int y, const std::string& text, const std::string& context, int colour);
void DrawTextImgClamp(int x, int y, int maxWidth, int height, const std::string& text, int colour);
void DrawTextImgByLang(int x, int y, int scale, int height, int maxWidth, const std::string& text, int colour);
void DrawCenterTextImgSquash(int x, int y, int scale, int height, int maxWidth, const std::string& text, int colour);

// ---- plain-font family ----
void DrawTextToHandle(int x, int y, int size, const char* text, bool flag);
void DrawTextToHandle(int x, int y, const char* text, bool bigFont);
void DrawTextToHandleFit(int x, int y, int maxWidth, const char* text, bool bigFont);
void DrawShadowText(int x, int y, int size, const char* text);
void DrawShadowTextColor(int x, int y, int size, const char* text, int notUsed, int colour);
void DrawCenterTextToHandle(int x, int y, int size, const char* text, bool flag);
void DrawCenterTextToHandleEx(int x, int y, int width, const char* text, bool flag);
void DrawDoubleData(int x, int y, double value, int colour);

// ---- numbers from digit images ----
void DrawRectExtendIntData(int x, int y, int cw, int ch, int sw, int sh, int value, int digits, bool noZero,
                           int colour);
void DrawIntData(int x, int y, int value, int digits, bool noZero, int colour);
void DrawIntData(int x, int y, int value, int digits, bool noZero = false);
void DrawExtendIntData(int x, int y, int cw, int ch, int value, int digits, bool noZero, int colour);

// ---- multi-line text ----
void DrawMessageText(int x, int y, int lineHeight, int width, const std::string& text, int shown, int font);
void DrawWrappedTextToHandle(int x, int y, int size, int width, const std::string& text, int shown, int lineLimit,
                             bool flag);
// Number of wrapped lines; the widest line's pixel width goes to widest.
int GetWrappedTextSize(int width, int size, const std::string& text, int font, int* widest);
// Splits text into lines (Japanese by bytes, English by words in pixels).
void WrapText(const std::string& text, int size, int width, int font, std::vector<std::string>& lines,
              std::vector<int>& consumed);
// The largest character boundary not beyond n bytes.
int CutSjisString(const std::string& text, int n);

// ---- widths and counts ----
int GetTextWidth(const std::string& text);
int GetTextWidthCtx(const std::string& text, const std::string& context);
int GetTextDrawWidth(const std::string& text, int size);
int GetTextCharCount(const std::string& text);
int GetMessageStep();
std::string MakeContextKey(const std::string& key, const std::string& context);
int GetSerihuLineNum(const std::string& text);

// ---- window frame and the bottom message line (generic script) ----
void DrawWaku(int left, int top, int right, int rows, int rowHeight);
void DrawBelowText();
void MoveBelowText();
void SetBelowText(const char* text);
void SetBelowTextColor(int r, int g, int b);

// ---- cursor counters: value changed in place; the cursor sound on a change ----
void DownNum(unsigned int& value, unsigned int count, bool wrap = true, bool sound = true);
void UpNum(unsigned int& value, unsigned int count, bool wrap = true, bool sound = true);
void DownNum(int& value, int count, bool wrap = true, bool sound = true);
void UpNum(int& value, int count, bool wrap = true, bool sound = true);

// ---- weapon-level letters ----
int ConvertForBukiLevel(const std::string& letter);
const char* ConvertForBukiLevelToString(unsigned int level, bool fullWidth = false);

// ---- small helpers ----
int GetRGB(unsigned int r, unsigned int g, unsigned int b);
unsigned int band(unsigned int a, unsigned int b);
unsigned int bor(unsigned int a, unsigned int b);
// A kit vector of three floats, for scripts.
VECTOR VGetFromLua(float x, float y, float z);

// ---- TEXT resources ----
// Reads TEXT id (low 16 bits) of module; a key byte other than 0 unscrambles
// every byte first. Empty when missing.
std::string GetTextDataFromResource(HMODULE module, int id, int key = 0);
std::string DescrambleText(char* buffer, int key, int length);
