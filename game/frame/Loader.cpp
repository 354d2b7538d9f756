#include "frame/Loader.h"

int gLoadingPhase = 1;
int gLoadingFrameCount = 0;
int gAnimTileTextures[3][128] = {};
int gAnimTileModels[3][128] = {};
HANDLE gLoaderThread = nullptr;
