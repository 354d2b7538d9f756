// The kit's sound functions: a handle table of decoded sounds, voices mixed in
// the SDL audio callback (or by a silent clock thread when no device opens).
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Decode.h"
#include "kit/Sound.h"

namespace kit::audio {
namespace {

using detail::Clip;

// Plays decoded sounds by handle, each through one or more voices that share one clip. The first
// valid PlaySoundMem opens an SDL device, whose callback mixes the playing voices, or starts a
// clock thread that only moves them forward. Both go through MixLocked, as do the test functions
// when the clock is manual. The handle functions and the mixing share one State under its mutex,
// and waiting plays are woken through its condition variable. Positions are kept in mixer frames
// and converted to file bytes or milliseconds at the interface.
struct Voice {
    std::int64_t pos = 0; // frames at kMixRate
    bool playing = false;
    bool loop = false;
    std::uint64_t started = 0; // order of starts, to find the copy that started first
};

// One loaded handle. LoadSoundMemByMemImage gives it between 1 and 64 voices, so current is a
// valid index from the start.
struct SoundObject {
    std::shared_ptr<const Clip> clip;
    std::vector<Voice> voices;
    // The voice started last; the position and time functions read and move this one only.
    std::size_t current = 0;
    int volume = 255;
    std::int64_t loopBack = -1; // frames at kMixRate; -1 none
    std::int64_t loopEnd = -1;

    // The loop range in effect: points past the end are clamped to the track,
    // a back point at or past the end point loops the whole track.
    void LoopRange(std::int64_t& back, std::int64_t& end) const
    {
        const std::int64_t length = clip->frames;
        // An end of 0 counts as unset. With a length of 1000, a back point of 1200 and no end, end
        // becomes 1000 and back falls to 0. For a clip that is not empty, back < end holds on
        // return, which MixLocked needs to make progress.
        end = (loopEnd <= 0 || loopEnd > length) ? length : loopEnd;
        back = loopBack < 0 ? 0 : loopBack;
        if (back >= end) back = 0;
    }
};

// Do not hold mutex while calling EnsureOutput or CloseOutput: closing waits for the callback or
// the clock thread, and both take mutex. outputMutex is taken before the SDL audio mutex.
struct State {
    std::mutex mutex; // guards everything below except the output members
    // Signalled when voices end or are stopped and when sounds are deleted; PlaySoundMem waits on
    // it.
    std::condition_variable ended;
    std::map<int, SoundObject> sounds;
    int nextHandle = 1;
    // Incremented before use, so a voice whose started is 0 has never been played.
    std::uint64_t startCounter = 0;
    int createType = DX_SOUNDDATATYPE_MEMNOPRESS;
    bool manualClock = false;

