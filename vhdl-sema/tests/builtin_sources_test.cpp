/*
 * Checks how the VHDL library texts built into the analyser are stored, chosen, masked and loaded.
 * choose_builtin_row maps a design version, library and unit name to a table row, an analysis
 * version and flags for the marked lines; prepare_builtin_text blanks lines according to such
 * flags; load_builtin_unit registers a text in a Design. The first tests take the tables and the
 * first two steps by themselves, and the last group builds whole designs and inspects their files.
 * Masking removes text but not line breaks, so a line number in a prepared text also fits the
 * stored one.
 */
#include "vhdl-sema/libraries/builtin_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "vhdl-sema/design.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

// A trailing marker drops its own line, while a START/END pair drops both marker lines and what
// lies between them. The input mixes both forms with a CRLF break and a last line that has no
// break at all.
TEST(PrepareBuiltinText, MarkedLinesLoseTheirTextButKeepTheirBreaks) {
    const std::string text =
        "a\n"
        "b --!V08  \r\n"
        "--START-!V08 x\n"
        "c\n"
        "--END-!V08\n"
        "d --!V08";
    EXPECT_EQ(prepare_builtin_text(true, text), text);
    // Line b loses everything up to and including the marker, but the two blanks and the CR after
    // it stay. The block's three lines shrink to three bare breaks, and the last line leaves
    // nothing because it had no break to keep.
    EXPECT_EQ(prepare_builtin_text(false, text), "a\n  \r\n\n\n\n");
}

// The two kinds of marker are governed by separate flags, and a line stays only if all the markers
// that cover it allow it. Line c tests this: it carries --!V08 and also sits inside a V19 block.
TEST(PrepareBuiltinText, LinesFor2019GoOnlyWhenAsked) {
    const std::string text =
        "a\n"
        "b --V19\n"
        "--START-V19\n"
        "c --!V08\n"
        "--END-V19\n"
        "d --!V08\n";
    // With keep_all false and keep_2019 true, c goes by its own marker although its block stays.
    // With the flags swapped, c goes with the block although its own marker would let it stay,
    // while d survives. When neither is set, six lines become "a" and five empty lines.
    struct Case {
        bool keep_all, keep_2019;
        const char* expected;
    } cases[] = {
        {true, true, "a\nb --V19\n--START-V19\nc --!V08\n--END-V19\nd --!V08\n"},
        {false, true, "a\nb --V19\n--START-V19\n\n--END-V19\n\n"},
        {false, false, "a\n\n\n\n\n\n"},
        {true, false, "a\n\n\n\n\nd --!V08\n"},
    };
    // The two flags are streamed into the failure message, so "10" names the case with keep_all
    // true and keep_2019 false.
    for (const Case& c : cases)
        EXPECT_EQ(prepare_builtin_text(c.keep_all, text, c.keep_2019), c.expected)
            << c.keep_all << c.keep_2019;
}

// A missing END marker is no error: the mask simply stays on. Three lines with two breaks between
// them give exactly two breaks.
TEST(PrepareBuiltinText, AnUnclosedBlockRunsToTheEnd) {
    EXPECT_EQ(prepare_builtin_text(false, "--START-!V08\nx\ny"), "\n\n");
}

// The counts are exact, so adding or removing a row means changing this test too. STANDARD must
// also be the first row of the Main table, with its text present.
TEST(BuiltinTables, RowCountsAndOrder) {
    EXPECT_EQ(builtin_table(BuiltinTable::Main).size(), 19u);
    EXPECT_EQ(builtin_table(BuiltinTable::Vhdl93).size(), 3u);
    EXPECT_EQ(builtin_table(BuiltinTable::Legacy).size(), 4u);
    EXPECT_EQ(builtin_table(BuiltinTable::LegacyTextio).size(), 1u);
    EXPECT_EQ(builtin_table(BuiltinTable::Main)[0].decl_path, "std/standard.vhdl");
    EXPECT_FALSE(builtin_table(BuiltinTable::Main)[0].decl_text.empty());
}

