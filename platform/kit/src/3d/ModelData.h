// The data models share once read from a file, and the reader that makes it.
// (Its frames, meshes, materials and textures; the load settings.)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Internal3D.h"

namespace kit::detail3d {

struct MeshData {
    std::vector<Vertex3> vertices;
    std::vector<std::uint32_t> indices;
    int material = -1;
    int frame = 0;
    bool hasColors = false;
    VECTOR boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    // Drawing thread only.
    GLuint vbo = 0, ibo = 0;

    MeshData() = default;
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;
    ~MeshData()
    {
        QueueBufferDelete(vbo);
        QueueBufferDelete(ibo);
    }
};

struct FrameData {
    std::string name;
    int parent = -1;
    MATRIX local{};
};

struct MaterialData {
    COLOR_F dif{1, 1, 1, 1}, amb{1, 1, 1, 1}, spc{0, 0, 0, 0}, emi{0, 0, 0, 0};
    float power = 0.0f;
    int texture = -1;
};

struct TextureData {
    std::string name;
    std::shared_ptr<kit::detail::Picture> picture; // null when the texture could not be read
    bool translucent = false;                      // some texel is not fully opaque
};

struct ModelData {
    std::vector<FrameData> frames;
    std::vector<std::unique_ptr<MeshData>> meshes;
    std::vector<MaterialData> materials;
    std::vector<TextureData> textures;
};

// --- load settings -----------------------------------------------------------------------------

struct LoadSettings {
    std::atomic<bool> remakeNormal{false};
    std::atomic<float> smoothingAngle{1.562069f};
    std::atomic<bool> positionOptimize{false};
};

// The settings the next model is read with.
LoadSettings& Settings();

// --- reading -----------------------------------------------------------------------------------

// A model from the image of a .x file of the text form, its textures asked of
// the read function by name; null when the file is refused.
std::shared_ptr<ModelData> ReadModel(const void* fileImage, int fileSize, MV1FileReadFunc readFunc,
                                     MV1FileReleaseFunc releaseFunc, void* data);

// The default reader of MV1LoadModel: texture files beside the model file.
struct FileReadContext {
    std::string folder; // CP932, ending with a separator or empty
};

int ReadBesideModel(const char* filePath, void** fileImageAddr, int* fileSize, void* fileReadFuncData);
int ReleaseBesideModel(void* memoryAddr, void*);

// The folder part of a CP932 path (up to and with the last separator); a
// 0x5C that is the second byte of a double-byte character is no separator.
std::string FolderOf(const std::string& path);

} // namespace kit::detail3d