    std::mutex outputMutex; // guards opening and closing the output
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    std::thread clock;
    // Atomic because the clock thread reads it without a lock; outputOpen is likewise read outside
    // outputMutex.
    std::atomic<bool> clockStop{false};
    std::atomic<bool> outputOpen{false};
};

State& S()
{
    // Never destroyed: the audio thread may still run while the process exits.
    static State* state = new State;
    return *state;
}

// Scales with rounding to nearest for values that are not negative: Scale(5, 3, 2) is (15 + 1) / 2
// = 8. The 128-bit product keeps large positions from overflowing before the division.
std::int64_t Scale(std::int64_t value, std::int64_t mul, std::int64_t div)
{
    if (div <= 0) return 0;
    __int128 v = static_cast<__int128>(value) * mul;
    return static_cast<std::int64_t>((v + div / 2) / div);
}

// File frames <-> mixer frames.
std::int64_t ToMix(const Clip& c, std::int64_t fileFrames) { return Scale(fileFrames, kMixRate, c.fileRate); }
// Inverse of ToMix only up to rounding, so a position set and read back can differ slightly when
// the rates differ.
std::int64_t ToFile(const Clip& c, std::int64_t mixFrames) { return Scale(mixFrames, c.fileRate, kMixRate); }

// The pointer is good only while the state mutex is held, since another thread may erase the sound
// once it is released.
SoundObject* Find(State& s, int handle)
{
    auto it = s.sounds.find(handle);
    return it == s.sounds.end() ? nullptr : &it->second;
}

// Mixes frames into out (interleaved stereo, added to what is there) or only
// advances the voices when out is null. Called with the state mutex held.
void MixLocked(State& s, float* out, int frames)
{
    bool anyEnded = false;
    for (auto& [handle, sound] : s.sounds) {
        const Clip& clip = *sound.clip;
        const float gain = static_cast<float>(sound.volume) / 255.0f;
        for (Voice& v : sound.voices) {
            if (!v.playing) continue;
            std::int64_t back = 0;
            std::int64_t end = clip.frames;
            // Only looping voices use the loop points; others run to the clip's end. The range is
            // read anew on each mix, so changed points take effect during play.
            if (v.loop) sound.LoopRange(back, end);
            std::int64_t written = 0;
            // One buffer may wrap several times. For 1024 frames, pos 900, back 200 and end 1000,
            // it copies 100, then 800, then 124 frames, and leaves pos at 324.
            while (written < frames && v.playing) {
                // Reached after a wrap, or when a position was set at the end or the loop end was
                // moved to before pos.
                if (v.pos >= end || v.pos < 0) {
                    // With an empty range n below would be 0 and the loop would never finish, so
                    // such a voice ends instead.
                    if (v.loop && end > 0) {
                        v.pos = back;
                    } else {
                        v.playing = false;
                        v.pos = 0;
                        anyEnded = true;
                        break;
                    }
                }
                const std::int64_t n = std::min<std::int64_t>(frames - written, end - v.pos);
                // A muted voice skips the sums but still advances, so it is at the right place
                // when its volume returns.
                if (out != nullptr && gain > 0.0f) {
                    const float* src = clip.samples.data() + v.pos * kMixChannels;
                    float* dst = out + written * kMixChannels;
                    for (std::int64_t i = 0; i < n * kMixChannels; ++i) dst[i] += src[i] * gain;
                }
                v.pos += n;
                written += n;
            }
            // At the end point now: loop back or stop at once, not a buffer later.
            if (v.playing && v.pos >= end) {
                if (v.loop && end > 0) {
                    v.pos = back;
                } else {
                    v.playing = false;
                    v.pos = 0;
                    anyEnded = true;
                }
            }
        }
    }
    // Once per mix, after all voices are done; waiters proceed when the caller lets go of the
    // mutex.
    if (anyEnded) s.ended.notify_all();
}

void SDLCALL Callback(void*, Uint8* stream, int len)
{
    State& s = S();
    const int frames = len / static_cast<int>(sizeof(float) * kMixChannels);
    auto* out = reinterpret_cast<float*>(stream);
    // Done before the manual clock check, because SDL's buffer must hold silence even when nothing
    // is mixed, and MixLocked adds to what is there.
    std::fill(out, out + static_cast<std::size_t>(frames) * kMixChannels, 0.0f);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.manualClock) return;
    MixLocked(s, out, frames);
    // Clamped after all voices are summed, so loud voices can still cancel each other out.
    for (int i = 0; i < frames * kMixChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Stand-in for a device: advances every voice in real time, hearing nothing.
void ClockThread()
{
    State& s = S();
    using namespace std::chrono;
    auto last = steady_clock::now();
    double carry = 0.0;
    while (!s.clockStop.load()) {
        std::this_thread::sleep_for(milliseconds(10));
        auto now = steady_clock::now();
        // Uses the measured time, not the nominal 10 ms, since sleeps run long. The fraction is
        // carried over: 441.9 frames advance 441 now and add 0.9 to the next round, so the clock
        // does not drift.
        double exact = duration<double>(now - last).count() * kMixRate + carry;
        last = now;
        int frames = static_cast<int>(exact);
        carry = exact - frames;
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.manualClock && frames > 0) MixLocked(s, nullptr, frames);
    }
}

// Opens the output once. Later calls return at the unlocked check; threads that race past it are
// sorted out by the second check under outputMutex.
void EnsureOutput()
{
    State& s = S();
    if (s.outputOpen.load()) return;
    std::lock_guard<std::mutex> lock(s.outputMutex);
    if (s.outputOpen.load()) return;
    std::unique_lock<std::mutex> sdl(detail::SdlAudioMutex());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        s.subsystem = true;
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_F32SYS;
        want.channels = kMixChannels;
        want.samples = 1024;
        want.callback = Callback;
        SDL_AudioSpec have{};
        // The final 0 allows no format changes, so SDL converts for the device and the callback
        // can rely on stereo floats at kMixRate.
        s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (s.device != 0) {
            // SDL opens devices paused; the callback runs only after this.
            SDL_PauseAudioDevice(s.device, 0);
        } else {
            std::fprintf(stderr, "[kit] no audio device (%s): sounds play silently\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            s.subsystem = false;
        }
    } else {
        std::fprintf(stderr, "[kit] no audio (%s): sounds play silently\n", SDL_GetError());
    }
    sdl.unlock();
    if (s.device == 0) {
        // CloseOutput leaves the flag set, and a new thread would exit at once without this reset.
        s.clockStop = false;
        s.clock = std::thread(ClockThread);
    }
    // Set last, so that the unlocked check sees only a finished set-up. It is set for the silent
    // clock too, so a failed device is not tried again until CloseOutput has run.
    s.outputOpen = true;
}

// Undoes EnsureOutput, whichever output it chose, after which a later play can open it again.
void CloseOutput()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.outputMutex);
    std::unique_lock<std::mutex> sdl(detail::SdlAudioMutex());
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device); // waits for a running callback
        s.device = 0;
    }
    if (s.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystem = false;
    }
    if (s.clock.joinable()) {
        // The flag must precede the join; the thread sees it after its current sleep.
        s.clockStop = true;
        s.clock.join();
    }
    s.outputOpen = false;
}

