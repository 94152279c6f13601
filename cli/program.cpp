#include "cli/program.h"

#include <stdexcept>

#include <fmt/format.h>

#include "cli/driver.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

namespace {

constexpr size_t kSimulationStack = size_t{1} << 30;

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

int run_cli(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!valid_utf8(arg)) {
            throw std::runtime_error(fmt::format("an argument is not valid UTF-8: {}", syntax::utf8_lossy(arg)));
        }
    }
    Console console;
    console.program = program_name();
    int code = run_command_line(args, console);
    if (platform::env_value("VEXA_PEAK_MEMORY")) {
        if (std::optional<platform::MemoryCounters> memory = platform::process_memory()) {
            fmt::print(stderr, "vexa: peak memory {} MiB\n", memory->peak_resident >> 20);
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw std::runtime_error("cannot write to standard output");
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) throw std::runtime_error("cannot write to standard error");
    return code;
}

int cli_main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = 1;
    auto thread = platform::spawn_thread("", kSimulationStack, [&] { code = run_cli(args); });
    if (!thread) {
        fmt::print(stderr, "cannot start the simulation thread: {}\n", thread.error());
        return 101;
    }
    platform::ThreadEnd end = thread->join();
    if (end.faulted) {
        std::fflush(stdout);
        fmt::print(stderr, "fatal error: {}\n", end.fault);
        return 1;
    }
    return code;
}

}  // namespace vexa::cli
