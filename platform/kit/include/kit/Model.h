// 3D: vector and matrix helpers, the camera, models, lights, materials and
// the 3D drawing families (primitives, shapes, pictures and billboards).
//
// The 3D world is left-handed as in Direct3D: x to the right, y up, z into the
// screen. Matrices use row vectors (a point p is transformed as p * m, the
// translation in m.m[3]). The default camera looks at the middle of the draw
// screen from the front, at such a distance that a unit of the z = 0 plane is
// one pixel and world (x, y, 0) shows at screen (x, height - y): 2D-sized 3D
// content lines up with the screen. SetDrawScreen puts the camera back to that
// default for the new screen.
//
// Handles are above 0 when valid, -1 on failure. Models load on any thread
// (the loader thread builds them while the main thread draws); drawing
// happens on the thread that called DxLib_Init. Every function returns 0 on
// success and -1 on failure unless said otherwise.
#pragma once

#include "kit/Types.h"

constexpr double DX_PI = 3.14159265358979323846;
constexpr float DX_PI_F = 3.14159265358979323846f;

// Light kinds (GetLightType, SetLightTypeHandle).
constexpr int DX_LIGHTTYPE_POINT = 1;
constexpr int DX_LIGHTTYPE_SPOT = 2;
constexpr int DX_LIGHTTYPE_DIRECTIONAL = 3;

// --- vectors and matrices ----------------------------------------------------
VECTOR VGet(float x, float y, float z);
VECTOR VAdd(VECTOR a, VECTOR b);
VECTOR VSub(VECTOR a, VECTOR b);
VECTOR VScale(VECTOR v, float scale);
float VDot(VECTOR a, VECTOR b);
VECTOR VCross(VECTOR a, VECTOR b);
float VSize(VECTOR v);
float VSquareSize(VECTOR v);
VECTOR VNorm(VECTOR v);                  // a zero vector stays zero
VECTOR VTransform(VECTOR v, MATRIX m);   // as a point (translation applied)
VECTOR VTransformSR(VECTOR v, MATRIX m); // as a direction (no translation)

MATRIX MGetIdent();
MATRIX MMult(MATRIX a, MATRIX b); // a then b
MATRIX MGetScale(VECTOR scale);
MATRIX MGetTranslate(VECTOR translate);
MATRIX MGetRotX(float angle);
MATRIX MGetRotY(float angle);
MATRIX MGetRotZ(float angle);
MATRIX MGetRotAxis(VECTOR axis, float angle);
MATRIX MTranspose(MATRIX m);
MATRIX MInverse(MATRIX m); // the identity for a singular matrix

COLOR_F GetColorF(float red, float green, float blue, float alpha);
COLOR_U8 GetColorU8(int red, int green, int blue, int alpha);

// --- camera --------------------------------------------------------------------
int SetCameraNearFar(float nearZ, float farZ);
int SetCameraPositionAndTarget_UpVecY(VECTOR position, VECTOR target);
int SetCameraPositionAndTargetAndUpVec(VECTOR position, VECTOR target, VECTOR up);
// Turned by vRotate (down for positive), hRotate (right) and tRotate (twist).
int SetCameraPositionAndAngle(VECTOR position, float vRotate, float hRotate, float tRotate);
int SetCameraViewMatrix(MATRIX viewMatrix);
int SetCameraScreenCenter(float x, float y);               // where the view's centre falls, in pixels
int SetupCamera_Perspective(float fov);                    // vertical field of view in radians
int SetupCamera_Ortho(float size);                         // height of the view in world units
int SetupCamera_ProjectionMatrix(MATRIX projectionMatrix); // Direct3D form: depth 0 near, 1 far
int SetCameraDotAspect(float dotAspect);
int SetDefTransformMatrix(); // the default camera for the current draw screen again
MATRIX GetCameraViewMatrix();
MATRIX GetCameraProjectionMatrix();
VECTOR GetCameraPosition();
// World point to draw-screen pixels; z is the depth (0 near, 1 far; outside
// that range the point is not in view).
VECTOR ConvWorldPosToScreenPos(VECTOR worldPos);
// TRUE when the box between the two corners lies wholly outside the view of
// the current camera on the draw screen (nothing in it can show), FALSE when
// some of it may show.
int CheckCameraViewClip_Box(VECTOR boxPos1, VECTOR boxPos2);

