// A DirectX .x model on any bytes: the kit's pre-scan refuses it or the
// importer reads it; neither may crash nor allocate what the file only claims.
#include <cstdint>

#include "DxLib.h"

namespace {
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (kit::SetDiagnosticHandler(Quiet), true);
    (void)quiet;
    if (size > (1u << 24)) return 0;
    const int model = MV1LoadModelFromMem(data, static_cast<int>(size), nullptr, nullptr, nullptr);
    if (model > 0) MV1DeleteModel(model);
    return 0;
}
