// The reader of DirectX .x models in their text form. It reads the objects
// the kit draws (frames with their matrices, meshes with their normals,
// texture coordinates, vertex colours and material lists, materials with
// their first texture file name) and skips every other object whole, by its
// braces. It refuses, with the reason:
//   - a count that the bytes left in the file cannot hold (each number takes
//     at least a digit and a separator), or beyond the kit's caps;
//   - an index outside what it indexes: vertices of faces and colours,
//     normals of normal faces, materials of the material list (which must
//     hold a material for every face that names one);
//   - normal faces that do not match the faces they shade, texture
//     coordinates that do not match the vertices;
//   - frames nested deeper than kMaxDepth;
//   - a number that is not one, or beyond the range of a double;
//   - the binary and compressed forms, which it does not read.
// Its time and memory grow with the file, never with what the file declares.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Internal3D.h"

namespace kit::detail3d {

namespace {

constexpr std::size_t kMaxModelBytes = 16u << 20;
// Caps of the whole model: the kit keeps a vertex for every face corner, so
// these bound what a model may take to some tens of MiB.
constexpr std::uint64_t kMaxVertices = 1u << 20;
constexpr std::uint64_t kMaxCorners = 1u << 21;
constexpr int kMaxDepth = 32;
// The smallest text a number takes: one digit and a separator.
constexpr std::uint64_t kNumberBytes = 2;

class TextReader {
public:
    TextReader(const char* begin, const char* end, XScene& scene) : p_(begin), end_(end), scene_(scene) {}

    bool Run(std::string& why)
    {
        bool ok = File() && ResolveMaterials();
        if (!ok) why = why_.empty() ? "malformed" : why_;
        return ok;
    }

private:
    // --- tokens ------------------------------------------------------------------------------

