// Sounds and music from the data libraries, and the music player.
#include "core/Sound.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "ExlornGuard.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "win32/Resource.h"

// Loads sounds from DLL resources into DxLib handles and plays them, as one replaceable music
// track or as a bank of effects. Everything goes through LoadByDllResource, which swaps in a new
// handle only once it has decoded; a handle of 0 means silent. The bank is filled in id order,
// failed loads included, so that an id converts to an index by subtraction.
Sounds* gSounds = nullptr;
Sound* gBgm = nullptr;

namespace {

constexpr int kBufferCount = 3;

// One track's loop: on reaching end, playback jumps to back. Track 60020, for example, plays to
// 46718 ms and resumes at 43 ms, while 60021 gives its two points in samples.
struct LoopPoints {
    int id;
    int back;
    int end;
    bool samples; // else milliseconds
};

// Where each music track loops: from its end point back to its back point.
constexpr LoopPoints kLoopTable[] = {
    {60003, 104, 64063, false},   {60020, 43, 46718, false},      {60021, 979325, 7421793, true},
    {60022, 2014, 149443, false}, {60024, 298, 29653, false},     {60025, 221, 36208, false},
    {60026, 288, 36250, false},   {60027, 224, 32181, false},     {60028, 496, 28298, false},
    {60035, 640, 34944, false},   {60037, 560212, 6539760, true}, {60038, 101, 35680, false},
    {60039, 417, 27074, false},   {60040, 234, 26901, false},     {60042, 44, 34325, false},
    {60043, 106, 26777, false},   {60045, 624, 27290, false},     {60046, 426, 31552, false},
    {60047, 1282, 35555, false},
};

// Multiplies before dividing, as 50 / 100 would already be 0 in integers: 50 gives 12750 / 100 =
// 127, and 99 gives 252.
int ScaledVolume(int setting) { return setting * 255 / 100; }

} // namespace

// After a failed load id_ and handle_ keep their 0, by which Sounds::Play knows a silent entry.
Sound::Sound(HMODULE library, int id, const char* type)
{
    exlorn::GuardAndStop("Sound", [&] { LoadByDllResource(library, id, type); });
}

Sound::~Sound()
{
    exlorn::GuardAndStop("~Sound", [&] {
        if (handle_ > 0) DeleteSoundMem(handle_);
        handle_ = 0;
    });
}

bool Sound::LoadByDllResource(HMODULE library, int id, const char* type)
{
    return exlorn::GuardAndStop("LoadByDllResource", false, [&] {
        if (library == nullptr || type == nullptr) return false;
        // Integer resource ids have 16 bits, so larger ids wrap: 70001 is looked up as 70001 -
        // 65536 = 4465.
        HRSRC found = FindResourceA(library, MAKEINTRESOURCE(id & 0xFFFF), type);
        if (found == nullptr) return false;
        HGLOBAL data = LoadResource(library, found);
        if (data == nullptr) return false;
        const void* image = LockResource(data);
        const DWORD size = SizeofResource(library, found);
        // The size is cast to int for DxLib below, so anything above the int range is refused.
        if (image == nullptr || size == 0 || size > 0x7FFFFFFFu) {
            FreeResource(data);
            return false;
        }

        // Decode first: a resource that does not decode leaves the sound as it was.
        const int handle = LoadSoundMemByMemImage(image, static_cast<int>(size), kBufferCount);
        FreeResource(data);
        if (handle <= 0) {
            CExlorn log;
            log.WriteLog("Sound " + std::to_string(id) + " (" + type + ") could not be decoded.");
            return false;
        }
        // The old handle goes only now that its replacement exists; every earlier return leaves
        // the sound unchanged.
        if (handle_ > 0) DeleteSoundMem(handle_);
        handle_ = handle;
        id_ = id;
        // Must follow the assignment of handle_, which SetLoopPoint works on. "WAV" resources get
        // no loop points.
        if (std::strcmp(type, "SND") == 0) SetLoopPoint(id);
        return true;
    });
}