// The version a unit is analysed at can differ from the design's version. A VHDL-1993 or VHDL-2002
// design still gets STANDARD analysed at VHDL-2008, whereas a VHDL-2019 design gets it at its own
// version.
TEST(ChooseBuiltinRow, StandardIsAnalysedAt2008OrLater) {
    struct Case {
        VhdlVersion design, analysed;
    } cases[] = {{VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2002, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2019, VhdlVersion::Vhdl2019}};
    for (const Case& c : cases) {
        auto choice = choose_builtin_row(c.design, "std", "standard");
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->row->decl_path, "std/standard.vhdl");
        EXPECT_EQ(choice->version, c.analysed);
        // This flag goes with the analysed version, not the design's: even the VHDL-1993 design
        // has the marked lines removed, because the text is read as VHDL-2008.
        EXPECT_FALSE(choice->keep_all_lines);
    }
}

// The flag for the V19 lines is set only in the case analysed at VHDL-2019. The VHDL-1993 and
// VHDL-2008 designs share one analysed version and so get the same answer.
TEST(ChooseBuiltinRow, Only2019KeepsThe2019Lines) {
    struct Case {
        VhdlVersion design, analysed;
        bool keep_2019;
    } cases[] = {{VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008, false},
                 {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2008, false},
                 {VhdlVersion::Vhdl2019, VhdlVersion::Vhdl2019, true}};
    for (const Case& c : cases) {
        auto choice = choose_builtin_row(c.design, "std", "textio");
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->version, c.analysed);
        EXPECT_EQ(choice->keep_2019_lines, c.keep_2019);
    }
}

// An absent row is how a unit is hidden from designs older than the unit itself. Each unit is
// tried just below its first version and at it: env appears at VHDL-2008, reflection at VHDL-2019.
TEST(ChooseBuiltinRow, UnitsOfLaterVersionsHaveNoRowBefore) {
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl1993, "std", "env").has_value());
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2002, "std", "env").has_value());
    EXPECT_TRUE(choose_builtin_row(VhdlVersion::Vhdl2008, "std", "env").has_value());
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "std", "reflection").has_value());
    EXPECT_TRUE(choose_builtin_row(VhdlVersion::Vhdl2019, "std", "reflection").has_value());
}

TEST(ChooseBuiltinRow, UnknownUnitsAndAbsentTextsHaveNoRow) {
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "ieee", "nosuchpkg").has_value());
    // The lookup compares names exactly, so callers have to pass the lower-case spelling.
    // "STANDARD" finds nothing although "standard" does.
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "std", "STANDARD").has_value());
    // The library name is part of the key: the same unit name under work does not fall back to
    // std.
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "work", "standard").has_value());
}

// Gathers the declaration and body texts of the tables into one list of path and text pairs,
// ordered by path.
TEST(BuiltinLibrarySources, EveryTableTextSortedOnce) {
    auto sources = builtin_library_sources();
    // The size is asserted, not just expected, because front() and back() on an empty vector would
    // be undefined behaviour.
    ASSERT_EQ(sources.size(), 40u);
    EXPECT_EQ(sources.front().first, "ieee/fixed_float_types.vhdl");
    EXPECT_EQ(sources.back().first, "std/textio.vhdl");
    // Strictly less, so this proves both the order and that no path occurs twice.
    for (size_t i = 1; i < sources.size(); ++i) EXPECT_LT(sources[i - 1].first, sources[i].first);
    for (auto& [path, text] : sources) EXPECT_FALSE(text.empty()) << path;
}

// A package without a body is legal and leaves both body fields empty. A body path without a text,
// or a text without a path, fails here, as does a row without a declaration text.
TEST(BuiltinTables, EveryRowHasItsTexts) {
    for (auto table : {BuiltinTable::Main, BuiltinTable::Vhdl93, BuiltinTable::Legacy,
                       BuiltinTable::LegacyTextio})
        for (const BuiltinPackage& row : builtin_table(table)) {
            EXPECT_FALSE(row.decl_text.empty()) << row.decl_path;
            EXPECT_EQ(row.body_path.empty(), row.body_text.empty()) << row.body_path;
        }
}