    void SkipBlank()
    {
        for (;;) {
            while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
            if (p_ < end_ && (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/'))) {
                while (p_ < end_ && *p_ != '\n') ++p_;
                continue;
            }
            return;
        }
    }

    static bool Delimiter(char c) { return c == ';' || c == ',' || c == '{' || c == '}'; }

    // The next token: one delimiter, or a run up to blank or a delimiter.
    // Empty at the end of the file.
    std::string_view Token()
    {
        SkipBlank();
        if (p_ >= end_) return {};
        const char* start = p_;
        if (Delimiter(*p_)) return {p_++, 1};
        while (p_ < end_ && !std::isspace(static_cast<unsigned char>(*p_)) && !Delimiter(*p_)) ++p_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // The separator that follows every number.
    bool Separator()
    {
        std::string_view t = Token();
        return t == ";" || t == "," || Fail("a separator expected");
    }

    // A separator that may follow a list element.
    void OptionalSeparator()
    {
        const char* at = p_;
        std::string_view t = Token();
        if (t != ";" && t != ",") p_ = at;
    }

    void OptionalSemicolon()
    {
        const char* at = p_;
        if (Token() != ";") p_ = at;
    }

    bool Fail(const char* what)
    {
        if (why_.empty()) why_ = what;
        return false;
    }

    std::uint64_t Left() const { return static_cast<std::uint64_t>(end_ - p_); }

    // An unsigned 32-bit integer and its separator. A minus is refused: no
    // count or index of a model is negative.
    bool Int(std::uint64_t& value)
    {
        std::string_view t = Token();
        if (t.empty() || t.size() > 10) return Fail("integer expected");
        value = 0;
        for (char c : t) {
            if (c < '0' || c > '9') return Fail("integer expected");
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return (value <= 0xFFFFFFFFu || Fail("integer out of range")) && Separator();
    }

    // A real number and its separator: a sign, digits with a decimal point
    // and an exponent; "nan", "inf" or "infinity" in any case; or one of the
    // spellings some exporters write for undefined values ("1.#IND00",
    // "-1.#IND00", "1.#QNAN0"), read as NaN. A comma always separates: it is
    // never a decimal point.
    bool Float(float& value)
    {
        SkipBlank();
        const char* c = p_;
        auto at = [&](std::ptrdiff_t k) -> char { return c + k < end_ ? c[k] : '\0'; };
        auto starts = [&](const char* word) {
            const std::size_t n = std::strlen(word);
            return static_cast<std::size_t>(end_ - c) >= n && std::memcmp(c, word, n) == 0;
        };
        auto startsNoCase = [&](const char* word) {
            const std::size_t n = std::strlen(word);
            if (static_cast<std::size_t>(end_ - c) < n) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (std::tolower(static_cast<unsigned char>(c[i])) != word[i]) return false;
            return true;
        };
        auto digit = [&](std::ptrdiff_t k) { return at(k) >= '0' && at(k) <= '9'; };
        for (const char* undefined : {"-1.#IND00", "1.#IND00", "1.#QNAN0"}) {
            if (starts(undefined)) {
                p_ = c + std::strlen(undefined);
                value = std::numeric_limits<float>::quiet_NaN();
                return Separator();
            }
        }
        const bool negative = at(0) == '-';
        if (at(0) == '-' || at(0) == '+') ++c;
        if (startsNoCase("nan") || startsNoCase("inf")) {
            const bool nan = startsNoCase("nan");
            c += 3;
            if (!nan && startsNoCase("inity")) c += 5;
            p_ = c;
            value = nan ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
            if (negative) value = -value;
            return Separator();
        }
        // The number's text without its sign, as std::from_chars reads it.
        const char* begin = c;
        while (digit(0)) ++c;
        const char* integerEnd = c;
        if (at(0) == '.') {
            ++c;
            while (digit(0)) ++c;
        }
        if (c == begin || (c == integerEnd + 1 && integerEnd == begin)) return Fail("number expected");
        const char* mantissaEnd = c;
        if ((at(0) == 'e' || at(0) == 'E') && (digit(1) || ((at(1) == '-' || at(1) == '+') && digit(2)))) {
            c += 2;
            while (digit(0)) ++c;
        }
        double parsed = 0.0;
        const auto [stop, error] = std::from_chars(begin, c, parsed);
        if (error != std::errc() || (stop != c && stop != mantissaEnd)) return Fail("number out of range");
        p_ = c;
        if (negative) parsed = -parsed;
        const double most = std::numeric_limits<float>::max();
        value = parsed > most    ? std::numeric_limits<float>::infinity()
                : parsed < -most ? -std::numeric_limits<float>::infinity()
                                 : static_cast<float>(parsed);
        return Separator();
    }

    bool Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!Float(out[i])) return false;
        return true;
    }

    // A vector or colour: its numbers, then a separator if there is one.
    bool Vector(float* out, int n)
    {
        if (!Floats(out, n)) return false;
        OptionalSeparator();
        return true;
    }

    bool Vector(VECTOR& v)
    {
        float f[3];
        if (!Vector(f, 3)) return false;
        v = VECTOR{f[0], f[1], f[2]};
        return true;
    }

    // A colour of n (3 or 4) numbers; the alpha of three stays as it was.
    bool Colour(COLOR_F& c, int n)
    {
        float f[4] = {0, 0, 0, c.a};
        if (!Vector(f, n)) return false;
        c = COLOR_F{f[0], f[1], f[2], f[3]};
        return true;
    }

    // A count of items that take at least `numbers` numbers each.
    bool Count(std::uint64_t& n, std::uint64_t numbers)
    {
        if (!Int(n)) return false;
        if (n * numbers * kNumberBytes > Left()) return Fail("a count larger than the file can hold");
        return true;
    }

    bool Expect(std::string_view what) { return Token() == what || Fail("a brace expected"); }

    // "Name {" or "{": the head of a data object after its template name;
    // name receives the name (empty when there is none).
    bool Head(std::string_view* name = nullptr)
    {
        std::string_view t = Token();
        if (name) *name = {};
        if (t == "{") return true;
        if (t.empty() || Delimiter(t[0])) return Fail("an object name expected");
        if (name) *name = t;
        return Token() == "{" || Fail("an opening brace expected");
    }

    // An object the kit does not read: up to its opening brace, then to the
    // matching closing one, counting braces only.
    bool SkipObject()
    {
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "{") break;
            if (t == "}") return Fail("an opening brace expected");
        }
        for (std::uint64_t depth = 1; depth > 0;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "{") ++depth;
            else if (t == "}") --depth;
        }
        return true;
    }

    // A quoted string (which may hold blanks and braces) and the semicolon
    // after it, or a bare token. The bytes are kept as written.
    bool String(std::string& out)
    {
        SkipBlank();
        if (p_ < end_ && *p_ == '"') {
            const char* close =
                static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
            if (!close) return Fail("unterminated string");
            out.assign(p_ + 1, close);
            p_ = close + 1;
            OptionalSemicolon();
            return true;
        }
        std::string_view t = Token();
        if (t.empty() || Delimiter(t[0])) return Fail("a string expected");
        out.assign(t);
        OptionalSemicolon();
        return true;
    }

