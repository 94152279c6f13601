/*
 * Lets a test drive the interface and observe it. A script is parsed completely before it is run:
 * each line becomes one step, and the input steps already hold the pointer, key and text events to
 * feed in. A click on a label is the exception, since its position is known only once a frame has
 * noted its items and been ended. In the other direction, trace lines go to a file and drawn texts
 * to a string lent by the caller. The label lists and the capture pointer are plain globals
 * without locks, so they belong to one thread.
 */
#include "gui/toolkit/hooks.h"

#include <charconv>

#include <fmt/format.h>

#include "gui/unicode.h"

namespace vexa::gui {

GuiTrace::GuiTrace(const std::optional<std::string>& path) {
    // Without a path, with an empty one or when the open fails, file_ stays null and line() does
    // nothing. Append mode keeps what the file already holds.
    if (path && !path->empty()) file_ = std::fopen(path->c_str(), "ab");
}

GuiTrace::~GuiTrace() {
    if (file_) std::fclose(file_);
}

void GuiTrace::line(std::string_view text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    // Flushed per line so that a test reading the file during the run sees each event at once.
    std::fflush(file_);
}

namespace {

// Splits at runs of spaces and tabs, so a blank line gives no words. The words are views into s,
// which must outlive them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The whole word has to be a number: "12px" stops at the p and is refused, as are an empty word
// and a leading plus sign.
std::optional<float> number(std::string_view s) {
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

InputEvent move(float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.x = x, e.y = y;
    return e;
}

InputEvent button(int b, bool pressed, Modifiers m = {}) {
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
    e.button = b;
    e.pressed = pressed;
    e.mods = m;
    return e;
}

InputEvent text_event(uint32_t cp) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.codepoint = cp;
    return e;
}

struct LabelledRect {
    std::string label;
    float x0, y0, x1, y1;
};
// Two lists, because a frame may be half drawn when a label is looked up: items collect in
// g_items_now, and lookups read g_items_last, the last finished frame.
std::vector<LabelledRect> g_items_now, g_items_last;

}  // namespace

void note_labelled_item(std::string_view label, float x0, float y0, float x1, float y1) {
    // Items without a label are dropped, as no lookup could name them.
    if (!label.empty()) g_items_now.push_back({std::string(label), x0, y0, x1, y1});
}

void end_labelled_frame() {
    // Swapping before clearing hands over the finished list and keeps the memory of both for
    // reuse. An item that was not drawn in the last frame is gone from the lookup.
    g_items_last.swap(g_items_now);
    g_items_now.clear();
}

// The label must match exactly. A box from (10, 20) to (30, 60) gives (20, 40); nullopt means the
// last finished frame did not draw the label.
std::optional<std::pair<float, float>> labelled_item_centre(std::string_view label) {
    // The last one drawn is on top.
    for (auto it = g_items_last.rbegin(); it != g_items_last.rend(); ++it)
        if (it->label == label) return std::pair((it->x0 + it->x1) / 2, (it->y0 + it->y1) / 2);
    return std::nullopt;
}

// Builds move, press and release, with a second press and release at the same place for a double
// click. With a modifier held, a double click makes seven events: modifiers down, move, two pairs,
// modifiers up.
InputEvents click_events(float x, float y, bool right, bool twice, Modifiers m) {
    InputEvents out;
    const bool held = m.shift || m.ctrl || m.alt;
    // Key::None stands for no key: the event just carries the modifier state. It comes before the
    // move so that the modifiers already count while the pointer arrives.
    if (held) out.push_back(InputEvent::key_press(Key::None, m));
    const int b = right ? 1 : 0;
    out.insert(out.end(), {move(x, y), button(b, true, m), button(b, false, m)});
    if (twice) out.insert(out.end(), {button(b, true, m), button(b, false, m)});
    // Puts the modifiers back to none; otherwise they would stay held for the steps that follow.
    if (held) out.push_back(InputEvent::key_press(Key::None, Modifiers{}));
    return out;
}

// Reads modifiers up to the last plus sign and takes the rest as the key. "Shift+a" gives the
// press of A, the text "A", the release of A and the release of Shift.
std::expected<InputEvents, std::string> chord_events(std::string_view chord) {
    Modifiers m;
    Key key = Key::None;
    size_t pos = 0;
    // The <= matters for "" and "Ctrl+": the loop still runs with an empty key name and looks it
    // up. With < it would end with Key::None and report no error.
    while (pos <= chord.size()) {
        size_t plus = chord.find('+', pos);
        // A trailing "+" is the key itself only as "Plus"; "Ctrl++" is not accepted.
        std::string_view part = chord.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
        bool last = plus == std::string_view::npos;
        // In "Ctrl++" the second part is empty and followed by a plus sign, so it is refused as an
        // unknown modifier.
        if (!last) {
            if (part == "Ctrl") m.ctrl = true;
            else if (part == "Shift") m.shift = true;
            else if (part == "Alt") m.alt = true;
            else return std::unexpected(fmt::format("unknown modifier `{}` in `{}`", part, chord));
            pos = plus + 1;
            continue;
        }
        std::string name(part);
        // A single letter is looked up in upper case: 'a' is 97, and 97 - 32 = 65 is 'A'. This
        // does not add Shift; the text typed below depends on m.shift alone.
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
        if (name == "Return") name = "Enter";
        key = key_from_name(name);
        // Key names also in lower case: "plus", "minus", "delete".
        if (key == Key::None && !name.empty() && name[0] >= 'a' && name[0] <= 'z') {
            // Only the first letter is raised, so "delete" is tried again as "Delete".
            name[0] = static_cast<char>(name[0] - 32);
            key = key_from_name(name);
        }
        if (key == Key::None) return std::unexpected(fmt::format("unknown key `{}`", part));
        break;
    }
    InputEvents out;
    out.push_back(InputEvent::key_press(key, m));
    // Ctrl and Alt chords are commands and type no text. Shift turns letters into capitals, but
    // digits, minus and slash type nothing with it, as the character would depend on the keyboard
    // layout.
    if (!m.ctrl && !m.alt) {
        char typed = 0;
        // Relies on the letters and the digits each being consecutive in Key: C is 2 after A, so
        // it types 'a' + 2 = 'c'.
        if (key >= Key::A && key <= Key::Z)
            typed = static_cast<char>((m.shift ? 'A' : 'a') + (static_cast<int>(key) - static_cast<int>(Key::A)));
        else if (key >= Key::Num0 && key <= Key::Num9 && !m.shift)
            typed = static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(Key::Num0)));
        else if (key == Key::Space) typed = ' ';
        else if (key == Key::Plus) typed = '+';
        else if (key == Key::Minus && !m.shift) typed = '-';
        else if (key == Key::Slash && !m.shift) typed = '/';
        if (typed) out.push_back(text_event(static_cast<unsigned char>(typed)));
    }
    out.push_back(InputEvent::key_release(key, m));
    // The modifiers come up after the key, as a keyboard's do.
    if (m.ctrl || m.shift || m.alt) out.push_back(InputEvent::key_release(Key::None, Modifiers{}));
    return out;
}

