// Reading a DirectX text model into the data that models share.
// The file is parsed by XFile.cpp; its textures come through the caller's
// read function, normals are made again on request, identical vertices
// joined, and each mesh becomes one drawn mesh per material.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ModelData.h"
#include "kit/Graph.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace kit::detail3d {

namespace {

using kit::detail::Picture;

bool Translucent(const Picture& p)
{
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        if (p.rgba[i] != 255) return true;
    return false;
}

// Reads one texture through the caller's functions; a null picture when it cannot.
TextureData ReadTexture(const std::string& name, MV1FileReadFunc readFunc, MV1FileReleaseFunc releaseFunc, void* data)
{
    TextureData t;
    t.name = name;
    if (!readFunc) return t;
    void* buffer = nullptr;
    int size = 0;
    if (readFunc(name.c_str(), &buffer, &size, data) != 0) return t;
    kit::detail::Pixels px;
    bool decoded =
        buffer != nullptr && size > 0 && kit::detail::DecodeImage(buffer, static_cast<std::size_t>(size), px);
    if (buffer && releaseFunc) releaseFunc(buffer, data);
    if (!decoded || px.width <= 0 || px.height <= 0) {
        std::fprintf(stderr, "[kit] model texture \"%s\" could not be decoded\n", name.c_str());
        return t;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = px.width;
    picture->height = px.height;
    picture->rgba = std::move(px.rgba);
    picture->useAlpha = true;
    t.translucent = Translucent(*picture);
    t.picture = std::move(picture);
    return t;
}

struct VertexKey {
    std::size_t operator()(const std::array<std::uint32_t, 3>& k) const
    {
        return (static_cast<std::size_t>(k[0]) * 73856093u) ^ (static_cast<std::size_t>(k[1]) * 19349663u) ^
               (static_cast<std::size_t>(k[2]) * 83492791u);
    }
};

std::array<std::uint32_t, 3> PositionKey(const Vertex3& v)
{
    std::array<std::uint32_t, 3> k{};
    float p[3] = {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}; // -0 and 0 alike
    std::memcpy(k.data(), p, sizeof p);
    return k;
}

std::array<std::uint32_t, 3> NormalKey(const VECTOR& n)
{
    std::array<std::uint32_t, 3> k{};
    std::memcpy(k.data(), &n, sizeof k);
    return k;
}

// At most this many distinct face normals at one position are compared face
// by face; more (a fan of thousands of faces around one point) are compared
// by directions rounded to an eighth, so that the work stays linear in the
// faces.
constexpr std::size_t kExactNormalsAtOnePosition = 256;

// Normals from the faces: a face's normal is (b - a) x (c - a), which for the
// clockwise front faces of a left-handed model points out of its front. At a
// corner, the normals of the faces that meet at the same position within the
// smoothing angle are averaged; corners that end up with different normals
// become separate vertices. The sum is worked out once per position and
// face normal, not once per corner.
void MakeNormals(MeshData& mesh, float smoothingAngle)
{
    using Key3 = std::array<std::uint32_t, 3>;
    const std::size_t faces = mesh.indices.size() / 3;
    std::vector<VECTOR> faceNormal(faces);
    // Each distinct position, and the faces that meet there (in face order).
    std::unordered_map<Key3, std::uint32_t, VertexKey> positionIndex;
    std::vector<std::vector<std::size_t>> facesAt;
    std::vector<std::uint32_t> cornerPosition(mesh.indices.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const Vertex3& a = mesh.vertices[mesh.indices[f * 3]];
        const Vertex3& b = mesh.vertices[mesh.indices[f * 3 + 1]];
        const Vertex3& c = mesh.vertices[mesh.indices[f * 3 + 2]];
        faceNormal[f] = VNorm(VCross(VGet(b.x - a.x, b.y - a.y, b.z - a.z), VGet(c.x - a.x, c.y - a.y, c.z - a.z)));
        for (int k = 0; k < 3; ++k) {
            auto [it, added] = positionIndex.emplace(PositionKey(mesh.vertices[mesh.indices[f * 3 + k]]),
                                                     static_cast<std::uint32_t>(facesAt.size()));
            if (added) facesAt.emplace_back();
            std::vector<std::size_t>& list = facesAt[it->second];
            if (list.empty() || list.back() != f) list.push_back(f);
            cornerPosition[f * 3 + k] = it->second;
        }
    }
    const float cosLimit = std::cos(std::clamp(smoothingAngle, 0.0f, DX_PI_F)) - 1e-5f;

    // The averaged normal of each face at each of its positions.
    std::vector<std::unordered_map<Key3, VECTOR, VertexKey>> averaged(facesAt.size());
    for (std::size_t p = 0; p < facesAt.size(); ++p) {
        const std::vector<std::size_t>& list = facesAt[p];
        std::unordered_map<Key3, VECTOR, VertexKey>& out = averaged[p];
        for (std::size_t f : list) out.emplace(NormalKey(faceNormal[f]), VECTOR{0, 0, 0});
        if (out.size() <= kExactNormalsAtOnePosition) {
            // Face by face, in face order: the sum each corner had on its own.
            for (auto& [key, result] : out) {
                VECTOR n;
                std::memcpy(&n, key.data(), sizeof n);
                VECTOR sum{0, 0, 0};
                for (std::size_t g : list)
                    if (VDot(n, faceNormal[g]) >= cosLimit) sum = VAdd(sum, faceNormal[g]);
                result = VSquareSize(sum) > 0.0f ? VNorm(sum) : n;
            }
            continue;
        }
        // Rounded directions: the faces of each are summed once, and the
        // directions within the angle of one another are added.
        auto rounded = [](const VECTOR& n) {
            Key3 k{};
            const float c[3] = {n.x, n.y, n.z};
            for (int i = 0; i < 3; ++i)
                k[i] = static_cast<std::uint32_t>(std::isfinite(c[i]) ? std::lround(c[i] * 8) : 99);
            return k;
        };
        std::unordered_map<Key3, VECTOR, VertexKey> sums;
        for (std::size_t f : list) {
            VECTOR& sum = sums[rounded(faceNormal[f])];
            if (VSquareSize(faceNormal[f]) > 0.0f) sum = VAdd(sum, faceNormal[f]);
        }
        std::vector<std::pair<VECTOR, VECTOR>> directions; // (direction, sum)
        std::unordered_map<Key3, std::size_t, VertexKey> directionOf;
        for (const auto& [key, sum] : sums) {
            directionOf[key] = directions.size();
            directions.push_back({VSquareSize(sum) > 0.0f ? VNorm(sum) : sum, sum});
        }
        std::vector<VECTOR> near(directions.size(), VECTOR{0, 0, 0});
        for (std::size_t i = 0; i < directions.size(); ++i)
            for (const auto& [direction, sum] : directions)
                if (VDot(directions[i].first, direction) >= cosLimit) near[i] = VAdd(near[i], sum);
        for (auto& [key, result] : out) {
            VECTOR n;
            std::memcpy(&n, key.data(), sizeof n);
            const VECTOR& sum = near[directionOf[rounded(n)]];
            result = VSquareSize(sum) > 0.0f ? VNorm(sum) : n;
        }
    }

    std::vector<Vertex3> vertices;
    std::vector<std::uint32_t> indices;
    std::unordered_map<std::string, std::uint32_t> seen;
    vertices.reserve(mesh.indices.size());
    indices.reserve(mesh.indices.size());
    for (std::size_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) {
            Vertex3 v = mesh.vertices[mesh.indices[f * 3 + k]];
            const VECTOR n = averaged[cornerPosition[f * 3 + k]].at(NormalKey(faceNormal[f]));
            v.nx = n.x;
            v.ny = n.y;
            v.nz = n.z;
            std::string key(reinterpret_cast<const char*>(&v), sizeof v);
            auto [it, added] = seen.emplace(std::move(key), static_cast<std::uint32_t>(vertices.size()));
            if (added) vertices.push_back(v);
            indices.push_back(it->second);
        }
    }
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(indices);
}

// Every mesh's vertex records made the same are kept once.
void JoinIdenticalVertices(MeshData& mesh)
{
    std::vector<Vertex3> vertices;
    std::unordered_map<std::string, std::uint32_t> seen;
    vertices.reserve(mesh.vertices.size());
    for (std::uint32_t& index : mesh.indices) {
        const Vertex3& v = mesh.vertices[index];
        std::string key(reinterpret_cast<const char*>(&v), sizeof v);
        auto [it, added] = seen.emplace(std::move(key), static_cast<std::uint32_t>(vertices.size()));
        if (added) vertices.push_back(v);
        index = it->second;
    }
    mesh.vertices = std::move(vertices);
}

// The kit's material of a material of the file, made on its first use, with
// its texture asked of the read function once per name.
struct MaterialMaker {
    const XScene& scene;
    ModelData& out;
    MV1FileReadFunc readFunc;
    MV1FileReleaseFunc releaseFunc;
    void* data;
    std::vector<int> made; // per material of the file: its index in out.materials, or -1

