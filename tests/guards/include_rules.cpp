#include "tests/guards/include_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vexa::guards {

namespace {

struct Component {
    std::string_view name;
    std::vector<std::string_view> uses;  // direct dependencies
};

// Dependencies point one way (A uses B: A may include B and whatever B may include).
const std::vector<Component>& components() {
    static const std::vector<Component> kComponents = {
        {"platform", {}},
        {"vhdl-syntax", {"platform"}},
        {"vhdl-sema", {"vhdl-syntax"}},
        {"wave", {"platform"}},
        {"kernel", {"wave", "platform"}},
        {"jit", {"platform"}},
        {"sim", {"vhdl-sema", "kernel", "wave", "jit"}},
        {"api", {"vhdl-sema", "sim"}},
        {"cli", {"api"}},
        {"gui", {"api", "wave"}},
        {"lsp", {"api", "vhdl-sema"}},
        // Leaves that measure or test the whole system.
        {"bench", {"cli", "gui", "lsp"}},
        {"tests", {"cli", "gui", "lsp"}},
    };
    return kComponents;
}

const Component* find_component(std::string_view name) {
    for (const Component& c : components())
        if (c.name == name) return &c;
    return nullptr;
}

bool may_use(std::string_view from, std::string_view to) {
    if (from == to) return true;
    std::vector<std::string_view> todo{from};
    std::vector<std::string_view> seen;
    while (!todo.empty()) {
        std::string_view at = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
        seen.push_back(at);
        const Component* c = find_component(at);
        if (c == nullptr) continue;
        for (std::string_view u : c->uses) {
            if (u == to) return true;
            todo.push_back(u);
        }
    }
    return false;
}

bool is_test_path(std::string_view path) {
    return path.find("/tests/") != std::string_view::npos ||
           path.find("/fuzz/") != std::string_view::npos || path.starts_with("tests/");
}

constexpr std::array<std::string_view, 6> kSourceExtensions = {".h", ".hpp", ".cpp", ".cc", ".inc",
                                                              ".ipp"};

}  // namespace

std::string component_of(std::string_view path) {
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view first = path.substr(0, slash);
    return find_component(first) ? std::string(first) : std::string();
}

std::string include_violation(std::string_view file, std::string_view include) {
    std::string from = component_of(file);
    std::string to = component_of(include);
    if (from.empty()) return "the including file lies in no component";
    if (to.empty()) return "the include is not a path from the root into a component";
    if (!may_use(from, to)) return from + " may not depend on " + to;
    if (from == "sim" && include.starts_with("vhdl-sema/analyze/"))
        return "sim reads the analysed design through vhdl-sema's model headers, not analyze/";
    if (from == "lsp" && (include == "api/simulation.h" || to == "sim" || to == "kernel" || to == "jit" ||
                          to == "wave"))
        return "lsp links api's project reading, not the simulator";
    if (is_test_path(include) && !is_test_path(file))
        return "code outside tests includes a test file";
    if ((file.starts_with("gui/toolkit/") || file.starts_with("gui/look/")) &&
        (include.starts_with("gui/app/") || include.starts_with("gui/editor/") ||
         include.starts_with("gui/wave_view/")))
        return "gui's toolkit and look lie under the widgets: they include no app, editor or "
               "wave_view header";
    if (from == "cli" && !is_test_path(file) && (to == "sim" || to == "kernel") &&
        include != "kernel/kernel.h" && include != "sim/vprof.h")
        return "cli runs designs through api/: of kernel/ and sim/ it includes only the shared "
               "types (kernel/kernel.h) and the profiler's report (sim/vprof.h)";
    return {};
}

namespace {

// The programs and the leaves read the environment; libraries get what it says in settings.
bool reads_environment_freely(std::string_view component) {
    return component == "cli" || component == "gui" || component == "lsp" ||
           component == "bench" || component == "tests";
}

}  // namespace

std::string environment_violation(std::string_view file, std::string_view text) {
    const std::string component = component_of(file);
    if (component.empty() || reads_environment_freely(component) || is_test_path(file)) return {};
    // The operating-system layer, the design's own std.env getenv, and the records folder of the
    // compiled libraries, which every program looks up at each use.
    if (component == "platform" || file == "sim/interp/std_env.cpp" || file == "api/lib.cpp") return {};
    for (std::string_view word : {"getenv", "env_switch", "env_value"}) {
        if (text.find(word) != std::string_view::npos)
            return std::string(word) + ": a library reads no environment; the programs pass settings";
    }
    return {};
}

