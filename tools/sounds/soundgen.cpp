// Placeholder sounds and music of the game, made from nothing but arithmetic so
// that every build writes the same bytes.
//
//   tavrin_soundgen effect ID OUT.wav    a short effect as 16-bit mono WAV
//   tavrin_soundgen effect ID OUT.ogg    the same kind of effect as Ogg Vorbis
//   tavrin_soundgen music ID OUT.ogg     a short looping tune as Ogg Vorbis
//   tavrin_soundgen silence SECONDS RATE OUT.ogg|OUT.wav   silence of that length
//
// The recipes are simple on purpose: blips, sweeps, noise bursts and chiptune
// melodies on a pentatonic scale, each chosen from the id.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator (no dependence on the C library's rand).
struct Rng {
    // Zero would stay zero for ever, because Next only shifts and xors the state. The added 12345
    // keeps seed 0 away from it.
    std::uint32_t state;
    explicit Rng(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    std::uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); } // [0, 1)
    double Signed() { return Unit() * 2.0 - 1.0; }
};

// Samples of one channel, starting as silence so that tones and noise can be added on top of each
// other. The count is cut to a whole number: 0.05 seconds at 22050 gives 1102.
struct Buffer {
    int rate;
    std::vector<double> s;
    Buffer(int r, double seconds) : rate(r), s(static_cast<std::size_t>(seconds * r), 0.0) {}
};

// Note 69 is 440 Hz and twelve notes double the frequency, so 81 gives 880. Fractional notes work
// too.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Waveforms by phase in cycles.
double Square(double ph) { return std::fmod(ph, 1.0) < 0.5 ? 1.0 : -1.0; }
double Triangle(double ph)
{
    // Rises from -1 at phase 0 to 1 at 0.5 and falls back, with no jump between cycles. Phases
    // must not be negative, since fmod keeps the sign.
    double f = std::fmod(ph, 1.0);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}
double Sine(double ph) { return std::sin(2.0 * kPi * ph); }

enum class Wave { Sine, Square, Triangle };

double Osc(Wave w, double ph)
{
    switch (w) {
    case Wave::Sine: return Sine(ph);
    // At equal peak a square wave carries more power than the other two, so it is turned down.
    case Wave::Square: return Square(ph) * 0.6;
    case Wave::Triangle: return Triangle(ph);
    }
    return 0.0;
}

// A tone from start for length seconds, frequency sliding from f0 to f1, with a
// short attack and an exponential decay.
void Tone(Buffer& b, double start, double length, double f0, double f1, double amp, Wave w, double decay = 6.0)
{
    const std::size_t from = static_cast<std::size_t>(start * b.rate);
    const std::size_t n = static_cast<std::size_t>(length * b.rate);
    double phase = 0.0;
    // A tone running past the end of the buffer is cut there, so callers need not fit it exactly.
    for (std::size_t i = 0; i < n && from + i < b.s.size(); ++i) {
        const double t = double(i) / b.rate;
        const double f = f0 + (f1 - f0) * (t / length);
        // The phase is summed step by step. Taking f * t instead would make a slide overshoot,
        // since the changing f would also act on all the time already passed.
        phase += f / b.rate;
        const double attack = std::min(1.0, t / 0.004);
        // Fades the last 10 ms to zero, because the decay alone leaves a remainder that would
        // click. The attack does the same for the first 4 ms.
        const double release = std::min(1.0, (length - t) / 0.01);
        // The decay is relative to the length: with 6 the level falls to about 0.0025 at the end,
        // however long the tone is.
        const double env = attack * release * std::exp(-decay * t / length);
        b.s[from + i] += amp * env * Osc(w, phase);
    }
}

// Noise through a one-pole low-pass whose cut-off slides from c0 to c1 (0..1).
void Noise(Buffer& b, Rng& rng, double start, double length, double c0, double c1, double amp, double decay = 5.0)
{
    const std::size_t from = static_cast<std::size_t>(start * b.rate);
    const std::size_t n = static_cast<std::size_t>(length * b.rate);
    double y = 0.0;
    for (std::size_t i = 0; i < n && from + i < b.s.size(); ++i) {
        const double t = double(i) / b.rate;
        const double c = c0 + (c1 - c0) * (t / length);
        // y moves a fraction c of the way to each new random value. With c at 1 the noise passes
        // unchanged; a small c follows slowly and leaves the low rumble.
        y += c * (rng.Signed() - y);
        const double release = std::min(1.0, (length - t) / 0.01);
        b.s[from + i] += amp * release * std::exp(-decay * t / length) * y;
    }
}

// ---- effects ----