    // A reference to an object defined elsewhere: "{ Name }", after its brace.
    bool Reference(std::string_view* name = nullptr)
    {
        std::string_view t = Token();
        if (t.empty() || Delimiter(t[0])) return Fail("a name expected");
        if (name) *name = t;
        return Expect("}");
    }

    // --- objects ------------------------------------------------------------------------------

    bool File()
    {
        std::vector<int> roots;
        std::vector<int> globalMeshes;
        while (true) {
            std::string_view t = Token();
            if (t.empty()) break;
            bool ok = true;
            if (t == "Frame") {
                roots.push_back(static_cast<int>(frames_.size()));
                ok = Frame(-1, 1);
            } else if (t == "Mesh") {
                globalMeshes.push_back(static_cast<int>(scene_.meshes.size()));
                ok = Mesh();
            } else if (t == "Material") {
                std::string_view name;
                ok = Head(&name);
                if (ok) {
                    namedMaterials_.push_back({std::string(name), static_cast<int>(scene_.materials.size())});
                    ok = Material();
                }
            } else if (t == "template") {
                ok = Template();
            } else if (t == "{") {
                ok = Reference();
            } else {
                ok = SkipObject(); // tick counts, animations, anything else
            }
            if (!ok) return false;
        }
        // The frame tree: the one top frame is its root; several top frames,
        // or none, hang from a root of no name. Meshes outside every frame
        // belong to the root.
        int root = 0;
        if (roots.size() == 1) {
            root = roots[0];
        } else {
            for (ParsedFrame& f : frames_) f.parent = f.parent < 0 ? -2 : f.parent;
            root = static_cast<int>(frames_.size());
            frames_.push_back({});
            frames_.back().parent = -1;
        }
        frames_[static_cast<std::size_t>(root)].meshes.insert(frames_[static_cast<std::size_t>(root)].meshes.end(),
                                                              globalMeshes.begin(), globalMeshes.end());
        // Parents before children, depth first from the root.
        std::vector<int> order;
        std::vector<int> newIndex(frames_.size(), -1);
        std::vector<int> stack{root};
        std::vector<std::vector<int>> children(frames_.size());
        for (std::size_t i = frames_.size(); i-- > 0;) {
            int parent = frames_[i].parent == -2 ? root : frames_[i].parent;
            if (static_cast<int>(i) != root && parent >= 0)
                children[static_cast<std::size_t>(parent)].push_back(static_cast<int>(i));
        }
        while (!stack.empty()) {
            int f = stack.back();
            stack.pop_back();
            newIndex[static_cast<std::size_t>(f)] = static_cast<int>(order.size());
            order.push_back(f);
            for (int child : children[static_cast<std::size_t>(f)]) stack.push_back(child); // pushed last to first
        }
        scene_.frames.clear();
        for (int f : order) {
            ParsedFrame& from = frames_[static_cast<std::size_t>(f)];
            XFrame to;
            to.name = std::move(from.name);
            to.local = from.local;
            to.meshes = std::move(from.meshes);
            to.parent = f == root ? -1 : newIndex[static_cast<std::size_t>(from.parent == -2 ? root : from.parent)];
            scene_.frames.push_back(std::move(to));
        }
        return true;
    }