// STANDARD comes from a single row, so one prepared text is parsed at both versions it can be
// analysed at. Each diagnostic is reported as its own failure, which shows all the messages in one
// run.
TEST(StandardText, ParsesWithoutDiagnosticsAtEveryVersion) {
    auto choice = choose_builtin_row(VhdlVersion::Vhdl2019, "std", "standard");
    ASSERT_TRUE(choice.has_value());
    std::string text = prepare_builtin_text(false, choice->row->decl_text);
    for (VhdlVersion v : {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019}) {
        auto parsed = syntax::parse_design_file(text, v, {}, false);
        for (const auto& d : parsed.diagnostics) ADD_FAILURE() << d.message;
    }
}

// Rows are chosen by unit and design version together. std_logic_textio moves from the legacy text
// to the ieee one at VHDL-2008, while std_logic_arith keeps one path and changes only its flag. In
// all these cases keep_all is true exactly when the analysed version is before VHDL-2008;
// fixed_float_types in a VHDL-1993 design is analysed at VHDL-2008 and so has it false.
TEST(ChooseBuiltinRow, LegacyRowsAndTheirVersions) {
    struct Case {
        VhdlVersion design;
        const char* unit;
        const char* path;
        VhdlVersion analysed;
        bool keep_all;
    } cases[] = {
        {VhdlVersion::Vhdl1993, "std_logic_arith", "legacy/std_logic_arith.vhdl", VhdlVersion::Vhdl1993, true},
        {VhdlVersion::Vhdl2002, "std_logic_arith", "legacy/std_logic_arith.vhdl", VhdlVersion::Vhdl2002, true},
        {VhdlVersion::Vhdl2008, "std_logic_arith", "legacy/std_logic_arith.vhdl", VhdlVersion::Vhdl2008, false},
        {VhdlVersion::Vhdl2019, "std_logic_arith", "legacy/std_logic_arith.vhdl", VhdlVersion::Vhdl2019, false},
        {VhdlVersion::Vhdl1993, "std_logic_unsigned", "legacy/std_logic_unsigned.vhdl", VhdlVersion::Vhdl1993, true},
        {VhdlVersion::Vhdl2008, "std_logic_signed", "legacy/std_logic_signed.vhdl", VhdlVersion::Vhdl2008, false},
        {VhdlVersion::Vhdl2002, "std_logic_misc", "legacy/std_logic_misc.vhdl", VhdlVersion::Vhdl2002, true},
        {VhdlVersion::Vhdl2008, "std_logic_misc", "legacy/std_logic_misc.vhdl", VhdlVersion::Vhdl2008, false},
        {VhdlVersion::Vhdl1993, "std_logic_textio", "legacy/std_logic_textio.vhdl", VhdlVersion::Vhdl1993, true},
        {VhdlVersion::Vhdl2002, "std_logic_textio", "legacy/std_logic_textio.vhdl", VhdlVersion::Vhdl2002, true},
        {VhdlVersion::Vhdl2008, "std_logic_textio", "ieee/std_logic_textio.vhdl", VhdlVersion::Vhdl2008, false},
        {VhdlVersion::Vhdl2019, "std_logic_textio", "ieee/std_logic_textio.vhdl", VhdlVersion::Vhdl2019, false},
        {VhdlVersion::Vhdl1993, "fixed_float_types", "ieee/fixed_float_types.vhdl", VhdlVersion::Vhdl2008, false},
        {VhdlVersion::Vhdl1993, "numeric_std", "ieee93/numeric_std.vhdl", VhdlVersion::Vhdl1993, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " at " + std::string(syntax::version_display_name(c.design)));
        auto choice = choose_builtin_row(c.design, "ieee", c.unit);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->row->decl_path, c.path);
        EXPECT_EQ(choice->version, c.analysed);
        EXPECT_EQ(choice->keep_all_lines, c.keep_all);
    }
}

