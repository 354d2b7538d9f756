// Images and 3D models by resource id: the units that load one resource into
// a kit handle, and the managers that own them and hand out handles.
//
// Holders (sprites, windows) keep a pointer to the handle inside a unit. Units
// live in stable slots for the manager's lifetime: releasing images (low video
// memory, a failed load) frees the kit images but keeps the units, and a
// released image is loaded again on its next use through Get.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "win32/Types.h"

#include "core/ImageIds.h"

class ImgUnitBase {
public:
    explicit ImgUnitBase(int id) : id_(id) {}
    virtual int GetHandle(int line, int* offset);
    virtual ~ImgUnitBase();
    virtual int Spare() { return 0; }
    virtual void Reload() = 0;
    // Frees the kit resources and leaves the handle 0 (released).
    virtual void Release();

    int Id() const { return id_; }
    int* HandlePtr() { return &handle_; }
    int Handle() const { return handle_; }
    // True after Release until the next Reload: the next use loads it again.
    bool Released() const { return released_; }

protected:
    int id_;
    int handle_ = -1;
    bool released_ = false;
};

class ImgUnit : public ImgUnitBase {
public:
    explicit ImgUnit(int id); // loads "PNG" id from data3, data1, data2
    void Reload() override;
};

class ImgUnitSheet : public ImgUnitBase {
public:
    static constexpr int kLineWidth = 345;
    static constexpr int kPieceWidth = 32430; // 94 lines
    static constexpr int kLinesPerPiece = 94;
    explicit ImgUnitSheet(int id);
    ~ImgUnitSheet() override;
    int GetHandle(int line, int* offset) override;
    void Reload() override;
    void Release() override;
    int PieceCount() const { return pieceCount_; }
    int Piece(int index) const { return (index >= 0 && index < 4) ? pieces_[index] : -1; }

private:
    void FreePieces();
    int pieces_[4] = {-1, -1, -1, -1};
    int pieceCount_ = 0;
};

class ImgPersonUnit : public ImgUnitBase {
public:
    explicit ImgPersonUnit(int id);
    // Wraps an already loaded graph (portraits read from disk); cells all 0.
    ImgPersonUnit(int id, int handle);
    ~ImgPersonUnit() override;
    void Reload() override;
    void Release() override;
    int LoadDivImg();
    void ReleaseCells();
    int Cell(int index) const { return (index >= 0 && index < 20) ? cells_[index] : 0; }
    // Takes an already loaded graph in place of whatever the unit held.
    void Adopt(int handle);

private:
    void LoadCellSheet(); // LoadDivImg from data3, else data1
    int cells_[20] = {};
};

class ImgUnitFor3D : public ImgUnitBase {
public:
    explicit ImgUnitFor3D(int id);
    ~ImgUnitFor3D() override;
    void Reload() override;
    void Release() override;
};

class BaseImgManager {
public:
    BaseImgManager() = default;
    virtual void Load() = 0;
    virtual ~BaseImgManager();
    virtual int* Get(int id, unsigned char quiet);
    virtual void ReloadAll();
    virtual void ReleaseAll();
    virtual int GetHandle(int id, unsigned char quiet = 0);
    virtual void AddHandle(int handle, int id);
    virtual bool IsLoaded(int id);

    std::size_t UnitCount() const { return units_.size(); }

protected:
    ImgUnitBase* Find(int id);
    std::vector<std::unique_ptr<ImgUnitBase>> units_;
};

class ImgManager : public BaseImgManager {
public:
    void Load() override; // 100001-100155 and 100157-100184
    int* Get(int id, unsigned char quiet) override;
};

class PersonImgManager : public BaseImgManager {
public:
    void Load() override; // 10003-10272, keeping loaded ones
    int* Get(int id, unsigned char quiet) override;
    void AddHandle(int handle, int id) override;
    int GetCellHandle(int id, int row, int column);
};

class MapImgManager : public BaseImgManager {
public:
    static constexpr int kFirst = 3000;
    static constexpr int kLast = 3332;
    void Load() override;
    int* Get(int id, unsigned char quiet) override; // null outside the range
};

class ThreeDImgManager : public BaseImgManager {
public:
    static constexpr int kFirst = 32995;
    static constexpr int kLast = 33331;
    void Load() override;
    int* Get(int id, unsigned char quiet) override; // null outside the range
};

class TextImgManager : public BaseImgManager {
public:
    explicit TextImgManager(int kind) : kind_(kind) {}
    void Load() override; // five sheets: kind * 1000 + gTextImgBase + 0..4
    int GetLineHandle(int sheetId, int line, int* offset);
    int Kind() const { return kind_; }

private:
    int kind_;
};

extern ImgManager* gImgManager;
extern PersonImgManager* gPersonImgManager;
extern MapImgManager* gMapImgManager;
extern ThreeDImgManager* gThreeDImgManager;
extern TextImgManager* gTextImgManager;
extern TextImgManager* gTextImgManager2;
extern TextImgManager* gTextImgManager3;
// The animated tiles of the map's range and cursor panels: 128 frames of each
// of three kinds, textures and the model copies that wear them (0 until the
// loader has made them).
extern int gAnimTileTextures[3][128];
extern int gAnimTileModels[3][128];

// The handle of general image id (gImgManager), -1 while the manager does not
// exist or when the id has no image; quiet 1 shows no box for a missing one.
int GeneralImage(int id, unsigned char quiet = 0);

// Forgets which ids' failure boxes were shown (tests that start again in one
// process): an id's box shows once a run.
void ForgetShownImageFailures();

// The id to load in the current language (ten general images have English twins).
int GetLangImgId(int id);
// "TGA" id of a model texture file name, or -1.
int GetTextureResourceId(const std::string& fileName);
// Copies a resource into a new heap buffer (caller frees with delete[]);
// 0, or -1 when missing or empty.
int LoadResourceToMemory(HMODULE module, int id, void** buffer, int* size, const char* type);
// A model from data3, else data1: the model handle, -1 on a failed load (a
// trail line names the id), 0 when no library holds it.
int LoadModelFromResource(int id, const char* type);
// The id of the model LoadModelFromResource is reading on this thread, 0
// when none: the kit's lines about the model name it.
int ModelBeingLoaded();
// The kit's diagnostic handler: a load the kit refused (a model that fails
// its check) leaves one line in the error trail, naming the model's id when
// it is one of the game's.
void TrailKitDiagnostic(const char* line);
// Texture callbacks of the kit's model loader.
int LoadModelFileCallback(const char* fileName, void** buffer, int* size, void* fileReadFuncData);
int FreeModelFileCallback(void* buffer, void* fileReadFuncData);

// One row of the texture-name table: a texture file name, its alpha twin (the
// same base with "_a" before the extension) and the "TGA" id both map to.
struct TextureNameEntry {
    const char* name;
    const char* alphaName;
    int id;
};
// The whole table (the art tool writes the models' texture names from it).
const TextureNameEntry* GetTextureNameTable(std::size_t* count);
// Whether a texture file name that no table row knows may be opened as a file:
// a relative path inside the game's folder (no drive, no root, no "..").
bool IsSafeTextureFileName(const char* fileName);
