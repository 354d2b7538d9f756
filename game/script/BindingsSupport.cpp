// Support of the generated binding table: conversions, type tests,
// collectors, the open function and the adapters named in Bindings.pkg.
#include "script/BindingsSupport.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "script/Bindings.h"

// The generated table (Bindings.pkg).
TOLUA_API int tolua_Bindings_open(lua_State* tolua_S);

// Stands between the arguments a Lua script passes and the kit and game functions they end up in.
// Numbers are converted without undefined casts, and records are tested for type and size with the
// help of the tables tolua keeps in the Lua registry. The adapters then compare each run's count
// with the single value the binding holds, raise a script error if it asks for more, and only
// after that forward the call. Other adapters fill in colours and flags that the script leaves
// out. Nothing here keeps state between calls.
int OpenLuaBindings(lua_State* L) { return tolua_Bindings_open(L); }

namespace tavrin::bind {

int ToInt(double value) { return LuaNumberToInt(value); }

unsigned int ToUInt(double value)
{
    if (std::isnan(value)) return 0;
    // Dropping the fraction first makes -0.5 a zero, which takes the non-negative branch and gives
    // 0.
    double t = std::trunc(value);
    if (t >= 0.0) {
        // Casting a double beyond the target's range is undefined in C++, so the top is clamped
        // before the cast.
        if (t >= 4294967295.0) return std::numeric_limits<unsigned int>::max();
        return static_cast<unsigned int>(t);
    }
    // The step through int is what keeps the bits: -1 becomes int -1 and then 4294967295, while a
    // direct cast of a negative double to unsigned is undefined.
    if (t >= -2147483648.0) return static_cast<unsigned int>(static_cast<int>(t));
    // Below the signed range the result is 0, so -3000000000 gives 0.
    return 0;
}

float ToFloat(double value)
{
    // The infinities are chosen by hand because narrowing a double outside float's range is
    // undefined; 1e39 gives positive infinity. NaN fails both comparisons and stays NaN through
    // the cast.
    if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

namespace {

// Pairs a type name as the scripts' metatables know it with the size of the C++ type.
struct RecordType {
    const char* name;
    size_t size;
};

// Names are compared exactly, case included. A type absent from this table has size 0, which
// switches off the size comparison in IsRecord for it, so a new structure result needs a row here
// to be covered.
constexpr RecordType kRecordTypes[] = {
    {"VERTEX2D", sizeof(VERTEX2D)},
    {"E_Job", sizeof(E_Job)},
    {"MATERIALPARAM", sizeof(MATERIALPARAM)},
    {"VERTEX3D", sizeof(VERTEX3D)},
    {"HMODULE", sizeof(HMODULE)},
    {"LINEDATA", sizeof(LINEDATA)},
    {"VECTOR", sizeof(VECTOR)},
    {"DWORD", sizeof(DWORD)},
    {"D_DDPIXELFORMAT", sizeof(D_DDPIXELFORMAT)},
    {"COLOR_F", sizeof(COLOR_F)},
    {"IMAGEFORMATDESC", sizeof(IMAGEFORMATDESC)},
    {"VERTEX_3D", sizeof(VERTEX_3D)},
    {"POINTDATA", sizeof(POINTDATA)},
    {"COLORDATA", sizeof(COLORDATA)},
    {"E_Chara", sizeof(E_Chara)},
    {"TextData", sizeof(TextData)},
    {"VERTEX", sizeof(VERTEX)},
    {"RECT", sizeof(RECT)},
    {"MATRIX", sizeof(MATRIX)},
};

// The size of the structure at `address` when this state owns it as a
// binding's result (tolua keeps owned objects in its "tolua_gc" table with the
// metatable of the type they were made as); 0 when the state does not own it.
size_t OwnedSize(lua_State* L, void* address)
{
    // Stays 0 unless each lookup below succeeds. The stack is left as it was found on every path.
    size_t size = 0;
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // The key is the object's address, not the userdata that wraps it, so a relabelled
        // userdata still leads to the type the object was made as.
        lua_pushlightuserdata(L, address);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            // The lookup replaces the metatable on top of the stack with its name, so one value
            // remains whether or not this branch runs, and the single pop below fits both cases.
            lua_rawget(L, LUA_REGISTRYINDEX); // the type name of that metatable
            // The size is looked up while the string is still on the stack, since Lua may collect
            // it once it is popped.
            if (const char* owner = lua_tostring(L, -1)) size = RecordSize(owner);
        }
        lua_pop(L, 1);
    }
    // Removes the "tolua_gc" value, whether it was a table or not.
    lua_pop(L, 1);
    return size;
}

} // namespace

