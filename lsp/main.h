#pragma once
// The vexa-lsp program: its entry, the mode chosen by the command line, and the modes that run
// without an editor (version, help, order, check, the OSVVM test plan).

#include <string>
#include <vector>

#include "lsp/project_reader.h"
#include "lsp/text.h"

namespace vexa::lsp {

inline constexpr const char* kVersionLine = "vexa-lsp 0.8.0";

// The program's main: runs `run_lsp` on a thread with a 1 GiB stack reservation and gives its
// status; 101 when that thread cannot start, 1 after an internal error on it.
int lsp_main(int argc, char** argv);

// Reads the arguments (the program's path first) and runs one mode; the exit status.
int run_lsp(const std::vector<std::string>& args, Console& console);

// Serves one editor over standard input and output.
int serve_mode(Console& console);
int order_mode(const std::string& list_path, Console& console);
int check_mode(const std::string& folder, const std::optional<std::string>& project, bool compat, Console& console);
int plan_mode(const std::string& build_script, const std::string& tests_script, const std::string& out_dir,
              Console& console);

// Writes the plan of the tests that the test script's run declares: one file list per test
// (the build sources, then the test's own) under OUT_DIR/tests and OUT_DIR/tests.tsv.
int write_test_plan(const ScriptRun& build, const ScriptRun& tests, const std::string& out_dir, Console& console);

}  // namespace vexa::lsp
