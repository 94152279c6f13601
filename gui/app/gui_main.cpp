#include "gui/app/gui_main.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/command_line.h"
#include "gui/app/gui_app.h"
#include "gui/app/logo.h"
#include "gui/app/startup_trace.h"
#include "gui/sim_run.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/toolkit.h"
#include "gui/unicode.h"
#include "platform/env.h"
#include "platform/file.h"

namespace vexa::gui {

namespace {

std::optional<std::string> env_text(const char* name) {
    if (auto v = platform::env_switch(name)) return std::string(*v);
    return std::nullopt;
}

}  // namespace

int gui_main(int argc, char** argv) {
    startup_trace("main");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::optional<std::string> env_renderer = env_text("VEXA_RENDERER");
    if (env_renderer && !is_valid_utf8(*env_renderer)) env_renderer.reset();
    StartDecision d = decide_start(args, env_renderer);
    std::fputs(d.out.c_str(), stdout);
    std::fputs(d.err.c_str(), stderr);
    if (!d.open_window) return d.exit_code;

    // Recordings left by earlier starts go, beside the window's start.
    std::thread([] { (void)clean_temp_recordings(); }).detach();
    ToolkitOptions options;
    options.title = "Vexara 0.8.0";
    options.renderer = d.renderer;
    options.store_path = default_store_path(env_text("VEXA_GUI_STATE"));
    options.icon_rgba = logo_rgba();
    if (std::optional<std::string> script = env_text("VEXA_GUI_SCRIPT")) {
        auto text = platform::read_file(*script);
        if (!text) {
            std::fprintf(stderr, "vexaw: VEXA_GUI_SCRIPT %s: %s\n", script->c_str(), text.error().message.c_str());
            return 2;
        }
        auto steps = parse_gui_script(*text, *script);
        if (!steps) {
            std::fprintf(stderr, "%s\n", steps.error().c_str());
            return 2;
        }
        options.script = std::move(*steps);
    }
    GuiTrace trace(env_text("VEXA_GUI_TRACE"));
    options.trace = trace.on() ? &trace : nullptr;
    bool frame_stats = env_text("VEXA_FRAME_STATS").has_value();
    options.gl_stats = frame_stats;

    StartRequests requests;
    if (d.line.file) requests.open = LoadFile{*d.line.file};
    else if (d.line.demo == DemoKind::Demo) requests.open = LoadDemo{false};
    else if (d.line.demo == DemoKind::Stress) requests.open = LoadDemo{true};
    else if (d.line.demo == DemoKind::VhdlDemo) requests.open = LoadVhdlDemo{};
    if (d.line.setup) requests.setup = *d.line.setup;
    if (d.line.run) {
        Job job;
        job.path = *d.line.run;
        job.top = d.line.top;
        job.stop = d.line.stop_time;
        job.compat = d.line.compat;
        requests.run = std::move(job);
    }
    auto ran = run_window(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
        startup_trace("window and renderer ready");
        auto app = std::make_unique<GuiApp>(ctx, requests, frame_stats);
        startup_trace("app made");
        return app;
    });
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace vexa::gui
