// The game's settings (gSystemSettei) for the length of a scope: the ones in
// place, or settings of the scope's own when there are none (or when asked
// for), put back as they were afterwards.
#pragma once

#include <memory>

#include "core/SystemSettei.h"

namespace testsupport {

class SettingsGuard {
public:
    enum class Own { IfNone, Always };

    explicit SettingsGuard(Own own = Own::IfNone) : previous_(gSystemSettei)
    {
        if (own == Own::Always || gSystemSettei == nullptr) {
            owned_ = std::make_unique<SystemSettei>();
            gSystemSettei = owned_.get();
        }
        animation_ = gSystemSettei->Value(SystemSettei::BATTLE_ANIME);
        speed_ = gSystemSettei->Value(SystemSettei::GAME_SPEED);
    }
    // With the battle animation on or off and that game speed.
    SettingsGuard(bool animation, int speed) : SettingsGuard()
    {
        gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, animation ? 1 : 0);
        gSystemSettei->SetValue(SystemSettei::GAME_SPEED, speed);
    }
    ~SettingsGuard()
    {
        if (owned_ == nullptr) {
            gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, animation_);
            gSystemSettei->SetValue(SystemSettei::GAME_SPEED, speed_);
        }
        gSystemSettei = previous_;
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

    SystemSettei& operator*() const { return *gSystemSettei; }

private:
    SystemSettei* previous_;
    std::unique_ptr<SystemSettei> owned_;
    int animation_ = 0, speed_ = 0;
};

} // namespace testsupport