size_t RecordSize(const char* type)
{
    // strcmp must not be given a null pointer.
    if (type == nullptr) return 0;
    for (const RecordType& t : kRecordTypes)
        if (std::strcmp(t.name, type) == 0) return t.size;
    return 0;
}

// Returns 1 when the argument is nil, which is the failing case; IsRecord has the opposite sense
// and returns 1 for an accepted argument.
int IsValueNil(lua_State* L, int lo, const char* type, tolua_Error* err)
{
    // abs lets a negative index, counted from the top, be compared with the stack height too.
    if (lua_gettop(L) < std::abs(lo)) return 0; // absent: the type test reports it
    if (!lua_isnil(L, lo)) return 0;
    err->index = lo;
    err->array = 0;
    err->type = type;
    return 1;
}

int IsRecord(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    // On a plain type mismatch tolua has already filled err, so it is passed on as it stands.
    if (!tolua_isusertype(L, lo, type, def, err)) return 0;
    // Nil and light userdata have no box with an object pointer to follow, so the type test alone
    // decides for them.
    if (!lua_isuserdata(L, lo) || lua_islightuserdata(L, lo)) return 1;
    void** box = static_cast<void**>(lua_touserdata(L, lo));
    // The box must be large enough to hold a pointer before it is read as one.
    if (box == nullptr || lua_objlen(L, lo) < sizeof(void*)) return 1;
    size_t have = OwnedSize(L, *box);
    // Only a relabelling to something larger is refused. A 4-byte DWORD result cast to a 16-byte
    // RECT fails because 4 < 16, while a RECT cast to DWORD passes. An object this state does not
    // own has size 0 and is accepted.
    if (have != 0 && have < RecordSize(type)) {
        err->index = lo;
        err->array = 0;
        err->type = type;
        return 0;
    }
    return 1;
}

// Call it after the type has been registered: without a metatable there is nowhere to store the
// collector and the call does nothing.
void SetCollector(lua_State* L, const char* type, lua_CFunction collector)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, collector);
        // A raw store bypasses any __newindex handler of the metatable. It also pops the key and
        // the collector, leaving just the metatable for the final pop.
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void CheckRun(lua_State* L, const char* function, int argument, int count, int limit, const char* what)
{
    // Zero and negative counts pass here and reach the kit function unchanged.
    if (count <= limit) return;
    // Raised as tolua_error raises a mismatch (luaL_error, with the caller's position).
    if (limit == 0)
        luaL_error(
            L,
            "error in function '%s'.\n     argument #%d is %d; the binding holds no room for %s, so it must be 0 or less.",
            function, argument, count, what);
    // luaL_error does not return, so this line is reached only for a nonzero limit and the adapter
    // never goes on to its kit call. The text says "one", so limits other than 0 and 1 would
    // produce a wrong message.
    luaL_error(L,
               "error in function '%s'.\n     argument #%d is %d; the binding holds one %s, so it must be 1 or less.",
               function, argument, count, what);
}

void CheckRecord(lua_State* L, const char* function, int argument, const void* record, int count)
{
    // Nil with a count of 1 raises the error; nil with a count of 0 goes through. Adapters call
    // CheckRun first, so nil with a count of 5 is reported as a count error.
    if (record != nullptr || count <= 0) return;
    luaL_error(L, "error in function '%s'.\n     argument #%d is 'nil' with a count of %d; a record expected.",
               function, argument, count);
}

} // namespace tavrin::bind

using tavrin::bind::CheckRecord;
using tavrin::bind::CheckRun;

// ---------------------------------------------------------------------------
// Kit adapters. Argument numbers in the errors are the script's.

int ScriptDrawChipMap(lua_State* L, int sx, int sy, int xNum, int yNum, int* mapData, int chipTypeNum, int mapDataPitch,
                      int* chipGrHandle, int transFlag)
{
    // Both dimensions are limited because either one alone can ask for a second cell: 2 by 1 and 1
    // by 2 each need two values, and mapData points to one.
    CheckRun(L, "DrawChipMap", 3, xNum, 1, "map cell in a row");
    CheckRun(L, "DrawChipMap", 4, yNum, 1, "map row");
    CheckRun(L, "DrawChipMap", 6, chipTypeNum, 1, "chip handle");
    return DrawChipMap(sx, sy, xNum, yNum, mapData, chipTypeNum, mapDataPitch, chipGrHandle, transFlag);
}

