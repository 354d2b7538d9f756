// Kit bindings observed through the kit: defaults seen in drawn pixels and
// getters, reference results, the one value of run parameters, the two
// registrations of LoadGraphToResource, and ColorKaiseki's private record.
#include "BindingsFixture.h"

#include "win32/Resource.h"

namespace {

// Counts the pixels of the colour in the single column x, from row y0 up to but not including y1.
// Across a horizontal line this gives its thickness: for a one-pixel line at row 100, rows 90 to
// 109 yield 1.
int CountRows(int x, int y0, int y1, unsigned colour)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        if (Rgb(x, y) == colour) ++n;
    return n;
}

// Optional arguments are judged by their effect: most calls run once without the argument and once
// with it, at separate places or after switching screens, so the pixels of one do not count for
// the other.
TEST_F(ScriptTable, DefaultsReachTheKit)
{
    // DrawLine: thickness 1 unless given.
    Run("DrawLine(10, 100, 200, 100, GetColor(255, 0, 0))");
    Run("DrawLine(10, 200, 200, 200, GetColor(0, 255, 0), 7)");
    // Column 100 crosses both lines well away from their ends, which run from x 10 to 200, so only
    // thickness decides the count.
    EXPECT_EQ(CountRows(100, 90, 110, 0xFF0000), 1);
    // Six or more matching rows are enough for a thickness of 7, so the exact edge rows are left
    // open.
    EXPECT_GE(CountRows(100, 190, 210, 0x00FF00), 6);

    // DrawCircle: filled unless told not to; DrawBox and DrawOval outlines are one pixel.
    Run("DrawCircle(300, 100, 20, GetColor(0, 0, 255))");
    Run("DrawCircle(400, 100, 20, GetColor(0, 0, 255), 0)");
    EXPECT_EQ(Rgb(300, 100), 0x0000FFu);
    // The outline runs 20 pixels from the centre, so an unfilled circle leaves its centre at the
    // background value 0.
    EXPECT_EQ(Rgb(400, 100), 0u);
    Run("DrawBox(10, 300, 100, 400, GetColor(255, 255, 0), 0)");
    // Rows 295 to 304 of column 50 meet only the top edge at y 300. The bottom edge at 400 and the
    // sides near x 10 and 100 lie outside the sample.
    EXPECT_EQ(CountRows(50, 295, 305, 0xFFFF00), 1);

    // FillGraph: alpha 255 unless given.
    int screen = MakeScreen(8, 8, TRUE);
    // A failed creation stops the test here, because the handle is written into the script text
    // below.
    ASSERT_GT(screen, 0);
    // The call is left without its closing bracket, so that it can end either with ")" for the
    // default or with ", 128)" for a given alpha.
    const std::string fill = "FillGraph(" + std::to_string(screen) + ", 10, 20, 30";
    Run(fill + ")");
    // The filled screen is the drawing target while its pixel is read. The back screen is selected
    // again afterwards, so that later drawing does not land on the small one.
    SetDrawScreen(screen);
    // The pixel is packed as red, green, blue, alpha from the highest byte down: 10, 20, 30 and
    // 255 give 0A, 14, 1E and FF.
    EXPECT_EQ(kit::test::ReadPixel(2, 2), 0x0A141EFFu);
    SetDrawScreen(DX_SCREEN_BACK);
    Run(fill + ", 128)");
    SetDrawScreen(screen);
    // The mask keeps the lowest byte, the alpha. The colour bytes are not compared here.
    EXPECT_EQ(kit::test::ReadPixel(2, 2) & 0xFF, 128u);
    SetDrawScreen(DX_SCREEN_BACK);
}

