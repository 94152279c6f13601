// Every built-in library text parses without a diagnostic at each version it is loaded at:
// ieee93/ texts and the legacy text I/O at VHDL-1993, the other legacy texts at VHDL-1993
// as stored and at VHDL-2008 and VHDL-2019 with their marked lines removed, all others at
// VHDL-2008 (without the lines marked for VHDL-2019) and VHDL-2019.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "vhdl-sema/libraries/builtin_sources.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::sema {
namespace {

namespace fs = std::filesystem;
using syntax::VhdlVersion;

fs::path library_dir() {
    fs::path here = fs::path(__FILE__).parent_path().parent_path() / "libraries";
    if (fs::is_directory(here)) return here;
    return fs::path("vhdl-sema/libraries");
}

std::vector<std::string> library_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(library_dir(), ec)) {
        if (entry.path().extension() == ".vhdl")
            names.push_back(fs::relative(entry.path(), library_dir()).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<VhdlVersion> versions_for(const std::string& path) {
    if (path.starts_with("ieee93/") || path == "legacy/std_logic_textio.vhdl")
        return {VhdlVersion::Vhdl1993};
    if (path.starts_with("legacy/"))
        return {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019};
    return {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019};
}

TEST(BuiltinTexts, EveryTextParsesCleanly) {
    const auto files = library_files();
    ASSERT_FALSE(files.empty()) << "no .vhdl files under " << library_dir();
    for (const auto& path : files) {
        std::ifstream in(library_dir() / path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string stored = ss.str();
        EXPECT_FALSE(stored.empty()) << path;
        for (VhdlVersion v : versions_for(path)) {
            const bool keep_all = v == VhdlVersion::Vhdl1993 || v == VhdlVersion::Vhdl2002;
            const std::string text =
                prepare_builtin_text(keep_all, stored, v == VhdlVersion::Vhdl2019);
            auto parsed = syntax::parse_design_file(text, v, {}, false);
            std::string messages;
            for (const auto& d : parsed.diagnostics) {
                // Line numbers make a failure easy to find.
                size_t line = 1 + std::count(text.begin(), text.begin() + std::min<size_t>(d.span.start, text.size()), '\n');
                messages += fmt::format("\n  line {}: {}", line, d.message);
            }
            EXPECT_EQ(messages, "") << path << " at " << syntax::version_display_name(v);
        }
    }
}

}  // namespace
}  // namespace vexa::sema
