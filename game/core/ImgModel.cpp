// 3D models by resource id: the model unit, its manager, the handles of the
// animated tiles, and the texture callbacks of the kit's model loader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "DxLib.h"
#include "Exlorn.h"
#include "win32/Resource.h"
#include "win32/System.h"

#include "core/Globals.h"
#include "core/ImgManager.h"

int gAnimTileTextures[3][128] = {};
int gAnimTileModels[3][128] = {};

namespace {

// The model id LoadModelFromResource is reading on this thread (0 for none),
// for the lines of the trail that its reading leaves.
thread_local int tModelBeingLoaded = 0;

void Trail(const std::string& line)
{
    CExlorn log;
    log.WriteLog(line);
}

// A file name as a trail line may show it: one line, of readable length.
std::string Printable(const char* text)
{
    std::string shown(text, std::min<std::size_t>(std::strlen(text), 200));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

// Loads model id with data3 as the kit's resource module, then once more with
// data1 when that load failed.
int LoadTileModel(int id)
{
    SetResourceModule(gData3Module);
    int handle = LoadModelFromResource(id, "X");
    SetResourceModule(nullptr);
    if (handle == -1) {
        SetResourceModule(gData1Module);
        handle = LoadModelFromResource(id, "X");
        SetResourceModule(nullptr);
    }
    return handle;
}

// A map model is drawn as a flat tile: turned onto the ground, 64 pixels a
// side, drawn over whatever is there.
void SetUpFlatTile(int handle)
{
    if (handle <= 0) return;
    MV1SetRotationXYZ(handle, VGet(static_cast<float>(-3.14159265358979323846 / 2.0), 0.0f, 0.0f));
    MV1SetScale(handle, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f));
    MV1SetUseZBuffer(handle, FALSE);
    MV1SetWriteZBuffer(handle, FALSE);
}

} // namespace

// --- ImgUnitFor3D --------------------------------------------------------------

ImgUnitFor3D::ImgUnitFor3D(int id) : ImgUnitBase(id)
{
    handle_ = LoadTileModel(id_);
    SetUpFlatTile(handle_);
}

ImgUnitFor3D::~ImgUnitFor3D()
{
    if (handle_ > 0) MV1DeleteModel(handle_);
    handle_ = 0; // a model handle is no graph: keep the base from deleting one
}

void ImgUnitFor3D::Release()
{
    if (handle_ > 0) MV1DeleteModel(handle_);
    handle_ = 0;
    released_ = true;
}

void ImgUnitFor3D::Reload()
{
    if (handle_ > 0) MV1DeleteModel(handle_);
    handle_ = LoadTileModel(id_);
    SetUpFlatTile(handle_);
    released_ = false;
}

// --- ThreeDImgManager --------------------------------------------------------------

void ThreeDImgManager::Load()
{
    for (int id = kFirst; id <= kLast; ++id) {
        if (Find(id) != nullptr) continue;
        units_.push_back(std::make_unique<ImgUnitFor3D>(id));
    }
}

int* ThreeDImgManager::Get(int id, unsigned char quiet)
{
    if (id < kFirst || id > kLast) return nullptr;
    std::size_t index = static_cast<std::size_t>(id - kFirst);
    ImgUnitBase* unit = index < units_.size() && units_[index]->Id() == id ? units_[index].get() : Find(id);
    if (unit == nullptr) return nullptr;
    if (unit->Released()) unit->Reload();
    return unit->HandlePtr();
}

// --- models and their textures ---------------------------------------------------------

int LoadModelFromResource(int id, const char* type)
{
    void* bytes = nullptr;
    int size = 0;
    if (LoadResourceToMemory(gData3Module, id, &bytes, &size, type) == -1 &&
        LoadResourceToMemory(gData1Module, id, &bytes, &size, type) == -1) {
        return 0;
    }
    const int previous = std::exchange(tModelBeingLoaded, id);
    int handle = MV1LoadModelFromMem(bytes, size, LoadModelFileCallback, FreeModelFileCallback, nullptr);
    tModelBeingLoaded = previous;
    delete[] static_cast<char*>(bytes);
    if (handle == -1) Trail("LoadModelFromResource: model " + std::to_string(id) + " is refused and not drawn");
    return handle;
}

int ModelBeingLoaded() { return tModelBeingLoaded; }

void TrailKitDiagnostic(const char* line)
{
    const int model = ModelBeingLoaded();
    Trail(std::string("kit: ") + (model != 0 ? "model " + std::to_string(model) + ": " : std::string()) + line);
}

int LoadModelFileCallback(const char* fileName, void** buffer, int* size, void* fileReadFuncData)
{
    if (fileName == nullptr || buffer == nullptr || size == nullptr) return -1;
    int id = GetTextureResourceId(fileName);
    if (id != -1) {
        if (LoadResourceToMemory(gData3Module, id, buffer, size, "TGA") == 0) return 0;
        return LoadResourceToMemory(gData1Module, id, buffer, size, "TGA");
    }
    // A name the table does not know is read from the game's folder, never
    // from elsewhere.
    if (!IsSafeTextureFileName(fileName)) {
        Trail("LoadModelFromResource: model " + std::to_string(tModelBeingLoaded) + ": the texture name \"" +
              Printable(fileName) + "\" is refused: it would leave the game's folder");
        return -1;
    }
    std::FILE* file = win32::OpenFile(fileName, "rb");
    if (file == nullptr) return -1;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return -1;
    }
    char* bytes = new char[length > 0 ? length : 1];
    if (length > 0 &&
        std::fread(bytes, 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
        delete[] bytes;
        std::fclose(file);
        return -1;
    }
    std::fclose(file);
    *buffer = bytes;
    *size = static_cast<int>(length);
    return 0;
}

int FreeModelFileCallback(void* buffer, void* fileReadFuncData)
{
    delete[] static_cast<char*>(buffer);
    return 0;
}
