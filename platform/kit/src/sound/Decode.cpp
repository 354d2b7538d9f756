// WAV through SDL's reader, Ogg Vorbis through libvorbisfile on memory; both
// converted to the mixer's format with an SDL audio stream.
#include "Decode.h"

#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kit/Sound.h"

namespace kit::audio::detail {

// Turns a WAV or Ogg Vorbis image held in memory into a Clip at the mixer's rate and channel
// count. DecodeSoundImage picks the decoder by the leading bytes; each decoder produces
// interleaved PCM and hands it to Convert, which lets SDL change the sample format and channels
// and then calls Resample if the rate differs. The mutex returned here serialises the SDL audio
// calls and is shared with the mixer's opening and closing of the output. It is not recursive, so
// a caller must release it before calling Convert.
std::mutex& SdlAudioMutex()
{
    static std::mutex mutex;
    return mutex;
}

namespace {

// Resamples interleaved stereo frames from rate to kMixRate with cubic
// (Catmull-Rom) interpolation. The length becomes frames x kMixRate / rate,
// rounded to the nearest frame, so that the whole sound is kept.
std::vector<float> Resample(const std::vector<float>& in, int rate)
{
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size() / kMixChannels);
    // Adding half the divisor rounds to nearest: 3 frames at twice kMixRate are 1.5 mixer frames
    // and become 2. Empty input gives 0, so the loop below never calls at() with an empty clamp
    // range.
    const std::int64_t outFrames = (inFrames * kMixRate + rate / 2) / rate;
    std::vector<float> out(static_cast<std::size_t>(outFrames) * kMixChannels);
    auto at = [&](std::int64_t i, int c) {
        // The cubic reads one frame before and two after the position; at the ends of the sound
        // the edge frame is repeated instead.
        i = std::clamp<std::int64_t>(i, 0, inFrames - 1);
        return in[static_cast<std::size_t>(i) * kMixChannels + c];
    };
    const double step = static_cast<double>(rate) / kMixRate;
    for (std::int64_t o = 0; o < outFrames; ++o) {
        // Multiplied afresh for each frame rather than summed, so rounding errors do not build up
        // over a long sound.
        const double x = o * step;
        const std::int64_t i = static_cast<std::int64_t>(x);
        const float t = static_cast<float>(x - static_cast<double>(i));
        for (int c = 0; c < kMixChannels; ++c) {
            const float p0 = at(i - 1, c), p1 = at(i, c), p2 = at(i + 1, c), p3 = at(i + 2, c);
            const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
            const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
            const float d = -0.5f * p0 + 0.5f * p2;
            // At t = 0 this gives exactly p1, and as t nears 1 it approaches p2, so neighbouring
            // segments join without a step. Between them the curve can overshoot the input's
            // range.
            out[static_cast<std::size_t>(o) * kMixChannels + c] = ((a * t + b) * t + d) * t + p1;
        }
    }
    return out;
}

// Converts interleaved samples of one format to the mixer's format: SDL turns
// the sample format and channels into stereo floats at the file's own rate
// (exact in length), then the rate is changed here.
bool Convert(SDL_AudioFormat format, int channels, int rate, const void* data, std::size_t bytes, Clip& out)
{
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return false;
    // SDL's conversion is not safe beside the device's opening or another
    // thread's conversion (a load beside one failed now and then): one
    // thread at a time converts.
    std::lock_guard<std::mutex> sdl(SdlAudioMutex());
    // The same rate on both sides keeps SDL from resampling; only format and channel count change
    // here.
    SDL_AudioStream* stream =
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, kMixChannels, rate);
    if (stream == nullptr) return false;
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> guard(stream, SDL_FreeAudioStream);

    // Feed in pieces: SDL_AudioStreamPut takes an int length.
    const auto* bytesIn = static_cast<const Uint8*>(data);
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    // Pieces are whole frames of at most 1 MiB: with 6-byte frames, 1048576 becomes 1048572.
    const std::size_t piece = (std::size_t{1} << 20) / frameBytes * frameBytes;
    // A cut-off last frame is dropped, so fileFrames below counts only complete ones.
    const std::size_t whole = bytes - bytes % frameBytes;
    std::size_t done = 0;
    while (done < whole) {
        const std::size_t n = std::min(piece, whole - done);
        if (SDL_AudioStreamPut(stream, bytesIn + done, static_cast<int>(n)) != 0) return false;
        done += n;
    }
    // Without the flush SDL may hold back the last samples, and the count asked for next would be
    // short.
    if (SDL_AudioStreamFlush(stream) != 0) return false;

