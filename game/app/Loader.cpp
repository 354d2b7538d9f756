// The loader thread that builds every resource object and the title scene,
// the loading screen the main thread draws meanwhile, the join, the restore
// callback after lost graphics, and the animated map tiles.
#include "app/Loader.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "DxLib.h"
#include "app/MainLoop.h"
#include "app/TitleState.h"
#include "core/BaseState.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/Managers.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"
#include "core/Trace.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/Thread.h"

int gLoadingPhase = 1;
int gLoadingFrameCount = 0;
HANDLE gLoaderThread = nullptr;

namespace {

constexpr int kAnimFrames = 128;
constexpr int kAnimKinds = 3;
constexpr int kTileSize = 64;

struct AnimTileKind {
    int baseImage;
    int model;
};
constexpr AnimTileKind kAnimTileKinds[kAnimKinds] = {
    {IDB_MOVEMASU_IMG, 33287}, {IDB_ATTACKMASU_IMG, 33288}, {IDB_CHIRYOUMASU_IMG, 33293}};

// Logo sheet: cells of 300 x 100, 12 across; the logo runs for 241 loading frames.
constexpr int kLogoCellWidth = 300;
constexpr int kLogoCellHeight = 100;
constexpr int kLogoColumns = 12;
constexpr int kLogoLastFrame = 241;
constexpr int kLogoX = 170;
constexpr int kLogoY = 190;

void ClearAnimTiles()
{
    for (int k = 0; k < kAnimKinds; ++k) {
        for (int i = 0; i < kAnimFrames; ++i) {
            gAnimTileTextures[k][i] = 0;
            gAnimTileModels[k][i] = 0;
        }
    }
}

// Everything the loader builds, in order; throws on failure.
void LoadResources()
{
    CreateManagers(true, true);

    gSystemSettei = new SystemSettei();
    gSystemSettei->Load();
    const int rate = (2 - gSystemSettei->Value(SystemSettei::FPS)) * 30;
    gFps = rate == 0 ? 15 : rate;

    SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
    gSounds = new Sounds(gSystemSettei->Value(SystemSettei::SE_VOLUME));
    SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE);
    gBgm = new Sound();

    // The title scene runs its script's "Init" and looks for the suspend save here.
    gScene = new TitleState();

    ClearAnimTiles();
}

} // namespace

DWORD ResourceLoadingThread(LPVOID)
{
    try {
        LoadResources();
        return 0;
    } catch (...) {
        // Guarded methods have written their trail lines; the objects made so far stay.
        return 1;
    }
}

bool StartLoaderThread()
{
    gLoaderThread = CreateThread(nullptr, 0, ResourceLoadingThread, nullptr, 0, nullptr);
    return gLoaderThread != nullptr;
}

void DrawLoadingScreen()
{
    ++gLoadingFrameCount;
    if (gLoadingPhase == 1 && gLoadingFrameCount % 2 == 0) return;

    ClearDrawScreen();
    if (gLoadingPhase == 1 && gLogoGraph >= 0) {
        const int n = gLoadingFrameCount;
        DrawRectGraph(kLogoX, kLogoY, (n % kLogoColumns) * kLogoCellWidth, (n / kLogoColumns) * kLogoCellHeight,
                      kLogoCellWidth, kLogoCellHeight, gLogoGraph, FALSE, FALSE);
        trace::Line("logo " + std::to_string(n));
        if (n == kLogoLastFrame) gLoadingPhase = 3;
    } else {
        std::string caption = Translate("ロード中"_sj);
        caption.append(static_cast<std::size_t>((gLoopCount / 12) % 5), '.');
        DrawString(450, 450, caption.c_str(), GetColor(192, 192, 192));
    }
    ScreenFlip();
}

DWORD JoinLoaderThread()
{
    if (gLoaderThread == nullptr) return 0;
    for (;;) {
        const DWORD wait = WaitForSingleObject(gLoaderThread, 10);
        if (wait == WAIT_OBJECT_0) break;
        if (wait != WAIT_TIMEOUT) std::_Exit(1);
        // Keep the window answering; a quit request is dropped here (the loop sees it).
        ProcessMessage();
    }
    DWORD code = 1;
    if (!GetExitCodeThread(gLoaderThread, &code)) code = 1;
    CloseHandle(gLoaderThread);
    gLoaderThread = nullptr;
    return code;
}

int RestoreGraphCallback()
{
    if (gData1Module == nullptr) gData1Module = LoadLibraryA("data1.dll");
    BaseImgManager* managers[] = {gImgManager,    gTextImgManager,   gTextImgManager2, gTextImgManager3,
                                  gMapImgManager, gPersonImgManager, gThreeDImgManager};
    for (BaseImgManager* manager : managers) {
        if (manager != nullptr) manager->ReloadAll();
    }
    if (gScene != nullptr) gScene->OnRestoreGraph();
    ReleaseAnimTiles();
    Make3DTextures();
    return 0;
}

