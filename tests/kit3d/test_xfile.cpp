// The pre-scan of .x models: files that would crash the importer or make it
// allocate what they declare are refused (-1 and one diagnostic line) before
// the importer sees them; every shape of a well-made file still loads.
#include <mutex>
#include <string>
#include <vector>

#include "Kit3DFixture.h"

using namespace kit3dtest;

namespace {

// Protects gLines, which the handler fills and the tests read.
std::mutex gLinesMutex;
std::vector<std::string> gLines;

// Stores a copy of the text, so the list doesn't depend on how long the caller's buffer lives.
void Collect(const char* line)
{
    std::lock_guard lock(gLinesMutex);
    gLines.emplace_back(line);
}

// Loads from memory with no callbacks for companion files, so a case rests on its own bytes alone.
// The size is passed on, which lets files with zero bytes in them through whole.
int Load(const std::string& bytes)
{
    return MV1LoadModelFromMem(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, nullptr);
}

const std::string kHeader = "xof 0302txt 0032\n";
// The inside of a mesh without its braces: three vertices and one face. Cases append child objects
// before closing it.
const std::string kTriangle = "3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;";
const std::string kMaterial = "Material{1;1;1;1;;0;0;0;0;;0;0;0;;}";

// Collects diagnostics during one test, with a reset of the kit before and after it.
class ModelCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        kit::SetDiagnosticHandler(Collect);
        // The list is emptied after the reset, so the first count a test takes is zero.
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    void TearDown() override
    {
        // Taken off before the reset, which therefore adds nothing to the list.
        kit::SetDiagnosticHandler(nullptr);
        kit::test::Reset();
    }
    // Hands out a copy, so the lock isn't held while a test compares lines.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(gLinesMutex);
        return gLines;
    }
};

} // namespace

TEST_F(ModelCheckTest, FilesTheImporterMustNotSeeAreRefused)
{
    // Opens and closes a thousand frames in balance, leaving the depth as the reason for refusal.
    std::string deep = kHeader;
    for (int i = 0; i < 1000; ++i) deep += "Frame F{";
    deep += "Mesh{" + kTriangle + "}" + std::string(1000, '}');
    // Counts and indices are set against what the file really holds. "MeshMaterialList{1;1;0;;}"
    // promises one material and ends without it; "3;0,1,3" names vertex 3 where the last is 2; the
    // skin weight names vertex 5 of the same three.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        // 83 bytes that end the process inside the importer without the check.
        {"a material list that holds no material",
         kHeader + "Mesh{" + kTriangle + "MeshMaterialList{1;1;0;;}}\n"},
        {"a face naming a material beyond the list", kHeader + "Mesh{" + kTriangle + "MeshMaterialList{2;1;1;;" + kMaterial + "}}"},
        {"a billion vertices in a few bytes", kHeader + "Mesh{1000000000;0;0;0;;}\n"},
        // The importer skips the rest of the header's line; a scan that took
        // the "2" for an object would skip the mesh behind it.
        {"a billion vertices after a longer header line", "xof 0302txt 00322\nMesh{1000000000;0;0;0;;}\n"},
        {"a billion faces", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1000000000;3;0,1,2;;}"},
        {"a face naming the vertex one past the last", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,3;;}"},
        {"a negative count", kHeader + "Mesh{-1;0;0;0;;}"},
        {"a normal index beyond the normals",
         kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;1;3;0,0,7;;}}"},
        {"a normal face shorter than its face", kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;1;2;0,0;;}}"},
        {"more normal faces than faces", kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;2;3;0,0,0;,3;0,0,0;;}}"},
        {"a colour of a vertex the mesh lacks",
         kHeader + "Mesh{" + kTriangle + "MeshVertexColors{3;0;1;1;1;1;,1;1;1;1;1;,9;1;1;1;1;;}}"},
        {"a skin weight of a vertex the mesh lacks",
         kHeader + "Mesh{" + kTriangle +
             "SkinWeights{\"Bone\";1;5;1.0;1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}}"},
        {"texture coordinates for a billion vertices", kHeader + "Mesh{" + kTriangle + "MeshTextureCoords{1000000000;0;0;;}}"},
        {"frames nested a thousand deep", deep},
        {"a template whose brace hides a mesh", kHeader + "template T{<0> { } Mesh{1000000000;0;0;0;;} }"},
        {"the binary form", "xof 0302bin 0032" + std::string(64, '\0')},
        {"the compressed form", "xof 0302tzip0032" + std::string(64, '\0')},
        {"no model header", std::string("Mesh{") + kTriangle + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases have left their lines in the list, so only the growth counts.
        const std::size_t before = Lines().size();
        // Refusal is an ordinary return value, so the loop goes on to the next file in the same
        // process.
        EXPECT_EQ(Load(c.file), -1);
        const std::vector<std::string> lines = Lines();
        // Stops the test here on a mismatch, before back() could be called on an empty list.
        ASSERT_EQ(lines.size(), before + 1);
        // Looks for the prefix at position 0 only; the rest of the line is free to name the
        // reason.
        EXPECT_EQ(lines.back().rfind("model refused: ", 0), 0u) << lines.back();
    }
}