Buffer Effect(int id, int rate)
{
    // Seeded by the id, so an effect's noise is the same on every run.
    Rng rng(static_cast<std::uint32_t>(id));
    switch (id) {
    case 70001: { // cursor: a short blip
        Buffer b(rate, 0.05);
        Tone(b, 0, 0.05, 1760, 1760, 0.35, Wave::Square, 5);
        return b;
    }
    case 70002: { // decide: two notes up
        Buffer b(rate, 0.16);
        Tone(b, 0, 0.07, 988, 988, 0.35, Wave::Square, 2);
        Tone(b, 0.07, 0.09, 1319, 1319, 0.35, Wave::Square, 4);
        return b;
    }
    case 70003: { // cancel: two notes down
        Buffer b(rate, 0.16);
        Tone(b, 0, 0.07, 659, 659, 0.35, Wave::Square, 2);
        Tone(b, 0.07, 0.09, 440, 440, 0.35, Wave::Square, 4);
        return b;
    }
    case 70007: { // hit
        Buffer b(rate, 0.22);
        Noise(b, rng, 0, 0.22, 0.6, 0.1, 0.8, 6);
        // A falling low sine puts a thump under the noise.
        Tone(b, 0, 0.15, 160, 60, 0.5, Wave::Sine, 4);
        return b;
    }
    case 70008: { // critical hit
        Buffer b(rate, 0.4);
        Noise(b, rng, 0, 0.4, 0.9, 0.15, 0.9, 5);
        Tone(b, 0, 0.25, 200, 50, 0.6, Wave::Sine, 3);
        Tone(b, 0.02, 0.35, 2637, 2637, 0.15, Wave::Sine, 5);
        return b;
    }
    case 70009: { // miss: a whoosh
        Buffer b(rate, 0.28);
        // The cut-off opens from 0.02 to 0.3, so the noise brightens as it goes.
        Noise(b, rng, 0, 0.28, 0.02, 0.3, 0.9, 2);
        return b;
    }
    case 70010: { // no damage: a clink
        Buffer b(rate, 0.25);
        Tone(b, 0, 0.25, 2093, 2093, 0.25, Wave::Sine, 7);
        // The factor 1.01 moves the upper tone off a plain fifth above 2093, which sounds more
        // metallic.
        Tone(b, 0, 0.25, 3136 * 1.01, 3136 * 1.01, 0.2, Wave::Sine, 9);
        return b;
    }
    case 70011: { // heal: a rising arpeggio
        Buffer b(rate, 0.6);
        const double notes[] = {72, 76, 79, 84};
        // Notes start 0.1 seconds apart but last 0.3, so they overlap; the last ends at 0.6, the
        // buffer's length.
        for (int i = 0; i < 4; ++i) Tone(b, i * 0.1, 0.3, Midi(notes[i]), Midi(notes[i]), 0.22, Wave::Sine, 3);
        return b;
    }
    case 70016: { // hit point tick
        Buffer b(rate, 0.03);
        Tone(b, 0, 0.03, 1200, 1100, 0.3, Wave::Triangle, 4);
        return b;
    }
    case 70026: { // staff: a shimmering chord
        Buffer b(rate, 0.7);
        const double notes[] = {79, 83, 86, 91};
        for (int i = 0; i < 4; ++i) Tone(b, i * 0.03, 0.6, Midi(notes[i]), Midi(notes[i]) * 1.01, 0.15, Wave::Sine, 3);
        return b;
    }
    case 70036:
    case 70037: { // battle intros: a short fanfare
        Buffer b(rate, 0.9);
        const double base = id == 70036 ? 67 : 62;
        const double notes[] = {0, 4, 7, 12};
        // The first three notes are short and the last, from 0.36 seconds, rings for 0.5, ending
        // inside the 0.9 second buffer.
        for (int i = 0; i < 4; ++i)
            Tone(b, i * 0.12, i == 3 ? 0.5 : 0.14, Midi(base + notes[i]), Midi(base + notes[i]), 0.25, Wave::Square,
                 i == 3 ? 3 : 1);
        return b;
    }
    default: break;
    }
    // The rest: one of four simple kinds, pitched by the id.
    const double note = 60 + (id * 7) % 24;
    // Id 70004 gets note 60 + 20 = 80, length 0.12 + 0.03 * 4 = 0.24 and, as 70004 % 4 is 0, the
    // square tone. Ids from 70031 last 0.35 to 0.6 seconds.
    const double length = id >= 70031 ? 0.35 + 0.05 * (id % 6) : 0.12 + 0.03 * (id % 5);
    Buffer b(rate, length);
    switch (id % 4) {
    case 0: Tone(b, 0, length, Midi(note), Midi(note), 0.3, Wave::Square, 4); break;
    // Slides up two octaves around the note; the next case slides down the same way.
    case 1: Tone(b, 0, length, Midi(note - 12), Midi(note + 12), 0.3, Wave::Triangle, 2); break;
    case 2: Tone(b, 0, length, Midi(note + 12), Midi(note - 12), 0.3, Wave::Triangle, 2); break;
    default: Noise(b, rng, 0, length, 0.3 + 0.1 * (id % 3), 0.05, 0.7, 4); break;
    }
    return b;
}

