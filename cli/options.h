#pragma once
// The command line of `vexa`: the options of a run, their reading and the usage text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cli/program.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

using syntax::RuleAction;
using syntax::VhdlVersion;

inline constexpr std::string_view kVersion = "0.8.0";
inline constexpr uint64_t kNoStopTime = UINT64_MAX;

// One source file of a run, in analysis order. No version: the run's `std`.
struct RunSource {
    std::string library;
    std::string path;
    std::optional<VhdlVersion> version;
    friend bool operator==(const RunSource&, const RunSource&) = default;
};

using NameValue = std::pair<std::string, std::string>;

struct RunOptions {
    std::vector<RunSource> sources;
    std::string work_library = "work";
    std::optional<VhdlVersion> file_std;
    VhdlVersion std = VhdlVersion::Vhdl2008;
    std::optional<std::string> top;
    uint64_t stop_time = kNoStopTime;  // femtoseconds
    std::optional<std::string> vcd_path;
    bool vcd_four_states = false;  // --vcd-states 4
    std::optional<std::string> wave_path;
    bool wave_deltas = true;
    std::optional<std::string> cache_path;
    // Another stored analysis to go on from when the cache holds none of these sources.
    std::optional<std::string> cache_from;
    // Whether a loaded analysis prints (or counts in a note) the warnings it had shown.
    bool stored_warnings = true;
    // A stored analysis made with other rule settings is used with its own.
    bool cache_any_rules = false;
    bool analyze_only = false;
    bool elaborate_only = false;
    bool keep_going = false;
    bool psl = false;
    std::optional<uint64_t> order_seed;
    std::vector<NameValue> generics;
    std::vector<NameValue> project_generics;
    std::vector<NameValue> defines;
    bool quiet = false;
    bool summary = true;
    uint64_t max_memory = uint64_t{1} << 32;  // bytes; 0 = no limit
    std::optional<uint64_t> max_steps;        // operations of an activation without waiting; 0 = no limit
    Severity stop_level = Severity::Failure;
    Severity exit_level = Severity::Error;
    bool ieee_warnings = true;
    bool compat = false;
    std::vector<std::pair<std::string, RuleAction>> rule_overrides;
    // The last --jit value; it takes effect on the thread's compiler when one exists.
    std::optional<bool> jit;
    // --jit-cache: the code store's folder, or "off".
    std::optional<std::string> jit_cache;
    // The project's wave setup files, for the window.
    std::vector<std::string> wave_setups;
    // The project file the settings came from (`vexa run`).
    std::optional<std::string> project_path;
};

// Either the options of a run that goes on, or the exit code of a command line that has
// finished the program (help, version, rules, libraries written, or an error reported).
using CommandLine = std::variant<RunOptions, int>;

// Reads the arguments on top of `options` (defaults or a project's settings).
CommandLine parse_command_line(std::span<const std::string> args, RunOptions options,
                               const Console& console);

// `text` with each @PROG@ replaced by the program name.
std::string with_program_name(std::string_view text, std::string_view program);
// The usage text with @PROG@ replaced, without a final newline.
std::string usage_text(std::string_view program);

// Decimal digits with an optional leading '+', below 2^64.
std::optional<uint64_t> parse_count(std::string_view text);
// A byte count with an optional K, M, G or T (any case) suffix: "4G", "512m", "4 G", "100".
std::optional<uint64_t> parse_size(std::string_view text);
// Sets the default order seed from VEXA_ORDER_SEED's value when that is a valid number.
void apply_order_seed_variable(RunOptions& options, std::optional<std::string_view> value);

// The rule table as --rules lists it, one line per rule.
std::string rules_listing();

// One built-in library file: its path relative to the folder and its text.
struct LibraryFile {
    std::string path;
    std::string_view text;
};
// Writes the files below `dir` (folders created as needed); 0, or 1 after "error: {path}: {reason}".
int write_libraries(std::span<const LibraryFile> files, const std::string& dir, const Console& console);

}  // namespace vexa::cli
