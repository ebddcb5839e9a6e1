// Keyboard, mouse and wheels, in the kit's key codes and logical pixels.
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/input.h"
#include "platform/impl/sdl/window_state.h"
#include "platform/testing_gfx.h"

namespace platform {
namespace impl::sdl {
namespace {

// SDL scancode -> kit key code (PC/AT set-1 scan codes, E0 keys + 128).
struct KeyEntry {
    SDL_Scancode scancode;
    int code;
};
// KeyCodeFor searches this table by scancode and ReadKeyboardState walks all of it. The codes
// index a 256-byte array, so a new entry must stay within 0 to 255.
constexpr KeyEntry keyTable[] = {
    {SDL_SCANCODE_ESCAPE, key::Escape},
    {SDL_SCANCODE_1, key::Num1},
    {SDL_SCANCODE_2, key::Num2},
    {SDL_SCANCODE_3, key::Num3},
    {SDL_SCANCODE_4, key::Num4},
    {SDL_SCANCODE_5, key::Num5},
    {SDL_SCANCODE_6, key::Num6},
    {SDL_SCANCODE_7, key::Num7},
    {SDL_SCANCODE_8, key::Num8},
    {SDL_SCANCODE_9, key::Num9},
    {SDL_SCANCODE_0, key::Num0},
    {SDL_SCANCODE_MINUS, key::Minus},
    {SDL_SCANCODE_EQUALS, key::Equals},
    {SDL_SCANCODE_BACKSPACE, key::Back},
    {SDL_SCANCODE_TAB, key::Tab},
    {SDL_SCANCODE_Q, key::Q},
    {SDL_SCANCODE_W, key::W},
    {SDL_SCANCODE_E, key::E},
    {SDL_SCANCODE_R, key::R},
    {SDL_SCANCODE_T, key::T},
    {SDL_SCANCODE_Y, key::Y},
    {SDL_SCANCODE_U, key::U},
    {SDL_SCANCODE_I, key::I},
    {SDL_SCANCODE_O, key::O},
    {SDL_SCANCODE_P, key::P},
    {SDL_SCANCODE_LEFTBRACKET, key::LBracket},
    {SDL_SCANCODE_RIGHTBRACKET, key::RBracket},
    {SDL_SCANCODE_RETURN, key::Return},
    {SDL_SCANCODE_LCTRL, key::LControl},
    {SDL_SCANCODE_A, key::A},
    {SDL_SCANCODE_S, key::S},
    {SDL_SCANCODE_D, key::D},
    {SDL_SCANCODE_F, key::F},
    {SDL_SCANCODE_G, key::G},
    {SDL_SCANCODE_H, key::H},
    {SDL_SCANCODE_J, key::J},
    {SDL_SCANCODE_K, key::K},
    {SDL_SCANCODE_L, key::L},
    {SDL_SCANCODE_SEMICOLON, key::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, key::Apostrophe},
    {SDL_SCANCODE_GRAVE, key::Grave},
    {SDL_SCANCODE_LSHIFT, key::LShift},
    {SDL_SCANCODE_BACKSLASH, key::Backslash},
    {SDL_SCANCODE_Z, key::Z},
    {SDL_SCANCODE_X, key::X},
    {SDL_SCANCODE_C, key::C},
    {SDL_SCANCODE_V, key::V},
    {SDL_SCANCODE_B, key::B},
    {SDL_SCANCODE_N, key::N},
    {SDL_SCANCODE_M, key::M},
    {SDL_SCANCODE_COMMA, key::Comma},
    {SDL_SCANCODE_PERIOD, key::Period},
    {SDL_SCANCODE_SLASH, key::Slash},
    {SDL_SCANCODE_RSHIFT, key::RShift},
    {SDL_SCANCODE_KP_MULTIPLY, key::Multiply},
    {SDL_SCANCODE_LALT, key::LAlt},
    {SDL_SCANCODE_SPACE, key::Space},
    {SDL_SCANCODE_CAPSLOCK, key::Capital},
    {SDL_SCANCODE_F1, key::F1},
    {SDL_SCANCODE_F2, key::F2},
    {SDL_SCANCODE_F3, key::F3},
    {SDL_SCANCODE_F4, key::F4},
    {SDL_SCANCODE_F5, key::F5},
    {SDL_SCANCODE_F6, key::F6},
    {SDL_SCANCODE_F7, key::F7},
    {SDL_SCANCODE_F8, key::F8},
    {SDL_SCANCODE_F9, key::F9},
    {SDL_SCANCODE_F10, key::F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, key::Scroll},
    {SDL_SCANCODE_KP_7, key::Numpad7},
    {SDL_SCANCODE_KP_8, key::Numpad8},
    {SDL_SCANCODE_KP_9, key::Numpad9},
    {SDL_SCANCODE_KP_MINUS, key::Subtract},
    {SDL_SCANCODE_KP_4, key::Numpad4},
    {SDL_SCANCODE_KP_5, key::Numpad5},
    {SDL_SCANCODE_KP_6, key::Numpad6},
    {SDL_SCANCODE_KP_PLUS, key::Add},
    {SDL_SCANCODE_KP_1, key::Numpad1},
    {SDL_SCANCODE_KP_2, key::Numpad2},
    {SDL_SCANCODE_KP_3, key::Numpad3},
    {SDL_SCANCODE_KP_0, key::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, key::Decimal},
    {SDL_SCANCODE_F11, key::F11},
    {SDL_SCANCODE_F12, key::F12},
    {SDL_SCANCODE_INTERNATIONAL2, key::Kana},
    {SDL_SCANCODE_INTERNATIONAL4, key::Convert},
    {SDL_SCANCODE_INTERNATIONAL5, key::NoConvert},
    {SDL_SCANCODE_INTERNATIONAL3, key::Yen},
    {SDL_SCANCODE_KP_ENTER, key::NumpadEnter},
    {SDL_SCANCODE_RCTRL, key::RControl},
    {SDL_SCANCODE_KP_DIVIDE, key::Divide},
    {SDL_SCANCODE_PRINTSCREEN, key::SysRq},
    {SDL_SCANCODE_RALT, key::RAlt},
    {SDL_SCANCODE_PAUSE, key::Pause},
    {SDL_SCANCODE_HOME, key::Home},
    {SDL_SCANCODE_UP, key::Up},
    {SDL_SCANCODE_PAGEUP, key::Prior},
    {SDL_SCANCODE_LEFT, key::Left},
    {SDL_SCANCODE_RIGHT, key::Right},
    {SDL_SCANCODE_END, key::End},
    {SDL_SCANCODE_DOWN, key::Down},
    {SDL_SCANCODE_PAGEDOWN, key::Next},
    {SDL_SCANCODE_INSERT, key::Insert},
    {SDL_SCANCODE_DELETE, key::Delete},
    {SDL_SCANCODE_LGUI, key::LWin},
    {SDL_SCANCODE_RGUI, key::RWin},
    {SDL_SCANCODE_APPLICATION, key::Apps},
};

// Holds input in two stages: the testing functions write the injected and pending fields, and
// ApplyInjectedInput moves them to the fields the readers use. A change made between two pumps
// therefore stays unseen until the next one. The mutex guards every field.
struct InputState {
    std::mutex mutex;
    int wheel = 0, horizontalWheel = 0;
    // Test injection, applied at the next pump.
    std::array<char, 256> injectedKeys{};
    // The injected keys as of the last pump; ReadKeyboardState reads these, not injectedKeys.
    std::array<char, 256> keys{};
    // mouseSet marks a pending position that the next pump has yet to take. injectedMouse then
    // stays on until ResetInput, and while it is on the real mouse is ignored.
    bool injectedMouse = false, mouseSet = false;
    int pendingX = 0, pendingY = 0, pendingButtons = 0;
    int mouseX = 0, mouseY = 0, buttons = 0;
    int pendingWheel = 0, pendingHorizontal = 0;
};

// Allocated once and never freed, so the mutex stays valid for calls made while the program's
// statics are being destroyed.
InputState& input() {
    static InputState* state = new InputState;
    return *state;
}

// Window coordinates -> logical pixels through the letterbox.
void toLogical(int wx, int wy, int* x, int* y) {
    WindowState& w = Window();
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (w.window) {
        SDL_GetWindowSize(w.window, &ww, &wh);
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    }
    Viewport v = LetterboxViewport(dw, dh);
    // With no usable window size there is nothing to scale by, and the divisions below would be by
    // zero, so the coordinates pass through unchanged.
    if (ww <= 0 || wh <= 0 || v.width <= 0) {
        *x = wx;
        *y = wy;
        return;
    }
    // SDL reports the mouse in window units, while the viewport is in drawable pixels, which can
    // be denser. In a window 1000 units wide with 2000 pixels and a left bar of 100, x = 300
    // becomes pixel 600, or 500 into the picture. Flooring keeps points just left of or above the
    // picture negative; plain truncation would fold them onto pixel 0.
    const double px = double(wx) * dw / ww - v.x, py = double(wy) * dh / wh - v.y;
    *x = int(std::floor(px * kScreenWidth / v.width));
    *y = int(std::floor(py * kScreenHeight / v.height));
}

}  // namespace

int KeyCodeFor(int scancode) {
    for (const KeyEntry& e : keyTable)
        if (e.scancode == scancode) return e.code;
    // 0 stands for a scancode without a kit code.
    return 0;
}

// Only the wheel is gathered from events, because it arrives as steps that must be summed. Keys,
// buttons and position are polled from SDL when they are read.
void HandleInputEvent(const SDL_Event& event) {
    if (event.type != SDL_MOUSEWHEEL) return;
    // A flipped (natural scrolling) wheel reports its steps with the opposite sign; undoing that
    // gives both settings the same direction.
    const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    std::lock_guard lock(input().mutex);
    input().wheel += sign * event.wheel.y;
    input().horizontalWheel += sign * event.wheel.x;
}

// Called once per pump, after the events. Keys are copied as a held state, so they stay down from
// pump to pump, while wheel steps are added to the real ones and then cleared so that they count
// once.
void ApplyInjectedInput() {
    InputState& s = input();
    std::lock_guard lock(s.mutex);
    s.keys = s.injectedKeys;
    // Without a new SetMouse call the live position is left alone, which preserves a move made by
    // MoveMouseCursor since the last pump.
    if (s.mouseSet) {
        s.injectedMouse = true;
        s.mouseX = s.pendingX;
        s.mouseY = s.pendingY;
        s.buttons = s.pendingButtons;
        s.mouseSet = false;
    }
    s.wheel += s.pendingWheel;
    s.horizontalWheel += s.pendingHorizontal;
    s.pendingWheel = s.pendingHorizontal = 0;
}

// Returns input to its starting state when a window opens, and hands the mouse back from injection
// to the real device.
void ResetInput() {
    InputState& s = input();
    std::lock_guard lock(s.mutex);
    s.wheel = s.horizontalWheel = s.pendingWheel = s.pendingHorizontal = 0;
    s.injectedKeys.fill(0);
    s.keys.fill(0);
    s.injectedMouse = s.mouseSet = false;
    s.mouseX = s.mouseY = s.buttons = 0;
}

}  // namespace impl::sdl

using impl::sdl::input;

// Fills 256 flags indexed by kit key code, so the caller's array must have that size. Real and
// injected keys are merged: a key counts as down if either source holds it, and injection cannot
// release a key that is physically held.
void ReadKeyboardState(char state[256]) {
    if (!state) return;
    std::memset(state, 0, 256);
    if (impl::sdl::Window().window) {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        // SDL's array is indexed by scancode and has count entries, hence the range check before
        // each lookup.
        for (const auto& e : impl::sdl::keyTable)
            if (e.scancode < count && keys[e.scancode]) state[e.code] = 1;
    }
    std::lock_guard lock(input().mutex);
    for (int i = 0; i < 256; ++i)
        if (input().keys[i]) state[i] = 1;
}

int ReadMouseButtons() {
    {
        std::lock_guard lock(input().mutex);
        if (input().injectedMouse) return input().buttons;
    }
    if (!impl::sdl::Window().window) return 0;
    const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    // The bits are renumbered, since SDL puts the middle button second and the right one third: a
    // right button alone is 4 in SDL's mask and 2 here.
    return ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) | ((b & SDL_BUTTON_MMASK) ? 4 : 0);
}

