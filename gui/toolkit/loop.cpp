// The event loop: GLFW window, GL 3.3 core, ImGui frames; and the same frames headless.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>

#include <fmt/format.h>

#include "gui/png.h"
#include "gui/toolkit/toolkit.h"
#include "platform/file.h"

namespace vexa::gui {

// Keeps the earliest request: after calls with 500 ms and 100 ms the frame is due in 100 ms, in
// whichever order they came. A later call can bring the repaint forward but not put it off.
void Frame::repaint_after(std::chrono::milliseconds delay) {
    Clock::time_point at = Clock::now() + delay;
    if (!repaint_at || at < *repaint_at) repaint_at = at;
}

std::string RendererInfo::text() const { return fmt::format("{} ({}, Gl)", name, software ? "software" : "other"); }

// The caller's choice is checked before the adapter's abilities, so a wrong kind of renderer is
// reported ahead of a texture limit. An empty name counts as not software: it fails the first test
// under Software and otherwise reaches the "no graphics adapter" message.
std::expected<RendererInfo, std::string> choose_adapter(RendererChoice choice, std::string_view gl_renderer,
                                                        int max_texture_size) {
    RendererInfo info;
    info.name = gl_renderer;
    // Mesa's software drivers are told by their names within the GL renderer string; a name with
    // none of these three parts counts as hardware.
    info.software = gl_renderer.find("llvmpipe") != std::string_view::npos ||
                    gl_renderer.find("softpipe") != std::string_view::npos ||
                    gl_renderer.find("swrast") != std::string_view::npos;
    if (choice == RendererChoice::Software && !info.software)
        return std::unexpected("no software renderer found (WARP, lavapipe or llvmpipe)");
    if (choice == RendererChoice::Gpu && info.software)
        return std::unexpected("no GPU adapter found; try --renderer software");
    if (gl_renderer.empty()) return std::unexpected("no graphics adapter found");
    if (max_texture_size < 8192)
        return std::unexpected(fmt::format("the graphics adapter {} allows textures of {} pixels on a side; 8192 are needed",
                                           info.name, max_texture_size));
    return info;
}

// The application's own windows beside the main one, and where pointer positions land. Pointer
// positions are kept in the main window's coordinates (its inner top-left corner is 0, 0),
// extended past its edges; ImGui sees each window's contents in a region of its own.
struct DesktopWindow {
    WindowState state;
    std::string title;
    float content_x = 0, content_y = 0;  // inner top-left corner on the screen
    float min_width = 0, min_height = 0;
    // Counts from 1; the window's region begins at slot * kStride, and the region at 0 belongs to
    // the main window.
    uint32_t slot = 0;
    bool asked = false;  // shown in this frame
    // Set when the native window could not be created. Creation is not tried again, pointer
    // lookups pass the window over, and the application sees a close request from it in the frames
    // that follow.
    bool failed = false;
    // Null until open_native_windows has run, and for the whole run when headless.
    GLFWwindow* native = nullptr;
    // The title GLFW was last given, compared with `title` so that the platform is told of changes
    // only.
    std::string native_title;
};

struct Desktop {
    // Slot 1 starts at x = 16384 and slot 2 at 32768. A window has to stay narrower than this, or
    // its contents would reach into the next region.
    static constexpr float kStride = 16384;  // between the regions of two windows
    float main_x = 0, main_y = 0;            // the main window's inner corner on the screen
    // The outer corner, frame included, where main_x and main_y are the inner one. Empty until the
    // places have been read.
    std::optional<std::pair<float, float>> main_outer;
    float pointer_x = 0, pointer_y = 0;
    bool captured = false;                    // a button is held: the pointer stays with `capture`
    std::optional<uint64_t> capture;          // the window the press was in; none: the main one
    // Held by pointer because GLFW's user pointer and the reference returned by show() refer to
    // the objects, which must not move when the vector grows.
    std::vector<std::unique_ptr<DesktopWindow>> windows;  // in opening order, the last on top
    GuiTrace* trace = nullptr;

    DesktopWindow* find(uint64_t id) {
        for (auto& w : windows)
            if (w->state.id == id) return w.get();
        return nullptr;
    }
    // The topmost window under a point; none: the main window.
    const DesktopWindow* window_at(float x, float y) const {
        // Goes from the back, since the last window is on top and has to win where two overlap.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            const DesktopWindow& w = **it;
            const float x0 = w.content_x - main_x, y0 = w.content_y - main_y;
            // The left and top edges belong to the window, the right and bottom ones do not, so
            // windows that touch never both claim a point.
            if (!w.failed && x >= x0 && y >= y0 && x < x0 + w.state.width && y < y0 + w.state.height) return &w;
        }
        return nullptr;
    }
    // Moves a point from the main window's coordinates into a window's region. With the main
    // window at x 100, a window's content at 900 and slot 1, pointer x 850 becomes 16384 + 850 -
    // 800 = 16434, which is 50 points into that window.
    std::pair<float, float> in_view(const DesktopWindow* w, float x, float y) const {
        if (!w) return {x, y};
        return {w->state.origin_x + x - (w->content_x - main_x), w->state.origin_y + y - (w->content_y - main_y)};
    }
    // Where ImGui sees the pointer: in the window of the press while a button is held.
    std::pair<float, float> pointer_for_imgui() {
        // While a button is held the position stays relative to the window of the press, even
        // beyond its edges; otherwise a drag that crosses a border would jump by a whole region.
        // If that window has closed meanwhile, find gives null and the main window's coordinates
        // are used.
        if (captured) {
            const DesktopWindow* w = capture ? find(*capture) : nullptr;
            return in_view(w, pointer_x, pointer_y);
        }
        return in_view(window_at(pointer_x, pointer_y), pointer_x, pointer_y);
    }
    // Place and size in the request count only when the window is first made; later calls can
    // change the title and nothing else, as the user may have moved or resized it since. The
    // returned reference holds until close_unasked_windows removes the window.
    const WindowState& show(const WindowRequest& r) {
        DesktopWindow* w = find(r.id);
        if (!w) {
            auto made = std::make_unique<DesktopWindow>();
            made->state.id = r.id;
            made->state.x = r.x, made->state.y = r.y;
            // A request below the minimum is raised to it: width 200 with a minimum of 300 opens
            // at 300.
            made->state.width = std::max(r.width, r.min_width), made->state.height = std::max(r.height, r.min_height);
            // The inner corner starts out equal to the outer one. open_native_windows adds the
            // frame's borders; headless there is no frame and the two stay equal.
            made->content_x = r.x, made->content_y = r.y;
            made->min_width = r.min_width, made->min_height = r.min_height;
            // Takes the lowest free slot: with 1 and 3 in use the new window gets 2. Reusing slots
            // keeps the origins small, where floats still resolve fractions of a point.
            uint32_t slot = 1;
            while (std::any_of(windows.begin(), windows.end(), [&](const auto& o) { return o->slot == slot; })) ++slot;
            made->slot = slot;
            made->state.origin_x = kStride * static_cast<float>(slot);
            made->state.origin_y = 0;
            windows.push_back(std::move(made));
            w = windows.back().get();
            if (trace)
                trace->line(fmt::format("window {} at {} {} size {} {}", r.title, w->state.x, w->state.y, w->state.width,
                                        w->state.height));
        }
        // Has to be set again in each frame: a window nobody asks for during a frame is closed
        // after it.
        w->asked = true;
        if (w->title != r.title) w->title = r.title;
        return w->state;
    }
};

