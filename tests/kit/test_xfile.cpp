// The reader of .x models: damaged files and files that declare more than
// they hold are refused (-1 and one diagnostic line); every shape of a
// well-made file loads, and what it reads shows when the model is drawn.
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "Kit3DFixture.h"

namespace kit3dtest {

namespace {

// Guards gLines, so a diagnostic may arrive on a different thread from the one that reads the
// list.
std::mutex gLinesMutex;
std::vector<std::string> gLines;

// The handler is a plain function with no state of its own, which is why the lines live in a
// global. Each line is copied into a string.
void Collect(const char* line)
{
    std::lock_guard lock(gLinesMutex);
    gLines.emplace_back(line);
}

// Gives the model's handle, or -1 when the file is refused. The null arguments mean that no
// callbacks are supplied for reading companion files such as textures.
int Load(const std::string& bytes)
{
    return MV1LoadModelFromMem(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, nullptr);
}

// Sixteen characters and a line break, 17 in all; cases that bring their own header cut that many
// from the tile's text.
const std::string kHeader = "xof 0302txt 0032\n";
// Three vertices, then one face of three corners naming vertices 0, 1 and 2. The enclosing "Mesh{"
// and "}" are left to each case, so that further objects can be put inside the mesh.
const std::string kTriangle = "3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;";
// Four numbers of face colour, then the specular power, three of specular colour and three of
// emissive colour.
const std::string kMaterial = "Material{1;1;1;1;;0;0;0;0;;0;0;0;;}";

// Routes the kit's diagnostics into gLines for the length of one test and resets the kit on both
// sides, so no model or line carries over.
class XFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        kit::SetDiagnosticHandler(Collect);
        // Cleared last, so a test starts with no lines even if the reset reported something.
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    void TearDown() override
    {
        // The handler goes first, so nothing the final reset reports is collected.
        kit::SetDiagnosticHandler(nullptr);
        kit::test::Reset();
    }
    // Returns a copy made under the lock, which the caller can inspect while further lines arrive.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(gLinesMutex);
        return gLines;
    }
};

} // namespace

TEST_F(XFileTest, DamagedFilesAreRefusedWithOneLine)
{
    // The thousand frames are all closed again, so the braces balance and only the depth is wrong.
    // The next test loads the same shape at a depth of 32.
    std::string deep = kHeader;
    for (int i = 0; i < 1000; ++i) deep += "Frame F{";
    deep += "Mesh{" + kTriangle + "}" + std::string(1000, '}');
    // Each file is small and carries the defect its label names. For instance
    // "MeshMaterialList{2;1;1;;" declares two materials and gives the single face index 1, but one
    // material follows, which is index 0.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a material list that holds no material", kHeader + "Mesh{" + kTriangle + "MeshMaterialList{1;1;0;;}}\n"},
        {"a face naming a material beyond the list",
         kHeader + "Mesh{" + kTriangle + "MeshMaterialList{2;1;1;;" + kMaterial + "}}"},
        {"a billion vertices in a few bytes", kHeader + "Mesh{1000000000;0;0;0;;}\n"},
        // The importer skips the rest of the header's line; a scan that took
        // the "2" for an object would skip the mesh behind it.
        {"a billion vertices after a longer header line", "xof 0302txt 00322\nMesh{1000000000;0;0;0;;}\n"},
        {"a billion faces", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1000000000;3;0,1,2;;}"},
        {"a face naming the vertex one past the last", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,3;;}"},
        {"a negative count", kHeader + "Mesh{-1;0;0;0;;}"},
        {"a normal index beyond the normals", kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;1;3;0,0,7;;}}"},
        {"a normal face shorter than its face", kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;1;2;0,0;;}}"},
        {"more normal faces than faces", kHeader + "Mesh{" + kTriangle + "MeshNormals{1;0;0;1;;2;3;0,0,0;,3;0,0,0;;}}"},
        {"a colour of a vertex the mesh lacks",
         kHeader + "Mesh{" + kTriangle + "MeshVertexColors{3;0;1;1;1;1;,1;1;1;1;1;,9;1;1;1;1;;}}"},
        {"texture coordinates for a billion vertices",
         kHeader + "Mesh{" + kTriangle + "MeshTextureCoords{1000000000;0;0;;}}"},
        {"texture coordinates for fewer vertices", kHeader + "Mesh{" + kTriangle + "MeshTextureCoords{2;0;0;,1;0;;}}"},
        {"a number beyond any double", kHeader + "Mesh{3;1e999;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}"},
        {"a frame matrix of fifteen numbers",
         kHeader + "Frame F{FrameTransformMatrix{1,0,0,0,0,1,0,0,0,0,1,0,0,0,0;;}}"},
        {"a decimal comma", kHeader + "Mesh{3;0,5;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}"},
        {"no face of three corners", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;2;1;0;,2;1,2;;}"},
        {"frames nested a thousand deep", deep},
        {"a template whose brace hides a mesh", kHeader + "template T{<0> { } Mesh{1000000000;0;0;0;;} }"},
        {"the binary form", "xof 0302bin 0032" + std::string(64, '\0')},
        {"the compressed form", "xof 0302tzip0032" + std::string(64, '\0')},
        {"no model header", std::string("Mesh{") + kTriangle + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines pile up over the loop, so each case is measured against the count before it: a
        // refusal must add one line, neither none nor several.
        const std::size_t before = Lines().size();
        EXPECT_EQ(Load(c.file), -1);
        const std::vector<std::string> lines = Lines();
        // Fatal, since lines.back() on an empty list would be undefined.
        ASSERT_EQ(lines.size(), before + 1);
        // rfind with position 0 can match only at the start of the line, so this is a test for the
        // prefix.
        EXPECT_EQ(lines.back().rfind("model refused: ", 0), 0u) << lines.back();
    }
}

