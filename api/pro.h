#pragma once
// OSVVM's `.pro` build scripts, run without a Tcl engine: the commands that choose libraries,
// name files and tests, include scripts and change folder, with their `if` conditions and the two
// packages the scripts have the tool generate.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::api {

// One file a script analyses: the library in force and the path joined to the script's folder.
struct ProSource {
    std::string library;
    std::string path;
    friend bool operator==(const ProSource&, const ProSource&) = default;
};

// One test a script names with `simulate` or `RunTest`.
struct ProTest {
    std::string suite;
    std::string library;
    std::string name;
    std::vector<std::pair<std::string, std::string>> generics;
    uint32_t first_source = 0;  // sources recorded when the suite began
    uint32_t source_count = 0;  // sources recorded when the test was
};

// The state of one run, shared by every script it reads.
struct ProRunner {
    std::string library = "work";
    std::vector<ProSource> sources;
    std::vector<ProTest> tests;
    std::string suite;
    std::optional<std::string> package_dir;
    uint32_t suite_first_source = 0;
    uint32_t depth = 0;
    // Scripts passed over, each named with the script and line that named it.
    std::vector<std::string> warnings;
    // Where the script about to be run was named ("" for the first script).
    std::string origin;
};

// What a run gives back.
struct ProRun {
    std::vector<ProSource> sources;
    std::vector<ProTest> tests;
    std::vector<std::string> warnings;
};

// One command of a script: its words and the line each word begins on.
struct ProCommand {
    std::vector<std::string> words;
    std::vector<uint32_t> lines;
};

// Runs the script (a resolved path) and the scripts it includes; with a package folder the
// generated packages are written there and recorded.
ProRun run_osvvm_scripts(const std::string& script, const std::optional<std::string>& package_dir);
void run_pro_file(ProRunner& runner, const std::string& script);
// Runs a script text (or an `if` body beginning on `first_line` of `script`) in `folder`, which
// `ChangeWorkingDirectory` changes.
void run_pro_commands(ProRunner& runner, std::string_view text, std::string& folder, std::string_view script = {},
                      uint32_t first_line = 1);
std::vector<ProCommand> split_pro_commands(std::string_view text, uint32_t first_line = 1);
std::string expand_pro_word(std::string_view word, const std::string& folder);
// The script an `include` or `build` target names: the file itself, the file with the extension
// "pro", then "build.pro" and "<name>.pro" inside it; or none.
std::optional<std::string> pro_script_path(const std::string& path);
void record_pro_test(ProRunner& runner, std::string name, const std::vector<std::string>& further);

// The file `name` in `folder`, or, when there is none of that exact name, the first entry in byte
// order whose name matches ignoring ASCII case; none when neither is a file.
std::optional<std::string> find_file_any_case(const std::string& folder, std::string_view name);

// Conditions and answers.
std::string osvvm_setting(std::string_view name);
std::string pro_bracket_command(const std::vector<std::string>& words, const std::string& folder);
bool pro_condition_holds(std::string_view condition);
std::vector<std::string> split_condition(std::string_view condition);
std::string pro_eval_condition(const std::vector<std::string>& tokens, size_t& pos);
std::string pro_eval_and(const std::vector<std::string>& tokens, size_t& pos);
std::string pro_eval_comparison(const std::vector<std::string>& tokens, size_t& pos);
std::string pro_eval_primary(const std::vector<std::string>& tokens, size_t& pos);
bool pro_truthy(std::string_view text);

// The generated packages; the path written, or none.
std::optional<std::string> create_test_case_common_pkg(const std::string& package_dir, const std::string& folder,
                                                       const std::vector<std::string>& words,
                                                       std::string_view suite);
std::optional<std::string> create_osvvm_script_settings_pkg(const std::string& package_dir,
                                                            const std::string& folder);
// A path as the generated packages write it: canonical when it exists, `/` separators.
std::string pro_display_path(const std::string& path);

// Paths joined as the scripts join them: an absolute or empty `path` is itself (an empty one
// leaves `folder`).
std::string join_pro_path(std::string_view folder, std::string_view path);

}  // namespace vexa::api