const WindowState& Frame::show_window(const WindowRequest& request) {
    // Static because the returned reference must outlive this call.
    static Desktop none;  // frames made without a toolkit
    return (desktop ? *desktop : none).show(request);
}

// The pointer is kept relative to the main window's inner corner, so adding that corner gives the
// screen: 100 + 850 = 950.
std::pair<float, float> Frame::pointer_screen() const {
    if (!desktop) return {0, 0};
    return {desktop->main_x + desktop->pointer_x, desktop->main_y + desktop->pointer_y};
}

// Looks up the window under the pointer even while a button is held, unlike pointer_for_imgui.
// During a drag from one window over another the two therefore give different regions.
std::pair<float, float> Frame::pointer_in_view() const {
    if (!desktop) return {0, 0};
    return desktop->in_view(desktop->window_at(desktop->pointer_x, desktop->pointer_y), desktop->pointer_x,
                            desktop->pointer_y);
}

namespace {
// The four viewport fields that begin_window_area overwrites, kept so that end_window_area can put
// them back.
struct SavedArea {
    ImVec2 pos, size, work_pos, work_size;
};
// A stack, so areas may be nested; they must be closed in reverse order.
std::vector<SavedArea> g_areas;
}  // namespace

// Makes ImGui's main viewport stand for the window's region, so that whatever places itself by the
// viewport lands inside that window. Needs a matching end_window_area, or the rest of the frame
// would be laid out in the wrong region.
void begin_window_area(const WindowState& window) {
    ImGuiViewportP* vp = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport());
    g_areas.push_back({vp->Pos, vp->Size, vp->WorkPos, vp->WorkSize});
    vp->Pos = vp->WorkPos = ImVec2(window.origin_x, window.origin_y);
    vp->Size = vp->WorkSize = ImVec2(window.width, window.height);
}

void end_window_area() {
    // An end without a begin changes nothing.
    if (g_areas.empty()) return;
    ImGuiViewportP* vp = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport());
    vp->Pos = g_areas.back().pos, vp->Size = g_areas.back().size;
    vp->WorkPos = g_areas.back().work_pos, vp->WorkSize = g_areas.back().work_size;
    g_areas.pop_back();
}

namespace {

constexpr std::chrono::milliseconds kForever{-1};

// Shared by the window and the headless runner: input feeding, the script, idle detection.
struct Loop {
    // Kept by reference, so the options must outlive the loop; script steps are read from here
    // throughout the run.
    const ToolkitOptions& options;
    Application* app = nullptr;
    InputEvents pending;  // arrived, not yet given to a frame
    std::array<bool, static_cast<size_t>(Key::Count)> withheld{};  // consumed presses until release
    uint64_t frame_number = 0;
    int settle = 2;  // frames still to draw after input (ImGui settles its layout)
    size_t script_at = 0;
    // The next script step is held back until this time; empty when nothing holds it back.
    std::optional<Clock::time_point> wait_until;
    // Set by a Shot step and cleared once the picture is written. Until then the frame does not
    // count as idle, so no step that waits for idle can change the picture.
    std::optional<std::string> shot_path;
    std::optional<std::string> texts_path;  // the next frame's texts go there
    std::optional<std::pair<float, float>> screenshot_at;  // asked for by the frame being drawn
    std::optional<Screenshot> screenshot;  // read, for the next frame
    bool shot_now = false;
    bool quit = false;
    std::optional<std::string> failure;
    Desktop desktop;
    std::function<void()> remake_font_texture;  // after the application built the atlas again

    explicit Loop(const ToolkitOptions& o) : options(o) { desktop.trace = o.trace; }