// Gives logical pixels; an injected position is already in them and skips the conversion. With
// neither injection nor a window the answer is 0, 0. Either pointer may be null.
void ReadMousePosition(int* x, int* y) {
    int lx = 0, ly = 0;
    bool injected;
    {
        std::lock_guard lock(input().mutex);
        injected = input().injectedMouse;
        lx = input().mouseX;
        ly = input().mouseY;
    }
    if (!injected && impl::sdl::Window().window) {
        int wx, wy;
        SDL_GetMouseState(&wx, &wy);
        impl::sdl::toLogical(wx, wy, &lx, &ly);
    }
    if (x) *x = lx;
    if (y) *y = ly;
}

// Returns the steps summed since the last reset. A reset of 0 only peeks, so the same steps are
// reported again by the next call.
int ReadMouseWheel(int reset) {
    std::lock_guard lock(input().mutex);
    const int v = input().wheel;
    if (reset) input().wheel = 0;
    return v;
}

int ReadMouseHorizontalWheel(int reset) {
    std::lock_guard lock(input().mutex);
    const int v = input().horizontalWheel;
    if (reset) input().horizontalWheel = 0;
    return v;
}

// The reverse of toLogical: logical pixels are scaled to the picture, shifted by the bars, then
// turned from drawable pixels into window units. While the mouse is injected only the stored
// position changes, and the real cursor stays where it is.
void MoveMouseCursor(int x, int y) {
    auto& w = impl::sdl::Window();
    {
        std::lock_guard lock(input().mutex);
        if (input().injectedMouse) {
            input().mouseX = x;
            input().mouseY = y;
            return;
        }
    }
    if (!w.window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w.window, &ww, &wh);
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    Viewport v = LetterboxViewport(dw, dh);
    // A window without a drawable area has no place for the cursor, and the divisions below need
    // nonzero sizes.
    if (dw <= 0 || dh <= 0 || v.width <= 0) return;
    const double px = double(x) * v.width / kScreenWidth + v.x, py = double(y) * v.height / kScreenHeight + v.y;
    SDL_WarpMouseInWindow(w.window, int(px * ww / dw), int(py * wh / dh));
}

