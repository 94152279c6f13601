#include "cli/compat/dispatch.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "cli/compat/ghdl.h"
#include "cli/compat/nvc.h"
#include "cli/compat/vsim.h"
#include "cli/compat/xsim.h"
#include "cli/driver.h"
#include "cli/options.h"

namespace vexa::cli {

namespace {

constexpr std::array<std::string_view, 8> kVerilogTools = {"vlog",   "vvp",     "xvlog",    "xmvlog",
                                                           "ncvlog", "vlogan",  "iverilog", "verilator"};

class ProcessDriver final : public NestedDriver {
public:
    int run(std::span<const std::string> args, const Console& console) override {
        return run_command_line(args, console);
    }
};

constexpr std::string_view kCompatHelp = R"(usage: @PROG@ compat TOOL ARGS...

Takes the command lines of other simulators, so that scripts and test runners
written for them run here. Libraries are kept as records of their sources with
each library's analysis beside them.

front ends (`@PROG@ compat TOOL --help` lists the options of each):
  ghdl                  ghdl -a, -e, -r, --elab-run, -i, -m, -s, --remove
  nvc                   nvc [global options] -a ... -e ... -r ...
  vlib, vmap, vdel      library folders and their mapping file (modelsim.ini)
  vcom                  analysis into a mapped library
  vopt                  names an optimised top (-o NAME) for vsim to run
  vsim                  runs of a design, with `-do` scripts and `-c` batch mode
  xvhdl, xelab, xsim    analysis, elaboration and runs of xsim's command lines

refused: Verilog tools (vlog, xvlog, iverilog, verilator, ...) and any other name.
)";

int refuse(const std::string& tool, std::string_view reason, const Console& console) {
    fmt::print(console.err, "error: `{}`: {}; run `{} --help` for this program's options\n", tool, reason,
               console.program);
    return 2;
}

bool is_verilog_tool(std::string_view name) {
    for (std::string_view tool : kVerilogTools)
        if (tool == name) return true;
    return false;
}

}  // namespace

NestedDriver& process_driver() {
    static ProcessDriver driver;
    return driver;
}

int run_compat_command(std::span<const std::string> args, const Console& console, NestedDriver& driver) {
    if (args.empty()) {
        fmt::print(console.err, "error: compat needs a command name\n");
        return 2;
    }
    const std::string& tool = args[0];
    if (tool == "-h" || tool == "--help") {
        fmt::print(console.out, "{}", with_program_name(kCompatHelp, console.program));
        return 0;
    }
    if (tool == "ghdl") return compat_ghdl(args.subspan(1), console, driver);
    if (tool == "nvc") return compat_nvc(args.subspan(1), console, driver);
    const std::span<const std::string> rest = args.subspan(1);
    if (tool == "vlib") return compat_vlib(rest, console);
    if (tool == "vmap") return compat_vmap(rest, console);
    if (tool == "vdel") return compat_vdel(rest, console);
    if (tool == "vcom") return compat_vcom(rest, console, driver);
    if (tool == "vopt") return compat_vopt(rest, console);
    if (tool == "vsim") return run_compat_vsim(rest, console, driver);
    if (tool == "xvhdl") return compat_xvhdl(rest, console, driver);
    if (tool == "xelab") return compat_xelab(rest, console, driver);
    if (tool == "xsim") return compat_xsim(rest, console, driver);
    if (is_verilog_tool(tool)) return refuse(tool, "Verilog is not supported yet", console);
    // Compared exactly: any other name is not a command line this program knows.
    return refuse(tool, "these command lines are not supported yet", console);
}

}  // namespace vexa::cli
