// The camera, lights and the 3D drawing families: pictures and billboards,
// lines, lit solids and primitives from vertex records.
#include "Kit3DFixture.h"

namespace kit3dtest {

namespace {

// A square facing the default camera (normal toward it), lit white vertices.
void Square(VERTEX3D (&v)[6], float cx, float cy, float half, float z = 0.0f)
{
    const float xs[6] = {-1, -1, 1, -1, 1, 1}, ys[6] = {-1, 1, 1, -1, 1, -1};
    for (int i = 0; i < 6; ++i) {
        v[i] = VERTEX3D{};
        v[i].pos = VGet(cx + xs[i] * half, cy + ys[i] * half, z);
        v[i].norm = VGet(0, 0, -1);
        v[i].dif = GetColorU8(255, 255, 255, 255);
        v[i].spc = GetColorU8(0, 0, 0, 0);
        v[i].u = (xs[i] + 1) / 2;
        v[i].v = (1 - ys[i]) / 2;
    }
}

} // namespace

TEST_F(Kit3DTest, DefaultCameraLinesUpWithTheScreen)
{
    // World (x, y, 0) shows at screen (x, 480 - y); one unit a pixel.
    const VECTOR points[] = {{320, 240, 0}, {0, 480, 0}, {100, 380, 0}, {639, 1, 0}};
    for (const VECTOR& p : points) {
        VECTOR s = ConvWorldPosToScreenPos(p);
        EXPECT_NEAR(s.x, p.x, 0.01f);
        EXPECT_NEAR(s.y, 480.0f - p.y, 0.01f);
    }
    int graph = MakeScreen(64, 32, FALSE);
    SetDrawScreen(graph);
    DrawBox(0, 0, 32, 32, GetColor(255, 0, 0), TRUE);
    DrawBox(32, 0, 64, 32, GetColor(0, 0, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(DrawGraph3D(320, 240, 0, graph, FALSE), 0); // centred, at its own size
    Read();
    EXPECT_EQ(At(290, 225), kRed);
    EXPECT_EQ(At(350, 254), kBlue);
    EXPECT_EQ(At(286, 240), kBlack);
    EXPECT_EQ(At(320, 222), kBlack);

    // A 3D line on the screen's row 100.
    ClearDrawScreen();
    EXPECT_EQ(DrawLine3D(VGet(100, 380, 0), VGet(540, 380, 0), GetColor(0, 255, 0)), 0);
    Read();
    EXPECT_TRUE(At(320, 100) == kGreen || At(320, 99) == kGreen);
    EXPECT_EQ(At(320, 110), kBlack);
    EXPECT_EQ(At(50, 100), kBlack);

    // A new draw screen puts a moved camera back to its default.
    SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -100), VGet(0, 0, 0));
    SetDrawScreen(DX_SCREEN_BACK);
    VECTOR s = ConvWorldPosToScreenPos(VGet(320, 240, 0));
    EXPECT_NEAR(s.x, 320.0f, 0.01f);
    EXPECT_NEAR(s.y, 240.0f, 0.01f);
}

TEST_F(Kit3DTest, CameraFormsAndProjections)
{
    // Position and angles: looking along +z from the front, as the default does.
    ASSERT_EQ(SetCameraPositionAndAngle(VGet(320, 240, -415.6922f), 0, 0, 0), 0);
    VECTOR s = ConvWorldPosToScreenPos(VGet(100, 380, 0));
    EXPECT_NEAR(s.x, 100.0f, 0.05f);
    EXPECT_NEAR(s.y, 100.0f, 0.05f);
    // Turned right a quarter: what lay to the right is now straight ahead.
    SetCameraPositionAndAngle(VGet(0, 0, 0), 0, DX_PI_F / 2, 0);
    s = ConvWorldPosToScreenPos(VGet(100, 0, 0));
    EXPECT_NEAR(s.x, 320.0f, 0.05f);
    EXPECT_NEAR(s.y, 240.0f, 0.05f);
    // A view matrix given outright.
    SetCameraPositionAndTarget_UpVecY(VGet(5, 6, 7), VGet(5, 6, 100));
    MATRIX view = GetCameraViewMatrix();
    SetDrawScreen(DX_SCREEN_BACK);
    SetCameraViewMatrix(view);
    EXPECT_NEAR(GetCameraPosition().z, 7.0f, 1e-3f);
    // The screen centre moves the picture.
    SetDrawScreen(DX_SCREEN_BACK);
    SetCameraScreenCenter(100, 50);
    s = ConvWorldPosToScreenPos(VGet(320, 240, 0));
    EXPECT_NEAR(s.x, 100.0f, 0.05f);
    EXPECT_NEAR(s.y, 50.0f, 0.05f);
    // Orthographic: the same size at any depth; the height of the view in units.
    SetDrawScreen(DX_SCREEN_BACK);
    SetupCamera_Ortho(240.0f);
    VECTOR nearPoint = ConvWorldPosToScreenPos(VGet(330, 240, 0));
    VECTOR farPoint = ConvWorldPosToScreenPos(VGet(330, 240, 500));
    EXPECT_NEAR(nearPoint.x, 340.0f, 0.05f);
    EXPECT_NEAR(farPoint.x, 340.0f, 0.05f);
    // A projection matrix given outright is used as it is.
    MATRIX proj = GetCameraProjectionMatrix();
    SetDrawScreen(DX_SCREEN_BACK);
    SetupCamera_ProjectionMatrix(proj);
    EXPECT_NEAR(ConvWorldPosToScreenPos(VGet(330, 240, 500)).x, 340.0f, 0.05f);
    // Dot aspect widens the picture.
    SetDrawScreen(DX_SCREEN_BACK);
    SetCameraDotAspect(2.0f);
    EXPECT_NEAR(ConvWorldPosToScreenPos(VGet(330, 240, 0)).x, 325.0f, 0.05f);

    // Refused settings change nothing; SetDefTransformMatrix brings the default back.
    EXPECT_EQ(SetDefTransformMatrix(), 0);
    EXPECT_EQ(SetCameraNearFar(100, 10), -1);
    EXPECT_EQ(SetCameraNearFar(0, 10), -1);
    EXPECT_EQ(SetupCamera_Perspective(0.0f), -1);
    EXPECT_EQ(SetupCamera_Ortho(-1.0f), -1);
    EXPECT_EQ(SetCameraPositionAndTarget_UpVecY(VGet(1, 1, 1), VGet(1, 1, 1)), -1);
    EXPECT_EQ(SetCameraDotAspect(0.0f), -1);
    s = ConvWorldPosToScreenPos(VGet(320, 240, 0));
    EXPECT_NEAR(s.x, 320.0f, 0.05f);
}

TEST_F(Kit3DTest, LightColourAndKindDecideTheLitPixel)
{
    VERTEX3D v[6];
    Square(v, 320, 240, 40);
    SetLightAmbColor(GetColorF(0, 0, 0, 0));
    ChangeLightTypeDir(VGet(0, 0, 1)); // from the camera onto the square
    // Lighting is worked out at the vertices, so point and spot lights stand
    // far off, where every corner of the square sees them alike.
    struct Case {
        const char* what;
        std::function<void()> set;
        Rgb expected;
    };
    const Case cases[] = {
        {"white light", [] {}, {255, 255, 255}},
        {"red light", [] { SetLightDifColor(GetColorF(1, 0, 0, 1)); }, {255, 0, 0}},
        {"half green", [] { SetLightDifColor(GetColorF(0, 0.5f, 0, 1)); }, {0, 128, 0}},
        {"from behind", [] { SetLightDirection(VGet(0, 0, -1)); }, {0, 0, 0}},
        {"ambient only",
         [] {
             SetLightDirection(VGet(0, 0, -1));
             SetLightAmbColor(GetColorF(0, 0, 1, 1));
         },
         {0, 0, 255}},
        {"global ambient",
         [] {
             SetLightEnable(FALSE);
             SetGlobalAmbientLight(GetColorF(0.5f, 0.5f, 0.5f, 1));
         },
         {128, 128, 128}},
        {"lighting off",
         [] {
             SetLightDifColor(GetColorF(1, 0, 0, 1));
             SetUseLighting(FALSE);
         },
         {255, 255, 255}},
        {"point light in range", [] { ChangeLightTypePoint(VGet(320, 240, -1000), 2000, 1, 0, 0); }, {255, 255, 255}},
        {"point light out of range", [] { ChangeLightTypePoint(VGet(320, 240, -1000), 500, 1, 0, 0); }, {0, 0, 0}},
        {"point light attenuated",
         [] { ChangeLightTypePoint(VGet(320, 240, -1000), 2000, 0, 0.002f, 0); },
         {128, 128, 128}},
        {"spot on it",
         [] { ChangeLightTypeSpot(VGet(320, 240, -1000), VGet(0, 0, 1), 1.0f, 0.5f, 2000, 1, 0, 0); },
         {255, 255, 255}},
        {"spot aside",
         [] { ChangeLightTypeSpot(VGet(320, 240, -1000), VGet(0, 1, 0), 1.0f, 0.5f, 2000, 1, 0, 0); },
         {0, 0, 0}},
        {"material colour",
         [] {
             SetMaterialUseVertDifColor(FALSE);
             SetMaterialParam(MATERIALPARAM{{0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0});
         },
         {0, 255, 0}},
        {"emissive",
         [] {
             SetLightEnable(FALSE);
             SetMaterialParam(MATERIALPARAM{{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 1, 1}, 0});
         },
         {255, 0, 255}},
    };
    for (const Case& c : cases) {
        Restart();
        SetLightAmbColor(GetColorF(0, 0, 0, 0));
        ChangeLightTypeDir(VGet(0, 0, 1));
        c.set();
        EXPECT_EQ(DrawPolygon3D(v, 2, -1, FALSE), 0) << c.what;
        Read();
        EXPECT_TRUE(Near(At(320, 240), c.expected, 3)) << c.what << ": " << At(320, 240);
    }
}

TEST_F(Kit3DTest, LightHandlesAddTheirLight)
{
    VERTEX3D v[6];
    Square(v, 320, 240, 40);
    SetLightEnable(FALSE);
    int red = CreateDirLightHandle(VGet(0, 0, 1));
    int blue = CreatePointLightHandle(VGet(320, 240, -1000), 2000, 1, 0, 0);
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    for (int h : {red, blue}) SetLightAmbColorHandle(h, GetColorF(0, 0, 0, 0));
    SetLightDifColorHandle(red, GetColorF(1, 0, 0, 1));
    SetLightDifColorHandle(blue, GetColorF(0, 0, 1, 1));
    DrawPolygon3D(v, 2, -1, FALSE);
    Read();
    EXPECT_TRUE(Near(At(320, 240), (Rgb{255, 0, 255}), 3)) << At(320, 240);

    ClearDrawScreen();
    SetLightEnableHandle(blue, FALSE);
    DrawPolygon3D(v, 2, -1, FALSE);
    Read();
    EXPECT_TRUE(Near(At(320, 240), kRed, 3)) << At(320, 240);

    // Getters read back what was set; reference results fill every place.
    EXPECT_EQ(GetLightTypeHandle(blue), DX_LIGHTTYPE_POINT);
    EXPECT_EQ(GetLightEnableHandle(blue), FALSE);
    EXPECT_EQ(GetLightDifColorHandle(red).r, 1.0f);
    EXPECT_EQ(GetLightPositionHandle(blue).z, -1000.0f);
    float range = 0, a0 = 0, a1 = 0, a2 = 0, out = 0, in = 0;
    EXPECT_EQ(GetLightRangeAttenHandle(blue, &range, &a0, &a1, &a2), 0);
    EXPECT_EQ(range, 2000.0f);
    EXPECT_EQ(a0, 1.0f);
    EXPECT_EQ(SetLightAngleHandle(red, 0.8f, 0.4f), 0);
    EXPECT_EQ(GetLightAngleHandle(red, &out, &in), 0);
    EXPECT_FLOAT_EQ(out, 0.8f);
    EXPECT_FLOAT_EQ(in, 0.4f);
    EXPECT_EQ(SetLightTypeHandle(red, DX_LIGHTTYPE_SPOT), 0);
    EXPECT_EQ(SetLightTypeHandle(red, 9), -1);
    EXPECT_EQ(GetLightType(), DX_LIGHTTYPE_DIRECTIONAL);
    EXPECT_EQ(GetLightRangeAtten(&range, &a0, &a1, &a2), 0);

    // Deleted handles are refused; deleting all keeps the default light.
    EXPECT_EQ(DeleteLightHandle(red), 0);
    EXPECT_EQ(DeleteLightHandle(red), -1);
    EXPECT_EQ(SetLightDifColorHandle(red, GetColorF(1, 1, 1, 1)), -1);
    EXPECT_EQ(GetLightDifColorHandle(red).r, -1.0f);
    int again = CreateDirLightHandle(VGet(0, 0, 1));
    EXPECT_NE(again, red);
    EXPECT_EQ(DeleteLightHandleAll(), 0);
    EXPECT_EQ(GetLightEnableHandle(blue), -1);
    EXPECT_EQ(GetLightEnable(), FALSE);
    EXPECT_EQ(SetLightEnable(TRUE), 0);
    EXPECT_EQ(CreateDirLightHandle(VGet(0, 0, 0)), -1); // no direction
}

TEST_F(Kit3DTest, BillboardsFaceTheCameraAndKeepTheirAnchor)
{
    int graph = MakeScreen(64, 32, FALSE);
    SetDrawScreen(graph);
    DrawBox(0, 0, 32, 32, GetColor(255, 0, 0), TRUE);
    DrawBox(32, 0, 64, 32, GetColor(0, 0, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    // Width 128: height 64 by the picture's proportions, anchored at its top left.
    EXPECT_EQ(DrawBillboard3D(VGet(320, 240, 0), 0.0f, 0.0f, 128.0f, 0.0f, graph, FALSE), 0);
    Read();
    EXPECT_EQ(At(322, 242), kRed);
    EXPECT_EQ(At(445, 300), kBlue);
    EXPECT_EQ(At(318, 250), kBlack);
    EXPECT_EQ(At(330, 306), kBlack);

    // Mirrored left-right.
    ClearDrawScreen();
    DrawBillboard3D(VGet(320, 240, 0), 0.5f, 0.5f, 64.0f, 0.0f, graph, FALSE, TRUE);
    Read();
    EXPECT_EQ(At(300, 240), kBlue);
    EXPECT_EQ(At(340, 240), kRed);

    // Under the map's camera, on the ground plane: upright on the screen.
    ClearDrawScreen();
    MapCamera();
    DrawBillboard3D(VGet(320, 0, 240), 0.5f, 0.5f, 64.0f, 0.0f, graph, FALSE);
    Read();
    EXPECT_EQ(At(300, 240), kRed);
    EXPECT_EQ(At(340, 240), kBlue);

    // Corners given outright (x right, y up): the gauge form.
    ClearDrawScreen();
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(DrawModiBillboard3D(VGet(320, 240, 0), -15, 2, 15, 2, 15, -2, -15, -2, graph, FALSE), 0);
    Read();
    EXPECT_EQ(At(310, 240), kRed);
    EXPECT_EQ(At(330, 240), kBlue);
    EXPECT_EQ(At(320, 236), kBlack);

    // Transparency and blending as in 2D.
    int clear = MakeScreen(16, 16, TRUE);
    ClearDrawScreen();
    EXPECT_EQ(DrawExtendGraph3D(320, 240, 0, 2.0, 2.0, clear, TRUE), 0);
    Read();
    EXPECT_EQ(At(320, 240), kBlack);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawRotaGraph3D(320, 240, 0, 1.0, 0.0, graph, FALSE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    Read();
    EXPECT_TRUE(Near(At(300, 240), (Rgb{128, 0, 0}), 2)) << At(300, 240);
    EXPECT_EQ(DrawRota2Graph3D(320, 240, 0, 0, 0, 1.0, 1.0, 0.0, graph, FALSE), 0);
    EXPECT_EQ(DrawBillboard3D(VGet(0, 0, 0), 0.5f, 0.5f, 10.0f, 0.0f, -1, FALSE), -1);
    EXPECT_EQ(DrawGraph3D(0, 0, 0, 987654, FALSE), -1);
}

TEST_F(Kit3DTest, SolidsShowTheirLitFrontFaces)
{
    // A light from the camera: a front face toward it is bright; a face
    // turned away (what wrong winding would show) is dark.
    SetLightAmbColor(GetColorF(0, 0, 0, 0));
    ChangeLightTypeDir(VGet(0, 0, 1));
    SetUseZBuffer3D(TRUE);
    SetWriteZBuffer3D(TRUE);
    struct Case {
        const char* what;
        std::function<int()> draw;
    };
    const Case cases[] = {
        {"sphere", [] { return DrawSphere3D(VGet(320, 240, 0), 60, 16, GetColor(255, 0, 0), 0, TRUE); }},
        {"cube", [] { return DrawCube3D(VGet(260, 180, -60), VGet(380, 300, 60), GetColor(255, 0, 0), 0, TRUE); }},
        {"capsule",
         [] { return DrawCapsule3D(VGet(260, 240, 0), VGet(380, 240, 0), 40, 12, GetColor(255, 0, 0), 0, TRUE); }},
        {"cone, base first",
         [] { return DrawCone3D(VGet(320, 240, 40), VGet(320, 240, -80), 60, 16, GetColor(255, 0, 0), 0, TRUE); }},
    };
    for (const Case& c : cases) {
        ClearDrawScreen();
        EXPECT_EQ(c.draw(), 0) << c.what;
        Read();
        EXPECT_GT(At(320, 240).r, 200) << c.what << ": " << At(320, 240);
        EXPECT_EQ(At(320, 240).g, 0) << c.what;
        EXPECT_EQ(At(20, 20), kBlack) << c.what;
    }
    // Wire frames leave the middle of a face clear.
    ClearDrawScreen();
    DrawCube3D(VGet(260, 180, -60), VGet(380, 300, 60), GetColor(255, 0, 0), 0, FALSE);
    Read();
    EXPECT_EQ(At(300, 230), kBlack);
    EXPECT_EQ(DrawSphere3D(VGet(0, 0, 0), -1.0f, 8, 0, 0, TRUE), -1);

    // Flat triangles: filled, and outlined.
    ClearDrawScreen();
    EXPECT_EQ(DrawTriangle3D(VGet(300, 300, 0), VGet(340, 300, 0), VGet(320, 200, 0), GetColor(0, 255, 0), TRUE), 0);
    Read();
    EXPECT_EQ(At(320, 220), kGreen);
    ClearDrawScreen();
    DrawTriangle3D(VGet(300, 300, 0), VGet(340, 300, 0), VGet(320, 200, 0), GetColor(0, 255, 0), FALSE);
    Read();
    EXPECT_EQ(At(320, 220), kBlack);
}

TEST_F(Kit3DTest, PrimitivesReadExactlyTheirRuns)
{
    VERTEX3D v[6];
    Square(v, 320, 240, 40);
    SetUseLighting(FALSE);
    int graph = MakeScreen(8, 8, FALSE);
    SetDrawScreen(graph);
    DrawBox(0, 0, 8, 8, GetColor(0, 0, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    SetUseLighting(FALSE); // a new draw screen resets the camera, not the lights

    EXPECT_EQ(DrawPrimitive3D(v, 6, DX_PRIMTYPE_TRIANGLELIST, graph, FALSE), 0);
    Read();
    EXPECT_EQ(At(320, 240), kBlue);

    // Indexed: one square from four corners; an index past the vertices draws nothing.
    VERTEX3D corners[4] = {v[0], v[1], v[2], v[5]};
    const unsigned short idx16[6] = {0, 1, 2, 0, 2, 3};
    const int idx32[6] = {0, 1, 2, 0, 2, 3};
    const int bad[6] = {0, 1, 2, 0, 2, 4};
    const int negative[3] = {0, -1, 2};
    ClearDrawScreen();
    EXPECT_EQ(DrawPrimitiveIndexed3D(corners, 4, idx16, 6, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), 0);
    EXPECT_EQ(DrawPolygonIndexed3D(corners, 4, idx32, 2, -1, FALSE), 0);
    Read();
    EXPECT_EQ(At(320, 240), (Rgb{255, 255, 255}));
    EXPECT_EQ(DrawPrimitiveIndexed3D(corners, 4, bad, 6, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), -1);
    EXPECT_EQ(DrawPolygonIndexed3D(corners, 4, negative, 1, -1, FALSE), -1);

    // Counts that make no whole primitive, unknown kinds, null runs.
    EXPECT_EQ(DrawPrimitive3D(v, 1, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), -1);
    EXPECT_EQ(DrawPrimitive3D(v, 1, DX_PRIMTYPE_LINELIST, -1, FALSE), -1);
    EXPECT_EQ(DrawPrimitive3D(v, 1, DX_PRIMTYPE_POINTLIST, -1, FALSE), 0);
    EXPECT_EQ(DrawPrimitive3D(v, 3, 42, -1, FALSE), -1);
    EXPECT_EQ(DrawPrimitive3D(nullptr, 3, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), -1);
    EXPECT_EQ(DrawPolygon3D(v, 0, -1, FALSE), -1);
    EXPECT_EQ(DrawPrimitive3D(v, 6, DX_PRIMTYPE_TRIANGLELIST, 123456, FALSE), -1); // bad graph

    // Strips and fans cover the same square.
    VERTEX3D strip[4] = {corners[0], corners[1], corners[3], corners[2]};
    ClearDrawScreen();
    EXPECT_EQ(DrawPrimitive3D(strip, 4, DX_PRIMTYPE_TRIANGLESTRIP, -1, FALSE), 0);
    Read();
    EXPECT_EQ(At(300, 260), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(340, 220), (Rgb{255, 255, 255}));

    // The older record: never lit, its colour as given.
    VERTEX_3D old[3];
    const VECTOR pts[3] = {{300, 200, 0}, {320, 300, 0}, {340, 200, 0}};
    for (int i = 0; i < 3; ++i) old[i] = VERTEX_3D{pts[i], 0, 255, 0, 255, 0.0f, 0.0f};
    SetUseLighting(TRUE);
    ClearDrawScreen();
    EXPECT_EQ(DrawPolygon3D(old, 1, -1, FALSE), 0);
    EXPECT_EQ(DrawPolygon3DBase(old, 3, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), 0);
    Read();
    EXPECT_EQ(At(320, 230), kGreen);
}

} // namespace kit3dtest