    // Feeds the events ImGui may see; returns the ones left for the next frame.
    InputEvents feed(InputEvents& events) {
        ImGuiIO& io = ImGui::GetIO();
        // ImGui samples the state of keys and buttons once per frame, so a press and a release of
        // one key in the same frame would cancel out unseen. Hence one change per key and per
        // button goes into a frame. For A down, A up, B down this frame gets A down, and the other
        // two wait.
        std::array<bool, static_cast<size_t>(Key::Count)> key_touched{};
        bool button_touched[5] = {};
        bool any_button = false;
        for (size_t i = 0; i < events.size(); ++i) {
            InputEvent& e = events[i];
            auto defer = [&] {
                // The whole tail is put off, not just the clashing event, so the order survives.
                // Marking it offered keeps consume_presses from matching the same press again next
                // frame; a consumed mark already set goes along with the event.
                InputEvents rest(events.begin() + static_cast<long>(i), events.end());
                for (InputEvent& r : rest) r.offered = true;
                events.resize(i);
                return rest;
            };
            size_t k = static_cast<size_t>(e.key);
            switch (e.kind) {
                case InputEvent::Kind::Key:
                    // Modifier changes come as Key::None and can share a frame without limit.
                    if (e.key != Key::None && key_touched[k]) return defer();
                    // Taken before the None check below, because an event for a modifier key
                    // carries nothing but this state.
                    io.KeyCtrl = e.mods.ctrl, io.KeyShift = e.mods.shift, io.KeyAlt = e.mods.alt;
                    if (e.key == Key::None) break;
                    key_touched[k] = true;
                    // The withheld mark outlives the event: auto-repeats of the key that no
                    // shortcut consumes must not reach the widgets as a fresh press while the key
                    // is still down.
                    if (e.consumed) {
                        if (e.pressed) withheld[k] = true;
                        break;
                    }
                    if (e.pressed) {
                        if (!withheld[k]) io.KeysDown[k] = true;
                    } else {
                        // A release clears both states, also for a key ImGui never saw go down.
                        withheld[k] = false;
                        io.KeysDown[k] = false;
                    }
                    break;
                case InputEvent::Kind::Text:
                    if (!e.consumed) io.AddInputCharacter(e.codepoint);
                    break;
                case InputEvent::Kind::PointerMove: {
                    // Once a button has changed, a move must wait, or ImGui would see the click at
                    // the later position. The other order is fine: a move and then a press in one
                    // frame puts the press at the new place.
                    if (any_button) return defer();
                    // Stored first, since pointer_for_imgui works from the stored position.
                    desktop.pointer_x = e.x, desktop.pointer_y = e.y;
                    auto [x, y] = desktop.pointer_for_imgui();
                    io.MousePos = ImVec2(x, y);
                    break;
                }
                case InputEvent::Kind::Button: {
                    // ImGui has room for five buttons; the check also guards the index into
                    // button_touched.
                    if (e.button < 0 || e.button >= 5) break;
                    if (button_touched[e.button]) return defer();
                    button_touched[e.button] = true;
                    any_button = true;
                    io.MouseDown[e.button] = e.pressed;
                    // Capture starts with the first button down and ends when the last one is up.
                    // Left down, right down, left up leaves the pointer with the window of the
                    // left press.
                    const bool held = std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool d) { return d; });
                    if (held && !desktop.captured) {
                        const DesktopWindow* w = desktop.window_at(desktop.pointer_x, desktop.pointer_y);
                        // An empty value means the main window. It may be left over from an
                        // earlier press, and so is read only while `captured` is set.
                        desktop.capture = w ? std::optional<uint64_t>(w->state.id) : std::nullopt;
                    }
                    desktop.captured = held;
                    break;
                }
                case InputEvent::Kind::Wheel:
                    io.KeyCtrl = e.mods.ctrl, io.KeyShift = e.mods.shift;
                    // Added up, since several wheel events can fall into one frame; run_frame
                    // clears the sums afterwards.
                    io.MouseWheel += e.dy;
                    io.MouseWheelH += e.dx;
                    break;
                case InputEvent::Kind::Focus: io.AddFocusEvent(e.pressed); break;
                // Nothing for ImGui here: begin_frame has already turned a close request into a
                // flag, and drops stay in the frame's events.
                case InputEvent::Kind::Drop:
                case InputEvent::Kind::CloseRequest: break;
            }
        }
        return {};
    }

    bool script_running() const { return script_at < options.script.size(); }

    // Runs the next script step at an idle frame.
    void script_step() {
        // Takes one step per call, so that a frame is drawn between a step and the one that
        // follows it.
        if (!script_running()) return;
        if (wait_until && Clock::now() < *wait_until) return;
        wait_until.reset();
        // The index moves on before the step runs, so a failing step is reported once and the
        // script carries on behind it.
        const ScriptStep& s = options.script[script_at++];
        // Asks for at least one more frame, in which the effect of the step can show.
        settle = std::max(settle, 1);
        auto report = [&](const std::optional<std::string>& err) {
            if (err) std::fprintf(stderr, "vexaw: VEXA_GUI_SCRIPT line %d: %s\n", s.line, err->c_str());
        };
        switch (s.kind) {
            case ScriptStep::Kind::Command: report(app->script_command(s.arg)); break;
            // Goes through the application like other commands: the loop itself ends only when a
            // frame comes back with `close` set.
            case ScriptStep::Kind::Quit: report(app->script_command("81")); break;
            case ScriptStep::Kind::Open: report(app->script_open(s.arg)); break;
            // Joins the queue that the GLFW callbacks fill, so scripted input takes the same way
            // through shortcuts and feed as real input.
            case ScriptStep::Kind::Input: pending.insert(pending.end(), s.events.begin(), s.events.end()); break;
            case ScriptStep::Kind::Dialog: report(app->script_dialog(s.paths)); break;
            // Nothing to do: a step not marked `now` runs at an idle frame, so reaching this one
            // is the wait.
            case ScriptStep::Kind::WaitIdle: break;
            case ScriptStep::Kind::WaitPhase:
                // Looked at again every 20 ms until the run is in that phase.
                if (app->script_phase() != s.arg) {
                    // Steps back so that the same step is looked at again when the time is up.
                    --script_at;
                    wait_until = Clock::now() + std::chrono::milliseconds(20);
                }
                break;
            case ScriptStep::Kind::WaitMs: wait_until = Clock::now() + std::chrono::milliseconds(s.ms); break;
            case ScriptStep::Kind::Shot: shot_path = s.arg; break;
            case ScriptStep::Kind::Texts: texts_path = s.arg; break;
            case ScriptStep::Kind::ClickLabel:
                if (auto c = labelled_item_centre(s.arg)) {
                    // The clicks are worked out from where the label was in the last frame and
                    // reach ImGui with the next one.
                    InputEvents ev = click_events(c->first, c->second, s.right, s.twice, s.mods);
                    pending.insert(pending.end(), ev.begin(), ev.end());
                } else {
                    report(fmt::format("click: the last frame drew nothing labelled \"{}\"", s.arg));
                }
                break;
        }
    }

    // The windows not asked for in this frame close; close requests have been seen.
    void close_unasked_windows(void (*destroy)(DesktopWindow&)) {
        // Runs after the application's update, which sets `asked` through show(). `destroy`
        // releases the native window before the object goes, and is null when headless.
        std::erase_if(desktop.windows, [&](const std::unique_ptr<DesktopWindow>& w) {
            if (w->asked) return false;
            if (destroy) destroy(*w);
            return true;
        });
        for (auto& w : desktop.windows) {
            w->asked = false;
            // The application has had one frame to see a close request, so it is cleared here. For
            // a failed window it is raised again after each frame, until the application stops
            // asking for that window.
            w->state.close_requested = w->failed;
        }
    }

    // After a frame: is it idle, and what comes next.
    void after_frame(const Frame& f) {
        // Idle means that nothing is left to draw or to wait for: no repaint asked for, no input
        // queued, the layout settled, the application not busy and no picture owed.
        bool idle = !f.repaint_at && pending.empty() && settle == 0 && !app->busy() && !shot_path;
        if (idle && options.trace) options.trace->line(fmt::format("idle {}", f.number));
        if (idle) script_step();
        else if (script_running() && options.script[script_at].now) script_step();
    }

    // When the next frame is due: now, at a time, or never (wait for input).
    std::optional<Clock::time_point> next_frame_at(const Frame& f) const {
        // Work already at hand needs a frame at once. The screenshot is among it because the
        // application gets the picture through the next frame.
        if (!pending.empty() || settle > 0 || shot_path || texts_path || screenshot) return Clock::now();
        if (script_running() && options.script[script_at].now && !wait_until) return Clock::now();
        // From here on the earlier of the application's repaint and the script's wait wins: a
        // repaint in 500 ms and a wait of 20 ms give 20 ms. With neither, the empty result lets
        // the window sleep until input and ends a headless run.
        std::optional<Clock::time_point> at = f.repaint_at;
        if (script_running()) {
            // A step waiting for idle needs no frame before the application's own next one: a
            // busy application (a load running) is paced by its repaints, not spun.
            if (wait_until) {
                if (!at || *wait_until < *at) at = *wait_until;
            } else if (!at) {
                // Nothing else would bring a frame, and without a frame the script could not move
                // on.
                at = Clock::now();
            }
        }
        return at;
    }

    Frame begin_frame(float w, float h, float ppp, bool headless) {
        Frame f;
        f.number = frame_number++;
        f.start = Clock::now();
        // The frame takes over the queue, so input that arrives while it is drawn collects for the
        // next one. The clear() gives the moved-from vector a definite empty state.
        f.events = std::move(pending);
        pending.clear();
        f.width = w, f.height = h, f.pixels_per_point = ppp;
        f.headless = headless;
        f.desktop = &desktop;
        f.screen_pos = desktop.main_outer;
        f.screenshot = std::move(screenshot);
        // Needed, as a moved-from optional still holds a value: next_frame_at would see a
        // screenshot and ask for frames without end.
        screenshot.reset();
        for (const InputEvent& e : f.events)
            if (e.kind == InputEvent::Kind::CloseRequest) f.close_requested = true;
        // Input gives at least two frames: this one lowers the count to 1 and an event-free one
        // after it to 0.
        if (!f.events.empty()) settle = std::max(settle, 2);
        return f;
    }

    // The order matters. The application looks at the events first and may consume some, then new
    // fonts are put in place, then feed passes on what is left. These come before ImGui::NewFrame,
    // which reads the input state and needs a finished atlas.
    void run_frame(Frame& f, double dt) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(f.width, f.height);
        // ImGui requires a time step above zero, and two frames can start within one tick of the
        // clock.
        io.DeltaTime = static_cast<float>(std::max(dt, 1e-4));
        app->before_frame(f);
        if (f.fonts_changed && remake_font_texture) remake_font_texture();
        InputEvents rest = feed(f.events);
        ImGui::NewFrame();
        std::string texts;
        const bool log_texts = texts_path.has_value();
        if (log_texts) set_text_capture(&texts);
        app->update(f);
        end_labelled_frame();
        if (log_texts) {
            // Capture is switched off before the text is used, because it points at a local
            // string.
            set_text_capture(nullptr);
            // If writing fails, the error is printed and the path is dropped all the same, so one
            // bad path does not ask for frames forever.
            if (auto w = platform::write_file_atomic(*texts_path, texts); !w)
                std::fprintf(stderr, "vexaw: texts %s: %s\n", texts_path->c_str(), w.error().message.c_str());
            texts_path.reset();
        }
        ImGui::Render();
        // Put in front, since these events are older than what may have arrived during the frame.
        if (!rest.empty()) pending.insert(pending.begin(), rest.begin(), rest.end());
        // Counts down to 0 over frames without input, but stops at 1 for a frame that had some, so
        // that a quiet frame follows the last input.
        if (settle > 0 && f.events.empty()) --settle;
        else if (settle > 0 && !f.events.empty()) settle = std::max(settle - 1, 1);
        // feed adds to these, so a leftover would scroll again in the next frame.
        io.MouseWheel = 0, io.MouseWheelH = 0;
    }
};