    int Of(int fileMaterial)
    {
        if (fileMaterial < 0 || fileMaterial >= static_cast<int>(scene.materials.size())) return -1;
        if (made.empty()) made.assign(scene.materials.size(), -1);
        int& index = made[static_cast<std::size_t>(fileMaterial)];
        if (index >= 0) return index;
        const XMaterial& src = scene.materials[static_cast<std::size_t>(fileMaterial)];
        MaterialData m;
        // A .x material has no ambient colour: the diffuse one serves.
        m.dif = src.faceColour;
        m.amb = COLOR_F{m.dif.r, m.dif.g, m.dif.b, 1};
        m.spc = src.specular;
        m.emi = src.emissive;
        if (std::isfinite(src.power)) m.power = std::max(0.0f, src.power);
        if (!src.texture.empty()) {
            auto found = std::find_if(out.textures.begin(), out.textures.end(),
                                      [&](const TextureData& t) { return t.name == src.texture; });
            if (found == out.textures.end()) {
                out.textures.push_back(ReadTexture(src.texture, readFunc, releaseFunc, data));
                m.texture = static_cast<int>(out.textures.size()) - 1;
            } else {
                m.texture = static_cast<int>(found - out.textures.begin());
            }
        }
        index = static_cast<int>(out.materials.size());
        out.materials.push_back(m);
        return index;
    }
};

// The drawn meshes of one mesh of the file: one per material its faces use,
// in the order of its material list (one without a material when it has no
// list). Every face corner is a vertex of its own; faces of more than three
// corners are fans of triangles from their first corner, as Direct3D's reader
// makes them; faces of fewer than three corners draw nothing.
void AddMesh(const XMesh& src, int frame, MaterialMaker& materials, ModelData& out, bool remakeNormals,
             float smoothingAngle, bool joinVertices)
{
    const std::size_t faces = src.faceSizes.size();
    const bool hasNormals = !src.normals.empty() && src.normalIndices.size() == src.faceIndices.size();
    const std::size_t parts = src.faceMaterials.empty() ? 1 : std::max<std::size_t>(src.materials.size(), 1);
    // The faces of each part (first corner and corner count), in face order,
    // found in one pass over the faces.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> facesOf(parts);
    {
        std::size_t corner = 0;
        for (std::size_t f = 0; f < faces; ++f) {
            const std::size_t n = src.faceSizes[f];
            const std::size_t part = src.faceMaterials.empty() ? 0 : src.faceMaterials[f];
            if (n >= 3 && part < parts) facesOf[part].emplace_back(corner, n);
            corner += n;
        }
    }
    for (std::size_t part = 0; part < parts; ++part) {
        auto mesh = std::make_unique<MeshData>();
        mesh->frame = frame;
        mesh->material = src.faceMaterials.empty() || src.materials.empty() ? -1 : materials.Of(src.materials[part]);
        mesh->hasColors = !src.colours.empty();
        for (const auto& [first, n] : facesOf[part]) {
            auto vertex = [&](std::size_t k) {
                const std::uint32_t index = src.faceIndices[k];
                const VECTOR& p = src.positions[index];
                Vertex3 o{};
                o.x = p.x;
                o.y = p.y;
                o.z = p.z;
                if (hasNormals) {
                    const VECTOR& normal = src.normals[src.normalIndices[k]];
                    o.nx = normal.x;
                    o.ny = normal.y;
                    o.nz = normal.z;
                }
                if (!src.uvs.empty()) {
                    o.u = src.uvs[index][0];
                    o.v = src.uvs[index][1];
                }
                const COLOR_F c = mesh->hasColors ? src.colours[index] : COLOR_F{1, 1, 1, 1};
                o.dr = ToByte(c.r);
                o.dg = ToByte(c.g);
                o.db = ToByte(c.b);
                o.da = ToByte(c.a);
                o.sr = o.sg = o.sb = o.sa = 255;
                mesh->vertices.push_back(o);
                return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
            };
            const std::uint32_t a = vertex(first);
            std::uint32_t b = vertex(first + 1);
            for (std::size_t k = first + 2; k < first + n; ++k) {
                const std::uint32_t c = vertex(k);
                mesh->indices.insert(mesh->indices.end(), {a, b, c});
                b = c;
            }
        }
        if (mesh->indices.empty()) continue;
        if (remakeNormals || !hasNormals) MakeNormals(*mesh, smoothingAngle);
        else if (joinVertices) JoinIdenticalVertices(*mesh);
        VECTOR lo{mesh->vertices[0].x, mesh->vertices[0].y, mesh->vertices[0].z}, hi = lo;
        for (const Vertex3& v : mesh->vertices) {
            lo = VGet(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = VGet(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
        mesh->boundsMin = lo;
        mesh->boundsMax = hi;
        out.meshes.push_back(std::move(mesh));
    }
}

} // namespace

LoadSettings& Settings()
{
    static LoadSettings s;
    return s;
}

std::shared_ptr<ModelData> ReadModel(const void* fileImage, int fileSize, MV1FileReadFunc readFunc,
                                     MV1FileReleaseFunc releaseFunc, void* data)
{
    if (!fileImage || fileSize <= 0) return nullptr;
    XScene scene;
    std::string why;
    if (!ReadXModel(fileImage, static_cast<std::size_t>(fileSize), scene, why)) {
        kit::detail::Diagnostic("model refused: " + why);
        return nullptr;
    }
    // The file's coordinates, winding and texture coordinates are kept as
    // they are: the kit's 3D space is left-handed, as Direct3D's.
    LoadSettings& settings = Settings();
    const bool remakeNormals = settings.remakeNormal.load();
    const float smoothingAngle = settings.smoothingAngle.load();
    const bool joinVertices = settings.positionOptimize.load();
    auto model = std::make_shared<ModelData>();
    MaterialMaker materials{scene, *model, readFunc, releaseFunc, data, {}};
    for (std::size_t i = 0; i < scene.frames.size(); ++i) {
        const XFrame& src = scene.frames[i];
        FrameData f;
        f.name = src.name;
        f.parent = src.parent;
        f.local = src.local;
        model->frames.push_back(std::move(f));
        for (int mesh : src.meshes)
            AddMesh(scene.meshes[static_cast<std::size_t>(mesh)], static_cast<int>(i), materials, *model, remakeNormals,
                    smoothingAngle, joinVertices);
    }
    if (model->meshes.empty()) {
        kit::detail::Diagnostic("model refused: no face of three or more corners");
        return nullptr;
    }
    return model;
}

int ReadBesideModel(const char* filePath, void** fileImageAddr, int* fileSize, void* fileReadFuncData)
{
    const auto* context = static_cast<const FileReadContext*>(fileReadFuncData);
    if (!filePath || !fileImageAddr || !fileSize || !context) return -1;
    std::string bytes;
    if (!win32::ReadWholeFile(context->folder + filePath, bytes) || bytes.empty() ||
        bytes.size() > static_cast<std::size_t>(0x7FFFFFFF))
        return -1;
    char* buffer = new char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), buffer);
    *fileImageAddr = buffer;
    *fileSize = static_cast<int>(bytes.size());
    return 0;
}

int ReleaseBesideModel(void* memoryAddr, void*)
{
    delete[] static_cast<char*>(memoryAddr);
    return 0;
}

// The folder part of a CP932 path (up to and with the last separator); a
// 0x5C that is the second byte of a double-byte character is no separator.
std::string FolderOf(const std::string& path)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (win32::IsLeadByte(c)) {
            ++i; // lead byte: skip its trail byte
            continue;
        }
        if (c == '\\' || c == '/') end = i + 1;
    }
    return path.substr(0, end);
}
} // namespace kit::detail3d