TEST_F(ModelCheckTest, WellMadeFilesOfEveryShapeLoad)
{
    // Weights for vertices 0 and 2, both within the triangle, and an identity matrix: the
    // well-formed counterpart of the refused case.
    const std::string skin = "SkinWeights{\"Bone\";2;0,2;0.5;1.0;1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}";
    // These guard against a check that is too strict. The template named Mesh must not be taken
    // for a mesh, a material may be given by name, and one index may stand for both faces of a
    // mesh.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a tile as the content writes it", TileX("tile.tga")},
        {"comments, blank lines and a template",
         "xof 0303txt 0032\n// a comment\n# another\n"
         "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n [...]\n}\n\n" +
             TileX("").substr(17)},
        {"a material named at the top and referred to by name",
         kHeader + "Material Red{1;0;0;1;;0;0;0;0;;0;0;0;;}\nMesh{" + kTriangle + "MeshMaterialList{1;1;0;;{Red}}}"},
        {"one material index for every face", kHeader + "Mesh{4;0;0;0;,1;0;0;,0;1;0;,1;1;0;;2;3;0,1,2;,3;1,3,2;;"
                                                        "MeshMaterialList{1;1;0;;" + kMaterial + "}}"},
        {"colours, texture coordinates, skin weights and unknown objects",
         kHeader + "Mesh{" + kTriangle + "MeshVertexColors{3;0;1;0;0;1;;,1;0;1;0;1;;,2;0;0;1;1;;;}" +
             "MeshTextureCoords{3;0;0;,1;0;,0;1;;}VertexDuplicationIndices{3;3;0,1,2;}" +
             "XSkinMeshHeader{1;1;1;}" + skin + "}"},
        {"an animation set", kHeader + "Frame Root{FrameTransformMatrix{1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;}Mesh{" +
                                 kTriangle + "}}AnimTicksPerSecond{4800;}\n"
                                 "AnimationSet Walk{Animation{{Root}AnimationOptions{1;0;}"
                                 "AnimationKey{2;2;0;3;0;0;0;;,10;3;1;0;0;;;}"
                                 "AnimationKey{0;1;0;4;1;0;0;0;;;}}}"},
        {"frames nested as deep as the kit allows",
         [] {
             // The lambda runs at once and yields the text; 32 levels must pass where a thousand
             // are refused.
             std::string f = "xof 0302txt 0032\n";
             for (int i = 0; i < 32; ++i) f += "Frame F{";
             return f + "Mesh{" + kTriangle + "}" + std::string(32, '}');
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int model = Load(c.file);
        EXPECT_GT(model, 0);
        // Released inside the loop, so the models don't add up over the cases.
        MV1DeleteModel(model);
    }
    // A file that loads must leave no diagnostic; this covers all the cases together.
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}
