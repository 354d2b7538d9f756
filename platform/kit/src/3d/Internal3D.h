// Internals of the kit's 3D half: camera and light state, the 3D renderer and
// the model store. Not part of the public surface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Internal.h"
#include "kit/Model.h"

namespace kit::detail3d {

// ---------------------------------------------------------------------------
// Camera

struct Camera {
    float nearZ = 10.0f, farZ = 10000.0f;
    MATRIX view{};
    VECTOR eye{}; // world position of the camera (from the view matrix)
    enum class Projection { Perspective, Ortho, Matrix } projection = Projection::Perspective;
    float fov = DX_PI_F / 3.0f;
    float orthoSize = 480.0f;
    MATRIX projectionMatrix{};
    float centerX = 320.0f, centerY = 240.0f;
    float dotAspect = 1.0f;
};

// A copy of the camera, and the matrices for a target of w x h pixels.
Camera CameraSnapshot();
// Changes with every change of the camera (a cheap test for a fresh snapshot).
std::uint64_t CameraGeneration();
MATRIX ProjectionFor(const Camera& camera, int w, int h);
// Puts the camera back to its defaults for a screen of w x h pixels.
void ResetCamera(int w, int h);

// ---------------------------------------------------------------------------
// Lights and materials

struct Light {
    int type = DX_LIGHTTYPE_DIRECTIONAL;
    bool enabled = true;
    COLOR_F dif{1, 1, 1, 1};
    COLOR_F spc{1, 1, 1, 1};
    COLOR_F amb{0.33f, 0.33f, 0.33f, 1};
    VECTOR position{0, 0, 0};
    VECTOR direction{0.57735027f, -0.57735027f, 0.57735027f};
    float range = 2000.0f;
    float atten0 = 1.0f, atten1 = 0.0f, atten2 = 0.0f;
    float outAngle = 1.0f, inAngle = 0.5f;
};

constexpr int kMaxActiveLights = 8;

struct Lighting {
    bool useLighting = true;
    bool useSpecular = true;
    COLOR_F globalAmbient{0, 0, 0, 0};
    bool materialUseVertDif = true;
    bool materialUseVertSpc = true;
    MATERIALPARAM material{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 20.0f};
    Light active[kMaxActiveLights];
    int activeCount = 0;
};

// The lighting settings with the enabled lights (the default light first,
// then the created ones in handle order, at most kMaxActiveLights).
Lighting LightingSnapshot();
// Changes with every change of the lights or the lighting settings.
std::uint64_t LightingGeneration();
void ResetLights();

// ---------------------------------------------------------------------------
// Renderer

// One vertex of the 3D pass (streamed primitives and model meshes alike).
struct Vertex3 {
    float x, y, z;
    float nx, ny, nz;
    std::uint8_t dr, dg, db, da; // diffuse
    std::uint8_t sr, sg, sb, sa; // specular
    float u, v;
};

enum class Wrap { ClampToRect, Repeat, RepeatInRect };

struct Draw3D {
    MATRIX world{};
    bool lit = false;
    COLOR_F dif{1, 1, 1, 1}, amb{0, 0, 0, 0}, spc{0, 0, 0, 0}, emi{0, 0, 0, 0};
    float power = 0.0f;
    bool useVertDif = true, useVertSpc = false;
    float opacity = 1.0f;

    GLuint texture = 0;           // 0: untextured
    float rect[4] = {0, 0, 1, 1}; // u0, v0, width, height of the picture in the texture
    bool textureAlpha = true;     // the texture's alpha counts
    Wrap wrap = Wrap::ClampToRect;
    int filter = DX_DRAWMODE_NEAREST;
    int anisotropy = 0;
    bool uvTransform = false;
    MATRIX uvMatrix{};

    bool depthTest = false, depthWrite = false;
    int zCmp = DX_CMP_LESSEQUAL;
    int zBias = 0;
    bool cullBack = false;
    bool wire = false;

    std::shared_ptr<kit::detail::Picture> keep; // holds the texture's picture until the draw reaches GL
};

// Fills the depth settings from the 3D flags of the drawing state.
void UseStateDepth(Draw3D& d);
// Texture of a graph for this draw; false for a bad handle (or a picture in tiles).
bool UseGraphTexture(Draw3D& d, int grHandle, bool trans);

// Draws vertices (GL_TRIANGLES, GL_LINES or GL_POINTS) placed by d.world.
// Drawing thread only. The draw is queued with the draws before it that share
// its settings (see Render3D.cpp).
bool DrawVertices(const Draw3D& d, const Vertex3* v, int count, GLenum mode);
// Draws a mesh's indexed triangles placed by d.world: queued when small, else
// from static buffers made on first use in vbo and ibo.
bool DrawMesh(const Draw3D& d, const std::vector<Vertex3>& vertices, const std::vector<std::uint32_t>& indices,
              GLuint& vbo, GLuint& ibo);
void QueueBufferDelete(GLuint buffer);

// Ready to draw: on the drawing thread with the kit running.
bool CanDraw();

void RendererShutdown3D();
void ModelsShutdown();

// ---------------------------------------------------------------------------
// DirectX .x models as their text form holds them (XFile.cpp)

struct XMaterial {
    COLOR_F faceColour{1, 1, 1, 1};
    float power = 0.0f;
    COLOR_F specular{0, 0, 0, 1}, emissive{0, 0, 0, 1};
    std::string texture; // the first texture file name, as written; empty when none
};

struct XMesh {
    std::vector<VECTOR> positions;
    std::vector<std::uint32_t> faceSizes;     // corners of each face
    std::vector<std::uint32_t> faceIndices;   // the faces' vertices, face after face
    std::vector<VECTOR> normals;              // empty when the mesh has none
    std::vector<std::uint32_t> normalIndices; // laid out as faceIndices
    std::vector<std::array<float, 2>> uvs;    // one per vertex, or none
    std::vector<COLOR_F> colours;             // one per vertex, or none
    std::vector<std::uint32_t> faceMaterials; // one per face (an index into materials), or none
    std::vector<int> materials;               // indices into XScene::materials
};

struct XFrame {
    std::string name;
    int parent = -1; // parents come before their children
    MATRIX local = MGetIdent();
    std::vector<int> meshes;
};

struct XScene {
    std::vector<XFrame> frames; // at least the root when read
    std::vector<XMesh> meshes;
    std::vector<XMaterial> materials;
};

// Reads a model file of the text form; false, with the reason, for a file
// it refuses. Its time and memory are bounded by the file's size.
bool ReadXModel(const void* fileImage, std::size_t size, XScene& scene, std::string& why);

// Colour helpers.
inline std::uint8_t ToByte(float f)
{
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return static_cast<std::uint8_t>(f * 255.0f + 0.5f);
}

} // namespace kit::detail3d