namespace {
// Borrowed, not owned: the string must live until set_text_capture is called with null or another
// string.
std::string* g_text_capture = nullptr;
}

void set_text_capture(std::string* into) { g_text_capture = into; }

void capture_text(std::string_view text) {
    if (!g_text_capture || text.empty()) return;
    g_text_capture->append(text);
    g_text_capture->push_back('\n');
}

void capture_text(std::string_view prefix, std::string_view text) {
    // The empty text has to be caught before the prefix is written. The call below would return
    // without a line break, and the next text would land on the same line as the stray prefix.
    if (!g_text_capture || text.empty()) return;
    g_text_capture->append(prefix);
    capture_text(text);
}

// The first bad line refuses the whole script, so a caller does not get part of the steps. An
// empty script is valid and has none.
std::expected<std::vector<ScriptStep>, std::string> parse_gui_script(std::string_view text, std::string_view file) {
    std::vector<ScriptStep> steps;
    int line_no = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a line break; pos then becomes text.size() + 1 and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count too, so that the number in an error matches the script
        // file.
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](std::string msg) {
            return std::unexpected(fmt::format("vexaw: VEXA_GUI_SCRIPT {}:{}: {}", file, line_no, msg));
        };
        std::vector<std::string_view> w = words(line);
        // A # starts a comment only at the beginning of the first word; further on it is part of
        // an argument.
        if (w.empty() || w[0].starts_with('#')) continue;
        ScriptStep s;
        s.line = line_no;
        if (w[0] == "now") {
            // Also guarantees a word at w[0] once the prefix is cut off.
            if (w.size() < 2) return fail("now needs a step");
            s.now = true;
            // Cuts up to the end of the prefix and splits again: "now click 5 6" leaves the words
            // click, 5 and 6, so the steps below need not know about it.
            line = line.substr(line.find("now") + 3);
            w = words(line);
        }
        std::string_view verb = w[0];
        // The first word is also the first place where the verb occurs, so find cannot hit an
        // argument. The rest keeps its inner and trailing spaces, which labels, paths and typed
        // text need.
        size_t rest_at = line.find(verb) + verb.size();
        std::string_view rest = line.substr(rest_at);
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
        if (verb == "command") {
            if (rest.empty()) return fail("command needs an id or a label");
            s.kind = ScriptStep::Kind::Command;
            s.arg = rest;
        } else if (verb == "keys") {
            if (w.size() < 2) return fail("keys needs at least one chord");
            s.kind = ScriptStep::Kind::Input;
            // All chords of the line end up in one step, in order.
            for (size_t i = 1; i < w.size(); ++i) {
                auto ev = chord_events(w[i]);
                if (!ev) return fail(ev.error());
                s.events.insert(s.events.end(), ev->begin(), ev->end());
            }
        } else if (verb == "text") {
            // Checked before decoding; the loop below has no step of its own and relies on
            // decode_utf8 to advance p.
            if (!is_valid_utf8(rest)) return fail("text is not UTF-8");
            s.kind = ScriptStep::Kind::Input;
            size_t p = 0;
            while (p < rest.size()) s.events.push_back(text_event(decode_utf8(rest, p)));
        } else if (verb == "click" && rest.starts_with('"')) {
            // click "LABEL" [right] [double] [shift] [ctrl] [alt]
            const size_t close = rest.find('"', 1);
            // A quote found at 1 means an empty label, which is refused too, since no noted item
            // has one.
            if (close == std::string_view::npos || close == 1) return fail("click \"LABEL\" needs a closing quote");
            s.kind = ScriptStep::Kind::ClickLabel;
            s.arg = rest.substr(1, close - 1);
            std::string_view opts = rest.substr(close + 1);
            while (!opts.empty()) {
                while (!opts.empty() && (opts[0] == ' ' || opts[0] == '\t')) opts.remove_prefix(1);
                if (opts.empty()) break;
                // Without another space find gives npos, and min turns it into the length, so the
                // last option is taken whole.
                const size_t sp = std::min(opts.find(' '), opts.size());
                std::string_view word = opts.substr(0, sp);
                opts.remove_prefix(sp);
                if (word == "right") s.right = true;
                else if (word == "double") s.twice = true;
                else if (word == "shift") s.mods.shift = true;
                else if (word == "ctrl") s.mods.ctrl = true;
                else if (word == "alt") s.mods.alt = true;
                else return fail(fmt::format("unknown click option `{}`", word));
            }
        } else if (verb == "click" || verb == "drag") {
            // Modifier words after the numbers hold Shift, Ctrl or Alt down around the gesture.
            bool click = verb == "click";
            // Counts the verb as well: a click needs 3 words and a drag 5. The same number is the
            // index of the first option.
            size_t nums = click ? 3 : 5;
            const char* usage = click ? "click takes X Y [right] [double]" : "drag takes X1 Y1 X2 Y2";
            if (w.size() < nums) return fail(usage);
            std::vector<float> at;
            for (size_t i = 1; i < nums; ++i) {
                auto v = number(w[i]);
                if (!v) return fail(usage);
                at.push_back(*v);
            }
            bool right = false, twice = false;
            Modifiers m;
            for (size_t i = nums; i < w.size(); ++i) {
                // A drag takes modifiers only; "right" and "double" fall through to the error.
                if (click && w[i] == "right") right = true;
                else if (click && w[i] == "double") twice = true;
                else if (w[i] == "shift") m.shift = true;
                else if (w[i] == "ctrl") m.ctrl = true;
                else if (w[i] == "alt") m.alt = true;
                else return fail(fmt::format("unknown {} option `{}`", verb, w[i]));
            }
            s.kind = ScriptStep::Kind::Input;
            if (click) {
                s.events = click_events(at[0], at[1], right, twice, m);
            } else {
                bool held = m.shift || m.ctrl || m.alt;
                if (held) s.events.push_back(InputEvent::key_press(Key::None, m));
                // Passes through the midpoint so that the drag has movement between its ends while
                // the button is down: 0 0 100 40 goes by way of (50, 20).
                s.events.insert(s.events.end(), {move(at[0], at[1]), button(0, true, m), move((at[0] + at[2]) / 2, (at[1] + at[3]) / 2),
                                                 move(at[2], at[3]), button(0, false, m)});
                if (held) s.events.push_back(InputEvent::key_press(Key::None, Modifiers{}));
            }
        } else if (verb == "move") {
            // The pointer to (X, Y), no button: what lies there is hovered.
            auto x = w.size() == 3 ? number(w[1]) : std::nullopt, y = w.size() == 3 ? number(w[2]) : std::nullopt;
            // A wrong number of words leaves both values empty, so this check covers that as well.
            if (!x || !y) return fail("move takes X Y");
            s.kind = ScriptStep::Kind::Input;
            s.events = {move(*x, *y)};
        } else if (verb == "wheel") {
            if (w.size() != 4 && w.size() != 5) return fail("wheel takes X Y DY [Ctrl|Shift]");
            auto x = number(w[1]), y = number(w[2]), dy = number(w[3]);
            if (!x || !y || !dy) return fail("wheel takes X Y DY [Ctrl|Shift]");
            InputEvent e;
            e.kind = InputEvent::Kind::Wheel;
            e.dy = *dy;
            if (w.size() == 5) {
                if (w[4] == "Ctrl") e.mods.ctrl = true;
                else if (w[4] == "Shift") e.mods.shift = true;
                else return fail("wheel takes X Y DY [Ctrl|Shift]");
            }
            s.kind = ScriptStep::Kind::Input;
            // The wheel event gets no position of its own, so the pointer is moved there first.
            s.events = {move(*x, *y), e};
        } else if (verb == "open") {
            if (rest.empty()) return fail("open needs a path");
            s.kind = ScriptStep::Kind::Open;
            s.arg = rest;
        } else if (verb == "dialog") {
            if (w.size() < 2) return fail("dialog needs paths or cancel");
            s.kind = ScriptStep::Kind::Dialog;
            // A lone "cancel" leaves the paths empty, which is how a cancelled dialog is answered.
            // Paths are split at blanks, so one containing a space cannot be given.
            if (!(w.size() == 2 && w[1] == "cancel"))
                for (size_t i = 1; i < w.size(); ++i) s.paths.emplace_back(w[i]);
        } else if (verb == "wait" && w.size() == 3 && w[1] == "phase") {
            // wait phase Paused|Finished|none (also Analyzing and Running)
            if (w[2] != "Paused" && w[2] != "Finished" && w[2] != "none" && w[2] != "Analyzing" && w[2] != "Running")
                return fail("wait phase takes Paused, Finished, none, Analyzing or Running");
            s.kind = ScriptStep::Kind::WaitPhase;
            s.now = true;  // looked at while the run is busy too
            s.arg = w[2];
        } else if (verb == "wait") {
            if (w.size() != 2) return fail("wait takes idle or a number of milliseconds");
            if (w[1] == "idle") {
                s.kind = ScriptStep::Kind::WaitIdle;
            } else {
                auto ms = number(w[1]);
                // Whole milliseconds only: 2.5 becomes 2 as an int, differs from the original and
                // is refused.
                if (!ms || *ms < 0 || *ms != static_cast<float>(static_cast<int>(*ms)))
                    return fail("wait takes idle or a number of milliseconds");
                s.kind = ScriptStep::Kind::WaitMs;
                s.ms = static_cast<int>(*ms);
            }
        } else if (verb == "shot") {
            if (w.size() != 2 || !w[1].ends_with(".png")) return fail("shot takes FILE.png");
            s.kind = ScriptStep::Kind::Shot;
            s.arg = w[1];
        } else if (verb == "texts") {
            if (w.size() != 2) return fail("texts takes FILE");
            s.kind = ScriptStep::Kind::Texts;
            s.arg = w[1];
        } else if (verb == "quit") {
            if (w.size() != 1) return fail("quit takes nothing");
            s.kind = ScriptStep::Kind::Quit;
        } else if (verb == "close") {
            // The window's close button.
            if (w.size() != 1) return fail("close takes nothing");
            s.kind = ScriptStep::Kind::Input;
            InputEvent e;
            e.kind = InputEvent::Kind::CloseRequest;
            s.events.push_back(e);
        } else {
            return fail(fmt::format("unknown step `{}`", verb));
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

}  // namespace vexa::gui