TEST_F(ScriptTable, ReferenceParametersComeBackAfterTheResult)
{
    Run("SetDrawBright(10, 20, 30)");
    // The first value is the kit's own result, 0, followed by the three reference parameters in
    // argument order. The zeros passed in only fill the places, which must hold numbers.
    EXPECT_EQ(Results("GetDrawBright(0, 0, 0)"), (std::vector<std::string>{"0", "10", "20", "30"}));
    Run("SetTransColor(1, 2, 3)");
    // The 9s differ from the colour set before, so getting 1, 2, 3 back proves that the kit's
    // values are returned and not the arguments.
    EXPECT_EQ(Results("GetTransColor(9, 9, 9)"), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(ScriptTable, DeleteGraphIgnoresItsSecondValue)
{
    int a = MakeScreen(4, 4), b = MakeScreen(4, 4);
    Run("DeleteGraph(" + std::to_string(a) + ")");
    // A second value of 1 must not keep the graph alive: the size query fails with -1 for both
    // handles.
    Run("DeleteGraph(" + std::to_string(b) + ", 1)");
    int w, h;
    EXPECT_EQ(GetGraphSize(a, &w, &h), -1);
    EXPECT_EQ(GetGraphSize(b, &w, &h), -1);
}

// Run parameters: the binding holds one value, so counts above one are refused
// and a nil record never reaches the kit with a count.
TEST_F(ScriptTable, RunParametersStayWithinTheOneValueTheBindingHolds)
{
    int chip = MakeScreen(16, 16);
    FillGraph(chip, 255, 0, 255);
    const std::string c = std::to_string(chip);
    // The map cell holds 0, which selects the first and only chip handle. The cell and the handle
    // are reference parameters, so both come back after the result 0.
    EXPECT_EQ(Results("DrawChipMap(100, 100, 1, 1, 0, 1, 0, " + c + ", 0)"), (std::vector<std::string>{"0", "0", c}));
    // The 16 by 16 chip drawn at (100, 100) covers 100 to 115 both ways, so (108, 108) lies inside
    // it.
    EXPECT_EQ(Rgb(108, 108), 0xFF00FFu);
    // The second form takes the map first and the position last. Here the cell is argument 3, the
    // handle argument 5, and the drawing position (200, 200).
    EXPECT_EQ(Results("DrawChipMap(1, 1, 0, 1, " + c + ", 0, 0, 0, 1, 1, 200, 200)"),
              (std::vector<std::string>{"0", "0", c}));
    EXPECT_EQ(Rgb(208, 208), 0xFF00FFu);

    // Count limits are tested before the nil record. DrawPrimitive2D(nil, 3, ...) breaks both
    // rules and reports the count, while with a count of 1 the same nil is what gets reported.
    const Call refused[] = {
        {"DrawChipMap(0, 0, 2, 1, 0, 1, 0, 1, 0)",
         {"error: error in function 'DrawChipMap'.\n     argument #3 is 2; the binding holds one map cell in a row, so it must be 1 or less."}},
        {"DrawChipMap(0, 0, 1, 3, 0, 1, 0, 1, 0)",
         {"error: error in function 'DrawChipMap'.\n     argument #4 is 3; the binding holds one map row, so it must be 1 or less."}},
        {"DrawChipMap(0, 0, 1, 1, 1, 2, 0, 1, 0)",
         {"error: error in function 'DrawChipMap'.\n     argument #6 is 2; the binding holds one chip handle, so it must be 1 or less."}},
        {"DrawChipMap(2, 1, 0, 1, 1, 0, 0, 0, 2, 1, 0, 0)",
         {"error: error in function 'DrawChipMap'.\n     argument #1 is 2; the binding holds one map cell in a row, so it must be 1 or less."}},
        {"LoadDivGraph('x.png', 4, 2, 2, 8, 8, 0)",
         {"error: error in function 'LoadDivGraph'.\n     argument #2 is 4; the binding holds one handle, so it must be 1 or less."}},
        {"LoadReverseDivGraph('x.png', 2, 2, 1, 8, 8, 0)",
         {"error: error in function 'LoadReverseDivGraph'.\n     argument #2 is 2; the binding holds one handle, so it must be 1 or less."}},
        {"LoadDivBmpToGraph('x.png', 2, 2, 1, 8, 8, 0, 1, 0)",
         {"error: error in function 'LoadDivBmpToGraph'.\n     argument #2 is 2; the binding holds one handle, so it must be 1 or less."}},
        {"LoadDivGraphToResource(100001, 2, 2, 1, 8, 8, 0)",
         {"error: error in function 'LoadDivGraphToResource'.\n     argument #2 is 2; the binding holds one handle, so it must be 1 or less."}},
        {"LoadDivGraphToResource('A', 'PNG', 2, 2, 1, 8, 8, 0)",
         {"error: error in function 'LoadDivGraphToResource'.\n     argument #3 is 2; the binding holds one handle, so it must be 1 or less."}},
        {"DrawPrimitiveIndexed2D(nil, 1, 0, 2, 4, -1, 1)",
         {"error: error in function 'DrawPrimitiveIndexed2D'.\n     argument #4 is 2; the binding holds one index, so it must be 1 or less."}},
        {"DrawPrimitive2D(nil, 3, 4, -1, 1)",
         {"error: error in function 'DrawPrimitive2D'.\n     argument #2 is 3; the binding holds one vertex, so it must be 1 or less."}},
        {"DrawPrimitive2D(nil, 1, 4, -1, 1)",
         {"error: error in function 'DrawPrimitive2D'.\n     argument #1 is 'nil' with a count of 1; a record expected."}},
        {"DrawPolygonBase(nil, 1, 4, -1, 1)",
         {"error: error in function 'DrawPolygonBase'.\n     argument #1 is 'nil' with a count of 1; a record expected."}},
        {"DrawPolygon(nil, 1, -1, 1)",
         {"error: error in function 'DrawPolygon'.\n     argument #2 is 1; the binding holds no room for the three vertices of a polygon, so it must be 0 or less."}},
        {"DrawPixelSet(nil, 2)",
         {"error: error in function 'DrawPixelSet'.\n     argument #2 is 2; the binding holds one point, so it must be 1 or less."}},
        {"DrawPixelSet(nil, 1)",
         {"error: error in function 'DrawPixelSet'.\n     argument #1 is 'nil' with a count of 1; a record expected."}},
        {"DrawLineSet(nil, 1)",
         {"error: error in function 'DrawLineSet'.\n     argument #1 is 'nil' with a count of 1; a record expected."}},
        {"DrawPolygon3D(nil, 1, -1, 1)",
         {"error: error in function 'DrawPolygon3D'.\n     argument #2 is 1; the binding holds no room for the three vertices of a polygon, so it must be 0 or less."}},
        {"DrawPolygonIndexed3D(nil, 1, 0, 1, -1, 1)",
         {"error: error in function 'DrawPolygonIndexed3D'.\n     argument #4 is 1; the binding holds no room for the three indices of a polygon, so it must be 0 or less."}},
        {"DrawPrimitiveIndexed3D(nil, 2, 0, 1, 4, -1, 1)",
         {"error: error in function 'DrawPrimitiveIndexed3D'.\n     argument #2 is 2; the binding holds one vertex, so it must be 1 or less."}},
        {"DrawPrimitive3D(nil, 1, 4, -1, 1)",
         {"error: error in function 'DrawPrimitive3D'.\n     argument #1 is 'nil' with a count of 1; a record expected."}},
        {"DrawPolygon3DBase(nil, 2, 4, -1, 1)",
         {"error: error in function 'DrawPolygon3DBase'.\n     argument #2 is 2; the binding holds one vertex, so it must be 1 or less."}},
    };
    // The whole message is compared, so the argument number, the count and the wording in the
    // table must match the binding exactly.
    for (const Call& call : refused) EXPECT_EQ(Results(call.expression), call.results) << call.expression;

    // Counts of zero pass a nil record on with nothing to read.
    EXPECT_EQ(Results("DrawPixelSet(nil, 0), DrawLineSet(nil, 0)").size(), 2u);
}

TEST_F(ScriptTable, DividedLoadingOfOnePieceReturnsTheResultAndTheHandle)
{
    HMODULE module = LoadLibraryA("data3.dll");
    ASSERT_NE(module, nullptr) << "runtime folder";
    // The module must be set before the load, since the image id is looked up in it.
    SetResourceModule(module);
    // The id form: one piece of an image of the data library.
    auto first = Results("LoadDivGraphToResource(IDB_MESSAGEWAKU, 1, 1, 1, 8, 8, 0)");
    // An argument error would arrive as one text, so the size is tested before the first value is
    // taken as a load result.
    if (first.size() == 2 && first[0] == "-1") { // not in data3: try the other image libraries
        // The kit lets go of the module before it is freed, so it never holds the handle of an
        // unloaded library. The end of the test keeps the same order.
        SetResourceModule(nullptr);
        FreeLibrary(module);
        module = LoadLibraryA("data1.dll");
        SetResourceModule(module);
        first = Results("LoadDivGraphToResource(IDB_MESSAGEWAKU, 1, 1, 1, 8, 8, 0)");
    }
    // The handle is read from first[1] below, so a lone error text has to stop the test here.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "0");
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphSize(std::stoi(first[1]), &w, &h), 0);
    // The width is that of the requested 8 by 8 piece, not of the whole image.
    EXPECT_EQ(w, 8);

    // LoadGraphToResource: a number alone reaches the first registration (an
    // id); a number and a type text reach the second (a name, the number's text).
    EXPECT_GT(Number("LoadGraphToResource(IDB_MESSAGEWAKU)"), 0);
    // With a type text the number is passed on as its digits and looked up as a resource name.
    // Nothing is found under that name, so the load fails with -1.
    EXPECT_EQ(Number("LoadGraphToResource(IDB_MESSAGEWAKU, 'PNG')"), -1);
    SetResourceModule(nullptr);
    FreeLibrary(module);
}

// ColorKaiseki fills a record of the binding's own: a userdata relabelled as
// COLORDATA (here the standard output's file handle) is never written through.
TEST_F(ScriptTable, ColorKaisekiNeverWritesThroughAScriptsUserdata)
{
    // tolua.cast changes only the type label, and the userdata still holds the file pointer.
    // Filling it as a COLORDATA would overwrite the C library's stream.
    EXPECT_EQ(Results("ColorKaiseki(nil, tolua.cast(io.stdout, 'COLORDATA'))"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Results("ColorKaiseki(io.stdout, nil)"), (std::vector<std::string>{"0"}));
    // Writing an empty text prints nothing but still goes through the file handle, and io.type
    // says "file" only for an open one. Together they show that the handle survived both calls.
    EXPECT_EQ(Results("io.stdout:write(''), io.type(io.stdout)"), (std::vector<std::string>{"true", "file"}));
}

TEST_F(ScriptTable, StructureResultsAreFreshCopiesThatTheStateOwns)
{
    // The call passes no angle and still returns 0, so its argument is optional.
    EXPECT_EQ(Results("MV1SetLoadModelReMakeNormalSmoothingAngle()"), (std::vector<std::string>{"0"}));
    Run("SetLightDirection(GetLightDirection())");
    Run("a = GetLightDirection() b = GetLightDirection()");
    // rawequal compares the identity of the two userdata and runs no metamethod, so false means
    // that each call made its own object even though the light did not change between them.
    EXPECT_EQ(Results("rawequal(a, b), type(a), tolua.type(a)"),
              (std::vector<std::string>{"false", "userdata", "VECTOR"}));
    // Even the model handle -1 yields a MATRIX userdata and not nil.
    EXPECT_EQ(Results("tolua.type(GetLightDifColor()), tolua.type(MV1GetMatrix(-1))"),
              (std::vector<std::string>{"COLOR_F", "MATRIX"}));
    // Many results are collected with the state's collector (run under ASan
    // this shows new and delete matching).
    Run("for i = 1, 2000 do local v = GetLightPosition() local m = MV1GetMatrix(-1) local c = GetLightAmbColor() end "
        "collectgarbage('collect')");
}

} // namespace
