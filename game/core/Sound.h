// Sounds and music from the data libraries.
//
// Sound: one playable sound held by a kit sound handle. The music player gBgm is
// one Sound whose track is replaced on demand and which loops each music track
// at fixed points. Sounds: the bank of the 47 sound effects 70001..70047,
// addressed by sound id (index id - 70001).
#pragma once

#include <vector>

#include "win32/Types.h"

class Sound {
public:
    // An empty sound: no track, no handle (the music player starts so).
    Sound() = default;
    // Loads type/id from library; a failure is logged and leaves no handle.
    Sound(HMODULE library, int id, const char* type);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Loads the resource (type, low 16 bits of id) of library into this sound,
    // replacing the handle held so far. An "SND" gets the loop points of its id.
    // False, with nothing changed, when the resource is missing or does not
    // decode; failures are logged, never thrown.
    bool LoadByDllResource(HMODULE library, int id, const char* type);

    // The music player's play: continues when id already plays; otherwise stops
    // the current track (remembering it and its position as the previous track
    // when keepPosition), loads id from "data3.dll", else from the sound library,
    // and plays it from the start. An id that neither library holds leaves the
    // player silent, without a handle.
    void Play(int id, const char* type, int playType, bool keepPosition);

    // Sets the loop points of music track id on the handle (none for other ids).
    void SetLoopPoint(int id);

    bool IsPlaying() const; // the handle exists and plays
    void Stop();            // stops the handle when it plays
    // Volume from a setting 0..99: setting x 255 / 100.
    void SetVolume(int setting);

    int Id() const { return id_; }
    void SetId(int id) { id_ = id; }
    int Handle() const { return handle_; } // 0 when none
    int PreviousId() const { return previousId_; }
    void SetPreviousId(int id) { previousId_ = id; }
    int PreviousPosition() const { return previousPosition_; }
    void SetPreviousPosition(int position) { previousPosition_ = position; }

private:
    int id_ = 0;
    int handle_ = 0;
    int previousId_ = 0;
    int previousPosition_ = 0;
};

class Sounds {
public:
    static constexpr int kFirstId = 70001;
    static constexpr int kLastId = 70047;
    static constexpr int kLastWavId = 70030;

    // Loads every effect: "WAV" 70001..70030 from the sound library, "SND"
    // 70031..70047 from "data3.dll"; a missing one stays as a silent entry.
    // volume: the sound-effect setting 0..99.
    explicit Sounds(int volume);
    virtual ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // Plays effect id from its start unless it plays already and force is not 1.
    // An id outside 70001..70047 throws std::out_of_range (nothing is indexed).
    // Each effect started is traced as "se ID" (TAVRIN_KIT_TRACE).
    void Play(int id, int force, int playType);
    // Every effect's volume becomes volume x 255 / 100 (0..252 for 0..99).
    void SetVolume(int volume);

    // Entry id - 70001, or null outside the range.
    Sound* At(int id) const;
    std::size_t Count() const { return list_.size(); }

private:
    std::vector<Sound*> list_;
};

extern Sounds* gSounds; // the sound-effect bank, from the loader thread to shutdown
extern Sound* gBgm;     // the music player

// Plays effect id of the bank (Sounds::Play with the kit's background play
// type); nothing while the bank does not exist.
void PlayEffect(int id, int force = 0);