namespace testing {

// The key stays down over any number of pumps until it is set up again or ResetInput runs. Codes
// outside 0 to 255 are ignored, as they would index past the array.
void SetKey(int code, bool down) {
    if (code < 0 || code > 255) return;
    std::lock_guard lock(input().mutex);
    input().injectedKeys[code] = down ? 1 : 0;
}

// Calls made between two pumps overwrite each other, so only the last position and buttons are
// seen. The buttons use the bits of ReadMouseButtons.
void SetMouse(int x, int y, int buttons) {
    std::lock_guard lock(input().mutex);
    input().mouseSet = true;
    input().pendingX = x;
    input().pendingY = y;
    input().pendingButtons = buttons;
}

// Unlike SetMouse, repeated calls add up: two calls with 1 before a pump give 2 steps.
void AddWheel(int vertical, int horizontal) {
    std::lock_guard lock(input().mutex);
    input().pendingWheel += vertical;
    input().pendingHorizontal += horizontal;
}

// The next PumpWindowMessages uses up the request and returns 1. OpenWindow clears the flag, so a
// request made before it is lost.
void RequestQuit() { impl::sdl::Window().quitRequested = true; }

int KeyCodeForScancode(int scancode) { return impl::sdl::KeyCodeFor(scancode); }

// Reads the title back from SDL, so it is UTF-8 and not the Shift-JIS text given to
// SetWindowTitle. Without a window it is empty.
std::string WindowTitle() {
    SDL_Window* window = impl::sdl::Window().window;
    return window ? std::string(SDL_GetWindowTitle(window)) : std::string();
}

}  // namespace testing
}  // namespace platform