// Shared by the four loop setters: isEnd picks the point, inSamples picks file frames over
// milliseconds. A value of 1500 ms is stored as 1.5 * kMixRate frames. It is not checked against
// the length here, as LoopRange does that when mixing.
int SetLoopPoint(int handle, std::int64_t value, bool isEnd, bool inSamples)
{
    if (value < 0) return -1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    SoundObject* sound = Find(s, handle);
    if (sound == nullptr) return -1;
    const std::int64_t frames = inSamples ? ToMix(*sound->clip, value) : Scale(value, kMixRate, 1000);
    (isEnd ? sound->loopEnd : sound->loopBack) = frames;
    return 0;
}

} // namespace

// Closes the output first, without the state mutex, then drops the sounds and wakes waiting plays,
// which find their handle gone and return. nextHandle is kept, so old handles do not come to mean
// new sounds.
void Shutdown()
{
    CloseOutput();
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sounds.clear();
    s.ended.notify_all();
}

// False until a play has opened the output, and also while the clock thread stands in.
bool HasDevice()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.outputMutex);
    return s.device != 0;
}

namespace test {

// While on, the callback gives silence and the clock thread moves nothing, so voices advance only
// through Advance or a waiting PlaySoundMem.
void SetManualClock(bool on)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manualClock = on;
}

// Mixes the given number of frames in the caller's thread and returns them unclamped, unlike the
// callback. Turn the manual clock on first, or the output moves the same voices as well.
std::vector<float> Advance(int frames)
{
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * kMixChannels, 0.0f);
    if (frames <= 0) return out;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    MixLocked(s, out.data(), frames);
    return out;
}

} // namespace test
} // namespace kit::audio

using namespace kit::audio;