int ScriptDrawChipMap(lua_State* L, int mapWidth, int mapHeight, int* mapData, int chipTypeNum, int* chipGrHandle,
                      int transFlag, int mapDrawPointX, int mapDrawPointY, int mapDrawWidth, int mapDrawHeight,
                      int screenX, int screenY)
{
    // This overload begins with the map size, so the same checks carry argument numbers 1, 2 and 4
    // instead of 3, 4 and 6.
    CheckRun(L, "DrawChipMap", 1, mapWidth, 1, "map cell in a row");
    CheckRun(L, "DrawChipMap", 2, mapHeight, 1, "map row");
    CheckRun(L, "DrawChipMap", 4, chipTypeNum, 1, "chip handle");
    return DrawChipMap(mapWidth, mapHeight, mapData, chipTypeNum, chipGrHandle, transFlag, mapDrawPointX, mapDrawPointY,
                       mapDrawWidth, mapDrawHeight, screenX, screenY);
}

int ScriptDrawPolygonBase(lua_State* L, VERTEX* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag,
                          int uvScaling)
{
    CheckRun(L, "DrawPolygonBase", 2, vertexNum, 1, "vertex");
    // Needed as well as the count check, since a count of 1 is allowed but still requires a vertex
    // to read.
    CheckRecord(L, "DrawPolygonBase", 1, vertex, vertexNum);
    return DrawPolygonBase(vertex, vertexNum, primitiveType, grHandle, transFlag, uvScaling);
}

int ScriptDrawPolygon(lua_State* L, VERTEX* vertex, int polygonNum, int grHandle, int transFlag, int uvScaling)
{
    // A polygon reads three vertices: more than the one record the binding holds.
    CheckRun(L, "DrawPolygon", 2, polygonNum, 0, "the three vertices of a polygon");
    // Reached only with a polygonNum of 0 or less, which is why no CheckRecord is made: it would
    // accept such a count anyway.
    return DrawPolygon(vertex, polygonNum, grHandle, transFlag, uvScaling);
}

int ScriptDrawPrimitive2D(lua_State* L, VERTEX2D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag)
{
    CheckRun(L, "DrawPrimitive2D", 2, vertexNum, 1, "vertex");
    CheckRecord(L, "DrawPrimitive2D", 1, vertex, vertexNum);
    return DrawPrimitive2D(vertex, vertexNum, primitiveType, grHandle, transFlag);
}

int ScriptDrawPrimitiveIndexed2D(lua_State* L, VERTEX2D* vertex, int vertexNum, int* indices, int indexNum,
                                 int primitiveType, int grHandle, int transFlag)
{
    CheckRun(L, "DrawPrimitiveIndexed2D", 2, vertexNum, 1, "vertex");
    // Vertices and indices are separate runs with separate counts, and the binding holds one value
    // for each, so both need a check.
    CheckRun(L, "DrawPrimitiveIndexed2D", 4, indexNum, 1, "index");
    CheckRecord(L, "DrawPrimitiveIndexed2D", 1, vertex, vertexNum);
    return DrawPrimitiveIndexed2D(vertex, vertexNum, static_cast<const int*>(indices), indexNum, primitiveType,
                                  grHandle, transFlag);
}

int ScriptDrawPixelSet(lua_State* L, POINTDATA* pointData, int num)
{
    CheckRun(L, "DrawPixelSet", 2, num, 1, "point");
    // Runs after the count check, so at this point num is at most 1 and only a nil record with num
    // equal to 1 is left to refuse.
    CheckRecord(L, "DrawPixelSet", 1, pointData, num);
    return DrawPixelSet(pointData, num);
}

int ScriptDrawLineSet(lua_State* L, LINEDATA* lineData, int num)
{
    CheckRun(L, "DrawLineSet", 2, num, 1, "line");
    CheckRecord(L, "DrawLineSet", 1, lineData, num);
    return DrawLineSet(lineData, num);
}

int ScriptLoadDivGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize,
                       int* handleBuf, int notUse3DFlag)
{
    // Here the run is an output: the kit writes allNum handles to handleBuf, which has room for
    // one, so a larger count would overwrite memory next to it.
    CheckRun(L, "LoadDivGraph", 2, allNum, 1, "handle");
    return LoadDivGraph(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, notUse3DFlag);
}

int ScriptLoadDivBmpToGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY,
                            int* handleBuf, int textureFlag, int reverseFlag)
{
    CheckRun(L, "LoadDivBmpToGraph", 2, allNum, 1, "handle");
    return LoadDivBmpToGraph(fileName, allNum, xNum, yNum, sizeX, sizeY, handleBuf, textureFlag, reverseFlag);
}

int ScriptLoadReverseDivGraph(lua_State* L, const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize,
                              int* handleBuf, int notUse3DFlag)
{
    CheckRun(L, "LoadReverseDivGraph", 2, allNum, 1, "handle");
    return LoadReverseDivGraph(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, notUse3DFlag);
}

