/*
 * Translates keys to their long names and back, builds key events, and lets a shortcut take its
 * presses out of a frame's events. Both lookups read one table built on first use, so a name given
 * by key_name leads back to the same key. consume_presses marks events instead of erasing them, so
 * the list keeps its order and a later reader can still see which presses were taken.
 */
#include "gui/toolkit/input.h"

#include <array>

#include <fmt/format.h>

namespace vexa::gui {

namespace {

// Indexed by the value of Key; the loops rely on A to Z, Num0 to Num9 and F1 to F35 being
// contiguous in the enum.
const std::array<std::string, static_cast<size_t>(Key::Count)>& names() {
    static const auto kNames = [] {
        std::array<std::string, static_cast<size_t>(Key::Count)> n;
        for (int i = 0; i < 26; ++i) n[static_cast<size_t>(Key::A) + i] = std::string(1, static_cast<char>('A' + i));
        for (int i = 0; i < 10; ++i) n[static_cast<size_t>(Key::Num0) + i] = std::string(1, static_cast<char>('0' + i));
        for (int i = 0; i < 35; ++i) n[static_cast<size_t>(Key::F1) + i] = fmt::format("F{}", i + 1);
        const std::pair<Key, const char*> rest[] = {
            {Key::Delete, "Delete"},   {Key::Comma, "Comma"},         {Key::Slash, "Slash"},
            {Key::Plus, "Plus"},       {Key::Equals, "Equals"},       {Key::Minus, "Minus"},
            {Key::Left, "Left"},       {Key::Right, "Right"},         {Key::Up, "Up"},
            {Key::Down, "Down"},       {Key::Enter, "Enter"},         {Key::Escape, "Escape"},
            {Key::Tab, "Tab"},         {Key::Backspace, "Backspace"}, {Key::Insert, "Insert"},
            {Key::Home, "Home"},       {Key::End, "End"},             {Key::PageUp, "PageUp"},
            {Key::PageDown, "PageDown"}, {Key::Space, "Space"},       {Key::Period, "Period"},
            {Key::Semicolon, "Semicolon"}, {Key::Quote, "Quote"},     {Key::OpenBracket, "OpenBracket"},
            {Key::CloseBracket, "CloseBracket"}, {Key::Backslash, "Backslash"}, {Key::Backtick, "Backtick"},
        };
        for (auto& [k, s] : rest) n[static_cast<size_t>(k)] = s;
        return n;
    }();
    return kNames;
}

}  // namespace

std::string_view key_name(Key k) {
    if (k >= Key::Count) return {};
    return names()[static_cast<size_t>(k)];
}

Key key_from_name(std::string_view name) {
    const auto& n = names();
    // Starts past None, so an unknown or empty name falls through to None.
    for (size_t i = 1; i < n.size(); ++i)
        if (n[i] == name) return static_cast<Key>(i);
    return Key::None;
}

InputEvent InputEvent::key_press(Key k, Modifiers m, bool repeat) {
    InputEvent e;
    e.kind = Kind::Key;
    e.key = k;
    e.pressed = true;
    e.repeat = repeat;
    e.mods = m;
    return e;
}

InputEvent InputEvent::key_release(Key k, Modifiers m) {
    InputEvent e = key_press(k, m);
    e.pressed = false;
    return e;
}

int consume_presses(InputEvents& events, Key key, Modifiers named) {
    int n = 0;
    for (InputEvent& e : events) {
        // A press taken once is not counted again by a second shortcut.
        if (e.kind != InputEvent::Kind::Key || !e.pressed || e.consumed || e.offered || e.key != key) continue;
        if (e.mods.ctrl != named.ctrl) continue;
        // Extra Shift must pass: Plus typed as Shift+= arrives with Shift held.
        if (named.alt && !e.mods.alt) continue;
        if (named.shift && !e.mods.shift) continue;
        e.consumed = true;
        ++n;
    }
    return n;
}

}  // namespace vexa::gui
