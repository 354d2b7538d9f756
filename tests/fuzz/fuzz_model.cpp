// A DirectX .x model on any bytes: the kit's reader refuses it or reads it,
// and neither may crash nor allocate what the file only claims. Each input is
// read twice: as it is, and with its normals made again and its identical
// vertices joined; every texture it names reads as one small picture.
#include <cstdint>
#include <cstring>

#include "DxLib.h"

namespace {

void Quiet(const char*) {}

// A 1 x 1 TGA, 32 bits a pixel.
const unsigned char kTexture[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 255, 255, 255, 255};

int Read(const char*, void** buffer, int* size, void*)
{
    char* bytes = new char[sizeof kTexture];
    std::memcpy(bytes, kTexture, sizeof kTexture);
    *buffer = bytes;
    *size = static_cast<int>(sizeof kTexture);
    return 0;
}

int Release(void* buffer, void*)
{
    delete[] static_cast<char*>(buffer);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (kit::SetDiagnosticHandler(Quiet), true);
    (void)quiet;
    if (size > (1u << 24)) return 0;
    for (int remake = 0; remake < 2; ++remake) {
        MV1SetLoadModelReMakeNormal(remake);
        MV1SetLoadModelPositionOptimize(remake);
        const int model = MV1LoadModelFromMem(data, static_cast<int>(size), Read, Release, nullptr);
        if (model > 0) MV1DeleteModel(model);
    }
    return 0;
}