// --- models ----------------------------------------------------------------------
// Reads a texture file that a model names: 0 with a buffer and its size, or -1.
typedef int (*MV1FileReadFunc)(const char* filePath, void** fileImageAddr, int* fileSize, void* fileReadFuncData);
// Gives back a buffer of the read function.
typedef int (*MV1FileReleaseFunc)(void* memoryAddr, void* fileReadFuncData);

// A DirectX .x model (text, binary or compressed) from a file image in memory.
// Each texture it names is asked of readFunc by its name as the file writes
// it; a texture that cannot be read leaves its material untextured.
int MV1LoadModelFromMem(const void* fileImage, int fileSize, MV1FileReadFunc fileReadFunc,
                        MV1FileReleaseFunc fileReleaseFunc, void* fileReadFuncData = nullptr);
// The same from a file (CP932 path); textures are read beside it.
int MV1LoadModel(const char* fileName);
int MV1DuplicateModel(int srcMHandle); // shares the meshes; its own state, starting from the defaults
int MV1DeleteModel(int mHandle);
int MV1InitModel(); // deletes every model
int MV1SetLoadModelReMakeNormal(int flag);
int MV1SetLoadModelReMakeNormalSmoothingAngle(float smoothingAngle = 1.562069f);
int MV1SetLoadModelPositionOptimize(int flag);

int MV1DrawModel(int mHandle);
// This kit's own: the model placed at each of `count` positions in turn and
// drawn there, as MV1SetPosition and MV1DrawModel for each would (the model
// is left at the last position), its drawing state read once.
int MV1DrawModelAt(int mHandle, const VECTOR* positions, int count);
int MV1DrawFrame(int mHandle, int frameIndex);
int MV1DrawMesh(int mHandle, int meshIndex);
int MV1DrawModelDebug(int mHandle, unsigned int color, int isNormalLine, float normalLineLength, int isPolyLine,
                      int isCollisionBox);
int MV1GetFrameNum(int mHandle);
int MV1GetMeshNum(int mHandle);
int MV1GetTextureNum(int mHandle);

// Placement: scale, then rotation, then position; MV1SetMatrix replaces all
// three until one of them is set again.
int MV1SetPosition(int mHandle, VECTOR position);
VECTOR MV1GetPosition(int mHandle);
int MV1SetScale(int mHandle, VECTOR scale);
VECTOR MV1GetScale(int mHandle);
int MV1SetRotationXYZ(int mHandle, VECTOR rotate); // about X, then Y, then Z
VECTOR MV1GetRotationXYZ(int mHandle);
int MV1SetRotationZYAxis(int mHandle, VECTOR zAxisDirection, VECTOR yAxisDirection, float zAxisTwistRotate);
int MV1SetRotationMatrix(int mHandle, MATRIX matrix);
MATRIX MV1GetRotationMatrix(int mHandle);
int MV1SetMatrix(int mHandle, MATRIX matrix);
MATRIX MV1GetMatrix(int mHandle);
MATRIX MV1GetLocalWorldMatrix(int mHandle);

int MV1SetVisible(int mHandle, int visibleFlag);
int MV1GetVisible(int mHandle); // TRUE, FALSE, or -1 for a bad handle
int MV1SetDifColorScale(int mHandle, COLOR_F scale);
COLOR_F MV1GetDifColorScale(int mHandle);
int MV1SetSpcColorScale(int mHandle, COLOR_F scale);
COLOR_F MV1GetSpcColorScale(int mHandle);
int MV1SetEmiColorScale(int mHandle, COLOR_F scale);
COLOR_F MV1GetEmiColorScale(int mHandle);
int MV1SetAmbColorScale(int mHandle, COLOR_F scale);
COLOR_F MV1GetAmbColorScale(int mHandle);
int MV1GetSemiTransState(int mHandle); // TRUE when some part is drawn semi-transparent
int MV1SetOpacityRate(int mHandle, float rate);
float MV1GetOpacityRate(int mHandle); // -1 for a bad handle
int MV1SetUseZBuffer(int mHandle, int flag);
int MV1SetWriteZBuffer(int mHandle, int flag);
int MV1SetZBufferCmpType(int mHandle, int cmpType);
int MV1SetZBias(int mHandle, int bias);
int MV1SetUseVertDifColor(int mHandle, int useFlag);
int MV1SetUseVertSpcColor(int mHandle, int useFlag);
int MV1SetSampleFilterMode(int mHandle, int filterMode); // DX_DRAWMODE_*
int MV1SetMaxAnisotropy(int mHandle, int maxAnisotropy);
int MV1SetWireFrameDrawFlag(int mHandle, int flag);