// ---- music ----

// Eight bars of melody and bass over a four-chord progression; the title track
// (60022) has one extra bar of rising arpeggio in front, which its loop skips.
Buffer Music(int id, int rate)
{
    // All choices draw from this one generator, so adding, removing or moving a draw changes what
    // follows. The hats draw one number per sample, so even the sample rate affects the melody
    // after the first bar.
    Rng rng(static_cast<std::uint32_t>(id) * 7919u);
    const bool title = id == 60022;
    // Other tracks run at 96 to 136 beats a minute in steps of 8. The title track's tempo takes no
    // draw.
    const double bpm = title ? 120.0 : 96.0 + rng.Below(6) * 8.0;
    const double beat = 60.0 / bpm;
    const int bars = 8;
    const int introBars = title ? 1 : 0;
    const double root = 48 + rng.Below(10);
    const bool minor = rng.Below(2) == 1;
    // Both scales have five notes, given in semitones above the root; the % 5 and / 5 below rely
    // on that count.
    const int major[] = {0, 2, 4, 7, 9};
    const int minorScale[] = {0, 3, 5, 7, 10};
    const int* scale = minor ? minorScale : major;
    const int progressions[3][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 4, 5, 3}};
    const int* prog = progressions[rng.Below(3)];
    // The progressions hold indices into this table: 0, 5, 3, 4 gives chord roots 0, 9, 5 and 7
    // semitones above the key in major.
    const int chordRoot[] = {0, 2, 4, 5, 7, 9, 11}; // scale degrees of a major key, in semitones
    const Wave lead = rng.Below(2) == 0 ? Wave::Square : Wave::Triangle;

    // Four beats to a bar, plus a short tail. At 96 beats a minute eight bars take 20 seconds.
    Buffer b(rate, (bars + introBars) * 4 * beat + 0.05);
    double t = 0.0;
    if (title) { // intro: one bar of rising arpeggio
        for (int i = 0; i < 8; ++i) {
            // After the fifth note the scale starts again an octave higher, so the eight notes
            // keep rising.
            const double n = root + 12 + scale[i % 5] + 12 * (i / 5);
            Tone(b, t + i * beat / 2, beat / 2, Midi(n), Midi(n), 0.18, Wave::Triangle, 2);
        }
        // The main part of the title track therefore starts at 2.0 seconds: four beats of 0.5.
        t += 4 * beat;
    }
    // Kept outside the bar loop so that the melody walks on across bar lines.
    int degree = rng.Below(5);
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = chordRoot[prog[bar % 4]] - (minor && prog[bar % 4] != 0 ? 1 : 0);
        // Bass: root and fifth on the beats.
        for (int q = 0; q < 4; ++q) {
            const double n = root - 12 + chord + (q % 2 == 1 ? 7 : 0);
            Tone(b, t + q * beat, beat * 0.9, Midi(n), Midi(n), 0.22, Wave::Triangle, 3);
        }
        // Melody: quarters and eighths walking the scale.
        double pos = 0.0;
        while (pos < 4.0 - 1e-9) {
            const double len = (rng.Below(3) == 0 || pos > 3.4) ? 1.0 : 0.5;
            // Moves by -2 to 2 steps and stays within 0 to 9, two octaves of the scale. Degree 7
            // plays scale[2] plus 12 semitones.
            degree = std::clamp(degree + rng.Below(5) - 2, 0, 9);
            // The degree has already moved, so the walk continues silently through a rest.
            if (rng.Below(8) != 0) { // now and then a rest
                const double n = root + 12 + scale[degree % 5] + 12 * (degree / 5);
                Tone(b, t + pos * beat, len * beat * 0.95, Midi(n), Midi(n), 0.16, lead, 2.5);
            }
            pos += len;
        }
        // Hat on the off-beats.
        for (int q = 0; q < 4; ++q) Noise(b, rng, t + (q + 0.5) * beat, 0.04, 0.9, 0.9, 0.08, 6);
        // Moves by a fixed four beats and not by pos, so the melody's note lengths cannot shift
        // the bars.
        t += 4 * beat;
    }
    return b;
}

// ---- writers ----