void write_shot(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> png = encode_png(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
    auto ok = platform::write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!ok) std::fprintf(stderr, "vexaw: VEXA_GUI_SCRIPT shot: could not save %s: %s\n", path.c_str(), ok.error().message.c_str());
}

// GLFW's keys in our logical keys (US positions).
Key key_of(int k, int mods) {
    // The ranges rely on both enumerations numbering their letters, digits and function keys in
    // sequence.
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
    if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_0));
    // Keypad digits become the ordinary digits, so a shortcut on 1 answers to both.
    if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_KP_0));
    // GLFW's function keys end at F25, though Key goes on to F35.
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F25) return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
    switch (k) {
        case GLFW_KEY_DELETE: return Key::Delete;
        case GLFW_KEY_COMMA: return Key::Comma;
        case GLFW_KEY_SLASH:
        case GLFW_KEY_KP_DIVIDE: return Key::Slash;
        // The main row's = key becomes Plus with Shift and Equals without; the keypad's + is Plus
        // either way.
        case GLFW_KEY_EQUAL: return (mods & GLFW_MOD_SHIFT) ? Key::Plus : Key::Equals;
        case GLFW_KEY_KP_ADD: return Key::Plus;
        case GLFW_KEY_KP_EQUAL: return Key::Equals;
        case GLFW_KEY_MINUS:
        case GLFW_KEY_KP_SUBTRACT: return Key::Minus;
        case GLFW_KEY_LEFT: return Key::Left;
        case GLFW_KEY_RIGHT: return Key::Right;
        case GLFW_KEY_UP: return Key::Up;
        case GLFW_KEY_DOWN: return Key::Down;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return Key::Enter;
        case GLFW_KEY_ESCAPE: return Key::Escape;
        case GLFW_KEY_TAB: return Key::Tab;
        case GLFW_KEY_BACKSPACE: return Key::Backspace;
        case GLFW_KEY_INSERT: return Key::Insert;
        case GLFW_KEY_HOME: return Key::Home;
        case GLFW_KEY_END: return Key::End;
        case GLFW_KEY_PAGE_UP: return Key::PageUp;
        case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
        case GLFW_KEY_SPACE: return Key::Space;
        case GLFW_KEY_PERIOD:
        case GLFW_KEY_KP_DECIMAL: return Key::Period;
        case GLFW_KEY_SEMICOLON: return Key::Semicolon;
        case GLFW_KEY_APOSTROPHE: return Key::Quote;
        case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
        case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
        case GLFW_KEY_BACKSLASH: return Key::Backslash;
        case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
        default: return Key::None;
    }
}

Modifiers mods_of(int m) { return Modifiers{(m & GLFW_MOD_CONTROL) != 0, (m & GLFW_MOD_SHIFT) != 0, (m & GLFW_MOD_ALT) != 0}; }

// Null outside run_window; events that arrive then are dropped by push.
Loop* g_loop = nullptr;  // the one window's loop, for GLFW's callbacks

void push(InputEvent e) {
    if (g_loop) g_loop->pending.push_back(std::move(e));
}

void on_key(GLFWwindow*, int key, int, int action, int mods) {
    // A modifier key changes the state only: GLFW reports the mods before the change.
    bool is_mod = key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL || key == GLFW_KEY_LEFT_SHIFT ||
                  key == GLFW_KEY_RIGHT_SHIFT || key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT;
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.native = key;
    e.mods = mods_of(mods);
    // The reported mods are corrected by the key itself: pressing Ctrl alone may come with no
    // modifier set, and is turned into ctrl = true here. Key::None then tells feed to update the
    // modifiers and nothing else.
    if (is_mod) {
        bool down = action != GLFW_RELEASE;
        if (key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL) e.mods.ctrl = down;
        if (key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT) e.mods.shift = down;
        if (key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT) e.mods.alt = down;
        e.key = Key::None;
        push(e);
        return;
    }
    e.key = key_of(key, mods);
    // Keys without a logical counterpart end here; the text they type still comes through on_char.
    if (e.key == Key::None) return;
    e.pressed = action != GLFW_RELEASE;
    e.repeat = action == GLFW_REPEAT;
    push(e);
}

void on_char(GLFWwindow*, unsigned int cp) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.codepoint = cp;
    push(e);
}

// A window of our own reports in its own coordinates; the loop keeps the main window's.
DesktopWindow* own_window(GLFWwindow* w) { return static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w)); }

void on_cursor(GLFWwindow* window, double x, double y) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.x = static_cast<float>(x), e.y = static_cast<float>(y);
    if (const DesktopWindow* w = own_window(window); w && g_loop) {
        // The reverse of Desktop::in_view: x 50 in a window whose content is at 900, with the main
        // window at 100, becomes 50 + 900 - 100 = 850.
        e.x += w->content_x - g_loop->desktop.main_x;
        e.y += w->content_y - g_loop->desktop.main_y;
    }
    push(e);
}

