// Images by resource id: the 2D image units and the managers of general,
// unit, map-tile and text-sheet images.
#include "core/ImgManager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

#include "core/Globals.h"
#include "core/Localization.h"

ImgManager* gImgManager = nullptr;
PersonImgManager* gPersonImgManager = nullptr;
MapImgManager* gMapImgManager = nullptr;
ThreeDImgManager* gThreeDImgManager = nullptr;
TextImgManager* gTextImgManager = nullptr;
TextImgManager* gTextImgManager2 = nullptr;
TextImgManager* gTextImgManager3 = nullptr;

namespace {

// The integer resource name of an id: only its low 16 bits reach the library.
LPCSTR ResourceName(int id) { return MAKEINTRESOURCEA(id); }

// Loads "PNG" id from the first of the libraries that holds it; -1 when none.
// A library that is not loaded holds nothing.
int LoadPngFrom(std::initializer_list<HMODULE> libraries, int id)
{
    for (HMODULE library : libraries) {
        if (library == nullptr) continue;
        SetResourceModule(library);
        int handle = LoadGraphToResource(ResourceName(id), "PNG");
        SetResourceModule(nullptr);
        if (handle != -1) return handle;
    }
    return -1;
}

void DeleteGraphIfAny(int& handle)
{
    if (handle > 0) DeleteGraph(handle);
}

// The ids whose failure box has been shown in this run.
struct ShownFailures {
    std::mutex mutex;
    std::set<int> ids;
};

ShownFailures& GetShownFailures()
{
    static ShownFailures shown;
    return shown;
}

// The failure message of the general and unit managers, naming the id the
// caller asked for; a trail line every time. The box is shown the first time
// an id fails in a run: a picture drawn every frame that does not decode
// would otherwise bring a box a frame.
void ShowLoadFailure(int id)
{
    {
        CExlorn log;
        log.WriteLog("ImgManager::Get: image " + std::to_string(id) + " does not load");
    }
    ShownFailures& shown = GetShownFailures();
    {
        std::lock_guard lock(shown.mutex);
        if (!shown.ids.insert(id).second) return;
    }
    char text[1024];
    std::snprintf(text, sizeof text, "%s (ID=%d)", Translate("イメージロードに失敗しました"_sj).c_str(), id);
    MessageBoxA(nullptr, text, "ERROR", MB_OK);
}

} // namespace

void ForgetShownImageFailures()
{
    ShownFailures& shown = GetShownFailures();
    std::lock_guard lock(shown.mutex);
    shown.ids.clear();
}

// --- the English twins -------------------------------------------------------

int GetLangImgId(int id)
{
    if (gLanguage != 1) return id;
    switch (id) {
    case IDB_TITLE_BACK: return 17010;
    case IDB_BACK_SAVELOAD: return 17008;
    case IDB_SAISHOKARA: return 17001;
    case IDB_TUDUKIKARA: return 17002;
    case IDB_SAIKAISURU: return 17003;
    case IDB_SHURYOU: return 17004;
    case IDB_TITLE_LOGO: return 17009;
    case IDB_CHUUIJIKOU: return 17007;
    case IDB_KANKYOUSETTEI: return 17005;
    case IDB_KEYCONFIG: return 17006;
    default: return id;
    }
}

// --- ImgUnitBase ---------------------------------------------------------------

int ImgUnitBase::GetHandle(int line, int* offset)
{
    if (offset != nullptr) *offset = line * 345;
    return handle_;
}

ImgUnitBase::~ImgUnitBase()
{
    DeleteGraphIfAny(handle_);
    handle_ = 0;
}

void ImgUnitBase::Release()
{
    DeleteGraphIfAny(handle_);
    handle_ = 0;
    released_ = true;
}

// --- ImgUnit -------------------------------------------------------------------

ImgUnit::ImgUnit(int id) : ImgUnitBase(id) { handle_ = LoadPngFrom({gData3Module, gData1Module, gData2Module}, id_); }

void ImgUnit::Reload()
{
    DeleteGraphIfAny(handle_);
    handle_ = LoadPngFrom({gData3Module, gData1Module, gData2Module}, id_);
    released_ = false;
}

// --- ImgUnitSheet ----------------------------------------------------------------

ImgUnitSheet::ImgUnitSheet(int id) : ImgUnitBase(id) { Reload(); }

