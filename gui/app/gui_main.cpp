#include "gui/app/gui_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gui/app/command_line.h"
#include "gui/app/startup_trace.h"
#include "gui/unicode.h"
#include "platform/env.h"

namespace vexa::gui {

int gui_main(int argc, char** argv) {
    startup_trace("main");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::optional<std::string> env_renderer;
    if (auto v = platform::env_switch("VEXA_RENDERER"); v && is_valid_utf8(*v)) env_renderer = std::string(*v);
    StartDecision d = decide_start(args, env_renderer);
    std::fputs(d.out.c_str(), stdout);
    std::fputs(d.err.c_str(), stderr);
    if (!d.open_window) return d.exit_code;
    std::fputs("vexaw: the window is not built yet\n", stderr);
    return 1;
}

}  // namespace vexa::gui
