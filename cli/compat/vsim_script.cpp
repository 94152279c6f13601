// The commands of vsim scripts, and what vsim and xsim scripts share: `run`, `quit` and the end
// of a script.

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "api/project.h"
#include "cli/compat/dispatch.h"
#include "cli/compat/vsim.h"
#include "cli/compat/words.h"
#include "platform/file.h"

namespace vexa::cli {

using compat_words::one_of;

namespace {

bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool equals_lower(std::string_view s, std::string_view lower_word) {
    if (s.size() != lower_word.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower_word[i]) return false;
    }
    return true;
}

// A floating-point number as a bare time: sign, digits with a point, an exponent; or inf,
// infinity, nan.
bool reads_as_number(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (equals_lower(s, "inf") || equals_lower(s, "infinity") || equals_lower(s, "nan")) return true;
    size_t i = 0;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

std::optional<int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return int32_t(value);
}

void wave_note(ToolSession& session, const Console& console) {
    if (session.wave_path) return;
    session.wave_path = session.tool + ".zvw";
    fmt::print(console.err, "{}: note: waveforms are recorded to {}.zvw (Vexara's waveform format)\n", session.tool,
               session.tool);
}

}  // namespace

std::optional<std::string> tcl_run(ToolSession& session, std::optional<std::string_view> time, const Console& console) {
    if (!session.design) return std::string("no design is loaded");
    if (session.ran) {
        fmt::print(console.err, "{}: note: the design already ran; `restart` first to run it again (ignored)\n",
                   session.tool);
        return std::nullopt;
    }
    if (time && session.pending.kind != PendingRun::Kind::ToEnd) {
        std::string text(*time);
        if (reads_as_number(trim(text))) text = fmt::format("{} ns", text);
        const std::optional<uint64_t> fs = api::parse_time(text);
        if (!fs) return fmt::format("bad time `{}`", *time);
        uint64_t total = *fs;
        if (session.pending.kind == PendingRun::Kind::ForTime) {
            const uint64_t before = session.pending.femtoseconds;
            total = before > UINT64_MAX - total ? UINT64_MAX : before + total;
        }
        session.pending = {PendingRun::Kind::ForTime, total};
    } else {
        session.pending = {PendingRun::Kind::ToEnd, 0};
    }
    return std::nullopt;
}

std::optional<int32_t> quit_code(std::span<const std::string> args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "-code") continue;
        if (i + 1 < args.size()) return parse_i32(args[i + 1]);
        return std::nullopt;
    }
    return std::nullopt;
}

std::string unexpected_arguments(std::span<const std::string> args) {
    std::string text = "run: unexpected arguments [";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += '"';
        for (unsigned char c : args[i]) {
            switch (c) {
                case '"': text += "\\\""; break;
                case '\\': text += "\\\\"; break;
                case '\n': text += "\\n"; break;
                case '\r': text += "\\r"; break;
                case '\t': text += "\\t"; break;
                case '\0': text += "\\0"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        text += fmt::format("\\u{{{:x}}}", c);
                    } else {
                        text += char(c);
                    }
            }
        }
        text += '"';
    }
    return text + "]";
}

void print_words(std::span<const std::string> args, const Console& console) {
    std::string line;
    bool first = true;
    for (const std::string& arg : args) {
        if (arg == "-nonewline") continue;
        if (!first) line += ' ';
        line += arg;
        first = false;
    }
    fmt::print(console.out, "{}\n", line);
}

void finish_design(ToolSession& session, const Console& console, NestedDriver& driver) {
    if (!session.design || session.ran) return;
    const LoadedDesign& design = *session.design;
    StoreRunSettings run = design.run;
    run.elaborate_only = true;
    session.exit_code =
        run_from_store(design.libraries, design.cache_library, design.top, design.options, run, console, driver);
}

int finish_script(ToolSession& session, const ScriptResult& result, const Console& console, NestedDriver& driver) {
    if (!result) fmt::print(console.err, "{}: error: {}\n", session.tool, result.error());
    run_pending(session, console, driver);
    finish_design(session, console, driver);
    if (!result) return 1;
    if (result->kind == ScriptFlow::Kind::Quit && result->code) {
        const int32_t code = *result->code;
        return code < 0 || code > 255 ? 255 : code;
    }
    return session.exit_code;
}

std::string read_script_input(std::FILE* in) {
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    return is_utf8(text) ? text : std::string();
}

