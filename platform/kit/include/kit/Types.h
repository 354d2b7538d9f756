// Types and constants of the game kit: vectors, matrices, colours, vertex
// records and the DX_ constants that the game and its scripts pass around.
#pragma once

#include <cstdint>

#include "win32/Types.h"

// ---------------------------------------------------------------------------
// Screens, draw modes, blend modes

constexpr int DX_SCREEN_FRONT = -4;
constexpr int DX_SCREEN_BACK = -2;
constexpr int DX_SCREEN_WORK = -3;

constexpr int DX_DRAWMODE_NEAREST = 0;
constexpr int DX_DRAWMODE_BILINEAR = 1;
constexpr int DX_DRAWMODE_ANISOTROPIC = 2;

constexpr int DX_BLENDMODE_NOBLEND = 0;
constexpr int DX_BLENDMODE_ALPHA = 1;
constexpr int DX_BLENDMODE_ADD = 2;
constexpr int DX_BLENDMODE_SUB = 3;
constexpr int DX_BLENDMODE_MUL = 4;
constexpr int DX_BLENDMODE_SUB2 = 5;
constexpr int DX_BLENDMODE_XOR = 6;
constexpr int DX_BLENDMODE_DESTCOLOR = 8;
constexpr int DX_BLENDMODE_INVDESTCOLOR = 9;
constexpr int DX_BLENDMODE_INVSRC = 10;
constexpr int DX_BLENDMODE_MULA = 11;
constexpr int DX_BLENDMODE_ALPHA_X4 = 12;
constexpr int DX_BLENDMODE_ADD_X4 = 13;

// Depth comparisons (SetZBufferCmpType and friends).
constexpr int DX_CMP_NEVER = 1;
constexpr int DX_CMP_LESS = 2;
constexpr int DX_CMP_EQUAL = 3;
constexpr int DX_CMP_LESSEQUAL = 4;
constexpr int DX_CMP_GREATER = 5;
constexpr int DX_CMP_NOTEQUAL = 6;
constexpr int DX_CMP_GREATEREQUAL = 7;
constexpr int DX_CMP_ALWAYS = 8;

// DrawGraphToZBuffer and friends: mask the area, or clear the mask.
constexpr int DX_ZWRITE_MASK = 0;
constexpr int DX_ZWRITE_CLEAR = 1;

// Primitive kinds of DrawPrimitive2D / DrawPolygonBase.
constexpr int DX_PRIMTYPE_POINTLIST = 1;
constexpr int DX_PRIMTYPE_LINELIST = 2;
constexpr int DX_PRIMTYPE_LINESTRIP = 3;
constexpr int DX_PRIMTYPE_TRIANGLELIST = 4;
constexpr int DX_PRIMTYPE_TRIANGLESTRIP = 5;
constexpr int DX_PRIMTYPE_TRIANGLEFAN = 6;

// ---------------------------------------------------------------------------
// Fonts and text

constexpr int DX_FONTTYPE_NORMAL = 0x00;
constexpr int DX_FONTTYPE_EDGE = 0x01;
constexpr int DX_FONTTYPE_ANTIALIASING = 0x02;
constexpr int DX_FONTTYPE_ANTIALIASING_4X4 = 0x12;
constexpr int DX_FONTTYPE_ANTIALIASING_8X8 = 0x22;
constexpr int DX_FONTTYPE_ANTIALIASING_EDGE = 0x03;
constexpr int DX_FONTTYPE_ANTIALIASING_EDGE_4X4 = 0x13;
constexpr int DX_FONTTYPE_ANTIALIASING_EDGE_8X8 = 0x23;

constexpr int DX_CHARSET_DEFAULT = 0;
constexpr int DX_CHARSET_SHFTJIS = 1;

constexpr int DX_CHARCODEFORMAT_SHIFTJIS = 932;

constexpr int DX_DIRECT3D_NONE = 0;
constexpr int DX_DIRECT3D_9 = 1;
constexpr int DX_DIRECT3D_9EX = 2;
constexpr int DX_DIRECT3D_11 = 3;

// Private font registration (the Win32 flag of AddFontResourceExA).
constexpr DWORD FR_PRIVATE = 0x10;
constexpr DWORD FR_NOT_ENUM = 0x20;

// ---------------------------------------------------------------------------
// Input

constexpr int DX_INPUT_KEY_PAD1 = 0x1001;
constexpr int DX_INPUT_PAD1 = 0x0001;
constexpr int DX_INPUT_PAD2 = 0x0002;
constexpr int DX_INPUT_PAD3 = 0x0003;
constexpr int DX_INPUT_PAD4 = 0x0004;
constexpr int DX_INPUT_KEY = 0x1000;