namespace {

// The frames of the animated tiles are cells of one screen image, each with a
// gutter of one pixel that repeats the cell's outermost rows and columns, so
// that a model sampling at a cell's edge sees what it would see at the edge of
// a picture of its own. One target and a few runs of draws from one picture
// each make all 384 frames at the cost of a handful of flushes.
constexpr int kCellPitch = kTileSize + 2;
constexpr int kSheetColumns = 31;
constexpr int kSheetRows = (kAnimFrames * kAnimKinds + kSheetColumns - 1) / kSheetColumns;

// The top left of a frame's cell inside the sheet (inside its gutter).
void CellOrigin(int frame, int kind, int& x, int& y)
{
    const int index = kind * kAnimFrames + frame;
    x = (index % kSheetColumns) * kCellPitch + 1;
    y = (index / kSheetColumns) * kCellPitch + 1;
}

// Draws the source rectangle stretched over the cell at (x, y) with
// transparency, and its outermost source rows and columns over the gutter.
void DrawCell(int x, int y, int sx, int sy, int sw, int sh, int graph)
{
    struct Span {
        int to0, to1, from, length;
    };
    const int tx = std::max(1, sw / kTileSize); // source pixels behind one cell pixel
    const int ty = std::max(1, sh / kTileSize);
    const Span across[3] = {
        {x - 1, x, sx, tx}, {x, x + kTileSize, sx, sw}, {x + kTileSize, x + kTileSize + 1, sx + sw - tx, tx}};
    const Span down[3] = {
        {y - 1, y, sy, ty}, {y, y + kTileSize, sy, sh}, {y + kTileSize, y + kTileSize + 1, sy + sh - ty, ty}};
    for (const Span& v : down) {
        for (const Span& h : across) {
            DrawRectExtendGraph(h.to0, v.to0, h.to1, v.to1, h.from, v.from, h.length, v.length, graph, TRUE);
        }
    }
}

// The second shimmer band of a frame: 64 further along, or 64 back.
int SecondShimmerOffset(int frame) { return frame + 64 <= 128 ? frame + 64 : frame - 64; }

// Draws every frame into the sheet: the kinds' base images stretched over
// their cells, then the shimmer at (i, i), then at the second offset. Cells do
// not overlap, so drawing layer by layer gives each cell what drawing it
// alone would.
void DrawAnimTileSheet(int sheet)
{
    SetDrawScreen(sheet);
    for (int kind = 0; kind < kAnimKinds; ++kind) {
        const int base = GeneralImage(kAnimTileKinds[kind].baseImage);
        int w = 0, h = 0;
        if (GetGraphSize(base, &w, &h) == -1) continue;
        for (int frame = 0; frame < kAnimFrames; ++frame) {
            int x = 0, y = 0;
            CellOrigin(frame, kind, x, y);
            DrawCell(x, y, 0, 0, w, h, base);
        }
    }
    const int shimmer = GeneralImage(IDB_TOUMEI_IMG);
    for (int pass = 0; pass < 2; ++pass) {
        for (int kind = 0; kind < kAnimKinds; ++kind) {
            for (int frame = 0; frame < kAnimFrames; ++frame) {
                const int at = pass == 0 ? frame : SecondShimmerOffset(frame);
                int x = 0, y = 0;
                CellOrigin(frame, kind, x, y);
                DrawCell(x, y, at, at, kTileSize, kTileSize, shimmer);
            }
        }
    }
    SetDrawScreen(DX_SCREEN_BACK);
}

} // namespace

// One frame of one kind: its picture (a cell of the sheet, or -1 without one)
// and its textured copy of the kind's model.
void MakeAnimTileFrame(int frame, int kind, int sheet)
{
    if (frame < 0 || frame >= kAnimFrames || kind < 0 || kind >= kAnimKinds) return;
    int x = 0, y = 0;
    CellOrigin(frame, kind, x, y);
    const int texture = sheet != -1 ? DerivationGraph(x, y, kTileSize, kTileSize, sheet) : -1;
    gAnimTileTextures[kind][frame] = texture;

    const int model = gThreeDImgManager != nullptr ? gThreeDImgManager->GetHandle(kAnimTileKinds[kind].model) : -1;
    const int copy = MV1DuplicateModel(model);
    gAnimTileModels[kind][frame] = copy;
    MV1SetRotationXYZ(copy, VGet(static_cast<float>(-pi / 2), 0.0f, 0.0f));
    MV1SetScale(copy, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f));
    MV1SetTextureGraphHandle(copy, 0, texture, FALSE);
}

void Make3DTextures()
{
    if (gAnimTileTextures[0][0] != 0) return;
    const int sheet = MakeScreen(kSheetColumns * kCellPitch, kSheetRows * kCellPitch, FALSE);
    if (sheet != -1) DrawAnimTileSheet(sheet);
    for (int i = 0; i < kAnimFrames; ++i) {
        for (int kind = 0; kind < kAnimKinds; ++kind) MakeAnimTileFrame(i, kind, sheet);
    }
    // The frames keep the sheet's picture alive; its own handle is not needed.
    if (sheet != -1) DeleteGraph(sheet);
}

void ReleaseAnimTiles()
{
    for (int i = 0; i < kAnimFrames; ++i) {
        for (int k = 0; k < kAnimKinds; ++k) {
            if (gAnimTileTextures[k][i] != 0) DeleteGraph(gAnimTileTextures[k][i]);
            gAnimTileTextures[k][i] = 0;
        }
    }
    for (int i = 0; i < kAnimFrames; ++i) {
        for (int k = 0; k < kAnimKinds; ++k) {
            if (gAnimTileModels[k][i] != 0) MV1DeleteModel(gAnimTileModels[k][i]);
            gAnimTileModels[k][i] = 0;
        }
    }
}