ImgUnitSheet::~ImgUnitSheet()
{
    FreePieces();
    handle_ = 0;
}

void ImgUnitSheet::FreePieces()
{
    for (int& piece : pieces_) {
        DeleteGraphIfAny(piece);
        piece = -1;
    }
    pieceCount_ = 0;
}

void ImgUnitSheet::Release()
{
    FreePieces();
    handle_ = 0;
    released_ = true;
}

void ImgUnitSheet::Reload()
{
    FreePieces();
    handle_ = -1;
    released_ = false;

    void* bytes = nullptr;
    int size = 0;
    bool found = false;
    for (HMODULE library : {gData3Module, gData1Module, gData2Module}) {
        if (library != nullptr && LoadResourceToMemory(library, id_, &bytes, &size, "PNG") == 0) {
            found = true;
            break;
        }
    }
    if (!found) return;
    int soft = LoadSoftImageToMem(bytes, size);
    delete[] static_cast<char*>(bytes);
    if (soft == -1) return;

    int width = 0;
    int height = 0;
    GetSoftImageSize(soft, &width, &height);
    // Pieces of at most 94 lines each; a sheet wider than four pieces keeps
    // only the first four.
    int offset = 0;
    while (pieceCount_ < 4 && offset < width) {
        int pieceWidth = width - offset < kPieceWidth ? width - offset : kPieceWidth;
        pieces_[pieceCount_++] = CreateGraphFromRectSoftImage(soft, offset, 0, pieceWidth, height);
        offset += kPieceWidth;
    }
    DeleteSoftImage(soft);
    handle_ = pieces_[0];
}

int ImgUnitSheet::GetHandle(int line, int* offset)
{
    if (line < 0) return -1;
    int piece = line / kLinesPerPiece;
    if (piece >= pieceCount_) return -1;
    if (offset != nullptr) *offset = (line % kLinesPerPiece) * kLineWidth;
    return pieces_[piece];
}

// --- ImgPersonUnit -----------------------------------------------------------------

namespace {

bool IsMapSheet(int id) { return (id - 10003) % 3 == 0; }

bool IsOneOf(int id, std::initializer_list<int> ids)
{
    for (int each : ids) {
        if (each == id) return true;
    }
    return false;
}

} // namespace

ImgPersonUnit::ImgPersonUnit(int id) : ImgUnitBase(id)
{
    handle_ = LoadPngFrom({gData3Module, gData1Module}, id_);
    if (IsMapSheet(id_)) LoadCellSheet();
}

ImgPersonUnit::ImgPersonUnit(int id, int handle) : ImgUnitBase(id) { handle_ = handle; }

ImgPersonUnit::~ImgPersonUnit()
{
    ReleaseCells();
    DeleteGraphIfAny(handle_);
    handle_ = 0;
}

void ImgPersonUnit::LoadCellSheet()
{
    for (HMODULE library : {gData3Module, gData1Module}) {
        if (library == nullptr) continue;
        SetResourceModule(library);
        int result = LoadDivImg();
        SetResourceModule(nullptr);
        if (result != -1) return;
    }
}

int ImgPersonUnit::LoadDivImg()
{
    auto cut = [this](int count, int down, int width, int height) {
        ReleaseCells();
        return LoadDivGraphToResource(ResourceName(id_), "PNG", count, 4, down, width, height, cells_);
    };
    int result = cut(20, 5, 54, 72);
    if ((result == -1 && id_ >= 10177 && id_ <= 10188) || IsOneOf(id_, {10222, 10225, 10228, 10231, 10234})) {
        result = cut(20, 5, 48, 48);
    }
    if (IsOneOf(id_, {10240, 10258, 10261, 10264, 10267})) {
        result = cut(20, 5, 90, 98);
        if (result == -1) ReleaseCells();
        return result;
    }
    if (result != -1) return result;
    // A sheet of four rows: the fifth row repeats the first.
    result = cut(16, 4, 54, 72);
    if (result == -1) {
        ReleaseCells();
        return -1;
    }
    for (int i = 0; i < 4; ++i) cells_[16 + i] = cells_[i];
    return 0;
}

void ImgPersonUnit::ReleaseCells()
{
    // A graph may stand in several cells (the repeated row): clear all of them
    // and delete it once.
    for (int i = 0; i < 20; ++i) {
        int handle = cells_[i];
        if (handle <= 0) continue;
        for (int j = (i / 4) * 4; j < 20; ++j) {
            if (cells_[j] == handle) cells_[j] = 0;
        }
        DeleteGraph(handle);
    }
    for (int& cell : cells_) {
        if (cell < 0) cell = 0;
    }
}