std::vector<std::int16_t> ToPcm(const Buffer& b)
{
    double peak = 0.0;
    for (double v : b.s) peak = std::max(peak, std::fabs(v));
    // Only loud buffers are scaled: a peak of 1.8 gives a gain of 0.5, while quiet sounds keep
    // their level. Silence takes the 1.0 branch, so nothing divides by a zero peak.
    const double gain = peak > 0.9 ? 0.9 / peak : 1.0;
    std::vector<std::int16_t> pcm(b.s.size());
    for (std::size_t i = 0; i < b.s.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(b.s[i] * gain, -1.0, 1.0) * 32767.0));
    return pcm;
}

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put32(std::vector<unsigned char>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
void Put16(std::vector<unsigned char>& v, std::uint16_t x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write; with ok in front the file
    // would stay open. It also reports errors from the last flush.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool WriteWav(const std::string& path, const Buffer& b)
{
    const auto pcm = ToPcm(b);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<unsigned char> v;
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1); // PCM
    Put16(v, 1); // mono
    Put32(v, static_cast<std::uint32_t>(b.rate));
    // Bytes per second: one channel of two-byte samples. The next two fields are the bytes per
    // sample frame and the bits per sample.
    Put32(v, static_cast<std::uint32_t>(b.rate * 2));
    Put16(v, 2);
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    for (std::int16_t s : pcm) Put16(v, static_cast<std::uint16_t>(s));
    return WriteFile(path, v);
}

// Builds the whole stream in memory and writes it at the end, so an encoder that cannot be set up
// leaves no file. The serial comes from the caller, not from a random source, which keeps the
// bytes repeatable.
bool WriteOgg(const std::string& path, const Buffer& b, int serial, float quality)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, b.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tavrin_soundgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::vector<unsigned char> out;
    ogg_page og;
    ogg_packet op;
    auto flushPages = [&](bool force) {
        // A flush also emits a partly filled page; pageout waits until a page is full enough.
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Forces the headers out so that audio begins on a new page, as Ogg Vorbis requires.
    flushPages(true);

    // Goes through the same 16-bit conversion as the WAV writer, so both formats share its gain
    // and rounding.
    const auto pcm = ToPcm(b);
    const std::size_t chunk = 4096;
    for (std::size_t at = 0;; at += chunk) {
        // n becomes 0 once the samples are used up, which gives one last pass. An empty buffer
        // starts with that pass.
        const std::size_t n = at < pcm.size() ? std::min(chunk, pcm.size() - at) : 0;
        if (n > 0) {
            float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) in[0][i] = pcm[at + i] / 32768.0f;
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n)); // 0 marks the end
        // One chunk may complete no block or several, so the encoder is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
        // The break comes after the drain because marking the end releases the last blocks.
        if (n == 0) break;
    }
    flushPages(true);

    // The info goes last, as the encoder state still refers to it. The three header packets belong
    // to that state and are not freed here.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return WriteFile(path, out);
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    // The size test comes first because s.size() - n would wrap round for a shorter string. The
    // comparison is case-sensitive.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: tavrin_soundgen effect ID OUT.wav|OUT.ogg\n"
                         "       tavrin_soundgen music ID OUT.ogg\n"
                         "       tavrin_soundgen silence SECONDS RATE OUT.wav|OUT.ogg\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return Usage();
    const std::string kind = argv[1];
    char* end = nullptr;
    const long number = std::strtol(argv[2], &end, 10);
    // Refuses text without digits, trailing characters and values that would not suit the casts to
    // int below. For silence this number is the length in seconds.
    if (end == argv[2] || *end != '\0' || number <= 0 || number > 1000000) return Usage();

    std::string out;
    bool ok = false;
    if (kind == "effect" && argc == 4) {
        out = argv[3];
        if (EndsWith(out, ".wav")) ok = WriteWav(out, Effect(static_cast<int>(number), 22050));
        else if (EndsWith(out, ".ogg"))
            ok = WriteOgg(out, Effect(static_cast<int>(number), 22050), static_cast<int>(number), 0.0f);
        else return Usage();
    } else if (kind == "music" && argc == 4) {
        out = argv[3];
        if (!EndsWith(out, ".ogg")) return Usage();
        ok = WriteOgg(out, Music(static_cast<int>(number), 22050), static_cast<int>(number), -0.1f);
    } else if (kind == "silence" && argc == 5) {
        const long rate = std::strtol(argv[3], &end, 10);
        // Text without digits gives a rate of 0 and fails the lower bound, so it needs no test of
        // its own.
        if (*end != '\0' || rate < 8000 || rate > 96000) return Usage();
        out = argv[4];
        Buffer b(static_cast<int>(rate), static_cast<double>(number));
        if (EndsWith(out, ".wav")) ok = WriteWav(out, b);
        else if (EndsWith(out, ".ogg")) ok = WriteOgg(out, b, 1, -0.1f);
        else return Usage();
    } else {
        return Usage();
    }
    // A failed write exits with 1, wrong arguments with 2.
    if (!ok) {
        std::fprintf(stderr, "tavrin_soundgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