// Draws texture texIndex of this model from a kit image instead (a screen
// image drawn into later shows its latest contents). semiTransFlag: use the
// image's alpha. A graph handle of -1 (or 0) gives the model's own texture back.
int MV1SetTextureGraphHandle(int mHandle, int texIndex, int grHandle, int semiTransFlag);
// Texture coordinates of a frame's meshes: scaled, turned about the centre, then moved.
int MV1SetFrameTextureAddressTransform(int mHandle, int frameIndex, float transU, float transV, float scaleU,
                                       float scaleV, float rotCenterU, float rotCenterV, float rotate);
int MV1SetFrameTextureAddressTransformMatrix(int mHandle, int frameIndex, MATRIX matrix);
int MV1ResetFrameTextureAddressTransform(int mHandle, int frameIndex);

// --- lights and materials -------------------------------------------------------------
// The default light (a directional light) and the handle lights created below
// light every lit draw; up to 8 enabled lights count at once.
int SetUseLighting(int flag);
int SetUseSpecular(int flag);
int SetGlobalAmbientLight(COLOR_F color);
int SetMaterialUseVertDifColor(int useFlag); // primitives: vertex diffuse colour as the material's (default TRUE)
int SetMaterialUseVertSpcColor(int useFlag);
int SetMaterialParam(MATERIALPARAM material); // the material of the 3D primitives

int ChangeLightTypeDir(VECTOR direction);
int ChangeLightTypeSpot(VECTOR position, VECTOR direction, float outAngle, float inAngle, float range, float atten0,
                        float atten1, float atten2);
int ChangeLightTypePoint(VECTOR position, float range, float atten0, float atten1, float atten2);
int SetLightEnable(int enableFlag);
int SetLightDifColor(COLOR_F color);
int SetLightSpcColor(COLOR_F color);
int SetLightAmbColor(COLOR_F color);
int SetLightDirection(VECTOR direction);
int SetLightPosition(VECTOR position);
// Strength falls off as 1 / (atten0 + atten1 d + atten2 d^2) up to range.
int SetLightRangeAtten(float range, float atten0, float atten1, float atten2);
// Spot cone: full angles in radians; full strength inside inAngle, none outside outAngle.
int SetLightAngle(float outAngle, float inAngle);
int GetLightType();
int GetLightEnable();
COLOR_F GetLightDifColor();
COLOR_F GetLightSpcColor();
COLOR_F GetLightAmbColor();
VECTOR GetLightDirection();
VECTOR GetLightPosition();
int GetLightRangeAtten(float* range, float* atten0, float* atten1, float* atten2);
int GetLightAngle(float* outAngle, float* inAngle);

int CreateDirLightHandle(VECTOR direction);
int CreateSpotLightHandle(VECTOR position, VECTOR direction, float outAngle, float inAngle, float range, float atten0,
                          float atten1, float atten2);
int CreatePointLightHandle(VECTOR position, float range, float atten0, float atten1, float atten2);
int DeleteLightHandle(int lHandle);
int DeleteLightHandleAll(); // every created light; the default light stays
int SetLightTypeHandle(int lHandle, int lightType);
int SetLightEnableHandle(int lHandle, int enableFlag);
int SetLightDifColorHandle(int lHandle, COLOR_F color);
int SetLightSpcColorHandle(int lHandle, COLOR_F color);
int SetLightAmbColorHandle(int lHandle, COLOR_F color);
int SetLightDirectionHandle(int lHandle, VECTOR direction);
int SetLightPositionHandle(int lHandle, VECTOR position);
int SetLightRangeAttenHandle(int lHandle, float range, float atten0, float atten1, float atten2);
int SetLightAngleHandle(int lHandle, float outAngle, float inAngle);
int GetLightTypeHandle(int lHandle);
int GetLightEnableHandle(int lHandle);
COLOR_F GetLightDifColorHandle(int lHandle);
COLOR_F GetLightSpcColorHandle(int lHandle);
COLOR_F GetLightAmbColorHandle(int lHandle);
VECTOR GetLightDirectionHandle(int lHandle);
VECTOR GetLightPositionHandle(int lHandle);
int GetLightRangeAttenHandle(int lHandle, float* range, float* atten0, float* atten1, float* atten2);
int GetLightAngleHandle(int lHandle, float* outAngle, float* inAngle);

