// Fonts and text. Every string is CP932; widths come from FreeType metrics
// only, so they are the same with or without a window (and before DxLib_Init).
//
// Faces: families of font files registered with AddFontResourceExA, then the
// fonts installed on the system. A face found in neither is unknown: ChangeFont
// reports -1, and text in an unknown default face falls back to IPA Gothic.
#pragma once

#include "kit/Types.h"

// Registers the families of a font file (CP932 path) for this process.
// Returns the number of faces added, 0 on failure.
int AddFontResourceExA(LPCSTR name, DWORD fl, void* res);
BOOL RemoveFontResourceExA(LPCSTR name, DWORD fl, void* res);

// --- the default font (DrawString) -----------------------------------------
int ChangeFont(const char* fontName, int charSet = -1); // -1 for an unknown face
int ChangeFontType(int fontType);                       // DX_FONTTYPE_*
int SetFontSize(int fontSize);
int GetFontSize();
int SetFontThickness(int thickFont);
int SetFontSpace(int fontSpace);
int GetDefaultFontHandle();

// --- font handles ----------------------------------------------------------
// fontType, charSet and edgeSize -1 take the defaults (antialiased, 1-pixel
// edge for edge types). Returns -1 when no face can be had at all.
int CreateFontToHandle(const char* fontName, int size, int thick, int fontType = -1, int charSet = -1,
                       int edgeSize = -1, int italic = FALSE, int handle = -1);
int DeleteFontToHandle(int fontHandle);
int InitFontToHandle(); // deletes every font handle
int GetFontSizeToHandle(int fontHandle);
int CheckFontName(const char* fontName); // TRUE when the face is known

// --- drawing ---------------------------------------------------------------
// edgeColor is used by edge font types. A vertical string runs downwards.
int DrawString(int x, int y, const char* string, unsigned int color, unsigned int edgeColor = 0);
int DrawVString(int x, int y, const char* string, unsigned int color, unsigned int edgeColor = 0);
int DrawStringToHandle(int x, int y, const char* string, unsigned int color, int fontHandle, unsigned int edgeColor = 0,
                       int verticalFlag = FALSE);
int DrawVStringToHandle(int x, int y, const char* string, unsigned int color, int fontHandle,
                        unsigned int edgeColor = 0);
int DrawExtendStringToHandle(int x, int y, double exRateX, double exRateY, const char* string, unsigned int color,
                             int fontHandle, unsigned int edgeColor = 0, int verticalFlag = FALSE);
int DrawExtendVStringToHandle(int x, int y, double exRateX, double exRateY, const char* string, unsigned int color,
                              int fontHandle, unsigned int edgeColor = 0);
int DrawFormatString(int x, int y, unsigned int color, const char* formatString, ...);

// Widths in pixels of the first strLen bytes.
int GetDrawStringWidth(const char* string, int strLen, int verticalFlag = FALSE);
int GetDrawStringWidthToHandle(const char* string, int strLen, int fontHandle, int verticalFlag = FALSE);

// --- numbers ---------------------------------------------------------------
// num in base risesNum (2-36); the F forms with `length` digits after the point.
int DrawNumberToI(int x, int y, int num, int risesNum, unsigned int color, unsigned int edgeColor = 0);
int DrawNumberToF(int x, int y, double num, int length, unsigned int color, unsigned int edgeColor = 0);
int DrawNumberPlusToI(int x, int y, const char* noteString, int num, int risesNum, unsigned int color,
                      unsigned int edgeColor = 0);
int DrawNumberPlusToF(int x, int y, const char* noteString, double num, int length, unsigned int color,
                      unsigned int edgeColor = 0);
int DrawNumberToIToHandle(int x, int y, int num, int risesNum, unsigned int color, int fontHandle,
                          unsigned int edgeColor = 0);
int DrawNumberToFToHandle(int x, int y, double num, int length, unsigned int color, int fontHandle,
                          unsigned int edgeColor = 0);
int DrawNumberPlusToIToHandle(int x, int y, const char* noteString, int num, int risesNum, unsigned int color,
                              int fontHandle, unsigned int edgeColor = 0);
int DrawNumberPlusToFToHandle(int x, int y, const char* noteString, double num, int length, unsigned int color,
                              int fontHandle, unsigned int edgeColor = 0);