// Runs the real std_logic_misc texts through the flags chosen on either side of VHDL-2008, rather
// than through flags written by hand as in the tests above.
TEST(PrepareBuiltinText, StdLogicMiscLosesItsMarkedLinesFrom2008On) {
    for (const char* unit : {"std_logic_misc"}) {
        auto old = choose_builtin_row(VhdlVersion::Vhdl2002, "ieee", unit);
        auto now = choose_builtin_row(VhdlVersion::Vhdl2008, "ieee", unit);
        ASSERT_TRUE(old && now);
        // The declaration and the body are masked separately, so both are checked.
        for (std::string_view stored : {now->row->decl_text, now->row->body_text}) {
            // Guards the rest of the loop: in a text without markers, the checks that the masked
            // one holds none would prove nothing.
            ASSERT_NE(stored.find("!V08"), std::string_view::npos);
            std::string kept = prepare_builtin_text(old->keep_all_lines, stored);
            std::string masked = prepare_builtin_text(now->keep_all_lines, stored);
            EXPECT_EQ(kept, stored);
            // Equal numbers of breaks mean a diagnostic in the masked text points to the same line
            // as in the stored text.
            EXPECT_EQ(std::count(masked.begin(), masked.end(), '\n'),
                      std::count(stored.begin(), stored.end(), '\n'));
            EXPECT_EQ(masked.find("!V08"), std::string::npos);
            // The overloads on STD_LOGIC_VECTOR must go, while those on STD_ULOGIC_VECTOR below
            // must stay. The searches cannot be confused, since neither type name contains the
            // other.
            for (const char* gone : {"Drive (V : STD_LOGIC_VECTOR", "Sense (V : STD_LOGIC_VECTOR",
                                     "REDUCE (ARG : STD_LOGIC_VECTOR",
                                     "vDC : STD_ULOGIC) return STD_LOGIC_VECTOR"})
                EXPECT_EQ(masked.find(gone), std::string::npos) << gone;
            for (const char* kept : {"Sense (V : STD_ULOGIC_VECTOR", "REDUCE (ARG : STD_ULOGIC_VECTOR"})
                EXPECT_NE(masked.find(kept), std::string::npos) << kept;
        }
    }
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

// new_design loads STANDARD by itself, before any source is added. It takes file number 1, is
// listed among the built-in files, and both lists of later declarations are already filled.
TEST(LoadBuiltinUnit, StandardIsTheFirstFileOfEveryDesign) {
    Design d = new_design(VhdlVersion::Vhdl2019);
    EXPECT_EQ(d.files.path(FileId{1}), "std/standard.vhdl");
    EXPECT_NE(std::find(d.db.builtin_files.begin(), d.db.builtin_files.end(), FileId{1}),
              d.db.builtin_files.end());
    EXPECT_FALSE(d.db.since_2019_decls.empty());
    EXPECT_FALSE(d.db.since_2008_decls.empty());
}

// Checks the text that ends up in the design, which proves that the choice of row and the masking
// are both applied during loading.
TEST(LoadBuiltinUnit, LegacyTextsAreRegisteredAsTheDesignVersionWants) {
    struct Case {
        VhdlVersion design;
        const char* unit;
        const char* path;
        bool has_markers;  // the registered text still holds the lines marked before 2008
    } cases[] = {
        {VhdlVersion::Vhdl2002, "std_logic_textio", "legacy/std_logic_textio.vhdl", false},
        {VhdlVersion::Vhdl2008, "std_logic_textio", "ieee/std_logic_textio.vhdl", false},
        {VhdlVersion::Vhdl2002, "std_logic_misc", "legacy/std_logic_misc.vhdl", true},
        {VhdlVersion::Vhdl2008, "std_logic_misc", "legacy/std_logic_misc.vhdl", false},
        {VhdlVersion::Vhdl1993, "std_logic_arith", "legacy/std_logic_arith.vhdl", false},
        {VhdlVersion::Vhdl2019, "std_logic_arith", "legacy/std_logic_arith.vhdl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " at " + std::string(syntax::version_display_name(c.design)));
        Design d = new_design(c.design);
        LibraryId ieee = library_id(d.db, intern(d.db, "ieee"));
        load_builtin_unit(d, c.design, ieee, intern(d.db, c.unit));
        std::optional<FileId> found;
        // Ids run from 1, so slot 0 is skipped. Searching by path avoids relying on how many other
        // files loading the unit brings in.
        for (uint32_t f = 1; f < d.files.size(); ++f)
            if (d.files.path(FileId{f}) == c.path) found = FileId{f};
        ASSERT_TRUE(found.has_value());
        std::string_view text = *d.files.text(*found);
        EXPECT_EQ(text.find("--!V08") != std::string_view::npos, c.has_markers);
    }
}

// One stored path serves both versions, so the difference has to come from masking. FINISH is
// present in both designs, while DIR_OPEN and GETENV appear only in the VHDL-2019 one.
TEST(LoadBuiltinUnit, EnvOfA2008DesignIsThe2008Package) {
    struct Case {
        VhdlVersion design;
        bool has_2019_names;
    } cases[] = {{VhdlVersion::Vhdl2008, false}, {VhdlVersion::Vhdl2019, true}};
    for (const Case& c : cases) {
        Design d = new_design(c.design);
        LibraryId std_lib = library_id(d.db, intern(d.db, "std"));
        load_builtin_unit(d, c.design, std_lib, intern(d.db, "env"));
        std::optional<FileId> found;
        for (uint32_t f = 1; f < d.files.size(); ++f)
            if (d.files.path(FileId{f}) == "std/env.vhdl") found = FileId{f};
        ASSERT_TRUE(found.has_value());
        std::string_view text = *d.files.text(*found);
        auto stored = choose_builtin_row(c.design, "std", "env")->row->decl_text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(stored.begin(), stored.end(), '\n'));
        EXPECT_NE(text.find("procedure FINISH;"), std::string_view::npos);
        EXPECT_EQ(text.find("DIR_OPEN") != std::string_view::npos, c.has_2019_names);
        EXPECT_EQ(text.find("GETENV") != std::string_view::npos, c.has_2019_names);
    }
}

// An unknown unit is not reported by the loader: the list of diagnostics is empty and no file is
// registered.
TEST(LoadBuiltinUnit, UnknownUnitsGiveNothing) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    LibraryId ieee = library_id(d.db, intern(d.db, "ieee"));
    uint32_t files = d.files.size();
    EXPECT_TRUE(load_builtin_unit(d, VhdlVersion::Vhdl2008, ieee, intern(d.db, "nosuchpkg")).empty());
    EXPECT_EQ(d.files.size(), files);
}