// --- 3D drawing ------------------------------------------------------------------------
// Depth: SetUseZBuffer3D and friends (kit/Draw.h). Blend mode and brightness
// apply as in 2D. Vertex and index runs are read for exactly their counts;
// a count that does not fit the primitive kind, or an index outside the
// vertices, draws nothing and returns -1. grHandle 0 or -1 draws untextured.
int DrawPrimitive3D(const VERTEX3D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag);
int DrawPrimitiveIndexed3D(const VERTEX3D* vertex, int vertexNum, const unsigned short* indices, int indexNum,
                           int primitiveType, int grHandle, int transFlag);
// The same with int indices (the scripts' binding holds its index as an int).
int DrawPrimitiveIndexed3D(const VERTEX3D* vertex, int vertexNum, const int* indices, int indexNum, int primitiveType,
                           int grHandle, int transFlag);
int DrawPolygon3D(const VERTEX3D* vertex, int polygonNum, int grHandle, int transFlag);
int DrawPolygonIndexed3D(const VERTEX3D* vertex, int vertexNum, const unsigned short* indices, int polygonNum,
                         int grHandle, int transFlag);
int DrawPolygonIndexed3D(const VERTEX3D* vertex, int vertexNum, const int* indices, int polygonNum, int grHandle,
                         int transFlag);
// The older vertex record: no normal, never lit.
int DrawPolygon3DBase(const VERTEX_3D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag);
int DrawPolygon3D(const VERTEX_3D* vertex, int polygonNum, int grHandle, int transFlag);

// Pictures facing the camera. DrawGraph3D centres the picture on the point at
// one unit per pixel; the extend and rotate forms scale (and turn) it.
int DrawGraph3D(float x, float y, float z, int grHandle, int transFlag);
int DrawExtendGraph3D(float x, float y, float z, double exRateX, double exRateY, int grHandle, int transFlag);
int DrawRotaGraph3D(float x, float y, float z, double exRate, double angle, int grHandle, int transFlag,
                    int reverseXFlag = FALSE, int reverseYFlag = FALSE);
int DrawRota2Graph3D(float x, float y, float z, float cx, float cy, double extRateX, double extRateY, double angle,
                     int grHandle, int transFlag, int reverseXFlag = FALSE, int reverseYFlag = FALSE);
// A billboard size units wide (its height keeps the picture's proportions),
// with (cx, cy) of the picture (0..1) at pos, turned by angle.
int DrawBillboard3D(VECTOR pos, float cx, float cy, float size, float angle, int grHandle, int transFlag,
                    int reverseXFlag = FALSE, int reverseYFlag = FALSE);
// Corners top left, top right, bottom right, bottom left as (x right, y up)
// offsets from pos in the camera's plane.
int DrawModiBillboard3D(VECTOR pos, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        int grHandle, int transFlag);

// Shapes: lines and triangles are flat colours; the solids are lit with
// their diffuse and specular colours when lighting is on.
int DrawLine3D(VECTOR pos1, VECTOR pos2, unsigned int color);
int DrawTriangle3D(VECTOR pos1, VECTOR pos2, VECTOR pos3, unsigned int color, int fillFlag);
int DrawCube3D(VECTOR pos1, VECTOR pos2, unsigned int difColor, unsigned int spcColor, int fillFlag);
int DrawSphere3D(VECTOR centerPos, float r, int divNum, unsigned int difColor, unsigned int spcColor, int fillFlag);
int DrawCapsule3D(VECTOR pos1, VECTOR pos2, float r, int divNum, unsigned int difColor, unsigned int spcColor,
                  int fillFlag);
int DrawCone3D(VECTOR topPos, VECTOR bottomPos, float r, int divNum, unsigned int difColor, unsigned int spcColor,
               int fillFlag);