void on_button(GLFWwindow*, int b, int action, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
    // Buttons beyond these three keep GLFW's number, and feed ignores those from 5 up.
    e.button = b == GLFW_MOUSE_BUTTON_LEFT ? 0 : b == GLFW_MOUSE_BUTTON_RIGHT ? 1 : b == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : b;
    e.pressed = action == GLFW_PRESS;
    e.mods = mods_of(mods);
    push(e);
}

void on_scroll(GLFWwindow*, double dx, double dy) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.dx = static_cast<float>(dx), e.dy = static_cast<float>(dy);
    push(e);
}

void on_focus(GLFWwindow*, int focused) {
    InputEvent e;
    e.kind = InputEvent::Kind::Focus;
    e.pressed = focused != 0;
    push(e);
}

void on_drop(GLFWwindow*, int count, const char** paths) {
    for (int i = 0; i < count; ++i) {
        if (paths[i] == nullptr) continue;
        InputEvent e;
        e.kind = InputEvent::Kind::Drop;
        // Copied, since GLFW's paths are valid only during the callback. Several dropped files
        // become one event each.
        e.text = paths[i];
        push(e);
    }
}

void on_close(GLFWwindow* w) {
    glfwSetWindowShouldClose(w, GLFW_FALSE);  // the application decides
    if (DesktopWindow* own = own_window(w)) {
        // A window of our own gets a flag instead of an event. Raising settle makes sure that a
        // frame follows in which the application sees it, before close_unasked_windows clears it.
        own->state.close_requested = true;
        if (g_loop) g_loop->settle = std::max(g_loop->settle, 1);
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::CloseRequest;
    push(e);
}

void on_refresh(GLFWwindow*) {
    if (g_loop) g_loop->settle = std::max(g_loop->settle, 1);
}

// glfwPostEmptyEvent may be called from any thread, so a worker can end the wait in run_window
// this way.
void wake_ui() { glfwPostEmptyEvent(); }

// Needs a current GL context. The texture's GL name is returned in the form of a pointer, which is
// how the ImGui back end carries texture ids.
void* make_gl_texture(const uint8_t* rgba, int width, int height) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // GL's default filter expects mipmaps, and there are none here; without this the texture would
    // count as incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<void*>(static_cast<intptr_t>(tex));
}

// A window moved or resized: a frame follows, which reads the new place and draws at the size.
void on_moved(GLFWwindow*, int, int) {
    if (g_loop) g_loop->settle = std::max(g_loop->settle, 1);
}

// The main window and our own windows share these handlers.
void set_callbacks(GLFWwindow* window) {
    glfwSetWindowPosCallback(window, on_moved);
    glfwSetWindowSizeCallback(window, on_moved);
    glfwSetKeyCallback(window, on_key);
    glfwSetCharCallback(window, on_char);
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetScrollCallback(window, on_scroll);
    glfwSetWindowFocusCallback(window, on_focus);
    glfwSetDropCallback(window, on_drop);
    glfwSetWindowCloseCallback(window, on_close);
    glfwSetWindowRefreshCallback(window, on_refresh);
}

struct NativeContext {
    GLFWwindow* main = nullptr;
    // 128 by 128 RGBA pixels, or null. Must stay valid for the whole run, since windows opened
    // later use it too.
    const uint8_t* icon = nullptr;
};
NativeContext g_native;

// The pointer's shape that ImGui asks for, on the window the pointer is in.
struct PointerShapes {
    // An entry left null stands for the arrow, because glfwSetCursor takes null as the default
    // shape.
    GLFWcursor* shapes[ImGuiMouseCursor_COUNT] = {};
    GLFWwindow* shaped = nullptr;  // the window whose shape was set last
    ImGuiMouseCursor last = ImGuiMouseCursor_Arrow;

