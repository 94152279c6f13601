// The event loop: GLFW window, GL 3.3 core, ImGui frames; and the same frames headless.

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <fmt/format.h>

#include "gui/png.h"
#include "gui/toolkit/toolkit.h"
#include "platform/file.h"

namespace vexa::gui {

void Frame::repaint_after(std::chrono::milliseconds delay) {
    Clock::time_point at = Clock::now() + delay;
    if (!repaint_at || at < *repaint_at) repaint_at = at;
}

std::string RendererInfo::text() const { return fmt::format("{} ({}, Gl)", name, software ? "software" : "other"); }

std::expected<RendererInfo, std::string> choose_adapter(RendererChoice choice, std::string_view gl_renderer,
                                                        int max_texture_size) {
    RendererInfo info;
    info.name = gl_renderer;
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

namespace {

constexpr std::chrono::milliseconds kForever{-1};

// Shared by the window and the headless runner: input feeding, the script, idle detection.
struct Loop {
    const ToolkitOptions& options;
    Application* app = nullptr;
    InputEvents pending;  // arrived, not yet given to a frame
    std::array<bool, static_cast<size_t>(Key::Count)> withheld{};  // consumed presses until release
    uint64_t frame_number = 0;
    int settle = 2;  // frames still to draw after input (ImGui settles its layout)
    size_t script_at = 0;
    std::optional<Clock::time_point> wait_until;
    std::optional<std::string> shot_path;
    std::optional<std::string> texts_path;  // the next frame's texts go there
    bool shot_now = false;
    bool quit = false;
    std::optional<std::string> failure;

    explicit Loop(const ToolkitOptions& o) : options(o) {}

    // Feeds the events ImGui may see; returns the ones left for the next frame.
    InputEvents feed(InputEvents& events) {
        ImGuiIO& io = ImGui::GetIO();
        std::array<bool, static_cast<size_t>(Key::Count)> key_touched{};
        bool button_touched[5] = {};
        bool any_button = false;
        for (size_t i = 0; i < events.size(); ++i) {
            InputEvent& e = events[i];
            auto defer = [&] {
                InputEvents rest(events.begin() + static_cast<long>(i), events.end());
                for (InputEvent& r : rest) r.offered = true;
                events.resize(i);
                return rest;
            };
            size_t k = static_cast<size_t>(e.key);
            switch (e.kind) {
                case InputEvent::Kind::Key:
                    if (e.key != Key::None && key_touched[k]) return defer();
                    io.KeyCtrl = e.mods.ctrl, io.KeyShift = e.mods.shift, io.KeyAlt = e.mods.alt;
                    if (e.key == Key::None) break;
                    key_touched[k] = true;
                    if (e.consumed) {
                        if (e.pressed) withheld[k] = true;
                        break;
                    }
                    if (e.pressed) {
                        if (!withheld[k]) io.KeysDown[k] = true;
                    } else {
                        withheld[k] = false;
                        io.KeysDown[k] = false;
                    }
                    break;
                case InputEvent::Kind::Text:
                    if (!e.consumed) io.AddInputCharacter(e.codepoint);
                    break;
                case InputEvent::Kind::PointerMove:
                    if (any_button) return defer();
                    io.MousePos = ImVec2(e.x, e.y);
                    break;
                case InputEvent::Kind::Button:
                    if (e.button < 0 || e.button >= 5) break;
                    if (button_touched[e.button]) return defer();
                    button_touched[e.button] = true;
                    any_button = true;
                    io.MouseDown[e.button] = e.pressed;
                    break;
                case InputEvent::Kind::Wheel:
                    io.KeyCtrl = e.mods.ctrl, io.KeyShift = e.mods.shift;
                    io.MouseWheel += e.dy;
                    io.MouseWheelH += e.dx;
                    break;
                case InputEvent::Kind::Focus: io.AddFocusEvent(e.pressed); break;
                case InputEvent::Kind::Drop:
                case InputEvent::Kind::CloseRequest: break;
            }
        }
        return {};
    }

    bool script_running() const { return script_at < options.script.size(); }

    // Runs the next script step at an idle frame.
    void script_step() {
        if (!script_running()) return;
        if (wait_until && Clock::now() < *wait_until) return;
        wait_until.reset();
        const ScriptStep& s = options.script[script_at++];
        settle = std::max(settle, 1);
        auto report = [&](const std::optional<std::string>& err) {
            if (err) std::fprintf(stderr, "vexaw: VEXA_GUI_SCRIPT line %d: %s\n", s.line, err->c_str());
        };
        switch (s.kind) {
            case ScriptStep::Kind::Command: report(app->script_command(s.arg)); break;
            case ScriptStep::Kind::Quit: report(app->script_command("81")); break;
            case ScriptStep::Kind::Open: report(app->script_open(s.arg)); break;
            case ScriptStep::Kind::Input: pending.insert(pending.end(), s.events.begin(), s.events.end()); break;
            case ScriptStep::Kind::Dialog: report(app->script_dialog(s.paths)); break;
            case ScriptStep::Kind::WaitIdle: break;
            case ScriptStep::Kind::WaitMs: wait_until = Clock::now() + std::chrono::milliseconds(s.ms); break;
            case ScriptStep::Kind::Shot: shot_path = s.arg; break;
            case ScriptStep::Kind::Texts: texts_path = s.arg; break;
        }
    }

    // After a frame: is it idle, and what comes next.
    void after_frame(const Frame& f) {
        bool idle = !f.repaint_at && pending.empty() && settle == 0 && !app->busy() && !shot_path;
        if (idle && options.trace) options.trace->line(fmt::format("idle {}", f.number));
        if (idle) script_step();
        else if (script_running() && options.script[script_at].now) script_step();
    }

    // When the next frame is due: now, at a time, or never (wait for input).
    std::optional<Clock::time_point> next_frame_at(const Frame& f) const {
        if (!pending.empty() || settle > 0 || shot_path || texts_path) return Clock::now();
        if (script_running() && options.script[script_at].now) return Clock::now();
        std::optional<Clock::time_point> at = f.repaint_at;
        if (script_running()) {
            // A step waiting for idle needs no frame before the application's own next one: a
            // busy application (a load running) is paced by its repaints, not spun.
            if (wait_until) {
                if (!at || *wait_until < *at) at = *wait_until;
            } else if (!at) {
                at = Clock::now();
            }
        }
        return at;
    }

    Frame begin_frame(float w, float h, float ppp, bool headless) {
        Frame f;
        f.number = frame_number++;
        f.start = Clock::now();
        f.events = std::move(pending);
        pending.clear();
        f.width = w, f.height = h, f.pixels_per_point = ppp;
        f.headless = headless;
        for (const InputEvent& e : f.events)
            if (e.kind == InputEvent::Kind::CloseRequest) f.close_requested = true;
        if (!f.events.empty()) settle = std::max(settle, 2);
        return f;
    }

    void run_frame(Frame& f, double dt) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(f.width, f.height);
        io.DeltaTime = static_cast<float>(std::max(dt, 1e-4));
        app->before_frame(f);
        InputEvents rest = feed(f.events);
        ImGui::NewFrame();
        std::string texts;
        const bool log_texts = texts_path.has_value();
        if (log_texts) set_text_capture(&texts);
        app->update(f);
        if (log_texts) {
            set_text_capture(nullptr);
            if (auto w = platform::write_file_atomic(*texts_path, texts); !w)
                std::fprintf(stderr, "vexaw: texts %s: %s\n", texts_path->c_str(), w.error().message.c_str());
            texts_path.reset();
        }
        ImGui::Render();
        if (!rest.empty()) pending.insert(pending.begin(), rest.begin(), rest.end());
        if (settle > 0 && f.events.empty()) --settle;
        else if (settle > 0 && !f.events.empty()) settle = std::max(settle - 1, 1);
        io.MouseWheel = 0, io.MouseWheelH = 0;
    }
};

void write_shot(const std::string& path, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c];
    std::vector<uint8_t> png = encode_png(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
    auto ok = platform::write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!ok) std::fprintf(stderr, "vexaw: VEXA_GUI_SCRIPT shot: could not save %s: %s\n", path.c_str(), ok.error().message.c_str());
}

// GLFW's keys in our logical keys (US positions).
Key key_of(int k, int mods) {
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
    if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_0));
    if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_KP_0));
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F25) return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
    switch (k) {
        case GLFW_KEY_DELETE: return Key::Delete;
        case GLFW_KEY_COMMA: return Key::Comma;
        case GLFW_KEY_SLASH:
        case GLFW_KEY_KP_DIVIDE: return Key::Slash;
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

void on_cursor(GLFWwindow*, double x, double y) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.x = static_cast<float>(x), e.y = static_cast<float>(y);
    push(e);
}

