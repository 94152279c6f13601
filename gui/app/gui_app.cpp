#include "gui/app/gui_app.h"

#include <imgui.h>

#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "api/project.h"
#include "gui/app/draw.h"
#include "gui/app/fonts.h"
#include "gui/app/logo.h"
#include "gui/app/startup_trace.h"
#include "gui/app/theme.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "wave/structure.h"

namespace vexa::gui {

struct GuiApp::Impl {
    PaletteKeys palette_keys;
    bool notice_escape = false;
    bool first_frame = true;
    std::optional<Clock::time_point> last_frame_start;
    uint64_t frame_number = 0;
};

namespace {

void apply_theme(ThemeChoice choice) {
    set_current_theme_choice(choice);
    apply_style(current_palette());
}

// Which part of the program a command waits for, while that part is not built.
const char* missing_part(CommandId id) {
    switch (id) {
        case 0: case 2: case 8: case 9: case 13: case 14: return "the file dialogs are";
        case 1: case 5: case 6: return "the waveform loader is";
        case 7: case 33: case 34: case 35: case 36: case 37: case 38: return "the simulation runs are";
        case 10: case 11: case 12: return "the projects are";
        case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 28: case 29:
        case 30: case 31: case 32: return "the code editor is";
        case 40: return "the terminal is";
        case 64: case 65: case 66: return "the value explanations are";
        default: return "the waveform viewer is";
    }
}

}  // namespace

std::string not_built_notice(CommandId id) {
    return fmt::format("{}: {} not built yet.", command(id).label, missing_part(id));
}

GuiApp::GuiApp(CreationContext& ctx, StartRequests requests, bool frame_stats)
    : impl_(std::make_unique<Impl>()),
      waves_(std::make_unique<WaveSession>(ctx.wake)),
      trace_(ctx.trace),
      requests_(std::move(requests)) {
    install_fonts(ctx.pixels_per_point);
    if (ctx.store)
        if (auto text = ctx.store->get("settings"))
            if (auto s = decode_settings(*text)) settings = std::move(*s);
    apply_theme(settings.theme);
    // The dock; the window placements only with a dock that was kept.
    bool kept = false;
    dock = restore_dock(ctx.store ? ctx.store->get("dock") : std::nullopt, &kept);
    if (kept && ctx.store)
        if (auto text = ctx.store->get("tab-windows"))
            if (auto w = decode_placement(*text)) tear_off.tab_windows = std::move(*w);
    dock_view = make_dock_view();
    if (ctx.make_texture) logo = ctx.make_texture(logo_rgba(), 128, 128);
    if (frame_stats) frame_time = std::chrono::nanoseconds(0);
    renderer_text = ctx.renderer ? ctx.renderer->text() : "unknown";
    std::fprintf(stderr, "vexaw: renderer %s\n", renderer_text.c_str());
}

GuiApp::~GuiApp() = default;

bool GuiApp::wave_open() const { return waves_->wave.has_value(); }

bool GuiApp::busy() const { return waves_->loader.pending() || (waves_->wave && waves_->wave->following()); }

void GuiApp::draw_wave_panel(TabKind kind) {
    WaveSession& w = *waves_;
    if (!w.wave) return;
    if (kind == TabKind::Signals) {
        draw_signals_panel(w.hierarchy, w.wave->db.model, w.view);
    } else if (kind == TabKind::Hierarchy) {
        // The design's files as the recording's structure lists them (no library names).
        std::vector<DesignFile> files;
        if (const auto* st = w.wave->db.model.structure.get())
            for (const std::string& f : st->files) files.push_back(DesignFile{f, ""});
        std::vector<OpenSourceRequest> requests;
        draw_hierarchy_panel(w.hierarchy, &w.wave->db.model, files, requests);
        for (const OpenSourceRequest& r : requests)
            set_notice(fmt::format("Opening {}: the code editor is not built yet.", path_display_name(r.path)));
    }
}

void GuiApp::set_notice(std::string text) {
    if (trace_) trace_->line(fmt::format("notice {}", text));
    notice = std::move(text);
}

void GuiApp::run_command(CommandId id) {
    if (id >= kCommandCount) return;
    if (trace_) trace_->line(fmt::format("command {}", id));
    if (id >= cmd::kThemeFirst && id <= cmd::kThemeLast) {
        settings.theme = static_cast<ThemeChoice>(id - cmd::kThemeFirst);
        apply_theme(settings.theme);
        return;
    }
    switch (id) {
        case cmd::kShowAllCommands:
            palette_open = !palette_open;
            palette_query.clear();
            palette_selected = 0;
            return;
        case cmd::kKeyboardShortcuts: show_shortcuts = true; return;
        case cmd::kLicenses: licenses_page = 0; return;
        case cmd::kAbout: show_about = true; return;
        case cmd::kQuit: close_window_ = true; return;
        case cmd::kSaveWaveSetup:
            if (!wave_open()) set_notice("There is no wave setup to save: open a waveform first.");
            return;
        case 4:
            if (!wave_open()) set_notice("There are no waves to save: open a waveform first.");
            return;
        case 1:  // Reload waveform: the open waveform's own source again
            if (waves_->wave && !std::holds_alternative<LoadRun>(waves_->wave->source))
                start_wave_load(*waves_, waves_->wave->source);
            return;
        case 5: start_wave_load(*waves_, LoadDemo{false}); return;
        case 6: start_wave_load(*waves_, LoadDemo{true}); return;
        case 7: start_wave_load(*waves_, LoadVhdlDemo{}); return;
        case 42:  // Filter signals
            show_tab(dock, tab(TabKind::Signals));
            waves_->hierarchy.focus_filter = true;
            return;
        case 43:  // Add all signals of the selected scope
            if (waves_->wave) add_all_listed(waves_->hierarchy, waves_->view, waves_->wave->db.model);
            return;
        case 35:  // Pause
        case 38:  // Stop
            return;  // nothing open, nothing running
        case 10: case 11: case 12:
            if (!project_open()) return;  // nothing to save, close or set
            break;
        case 16: return;  // Save all files: no document is modified
        case 39: toggle_tab(dock, TabKind::Terminal); return;
        case 74: toggle_hierarchy(dock); return;
        case 75: toggle_tab(dock, TabKind::Project); return;
        case 76:
            dock = default_dock();
            reset_tab_windows(tear_off, {});
            return;
        case 77: bring_every_window_back(dock); return;
        case 24: case 25: case 26: case 27:
            set_notice("Open a file in the editor first (File → Open file in editor…).");
            return;
        case 36: {
            // The micro sign may stand for u.
            std::string text;
            std::string_view rf = settings.run_for;
            for (size_t i = 0; i < rf.size(); ++i) {
                if (rf.substr(i, 2) == "\xc2\xb5") {
                    text += 'u';
                    ++i;
                } else {
                    text += rf[i];
                }
            }
            if (!api::parse_time(text)) {
                set_notice(fmt::format("Run for: `{}` is not a time (such as 10 us or 250 ns).", settings.run_for));
                return;
            }
            break;
        }
        default: break;
    }
    set_notice(not_built_notice(id));
}

void GuiApp::apply_action(const UiAction& a) {
    switch (a.kind) {
        case UiAction::Kind::Command: run_command(a.id); return;
        case UiAction::Kind::OpenPath: open_path(a.path); return;
        case UiAction::Kind::OpenProject: set_notice(fmt::format("Opening {}: the projects are not built yet.", path_display_name(a.path))); return;
        case UiAction::Kind::EditRun: set_notice("Run simulation…: the simulation runs are not built yet."); return;
        case UiAction::Kind::OpenSource: set_notice(fmt::format("Opening {}: the code editor is not built yet.", path_display_name(a.path))); return;
        case UiAction::Kind::Project:
        case UiAction::Kind::TabHome:
        case UiAction::Kind::TabToWindow: set_notice("The dock is not built yet."); return;
    }
}

void GuiApp::open_path(const std::string& path) {
    std::string name = path_display_name(path);
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    std::string lower = ext;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    const char* part = nullptr;
    if (ext == "wavesetup") part = "the wave setups are";
    else if (lower == "vexaproj") part = "the projects are";
    else if (lower == "f" || lower == "vhd" || lower == "vhdl") part = "the simulation runs are";
    if (part) {
        set_notice(fmt::format("Opening {}: {} not built yet.", name, part));
        return;
    }
    // Anything else is a waveform: a database or a VCD file.
    start_wave_load(*waves_, LoadFile{path});
}

std::optional<std::string> GuiApp::script_command(std::string_view id_or_label) {
    unsigned value = 0;
    auto r = std::from_chars(id_or_label.data(), id_or_label.data() + id_or_label.size(), value);
    if (r.ec == std::errc() && r.ptr == id_or_label.data() + id_or_label.size()) {
        if (value >= kCommandCount) return fmt::format("no command {}", id_or_label);
        run_command(static_cast<CommandId>(value));
        return std::nullopt;
    }
    for (const Command& c : command_table())
        if (c.label == id_or_label) {
            run_command(c.id);
            return std::nullopt;
        }
    return fmt::format("no command `{}`", id_or_label);
}

std::optional<std::string> GuiApp::script_open(std::string_view path) {
    open_path(std::string(path));
    return std::nullopt;
}

void GuiApp::before_frame(Frame& f) {
    Impl& m = *impl_;
    m.palette_keys = {};
    m.notice_escape = false;
    // Shortcuts, while no dialog, palette or question takes the keys.
    if (!palette_open && !notice) {
        bool focused = ImGui::GetIO().WantTextInput;
        for (CommandId id : pressed_commands(f.events, wave_open(), false, focused)) run_command(id);
    }
    if (notice) m.notice_escape = consume_presses(f.events, Key::Escape, {}) > 0;
    // Escape stops a load that runs, while no dialog takes the key.
    if (!notice && !palette_open && waves_->loader.pending() && consume_presses(f.events, Key::Escape, {}) > 0)
        waves_->loader.cancel();
    if (palette_open) {
        Modifiers none;
        m.palette_keys.up = consume_presses(f.events, Key::Up, none);
        m.palette_keys.down = consume_presses(f.events, Key::Down, none);
        m.palette_keys.enter = consume_presses(f.events, Key::Enter, none) > 0;
        m.palette_keys.escape = consume_presses(f.events, Key::Escape, none) > 0;
    }
}

void GuiApp::update(Frame& f) {
    Impl& m = *impl_;
    if (m.first_frame) {
        startup_trace("first frame drawn");
        m.first_frame = false;
        if (requests_) {
            if (requests_->open) start_wave_load(*waves_, *requests_->open);
            requests_.reset();  // runs and wave setups were refused before the window
        }
    }
    // The window's close request: no document can hold unsaved changes yet.
    if (f.close_requested) close_window_ = true;
    for (const InputEvent& e : f.events)
        if (e.kind == InputEvent::Kind::Drop) open_path(e.text);

    // The loader's outcome and the growing database, before drawing.
    {
        std::optional<std::chrono::milliseconds> repaint;
        WaveLoadEvents ev = wave_frame_steps(*waves_, Clock::now(), repaint);
        if (repaint) f.repaint_after(*repaint);
        if (ev.trace_line && trace_) trace_->line(*ev.trace_line);
        if (ev.recent_wave) remember_recent_path(settings.recent_waves, *ev.recent_wave);
        if (ev.title) {
            f.title = *ev.title;
            if (trace_) trace_->line(fmt::format("title {}", *ev.title));
        }
        if (ev.notice) set_notice(std::move(*ev.notice));
    }

    std::vector<UiAction> actions;
    FrameLayout layout = draw_main_window(*this, f, actions);
    finish_dock_frame(*this, *dock_view, f, actions);
    for (const UiAction& a : actions) apply_action(a);
    if (!dock_requests.empty()) {
        // No editor views exist yet, so there are none to close.
        DockRequestResult r = run_dock_requests(dock, dock_requests);
        if (r.message && !notice) set_notice(std::move(*r.message));
    }

    if (show_notice_dialog(*this, m.notice_escape)) notice.reset();
    if (show_shortcuts) show_shortcuts_window(*this);
    if (show_about) show_about_window(*this);
    if (licenses_page) show_licenses_window(*this);
    if (palette_open) {
        if (std::optional<CommandId> chosen = show_command_palette(*this, layout, m.palette_keys)) {
            palette_open = false;
            run_command(*chosen);
        }
    }
    if (close_window_) f.close = true;

    auto now = Clock::now();
    if (frame_time) {
        frame_time = now > f.start ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - f.start)
                                   : std::chrono::nanoseconds(0);
        if (trace_) {
            double interval = m.last_frame_start
                                  ? std::chrono::duration<double, std::milli>(f.start - *m.last_frame_start).count()
                                  : 0.0;
            trace_->line(fmt::format("frame {} update {:.2f} ms interval {:.2f} ms", f.number,
                                     std::chrono::duration<double, std::milli>(*frame_time).count(), interval));
        }
    }
    m.last_frame_start = f.start;
}

void GuiApp::save(KeyValueStore& store) {
    std::vector<std::string> dropped;
    store.set("settings", encode_settings(settings, &dropped));
    if (auto text = encode_dock_layout(dock)) store.set("dock", *text);
    store.set("tab-windows", encode_placement(tear_off.tab_windows));
    for (const std::string& p : dropped)
        std::fprintf(stderr, "vexaw: settings: left out a recent path that is not UTF-8: %s\n", lossy_utf8(p).c_str());
}

void GuiApp::on_exit() {}

}  // namespace vexa::gui