TEST_F(XFileTest, WellMadeFilesOfEveryShapeLoad)
{
    // Two weights, 0.5 for vertex 0 and 1.0 for vertex 2, followed by the sixteen numbers of an
    // identity matrix.
    const std::string skin = "SkinWeights{\"Bone\";2;0,2;0.5;1.0;1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}";
    // These mark what the reader must tolerate. A list with one material index serves a mesh of
    // two faces, and a reference to a missing material still loads, while an index beyond the list
    // is refused in the test above. The tile's own header is cut off with substr(17) where a case
    // writes its own.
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
        {"one material index for every face", kHeader +
                                                  "Mesh{4;0;0;0;,1;0;0;,0;1;0;,1;1;0;;2;3;0,1,2;,3;1,3,2;;"
                                                  "MeshMaterialList{1;1;0;;" +
                                                  kMaterial + "}}"},
        // Ended the process inside the importer the kit used before.
        {"a point and a line beside a triangle", kHeader + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;3;1;0;,2;0,1;,3;0,1,2;;}"},
        {"objects the kit does not read, skipped whole though they name what is not there",
         kHeader + "Mesh{" + kTriangle +
             "SkinWeights{\"Bone\";1;5;1.0;1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}}"
             "AnimationSet{Animation{{Nowhere}AnimationKey{2;1000000000;}}}"},
        {"a material reference that names no material",
         kHeader + "Mesh{" + kTriangle + "MeshMaterialList{1;1;0;;{Gone}}}"},
        {"numbers of every spelling",
         kHeader + "Mesh{3;-1.5e+2;+.5;1.;,1E-3;NaN;-INF;,1.#IND00;-1.#IND00;1.#QNAN0;;1;3;0,1,2;;}"},
        {"colours, texture coordinates, skin weights and unknown objects",
         kHeader + "Mesh{" + kTriangle + "MeshVertexColors{3;0;1;0;0;1;;,1;0;1;0;1;;,2;0;0;1;1;;;}" +
             "MeshTextureCoords{3;0;0;,1;0;,0;1;;}VertexDuplicationIndices{3;3;0,1,2;}" + "XSkinMeshHeader{1;1;1;}" +
             skin + "}"},
        {"an animation set",
         kHeader +
             "Frame Root{FrameTransformMatrix{1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;}Mesh{" +
             kTriangle +
             "}}AnimTicksPerSecond{4800;}\n"
             "AnimationSet Walk{Animation{{Root}AnimationOptions{1;0;}"
             "AnimationKey{2;2;0;3;0;0;0;;,10;3;1;0;0;;;}"
             "AnimationKey{0;1;0;4;1;0;0;0;;;}}}"},
        {"frames nested as deep as the kit allows",
         [] {
             // Built in a lambda called on the spot, because the nesting needs a loop inside the
             // table's initialiser.
             std::string f = "xof 0302txt 0032\n";
             for (int i = 0; i < 32; ++i) f += "Frame F{";
             return f + "Mesh{" + kTriangle + "}" + std::string(32, '}');
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int model = Load(c.file);
        EXPECT_GT(model, 0);
        MV1DeleteModel(model);
    }
    // Checked once for all the files: loading must not only succeed but also stay silent.
    // Comparing with an empty list prints any stray lines on failure.
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

// Thousands of faces at one point: every corner's normal is the sum of the
// faces that meet there, worked out once per point and face normal, and the
// faces of each material are found in one pass. A model of 32,000 faces on
// one point took half a minute when every corner walked every face there.
TEST_F(XFileTest, ThousandsOfFacesOnOnePointLoad)
{
    const int faces = 32000;
    // A single vertex that each face names three times, so all faces have zero area and all 96,000
    // corners meet at one point.
    std::string onePoint = kHeader + "Mesh{1;0;0;0;;" + std::to_string(faces) + ";";
    // A comma parts one face from the next; the last takes a second semicolon, which closes the
    // list.
    for (int f = 0; f < faces; ++f) onePoint += f + 1 < faces ? "3;0,0,0;," : "3;0,0,0;;";
    onePoint += "}";

    // A fan around the centre with a normal of its own for every face, its
    // faces spread over 200 materials.
    std::string fan = kHeader + "Mesh{" + std::to_string(faces + 1) + ";0;0;0;";
    // Vertex 0 is the centre and 1 to 32,000 run round the rim. The sine of 7a lifts and lowers
    // the rim, so neighbouring faces tilt differently and can't share one normal.
    for (int i = 0; i < faces; ++i) {
        const double a = 6.283185307179586 * i / faces;
        fan += "," + std::to_string(std::cos(a)) + ";" + std::to_string(std::sin(a)) + ";" +
               std::to_string(0.5 * std::sin(7 * a)) + ";";
    }
    fan += ";" + std::to_string(faces) + ";";
    // Face i joins the centre to rim vertices 1 + i and the one after it. The remainder closes the
    // circle: the last face, i = 31,999, joins 32,000 to 1.
    for (int i = 0; i < faces; ++i)
        fan +=
            "3;0," + std::to_string(1 + i) + "," + std::to_string(1 + (i + 1) % faces) + (i + 1 < faces ? ";," : ";;");
    fan += "MeshMaterialList{200;" + std::to_string(faces) + ";";
    // Dealt out in turn, so each of the 200 materials gets 160 faces, none of them adjacent in the
    // list.
    for (int i = 0; i < faces; ++i) fan += std::to_string(i % 200) + (i + 1 < faces ? "," : ";;");
    for (int m = 0; m < 200; ++m) fan += kMaterial;
    fan += "}}";

    // Pointers, so that the two long texts aren't copied into the list.
    for (const std::string* file : {&onePoint, &fan}) {
        const int model = Load(*file);
        EXPECT_GT(model, 0);
        MV1DeleteModel(model);
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

namespace {

// The drawing side of the reader, on the flat tile of the content.
class XFileDrawing : public Kit3DTest {
protected:
    // The tile's colours under the map camera, placed at (320 + dx, 240).
    std::vector<Rgb> Quadrants(int model, float dx = 0.0f)
    {
        SetUpFlatTile(model);
        // The model is put at x = 320 whatever dx is; dx shifts only the points that are sampled.
        // A test can so look for the tile where a frame's matrix should have carried it.
        MV1SetPosition(model, VGet(320, 0, 240));
        MapCamera();
        ClearDrawScreen();
        EXPECT_EQ(MV1DrawModel(model), 0);
        Read();
        auto at = [&](float x, float z) { return AtWorld(VGet(320.0f + dx + x, 0.0f, 240.0f + z)); };
        // In the order top left, top right, bottom left, bottom right, each 16 units from the
        // centre along both axes.
        return {at(-16, -16), at(16, -16), at(-16, 16), at(16, 16)};
    }
};

// Changes the first occurrence only. A text that isn't found fails the test and comes back
// unchanged, so an edit to the tile's layout can't quietly turn a case into a test of the plain
// tile.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Must match the tile's text to the space, as Replaced searches for it literally.
const std::string kTileFaces = "  2;\n  3;0,2,1;,\n  3;0,3,2;;\n";

} // namespace

TEST_F(XFileDrawing, AFaceOfFourCornersIsAFanOfTwoTriangles)
{
    // Fanned from its first corner, 0,3,2,1 gives the triangles 0,3,2 and 0,2,1, the same two the
    // tile lists itself, so the picture must not change.
    std::string quad = Replaced(TileX("tile.tga"), kTileFaces, "  1;\n  4;0,3,2,1;;\n");
    // The normals have to follow the new face: two normal faces for a mesh of one would be
    // refused.
    quad = Replaced(quad, "   2;\n   3;0,0,0;,\n   3;0,0,0;;\n", "   1;\n   4;0,0,0,0;;\n");
    quad = Replaced(quad, "   2;\n   0,\n   0;\n", "   1;\n   0;\n");
    const int model = files_.Load(quad);
    ASSERT_GT(model, 0);
    EXPECT_EQ(Quadrants(model), (std::vector<Rgb>{kRed, kGreen, kBlue, kYellow}));
}

TEST_F(XFileDrawing, EachMaterialDrawsTheFacesThatNameIt)
{
    // Single-colour textures, so a sample tells which material drew it.
    files_.files["red.tga"] = Tga(4, 4, [](int, int) { return 0xFF0000FFu; });
    files_.files["green.tga"] = Tga(4, 4, [](int, int) { return 0x00FF00FFu; });
    const std::string body = "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n1.0;1.0;1.0;;\n";
    // The first face, the tile's top right half, takes the first material
    // (green, put before the tile's own); the second, its bottom left, red.
    const std::string two =
        Replaced(TileX("red.tga"), "   2;\n   0,\n   0;\n",
                 "   2;\n   0,\n   1;\n   Material {\n" + body + "    TextureFilename { \"green.tga\"; }\n   }\n");
    // Raises the number of materials from 1 to 2; the second number, the count of face indices,
    // stays at 2.
    const int model = files_.Load(Replaced(two, "   1;\n   2;\n", "   2;\n   2;\n"));
    ASSERT_GT(model, 0);
    // The file has one mesh object, but its faces are split by material into two meshes.
    EXPECT_EQ(MV1GetMeshNum(model), 2);
    EXPECT_EQ(MV1GetTextureNum(model), 2);
    const std::vector<Rgb> seen = Quadrants(model);
    // The other two quadrants are left out because the edge shared by both faces runs through
    // them.
    EXPECT_EQ(seen[1], kGreen) << "top right";
    EXPECT_EQ(seen[2], kRed) << "bottom left";
}

TEST_F(XFileDrawing, FramesPlaceTheirMeshesByTheirRowMatrices)
{
    // The frame's translation in its last row, its numbers parted by commas.
    const std::string moved = Replaced(TileX("tile.tga"), "0.0,0.0,0.0,1.0;;", "0.15,0,0,1;;");
    // The 0.15 put into the last row is the shift in x that the checks below look for 64 pixels to
    // the right.
    int model = files_.Load(moved);
    ASSERT_GT(model, 0);
    EXPECT_EQ(MV1GetFrameNum(model), 1);
    EXPECT_EQ(Quadrants(model, 64.0f), (std::vector<Rgb>{kRed, kGreen, kBlue, kYellow})) << "64 pixels right";
    EXPECT_EQ(Quadrants(model)[0], kBlack) << "nothing where it would be unmoved";

    // Two frames at the top hang from a root; a mesh outside every frame is the root's.
    const std::string frame = moved.substr(std::string("xof 0303txt 0032\n").size());
    // Cuts from the word "Mesh" up to the last closing brace, which is the frame's own, and so
    // leaves the mesh without its frame.
    const std::string mesh = frame.substr(frame.find("Mesh"), frame.rfind('}') - frame.find("Mesh"));
    // Two frames at the top get a root above them, making 3. A bare mesh needs only the root, 1. A
    // single outer frame is the root itself, so with the one inside it there are 2.
    const struct {
        std::string file;
        int frames;
    } cases[] = {
        {"xof 0303txt 0032\n" + frame + frame, 3},
        {"xof 0303txt 0032\n" + mesh, 1},
        {"xof 0303txt 0032\nFrame Outer {" + frame + "}", 2},
    };
    for (const auto& c : cases) {
        model = files_.Load(c.file);
        ASSERT_GT(model, 0) << c.file;
        EXPECT_EQ(MV1GetFrameNum(model), c.frames) << c.file;
    }
}

} // namespace kit3dtest