void on_button(GLFWwindow*, int b, int action, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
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
        e.text = paths[i];
        push(e);
    }
}

void on_close(GLFWwindow* w) {
    glfwSetWindowShouldClose(w, GLFW_FALSE);  // the application decides
    InputEvent e;
    e.kind = InputEvent::Kind::CloseRequest;
    push(e);
}

void on_refresh(GLFWwindow*) {
    if (g_loop) g_loop->settle = std::max(g_loop->settle, 1);
}

void wake_ui() { glfwPostEmptyEvent(); }

void* make_gl_texture(const uint8_t* rgba, int width, int height) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<void*>(static_cast<intptr_t>(tex));
}

void map_keys(ImGuiIO& io) {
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
    m(ImGuiKey_KeyPadEnter, Key::Enter);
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
    if (auto ini = store.get("imgui")) ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
}

void save_all(Application& app, KeyValueStore& store) {
    app.save(store);
    size_t n = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&n);
    store.set("imgui", std::string(ini, n));
    ImGui::GetIO().WantSaveIniSettings = false;
    if (store.dirty())
        if (auto err = store.flush()) std::fprintf(stderr, "vexaw: could not save the GUI state to %s: %s\n", store.path().c_str(), err->c_str());
}

}  // namespace

std::expected<void, std::string> run_window(const ToolkitOptions& options, const AppCreator& create) {
    if (options.renderer == RendererChoice::Software) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!glfwInit()) {
        const char* why = nullptr;
        glfwGetError(&why);
        return std::unexpected(fmt::format("the window system could not start: {}", why ? why : "no display"));
    }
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
    glfwSwapInterval(1);
    const char* gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint max_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    auto adapter = choose_adapter(options.renderer, gl_renderer ? gl_renderer : "", max_texture);
    if (!adapter) {
        glfwDestroyWindow(window);
        glfwTerminate();
        return std::unexpected(adapter.error());
    }

    KeyValueStore store = KeyValueStore::load(options.store_path);
    setup_imgui(store);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    Loop loop(options);
    g_loop = &loop;
    glfwSetKeyCallback(window, on_key);
    glfwSetCharCallback(window, on_char);
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetScrollCallback(window, on_scroll);
    glfwSetWindowFocusCallback(window, on_focus);
    glfwSetDropCallback(window, on_drop);
    glfwSetWindowCloseCallback(window, on_close);
    glfwSetWindowRefreshCallback(window, on_refresh);

    float xscale = 1, yscale = 1;
    glfwGetWindowContentScale(window, &xscale, &yscale);
    CreationContext ctx;
    ctx.store = &store;
    ctx.trace = options.trace;
    ctx.renderer = *adapter;
    ctx.wake = WakeHandle(wake_ui);
    ctx.make_texture = make_gl_texture;
    ctx.pixels_per_point = xscale;
    std::unique_ptr<Application> app = create(ctx);
    loop.app = app.get();

    Clock::time_point next_save = Clock::now() + options.save_interval;
    Clock::time_point last_frame = Clock::now();
    std::optional<Clock::time_point> frame_due = Clock::now();
    while (!loop.quit) {
        // Wait for input, the next requested frame or the next save.
        Clock::time_point wake_at = frame_due ? std::min(*frame_due, next_save) : next_save;
        auto now = Clock::now();
        if (loop.pending.empty() && wake_at > now)
            glfwWaitEventsTimeout(std::chrono::duration<double>(wake_at - now).count());
        else
            glfwPollEvents();
        now = Clock::now();
        if (now >= next_save) {
            save_all(*app, store);
            next_save = now + options.save_interval;
        }
        if (loop.pending.empty() && (!frame_due || now < *frame_due)) continue;  // the save needs no frame

        int ww = 0, wh = 0, fw = 0, fh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        Frame f = loop.begin_frame(static_cast<float>(ww), static_cast<float>(wh), ww > 0 ? static_cast<float>(fw) / ww : 1.0f, false);
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(f.pixels_per_point, ww > 0 && wh > 0 ? static_cast<float>(fh) / wh : 1.0f);
        ImGui_ImplOpenGL3_NewFrame();
        loop.run_frame(f, std::chrono::duration<double>(now - last_frame).count());
        last_frame = now;
        glViewport(0, 0, fw, fh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (loop.shot_path) {
            write_shot(*loop.shot_path, fw, fh);
            loop.shot_path.reset();
        }
        glfwSwapBuffers(window);
        if (f.title) glfwSetWindowTitle(window, f.title->c_str());
        if (f.close) loop.quit = true;
        loop.after_frame(f);
        frame_due = loop.next_frame_at(f);
    }
    app->on_exit();
    save_all(*app, store);
    app.reset();
    g_loop = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return {};
}

