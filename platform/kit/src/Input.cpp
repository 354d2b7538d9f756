// Pad and keyboard input.
#include "kit/Input.h"

#include <SDL.h>

#include <algorithm>

#include "Internal.h"

namespace kit::detail {

namespace {

// Turns the keyboard and the open SDL game controllers into one mask of PAD_INPUT_ bits. The
// controller list lives in a single shared record: InputInit fills it, InputHandleEvent changes it
// as devices come and go, and InputShutdown empties it. GetJoypadInputState answers from an
// injected value or a frame script for the first pad and the keyboard, and otherwise reads the
// devices as they are at the call.
struct Pads {
    std::vector<SDL_GameController*> controllers;
    bool open = false;
};

Pads& P()
{
    static Pads p;
    return p;
}

void OpenController(int index)
{
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(index);
    if (!gc) return;
    auto& list = P().controllers;
    // SDL returns the same pointer for a controller that is already open, so this check keeps one
    // device from taking two pad numbers.
    if (std::find(list.begin(), list.end(), gc) == list.end()) list.push_back(gc);
}

int KeyboardBits()
{
    int n = 0;
    const Uint8* k = SDL_GetKeyboardState(&n);
    if (!k) return 0;
    // The bound is tested first, so a scancode beyond SDL's array reads as not pressed.
    auto down = [&](SDL_Scancode s) { return s < n && k[s]; };
    int bits = 0;
    if (down(SDL_SCANCODE_DOWN) || down(SDL_SCANCODE_KP_2)) bits |= PAD_INPUT_DOWN;
    if (down(SDL_SCANCODE_LEFT) || down(SDL_SCANCODE_KP_4)) bits |= PAD_INPUT_LEFT;
    if (down(SDL_SCANCODE_RIGHT) || down(SDL_SCANCODE_KP_6)) bits |= PAD_INPUT_RIGHT;
    if (down(SDL_SCANCODE_UP) || down(SDL_SCANCODE_KP_8)) bits |= PAD_INPUT_UP;
    if (down(SDL_SCANCODE_Z)) bits |= PAD_INPUT_A;
    if (down(SDL_SCANCODE_X)) bits |= PAD_INPUT_B;
    if (down(SDL_SCANCODE_C)) bits |= PAD_INPUT_C;
    if (down(SDL_SCANCODE_A)) bits |= PAD_INPUT_X;
    if (down(SDL_SCANCODE_S)) bits |= PAD_INPUT_Y;
    if (down(SDL_SCANCODE_D)) bits |= PAD_INPUT_Z;
    if (down(SDL_SCANCODE_Q)) bits |= PAD_INPUT_L;
    if (down(SDL_SCANCODE_W)) bits |= PAD_INPUT_R;
    if (down(SDL_SCANCODE_ESCAPE)) bits |= PAD_INPUT_START;
    if (down(SDL_SCANCODE_SPACE)) bits |= PAD_INPUT_M;
    return bits;
}

int ControllerBits(SDL_GameController* gc)
{
    if (!gc) return 0;
    auto b = [&](SDL_GameControllerButton x) { return SDL_GameControllerGetButton(gc, x) != 0; };
    // Stick axes run from -32768 to 32767, so a direction needs about half travel: 16000 gives
    // nothing, 16001 on the Y axis gives down.
    constexpr int kDead = 16000;
    int ax = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
    int ay = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY);
    int bits = 0;
    if (b(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > kDead) bits |= PAD_INPUT_DOWN;
    if (b(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -kDead) bits |= PAD_INPUT_LEFT;
    if (b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > kDead) bits |= PAD_INPUT_RIGHT;
    if (b(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -kDead) bits |= PAD_INPUT_UP;
    if (b(SDL_CONTROLLER_BUTTON_A)) bits |= PAD_INPUT_A;
    if (b(SDL_CONTROLLER_BUTTON_B)) bits |= PAD_INPUT_B;
    // From here the names stop matching: X gives C, Y gives X, and the stick clicks give Y and Z.
    if (b(SDL_CONTROLLER_BUTTON_X)) bits |= PAD_INPUT_C;
    if (b(SDL_CONTROLLER_BUTTON_Y)) bits |= PAD_INPUT_X;
    if (b(SDL_CONTROLLER_BUTTON_LEFTSTICK)) bits |= PAD_INPUT_Y;
    if (b(SDL_CONTROLLER_BUTTON_RIGHTSTICK)) bits |= PAD_INPUT_Z;
    if (b(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)) bits |= PAD_INPUT_L;
    if (b(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) bits |= PAD_INPUT_R;
    if (b(SDL_CONTROLLER_BUTTON_START)) bits |= PAD_INPUT_START;
    if (b(SDL_CONTROLLER_BUTTON_BACK)) bits |= PAD_INPUT_M;
    return bits;
}

} // namespace

void InputInit()
{
    Pads& p = P();
    if (p.open) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // Set only on success, so a failed start can be tried again and InputShutdown quits only
        // what was started.
        p.open = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    }
}

void InputShutdown()
{
    Pads& p = P();
    // Controllers are closed while their subsystem is still running.
    for (SDL_GameController* gc : p.controllers) SDL_GameControllerClose(gc);
    p.controllers.clear();
    if (p.open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    p.open = false;
}

void InputHandleEvent(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // Here `which` is a device index; in the removal event it is an instance ID, hence the
        // different lookup below.
        OpenController(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto& list = P().controllers;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                // Later controllers move down one pad number. The erase invalidates the iterator,
                // so the loop must stop here.
                list.erase(it);
                break;
            }
        }
    }
}

} // namespace kit::detail

using namespace kit::detail;

int GetJoypadInputState(int inputType)
{
    Core& c = GetCore();
    bool withKeys = (inputType & DX_INPUT_KEY) != 0;
    int pad = inputType & 0x0FFF;
    if (inputType == DX_INPUT_KEY_PAD1 || inputType == DX_INPUT_PAD1 || inputType == DX_INPUT_KEY) {
        // Zero counts as an injected state with nothing pressed; only negative values turn
        // injection off.
        if (c.injectedPad >= 0) return c.injectedPad;
        if (c.inputScriptActive) {
            int bits = 0;
            for (const auto& [frame, value] : c.inputScript) {
                // The last entry not after the current frame holds. With (10, A) and (20, 0),
                // frame 15 gives A and frame 5 gives 0. This relies on the script being sorted.
                if (frame > c.flipCount) break;
                bits = value;
            }
            return bits;
        }
    }
    if (!c.initialised || !OnGlThread()) return 0;
    int bits = withKeys ? KeyboardBits() : 0;
    auto& list = P().controllers;
    // Pad numbers start at 1; 0 or a number past the list adds no controller bits.
    if (pad >= 1 && pad <= static_cast<int>(list.size())) bits |= ControllerBits(list[pad - 1]);
    return bits;
}

int GetJoypadNum() { return static_cast<int>(P().controllers.size()); }