void ImgPersonUnit::Adopt(int handle)
{
    ReleaseCells();
    if (handle_ > 0 && handle_ != handle) DeleteGraph(handle_);
    handle_ = handle;
    released_ = false;
}

void ImgPersonUnit::Release()
{
    ReleaseCells();
    DeleteGraphIfAny(handle_);
    handle_ = 0;
    released_ = true;
}

void ImgPersonUnit::Reload()
{
    ReleaseCells();
    if (IsMapSheet(id_)) LoadCellSheet();
    DeleteGraphIfAny(handle_);
    handle_ = LoadPngFrom({gData3Module, gData1Module}, id_);
    released_ = false;
}

// --- BaseImgManager ---------------------------------------------------------------

BaseImgManager::~BaseImgManager() { units_.clear(); }

ImgUnitBase* BaseImgManager::Find(int id)
{
    for (auto& unit : units_) {
        if (unit->Id() == id) return unit.get();
    }
    return nullptr;
}

// A unit released for memory is loaded again on its next use.
static void ReloadIfReleased(ImgUnitBase* unit)
{
    if (unit->Released()) unit->Reload();
}

int* BaseImgManager::Get(int id, unsigned char quiet)
{
    int r = GetLangImgId(id);
    if (r != id) {
        if (ImgUnitBase* twin = Find(r)) {
            ReloadIfReleased(twin);
            if (twin->Handle() > 0) return twin->HandlePtr();
        }
    }
    ImgUnitBase* unit = Find(id);
    if (unit == nullptr) return nullptr;
    ReloadIfReleased(unit);
    return unit->HandlePtr();
}

void BaseImgManager::ReloadAll()
{
    for (auto& unit : units_) unit->Reload();
}

void BaseImgManager::ReleaseAll()
{
    // Holders keep pointers into the units: free the kit resources, keep the units.
    for (auto& unit : units_) unit->Release();
}

int BaseImgManager::GetHandle(int id, unsigned char quiet)
{
    int* handle = Get(id, quiet);
    return handle != nullptr ? *handle : -1;
}

void BaseImgManager::AddHandle(int handle, int id) {}

bool BaseImgManager::IsLoaded(int id)
{
    for (auto& unit : units_) {
        if (unit->Id() == id && unit->Handle() > 0) return true;
    }
    return false;
}

// --- ImgManager ----------------------------------------------------------------------

void ImgManager::Load()
{
    for (int id = 100001; id <= 100184; ++id) {
        if (id == IDB_IMG_END) continue;
        if (Find(id) != nullptr) continue;
        units_.push_back(std::make_unique<ImgUnit>(id));
    }
}

namespace {

// Steps 2 to 4 of the general and unit managers' Get: the unit of the id,
// loaded (again) when needed; a failure is reported unless quiet, then every
// image of the manager is released and the load is tried once more quietly.
template <class Unit>
int* GetOrLoad(BaseImgManager& manager, std::vector<std::unique_ptr<ImgUnitBase>>& units, ImgUnitBase* unit, int id,
               unsigned char quiet)
{
    if (unit != nullptr) {
        if (unit->Handle() <= 0) unit->Reload();
        if (unit->Handle() > 0) return unit->HandlePtr();
        // Keep the slot (a holder may point into it) in the released state.
        unit->Release();
    } else {
        auto created = std::make_unique<Unit>(id);
        if (created->Handle() > 0) {
            units.push_back(std::move(created));
            return units.back()->HandlePtr();
        }
    }
    if (quiet) return nullptr;
    ShowLoadFailure(id);
    manager.ReleaseAll();
    return manager.Get(id, 1);
}

} // namespace

int* ImgManager::Get(int id, unsigned char quiet)
{
    int r = GetLangImgId(id);
    if (r != id) {
        ImgUnitBase* twin = Find(r);
        if (twin == nullptr) {
            // Kept even when it failed, so later calls go straight to the original.
            units_.push_back(std::make_unique<ImgUnit>(r));
            twin = units_.back().get();
        } else {
            ReloadIfReleased(twin);
        }
        if (twin->Handle() > 0) return twin->HandlePtr();
    }
    return GetOrLoad<ImgUnit>(*this, units_, Find(id), id, quiet);
}

