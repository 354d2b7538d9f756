// 2D drawing and the drawing state.
//
// Coordinates are pixels of the current draw screen, origin at the top left.
// transFlag TRUE draws with the picture's transparency (its alpha channel, or
// the transparent colour applied at load); FALSE draws it opaque. Colours are
// GetColor values. Every function returns 0 on success and -1 when it draws
// nothing because of a bad handle or a bad source rectangle.
#pragma once

#include "kit/Types.h"

unsigned int GetColor(int red, int green, int blue);

// --- state -----------------------------------------------------------------
int SetDrawBlendMode(int blendMode, int blendParam);
int GetDrawBlendMode(int* blendMode, int* blendParam);
int SetDrawMode(int drawMode); // DX_DRAWMODE_NEAREST / DX_DRAWMODE_BILINEAR
int GetDrawMode();
int SetMaxAnisotropy(int maxAnisotropy);
int SetDrawBright(int redBright, int greenBright, int blueBright);
int GetDrawBright(int* red, int* green, int* blue);
int SetDrawArea(int x1, int y1, int x2, int y2); // clip rectangle, right and bottom exclusive
int GetDrawArea(RECT* rect);
int SetBlendGraph(int blendGraph, int borderParam, int borderRange); // -1 switches it off
int SetBlendGraphPosition(int x, int y);
int SetUseAlphaTestFlag(int flag);
int GetUseAlphaTestFlag();
int SetUseNoBlendModeParam(int flag);
int SetUseGraphAlphaChannel(int flag);
int GetUseGraphAlphaChannel();
int GetActiveGraph(); // the graph being drawn on, or -1 for the back buffer
// Kept and reported only: the window shows the whole screen scaled, and the
// two switches belong to the original graphics API.
int SetWindowDrawRect(const RECT* rect);
int GetWindowDrawRect(RECT* rect);
int SetEmulation320x240(int flag);
int GetEmulation320x240();
int SetUseBasicGraphDraw3DDeviceMethodFlag(int flag);
int GetUseBasicGraphDraw3DDeviceMethodFlag();

// Depth buffer settings. The 2D ones govern the Z-buffer masks below; the 3D
// ones are kept for the 3D drawing.
int SetUseZBufferFlag(int flag);
int SetWriteZBufferFlag(int flag);
int SetZBufferCmpType(int cmpType);
int SetZBias(int bias);
int SetUseZBuffer3D(int flag);
int SetWriteZBuffer3D(int flag);
int SetZBufferCmpType3D(int cmpType);
int SetZBias3D(int bias);
int SetDrawZ(float z);

// --- kept pictures (this kit's own) ------------------------------------------
// A run of draws whose picture depends only on key (made by the caller from
// everything the draws show: positions, handles, ...) and on the drawing
// state, camera, lights and background colour when the run starts.
// BeginCachedDraws returns TRUE when the picture kept for the slot was made
// under the same key and state: it has been copied onto the back buffer and
// the caller skips the draws. FALSE: the caller makes the draws, then calls
// EndCachedDraws. A picture is kept only of a run made first thing on a back
// buffer cleared whole (the copy replaces the back buffer whole, pixels the
// run leaves alone included); otherwise the draws go straight to the back
// buffer. The draws must not change the draw screen.
int BeginCachedDraws(int slot, unsigned long long key);
int EndCachedDraws();

// --- covered pixels (this kit's own) ------------------------------------------
// Draws made between BeginCoveredDraws and EndCoveredDraws leave the pixels of
// the back buffer inside `rects` as they are (a copy of a kept picture and a
// pending clear leave them out too): for pixels that draws made after the run
// cover opaquely, so that the run costs nothing there. Only on the back
// buffer and not nested; -1 when nothing is left out.
int BeginCoveredDraws(const RECT* rects, int count);
int EndCoveredDraws();

// --- images ----------------------------------------------------------------
int DrawGraph(int x, int y, int grHandle, int transFlag);
int DrawGraphF(float xf, float yf, int grHandle, int transFlag);
// A right edge left of the left edge (or bottom above top) mirrors the picture.
int DrawExtendGraph(int x1, int y1, int x2, int y2, int grHandle, int transFlag);
int DrawExtendGraphF(float x1f, float y1f, float x2f, float y2f, int grHandle, int transFlag);
// Centred on (x, y), scaled by exRate, turned by angle radians clockwise.
int DrawRotaGraph(int x, int y, double exRate, double angle, int grHandle, int transFlag, int reverseXFlag = FALSE,
                  int reverseYFlag = FALSE);
int DrawRotaGraphF(float xf, float yf, double exRate, double angle, int grHandle, int transFlag,
                   int reverseXFlag = FALSE, int reverseYFlag = FALSE);
// (cx, cy) of the picture goes to (x, y) and is the centre of the turn.
int DrawRotaGraph2(int x, int y, int cx, int cy, double extRate, double angle, int grHandle, int transFlag,
                   int reverseXFlag = FALSE, int reverseYFlag = FALSE);
int DrawRotaGraph2F(float xf, float yf, float cxf, float cyf, double extRate, double angle, int grHandle, int transFlag,
                    int reverseXFlag = FALSE, int reverseYFlag = FALSE);
// Corners: top left, top right, bottom right, bottom left.
int DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int grHandle, int transFlag);
int DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int grHandle,
                   int transFlag);
