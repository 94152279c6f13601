#include "cli/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "cli/driver.h"
#include "cli/watchdog.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "jit/stats.h"
#include "sim/vprof.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

namespace {

constexpr size_t kSimulationStack = size_t{1} << 30;
// The smallest stack the simulation thread takes under a tight address-space limit; the depth
// guards of analysis, elaboration and the interpreter look at the stack left, not at its size.
constexpr size_t kSmallestSimulationStack = size_t{8} << 20;

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

// utf8_lossy changes exactly the texts that are not valid UTF-8.
bool valid_utf8(std::string_view s) { return syntax::utf8_lossy(s) == s; }

}  // namespace

std::string program_name_of(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == ".") return "vexa";
    if (name == "..") return std::string(name);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string program_name() {
    std::optional<std::string> path = platform::executable_path();
    if (!path) return "vexa";
    return syntax::utf8_lossy(program_name_of(*path));
}

std::optional<Severity> parse_severity(std::string_view text) {
    std::string word = lower_copy(text);
    if (word == "note") return Severity::Note;
    if (word == "warning") return Severity::Warning;
    if (word == "error") return Severity::Error;
    if (word == "failure") return Severity::Failure;
    return std::nullopt;
}

std::optional<std::string_view> severity_name(std::string_view text) {
    std::string word = lower_copy(text);
    if (word == "fatal") return "failure";
    if (std::optional<Severity> s = parse_severity(word)) return kernel::severity_text(*s);
    return std::nullopt;
}

namespace {

// Writes a line to standard error when it can; a failure is not reported anywhere else.
void try_print_error(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The run's output could not be written: exit code 2, with a message if standard error takes it.
int output_failed(std::string_view what, int err) {
    try_print_error(fmt::format("error: cannot write {}: {}\n", what, std::strerror(err)));
    return 2;
}

}  // namespace

int run_cli(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!valid_utf8(arg)) {
            throw std::runtime_error(fmt::format("an argument is not valid UTF-8: {}", syntax::utf8_lossy(arg)));
        }
    }
    Console console;
    console.program = program_name();
    int code = 0;
    try {
        code = run_command_line(args, console);
        sim::print_vprof_report();
        if (std::optional<std::string_view> stats = platform::env_switch("VEXA_JIT_STATS"))
            fmt::print(stderr, "{}", jit::format_jit_stats(jit::take_jit_stats(), jit::jit_stats_limit(*stats)));
        if (platform::env_switch("VEXA_PEAK_MEMORY")) {
            if (std::optional<platform::MemoryCounters> memory = platform::process_memory()) {
                fmt::print(stderr, "vexa: peak memory {} MiB\n", memory->peak_resident >> 20);
            }
        }
    } catch (const std::system_error& e) {
        // A message or a listing could not be written (fmt reports a failed write this way).
        std::fflush(stdout);
        return output_failed(std::ferror(stdout) ? "to standard output" : "the output",
                             e.code().value());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return output_failed("to standard output", errno);
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) return 2;
    return code;
}

int cli_main(int argc, char** argv) {
    install_out_of_memory_handler();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = 1;
    // Under an address-space limit the stack takes a quarter of it at most, so that the run has
    // the rest; when the system refuses it, a smaller one.
    size_t stack = kSimulationStack;
    if (std::optional<uint64_t> limit = platform::address_space_limit())
        stack = std::clamp<size_t>(size_t(*limit / 4), kSmallestSimulationStack, kSimulationStack);
    auto thread = platform::spawn_thread_shrinking("", stack, kSmallestSimulationStack,
                                                   [&] { code = run_cli(args); }, nullptr);
    if (!thread) {
        try_print_error(fmt::format(
            "cannot start the simulation thread: {} (the stack of {} MiB was refused: is `ulimit -v` too low?)\n",
            thread.error().message, kSmallestSimulationStack >> 20));
        return 3;
    }
    if (auto end = thread->join(); !end) {
        std::fflush(stdout);
        try_print_error(fmt::format("fatal error: {}\n", end.error().message));
        return 1;
    }
    return code;
}

}  // namespace vexa::cli