// Library records name files that are read only when a unit in them is needed. One record points
// to a real file and the other to a path that is not written here, which covers both outcomes.
TEST(LoadBuiltinUnit, CompiledLibraryRowsLoadOnDemand) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "/vexa_records_pkg.vhd";
    {
        // The file is written and closed before the design needs it, so that the buffered text is
        // on disk when the use clause makes the analyser read it.
        std::FILE* f = std::fopen(good.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("package rec_pkg is\n  type t is (a, b);\nend package;\n", f);
        std::fclose(f);
    }
    Design d = new_design(VhdlVersion::Vhdl2008);
    auto rows = std::make_shared<std::vector<LibraryRecordRow>>();
    rows->push_back({"mylib", good, {"rec_pkg"}, {}, false, VhdlVersion::Vhdl2008});
    rows->push_back({"mylib", dir + "/vexa_records_missing.vhd", {"gone"}, {}, false,
                     VhdlVersion::Vhdl2008});
    d.db.library_records = rows;
    EXPECT_TRUE(add_source_file(d, "work", "use.vhd",
                                "library mylib; use mylib.rec_pkg.all;\npackage q is end package;\n",
                                false, VhdlVersion::Vhdl2008));
    // The use clause pulled in rec_pkg alone. The record with the missing file caused no failure,
    // because nothing had asked for its unit yet.
    ASSERT_EQ(d.db.record_files.size(), 1u);
    EXPECT_EQ(d.files.path(d.db.record_files[0].first), good);

    LibraryId mylib = library_id(d.db, intern(d.db, "mylib"));
    // Unlike an unknown unit, one that is recorded but whose file cannot be read gives a
    // diagnostic.
    DiagList missing = load_builtin_unit(d, VhdlVersion::Vhdl2008, mylib, intern(d.db, "gone"));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].second.rule, syntax::Rule::Undeclared);
    EXPECT_NE(missing[0].second.message.find("compiled with `vexa lib compile`, cannot be read"),
              std::string::npos);
    std::remove(good.c_str());
}

}  // namespace
}  // namespace vexa::sema
