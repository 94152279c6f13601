#pragma once
// The frame's input as a list of events, filled from the window (or a script) and read by the
// shortcut resolution before the widgets see what is left.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gui {

// Logical keys (US positions). "Plus" is keypad + or Shift+=.
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
    Delete, Comma, Slash, Plus, Equals, Minus, Left, Right, Up, Down,
    Enter, Escape, Tab, Backspace, Insert, Home, End, PageUp, PageDown, Space,
    Period, Semicolon, Quote, OpenBracket, CloseBracket, Backslash, Backtick,
    Count,
};

// The long name of a key ("A", "F5", "Comma", "Left"); "" for None.
std::string_view key_name(Key k);
// The key of a long name, for scripts; None when there is none.
Key key_from_name(std::string_view name);

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct InputEvent {
    enum class Kind : uint8_t {
        Key,          // key, pressed, repeat, mods, native (the window's own key code)
        Text,         // committed text (one character)
        PointerMove,  // x, y
        Button,       // button 0 left, 1 right, 2 middle; pressed
        Wheel,        // dx, dy
        Focus,        // pressed = gained
        Drop,         // text = path
        CloseRequest,
    };
    Kind kind = Kind::Key;
    Key key = Key::None;
    bool pressed = false;
    bool repeat = false;
    bool consumed = false;  // taken by a shortcut or the palette: withheld from the widgets
    bool offered = false;   // already offered to the shortcuts in an earlier frame
    Modifiers mods;
    int native = -1;
    int button = 0;
    uint32_t codepoint = 0;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    std::string text;

    static InputEvent key_press(Key k, Modifiers m, bool repeat = false);
    static InputEvent key_release(Key k, Modifiers m);
};

using InputEvents = std::vector<InputEvent>;

// Consumes the presses (repeats included) of `key` that match: Ctrl exactly as given, each
// named Alt and Shift held (extra Alt or Shift allowed). Returns how many were consumed.
int consume_presses(InputEvents& events, Key key, Modifiers named);

}  // namespace vexa::gui
