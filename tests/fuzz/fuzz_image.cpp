// The kit's picture decoder (PNG and TGA) on any bytes: decoded into a soft
// image and into a graph, or refused; never a read outside the input, never an
// allocation the input cannot justify.
#include <cstdint>

#include "DxLib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24)) return 0;
    const int bytes = static_cast<int>(size);
    const int soft = LoadSoftImageToMem(data, bytes);
    if (soft != -1) {
        int w = 0, h = 0;
        GetSoftImageSize(soft, &w, &h);
        int r, g, b, a;
        GetPixelSoftImage(soft, w - 1, h - 1, &r, &g, &b, &a);
        DeleteSoftImage(soft);
    }
    const int graph = CreateGraphFromMem(data, bytes);
    if (graph != -1) DeleteGraph(graph);
    return 0;
}