// --- PersonImgManager -----------------------------------------------------------------

void PersonImgManager::Load()
{
    for (int id = 10003; id <= 10272; ++id) {
        if (Find(id) != nullptr) continue;
        auto unit = std::make_unique<ImgPersonUnit>(id);
        if (unit->Handle() > 0) units_.push_back(std::move(unit));
    }
}

int* PersonImgManager::Get(int id, unsigned char quiet)
{
    int r = GetLangImgId(id);
    if (r != id) {
        if (ImgUnitBase* twin = Find(r)) {
            ReloadIfReleased(twin);
            if (twin->Handle() > 0) return twin->HandlePtr();
        }
    }
    return GetOrLoad<ImgPersonUnit>(*this, units_, Find(id), id, quiet);
}

void PersonImgManager::AddHandle(int handle, int id)
{
    // A slot of this id that holds nothing takes the graph, so that pointers
    // into it see the new image and lookups by id find it first.
    if (ImgUnitBase* unit = Find(id)) {
        if (unit->Handle() <= 0) {
            static_cast<ImgPersonUnit*>(unit)->Adopt(handle);
            return;
        }
    }
    units_.push_back(std::make_unique<ImgPersonUnit>(id, handle));
}

int PersonImgManager::GetCellHandle(int id, int row, int column)
{
    ImgPersonUnit* unit = static_cast<ImgPersonUnit*>(Find(id));
    if (unit == nullptr) {
        auto created = std::make_unique<ImgPersonUnit>(id);
        if (created->Handle() <= 0) return -1;
        units_.push_back(std::move(created));
        unit = static_cast<ImgPersonUnit*>(units_.back().get());
    } else {
        if (unit->Handle() <= 0) unit->Reload();
        if (unit->Handle() <= 0) return -1;
    }
    if (row < 0 || row >= 5 || column < 0 || column >= 4) return -1;
    return unit->Cell(row * 4 + column);
}

// --- MapImgManager ------------------------------------------------------------------------

void MapImgManager::Load()
{
    for (int id = kFirst; id <= kLast; ++id) {
        if (Find(id) != nullptr) continue;
        try {
            units_.push_back(std::make_unique<ImgUnit>(id));
        } catch (const std::bad_alloc&) {
            MessageBoxA(nullptr, "ERROR", "CAPTION", MB_OK);
        }
    }
}

int* MapImgManager::Get(int id, unsigned char quiet)
{
    if (id < kFirst || id > kLast) return nullptr;
    // The preload put every id at its offset; a slot lost to a failed append
    // shifts the rest, so check the id and search when it does not match.
    std::size_t index = static_cast<std::size_t>(id - kFirst);
    ImgUnitBase* unit = index < units_.size() && units_[index]->Id() == id ? units_[index].get() : Find(id);
    if (unit == nullptr) return nullptr;
    ReloadIfReleased(unit);
    return unit->HandlePtr();
}

// --- TextImgManager --------------------------------------------------------------------------

void TextImgManager::Load()
{
    for (int i = 0; i < 5; ++i) {
        int id = kind_ * 1000 + IDR_TEXTIMG_BASE + i;
        if (Find(id) != nullptr) continue;
        units_.push_back(std::make_unique<ImgUnitSheet>(id));
    }
}

int TextImgManager::GetLineHandle(int sheetId, int line, int* offset)
{
    ImgUnitBase* unit = Find(sheetId);
    if (unit == nullptr) return -1;
    ReloadIfReleased(unit);
    return unit->GetHandle(line, offset);
}

// --- resources in memory ------------------------------------------------------------------------

int LoadResourceToMemory(HMODULE module, int id, void** buffer, int* size, const char* type)
{
    if (module == nullptr || buffer == nullptr || size == nullptr) return -1;
    HRSRC resource = FindResourceA(module, ResourceName(id), type);
    if (resource == nullptr) return -1;
    DWORD length = SizeofResource(module, resource);
    if (length == 0) return -1;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return -1;
    char* copy = new char[length];
    std::memcpy(copy, bytes, length);
    *buffer = copy;
    *size = static_cast<int>(length);
    return 0;
}

int GeneralImage(int id, unsigned char quiet)
{
    return gImgManager != nullptr ? gImgManager->GetHandle(id, quiet) : -1;
}
