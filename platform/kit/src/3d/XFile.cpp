// The bounded pre-scan of a DirectX .x model, run before the importer sees
// it. The importer trusts the file: it allocates whatever a count declares and
// indexes its arrays with the indices it reads. The scan walks the same
// objects the importer reads, in the same order, reading numbers as the
// importer does, and refuses:
//   - a count that the bytes left in the file cannot hold (each number takes
//     at least a digit and a separator), or beyond the kit's caps;
//   - an index outside what it indexes: vertices of faces, colours and skin
//     weights, normals of normal faces, materials of the material list (which
//     must hold a material for every face that names one);
//   - normal faces that do not match the faces they shade;
//   - frames nested deeper than kMaxDepth;
//   - the binary and compressed forms, which the scan does not read.
// It allocates nothing but the face sizes of one mesh, and ends at the file's
// end: its time and memory grow with the file, never with what it declares.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Internal3D.h"

namespace kit::detail3d {

namespace {

constexpr std::size_t kMaxModelBytes = 16u << 20;
// Caps of the whole model: the importer keeps several arrays per vertex and
// per face corner, so these bound what it may allocate to some tens of MiB.
constexpr std::uint64_t kMaxVertices = 1u << 20;
constexpr std::uint64_t kMaxCorners = 1u << 21;
constexpr std::uint64_t kMaxKeys = 1u << 20;
constexpr int kMaxDepth = 32;
// The smallest text a number takes: one digit and a separator.
constexpr std::uint64_t kNumberBytes = 2;

class TextScan {
public:
    TextScan(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool Run(std::string& why)
    {
        bool ok = File();
        if (!ok) why = why_.empty() ? "malformed" : why_;
        return ok;
    }

private:
    // --- tokens, as the importer splits them -------------------------------------------------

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

    // One separator after a number, as the importer demands it.
    bool Separator()
    {
        std::string_view t = Token();
        return t == ";" || t == "," || Fail("a separator expected");
    }

    // One separator where the importer takes one if it is there.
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

    // A number and its separator. The importer's integers are digits with an
    // optional minus, which wraps them to huge counts, so a minus is refused.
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

    // A real number and its separator, read as far as the importer reads it:
    // its three spellings of undefined values, a sign, "nan" or "inf[inity]",
    // digits, a decimal point that may be a comma when a digit follows (so
    // "1,5" is one number to the importer, and to this scan), and an
    // exponent. Reading it differently would set the two readers apart.
    bool Float()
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
        auto digits = [&] {
            while (at(0) >= '0' && at(0) <= '9') ++c;
        };
        auto decimalPoint = [&] { return (at(0) == '.' || at(0) == ',') && at(1) >= '0' && at(1) <= '9'; };
        if (starts("-1.#IND00")) {
            p_ = c + 9;
            return Separator();
        }
        if (starts("1.#IND00") || starts("1.#QNAN0")) {
            p_ = c + 8;
            return Separator();
        }
        if (at(0) == '-' || at(0) == '+') ++c;
        if (startsNoCase("nan")) {
            p_ = c + 3;
            return Separator();
        }
        if (startsNoCase("inf")) {
            c += 3;
            if (startsNoCase("inity")) c += 5;
            p_ = c;
            return Separator();
        }
        if (!(at(0) >= '0' && at(0) <= '9') && !decimalPoint()) return Fail("number expected");
        digits();
        if (decimalPoint()) {
            ++c;
            digits();
        } else if (at(0) == '.') {
            ++c;
        }
        if (at(0) == 'e' || at(0) == 'E') {
            ++c;
            if (at(0) == '-' || at(0) == '+') ++c;
            digits();
        }
        p_ = c;
        return Separator();
    }

    bool Floats(std::uint64_t n)
    {
        for (std::uint64_t i = 0; i < n; ++i)
            if (!Float()) return false;
        return true;
    }