ScriptResult VsimCommands::command(std::span<const std::string> words, VariableMap& variables) {
    if (words[0] == "quietly") {
        words = words.subspan(1);
        if (words.empty()) return ScriptFlow::go_on();
    } else if (words[0] == "noview" && words.size() > 1) {
        words = words.subspan(1);
    }
    const std::string& name = words[0];
    std::span<const std::string> args = words.subspan(1);
    if (name != "run") run_pending(session_, console(), driver_);
    const auto done = [](std::optional<std::string> error) -> ScriptResult {
        if (error) return std::unexpected(std::move(*error));
        return ScriptFlow::go_on();
    };
    if (name == "run") {
        std::vector<std::string> left;
        for (const std::string& arg : args)
            if (arg != "-continue") left.push_back(arg);
        if (left.empty()) return done(tcl_run(session_, "100 ns", console()));
        if (left.size() == 1) {
            if (left[0] == "-a" || left[0] == "-all") return done(tcl_run(session_, std::nullopt, console()));
            return done(tcl_run(session_, left[0], console()));
        }
        if (left.size() == 2) return done(tcl_run(session_, fmt::format("{} {}", left[0], left[1]), console()));
        return std::unexpected(unexpected_arguments(left));
    }
    if (name == "restart") {
        session_.ran = false;
        session_.pending = {};
        return ScriptFlow::go_on();
    }
    if (name == "quit" || name == "exit") {
        if (std::find(args.begin(), args.end(), "-sim") != args.end()) {
            session_.ran = false;
            session_.pending = {};
            return ScriptFlow::go_on();
        }
        return ScriptFlow::quit(quit_code(args));
    }
    if (name == "do" || name == "source") {
        if (args.empty()) return std::unexpected(std::string("do needs a file"));
        const std::string& file = args[0];
        // A script that runs itself would recurse without end.
        if (depth_ >= kScriptDepth)
            return std::unexpected(fmt::format("do: scripts nest more than {} deep at {}", kScriptDepth, file));
        auto text = platform::read_file(file);
        if (!text) return std::unexpected(fmt::format("cannot read {}: {}", file, text.error().message));
        if (!is_utf8(*text))
            return std::unexpected(fmt::format("cannot read {}: stream did not contain valid UTF-8", file));
        ++depth_;
        ScriptResult result = run_tcl_script(*text, variables, *this);
        --depth_;
        return result;
    }
    if (name == "cd") {
        if (args.empty()) return std::unexpected(std::string("cd needs a directory"));
        std::error_code ec;
        std::filesystem::current_path(args[0], ec);
        if (ec) return std::unexpected(fmt::format("cd {}: {}", args[0], ec.message()));
        return ScriptFlow::go_on();
    }
    if (name == "pwd") {
        std::error_code ec;
        const std::string here = std::filesystem::current_path(ec).string();
        fmt::print(console().out, "{}\n", ec ? std::string() : here);
        return ScriptFlow::go_on();
    }
    if (name == "echo" || name == "puts") {
        print_words(args, console());
        return ScriptFlow::go_on();
    }
    if (name == "vcd") {
        const std::string sub = args.empty() ? std::string() : args[0];
        if (sub == "file") {
            session_.vcd_path = args.size() > 1 ? args[1] : std::string("dump.vcd");
        } else if (sub == "add") {
            if (!session_.vcd_path) session_.vcd_path = "dump.vcd";
        } else if (!one_of(sub, {"on", "off", "flush", "limit", "dumpports", "dumpportsflush", "checkpoint"})) {
            return std::unexpected(std::string("vcd: file, add, flush, on, off"));
        }
        return ScriptFlow::go_on();
    }
    if (name == "add" || name == "log") {
        wave_note(session_, console());
        return ScriptFlow::go_on();
    }
    if (one_of(name, {"vlib", "vmap", "vdel", "vcom", "vopt"})) {
        int code = 0;
        if (name == "vlib") code = compat_vlib(args, console());
        else if (name == "vmap") code = compat_vmap(args, console());
        else if (name == "vdel") code = compat_vdel(args, console());
        else if (name == "vcom") code = compat_vcom(args, console(), driver_);
        else code = compat_vopt(args, console());
        if (code != 0) return std::unexpected(fmt::format("`{}` failed", name));
        return ScriptFlow::go_on();
    }
    if (name == "vlog") return std::unexpected(std::string("Verilog is not supported yet"));
    if (name == "vsim") {
        auto cmd = compat_vsim(args);
        if (!cmd) return std::unexpected(std::move(cmd.error()));
        finish_design(session_, console(), driver_);
        session_.design = std::move(cmd->design);
        session_.ran = false;
        session_.pending = {};
        return ScriptFlow::go_on();
    }
    // The transcript is standard output; `transcript file F` copies it to F from here on.
    if (name == "transcript" && !args.empty() && args[0] == "file") {
        if (args.size() < 2) return ScriptFlow::go_on();  // asks for the file's name
        if (std::optional<std::string> error = transcript_.open(args[1])) return std::unexpected(std::move(*error));
        return ScriptFlow::go_on();
    }
    if (one_of(name, {"env",       "view",     "wave",      "radix",       "nolog",           "noview",
                      "update",    "onerror",  "onbreak",   "history",     "quietly",         "set_wlf",
                      "onfinish",  "simstats", "suppress",  "configure",   "transcript",      "TreeUpdate",
                      "batch_mode", "WaveRestoreZoom", "WaveRestoreCursors"}))
        return ScriptFlow::go_on();
    return std::unexpected(fmt::format("the command `{}` is not supported yet", name));
}

}  // namespace vexa::cli
