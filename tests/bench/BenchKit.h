// The kit of a game benchmark: SDL's offscreen driver in the runtime folder,
// with its data libraries loaded, drawing to the back buffer.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

#include "core/Globals.h"

namespace benchkit {

// llvmpipe's threads as the environment says, else `lpThreads`. True when
// the kit runs and data3.dll loaded.
inline bool Open(const char* lpThreads)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", lpThreads, 0);
    setenv("TAVRIN_HEADLESS", "1", 0);
    std::filesystem::current_path(TAVRIN_RUN_DIR);
    kit::test::Reset();
    gData3Module = LoadLibraryA("data3.dll");
    gData1Module = LoadLibraryA("data1.dll");
    gData2Module = LoadLibraryA("data2.dll");
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    const bool ok = gData3Module != nullptr && DxLib_Init() == 0;
    if (ok) SetDrawScreen(DX_SCREEN_BACK);
    return ok;
}

inline void Close()
{
    kit::test::Reset();
    for (HMODULE* m : {&gData3Module, &gData1Module, &gData2Module}) {
        if (*m != nullptr) FreeLibrary(*m);
        *m = nullptr;
    }
}

} // namespace benchkit
