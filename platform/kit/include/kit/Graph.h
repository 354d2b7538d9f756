// Images ("graphs"): loading, deriving, soft images, sizes, deletion and the
// settings that apply when an image is created.
//
// Handles are above 0 when valid, -1 on failure. Decoding happens on the
// calling thread (any thread); the GPU copy is made lazily by the drawing
// thread, so every function here works from the loader thread and before the
// first frame. Images larger than the GPU's texture limit are split into tiles
// inside the kit. File names and resource names are CP932.
#pragma once

#include "kit/Types.h"

// --- loading ---------------------------------------------------------------
int LoadGraph(const char* fileName, int notUse3DFlag = FALSE);
int LoadReverseGraph(const char* fileName, int notUse3DFlag = FALSE);
int LoadDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
                 int notUse3DFlag = FALSE, int xStride = 0, int yStride = 0);
int LoadDivBmpToGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handleBuf,
                      int textureFlag, int reverseFlag, int xStride = 0, int yStride = 0);
int LoadReverseDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
                        int notUse3DFlag = FALSE, int xStride = 0, int yStride = 0);
int LoadBlendGraph(const char* fileName);
int LoadGraphScreen(int x, int y, const char* graphName, int transFlag);

// From the current resource module (SetResourceModule). The id form searches
// resources of type "PNG", then "TGA", under the id's low 16 bits; the name
// form takes a name (or MAKEINTRESOURCE id) and a type.
int LoadGraphToResource(int resourceID);
int LoadGraphToResource(const char* resourceName, const char* resourceType);
int LoadDivGraphToResource(int resourceID, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf);
int LoadDivGraphToResource(const char* resourceName, const char* resourceType, int allNum, int xNum, int yNum,
                           int xSize, int ySize, int* handleBuf);

// From a file image in memory (PNG or TGA). The alpha image, when given, is a
// second picture whose blue channel becomes the alpha.
int CreateGraphFromMem(const void* fileImage, int fileImageSize, const void* alphaFileImage = nullptr,
                       int alphaFileImageSize = 0, int textureFlag = TRUE, int reverseFlag = FALSE);

// --- soft images (CPU-side pictures) ---------------------------------------
int LoadSoftImage(const char* fileName);
int LoadSoftImageToMem(const void* fileImage, int fileImageSize);
int MakeARGB8ColorSoftImage(int sizeX, int sizeY);
int GetSoftImageSize(int siHandle, int* width, int* height);
int DeleteSoftImage(int siHandle);
int InitSoftImage();
int GetPixelSoftImage(int siHandle, int x, int y, int* r, int* g, int* b, int* a);
int DrawPixelSoftImage(int siHandle, int x, int y, int r, int g, int b, int a);
int CreateGraphFromSoftImage(int siHandle);
int CreateGraphFromRectSoftImage(int siHandle, int x, int y, int sizeX, int sizeY);

// --- derived and made images -----------------------------------------------
// A graph that shows a rectangle of another; it shares its pixels.
int DerivationGraph(int srcX, int srcY, int width, int height, int srcGraphHandle);
int MakeGraph(int sizeX, int sizeY, int notUse3DFlag = FALSE);
int MakeScreen(int sizeX, int sizeY, int useAlphaChannel = FALSE); // a graph that SetDrawScreen can target
// Copies the rectangle (x1, y1)-(x2, y2) of the current draw screen into grHandle.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int grHandle, int useClientFlag = TRUE);
int FillGraph(int grHandle, int red, int green, int blue, int alpha = 255);

// --- queries and deletion --------------------------------------------------
int GetGraphSize(int grHandle, int* sizeX, int* sizeY);
int DeleteGraph(int grHandle, int logOutFlag = FALSE);
int DeleteSharingGraph(int grHandle);  // the graph and every graph derived from the same picture
int InitGraph(int logOutFlag = FALSE); // deletes every graph
int GetGraphNum();

// --- creation settings -----------------------------------------------------
int SetGraphColorBitDepth(int colorBitDepth);
int GetGraphColorBitDepth();
int SetCreateGraphColorBitDepth(int bitDepth);
int GetCreateGraphColorBitDepth();
int SetDrawValidGraphCreateFlag(int flag);
int GetDrawValidGraphCreateFlag();
int SetDrawValidAlphaChannelGraphCreateFlag(int flag);
int SetLeftUpColorIsTransColorFlag(int flag);
int SetUseBlendGraphCreateFlag(int flag);
int GetUseBlendGraphCreateFlag();
int GetUseSystemMemGraphCreateFlag();
int SetUseAlphaTestGraphCreateFlag(int flag);
int GetUseAlphaTestGraphCreateFlag();
int SetUseTransColorGraphCreateFlag(int flag);
int SetUseAlphaChannelGraphCreateFlag(int flag);
int GetUseAlphaChannelGraphCreateFlag();
int SetUseNotManageTextureFlag(int flag);
int GetUseNotManageTextureFlag();
int SetDrawValidFlagOf3DGraph(int flag);

// The transparent colour: pixels of this colour in pictures without an alpha
// channel become transparent when they are loaded (default black).
int SetTransColor(int red, int green, int blue);
int GetTransColor(int* red, int* green, int* blue);
int SetUseTransColor(int flag);

// Texture format queries kept for the scripts; answer a fixed format index.
int GetTexFormatIndex(const IMAGEFORMATDESC* format);
int ColorKaiseki(const void* pixelData, COLORDATA* colorData);