    void make() {
        shapes[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
        shapes[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
        shapes[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
        shapes[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    }
    void apply(const Desktop& desktop) {
        const DesktopWindow* w = nullptr;
        // During a drag the shape belongs to the window that holds the pointer, as in
        // pointer_for_imgui, even when another window lies under it.
        if (desktop.captured) {
            for (const auto& o : desktop.windows)
                if (desktop.capture && o->state.id == *desktop.capture) w = o.get();
        } else {
            w = desktop.window_at(desktop.pointer_x, desktop.pointer_y);
        }
        GLFWwindow* target = w && w->native ? w->native : g_native.main;
        ImGuiMouseCursor c = ImGui::GetMouseCursor();
        // ImGui's "no cursor" is -1 and would index before the array, so it is shown as the arrow.
        if (c < 0 || c >= ImGuiMouseCursor_COUNT) c = ImGuiMouseCursor_Arrow;
        if (target == shaped && c == last) return;
        // The window the pointer has left gets its arrow back, or it would keep the old shape
        // until the pointer came again.
        if (shaped && shaped != target) glfwSetCursor(shaped, nullptr);
        glfwSetCursor(target, shapes[c]);  // none: the arrow
        shaped = target, last = c;
    }
    // To be called before a window is destroyed; otherwise the next apply would reset the cursor
    // on a dead handle.
    void forget(GLFWwindow* w) {
        if (shaped == w) shaped = nullptr;
    }
    void destroy() {
        for (GLFWcursor*& c : shapes)
            if (c) glfwDestroyCursor(c), c = nullptr;
    }
};
PointerShapes g_shapes;

// Opens the native windows asked for since the last frame and keeps their titles.
void open_native_windows(Desktop& desktop) {
    for (auto& wp : desktop.windows) {
        DesktopWindow& w = *wp;
        if (w.failed) continue;
        if (!w.native) {
            // Created hidden so that it can be placed before it appears. Hints stay in force for
            // later windows, so the default is restored straight after the call.
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            // Shares GL objects with the main window, because the font texture, the shader and the
            // application's textures are made in the main context but are drawn here too.
            w.native = glfwCreateWindow(static_cast<int>(w.state.width), static_cast<int>(w.state.height), w.title.c_str(),
                                        nullptr, g_native.main);
            glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
            if (!w.native) {
                const char* why = nullptr;
                glfwGetError(&why);
                std::fprintf(stderr, "vexaw: a window could not be opened (%s): its tabs go back to the main window\n",
                             why ? why : "unknown reason");
                w.failed = true;
                continue;
            }
            w.native_title = w.title;
            // Set before the callbacks, which would otherwise take the window for the main one.
            glfwSetWindowUserPointer(w.native, &w);
            set_callbacks(w.native);
            glfwSetWindowSizeLimits(w.native, static_cast<int>(w.min_width), static_cast<int>(w.min_height), GLFW_DONT_CARE,
                                    GLFW_DONT_CARE);
            if (g_native.icon) {
                GLFWimage icon{128, 128, const_cast<unsigned char*>(g_native.icon)};
                glfwSetWindowIcon(w.native, 1, &icon);
            }
            int l = 0, t = 0, r = 0, b = 0;
            glfwGetWindowFrameSize(w.native, &l, &t, &r, &b);
            // GLFW places the inner area, while state.x and state.y are the outer corner, so the
            // borders are added: outer x 200 with a left border of 4 puts the content at 204.
            // read_window_places subtracts them again.
            glfwSetWindowPos(w.native, static_cast<int>(std::lround(w.state.x)) + l, static_cast<int>(std::lround(w.state.y)) + t);
            // Kept at once, so that pointer events arriving before the next read_window_places are
            // converted with the right corner.
            w.content_x = std::round(w.state.x) + static_cast<float>(l), w.content_y = std::round(w.state.y) + static_cast<float>(t);
            glfwMakeContextCurrent(w.native);
            // The interval belongs to the current context, hence the switch to the new window and
            // back. If each window waited for the display, one frame could take several refreshes.
            glfwSwapInterval(0);  // the main window waits for the display
            glfwMakeContextCurrent(g_native.main);
            // Shown last, with its place, limits and icon already set.
            glfwShowWindow(w.native);
        } else if (w.native_title != w.title) {
            glfwSetWindowTitle(w.native, w.title.c_str());
            w.native_title = w.title;
        }
    }
}

void destroy_native(DesktopWindow& w) {
    // Comes first, while the handle can still be compared. A window that was never opened has a
    // null handle, and destroying it does nothing.
    g_shapes.forget(w.native);
    if (w.native) glfwDestroyWindow(w.native);
    w.native = nullptr;
}

// Where the platform has the windows now.
void read_window_places(Desktop& desktop) {
    int x = 0, y = 0, l = 0, t = 0, r = 0, b = 0;
    glfwGetWindowPos(g_native.main, &x, &y);
    glfwGetWindowFrameSize(g_native.main, &l, &t, &r, &b);
    desktop.main_x = static_cast<float>(x), desktop.main_y = static_cast<float>(y);
    // Content at 100, 130 with borders of 4 and 30 gives the outer corner 96, 100.
    desktop.main_outer = std::pair<float, float>(static_cast<float>(x - l), static_cast<float>(y - t));
    for (auto& wp : desktop.windows) {
        DesktopWindow& w = *wp;
        if (!w.native) continue;
        int w_ = 0, h_ = 0;
        glfwGetWindowPos(w.native, &x, &y);
        glfwGetWindowFrameSize(w.native, &l, &t, &r, &b);
        glfwGetWindowSize(w.native, &w_, &h_);
        w.content_x = static_cast<float>(x), w.content_y = static_cast<float>(y);
        w.state.x = static_cast<float>(x - l), w.state.y = static_cast<float>(y - t);
        // A minimised window can report no size; the last real one is kept, so the region does not
        // collapse and the scale can still be computed.
        if (w_ > 0 && h_ > 0) w.state.width = static_cast<float>(w_), w.state.height = static_cast<float>(h_);
    }
}

// The draw lists of one region: those with a command clipped to a rectangle that meets it.
void render_region(const ImDrawData& all, ImVec2 origin, ImVec2 size, ImVec2 scale, std::vector<ImDrawList*>& lists) {
    lists.clear();
    // A shallow copy: the lists still belong to ImGui, and only the selection, totals and display
    // rectangle are replaced.
    ImDrawData part = all;
    part.TotalVtxCount = part.TotalIdxCount = 0;
    for (int i = 0; i < all.CmdListsCount; ++i) {
        ImDrawList* l = all.CmdLists[i];
        bool meets = false;
        for (const ImDrawCmd& c : l->CmdBuffer)
            if (c.ClipRect.z > origin.x && c.ClipRect.x < origin.x + size.x && c.ClipRect.w > origin.y &&
                c.ClipRect.y < origin.y + size.y) {
                meets = true;
                break;
            }
        if (!meets) continue;
        lists.push_back(l);
        part.TotalVtxCount += l->VtxBuffer.Size;
        part.TotalIdxCount += l->IdxBuffer.Size;
    }
    // Points into `lists`, which therefore must not change until the draw call below has returned.
    part.CmdLists = lists.data();
    part.CmdListsCount = static_cast<int>(lists.size());
    // The back end projects from this corner, so x 16434 in the region that starts at 16384 is
    // drawn 50 points from the window's left edge.
    part.DisplayPos = origin;
    part.DisplaySize = size;
    part.FramebufferScale = scale;
    ImGui_ImplOpenGL3_RenderDrawData(&part);
}


// The current framebuffer as RGBA rows from the top.
Screenshot read_screenshot(uint64_t window, float ox, float oy, ImVec2 scale, int width, int height) {
    // Reads the back buffer of the current context, so it has to come after drawing and before the
    // buffers are swapped. The origin and scale let a reader turn ImGui coordinates into pixels of
    // the picture.
    Screenshot s;
    s.window = window;
    s.origin_x = ox, s.origin_y = oy;
    s.scale_x = scale.x, s.scale_y = scale.y;
    s.width = static_cast<uint32_t>(std::max(width, 0));
    s.height = static_cast<uint32_t>(std::max(height, 0));
    std::vector<uint8_t> flipped(static_cast<size_t>(s.width) * s.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    s.rgba.resize(flipped.size());
    const size_t row = static_cast<size_t>(s.width) * 4;
    // GL delivers the bottom row first. With a height of 3, row 0 of the result comes from row 2
    // of what was read.
    for (uint32_t y = 0; y < s.height; ++y)
        std::copy_n(flipped.data() + (s.height - 1 - y) * row, row, s.rgba.data() + y * row);
    return s;
}

// Like read_screenshot, but drops the alpha channel and returns three bytes per pixel. In a
// picture of 2 by 2 the top-left pixel comes from byte (1 * 2 + 0) * 4 = 8 of what GL gave.
std::vector<uint8_t> read_rgb(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c];
    return rgb;
}

void map_keys(ImGuiIO& io) {
    // Tells ImGui which index of KeysDown holds each key it knows. feed fills KeysDown by our Key
    // values, so the two have to agree.
    auto m = [&](ImGuiKey_ k, Key ours) { io.KeyMap[k] = static_cast<int>(ours); };
    m(ImGuiKey_Tab, Key::Tab);
    m(ImGuiKey_LeftArrow, Key::Left);
    m(ImGuiKey_RightArrow, Key::Right);
    m(ImGuiKey_UpArrow, Key::Up);
    m(ImGuiKey_DownArrow, Key::Down);
    m(ImGuiKey_PageUp, Key::PageUp);
    m(ImGuiKey_PageDown, Key::PageDown);
    m(ImGuiKey_Home, Key::Home);
    m(ImGuiKey_End, Key::End);
    m(ImGuiKey_Insert, Key::Insert);
    m(ImGuiKey_Delete, Key::Delete);
    m(ImGuiKey_Backspace, Key::Backspace);
    m(ImGuiKey_Space, Key::Space);
    m(ImGuiKey_Enter, Key::Enter);
    m(ImGuiKey_Escape, Key::Escape);
    // key_of does not keep the two Enter keys apart, so both of ImGui's names lead to the same
    // entry.
    m(ImGuiKey_KeyPadEnter, Key::Enter);
    // The letters ImGui's text fields use with Ctrl: select all, copy, paste, cut, redo and undo.
    m(ImGuiKey_A, Key::A);
    m(ImGuiKey_C, Key::C);
    m(ImGuiKey_V, Key::V);
    m(ImGuiKey_X, Key::X);
    m(ImGuiKey_Y, Key::Y);
    m(ImGuiKey_Z, Key::Z);
}

void setup_imgui(KeyValueStore& store) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the ini text is one entry of our store
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;  // a blinking caret would draw while idle
    map_keys(io);
    // Loaded before the first frame, so that windows start with their saved layout; without an
    // entry ImGui's defaults stand.
    if (auto ini = store.get("imgui")) ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
}

// Collects the application's state and ImGui's layout in the store and writes the file only if
// something changed, so regular saves of an unchanged state cost no disk access.
void save_all(Application& app, KeyValueStore& store) {
    app.save(store);
    size_t n = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&n);
    store.set("imgui", std::string(ini, n));
    // Without an ini file ImGui leaves it to us to clear this flag after saving.
    ImGui::GetIO().WantSaveIniSettings = false;
    if (store.dirty())
        if (auto err = store.flush()) std::fprintf(stderr, "vexaw: could not save the GUI state to %s: %s\n", store.path().c_str(), err->c_str());
}

}  // namespace

std::expected<void, std::string> run_window(const ToolkitOptions& options, const AppCreator& create) {
    // Mesa reads this variable when it starts, so it has to be set before a GL context exists.
    if (options.renderer == RendererChoice::Software) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!glfwInit()) {
        const char* why = nullptr;
        glfwGetError(&why);
        return std::unexpected(fmt::format("the window system could not start: {}", why ? why : "no display"));
    }
    // A 3.3 core context, matching the shader version given to the ImGui back end below.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        const char* why = nullptr;
        glfwGetError(&why);
        glfwTerminate();
        return std::unexpected(fmt::format("no window could be created: {}", why ? why : "unknown reason"));
    }
    glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (options.icon_rgba) {
        GLFWimage icon{128, 128, const_cast<unsigned char*>(options.icon_rgba)};
        glfwSetWindowIcon(window, 1, &icon);
    }
    glfwMakeContextCurrent(window);
    // The main window's swap waits for the display, which limits the loop to the refresh rate
    // while frames are due without a pause.
    glfwSwapInterval(1);
    const char* gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint max_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    // A missing renderer string is passed on as an empty name, which choose_adapter turns into an
    // error.
    auto adapter = choose_adapter(options.renderer, gl_renderer ? gl_renderer : "", max_texture);
    if (!adapter) {
        glfwDestroyWindow(window);
        glfwTerminate();
        return std::unexpected(adapter.error());
    }

    // Declared before the application, which gets a pointer to it and must not outlive it.
    KeyValueStore store = KeyValueStore::load(options.store_path);
    setup_imgui(store);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    Loop loop(options);
    loop.remake_font_texture = [] {
        // The old texture is deleted and a new one uploaded from the rebuilt atlas. Both calls
        // need the main context to be current, as it is when run_frame calls this.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    };
    // Set before the callbacks, so that input is queued from the first event on.
    g_loop = &loop;
    g_native = {window, options.icon_rgba};
    set_callbacks(window);
    g_shapes.make();

    float xscale = 1, yscale = 1;
    glfwGetWindowContentScale(window, &xscale, &yscale);
    CreationContext ctx;
    ctx.store = &store;
    ctx.trace = options.trace;
    ctx.renderer = *adapter;
    ctx.wake = WakeHandle(wake_ui);
    ctx.make_texture = make_gl_texture;
    ctx.pixels_per_point = xscale;
    // Created last, when the GL context, ImGui and the store that it may use are ready.
    std::unique_ptr<Application> app = create(ctx);
    loop.app = app.get();

    Clock::time_point next_save = Clock::now() + options.save_interval;
    Clock::time_point last_frame = Clock::now();
    // The first frame is due at once, without waiting for input.
    std::optional<Clock::time_point> frame_due = Clock::now();
    std::vector<ImDrawList*> lists;
    while (!loop.quit) {
        // Wait for input, the next requested frame or the next save.
        Clock::time_point wake_at = frame_due ? std::min(*frame_due, next_save) : next_save;
        auto now = Clock::now();
        // Events put off by feed or queued by the script are already waiting, so the loop must not
        // sleep on them and only polls.
        if (loop.pending.empty() && wake_at > now)
            glfwWaitEventsTimeout(std::chrono::duration<double>(wake_at - now).count());
        else
            glfwPollEvents();
        now = Clock::now();
        if (now >= next_save) {
            save_all(*app, store);
            next_save = now + options.save_interval;
        }
        // The save needs no frame; a window's close button, move or exposure does.
        if (loop.pending.empty() && loop.settle == 0 && (!frame_due || now < *frame_due)) continue;

        // Window sizes are in the units of pointer positions, framebuffer sizes in pixels. 1000
        // against 1500 gives 1.5 pixels per point. A minimised window may report 0, and then the
        // scale is taken as 1.
        int ww = 0, wh = 0, fw = 0, fh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        // Read before the frame, so the application and the pointer lookups work with where the
        // windows are now.
        read_window_places(loop.desktop);
        Frame f = loop.begin_frame(static_cast<float>(ww), static_cast<float>(wh), ww > 0 ? static_cast<float>(fw) / ww : 1.0f, false);
        const ImVec2 scale(f.pixels_per_point, ww > 0 && wh > 0 ? static_cast<float>(fh) / wh : 1.0f);
        ImGui::GetIO().DisplayFramebufferScale = scale;
        // Creates the back end's shader and font texture when they are missing, so it has to run
        // before drawing.
        ImGui_ImplOpenGL3_NewFrame();
        loop.run_frame(f, std::chrono::duration<double>(now - last_frame).count());
        last_frame = now;
        // After the frame it is known which windows were asked for: the others are destroyed
        // first, then new ones are opened, so they can be drawn below in this same frame.
        loop.close_unasked_windows(destroy_native);
        open_native_windows(loop.desktop);
        g_shapes.apply(loop.desktop);
        // Each window draws its own region of the frame.
        const ImDrawData& all = *ImGui::GetDrawData();
        glViewport(0, 0, fw, fh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Clock::time_point gl_start = Clock::now();
        render_region(all, ImVec2(0, 0), ImVec2(static_cast<float>(ww), static_cast<float>(wh)), scale, lists);
        if (options.gl_stats && options.trace) {
            // Waits until the GPU is done, as the time would otherwise cover just the queuing of
            // the commands. This stalls the pipeline, so it is done only when the figures are
            // wanted.
            glFinish();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - gl_start).count();
            options.trace->line(fmt::format("gl {} {:.2f} ms {} vertices", f.number, ms, ImGui::GetDrawData()->TotalVtxCount));
        }
        std::vector<uint8_t> shot;
        // Read before the swap, after which the contents of the back buffer are undefined.
        if (loop.shot_path) shot = read_rgb(fw, fh);
        // The window asked for by its region, in its own pixels; the main one unless a torn-off
        // window's region holds the point.
        const std::optional<std::pair<float, float>> shot_at = f.screenshot_at;
        auto holds = [&](const WindowState& st) {
            return shot_at && shot_at->first >= st.origin_x && shot_at->first < st.origin_x + st.width &&
                   shot_at->second >= st.origin_y && shot_at->second < st.origin_y + st.height;
        };
        bool shot_elsewhere = false;
        for (auto& wp : loop.desktop.windows)
            if (wp->native && holds(wp->state)) shot_elsewhere = true;
        // The main window is the fallback: a point that lies in no region still yields a picture
        // of it. It has to be read here, while its context is current, so the other windows are
        // checked beforehand.
        if (shot_at && !shot_elsewhere) loop.screenshot = read_screenshot(0, 0, 0, scale, fw, fh);
        for (auto& wp : loop.desktop.windows) {
            DesktopWindow& w = *wp;
            if (!w.native) continue;
            int nw = 0, nh = 0;
            glfwGetFramebufferSize(w.native, &nw, &nh);
            // Drawing, reading and the framebuffer calls below act on the current context, so each
            // window needs its own selected first.
            glfwMakeContextCurrent(w.native);
            glViewport(0, 0, nw, nh);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            const ImVec2 wscale(w.state.width > 0 ? static_cast<float>(nw) / w.state.width : 1.0f,
                                w.state.height > 0 ? static_cast<float>(nh) / w.state.height : 1.0f);
            render_region(all, ImVec2(w.state.origin_x, w.state.origin_y), ImVec2(w.state.width, w.state.height), wscale, lists);
            if (holds(w.state) && !loop.screenshot)
                loop.screenshot = read_screenshot(w.state.id, w.state.origin_x, w.state.origin_y, wscale, nw, nh);
            if (loop.shot_path) {
                // The screen as it shows over the main window: this window on top of what is there.
                std::vector<uint8_t> rgb = read_rgb(nw, nh);
                // Where the window's corner falls in the main window's picture, in pixels: (900 -
                // 100) * 1.5 = 1200.
                const int ox = static_cast<int>(std::lround((w.content_x - loop.desktop.main_x) * scale.x));
                const int oy = static_cast<int>(std::lround((w.content_y - loop.desktop.main_y) * scale.y));
                for (int y = 0; y < nh; ++y)
                    for (int x = 0; x < nw; ++x) {
                        const int sx = ox + x, sy = oy + y;
                        // Parts that stick out of the main window are cut off. Windows are copied
                        // in list order, so the last one, which is on top, covers the others.
                        if (sx < 0 || sy < 0 || sx >= fw || sy >= fh) continue;
                        for (int c = 0; c < 3; ++c)
                            shot[(static_cast<size_t>(sy) * fw + sx) * 3 + c] = rgb[(static_cast<size_t>(y) * nw + x) * 3 + c];
                    }
            }
            glfwSwapBuffers(w.native);
        }
        // The main context becomes current again for its own swap and for the next frame, whose
        // font and texture work expects it.
        glfwMakeContextCurrent(window);
        if (loop.shot_path) {
            write_shot(*loop.shot_path, fw, fh, shot);
            loop.shot_path.reset();
        }
        glfwSwapBuffers(window);
        if (f.title) glfwSetWindowTitle(window, f.title->c_str());
        if (f.close) loop.quit = true;
        // Comes before next_frame_at, because a script step run here may queue input or ask for a
        // frame.
        loop.after_frame(f);
        frame_due = loop.next_frame_at(f);
    }
    // The application can still change its state in on_exit, and the final save then includes it.
    app->on_exit();
    save_all(*app, store);
    // Destroyed while the GL context, ImGui and the store still exist, since it may hold things
    // made with them.
    app.reset();
    for (auto& w : loop.desktop.windows) destroy_native(*w);
    loop.desktop.windows.clear();
    g_shapes.destroy();
    // Forgets the main window's handle too, so another run starts from a clean state.
    g_shapes = PointerShapes{};
    // Cleared before the windows go, so a late callback is dropped instead of reaching a loop that
    // is ending.
    g_loop = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return {};
}

