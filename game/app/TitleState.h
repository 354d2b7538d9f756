// The title scene: six menu entries, the settings and key-configuration
// panels, and the class-introduction demo after a long idle.
#pragma once

#include "core/BaseState.h"

class PlayState;

class TitleState : public BaseState {
public:
    TitleState();
    ~TitleState() override;
    BaseState* Move(int arg) override;
    void Draw() override;

    // The suspend-save test: "savedata\1000ge.dat" opens for reading and writing.
    void CheckResume();

    int Cursor() const { return cursor_; }
    bool ResumeAvailable() const { return resume_ != 0; }
    int Panel() const { return panel_; }
    int Idle() const { return idle_; }
    // The class-introduction demo while it runs, else null.
    PlayState* Demo() const { return demo_; }

private:
    // Deletes the demo; the idle count starts again.
    void EndDemo();

    int cursor_ = 2;
    unsigned char resume_ = 0;
    int panel_ = 0;
    int idle_ = 0;
    PlayState* demo_ = nullptr;
};
