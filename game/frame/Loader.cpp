// The loader thread that builds every resource object and the title scene,
// the loading screen the main thread draws meanwhile, the join, the restore
// callback after lost graphics, and the animated map tiles.
#include "frame/Loader.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "DxLib.h"
#include "frame/BaseState.h"
#include "frame/Globals.h"
#include "frame/ImgManager.h"
#include "frame/Localization.h"
#include "frame/MainLoop.h"
#include "frame/Sound.h"
#include "frame/SystemSettei.h"
#include "frame/TextData.h"
#include "frame/TitleState.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/Thread.h"

// Stays 1 while the logo plays; DrawLoadingScreen sets 3 at the last logo frame, and with any
// value but 1 it draws the caption on every call.
int gLoadingPhase = 1;
int gLoadingFrameCount = 0;
// Indexed by kind, then frame; 0 marks an empty slot, which ReleaseAnimTiles skips and
// Make3DTextures reads as not built yet.
int gAnimTileTextures[3][128] = {};
int gAnimTileModels[3][128] = {};
HANDLE gLoaderThread = nullptr;

namespace {

constexpr int kAnimFrames = 128;
constexpr int kAnimKinds = 3;
constexpr int kTileSize = 64;
constexpr int kShimmerImage = 100041;

struct AnimTileKind {
    int baseImage;
    int model;
};
constexpr AnimTileKind kAnimTileKinds[kAnimKinds] = {{100007, 33287}, {100008, 33288}, {100079, 33293}};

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

int ImageHandle(int id)
{
    return gImgManager != nullptr ? gImgManager->GetHandle(id) : -1;
}

// Everything the loader builds, in order; throws on failure.
void LoadResources()
{
    // Each global is set as soon as its object exists, so a throw part-way leaves the later ones
    // unset; ImageHandle and RestoreGraphCallback therefore test for null.
    gImgManager = new ImgManager();
    gPersonImgManager = new PersonImgManager();

    gMapImgManager = new MapImgManager();
    gMapImgManager->Load();
    gThreeDImgManager = new ThreeDImgManager();
    gThreeDImgManager->Load();

    gTextData = new TextData(gTextListBase);
    gTextData2 = new TextData(gTextListBase + 1);
    gTextData3 = new TextData(gTextListBase + 2);

    gTextDataList = new std::vector<TextData*>();
    gTextDataList->push_back(new TextData(10099));
    gTextDataList->push_back(new TextData(10098));

    gTextImgManager = new TextImgManager(0);
    gTextImgManager->Load();
    gTextImgManager2 = new TextImgManager(1);
    gTextImgManager2->Load();
    gTextImgManager3 = new TextImgManager(2);
    gTextImgManager3->Load();

    gSystemSettei = new SystemSettei();
    gSystemSettei->Load();
    // Setting 0 gives 60 frames a second, 1 gives 30, and 2 gives a rate of 0, which becomes 15.
    const int rate = (2 - gSystemSettei->Value(SystemSettei::FPS)) * 30;
    gFps = rate == 0 ? 15 : rate;

    // This DxLib setting applies to sounds loaded after it, so each call must come before its
    // object: effects are held uncompressed in memory, music is read from its file during play.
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
    // An exception leaving a thread function would end the process, so a failure goes out as exit
    // code 1, which JoinLoaderThread hands to its caller.
    try {
        LoadResources();
        return 0;
    } catch (...) {
        // Guarded methods have written their trail lines; the objects made so far stay.
        return 1;
    }
}

// The caller must check for false: with no thread made, JoinLoaderThread finds a null handle and
// returns 0, the same value as a successful load.
bool StartLoaderThread()
{
    gLoaderThread = CreateThread(nullptr, 0, ResourceLoadingThread, nullptr, 0, nullptr);
    return gLoaderThread != nullptr;
}

void DrawLoadingScreen()
{
    ++gLoadingFrameCount;
    // In the logo phase even counts draw nothing and leave the last picture up, so only odd frames
    // appear; the closing frame, 241, is odd and is therefore reached.
    if (gLoadingPhase == 1 && gLoadingFrameCount % 2 == 0) return;

    ClearDrawScreen();
    if (gLoadingPhase == 1 && gLogoGraph >= 0) {
        const int n = gLoadingFrameCount;
        // Frame 25 is column 1, row 2, so its cell is read from (300, 200).
        DrawRectGraph(kLogoX, kLogoY, (n % kLogoColumns) * kLogoCellWidth, (n / kLogoColumns) * kLogoCellHeight,
                      kLogoCellWidth, kLogoCellHeight, gLogoGraph, FALSE, FALSE);
        if (n == kLogoLastFrame) gLoadingPhase = 3;
    } else {
        std::string caption = Translate("ロード中"_sj);
        // Zero to four dots, changing every 12 loops: a loop count of 30 shows two.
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
    // Cleared so that a second call returns 0 at once instead of waiting on a closed handle.
    gLoaderThread = nullptr;
    return code;
}

int RestoreGraphCallback()
{
    if (gData1Module == nullptr) gData1Module = LoadLibraryA("data1.dll");
    // The managers reload before the tiles because the tiles are built from their images and
    // models; a manager is null when the loader has not reached it.
    BaseImgManager* managers[] = {gImgManager,    gTextImgManager,   gTextImgManager2, gTextImgManager3,
                                  gMapImgManager, gPersonImgManager, gThreeDImgManager};
    for (BaseImgManager* manager : managers) {
        if (manager != nullptr) manager->ReloadAll();
    }
    if (gScene != nullptr) gScene->OnRestoreGraph();
    // Without this release Make3DTextures would find its first slot filled and return, keeping the
    // lost textures.
    ReleaseAnimTiles();
    Make3DTextures();
    return 0;
}

void MakeAnimTileFrame(int frame, int kind)
{
    if (frame < 0 || frame >= kAnimFrames || kind < 0 || kind >= kAnimKinds) return;
    const AnimTileKind& tile = kAnimTileKinds[kind];
    const int model = gThreeDImgManager != nullptr ? gThreeDImgManager->GetHandle(tile.model) : -1;

    const int screen = MakeScreen(kTileSize, kTileSize, FALSE);
    gAnimTileTextures[kind][frame] = screen;
    SetDrawScreen(screen);
    DrawExtendGraph(0, 0, kTileSize, kTileSize, ImageHandle(tile.baseImage), TRUE);
    const int shimmer = ImageHandle(kShimmerImage);
    // The second shimmer layer lies half a cycle away: frame 10 reads from 10 and 74, frame 100
    // from 100 and 36.
    const int second = frame + 64 <= 128 ? frame + 64 : frame - 64;
    DrawRectExtendGraph(0, 0, kTileSize, kTileSize, frame, frame, kTileSize, kTileSize, shimmer, TRUE);
    DrawRectExtendGraph(0, 0, kTileSize, kTileSize, second, second, kTileSize, kTileSize, shimmer, TRUE);
    // Without this, later drawing would keep going into the tile's texture.
    SetDrawScreen(DX_SCREEN_BACK);

    // The texture is set on the model, so each frame needs a copy of its own.
    const int copy = MV1DuplicateModel(model);
    gAnimTileModels[kind][frame] = copy;
    MV1SetRotationXYZ(copy, VGet(static_cast<float>(-pi / 2), 0.0f, 0.0f));
    MV1SetScale(copy, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f));
    MV1SetTextureGraphHandle(copy, 0, screen, FALSE);
}

void Make3DTextures()
{
    // The first slot stands for the whole set.
    if (gAnimTileTextures[0][0] != 0) return;
    for (int i = 0; i < kAnimFrames; ++i) {
        MakeAnimTileFrame(i, 0);
        MakeAnimTileFrame(i, 1);
        MakeAnimTileFrame(i, 2);
    }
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