int LoadSoundMemByMemImage(const void* fileImage, int fileImageSize, int bufferNum)
{
    if (fileImage == nullptr || fileImageSize <= 0 || bufferNum < 1) return -1;
    auto clip = std::make_shared<Clip>();
    // Decoded before the state mutex is taken, so a long load does not hold up the mixing of other
    // sounds.
    if (!detail::DecodeSoundImage(fileImage, static_cast<std::size_t>(fileImageSize), *clip)) return -1;

    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Stops before the counter could overflow. Handles start at 1 and are not reused, even after a
    // delete.
    if (s.nextHandle == 0x7FFFFFFF) return -1;
    const int handle = s.nextHandle++;
    SoundObject& sound = s.sounds[handle];
    sound.clip = std::move(clip);
    sound.voices.resize(static_cast<std::size_t>(std::min(bufferNum, 64)));
    return handle;
}

// Stops the sound's voices by removing them. The mutex keeps this apart from a mix, and a play
// waiting on the handle wakes and returns.
int DeleteSoundMem(int soundHandle, int)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sounds.erase(soundHandle) == 0) return -1;
    s.ended.notify_all();
    return 0;
}

// Deletes all sounds as DeleteSoundMem does one, but leaves the output running for the next play.
int InitSoundMem(int)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sounds.clear();
    s.ended.notify_all();
    return 0;
}

// Starts a voice, and for DX_PLAYTYPE_NORMAL blocks until it is over. A nonzero topPositionFlag
// starts from the beginning, on another voice if the current one is busy; zero goes on from the
// current voice's position.
int PlaySoundMem(int soundHandle, int playType, int topPositionFlag)
{
    if (playType != DX_PLAYTYPE_NORMAL && playType != DX_PLAYTYPE_BACK && playType != DX_PLAYTYPE_LOOP) return -1;
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A bad handle is refused before any device is opened.
        if (Find(s, soundHandle) == nullptr) return -1;
    }
    EnsureOutput();

    std::unique_lock<std::mutex> lock(s.mutex);
    // Looked up again, because the mutex was free during EnsureOutput and the sound may have been
    // deleted.
    SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    std::size_t index = sound->current;
    if (topPositionFlag != 0) {
        if (sound->voices[index].playing) {
            // Another copy: a free one, else the one that started first.
            std::size_t oldest = index;
            bool found = false;
            for (std::size_t i = 0; i < sound->voices.size(); ++i) {
                if (!sound->voices[i].playing) {
                    index = i;
                    found = true;
                    break;
                }
                if (sound->voices[i].started < sound->voices[oldest].started) oldest = i;
            }
            // With all three voices busy and started at 5, 7 and 6, the one with 5 is cut off and
            // restarted.
            if (!found) index = oldest;
        }
        sound->voices[index].pos = 0;
    } else if (sound->voices[index].playing) {
        // Returns at once for every play type, without waiting and without changing the voice's
        // loop setting.
        return 0; // it plays already: continue
    }
    if (sound->clip->frames == 0) return 0; // nothing to hear
    Voice& voice = sound->voices[index];
    sound->current = index;
    voice.playing = true;
    voice.loop = playType == DX_PLAYTYPE_LOOP;
    // A fresh number for each start, which lets a waiting play notice that its voice was taken
    // over by a later one.
    voice.started = ++s.startCounter;
    if (playType != DX_PLAYTYPE_NORMAL) return 0;

    // Wait until this copy ends, is stopped or deleted.
    const std::uint64_t started = voice.started;
    for (;;) {
        // Searched on each round: the wait releases the mutex, and the sound may be erased
        // meanwhile.
        sound = Find(s, soundHandle);
        if (sound == nullptr) break;
        const Voice& v = sound->voices[index];
        if (!v.playing || v.started != started) break;
        if (s.manualClock) {
            const std::int64_t left = sound->clip->frames - v.pos;
            // Nothing else moves a manual clock, so the waiting play does it, advancing all other
            // sounds too. With 100000 frames left it takes 65536 and then 34464; the lower bound
            // of 1 ensures progress.
            MixLocked(s, nullptr, static_cast<int>(std::clamp<std::int64_t>(left, 1, 1 << 16)));
        } else {
            // The timeout makes the loop look again even without a signal, as SetManualClock
            // changes the clock without notifying.
            s.ended.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    return 0;
}

// Stops every voice but keeps its position, so a play with topPositionFlag 0 resumes there.
int StopSoundMem(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    for (Voice& v : sound->voices) v.playing = false;
    s.ended.notify_all();
    return 0;
}

// 1 while at least one voice plays, 0 when none does, -1 for an unknown handle.
int CheckSoundMem(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    for (const Voice& v : sound->voices)
        if (v.playing) return 1;
    return 0;
}

int ChangeVolumeSoundMem(int volumePal, int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    // Applies to all voices of the sound from the next mix on; out-of-range values are clamped,
    // not refused.
    sound->volume = std::clamp(volumePal, 0, 255);
    return 0;
}

int GetVolumeSoundMem2(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    return sound == nullptr ? -1 : sound->volume;
}

// Gives the current voice's position in bytes of the file's PCM. In a 16-bit stereo file at half
// of kMixRate, mixer frame 2000 is file frame 1000 and byte 4000.
std::int64_t GetSoundCurrentPosition(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    return ToFile(*sound->clip, sound->voices[sound->current].pos) * sound->clip->fileBlockAlign;
}

int SetSoundCurrentPosition(std::int64_t byte, int soundHandle)
{
    if (byte < 0) return -1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr || sound->clip->fileBlockAlign <= 0) return -1;
    // A byte inside a frame goes to that frame's start: with 4-byte frames, 4003 gives frame 1000.
    const std::int64_t frames = ToMix(*sound->clip, byte / sound->clip->fileBlockAlign);
    // The end itself is allowed; a playing voice set there ends or loops at the next mix.
    sound->voices[sound->current].pos = std::min(frames, sound->clip->frames);
    return 0;
}

