#pragma once
// Keyboard and mouse. Key codes are the kit's 256-entry table: PC/AT set-1
// scan codes, with E0-prefixed keys at code + 128.
namespace platform {

namespace key {
constexpr int Escape = 1;
constexpr int Num1 = 2, Num2 = 3, Num3 = 4, Num4 = 5, Num5 = 6, Num6 = 7, Num7 = 8, Num8 = 9, Num9 = 10, Num0 = 11;
constexpr int Minus = 12, Equals = 13, Back = 14, Tab = 15;
constexpr int Q = 16, W = 17, E = 18, R = 19, T = 20, Y = 21, U = 22, I = 23, O = 24, P = 25;
constexpr int LBracket = 26, RBracket = 27, Return = 28, LControl = 29;
constexpr int A = 30, S = 31, D = 32, F = 33, G = 34, H = 35, J = 36, K = 37, L = 38;
constexpr int Semicolon = 39, Apostrophe = 40, Grave = 41, LShift = 42, Backslash = 43;
constexpr int Z = 44, X = 45, C = 46, V = 47, B = 48, N = 49, M = 50;
constexpr int Comma = 51, Period = 52, Slash = 53, RShift = 54, Multiply = 55, LAlt = 56, Space = 57, Capital = 58;
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr int NumLock = 69, Scroll = 70;
constexpr int Numpad7 = 71, Numpad8 = 72, Numpad9 = 73, Subtract = 74, Numpad4 = 75, Numpad5 = 76, Numpad6 = 77,
              Add = 78, Numpad1 = 79, Numpad2 = 80, Numpad3 = 81, Numpad0 = 82, Decimal = 83;
constexpr int F11 = 87, F12 = 88;
constexpr int Kana = 112, Convert = 121, NoConvert = 123, Yen = 125;
constexpr int NumpadEnter = 156, RControl = 157, Divide = 181, SysRq = 183, RAlt = 184, Pause = 197, Home = 199,
              Up = 200, Prior = 201, Left = 203, Right = 205, End = 207, Down = 208, Next = 209, Insert = 210,
              Delete = 211, LWin = 219, RWin = 220, Apps = 221;
}  // namespace key

// Fills 256 bytes, non-zero while the key is down.
void ReadKeyboardState(char state[256]);

// Bits: 1 left, 2 right, 4 middle.
int ReadMouseButtons();

// Logical pixels of the 1280x720 screen; not clamped to it.
void ReadMousePosition(int* x, int* y);

// Notches since the last reset; positive = away from the user.
int ReadMouseWheel(int reset);
// Steps since the last reset; positive = tilted right.
int ReadMouseHorizontalWheel(int reset);

// Puts the cursor at a logical position.
void MoveMouseCursor(int x, int y);

}  // namespace platform
