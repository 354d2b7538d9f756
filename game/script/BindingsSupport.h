// Hand-written support of the generated binding table (Bindings.pkg): the
// number conversions and type tests the generated binding functions use, the
// collectors of structure results, and the small adapters that add the values
// a script cannot give or that keep a script inside the one value a binding
// holds for a run parameter.
//
// Conversions (every number argument goes through these):
//   int   truncates toward zero and clamps to the int range; NaN gives 0.
//   uint  truncates toward zero; a value in the signed 32-bit range keeps its
//         bits (-1 gives 4294967295, as the game always read it); beyond the
//         32-bit ranges it clamps; NaN gives 0.
//   float narrows to single precision; beyond its range it gives an infinity.
//
// Type tests: nil for a type passed by value (E_Job, E_Chara, HMODULE, VECTOR,
// MATRIX, COLOR_F, MATERIALPARAM) is an argument mismatch (expected: the type
// name), so an overload falls back and the first registration reports it. A
// structure that a binding returned and a script relabelled (tolua.cast) as a
// larger record is a mismatch too: the kit would read or write past it.
#pragma once

#include <tolua++.h>

#include <string>

#include "DxLib.h"
#include "core/Colours.h"
#include "core/GameFunctions.h"
#include "core/ImageIds.h"
#include "core/LuaHost.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Enums.h"

namespace tavrin::bind {

// Screen and cell sizes offered to the scripts.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int MASX = 64;
constexpr int MASY = 64;

// ---- conversions ----
int ToInt(double value);
unsigned int ToUInt(double value);
float ToFloat(double value);

// ---- type tests ----
// tolua_isvaluenil with the expected type named in the error record.
int IsValueNil(lua_State* L, int lo, const char* type, tolua_Error* err);
// tolua_isusertype, refusing a structure result relabelled as a larger record.
int IsRecord(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// Size in bytes of a record type of the table; 0 for a name that is not one.
size_t RecordSize(const char* type);
// Makes `collector` release the structure results of `type`.
void SetCollector(lua_State* L, const char* type, lua_CFunction collector);

// ---- values the scripts do not give ----
// The kit's white and black, asked of the kit at every call.
inline int White() { return static_cast<int>(::White()); }
inline int Black() { return static_cast<int>(::Black()); }

// Raises the script error of a run parameter whose count asks for more than
// the one value the binding holds (limit 1), or for any value at all (limit 0).
void CheckRun(lua_State* L, const char* function, int argument, int count, int limit, const char* what);
// Raises the script error of a nil record handed over with a count.
void CheckRecord(lua_State* L, const char* function, int argument, const void* record, int count);

} // namespace tavrin::bind

// The generated table refers to the default colour of DrawCenterTextImgSquash
// by this name.
#define TAVRIN_SCRIPT_WHITE (tavrin::bind::White())

// ---- kit adapters: runs kept to the one value the binding holds ----
int ScriptDrawChipMap(lua_State* L, int sx, int sy, int xNum, int yNum, int* mapData, int chipTypeNum, int mapDataPitch,
                      int* chipGrHandle, int transFlag);
int ScriptDrawChipMap(lua_State* L, int mapWidth, int mapHeight, int* mapData, int chipTypeNum, int* chipGrHandle,
                      int transFlag, int mapDrawPointX, int mapDrawPointY, int mapDrawWidth, int mapDrawHeight,
                      int screenX, int screenY);
int ScriptDrawPolygonBase(lua_State* L, VERTEX* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag,
                          int uvScaling);
int ScriptDrawPolygon(lua_State* L, VERTEX* vertex, int polygonNum, int grHandle, int transFlag, int uvScaling);
int ScriptDrawPrimitive2D(lua_State* L, VERTEX2D* vertex, int vertexNum, int primitiveType, int grHandle,
                          int transFlag);
int ScriptDrawPrimitiveIndexed2D(lua_State* L, VERTEX2D* vertex, int vertexNum, int* indices, int indexNum,
                                 int primitiveType, int grHandle, int transFlag);
int ScriptDrawPixelSet(lua_State* L, POINTDATA* pointData, int num);
int ScriptDrawLineSet(lua_State* L, LINEDATA* lineData, int num);
int ScriptLoadDivGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize,
                       int* handleBuf, int notUse3DFlag);
int ScriptLoadDivBmpToGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY,
                            int* handleBuf, int textureFlag, int reverseFlag);
int ScriptLoadReverseDivGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize,
                              int* handleBuf, int notUse3DFlag);
int ScriptLoadDivGraphToResource(lua_State* L, int resourceID, int allNum, int xNum, int yNum, int xSize, int ySize,
                                 int* handleBuf);
int ScriptLoadDivGraphToResource(lua_State* L, const char* resourceName, const char* resourceType, int allNum, int xNum,
                                 int yNum, int xSize, int ySize, int* handleBuf);
// The second value is read and not passed on.
int ScriptDeleteGraph(int grHandle, double ignored);
// The kit fills a private record: a script's userdata is never written through.
int ScriptColorKaiseki(void* pixelData, COLORDATA* colorData);

// 3D.
int ScriptDrawPrimitive3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int primitiveType, int grHandle,
                          int transFlag);
int ScriptDrawPrimitiveIndexed3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int* indices, int indexNum,
                                 int primitiveType, int grHandle, int transFlag);
int ScriptDrawPolygon3D(lua_State* L, VERTEX3D* vertex, int polygonNum, int grHandle, int transFlag);
int ScriptDrawPolygonIndexed3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int* indices, int polygonNum,
                               int grHandle, int transFlag);
int ScriptDrawPolygon3DBase(lua_State* L, VERTEX_3D* vertex, int vertexNum, int primitiveType, int grHandle,
                            int transFlag);
int ScriptDrawPolygon3D(lua_State* L, VERTEX_3D* vertex, int polygonNum, int grHandle, int transFlag);

// ---- game adapters: the values the binding adds after the script's ----
// The protected call on the calling state, refusing counts that would reach
// below the binding's own four arguments or past the stack.
int ScriptCallLuaFcuntion(lua_State* L, int argCount, int resultCount, int spare, const char* scriptFileName);
void ScriptPlaySound(int id, const char* type);
void ScriptDrawIntData(int x, int y, int value, int digits, bool noZero);
void ScriptDrawExtendIntData(int x, int y, int cw, int ch, int value, int digits, bool noZero);
void ScriptDrawRectExtendIntData(int x, int y, int cw, int ch, int sw, int sh, int value, int digits, bool noZero);
void ScriptDrawTextImgCtx(int x, int y, std::string& text, std::string& context);
void ScriptDrawCenterTextImg(int x, int y, std::string& text);
void ScriptDrawCenterTextImg(int x, int y, std::string& text, int colour, bool flag);
void ScriptDrawCenterTextImgEx(int x, int y, int scale, int height, std::string& text);
void ScriptDrawCenterTextImgEx(int x, int y, int scale, int height, std::string& text, int colour, bool flag);
void ScriptDrawTextImg(int x, int y, std::string& text);
void ScriptDrawTextImg(int x, int y, std::string& text, int colour, bool flag);
void ScriptDrawTextImg(int x, int y, int base, TextData* list, std::string& text);
void ScriptDrawTextImg(int x, int y, int base, TextData* list, std::string& text, int colour, bool flag);
void ScriptDrawTextImg(int x, int y, int w, int h, int base, TextData* list, std::string& text, int colour, bool flag);
void ScriptDrawTextImg(int x, int y, int w, int h, int sw, int sh, int base, TextData* list, std::string& text,
                       int colour, bool flag);
void ScriptDrawTextImgEx(int x, int y, int scale, int height, std::string& text);
void ScriptDrawTextImgEx(int x, int y, int scale, int height, std::string& text, int colour, bool flag);
