#include "tests/guards/include_rules.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

namespace vexa::guards {
namespace {

constexpr const char* kUnderWidgets =
    "gui's toolkit and look lie under the widgets: they include no app, editor or wave_view header";

TEST(IncludeRules, DirectionsTable) {
    const struct {
        const char* file;
        const char* include;
        const char* reason;  // "" when allowed
    } cases[] = {
        {"vhdl-sema/db.cpp", "vhdl-syntax/tree.h", ""},
        {"vhdl-sema/db.cpp", "platform/adt.h", ""},  // through vhdl-syntax
        {"kernel/cycle.cpp", "wave/model.h", ""},
        {"sim/elab/elab.cpp", "jit/request.h", ""},
        {"cli/main.cpp", "vhdl-sema/db.h", ""},
        {"kernel/tests/cycle_test.cpp", "wave/tests/helpers.h", ""},
        {"bench/lexer_bench.cpp", "vhdl-syntax/lexer.h", ""},
        {"platform/adt.h", "vhdl-syntax/token.h", "platform may not depend on vhdl-syntax"},
        {"vhdl-syntax/parser.cpp", "vhdl-sema/db.h", "vhdl-syntax may not depend on vhdl-sema"},
        {"wave/writer.cpp", "kernel/kernel.h", "wave may not depend on kernel"},
        {"kernel/build.cpp", "vhdl-sema/db.h", "kernel may not depend on vhdl-sema"},
        {"kernel/tests/x_test.cpp", "vhdl-syntax/lexer.h", "kernel may not depend on vhdl-syntax"},
        {"jit/cache.cpp", "sim/code.h", "jit may not depend on sim"},
        {"lsp/server.cpp", "gui/app/app.h", "lsp may not depend on gui"},
        {"lsp/project.cpp", "api/project.h", ""},
        {"gui/toolkit/toolkit.h", "gui/app/command_line.h", kUnderWidgets},
        {"gui/toolkit/loop.cpp", "gui/editor/view.h", kUnderWidgets},
        {"gui/look/theme.cpp", "gui/wave_view/draw.h", kUnderWidgets},
        {"gui/look/fonts.cpp", "gui/app/gui_app.h", kUnderWidgets},
        {"gui/look/units.cpp", "gui/look/fonts.h", ""},
        {"gui/toolkit/painter_imgui.cpp", "gui/look/fonts.h", ""},
        {"gui/editor/view.cpp", "gui/look/theme.h", ""},
        {"gui/wave_view/input.h", "gui/app/commands.h", ""},
        {"gui/tests/toolkit_test.cpp", "gui/app/theme.h", ""},
        {"lsp/main.cpp", "vhdl-sema/design.h", ""},
        {"lsp/main.cpp", "platform/thread.h", ""},
        {"lsp/main.cpp", "api/simulation.h", "lsp links api's project reading, not the simulator"},
        {"lsp/tests/x_test.cpp", "sim/value.h", "lsp links api's project reading, not the simulator"},
        {"lsp/main.cpp", "kernel/kernel.h", "lsp links api's project reading, not the simulator"},
        {"lsp/main.cpp", "wave/model.h", "lsp links api's project reading, not the simulator"},
        {"vhdl-syntax/lexer.cpp", "vhdl-syntax/tests/parse_harness.h",
         "code outside tests includes a test file"},
        {"wave/reader.cpp", "reader.h", "the include is not a path from the root into a component"},
        {"sim/lower.cpp", "vhdl-sema/db.h", ""},
        {"sim/lower.cpp", "vhdl-sema/analyze/analyzer.h",
         "sim reads the analysed design through vhdl-sema's model headers, not analyze/"},
        {"sim/tests/lower_test.cpp", "vhdl-sema/analyze/expr/calls.h",
         "sim reads the analysed design through vhdl-sema's model headers, not analyze/"},
        {"cli/run.cpp", "api/simulation.h", ""},
        {"cli/run.cpp", "kernel/kernel.h", ""},
        {"cli/program.cpp", "sim/vprof.h", ""},
        {"cli/tests/run_test.cpp", "kernel/recording.h", ""},
        {"cli/run.cpp", "sim/interp/interp.h",
         "cli runs designs through api/: of kernel/ and sim/ it includes only the shared types "
         "(kernel/kernel.h) and the profiler's report (sim/vprof.h)"},
        {"cli/run.cpp", "kernel/recording.h",
         "cli runs designs through api/: of kernel/ and sim/ it includes only the shared types "
         "(kernel/kernel.h) and the profiler's report (sim/vprof.h)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(include_violation(c.file, c.include), c.reason) << c.file << " -> " << c.include;
}

TEST(IncludeRules, OnlyProgramsReadTheEnvironment) {
    const struct {
        const char* file;
        const char* text;
        bool allowed;
    } cases[] = {
        {"sim/interp/interp.cpp", "auto v = platform::env_switch(\"VEXA_GC\");", false},
        {"kernel/cycle.cpp", "const char* v = std::getenv(\"X\");", false},
        {"api/project.cpp", "platform::env_value(\"HOME\")", false},
        {"platform/env.cpp", "const char* v = std::getenv(name);", true},
        {"platform/folders.cpp", "env_value(\"XDG_DATA_HOME\")", true},
        {"api/lib.cpp", "platform::env_switch_now(\"VEXA_LIBRARIES\")", true},
        {"sim/interp/std_env.cpp", "platform::env_value(name.c_str())", true},
        {"cli/run.cpp", "platform::env_switch(\"VEXA_KSTATS\")", true},
        {"bench/wave_open_bench.cpp", "std::getenv(\"VEXA_WAVE_OPEN_MB\")", true},
        {"sim/interp/tests/native_test.cpp", "setenv(\"VEXA_NO_NATIVE\", \"1\", 1); getenv", true},
        {"sim/interp/eval.cpp", "int x = 1;", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(environment_violation(c.file, c.text).empty(), c.allowed) << c.file;
}

TEST(IncludeRules, TheRunTimesHotPathsReadNoAnalysedTable) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"sim/interp/step_inline.h", "#include \"sim/code.h\"\nslots[i] = v;", true},
        {"sim/interp/step_inline.h", "#include \"vhdl-sema/db.h\"", false},
        {"sim/fast_loop_run.cpp", "const auto& t = db.types[ty];", false},
        {"sim/interp/native_kernels.cpp", "TypeId b = sema::base_type(db, t);", false},
        {"sim/interp/value_text.cpp", "const Db& db = db_of(ctx);", false},
        {"sim/interp/value_text.cpp", "kind = x.decls[0];", false},
        {"sim/interp/eval.cpp", "if (type_row(ctx, t).is_array()) return v;", true},
        {"sim/interp/eval.cpp", "const sema::Decl& d = db_of(ctx).decls[c.func];", false},
        {"sim/interp/assign.cpp", "#include \"vhdl-sema/type_queries.h\"", false},
        {"sim/signal_bytes.cpp", "if (sema::base_kind(db, ty) == k) return v;", false},
        {"sim/interp/process.cpp", "const auto& d = db.decls[decl];", false},
        {"sim/interp/signals.cpp", "#include \"vhdl-sema/type_queries.h\"", false},
        {"sim/interp/elab_targets.cpp", "const sema::Decl& d = db.decls[x.decl()];", true},
        {"sim/value.cpp", "#include \"vhdl-sema/db.h\"", false},
        {"sim/signal_bytes.cpp", "if (type.has(TypeRow::kFloatingClass)) return r;", true},
        // The functions compiled code calls; the translator reads the design when it translates.
        {"sim/jit/runtime.cpp", "const sema::Decl& d = db.decls[x];", false},
        {"sim/jit/translate.cpp", "const sema::Decl& d = db.decls[x];", true},
        {"sim/interp/types.cpp", "TypeId b = sema::base_type(db, t);", false},
        {"sim/interp/types.cpp", "if (row.has(TypeRow::kIntRange)) return v;", true},
        {"sim/lower_eval.cpp", "PredefContext pc{db_of(ctx), host};", false},
        {"sim/interp/aggregate.cpp", "const TypeId vb = sema::base_type(db, el.value.ty);", false},
        {"sim/lower_eval.cpp", "PredefContext pc = predef_context(ctx, host);", true},
        {"sim/interp/calls.cpp", "const auto* sub = db.decls[func].get_if<SubprogramData>();",
         false},
        {"sim/interp/calls.cpp", "const CalleeRow& sub = callee_row(ctx.interp, callee);", true},
        {"sim/interp/access_values.cpp", "if (db.types[t].get_if<sema::SubtypeDef>()) return {};",
         false},
        {"sim/interp/access_values.cpp", "#include \"vhdl-sema/type_queries.h\"", false},
        // The operations' enumeration alone may be included, and only by its exact name.
        {"sim/predefined.cpp", "#include \"vhdl-sema/predef_op.h\"", true},
        {"sim/predefined.cpp", "#include \"vhdl-sema/predef_op.h\"\n#include \"vhdl-sema/db.h\"",
         false},
        {"sim/predefined.cpp", "#include \"vhdl-sema/predef_op.hpp\"", false},
        {"sim/predefined.cpp", "if (sema::base_kind(db, t) == TypeKind::Physical)", false},
        // Elaboration and the interpreter's other files still read it, and so do the texts of
        // messages the run time asks for.
        {"sim/interp/type_texts.cpp", "return sema::type_display_name(db_of(ctx), t);", true},
        {"sim/elab/signals.cpp", "#include \"vhdl-sema/db.h\"", true},
    };
    for (const auto& [file, text, allowed] : cases)
        EXPECT_EQ(runtime_analysis_violation(file, text).empty(), allowed) << file << ": " << text;
}

TEST(IncludeRules, QuotedIncludesOnly) {
    auto got = quoted_includes(
        "#include <vector>\n"
        "#include \"platform/adt.h\"\n"
        "  #  include \"wave/model.h\"  // why\n"
        "// #include \"kernel/kernel.h\" is a comment, not read as one\n"
        "#define X \"vhdl-sema/db.h\"\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<int, std::string>{2, "platform/adt.h"}));
    EXPECT_EQ(got[1], (std::pair<int, std::string>{3, "wave/model.h"}));
}

TEST(IncludeRules, ToolkitHeadersStayInTheGuiSources) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"gui/app/draw.cpp", "imgui.h", true},
        {"gui/toolkit/loop.cpp", "GLFW/glfw3.h", true},
        {"gui/toolkit/loop.cpp", "backends/imgui_impl_opengl3.h", true},
        {"gui/look/fonts.h", "imgui.h", false},
        {"gui/toolkit/toolkit.h", "GL/gl.h", false},
        {"bench/gui_bench.cpp", "imgui.h", false},
        {"wave/view.cpp", "GLFW/glfw3.h", false},
        {"wave/view.cpp", "vector", true},
        {"jit/llvm/generator.cpp", "llvm/IR/IRBuilder.h", true},
        {"jit/backend.cpp", "llvm/IR/IRBuilder.h", false},
        {"jit/llvm/generator.h", "llvm-c/Core.h", false},
        {"sim/jit/translate.cpp", "llvm/IR/Module.h", false},
    };
    for (const auto& [file, include, ok] : cases)
        EXPECT_EQ(toolkit_include_violation(file, include).empty(), ok) << file << " -> " << include;
    auto got = angle_includes("#include <imgui.h>\n#include \"gui/x.h\"\n  # include <GLFW/glfw3.h>\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::pair<int, std::string>{3, "GLFW/glfw3.h"}));
}

TEST(IncludeRules, ScanFindsTheViolationInAFakeTree) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("vexa-guard-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto put = [&](const char* rel, const char* text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    put("platform/check.h", "#pragma once\n");
    put("wave/model.h", "#include \"platform/check.h\"\n");
    put("wave/writer.cpp", "#include \"wave/model.h\"\n\n#include \"kernel/kernel.h\"\n");
    put("kernel/kernel.h", "#include \"wave/model.h\"\n");
    put("build/kernel/generated.h", "#include \"vhdl-sema/db.h\"\n");  // not a component
    put("kernel/notes.txt", "#include \"vhdl-sema/db.h\"\n");          // not a source file
    auto v = scan_tree(root);
    fs::remove_all(root);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].file, "wave/writer.cpp");
    EXPECT_EQ(v[0].line, 3);
    EXPECT_EQ(v[0].include, "kernel/kernel.h");
    EXPECT_EQ(v[0].reason, "wave may not depend on kernel");
}

}  // namespace
}  // namespace vexa::guards