std::expected<void, std::string> run_headless(const ToolkitOptions& options, const AppCreator& create,
                                              uint64_t max_frames) {
    // Checked before anything is created, so a script that cannot work here fails at once and not
    // halfway through.
    for (const ScriptStep& s : options.script)
        if (s.kind == ScriptStep::Kind::Shot)
            return std::unexpected(fmt::format("line {}: shot needs a window", s.line));
    KeyValueStore store = KeyValueStore::load(options.store_path);
    setup_imgui(store);
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the GL back end: 16-bit indices suffice
    Loop loop(options);
    loop.remake_font_texture = [] {
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);  // the atlas again; no texture here
    };
    // No renderer, wake handle, texture maker or scale is given; these fields keep their defaults.
    CreationContext ctx;
    ctx.store = &store;
    ctx.trace = options.trace;
    std::unique_ptr<Application> app = create(ctx);
    loop.app = app.get();
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    // Comes after the application has been created, so fonts it added are included, and before the
    // first frame, for which ImGui needs a built atlas.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);  // builds the atlas; no texture is made
    Clock::time_point last = Clock::now();
    // A screen of its own: the main window at its corner, the others where they were asked for.
    loop.desktop.main_outer = std::pair<float, float>(0.0f, 0.0f);
    while (!loop.quit && loop.frame_number < max_frames) {
        // The size is fixed by the options, with one pixel per point.
        Frame f = loop.begin_frame(static_cast<float>(options.width), static_cast<float>(options.height), 1.0f, true);
        auto now = Clock::now();
        loop.run_frame(f, std::chrono::duration<double>(now - last).count());
        // There are no native windows to destroy, only their records.
        loop.close_unasked_windows(nullptr);
        last = now;
        if (f.close) loop.quit = true;
        loop.after_frame(f);
        auto due = loop.next_frame_at(f);
        if (!due) {
            // No input can come from outside, so with no frame due and the script at its end the
            // run is over.
            if (!loop.script_running()) break;  // nothing more would ever happen
        } else if (*due > Clock::now()) {
            // Waits in real time, so timed repaints and script waits take as long as they do in a
            // window.
            std::this_thread::sleep_until(*due);
        }
    }
    // True when the frame limit stopped the run with steps left. A quit in the middle of the
    // script is not an error.
    const bool unfinished = !loop.quit && loop.script_running();
    const int stopped_at = unfinished ? options.script[loop.script_at].line : 0;
    app->on_exit();
    // The state is saved even when the script did not finish; the error is returned after the
    // clean-up.
    save_all(*app, store);
    app.reset();
    ImGui::DestroyContext();
    if (unfinished)
        return std::unexpected(fmt::format("line {}: the script had not reached it after {} frames", stopped_at, max_frames));
    return {};
}

}  // namespace vexa::gui