    // A template is read up to its first closing brace (it holds no other).
    bool Template()
    {
        if (!Head()) return false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
        }
    }

    bool Frame(int parent, int depth)
    {
        if (depth > kMaxDepth) return Fail("frames nested too deeply");
        std::string_view name;
        if (!Head(&name)) return false;
        const int self = static_cast<int>(frames_.size());
        frames_.push_back({});
        frames_.back().name = std::string(name);
        frames_.back().parent = parent;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            if (t == "Frame") {
                ok = Frame(self, depth + 1);
            } else if (t == "FrameTransformMatrix") {
                float m[16];
                ok = Head() && Floats(m, 16) && (OptionalSemicolon(), Expect("}"));
                MATRIX& local = frames_[static_cast<std::size_t>(self)].local;
                for (int i = 0; ok && i < 16; ++i) local.m[i / 4][i % 4] = m[i]; // rows, as Direct3D keeps them
            } else if (t == "Mesh") {
                frames_[static_cast<std::size_t>(self)].meshes.push_back(static_cast<int>(scene_.meshes.size()));
                ok = Mesh();
            } else if (t == "{") {
                ok = Reference(); // an instance of an object defined elsewhere: not drawn
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
    }

    bool Mesh()
    {
        if (!Head()) return false;
        scene_.meshes.emplace_back();
        XMesh& mesh = scene_.meshes.back();
        std::uint64_t vertices = 0, faces = 0;
        if (!Count(vertices, 3)) return false;
        vertices_ += vertices;
        if (vertices_ > kMaxVertices) return Fail("too many vertices");
        mesh.positions.resize(static_cast<std::size_t>(vertices));
        for (VECTOR& v : mesh.positions)
            if (!Vector(v)) return false;
        if (!Count(faces, 1)) return false;
        if (faces > kMaxCorners) return Fail("too many faces");
        mesh.faceSizes.reserve(static_cast<std::size_t>(faces));
        for (std::uint64_t f = 0; f < faces; ++f) {
            std::uint64_t n = 0;
            if (!Count(n, 1)) return false;
            corners_ += n;
            if (corners_ > kMaxCorners) return Fail("too many face corners");
            for (std::uint64_t k = 0; k < n; ++k) {
                std::uint64_t index = 0;
                if (!Int(index)) return false;
                if (index >= vertices) return Fail("a face names a vertex the mesh does not hold");
                mesh.faceIndices.push_back(static_cast<std::uint32_t>(index));
            }
            OptionalSeparator();
            mesh.faceSizes.push_back(static_cast<std::uint32_t>(n));
        }
        bool normals = false, coordinates = false, colours = false, materials = false;
        auto once = [this](bool& seen, const char* what) {
            if (seen) return Fail(what);
            seen = true;
            return true;
        };
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            // scene_.meshes does not grow below: mesh stays valid.
            if (t == "MeshNormals") ok = once(normals, "a mesh with two normal lists") && Normals(mesh);
            else if (t == "MeshTextureCoords")
                ok = once(coordinates, "a mesh with two texture coordinate lists") && Coordinates(mesh);
            else if (t == "MeshVertexColors") ok = once(colours, "a mesh with two colour lists") && Colours(mesh);
            else if (t == "MeshMaterialList")
                ok = once(materials, "a mesh with two material lists") && MaterialList(mesh);
            else ok = SkipObject(); // skin weights, duplication indices, anything else
            if (!ok) return false;
        }
    }

    bool Normals(XMesh& mesh)
    {
        std::uint64_t normals = 0, faces = 0;
        if (!Head() || !Count(normals, 3)) return false;
        mesh.normals.resize(static_cast<std::size_t>(normals));
        for (VECTOR& n : mesh.normals)
            if (!Vector(n)) return false;
        if (!Count(faces, 1)) return false;
        if (faces != mesh.faceSizes.size()) return Fail("normal faces do not match the faces");
        mesh.normalIndices.reserve(mesh.faceIndices.size());
        for (std::uint64_t f = 0; f < faces; ++f) {
            std::uint64_t n = 0;
            if (!Int(n)) return false;
            if (n != mesh.faceSizes[static_cast<std::size_t>(f)]) return Fail("a normal face does not match its face");
            for (std::uint64_t k = 0; k < n; ++k) {
                std::uint64_t index = 0;
                if (!Int(index)) return false;
                if (index >= normals) return Fail("a face names a normal the mesh does not hold");
                mesh.normalIndices.push_back(static_cast<std::uint32_t>(index));
            }
            OptionalSeparator();
        }
        return Expect("}");
    }

    bool Coordinates(XMesh& mesh)
    {
        std::uint64_t n = 0;
        if (!Head() || !Count(n, 2)) return false;
        if (n != mesh.positions.size()) return Fail("texture coordinates do not match the vertices");
        mesh.uvs.resize(static_cast<std::size_t>(n));
        for (auto& uv : mesh.uvs)
            if (!Vector(uv.data(), 2)) return false;
        return Expect("}");
    }

    // Colours of some vertices; the others stay white.
    bool Colours(XMesh& mesh)
    {
        std::uint64_t n = 0;
        if (!Head() || !Count(n, 5)) return false;
        mesh.colours.assign(mesh.positions.size(), COLOR_F{1, 1, 1, 1});
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t index = 0;
            if (!Int(index)) return false;
            if (index >= mesh.positions.size()) return Fail("a colour names a vertex the mesh does not hold");
            if (!Colour(mesh.colours[static_cast<std::size_t>(index)], 4)) return false;
            OptionalSeparator();
        }
        OptionalSemicolon();
        return Expect("}");
    }

    // The material of every face (or one index for all of them), then the
    // materials, each defined in place or named as a reference.
    bool MaterialList(XMesh& mesh)
    {
        std::uint64_t declared = 0, indices = 0;
        if (!Head() || !Int(declared) || !Count(indices, 1)) return false;
        const std::size_t faces = mesh.faceSizes.size();
        if (indices != faces && indices != 1) return Fail("material indices do not match the faces");
        std::uint64_t highest = 0;
        mesh.faceMaterials.reserve(static_cast<std::size_t>(indices));
        for (std::uint64_t i = 0; i < indices; ++i) {
            std::uint64_t index = 0;
            if (!Int(index)) return false;
            if (index > highest) highest = index;
            mesh.faceMaterials.push_back(static_cast<std::uint32_t>(index));
        }
        if (indices == 1 && faces != 1)
            mesh.faceMaterials.assign(faces, mesh.faceMaterials.empty() ? 0 : mesh.faceMaterials[0]);
        OptionalSemicolon(); // the second semicolon ending the indices
        const std::size_t meshIndex = static_cast<std::size_t>(&mesh - scene_.meshes.data());
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") break;
            bool ok;
            if (t == ";") {
                ok = true;
            } else if (t == "{") {
                std::string_view name;
                ok = Reference(&name);
                if (ok) {
                    references_.push_back({meshIndex, mesh.materials.size(), std::string(name)});
                    mesh.materials.push_back(-1);
                }
            } else if (t == "Material") {
                mesh.materials.push_back(static_cast<int>(scene_.materials.size()));
                ok = Head() && Material();
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
        if (indices > 0 && highest >= mesh.materials.size())
            return Fail("a face names a material the list does not hold");
        return true;
    }

    // After its head: face colour, power, specular and emissive colours, then
    // the first texture file name.
    bool Material()
    {
        XMaterial m;
        float power = 0;
        if (!Colour(m.faceColour, 4) || !Floats(&power, 1) || !Colour(m.specular, 3) || !Colour(m.emissive, 3))
            return false;
        m.power = power;
        bool texture = false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") break;
            bool ok;
            if (t == "TextureFilename" || t == "TextureFileName") {
                std::string name;
                ok = Head() && String(name) && Expect("}");
                if (ok && !texture) m.texture = std::move(name);
                texture = true;
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
        scene_.materials.push_back(std::move(m));
        return true;
    }

    // A reference names the first material of that name defined at the top
    // of the file; one that names none is a plain white material.
    bool ResolveMaterials()
    {
        int plain = -1;
        for (const MaterialReference& r : references_) {
            int found = -1;
            for (const auto& [name, index] : namedMaterials_) {
                if (name == r.name) {
                    found = index;
                    break;
                }
            }
            if (found < 0) {
                if (plain < 0) {
                    plain = static_cast<int>(scene_.materials.size());
                    scene_.materials.push_back({});
                }
                found = plain;
            }
            scene_.meshes[r.mesh].materials[r.slot] = found;
        }
        return true;
    }

    struct ParsedFrame {
        std::string name;
        int parent = -1; // -1: a top frame; -2: hung from the root made for several
        MATRIX local = MGetIdent();
        std::vector<int> meshes;
    };

    struct MaterialReference {
        std::size_t mesh;
        std::size_t slot;
        std::string name;
    };

    const char* p_;
    const char* end_;
    XScene& scene_;
    std::vector<ParsedFrame> frames_;
    std::vector<std::pair<std::string, int>> namedMaterials_;
    std::vector<MaterialReference> references_;
    std::uint64_t vertices_ = 0;
    std::uint64_t corners_ = 0;
    std::string why_;
};

} // namespace

bool ReadXModel(const void* fileImage, std::size_t size, XScene& scene, std::string& why)
{
    why.clear();
    scene = XScene{};
    if (!fileImage || size < 16) {
        why = "too short for a model";
        return false;
    }
    if (size > kMaxModelBytes) {
        why = "larger than 16 MiB";
        return false;
    }
    const char* bytes = static_cast<const char*>(fileImage);
    if (std::memcmp(bytes, "xof ", 4) != 0) {
        why = "not a DirectX model";
        return false;
    }
    const std::string_view format(bytes + 8, 4);
    if (format != "txt ") {
        why = "the " +
              std::string(format == "bin "                       ? "binary"
                          : format == "tzip" || format == "bzip" ? "compressed"
                                                                 : "unknown") +
              " form is not read";
        return false;
    }
    // The objects start on the line after the header; whatever follows the
    // header's 16 bytes on its line is skipped.
    const char* start = bytes + 16;
    const char* end = bytes + size;
    while (start < end && *start != '\n' && *start != '\r') ++start;
    if (start < end) ++start;
    return TextReader(start, end, scene).Run(why);
}

} // namespace kit::detail3d