int DrawTurnGraph(int x, int y, int grHandle, int transFlag);
int DrawTurnGraphF(float xf, float yf, int grHandle, int transFlag);
int DrawChipMap(int sx, int sy, int xNum, int yNum, int* mapData, int chipTypeNum, int mapDataPitch, int* chipGrHandle,
                int transFlag);
int DrawChipMap(int mapWidth, int mapHeight, int* mapData, int chipTypeNum, int* chipGrHandle, int transFlag,
                int mapDrawPointX, int mapDrawPointY, int mapDrawWidth, int mapDrawHeight, int screenX, int screenY);
// Fills (x1, y1)-(x2, y2) with the picture repeated from the origin (tx, ty).
int DrawTile(int x1, int y1, int x2, int y2, int tx, int ty, double extRate, double angle, int grHandle, int transFlag);

// Source rectangles must lie inside the picture; one that does not draws nothing.
int DrawRectGraph(int destX, int destY, int srcX, int srcY, int width, int height, int graphHandle, int transFlag,
                  int reverseXFlag, int reverseYFlag = FALSE);
int DrawRectExtendGraph(int destX1, int destY1, int destX2, int destY2, int srcX, int srcY, int srcWidth, int srcHeight,
                        int graphHandle, int transFlag);
int DrawRectRotaGraph(int x, int y, int srcX, int srcY, int width, int height, double extRate, double angle,
                      int graphHandle, int transFlag, int reverseXFlag, int reverseYFlag = FALSE);
int DrawRectGraphF(float destX, float destY, int srcX, int srcY, int width, int height, int graphHandle, int transFlag,
                   int reverseXFlag, int reverseYFlag = FALSE);
int DrawRectExtendGraphF(float destX1, float destY1, float destX2, float destY2, int srcX, int srcY, int srcWidth,
                         int srcHeight, int graphHandle, int transFlag);
int DrawRectRotaGraphF(float x, float y, int srcX, int srcY, int width, int height, double extRate, double angle,
                       int graphHandle, int transFlag, int reverseXFlag, int reverseYFlag = FALSE);

// Draws grHandle at (x, y) faded through blendGraph: where the blend picture's
// value is below the border (0-255, widened by borderRange 1-255) it shows.
int DrawBlendGraph(int x, int y, int grHandle, int transFlag, int blendGraph, int borderParam, int borderRange);
int DrawBlendGraphPos(int x, int y, int grHandle, int transFlag, int blendGraph, int blendX, int blendY,
                      int borderParam, int borderRange);

// The picture centred on (centerX, centerY), shown from startPercent to
// percent of a clockwise turn from twelve o'clock.
int DrawCircleGauge(int centerX, int centerY, double percent, int grHandle, double startPercent = 0.0,
                    double scale = 1.0, int reverseX = FALSE, int reverseY = FALSE);

// Z-buffer masks: where the picture (or shape) is opaque, later draws with
// SetUseZBufferFlag(TRUE) are hidden (DX_ZWRITE_MASK) or shown again
// (DX_ZWRITE_CLEAR).
int DrawGraphToZBuffer(int x, int y, int grHandle, int writeZMode);
int DrawTurnGraphToZBuffer(int x, int y, int grHandle, int writeZMode);
int DrawExtendGraphToZBuffer(int x1, int y1, int x2, int y2, int grHandle, int writeZMode);
int DrawRotaGraphToZBuffer(int x, int y, double exRate, double angle, int grHandle, int writeZMode,
                           int reverseXFlag = FALSE, int reverseYFlag = FALSE);
int DrawModiGraphToZBuffer(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int grHandle,
                           int writeZMode);
int DrawBoxToZBuffer(int x1, int y1, int x2, int y2, int fillFlag, int writeZMode);
int DrawCircleToZBuffer(int x, int y, int r, int fillFlag, int writeZMode);

// Textured 2D polygons and primitives.
int DrawPolygonBase(const VERTEX* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag,
                    int uvScaling = FALSE);
int DrawPolygon(const VERTEX* vertex, int polygonNum, int grHandle, int transFlag, int uvScaling = FALSE);
int DrawPrimitive2D(const VERTEX2D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag);
int DrawPrimitiveIndexed2D(const VERTEX2D* vertex, int vertexNum, const unsigned short* indices, int indexNum,
                           int primitiveType, int grHandle, int transFlag);
// The same with int indices (the scripts' binding holds its index as an int).
int DrawPrimitiveIndexed2D(const VERTEX2D* vertex, int vertexNum, const int* indices, int indexNum, int primitiveType,
                           int grHandle, int transFlag);

// --- shapes ----------------------------------------------------------------
int DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int thickness = 1);
int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag, int lineThickness = 1);
int DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color);
int DrawLineBox(int x1, int y1, int x2, int y2, unsigned int color, int lineThickness = 1);
int DrawCircle(int x, int y, int r, unsigned int color, int fillFlag = TRUE, int lineThickness = 1);
int DrawOval(int x, int y, int rx, int ry, unsigned int color, int fillFlag, int lineThickness = 1);
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fillFlag);
int DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned int color, int fillFlag);
int DrawPixel(int x, int y, unsigned int color);
int DrawPixelSet(const POINTDATA* pointData, int num);
int DrawLineSet(const LINEDATA* lineData, int num);
