#include "api/pro.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "api/project.h"
#include "api/script_reader.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

namespace {

bool valid_utf8(std::string_view s) { return syntax::utf8_lossy(s) == s; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_file(const std::string& path) {
    auto kind = platform::item_kind(path, true);
    return kind && *kind != platform::ItemKind::Folder;
}

bool is_folder(const std::string& path) {
    auto kind = platform::item_kind(path, true);
    return kind && *kind == platform::ItemKind::Folder;
}

std::string folder_of(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// Splits at Unicode white space.
std::vector<std::string> split_blanks(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (size_t n = unicode_space_at(text.substr(i))) {
            i += n;
            continue;
        }
        size_t start = i;
        while (i < text.size() && unicode_space_at(text.substr(i)) == 0) ++i;
        words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string join_pro_path(std::string_view folder, std::string_view path) {
    if (path.empty()) return std::string(folder);
    if (path.front() == '/' || folder.empty()) return std::string(path);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += path;
    return out;
}

std::optional<std::string> find_file_any_case(const std::string& folder, std::string_view name) {
    std::string exact = join_pro_path(folder.empty() ? std::string(".") : folder, name);
    if (folder.empty()) exact = std::string(name);
    if (is_file(exact)) return exact;
    auto names = platform::folder_names(folder.empty() ? std::string(".") : folder);
    if (!names) return std::nullopt;
    std::sort(names->begin(), names->end());
    for (const std::string& entry : *names) {
        if (!same_name(entry, name)) continue;
        std::string path = folder.empty() ? entry : join_pro_path(folder, entry);
        if (is_file(path)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> pro_script_path(const std::string& given) {
    if (is_file(given)) return given;
    // "OSVVM/" names the folder OSVVM: without the slash its name is not empty.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    namespace fs = std::filesystem;
    fs::path p(path);
    fs::path with_pro = p;
    with_pro.replace_extension("pro");
    std::string beside = with_pro.parent_path().string();
    if (std::optional<std::string> found = find_file_any_case(beside, with_pro.filename().string())) return found;
    std::string name = p.filename().string();
    if (!name.empty()) {
        if (std::optional<std::string> found = find_file_any_case(path, "build.pro")) return found;
        if (std::optional<std::string> found = find_file_any_case(path, name + ".pro")) return found;
    }
    return std::nullopt;
}

std::vector<ProCommand> split_pro_commands(std::string_view text, uint32_t first_line) {
    std::vector<ProCommand> commands;
    // The lenient dialect reads every text.
    auto read = read_script(text, ScriptDialect::Pro, first_line);
    if (!read) return commands;
    for (ScriptCommand& command : *read) {
        ProCommand& out = commands.emplace_back();
        for (ScriptWord& word : command.words) {
            out.words.push_back(std::move(word.text));
            out.lines.push_back(word.line);
        }
    }
    return commands;
}

namespace {

// Scripts move to a test folder with `set ::osvvm::CurrentWorkingDirectory [file join
// $::osvvm::CurrentWorkingDirectory TestCases]`: the setting is the current folder.
bool is_folder_setting(std::string_view name) {
    while (name.starts_with("::osvvm::")) name.remove_prefix(9);
    return name == "CurrentWorkingDirectory";
}

}  // namespace

namespace {

// OSVVM's settings, the current folder, and the bracketed commands the scripts use.
class ProValues final : public WordValues {
public:
    explicit ProValues(const std::string& folder) : folder_(folder) {}
    std::expected<std::string, std::string> variable(std::string_view name) override {
        return is_folder_setting(name) ? folder_ : osvvm_setting(name);
    }
    std::expected<std::string, std::string> command(std::string_view text) override {
        return pro_bracket_command(split_blanks(text), folder_);
    }

private:
    const std::string& folder_;
};

}  // namespace

std::string expand_pro_word(std::string_view word, const std::string& folder) {
    ProValues values(folder);
    // Neither lookup fails.
    return substitute_words(word, ScriptDialect::Pro, values).value_or(std::string());
}

void record_pro_test(ProRunner& runner, std::string name, const std::vector<std::string>& further) {
    ProTest test;
    test.suite = runner.suite;
    test.library = runner.library;
    test.name = std::move(name);
    for (const std::string& word : further) {
        if (word.size() < 2 || word.front() != '[' || word.back() != ']') continue;
        std::vector<std::string> parts = split_blanks(std::string_view(word).substr(1, word.size() - 2));
        if (parts.size() != 3 || parts[0] != "generic") continue;
        std::string_view value = parts[2];
        while (!value.empty() && value.front() == '"') value.remove_prefix(1);
        while (!value.empty() && value.back() == '"') value.remove_suffix(1);
        test.generics.emplace_back(parts[1], std::string(value));
    }
    test.first_source = runner.suite_first_source;
    test.source_count = static_cast<uint32_t>(runner.sources.size());
    runner.tests.push_back(std::move(test));
}

namespace {

constexpr uint32_t kMostNestedScripts = 20;

std::string lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

std::string location(std::string_view script, uint32_t line) { return fmt::format("{}:{}", script, line); }

// `analyze` with a generating first word; true when the word was one of those forms.
bool analyze_generated(ProRunner& runner, std::string_view raw, const std::string& folder) {
    if (raw.starts_with("[CreateTestCaseCommonPkg")) {
        if (!runner.package_dir || raw.size() < 2 || raw.back() != ']') return true;
        std::vector<std::string> words = split_blanks(raw.substr(1, raw.size() - 2));
        if (auto path = create_test_case_common_pkg(*runner.package_dir, folder, words, runner.suite))
            runner.sources.push_back({runner.library, *path});
        return true;
    }
    if (raw.starts_with("[FindOsvvmScriptSettingsPkg") && runner.package_dir) {
        if (auto path = create_osvvm_script_settings_pkg(*runner.package_dir, folder))
            runner.sources.push_back({runner.library, *path});
        return true;
    }
    return false;
}

bool skipped_with_effect(std::string_view name) {
    for (std::string_view n : {"exec", "file", "cd", "source", "open", "eval", "uplevel", "do"})
        if (name == n) return true;
    return false;
}

void run_if(ProRunner& runner, const ProCommand& command, std::string& folder, std::string_view script) {
    const std::optional<size_t> body = if_branch(
        command.words, [&](const std::string& condition) { return pro_condition_holds(expand_pro_word(condition, folder)); });
    if (body) run_pro_commands(runner, command.words[*body], folder, script, command.lines[*body]);
}

}  // namespace

void run_pro_commands(ProRunner& runner, std::string_view text, std::string& folder, std::string_view script,
                      uint32_t first_line) {
    for (const ProCommand& command : split_pro_commands(text, first_line)) {
        const std::vector<std::string>& w = command.words;
        const std::string& name = w[0];
        auto argument = [&]() { return w.size() > 1 ? expand_pro_word(w[1], folder) : std::string(); };
        if (name == "library") {
            runner.library = lower_copy(argument());
        } else if (name == "analyze") {
            if (w.size() > 1 && analyze_generated(runner, w[1], folder)) continue;
            runner.sources.push_back({runner.library, join_pro_path(folder, argument())});
        } else if (name == "RunTest") {
            if (w.size() < 2) continue;  // no file, no test
            std::string path = join_pro_path(folder, argument());
            runner.sources.push_back({runner.library, path});
            record_pro_test(runner, std::filesystem::path(path).stem().string(),
                            std::vector<std::string>(w.begin() + 2, w.end()));
        } else if (name == "simulate") {
            if (w.size() < 2) continue;
            record_pro_test(runner, argument(), std::vector<std::string>(w.begin() + 2, w.end()));
        } else if (name == "TestSuite") {
            runner.suite = argument();
            runner.suite_first_source = static_cast<uint32_t>(runner.sources.size());
        } else if (name == "include" || name == "build") {
            std::string target = join_pro_path(folder, argument());
            std::string where = location(script, command.lines[0]);
            std::optional<std::string> found = pro_script_path(target);
            if (!found) {
                runner.warnings.push_back(fmt::format("{}: `{} {}` names no build script ({} is neither a script "
                                                      "nor a folder with one); it is passed over",
                                                      where, name, w.size() > 1 ? w[1] : "", target));
                continue;
            }
            std::string saved = std::move(runner.origin);
            runner.origin = where;
            run_pro_file(runner, *found);
            runner.origin = std::move(saved);
        } else if (name == "ChangeWorkingDirectory") {
            folder = join_pro_path(folder, argument());
        } else if (name == "set") {
            if (w.size() == 3 && is_folder_setting(w[1])) folder = expand_pro_word(w[2], folder);
        } else if (name == "if") {
            if (w.size() >= 3) run_if(runner, command, folder, script);
        } else if (skipped_with_effect(name)) {
            // Commands that act on files or run programs: a script that relies on them learns why.
            std::string warning = fmt::format("{}: `{}` is not run by this build; the line is skipped",
                                              location(script, command.lines[0]), name == "file" && w.size() > 1
                                                                                      ? name + " " + w[1]
                                                                                      : name);
            if (std::find(runner.warnings.begin(), runner.warnings.end(), warning) == runner.warnings.end())
                runner.warnings.push_back(std::move(warning));
        }
    }
}

void run_pro_file(ProRunner& runner, const std::string& script) {
    auto text = platform::read_file(script);
    if (!text) {
        if (!runner.origin.empty())
            runner.warnings.push_back(fmt::format("{}: cannot read the build script {}: {}; it is passed over",
                                                  runner.origin, script, text.error().message));
        return;
    }
    if (!valid_utf8(*text)) {
        if (!runner.origin.empty())
            runner.warnings.push_back(fmt::format("{}: the build script {} is not UTF-8 text; it is passed over",
                                                  runner.origin, script));
        return;
    }
    if (runner.depth > kMostNestedScripts) {
        runner.warnings.push_back(fmt::format("{}: {} is passed over: {} build scripts are being run already "
                                              "(does a script include itself?)",
                                              runner.origin, script, kMostNestedScripts + 1));
        return;
    }
    ++runner.depth;
    std::string folder = folder_of(script);
    run_pro_commands(runner, *text, folder, script, 1);
    --runner.depth;
}

ProRun run_osvvm_scripts(const std::string& script, const std::optional<std::string>& package_dir) {
    ProRunner runner;
    runner.package_dir = package_dir;
    run_pro_file(runner, script);
    return {std::move(runner.sources), std::move(runner.tests), std::move(runner.warnings)};
}

// ---------------------------------------------------------------------------------------------
// Settings, bracketed commands and conditions

std::string osvvm_setting(std::string_view name) {
    while (name.starts_with("::osvvm::")) name.remove_prefix(9);
    if (name == "ToolName" || name == "ToolVendor") return "Vexara";
    if (name == "VhdlVersion") return "2008";
    if (name == "FunctionalCoverageIntegratedInSimulator") return "default";
    if (name == "ToolSupportsGenericPackages" || name == "ToolSupportsDeferredConstants") return "1";
    return "0";
}

std::string pro_bracket_command(const std::vector<std::string>& words, const std::string& folder) {
    if (words.size() == 1 && words[0] == "FindOsvvmScriptSettingsPkg") return "OsvvmScriptSettingsPkg_default.vhd";
    if (words.size() == 2 && words[0] == "FindSettingsPkgBody") return words[1] + "_default.vhd";
    if (words.size() >= 3 && words[0] == "file" && words[1] == "join") {
        std::filesystem::path joined(expand_pro_word(words[2], folder));
        for (size_t k = 3; k < words.size(); ++k) joined /= expand_pro_word(words[k], folder);
        return joined.string();
    }
    if (words.size() == 2 && words[0] == "DirectoryExists") return is_folder(join_pro_path(folder, words[1])) ? "1" : "0";
    return "";
}

bool pro_truthy(std::string_view text) {
    text = trim_unicode(text);
    return !(text.empty() || text == "0" || text == "no" || text == "off" || text == "false");
}

std::vector<std::string> split_condition(std::string_view text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    auto stops_bare = [](char c) {
        return c == '(' || c == ')' || c == '!' || c == '<' || c == '>' || c == '=' || c == '&' || c == '|' ||
               c == '"';
    };
    while (i < text.size()) {
        if (size_t n = unicode_space_at(text.substr(i))) {
            i += n;
            continue;
        }
        std::string_view two = text.substr(i, 2);
        if (two == "&&" || two == "||" || two == "==" || two == "!=" || two == "<=" || two == ">=") {
            tokens.emplace_back(two);
            i += 2;
            continue;
        }
        char c = text[i];
        // A lone `=`, `&` or `|` is a token of its own.
        if (stops_bare(c) && c != '"') {
            tokens.emplace_back(1, c);
            ++i;
            continue;
        }
        if (c == '"') {
            size_t close = text.find('"', i + 1);
            size_t end = close == std::string_view::npos ? text.size() : close;
            tokens.emplace_back(text.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !unicode_space_at(text.substr(i)) && !stops_bare(text[i])) ++i;
        tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

namespace {

const std::string kTrue = "1";
const std::string kFalse = "0";

std::optional<double> numeric(std::string_view text) {
    text = trim_unicode(text);
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    std::string lowered = lower_copy(body);
    bool word = lowered == "inf" || lowered == "infinity" || lowered == "nan";
    if (!word) {
        size_t i = 0, digits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
        if (i < body.size() && body[i] == '.') {
            ++i;
            while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
            ++i;
            if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
            size_t exp = 0;
            while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exp;
            if (exp == 0) return std::nullopt;
        }
        if (i != body.size()) return std::nullopt;
    }
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

std::string pro_eval_primary(const std::vector<std::string>& tokens, size_t& pos) {
    if (pos >= tokens.size()) return "";
    const std::string& token = tokens[pos++];
    if (token == "!") return pro_truthy(pro_eval_primary(tokens, pos)) ? kFalse : kTrue;
    if (token == "(") {
        std::string value = pro_eval_condition(tokens, pos);
        if (pos < tokens.size() && tokens[pos] == ")") ++pos;
        return value;
    }
    return token;
}

std::string pro_eval_comparison(const std::vector<std::string>& tokens, size_t& pos) {
    std::string a = pro_eval_primary(tokens, pos);
    if (pos >= tokens.size()) return a;
    const std::string op = tokens[pos];
    if (op != "<" && op != ">" && op != "<=" && op != ">=" && op != "==" && op != "!=" && op != "eq" && op != "ne")
        return a;
    ++pos;
    std::string b = pro_eval_primary(tokens, pos);
    bool result = false;
    if (op == "eq") result = a == b;
    else if (op == "ne") result = a != b;
    else {
        std::optional<double> x = numeric(a), y = numeric(b);
        bool both = x && y;
        if (op == "==") result = both ? *x == *y : a == b;
        else if (op == "!=") result = both ? *x != *y : a != b;
        else if (!both) result = false;
        else if (op == "<") result = *x < *y;
        else if (op == ">") result = *x > *y;
        else if (op == "<=") result = *x <= *y;
        else result = *x >= *y;
    }
    return result ? kTrue : kFalse;
}

std::string pro_eval_and(const std::vector<std::string>& tokens, size_t& pos) {
    std::string value = pro_eval_comparison(tokens, pos);
    while (pos < tokens.size() && tokens[pos] == "&&") {
        ++pos;
        std::string other = pro_eval_comparison(tokens, pos);
        value = pro_truthy(value) && pro_truthy(other) ? kTrue : kFalse;
    }
    return value;
}

std::string pro_eval_condition(const std::vector<std::string>& tokens, size_t& pos) {
    std::string value = pro_eval_and(tokens, pos);
    while (pos < tokens.size() && tokens[pos] == "||") {
        ++pos;
        std::string other = pro_eval_and(tokens, pos);
        value = pro_truthy(value) || pro_truthy(other) ? kTrue : kFalse;
    }
    return value;
}

bool pro_condition_holds(std::string_view condition) {
    std::vector<std::string> tokens = split_condition(condition);
    size_t pos = 0;
    return pro_truthy(pro_eval_condition(tokens, pos));
}

// ---------------------------------------------------------------------------------------------
// Generated packages

std::string pro_display_path(const std::string& path) {
    std::string text = platform::canonical_path(path).value_or(path);
    text = syntax::utf8_lossy(text);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.starts_with("//?/")) text.erase(0, 4);
    return text;
}

namespace {

// Text pasted into a VHDL string literal: every double quote doubled.
std::string literal_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out;
}

// A file name made of script words must stay one name inside the package folder.
bool safe_file_name_part(std::string_view part) {
    return part.find('/') == std::string_view::npos && part.find('\\') == std::string_view::npos &&
           part.find("..") == std::string_view::npos;
}

std::optional<std::string> write_package(const std::string& package_dir, const std::string& name,
                                         const std::string& text) {
    if (!platform::create_folder(package_dir, true)) return std::nullopt;
    std::string path = join_pro_path(package_dir, name);
    if (!platform::write_file_atomic(path, text)) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::string> create_test_case_common_pkg(const std::string& package_dir, const std::string& folder,
                                                       const std::vector<std::string>& words,
                                                       std::string_view suite) {
    std::string package = words.size() > 1 ? words[1] : "TestCaseCommonPkg";
    std::string results = words.size() > 2 ? words[2] : "../ValidatedResults";
    if (!safe_file_name_part(suite) || !safe_file_name_part(package)) return std::nullopt;
    std::string source = literal_text(pro_display_path(folder));
    std::string text = fmt::format(
        "-- This file is autogenerated by CreateTestCaseCommonPkg (Vexara's OSVVM test plan)\n"
        "library osvvm ;\n"
        "context osvvm.OsvvmContext ;\n"
        "package {0} is\n"
        "  constant PATH_TO_TEST_SRC            : string := \"{1}/\" ;\n"
        "  constant PATH_TO_VALIDATED_RESULTS   : string  := PATH_TO_TEST_SRC & \"{2}/\" ;\n"
        "  constant CHECK_TRANSCRIPT            : boolean := PATH_TO_TEST_SRC'length > 0 ;\n"
        "  constant BUILD_NAME                  : string  := \"Vexara\" ;\n"
        "  constant TEST_SUITE_NAME             : string  := \"{3}\" ;\n"
        "  constant PATH_TO_RESULTS             : string := OSVVM_BASE_DIRECTORY & BUILD_NAME & \"/results/\" & "
        "TEST_SUITE_NAME & \"/\" ;\n"
        "  constant RESULTS_DIR             : string := PATH_TO_RESULTS ;\n"
        "  constant VALIDATED_RESULTS_DIR   : string := PATH_TO_VALIDATED_RESULTS ;\n"
        "end package {0} ;\n",
        package, source, literal_text(results), literal_text(suite));
    return write_package(package_dir, fmt::format("{}_{}.vhd", suite, package), text);
}

std::optional<std::string> create_osvvm_script_settings_pkg(const std::string& package_dir,
                                                            const std::string& folder) {
    auto text = platform::read_file(join_pro_path(folder, "../Scripts/OsvvmSettingsRequired.tcl"));
    if (!text || !valid_utf8(*text)) return std::nullopt;
    std::optional<std::string> version;
    std::string_view rest = *text;
    while (!version && !rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> words = split_blanks(line);
        if (words.size() >= 3 && words[0] == "variable" && words[1] == "OsvvmVersion") version = words[2];
    }
    if (!version) return std::nullopt;
    std::string home = literal_text(pro_display_path(join_pro_path(folder, "..")));
    std::string v = literal_text(*version);
    std::string body = fmt::format(
        "-- This file is autogenerated by CreateOsvvmScriptSettingsPkg (Vexara's OSVVM test plan)\n"
        "package body OsvvmScriptSettingsPkg is\n"
        "  constant OSVVM_HOME_DIRECTORY         : string := \"{0}\" ;\n"
        "  constant OSVVM_TEMP_OUTPUT_DIRECTORY  : string := \"OsvvmTemp\" ;\n"
        "  constant OSVVM_BASE_DIRECTORY         : string := \"\" ;\n"
        "  constant OSVVM_BUILD_YAML_FILE        : string := \"OsvvmRun.yml\" ;\n"
        "  constant OSVVM_TRANSCRIPT_YAML_FILE   : string := \"OSVVM_transcript.yml\" ;\n"
        "  constant OSVVM_REVISION               : string := \"{1}\" ;\n"
        "  constant OSVVM_SETTINGS_REVISION      : string := \"{1}\" ;\n"
        "  constant ALERT_YAML_VERSION           : string := \"0.1\" ;\n"
        "  constant SCOREBOARD_YAML_VERSION      : string := \"0.1\" ;\n"
        "  constant COVERAGE_YAML_VERSION        : string := \"0.1\" ;\n"
        "  constant REQUIREMENTS_YAML_VERSION    : string := \"0.1\" ;\n"
        "end package body OsvvmScriptSettingsPkg ;\n",
        home, v);
    return write_package(package_dir, "OsvvmScriptSettingsPkg_generated.vhd", body);
}

}  // namespace vexa::api