    // Vectors and colours: their numbers, then a separator if there is one.
    bool Vectors(std::uint64_t count, int size)
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!Floats(static_cast<std::uint64_t>(size))) return false;
            OptionalSeparator();
        }
        return true;
    }

    // A count of items that take at least `numbers` numbers each.
    bool Count(std::uint64_t& n, std::uint64_t numbers)
    {
        if (!Int(n)) return false;
        if (n * numbers * kNumberBytes > Left()) return Fail("a count larger than the file can hold");
        return true;
    }

    bool Expect(std::string_view what)
    {
        return Token() == what || Fail("a brace expected");
    }

    // "Name {" or "{": the head of a data object after its template name.
    bool Head()
    {
        std::string_view t = Token();
        if (t == "{") return true;
        if (t.empty() || Delimiter(t[0])) return Fail("an object name expected");
        return Token() == "{" || Fail("an opening brace expected");
    }

    // An object the importer does not read: up to its opening brace, then to
    // the matching closing one, counting braces only (as the importer does).
    bool SkipObject()
    {
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "{") break;
        }
        for (std::uint64_t depth = 1; depth > 0;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "{") ++depth;
            else if (t == "}") --depth;
        }
        return true;
    }

    // A quoted string (which may hold blanks and braces), or a bare token.
    bool String()
    {
        SkipBlank();
        if (p_ < end_ && *p_ == '"') {
            const char* close = static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
            if (!close) return Fail("unterminated string");
            p_ = close + 1;
            if (p_ < end_ && *p_ == ';') ++p_;
            return true;
        }
        std::string_view t = Token();
        return (!t.empty() && !Delimiter(t[0])) || Fail("a string expected");
    }

    // A name in a reference: one token.
    bool Name()
    {
        std::string_view t = Token();
        return (!t.empty() && !Delimiter(t[0])) || Fail("a name expected");
    }

    // --- objects ------------------------------------------------------------------------------

    bool File()
    {
        while (true) {
            std::string_view t = Token();
            if (t.empty()) return true;
            bool ok = true;
            if (t == "Frame") ok = Frame(1);
            else if (t == "Mesh") ok = Mesh();
            else if (t == "Material") ok = Material();
            else if (t == "AnimationSet") ok = AnimationSet();
            else if (t == "template") ok = Template();
            else if (t == "}") ok = true;
            else ok = SkipObject(); // tick counts, anything else
            if (!ok) return false;
        }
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

    bool Frame(int depth)
    {
        if (depth > kMaxDepth) return Fail("frames nested too deeply");
        if (!Head()) return false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            if (t == "Frame") ok = Frame(depth + 1);
            else if (t == "FrameTransformMatrix") ok = Head() && Floats(16) && (OptionalSemicolon(), Expect("}"));
            else if (t == "Mesh") ok = Mesh();
            else ok = SkipObject();
            if (!ok) return false;
        }
    }

    bool Mesh()
    {
        if (!Head()) return false;
        std::uint64_t vertices = 0, faces = 0;
        if (!Count(vertices, 3) || !Vectors(vertices, 3)) return false;
        vertices_ += vertices;
        if (vertices_ > kMaxVertices) return Fail("too many vertices");
        if (!Count(faces, 1)) return false;
        if (faces > kMaxCorners) return Fail("too many faces");
        std::vector<std::uint32_t> sizes;
        sizes.reserve(static_cast<std::size_t>(faces));
        for (std::uint64_t f = 0; f < faces; ++f) {
            std::uint64_t n = 0;
            if (!Count(n, 1)) return false;
            corners_ += n;
            if (corners_ > kMaxCorners) return Fail("too many face corners");
            for (std::uint64_t k = 0; k < n; ++k) {
                std::uint64_t index = 0;
                if (!Int(index)) return false;
                if (index >= vertices) return Fail("a face names a vertex the mesh does not hold");
            }
            OptionalSeparator();
            sizes.push_back(static_cast<std::uint32_t>(n));
        }
        bool materialList = false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            if (t == "MeshNormals") {
                ok = Normals(sizes);
            } else if (t == "MeshTextureCoords") {
                std::uint64_t n = 0;
                ok = Head() && Count(n, 2) && (n == vertices || Fail("texture coordinates do not match the vertices")) &&
                     Vectors(n, 2) && Expect("}");
            } else if (t == "MeshVertexColors") {
                ok = Colours(vertices);
            } else if (t == "MeshMaterialList") {
                ok = !materialList || Fail("a mesh with two material lists");
                materialList = true;
                ok = ok && MaterialList(faces);
            } else if (t == "XSkinMeshHeader") {
                std::uint64_t v = 0;
                ok = Head() && Int(v) && Int(v) && Int(v) && Expect("}");
            } else if (t == "SkinWeights") {
                ok = SkinWeights(vertices);
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
    }

    bool Normals(const std::vector<std::uint32_t>& sizes)
    {
        std::uint64_t normals = 0, faces = 0;
        if (!Head() || !Count(normals, 3) || !Vectors(normals, 3) || !Count(faces, 1)) return false;
        if (faces != sizes.size()) return Fail("normal faces do not match the faces");
        for (std::uint64_t f = 0; f < faces; ++f) {
            std::uint64_t n = 0;
            if (!Int(n)) return false;
            if (n != sizes[f]) return Fail("a normal face does not match its face");
            for (std::uint64_t k = 0; k < n; ++k) {
                std::uint64_t index = 0;
                if (!Int(index)) return false;
                if (index >= normals) return Fail("a face names a normal the mesh does not hold");
            }
            OptionalSeparator();
        }
        return Expect("}");
    }

    bool Colours(std::uint64_t vertices)
    {
        std::uint64_t n = 0;
        if (!Head() || !Count(n, 5)) return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t index = 0;
            if (!Int(index)) return false;
            if (index >= vertices || index >= n) return Fail("a colour names a vertex the mesh does not hold");
            if (!Vectors(1, 4)) return false;
            OptionalSeparator();
        }
        OptionalSemicolon();
        return Expect("}");
    }

    bool MaterialList(std::uint64_t faces)
    {
        std::uint64_t declared = 0, indices = 0;
        if (!Head() || !Int(declared) || !Count(indices, 1)) return false;
        if (indices != faces && indices != 1) return Fail("material indices do not match the faces");
        std::uint64_t highest = 0;
        for (std::uint64_t i = 0; i < indices; ++i) {
            std::uint64_t index = 0;
            if (!Int(index)) return false;
            if (index > highest) highest = index;
        }
        if (p_ < end_ && *p_ == ';') ++p_; // the second semicolon ending the indices
        std::uint64_t present = 0;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") break;
            bool ok;
            if (t == ";") {
                ok = true;
            } else if (t == "{") {
                ok = Name() && Expect("}"); // a material defined elsewhere, by name
                ++present;
            } else if (t == "Material") {
                ok = Material();
                ++present;
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
        if (indices > 0 && highest >= present) return Fail("a face names a material the list does not hold");
        return true;
    }

    bool Material()
    {
        if (!Head() || !Vectors(1, 4) || !Floats(1) || !Vectors(2, 3)) return false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            if (t == "TextureFilename" || t == "TextureFileName" || t == "NormalmapFilename" ||
                t == "NormalmapFileName")
                ok = Head() && String() && Expect("}");
            else
                ok = SkipObject();
            if (!ok) return false;
        }
    }

    bool SkinWeights(std::uint64_t vertices)
    {
        std::uint64_t n = 0;
        if (!Head() || !String() || !Count(n, 2)) return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t index = 0;
            if (!Int(index)) return false;
            if (index >= vertices) return Fail("a skin weight names a vertex the mesh does not hold");
        }
        return Floats(n) && Floats(16) && (OptionalSemicolon(), Expect("}"));
    }

    bool AnimationSet()
    {
        if (!Head()) return false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            if (!(t == "Animation" ? Animation() : SkipObject())) return false;
        }
    }

    bool Animation()
    {
        if (!Head()) return false;
        for (;;) {
            std::string_view t = Token();
            if (t.empty()) return Fail("unexpected end of file");
            if (t == "}") return true;
            bool ok;
            if (t == "AnimationKey") {
                ok = AnimationKey();
            } else if (t == "AnimationOptions") {
                std::uint64_t v = 0;
                ok = Head() && Int(v) && Int(v) && Expect("}");
            } else if (t == "{") {
                ok = Name() && Expect("}"); // the frame the animation moves
            } else {
                ok = SkipObject();
            }
            if (!ok) return false;
        }
    }

    bool AnimationKey()
    {
        std::uint64_t type = 0, keys = 0;
        if (!Head() || !Int(type) || !Count(keys, 2)) return false;
        keys_ += keys;
        if (keys_ > kMaxKeys) return Fail("too many animation keys");
        for (std::uint64_t k = 0; k < keys; ++k) {
            std::uint64_t time = 0, values = 0;
            if (!Int(time) || !Count(values, 1) || !Floats(values)) return false;
            OptionalSeparator();
            OptionalSemicolon();
            OptionalSeparator();
        }
        return Expect("}");
    }

    const char* p_;
    const char* end_;
    std::uint64_t vertices_ = 0;
    std::uint64_t corners_ = 0;
    std::uint64_t keys_ = 0;
    std::string why_;
};

} // namespace

bool PrescanModel(const void* fileImage, std::size_t size, std::string& why)
{
    why.clear();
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
        why = "the " + std::string(format == "bin " ? "binary" : format == "tzip" || format == "bzip" ? "compressed" : "unknown") +
              " form is not read";
        return false;
    }
    // The importer reads on after the rest of the header's line (it skips
    // whatever follows the 16 bytes, up to and with the first line end).
    const char* start = bytes + 16;
    const char* end = bytes + size;
    while (start < end && *start != '\n' && *start != '\r') ++start;
    if (start < end) ++start;
    return TextScan(start, end).Run(why);
}

} // namespace kit::detail3d