int ScriptLoadDivGraphToResource(lua_State* L, int resourceID, int allNum, int xNum, int yNum, int xSize, int ySize,
                                 int* handleBuf)
{
    // The checked argument is allNum, the number of handles written, as in the file-loading forms.
    CheckRun(L, "LoadDivGraphToResource", 2, allNum, 1, "handle");
    return LoadDivGraphToResource(resourceID, allNum, xNum, yNum, xSize, ySize, handleBuf);
}

int ScriptLoadDivGraphToResource(lua_State* L, const char* resourceName, const char* resourceType, int allNum, int xNum,
                                 int yNum, int xSize, int ySize, int* handleBuf)
{
    // A name and a type replace the single resource number, which moves allNum to third place in
    // the message.
    CheckRun(L, "LoadDivGraphToResource", 3, allNum, 1, "handle");
    return LoadDivGraphToResource(resourceName, resourceType, allNum, xNum, yNum, xSize, ySize, handleBuf);
}

int ScriptDeleteGraph(int grHandle, double) { return DeleteGraph(grHandle); }

int ScriptColorKaiseki(void* pixelData, COLORDATA*)
{
    // Scripts cannot read a COLORDATA's fields, so what the kit fills stays here.
    COLORDATA scratch{};
    // The kit's return value still reaches the script; the filled scratch record is dropped when
    // the function ends.
    return ColorKaiseki(pixelData, &scratch);
}

int ScriptDrawPrimitive3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag)
{
    CheckRun(L, "DrawPrimitive3D", 2, vertexNum, 1, "vertex");
    CheckRecord(L, "DrawPrimitive3D", 1, vertex, vertexNum);
    return DrawPrimitive3D(vertex, vertexNum, primitiveType, grHandle, transFlag);
}

int ScriptDrawPrimitiveIndexed3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int* indices, int indexNum,
                                 int primitiveType, int grHandle, int transFlag)
{
    CheckRun(L, "DrawPrimitiveIndexed3D", 2, vertexNum, 1, "vertex");
    CheckRun(L, "DrawPrimitiveIndexed3D", 4, indexNum, 1, "index");
    CheckRecord(L, "DrawPrimitiveIndexed3D", 1, vertex, vertexNum);
    return DrawPrimitiveIndexed3D(vertex, vertexNum, static_cast<const int*>(indices), indexNum, primitiveType,
                                  grHandle, transFlag);
}

int ScriptDrawPolygon3D(lua_State* L, VERTEX3D* vertex, int polygonNum, int grHandle, int transFlag)
{
    // This overload and the VERTEX_3D one below differ only in the vertex type and report errors
    // under the same script name, so a change to one check belongs in both.
    CheckRun(L, "DrawPolygon3D", 2, polygonNum, 0, "the three vertices of a polygon");
    return DrawPolygon3D(vertex, polygonNum, grHandle, transFlag);
}

int ScriptDrawPolygonIndexed3D(lua_State* L, VERTEX3D* vertex, int vertexNum, int* indices, int polygonNum,
                               int grHandle, int transFlag)
{
    CheckRun(L, "DrawPolygonIndexed3D", 2, vertexNum, 1, "vertex");
    // One polygon takes three indices, so the single index held cannot form even one, and the
    // limit is 0 although one vertex is allowed.
    CheckRun(L, "DrawPolygonIndexed3D", 4, polygonNum, 0, "the three indices of a polygon");
    return DrawPolygonIndexed3D(vertex, vertexNum, static_cast<const int*>(indices), polygonNum, grHandle, transFlag);
}

int ScriptDrawPolygon3DBase(lua_State* L, VERTEX_3D* vertex, int vertexNum, int primitiveType, int grHandle,
                            int transFlag)
{
    CheckRun(L, "DrawPolygon3DBase", 2, vertexNum, 1, "vertex");
    CheckRecord(L, "DrawPolygon3DBase", 1, vertex, vertexNum);
    return DrawPolygon3DBase(vertex, vertexNum, primitiveType, grHandle, transFlag);
}

int ScriptDrawPolygon3D(lua_State* L, VERTEX_3D* vertex, int polygonNum, int grHandle, int transFlag)
{
    CheckRun(L, "DrawPolygon3D", 2, polygonNum, 0, "the three vertices of a polygon");
    return DrawPolygon3D(vertex, polygonNum, grHandle, transFlag);
}

// ---------------------------------------------------------------------------
// Game adapters.

