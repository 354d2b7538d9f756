// The records of a save slot's ".dat" files as Boost text archives, and the helpers of their forms.
//
// Every record class has class version 0 and is never tracked, and records
// are written by value, so only a file's first record of a class carries the
// class information ("0 0"). Members kept signed in memory but unsigned in
// the files pass through an unsigned value both ways. A text's length is
// checked against what is left of the file before anything is allocated.
#pragma once

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>

#include "Exlorn.h"

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

BOOST_CLASS_TRACKING(SaveData, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Engun, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Item, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Person, boost::serialization::track_never)
BOOST_CLASS_TRACKING(PlayState, boost::serialization::track_never)
BOOST_CLASS_TRACKING(StageState, boost::serialization::track_never)

// The archive lines below are kept by hand: clang-format reads `ar & member;`
// as the declaration of a reference and would write `ar& member;`.
// clang-format off
namespace savefile {

using InArchive = boost::archive::text_iarchive;
using OutArchive = boost::archive::text_oarchive;

// A file that cannot be read as its form says.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file being read and its length: texts are checked against what is left.
inline thread_local std::istream* tLoadStream = nullptr;
inline thread_local std::size_t tLoadSize = 0;

template <class Ar>
constexpr bool kLoading = Ar::is_loading::value;

// A member kept in a signed type, held as unsigned in the files.
template <class Ar, class T>
void Unsigned(Ar& ar, T& value)
{
    unsigned u = static_cast<unsigned>(value);
    ar & u;
    if constexpr (kLoading<Ar>) value = static_cast<T>(u);
}

// A byte flag held as a bool (0 or 1; any other value does not read).
template <class Ar>
void Flag(Ar& ar, unsigned char& value)
{
    bool b = value != 0;
    ar & b;
    if constexpr (kLoading<Ar>) value = b ? 1 : 0;
}

// A text: its length, a blank, its bytes. A length beyond what is left of
// the file does not read (nothing is allocated for it).
template <class Ar>
void Text(Ar& ar, std::string& text)
{
    if constexpr (!kLoading<Ar>) {
        ar & text;
    } else {
        std::size_t length = 0;
        ar & length;
        std::istream& is = *tLoadStream;
        is.get(); // the blank
        const std::streamoff at = is.tellg();
        if (!is || at < 0 || static_cast<std::size_t>(at) > tLoadSize) throw Damaged("text");
        if (length > tLoadSize - static_cast<std::size_t>(at)) throw Damaged("text length");
        text.assign(length, '\0');
        if (length > 0) is.read(text.data(), static_cast<std::streamsize>(length));
        if (!is) throw Damaged("text");
    }
}

// A line of the error trail.
inline void Trail(const std::string& line)
{
    CExlorn log;
    log.WriteLog(line);
}

} // namespace savefile

// ---- the records ----

template <class Ar>
void serialize(Ar& ar, SaveData& r, unsigned)
{
    using namespace savefile;
    ar & r.unitCount;
    ar & r.convoyCount;
    ar & r.chapter;
    Text(ar, r.date);
    ar & r.storyMode;
}

template <class Ar>
void serialize(Ar& ar, Engun& e, unsigned)
{
    using namespace savefile;
    Text(ar, e.text);
    ar & e.turn;
    Flag(ar, e.done);
}

template <class Ar>
void serialize(Ar& ar, Item& item, unsigned)
{
    using namespace savefile;
    Unsigned(ar, item.price);
    ar & item.kind;
    Unsigned(ar, item.requiredLevel);
    Unsigned(ar, item.uses);
    Unsigned(ar, item.usesLeft);
    Unsigned(ar, item.might);
    Unsigned(ar, item.hit);
    Unsigned(ar, item.critical);
    Unsigned(ar, item.weight);
    Unsigned(ar, item.minRange);
    Unsigned(ar, item.maxRange);
    Unsigned(ar, item.icon);
    Text(ar, item.text);
    Unsigned(ar, item.code);
    Flag(ar, item.dropFlag);
    Text(ar, item.name);
}

template <class Ar>
void serialize(Ar& ar, Person& p, unsigned)
{
    using namespace savefile;
    ar & p.job;                      // 1-3
    ar & p.facing;
    ar & p.cpuType;
    Flag(ar, p.frontRow);            // 4-5
    Flag(ar, p.acted);
    ar & p.deathChapter;             // 6
    Unsigned(ar, p.battles);         // 7-16
    Unsigned(ar, p.kills);
    Unsigned(ar, p.level);
    ar & p.pendingExp;
    ar & p.experience;
    ar & p.HP;
    ar & p.shownHP;
    ar & p.maxHP;
    Unsigned(ar, p.move);
    Unsigned(ar, p.levelCap);
    ar & p.strength;                 // 17-23
    ar & p.magic;
    ar & p.skill;
    ar & p.speed;
    ar & p.luck;
    ar & p.defence;
    ar & p.resistance;
    Unsigned(ar, p.totalExp);        // 24
    Flag(ar, p.side);                // 25-26
    Flag(ar, p.gone);
    Unsigned(ar, p.fadeOut);         // 27
    ar & p.deathChapter;             // 28, the same member again
    ar & p.charaId;                  // 29-31
    ar & p.levelDataId;
    ar & p.imageId;
    ar & p.spareSpeed;               // 32
    Text(ar, p.defeatLine);          // 33
    Unsigned(ar, p.battleWidth);     // 34-35
    Unsigned(ar, p.battleHeight);
    ar & p.mapX;                     // 36-37
    ar & p.mapY;
    Flag(ar, p.inLineup);            // 38
    Unsigned(ar, p.bossValue);       // 39-40
    Unsigned(ar, p.bonusExp);
    for (int& g : p.growth) Unsigned(ar, g); // 41-48
    ar & p.attackMotion;             // 49
    Text(ar, p.name);                // 50
}

template <class Ar>
void serialize(Ar& ar, PlayState& s, unsigned)
{
    using namespace savefile;
    ar & s.waitFrames;
    ar & s.showMap;
    ar & s.messageShown;
    ar & s.chapter;
    ar & s.lineIndex;
    ar & s.typed;
    ar & s.linesRead;
    ar & s.reservedNumber;
    ar & s.money;
    for (PlayState::Portrait& portrait : s.portraits) {
        Text(ar, portrait.name);
        ar & portrait.alpha;
        ar & portrait.speaking;
    }
    ar & s.mode;
    Text(ar, s.reservedText);
    Text(ar, s.reservedText);
    Text(ar, s.currentLine);
    ar & s.glideTargetX;
    ar & s.glideTargetY;
    ar & s.glideX;
    ar & s.glideY;
    ar & s.cameraTargetX;
    ar & s.cameraTargetY;
    ar & s.counter;
    ar & s.totalFrames;
}

template <class Ar>
void serialize(Ar& ar, StageState& s, unsigned)
{
    using namespace savefile;
    ar & s.mode;
    Text(ar, s.label);
    ar & s.glideDirection;
    ar & s.glideFrames;
    ar & s.blinkCounter;
    ar & s.turn;
    Flag(ar, s.phase);
    Text(ar, s.victoryText);
    ar & s.playerMusic;
    ar & s.enemyMusic;
}
// clang-format on