std::string runtime_analysis_violation(std::string_view file, std::string_view text) {
    static constexpr std::string_view kRunTimeFiles[] = {
        "sim/fast_loop_run.cpp",
        "sim/interp/access_values.cpp",
        "sim/interp/aggregate.cpp",
        "sim/interp/assign.cpp",
        "sim/interp/calls.cpp",
        "sim/interp/eval.cpp",
        "sim/interp/native_kernels.cpp",
        "sim/interp/process.cpp",
        "sim/interp/signals.cpp",
        "sim/interp/step_inline.h",
        "sim/interp/types.cpp",
        "sim/interp/value_text.cpp",
        "sim/jit/bytes_rt.cpp",
        "sim/jit/runtime.cpp",
        "sim/lower_eval.cpp",
        "sim/predefined.cpp",
        "sim/scalar.cpp",
        "sim/signal_bytes.cpp",
        "sim/signal_ref.cpp",
        "sim/value.cpp",
    };
    if (std::find(std::begin(kRunTimeFiles), std::end(kRunTimeFiles), file) ==
        std::end(kRunTimeFiles))
        return {};
    // The operations' enumeration is the one analysed header these files may include.
    static constexpr std::string_view kAllowed = "#include \"vhdl-sema/predef_op.h\"";
    for (std::string_view word : {"#include \"vhdl-sema/", ".types[", ".decls[", "base_type(",
                                  "base_kind(", "db_of("}) {
        size_t at = text.find(word);
        while (at != std::string_view::npos && text.substr(at).starts_with(kAllowed))
            at = text.find(word, at + kAllowed.size());
        if (at != std::string_view::npos)
            return std::string(word) +
                   ": the run time's hot paths read lowered tables, not the analysed design";
    }
    return {};
}

namespace {

std::vector<std::pair<int, std::string>> includes_between(std::string_view text, char open, char close_char) {
    std::vector<std::pair<int, std::string>> out;
    int line_no = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++line_no;
        pos = end + 1;
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string_view::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string_view::npos || line.substr(i, 7) != "include") continue;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string_view::npos || line[i] != open) continue;
        size_t close = line.find(close_char, i + 1);
        if (close == std::string_view::npos) continue;
        out.emplace_back(line_no, std::string(line.substr(i + 1, close - i - 1)));
        if (end == text.size()) break;
    }
    return out;
}

}  // namespace

std::vector<std::pair<int, std::string>> quoted_includes(std::string_view text) {
    return includes_between(text, '"', '"');
}

std::vector<std::pair<int, std::string>> angle_includes(std::string_view text) {
    return includes_between(text, '<', '>');
}

std::string toolkit_include_violation(std::string_view file, std::string_view include) {
    if (include.starts_with("llvm/") || include.starts_with("llvm-c/")) {
        if (file.starts_with("jit/llvm/") && file.ends_with(".cpp")) return {};
        return "LLVM headers are included only by the generator module's .cpp files in jit/llvm/";
    }
    bool toolkit = include.starts_with("imgui") || include.starts_with("backends/imgui") ||
                   include.starts_with("GLFW/") || include.starts_with("GL/");
    if (!toolkit) return {};
    if (file.starts_with("gui/") && file.ends_with(".cpp")) return {};
    return "ImGui, GLFW and GL headers are included only by .cpp files of gui/";
}

std::vector<Violation> scan_tree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<Violation> out;
    std::vector<fs::path> files;
    for (const Component& c : components()) {
        std::error_code ec;
        fs::path dir = root / std::string(c.name);
        if (!fs::is_directory(dir, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string ext = it->path().extension().string();
            if (std::find(kSourceExtensions.begin(), kSourceExtensions.end(), ext) !=
                kSourceExtensions.end())
                files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string rel = p.lexically_relative(root).generic_string();
        for (auto& [line, include] : quoted_includes(text)) {
            std::string why = include_violation(rel, include);
            if (!why.empty()) out.push_back({rel, line, include, std::move(why)});
        }
        for (auto& [line, include] : angle_includes(text)) {
            std::string why = toolkit_include_violation(rel, include);
            if (!why.empty()) out.push_back({rel, line, include, std::move(why)});
        }
        if (std::string why = environment_violation(rel, text); !why.empty())
            out.push_back({rel, 0, std::string(), std::move(why)});
        if (std::string why = runtime_analysis_violation(rel, text); !why.empty())
            out.push_back({rel, 0, std::string(), std::move(why)});
    }
    return out;
}

}  // namespace vexa::guards