std::expected<void, std::string> run_headless(const ToolkitOptions& options, const AppCreator& create,
                                              uint64_t max_frames) {
    for (const ScriptStep& s : options.script)
        if (s.kind == ScriptStep::Kind::Shot)
            return std::unexpected(fmt::format("line {}: shot needs a window", s.line));
    KeyValueStore store = KeyValueStore::load(options.store_path);
    setup_imgui(store);
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the GL back end: 16-bit indices suffice
    Loop loop(options);
    CreationContext ctx;
    ctx.store = &store;
    ctx.trace = options.trace;
    std::unique_ptr<Application> app = create(ctx);
    loop.app = app.get();
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);  // builds the atlas; no texture is made
    Clock::time_point last = Clock::now();
    while (!loop.quit && loop.frame_number < max_frames) {
        Frame f = loop.begin_frame(static_cast<float>(options.width), static_cast<float>(options.height), 1.0f, true);
        auto now = Clock::now();
        loop.run_frame(f, std::chrono::duration<double>(now - last).count());
        last = now;
        if (f.close) loop.quit = true;
        loop.after_frame(f);
        auto due = loop.next_frame_at(f);
        if (!due) {
            if (!loop.script_running()) break;  // nothing more would ever happen
        } else if (*due > Clock::now()) {
            std::this_thread::sleep_until(*due);
        }
    }
    const bool unfinished = !loop.quit && loop.script_running();
    const int stopped_at = unfinished ? options.script[loop.script_at].line : 0;
    app->on_exit();
    save_all(*app, store);
    app.reset();
    ImGui::DestroyContext();
    if (unfinished)
        return std::unexpected(fmt::format("line {}: the script had not reached it after {} frames", stopped_at, max_frames));
    return {};
}

}  // namespace vexa::gui
