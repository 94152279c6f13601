#pragma once
// The GUI toolkit: a GLFW window with an OpenGL 3.3 core context drawn by Dear ImGui, or the
// same frames without a window (the headless runner). The application sees only this header;
// ImGui is included by the .cpp files that draw.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/toolkit/hooks.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/renderer.h"
#include "gui/toolkit/store.h"

namespace vexa::gui {

using Clock = std::chrono::steady_clock;

// A handle that wakes the UI thread's wait from any thread.
class WakeHandle {
public:
    WakeHandle() = default;
    explicit WakeHandle(void (*wake)()) : wake_(wake) {}
    void wake() const {
        if (wake_) wake_();
    }

private:
    void (*wake_)() = nullptr;
};

// A window of the application's own beside the main one. Position and size are used when it
// opens; afterwards the user moves and resizes it.
struct WindowRequest {
    uint64_t id = 0;  // a new id opens a new window
    std::string_view title;
    float x = 0, y = 0;           // outer top-left corner on the screen
    float width = 0, height = 0;  // inner size
    float min_width = 0, min_height = 0;
};

// Such a window as the toolkit has it. Its contents are drawn in ImGui's coordinates from
// `origin_x`, `origin_y` over its inner size; each window's region lies apart from the others.
struct WindowState {
    uint64_t id = 0;
    float origin_x = 0, origin_y = 0;
    float x = 0, y = 0;           // outer top-left corner on the screen
    float width = 0, height = 0;  // inner size
    bool close_requested = false; // its close button since the last frame
};

struct Desktop;  // the toolkit's windows and the pointer's routing

// The pixels of one window as a frame drew them, asked for with `Frame::screenshot_at`: the
// window (0: the main one), its region in ImGui's coordinates, its pixels per point, and RGBA
// rows from the top.
struct Screenshot {
    uint64_t window = 0;
    float origin_x = 0, origin_y = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// What one frame gives the application and what it asks of the toolkit.
struct Frame {
    uint64_t number = 0;
    Clock::time_point start;
    InputEvents events;  // this frame's input, in order; consumed events are not fed to ImGui
    float width = 0, height = 0;  // the window's content area, in points
    float pixels_per_point = 1;
    bool close_requested = false;  // the user asked the window to close
    bool fonts_changed = false;    // before_frame built the font atlas again: its texture is made anew
    bool headless = false;

    // Repaint requests: the earliest one wins.
    void repaint_after(std::chrono::milliseconds delay);
    void repaint_now() { repaint_after(std::chrono::milliseconds(0)); }
    std::optional<Clock::time_point> repaint_at;

    // Window commands, carried out after the frame.
    bool close = false;          // close the window (the app decided)
    bool cancel_close = false;   // keep the window open although close_requested
    std::optional<std::string> title;
    // Asks for the pixels of the window whose region holds this point (ImGui's coordinates) as
    // this frame draws them; they come with a later frame in `screenshot`. Not in headless runs.
    std::optional<std::pair<float, float>> screenshot_at;
    std::optional<Screenshot> screenshot;

    // The main window's outer top-left corner on the screen, when the platform tells it.
    std::optional<std::pair<float, float>> screen_pos;
    // Keeps a window of the application's own open for this frame (those not asked for in a
    // frame are closed after it) and gives its state; the title follows the request.
    const WindowState& show_window(const WindowRequest& request);
    // The pointer on the screen, and the point in ImGui's coordinates of the window it is over
    // (the main window's coordinates, extended, when it is over none), whatever button is held.
    std::pair<float, float> pointer_screen() const;
    std::pair<float, float> pointer_in_view() const;
    Desktop* desktop = nullptr;
};

// While a window's contents are drawn: popups and tooltips stay inside its region.
void begin_window_area(const WindowState& window);
void end_window_area();

// The application as the toolkit calls it, on the UI thread.
class Application {
public:
    virtual ~Application() = default;
    // Before ImGui's frame starts: resolve shortcuts and other keys on the frame's events.
    virtual void before_frame(Frame& frame) = 0;
    // The frame's drawing and actions, inside ImGui's frame.
    virtual void update(Frame& frame) = 0;
    virtual void save(KeyValueStore& store) = 0;
    virtual void on_exit() = 0;
    // Whether the application waits on something that is not a repaint request (a load, a
    // run); the idle trace needs it.
    virtual bool busy() const { return false; }
    // Script steps that address the application: "command ID|LABEL", "open PATH". The error
    // text when the step cannot be done.
    virtual std::optional<std::string> script_command(std::string_view id_or_label) = 0;
    virtual std::optional<std::string> script_open(std::string_view path) = 0;
    // The "dialog" step: answers the open file dialog with paths (none: cancelled).
    virtual std::optional<std::string> script_dialog(const std::vector<std::string>& paths) {
        (void)paths;
        return std::string("dialog: no file dialog is open");
    }
    // The run's phase for the "wait phase" step: "Analyzing", "Running", "Paused", "Finished" or
    // "none" without a run.
    virtual std::string script_phase() const { return "none"; }
};

struct RendererInfo {
    std::string name;      // GL_RENDERER
    bool software = false;
    std::string text() const;  // "{name} ({software or other}, Gl)"
};

// Decides whether the renderer found fits the choice; the error is the adapter message.
std::expected<RendererInfo, std::string> choose_adapter(RendererChoice choice, std::string_view gl_renderer,
                                                        int max_texture_size);

struct CreationContext {
    KeyValueStore* store = nullptr;         // null when there is none
    GuiTrace* trace = nullptr;
    std::optional<RendererInfo> renderer;   // none without a GPU render state
    WakeHandle wake;
    float pixels_per_point = 1;
    // Makes a texture of RGBA pixels with linear filtering; null without a renderer.
    void* (*make_texture)(const uint8_t* rgba, int width, int height) = nullptr;
};

using AppCreator = std::function<std::unique_ptr<Application>(CreationContext&)>;

struct ToolkitOptions {
    std::string title;
    int width = 1360, height = 820;
    int min_width = 640, min_height = 400;
    RendererChoice renderer = RendererChoice::Auto;
    std::string store_path;
    const uint8_t* icon_rgba = nullptr;  // 128 x 128
    std::chrono::seconds save_interval{30};
    GuiTrace* trace = nullptr;        // VEXA_GUI_TRACE
    std::vector<ScriptStep> script;   // VEXA_GUI_SCRIPT
    // With a trace: a line "gl {frame} {ms} ms {vertices} vertices" a frame, the draw data's GL
    // time measured to glFinish (VEXA_FRAME_STATS).
    bool gl_stats = false;
};

// Opens the window and runs the event loop until the window closes. The error describes why
// the toolkit could not start.
std::expected<void, std::string> run_window(const ToolkitOptions& options, const AppCreator& create);

// The same frames without a window or GL, for tests: runs until the application closes the
// window (a script's quit) or `max_frames` frames have run, which is an error while the script has
// steps left. Screenshots are refused.
std::expected<void, std::string> run_headless(const ToolkitOptions& options, const AppCreator& create,
                                              uint64_t max_frames);

}  // namespace vexa::gui