int ScriptCallLuaFcuntion(lua_State* L, int argCount, int resultCount, int spare, const char* scriptFileName)
{
    // The stack holds the binding's own four arguments: 0 to 3 arguments leave
    // the called value among them; more would reach below them.
    if (argCount < 0 || argCount > 3)
        luaL_error(L, "error in function 'CallLuaFcuntion'.\n     argument #1 is %d; 0 to 3 expected.", argCount);
    // The order of the tests matters: lua_checkstack runs only for a count already known to be
    // within range, and on success it has also reserved the slots, one more than the results need.
    // A negative count is refused, so LUA_MULTRET (-1) cannot be used from a script.
    if (resultCount < 0 || resultCount > LUA_MINSTACK || !lua_checkstack(L, resultCount + 1))
        luaL_error(L, "error in function 'CallLuaFcuntion'.\n     argument #2 is %d; 0 to %d expected.", resultCount,
                   LUA_MINSTACK);
    return CallLuaFcuntion(L, argCount, resultCount, spare, scriptFileName);
}

// A script chooses only the id and the type; the 3 and false are the same for each sound it plays.
void ScriptPlaySound(int id, const char* type) { PlaySound(id, type, 3, false); }

void ScriptDrawIntData(int x, int y, int value, int digits, bool noZero)
{
    // The colour is fixed to white here, so a script cannot tint these numbers; the same holds for
    // the two stretched forms below.
    DrawIntData(x, y, value, digits, noZero, tavrin::bind::White());
}

void ScriptDrawExtendIntData(int x, int y, int cw, int ch, int value, int digits, bool noZero)
{
    DrawExtendIntData(x, y, cw, ch, value, digits, noZero, tavrin::bind::White());
}

void ScriptDrawRectExtendIntData(int x, int y, int cw, int ch, int sw, int sh, int value, int digits, bool noZero)
{
    DrawRectExtendIntData(x, y, cw, ch, sw, sh, value, digits, noZero, tavrin::bind::White());
}

void ScriptDrawTextImgCtx(int x, int y, std::string& text, std::string& context)
{
    DrawTextImgCtx(x, y, text, context, tavrin::bind::White());
}

void ScriptDrawCenterTextImg(int x, int y, std::string& text)
{
    // The short form equals the longer overload called with white and false. If one default
    // changes here, the other short text forms need the same change to stay alike.
    DrawCenterTextImg(x, y, text, tavrin::bind::White(), false, tavrin::bind::Black());
}

void ScriptDrawCenterTextImg(int x, int y, std::string& text, int colour, bool flag)
{
    // The script supplies colour and flag, but the last colour remains black.
    DrawCenterTextImg(x, y, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawCenterTextImgEx(int x, int y, int scale, int height, std::string& text)
{
    DrawCenterTextImgEx(x, y, scale, height, text, tavrin::bind::White(), false, tavrin::bind::Black());
}

void ScriptDrawCenterTextImgEx(int x, int y, int scale, int height, std::string& text, int colour, bool flag)
{
    DrawCenterTextImgEx(x, y, scale, height, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, std::string& text)
{
    DrawTextImg(x, y, text, tavrin::bind::White(), false, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, std::string& text, int colour, bool flag)
{
    DrawTextImg(x, y, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, int base, TextData* list, std::string& text)
{
    // The TextData pointer in fourth place is what separates this overload from the plain one with
    // a colour and a flag.
    DrawTextImg(x, y, base, list, text, tavrin::bind::White(), false, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, int base, TextData* list, std::string& text, int colour, bool flag)
{
    DrawTextImg(x, y, base, list, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, int w, int h, int base, TextData* list, std::string& text, int colour, bool flag)
{
    // With w and h there is no shorter overload, so the script has to give colour and flag itself.
    DrawTextImg(x, y, w, h, base, list, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawTextImg(int x, int y, int w, int h, int sw, int sh, int base, TextData* list, std::string& text,
                       int colour, bool flag)
{
    // The added sw and sh come before base, which shifts the later arguments by two places
    // compared with the w and h form.
    DrawTextImg(x, y, w, h, sw, sh, base, list, text, colour, flag, tavrin::bind::Black());
}

void ScriptDrawTextImgEx(int x, int y, int scale, int height, std::string& text)
{
    DrawTextImgEx(x, y, scale, height, text, tavrin::bind::White(), false, tavrin::bind::Black());
}

void ScriptDrawTextImgEx(int x, int y, int scale, int height, std::string& text, int colour, bool flag)
{
    // Only the black is added; scale and height pass through unchanged, as in the shorter form.
    DrawTextImgEx(x, y, scale, height, text, colour, flag, tavrin::bind::Black());
}