std::int64_t GetSoundCurrentTime(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    // Rounds down, while SetSoundCurrentTime rounds to nearest.
    return sound->voices[sound->current].pos * 1000 / kMixRate;
}

int SetSoundCurrentTime(std::int64_t timeMs, int soundHandle)
{
    if (timeMs < 0) return -1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    SoundObject* sound = Find(s, soundHandle);
    if (sound == nullptr) return -1;
    // Times past the end are held at the end rather than refused.
    sound->voices[sound->current].pos = std::min(Scale(timeMs, kMixRate, 1000), sound->clip->frames);
    return 0;
}

// Counted at the file's own rate, not in mixer frames.
std::int64_t GetSoundTotalSample(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    return sound == nullptr ? -1 : sound->clip->fileFrames;
}

// Worked out from the mixer-rate length, in whole milliseconds rounded down.
std::int64_t GetSoundTotalTime(int soundHandle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const SoundObject* sound = Find(s, soundHandle);
    return sound == nullptr ? -1 : sound->clip->frames * 1000 / kMixRate;
}

// Sets the back point, where a loop continues after reaching its end.
int SetLoopPosSoundMem(int loopTimeMs, int soundHandle) { return SetLoopPoint(soundHandle, loopTimeMs, false, false); }
// Sets the end point, from which playback jumps to the back point; 0 means the end of the sound.
int SetLoopStartTimePosSoundMem(int loopStartTimeMs, int soundHandle)
{
    return SetLoopPoint(soundHandle, loopStartTimeMs, true, false);
}
// The back point in file frames, which SetLoopPoint converts to the mixer's rate.
int SetLoopSamplePosSoundMem(int loopSamplePosition, int soundHandle)
{
    return SetLoopPoint(soundHandle, loopSamplePosition, false, true);
}
// The end point in file frames.
int SetLoopStartSamplePosSoundMem(int loopStartSamplePosition, int soundHandle)
{
    return SetLoopPoint(soundHandle, loopStartSamplePosition, true, true);
}

// A value outside the range is refused and leaves the stored type as it was.
int SetCreateSoundDataType(int soundDataType)
{
    if (soundDataType < DX_SOUNDDATATYPE_MEMNOPRESS || soundDataType > DX_SOUNDDATATYPE_FILE) return -1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.createType = soundDataType;
    return 0;
}

int GetCreateSoundDataType()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.createType;
}