void Sound::Play(int id, const char* type, int playType, bool keepPosition)
{
    if (IsPlaying() && id_ == id) return; // the track continues

    if (keepPosition) {
        // Read before Stop and the load below, which replace the id, the handle and its position.
        previousId_ = id_;
        previousPosition_ = handle_ > 0 ? static_cast<int>(GetSoundCurrentPosition(handle_)) : 0;
    }
    Stop();
    // Set even if both loads fail, so Id() then names the requested track. A later Play of the
    // same id still tries again, because without a handle IsPlaying is false.
    id_ = id;
    // A failed load keeps the old handle, so the second library can be tried before anything is
    // dropped.
    if (!LoadByDllResource(gData3Module, id, type) && !LoadByDllResource(gSoundModule, id, type)) {
        // Neither library holds it: drop the old track instead of playing it under the new id.
        if (handle_ > 0) DeleteSoundMem(handle_);
        handle_ = 0;
        return;
    }
    PlaySoundMem(handle_, playType, TRUE);
    trace::Line("music " + std::to_string(id) + " " + type);
}

void Sound::SetLoopPoint(int id)
{
    // Ids missing from the table return without touching the handle.
    if (handle_ <= 0) return;
    for (const LoopPoints& p : kLoopTable) {
        if (p.id != id) continue;
        if (p.samples) {
            SetLoopSamplePosSoundMem(p.back, handle_);
            SetLoopStartSamplePosSoundMem(p.end, handle_);
        } else {
            SetLoopPosSoundMem(p.back, handle_);
            SetLoopStartTimePosSoundMem(p.end, handle_);
        }
        return;
    }
}

// CheckSoundMem answers -1 on an error, so only an exact 1 counts as playing.
bool Sound::IsPlaying() const { return handle_ > 0 && CheckSoundMem(handle_) == 1; }

void Sound::Stop()
{
    if (IsPlaying()) StopSoundMem(handle_);
}

// The volume belongs to the current handle; LoadByDllResource does not carry it over to a new one.
void Sound::SetVolume(int setting)
{
    if (handle_ > 0) ChangeVolumeSoundMem(ScaledVolume(setting), handle_);
}

Sounds::Sounds(int volume)
{
    list_.reserve(kLastId - kFirstId + 1);
    // Both loops append without gaps, so the entry for id sits at id - kFirstId; skipping a failed
    // sound would shift all later ones.
    for (int id = kFirstId; id <= kLastWavId; ++id) list_.push_back(new Sound(gSoundModule, id, "WAV"));
    for (int id = kLastWavId + 1; id <= kLastId; ++id) list_.push_back(new Sound(gData3Module, id, "SND"));
    // Comes last because it reaches only handles that are already loaded.
    SetVolume(volume);
}

Sounds::~Sounds()
{
    for (Sound* sound : list_) delete sound;
    list_.clear();
}

Sound* Sounds::At(int id) const
{
    if (id < kFirstId || id > kLastId) return nullptr;
    // For example, 70016 is entry 15.
    return list_[static_cast<std::size_t>(id - kFirstId)];
}

void Sounds::Play(int id, int force, int playType)
{
    Sound* sound = At(id);
    if (sound == nullptr) throw std::out_of_range("Sounds::Play: no sound effect " + std::to_string(id));
    if (sound->Handle() <= 0) return; // a sound that did not load stays silent
    // With force 1 a sound that is still playing is started again from the top.
    if (sound->IsPlaying() && force != 1) return;
    PlaySoundMem(sound->Handle(), playType, TRUE);
    trace::Line("se " + std::to_string(id));
}

void Sounds::SetVolume(int volume)
{
    for (Sound* sound : list_) sound->SetVolume(volume);
}

void PlayEffect(int id, int force)
{
    // Only a missing bank is ignored; with a bank, an id out of range still throws from
    // Sounds::Play.
    if (gSounds != nullptr) gSounds->Play(id, force, DX_PLAYTYPE_BACK);
}