    const int available = SDL_AudioStreamAvailable(stream);
    if (available < 0) return false;
    std::vector<float> stereo(static_cast<std::size_t>(available) / sizeof(float));
    const int got = available > 0 ? SDL_AudioStreamGet(stream, stereo.data(), available) : 0;
    if (got < 0) return false;
    stereo.resize(static_cast<std::size_t>(got) / sizeof(float));
    stereo.resize(stereo.size() - stereo.size() % kMixChannels);

    out.samples = rate == kMixRate ? std::move(stereo) : Resample(stereo, rate);
    out.frames = static_cast<std::int64_t>(out.samples.size() / kMixChannels);
    out.fileRate = rate;
    out.fileFrames = static_cast<std::int64_t>(whole / frameBytes);
    return true;
}

bool DecodeWav(const void* image, std::size_t size, Clip& out)
{
    SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
    if (rw == nullptr) return false;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    {
        // Held only for the load: Convert locks the same mutex, so keeping it past this block
        // would deadlock.
        std::lock_guard<std::mutex> sdl(SdlAudioMutex());
        // The 1 makes SDL close rw, on failure too, so no path here frees it.
        if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) return false;
    }
    const bool ok = Convert(spec.format, spec.channels, spec.freq, buffer, length, out);
    // Bytes per frame in the format SDL delivered: 16-bit stereo gives 16 / 8 * 2 = 4.
    out.fileBlockAlign = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    SDL_FreeWAV(buffer);
    return ok;
}

// A read cursor over the caller's image, which it does not own. MemRead and MemSeek keep pos
// within 0..size, so the subtraction in MemRead cannot wrap.
struct Memory {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

std::size_t MemRead(void* ptr, std::size_t size, std::size_t count, void* source)
{
    auto* m = static_cast<Memory*>(source);
    if (size == 0 || count == 0) return 0;
    // Whole items only, as with fread: 10 bytes left and items of 4 give 2 items, and pos moves by
    // 8.
    std::size_t items = std::min(count, (m->size - m->pos) / size);
    std::memcpy(ptr, m->data + m->pos, items * size);
    m->pos += items * size;
    return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(m->pos); break;
    case SEEK_END: base = static_cast<ogg_int64_t>(m->size); break;
    default: return -1;
    }
    ogg_int64_t target = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the size. A refused
    // seek leaves pos where it was.
    if (target < 0 || target > static_cast<ogg_int64_t>(m->size)) return -1;
    m->pos = static_cast<std::size_t>(target);
    return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

bool DecodeOgg(const void* image, std::size_t size, Clip& out)
{
    Memory memory{static_cast<const unsigned char*>(image), size, 0};
    // No close callback, because the cursor lives on this stack frame and the image belongs to the
    // caller.
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return false;
    // Declared after memory and file, so ov_clear runs while both still exist.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> guard(&file, ov_clear);

    vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1) return false;
    const int channels = info->channels;
    const long rate = info->rate;

    std::vector<float> pcm;
    ogg_int64_t total = ov_pcm_total(&file, -1);
    // Only saves reallocations; the loop's end is decided by ov_read_float, not by this total.
    if (total > 0) pcm.reserve(static_cast<std::size_t>(total) * channels);
    for (;;) {
        float** data = nullptr;
        int section = 0;
        long got = ov_read_float(&file, &data, 4096, &section);
        // A gap in the data is skipped and decoding goes on with what follows; other negative
        // results refuse the whole file.
        if (got == OV_HOLE) continue;
        if (got < 0) return false;
        if (got == 0) break;
        vorbis_info* now = ov_info(&file, section);
        // A chained file may change format between sections. Convert takes one rate and channel
        // count for the whole buffer, so such a file is refused.
        if (now == nullptr || now->channels != channels || now->rate != rate) return false;
        // vorbisfile returns one array per channel; this interleaves them frame by frame.
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c) pcm.push_back(data[c][i]);
    }
    if (!Convert(AUDIO_F32SYS, channels, static_cast<int>(rate), pcm.data(), pcm.size() * sizeof(float), out))
        return false;
    out.fileBlockAlign = 2 * channels; // counted as 16-bit PCM
    return true;
}

} // namespace

bool DecodeSoundImage(const void* image, std::size_t size, Clip& out)
{
    // The lower bound covers the 12 bytes of a RIFF/WAVE header and lets the four-byte comparison
    // below read freely; the upper one keeps the cast to int in DecodeWav in range.
    if (image == nullptr || size < 12 || size > 0x7FFFFFFFu) return false;
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (std::memcmp(bytes, "OggS", 4) == 0) return DecodeOgg(image, size, out);
    return DecodeWav(image, size, out);
}

} // namespace kit::audio::detail