constexpr int PAD_INPUT_DOWN = 0x00000001;
constexpr int PAD_INPUT_LEFT = 0x00000002;
constexpr int PAD_INPUT_RIGHT = 0x00000004;
constexpr int PAD_INPUT_UP = 0x00000008;
constexpr int PAD_INPUT_A = 0x00000010;
constexpr int PAD_INPUT_B = 0x00000020;
constexpr int PAD_INPUT_C = 0x00000040;
constexpr int PAD_INPUT_X = 0x00000080;
constexpr int PAD_INPUT_Y = 0x00000100;
constexpr int PAD_INPUT_Z = 0x00000200;
constexpr int PAD_INPUT_L = 0x00000400;
constexpr int PAD_INPUT_R = 0x00000800;
constexpr int PAD_INPUT_START = 0x00001000;
constexpr int PAD_INPUT_M = 0x00002000;

// ---------------------------------------------------------------------------
// Records

struct VECTOR {
    float x, y, z;
};

struct FLOAT4 {
    float x, y, z, w;
};

// Row-vector convention: a point p is transformed as p * m, translation in m[3].
struct MATRIX {
    float m[4][4];
};

struct COLOR_F {
    float r, g, b, a;
};

// Byte order blue, green, red, alpha, as the kit's vertex colours are laid out.
struct COLOR_U8 {
    BYTE b, g, r, a;
};

// 2D polygon vertex (DrawPolygon, DrawPolygonBase).
struct VERTEX {
    float x, y;
    float u, v;
    unsigned char b, g, r, a;
};

// 2D primitive vertex (DrawPrimitive2D): screen position in pos.x, pos.y.
struct VERTEX2D {
    VECTOR pos;
    float rhw;
    COLOR_U8 dif;
    float u, v;
};

// 3D primitive vertex with normal, diffuse and specular colours and two UV sets.
struct VERTEX3D {
    VECTOR pos;
    VECTOR norm;
    COLOR_U8 dif;
    COLOR_U8 spc;
    float u, v;
    float su, sv;
};

// The older, smaller 3D polygon vertex.
struct VERTEX_3D {
    VECTOR pos;
    unsigned char b, g, r, a;
    float u, v;
};

// One point of DrawPixelSet; pal is unused.
struct POINTDATA {
    int x, y;
    unsigned int color;
    int pal;
};

// One line of DrawLineSet; pal is unused.
struct LINEDATA {
    int x1, y1, x2, y2;
    unsigned int color;
    int pal;
};

struct MATERIALPARAM {
    COLOR_F Diffuse;
    COLOR_F Ambient;
    COLOR_F Specular;
    COLOR_F Emissive;
    float Power;
};

// A pixel format description as filled by ColorKaiseki.
struct COLORPALETTEDATA {
    unsigned char Blue, Green, Red, Alpha;
};

struct COLORDATA {
    unsigned char Format;
    unsigned char ChannelNum;
    unsigned char ChannelBitDepth;
    unsigned char FloatTypeFlag;
    unsigned char PixelByte;
    unsigned char ColorBitDepth;
    unsigned char NoneLoc, NoneWidth;
    unsigned char RedWidth, GreenWidth, BlueWidth, AlphaWidth;
    unsigned char RedLoc, GreenLoc, BlueLoc, AlphaLoc;
    unsigned int RedMask, GreenMask, BlueMask, AlphaMask;
    unsigned int NoneMask;
    int MaxPaletteNo;
    COLORPALETTEDATA Palette[256];
};

// A texture format request (GetTexFormatIndex).
struct IMAGEFORMATDESC {
    unsigned char TextureFlag;
    unsigned char CubeMapTextureFlag;
    unsigned char AlphaChFlag;
    unsigned char DrawValidFlag;
    unsigned char SystemMemFlag;
    unsigned char UseManagedTextureFlag;
    unsigned char BaseFormat;
    unsigned char MipMapCount;
    unsigned char AlphaTestFlag;
    unsigned char FloatTypeFlag;
    unsigned char ColorBitDepth;
    unsigned char ChannelNum;
    unsigned char ChannelBitDepth;
    unsigned char BlendGraphFlag;
    unsigned char UsePaletteFlag;
    unsigned char MSSamples;
    unsigned char MSQuality;
};

// The DirectDraw pixel format record; kept for the scripts' type table.
struct D_DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
