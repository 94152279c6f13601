// Illegal VHDL that analysis must refuse: each row is a fixture file under
// conformance/illegal/, the version it is analysed in and every diagnostic expected, in order,
// as "line:column: level[rule] message (help: ...) [LRM n.n]".

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// Runs a table of illegal VHDL files through analysis and compares the complete list of
// diagnostics with the one stored for each file. A table entry becomes one parameterised test: its
// file name locates the source on disk, its version configures a harness, and the lines the
// harness renders lose their file-name prefix before they meet the expected ones. The entries are
// shared, read-only data that the test body takes by reference. The naming function turns an entry
// into a test name, so file and version together must give a distinct name, and an unreadable
// source stops the test before analysis starts.
struct Row {
    // A bare file name with no directory, because it serves three purposes: it completes the path
    // to the source, it is the name under which the text is given to the harness, and it supplies
    // the test's name. It points at a string literal in the table, so it stays valid for the whole
    // run and copying the struct is cheap and harmless for it.
    const char* file;
    // Part of what tells rows apart: one file may appear at several versions with a different list
    // for each. `attribute_parameters.vhd` expects eight lines in Vhdl2008 and six in Vhdl2019,
    // where those at 11:26 and 15:27 are gone.
    VhdlVersion version;
    // Full text of the lines without the leading `file:`, so an entry starts at the line number,
    // as in `4:48: error[range] ...`. Help text and the LRM reference are part of it, which means
    // that rewording a message calls for an update of each row quoting it. An empty list is
    // meaningful: the file must then produce no diagnostics at all.
    std::vector<std::string> want;
};

// Returns the whole source as one string. A file that can't be opened is not reported here: it
// yields an empty string, just as a file of zero bytes does, and the caller has to check for that.
std::string fixture_text(const std::string& name) {
    // The path is relative, so the tests depend on being started from the directory that holds
    // `vhdl-sema`; from elsewhere no fixture opens. Binary mode keeps line endings and other bytes
    // as stored, so the text analysed, and the columns counted in it, don't vary with the
    // platform's newline translation.
    std::ifstream in("vhdl-sema/tests/conformance/illegal/" + name, std::ios::binary);
    // Collects the text in memory, so the size of the file needn't be known beforehand.
    std::stringstream ss;
    // Copies the stream buffer in one step, without splitting at whitespace or newlines, which
    // matters because the expected positions are lines and columns of this text. When the open
    // failed or the file is empty, no character is inserted and `ss` goes into a failed state,
    // without an exception under the default stream settings.
    ss << in.rdbuf();
    // The failed state of the stream doesn't affect this call: it returns what was collected,
    // which is the empty string if nothing was read. The result is an independent string, so it
    // outlives both streams.
    return ss.str();
}

// Holds no state of its own; it exists to give the test body `GetParam()` with a `Row`. GoogleTest
// builds a new fixture object for each row, and the class name ties the test body to the
// instantiation at the end, so a rename must reach all three places.
class IllegalCode : public ::testing::TestWithParam<Row> {};

// The single body that runs once per table row. It goes from text to analysis to normalised lines
// to comparison, and it contains nothing specific to a file or a rule, so a new case is normally a
// new fixture and a new row with no change here.
TEST_P(IllegalCode, Diagnostics) {
    // A reference suffices, since GoogleTest keeps the parameter alive while the test runs, and it
    // avoids copying the vector of expected strings. It is const because nothing in the test may
    // alter the expectation it is checked against.
    const Row& row = GetParam();
    // Read before the harness is built, so a missing fixture is noticed while there is still
    // nothing to analyse. The string stays alive until the end of the body, longer than the
    // harness declared after it.
    const std::string text = fixture_text(row.file);
    // Needed most by a row that expects nothing. For `own_list_names.vhd` in Vhdl2019 a missing
    // file would give empty text, no diagnostics and a match with the empty list, so the test
    // would pass without having analysed anything. The ASSERT form leaves the body at once, where
    // an EXPECT would go on and add a confusing list of absent diagnostics. The file name is
    // streamed in because the condition alone doesn't say which fixture was not read.
    ASSERT_FALSE(text.empty()) << row.file;
    // The version must be passed at construction, before any source is added, because it decides
    // which rules apply to the text. The harness is local to the body, so each row gets its own
    // object and two rows for the same file, such as the three for `own_list_names.vhd`, don't
    // share one.
    AnalysisHarness h(row.version);
    // Registers the text under the bare name from the row, not under the path it was read from.
    // The prefix built below relies on this: with the directory included here, rendered lines
    // would no longer begin with the row's name and would keep their file part.
    h.add(row.file, text);
    // Filled in the order in which the harness returns its lines. It stays empty when nothing is
    // reported, which is the expected outcome for a row with an empty list.
    std::vector<std::string> got;
    // The conversion to `std::string` is required, as two C strings can't be joined with `+`. The
    // colon belongs to the prefix: if it were left out, `4:48: error...` would come out as `:4:48:
    // error...` and match no row.
    const std::string prefix = std::string(row.file) + ":";
    // The loop variable is a copy on purpose: the body shortens it and then moves it away, neither
    // of which should touch the lines held by the harness. With a const reference the `erase`
    // wouldn't compile.
    for (std::string line : h.rendered()) {
        // For `value_bounds.vhd` the prefix is 17 characters, so `value_bounds.vhd:4:48:
        // error[range] ...` becomes `4:48: error[range] ...`. Testing first matters, because an
        // unconditional erase would cut 17 characters from a line that belongs to some other
        // source. Such a line is kept whole, with its own file name, so an unexpected diagnostic
        // from elsewhere still shows up in the comparison.
        if (line.starts_with(prefix)) line.erase(0, prefix.size());
        // Runs for lines with and without the prefix, so none is filtered out. The move saves a
        // copy of a long message, and `line` isn't read again before the next iteration gives it a
        // new value.
        got.push_back(std::move(line));
    }
    // Both lists are passed as they are, neither sorted nor stripped of duplicates. The order that
    // counts is therefore that of reporting, not that of the source: in `deferred_and_bodies.vhd`
    // the line at 13:3 comes before the one at 2:12, and sorting just one side would break that
    // row.
    expect_lines(got, row.want);
}

using V = VhdlVersion;

// Messages follow the order in which analysis reports them, which can differ from source order
// even within a line: `protected_rules.vhd` has 32:42 before 32:21, and `purity_through_calls.vhd`
// starts with 63:7, then goes back to 33:5. Keep that order when editing. Repeating a file at
// another version pins down where a rule starts or ends: `own_list_names.vhd` expects four lines
// in Vhdl1993, three in Vhdl2008, where 4:53 is accepted, and none in Vhdl2019. The array's size
// comes from its initialiser, so adding a row needs no count to be changed.
const Row kRows[] = {
    {"unassociated_formals.vhd", V::Vhdl2008,
     {
      "18:76: error[association] port `v` has no actual, and its subtype BIT_VECTOR is not fully constrained (help: associate `v => ...` with a signal, which gives the port its bounds) [LRM 6.5.6.3]",
      "19:60: error[association] port `a` of mode in has no actual and no default (help: associate `a => ...` in the port map, or give the port a default value) [LRM 6.5.6.3]",
      "20:3: error[association] generic `width` has no actual and no default (help: add `width => ...` to the generic map) [LRM 6.5.6.2]",
      "20:3: error[association] port `a` of mode in has no actual and no default (help: associate `a => ...` in the port map, or give the port a default value) [LRM 6.5.6.3]",
      "21:26: error[association] generic `n` has no actual and no default (help: add `n => ...` to the generic map) [LRM 6.5.6.2]",
      "21:3: error[association] port `i` of mode in has no actual and no default (help: associate `i => ...` in the port map, or give the port a default value) [LRM 6.5.6.3]",
      "22:3: error[association] port `i` of mode in has no actual and no default (help: associate `i => ...` in the port map, or give the port a default value) [LRM 6.5.6.3]",
      "28:7: error[association] parameter `x` has no default, so its actual cannot be `open` [LRM 9.3.4]"}},
    {"unassociated_formals_93.vhd", V::Vhdl1993,
     {
      "9:3: error[association] port `v` has no actual, and its subtype BIT_VECTOR is not fully constrained (help: associate `v => ...` with a signal, which gives the port its bounds) [LRM 6.5.6.3]"}},
    {"reflection_before_2019.vhd", V::Vhdl2008,
     {"3:5: error[undeclared] `reflection` is not declared in `std` (help: package `reflection` is part of VHDL-2019: analyse with `--std 19`) [LRM 8.3]"}},
    {"allocator_types.vhd", V::Vhdl2008,
     {
      "13:16: error[type-mismatch] this allocator makes an object of type INTEGER, but STR_PTR_T designates STRING [LRM 9.3.7]",
      "14:16: error[type-mismatch] this allocator makes an object of type STRING, but INT_PTR_T designates INTEGER [LRM 9.3.7]",
      "15:16: error[type-mismatch] this allocator makes an object of type BIT, but STR_PTR_T designates STRING [LRM 9.3.7]"}},
    {"out_actuals.vhd", V::Vhdl2008,
     {
      "14:5: error[association] the actual of parameter `x` must be a variable [LRM 4.2.2.2]",
      "19:5: error[association] `n` is of mode in, so it cannot be the actual of `x`, which is of mode out [LRM 6.5.2]",
      "23:5: error[association] `i` is of mode in, so it cannot be the actual of `x`, which is of mode out [LRM 6.5.2]",
      "26:35: error[association] the actual of port `b` of mode inout is a signal name or `open`, not a value [LRM 6.5.6.3]",
      "32:5: error[association] the actual of parameter `x` must be a variable [LRM 4.2.2.2]",
      "33:9: error[association] parameter `x` has no default, so its actual cannot be `open` [LRM 9.3.4]",
      "34:5: error[association] the actual of signal parameter `x` is a static signal name, without a conversion [LRM 4.2.2.3]"}},
    {"case_array_choices.vhd", V::Vhdl2008,
     {
      "11:5: error[range] no choice covers value \"UU\" of the selector's subtype (help: add the missing values, or `when others =>`) [LRM 10.9]",
      "14:5: error[range] value \"01\" is chosen by more than one choice [LRM 10.9]",
      "24:12: error[type-mismatch] a choice of length 3 for a case expression of length 2 (help: every choice has the case expression's length) [LRM 10.9]"}},
    {"deferred_and_bodies.vhd", V::Vhdl2008,
     {
      "13:3: error[redeclaration] `twice` already has a body (help: remove one of the two bodies) [LRM 4.3]",
      "2:12: error[undeclared] deferred constant `never` has no full declaration in the package body (help: declare it again with its value in the package body) [LRM 4.8]"}},
    {"package_items.vhd", V::Vhdl2008,
     {
      "3:12: error[redeclaration] `twice` is already declared in this region with the same parameter and result types [LRM 12.3]",
      "4:3: error[misplaced] a subprogram body cannot appear in a package declaration (help: declare the subprogram here and write its body in the body) [LRM 4.7]",
      "9:19: error[wrong-kind] `bad_res` is not a resolution function (help: a resolution function takes one array parameter and returns its element type) [LRM 4.6]"}},
    {"purity.vhd", V::Vhdl2008,
     {
      "10:12: error[wrong-kind] pure function `reads_signal` reads signal `s`, which is declared outside it (help: declare `reads_signal` as an impure function) [LRM 4.1]",
      "14:12: error[wrong-kind] pure function `calls_impure` calls impure function `peek` (help: declare `calls_impure` as an impure function) [LRM 4.1]",
      "17:10: error[wrong-kind] pure function `has_file` declares file `f` (help: declare `has_file` as an impure function) [LRM 4.1]",
      "29:5: error[misplaced] a function cannot contain a wait statement [LRM 10.2]",
      "37:14: error[wrong-kind] pure function `reads_variable` reads variable `count`, which is declared outside it (help: declare `reads_variable` as an impure function) [LRM 4.1]"}},
    {"protected_rules.vhd", V::Vhdl2008,
     {
      "5:8: error[undeclared] protected type `lonely` has no body (help: write `type lonely is protected body ... end protected body;` in the same declarative part (for a package, in its body)) [LRM 5.6.3]",
      "21:30: error[wrong-kind] before VHDL-2019 an access type does not designate a protected type [LRM 5.4.1]",
      "22:24: error[wrong-kind] a function cannot return a protected type (COUNTER) [LRM 4.2.1]",
      "27:27: error[wrong-kind] a function cannot return a file type (FI) [LRM 4.2.1]",
      "28:10: error[wrong-kind] pure function `open_it` declares file `f` (help: declare `open_it` as an impure function) [LRM 4.1]",
      "32:42: error[type-mismatch] expected a value of type COUNTER, found UNIVERSAL_INTEGER [LRM 9.1]",
      "32:21: error[wrong-kind] a variable parameter of mode inout cannot have a default value (help: remove the `:=` and its expression) [LRM 6.5.2]",
      "37:5: error[type-mismatch] a variable of protected type COUNTER cannot be assigned (help: call its methods to change its state) [LRM 5.6.1]"}},
    {"interface_rules.vhd", V::Vhdl2008,
     {
      "2:9: error[wrong-kind] a port of mode linkage cannot have a default value (help: remove the `:=` and its expression) [LRM 6.5.2]",
      "6:17: error[wrong-kind] a signal parameter cannot have a default value (help: remove the `:=` and its expression) [LRM 6.5.2]",
      "7:17: error[wrong-kind] a variable parameter of mode out cannot have a default value (help: remove the `:=` and its expression) [LRM 6.5.2]",
      "8:17: error[wrong-kind] an interface file is of a file type, not INTEGER [LRM 6.5.2]",
      "9:17: error[wrong-kind] a signal parameter cannot be declared `bus` [LRM 4.2.2.3]"}},
    {"attribute_prefixes.vhd", V::Vhdl2008,
     {
      "11:10: error[wrong-kind] `'event` is an attribute of signals, and `v` is a variable [LRM 16.2]",
      "12:10: error[wrong-kind] `'stable` is an attribute of signals, and `c` is a constant [LRM 16.2]",
      "13:10: error[wrong-kind] `'driving` of port `i` of mode in cannot be read [LRM 6.5.2]"}},
    {"association_forms.vhd", V::Vhdl2008,
     {
      "12:43: error[association] port `o` of mode out gives its value to the actual: the actual cannot be a conversion (help: convert in the formal part instead: `conversion(o) => ...`) [LRM 6.5.7.1]",
      "13:43: error[association] `o` is converted in the formal part, so its actual cannot be `open` (help: write `o => open` without the conversion) [LRM 6.5.7.1]",
      "14:43: error[association] a positional association cannot follow a named one (help: name the formal of this actual too) [LRM 6.5.7.1]"}},
    {"configuration_library.vhd", V::Vhdl2008,
     {
      "3:22: error[undeclared] no entity `nosuchlib.leaf` was analyzed into this library to configure [LRM 3.4.1]"}},
    {"configuration_specs.vhd", V::Vhdl2008,
     {
      "7:3: error[wrong-kind] instance `u1` is an instance of component `c1`, not `c2` [LRM 7.3.1]",
      "9:3: error[redeclaration] instance `u2` has more than one configuration specification [LRM 7.3.1]",
      "10:3: error[wrong-kind] `b1` labels a concurrent statement that is not a component instance, so a configuration specification cannot bind it [LRM 7.3.1]"}},
    {"case_rules.vhd", V::Vhdl2008,
     {
      "8:12: error[wrong-kind] the expression of a case generate statement must be globally static: no signals, variables or impure function calls [LRM 11.8]",
      "15:11: error[type-mismatch] a matching case expression is of type BIT or STD_ULOGIC, or a one-dimensional array of them, not INTEGER [LRM 10.9]"}},
    {"return_when_19.vhd", V::Vhdl2019,
     {
      "5:5: error[type-mismatch] a return statement in a function has an expression [LRM 10.13]"}},
    {"attribute_parameters.vhd", V::Vhdl2008,
     {
      "6:35: error[type-mismatch] `'length` needs an array as its prefix, not CELL, which is not yet fully declared [LRM 16.2]",
      "10:43: error[type-mismatch] the parameter of `'val` is of an integer type, not UNIVERSAL_REAL [LRM 16.2]",
      "11:26: error[type-mismatch] `'image` needs a scalar type as its prefix, not BIT_VECTOR [LRM 16.2]",
      "12:24: error[type-mismatch] `'succ` needs a discrete or physical type as its prefix, not REAL [LRM 16.2]",
      "13:26: error[wrong-kind] a type conversion is not a name, so it cannot be the prefix of a name (help: declare a constant with the converted value and use that) [LRM 8.1]",
      "14:27: error[wrong-kind] a type conversion is not a name, so it cannot be the prefix of a name (help: declare a constant with the converted value and use that) [LRM 8.1]",
      "15:27: error[type-mismatch] `'length` needs an array as its prefix, not NATURAL [LRM 16.2]",
      "16:34: error[syntax] a range is not written in parentheses (help: remove the parentheses) [LRM 5.2.1]"}},
    {"attribute_parameters.vhd", V::Vhdl2019,
     {
      "6:35: error[type-mismatch] `'length` needs an array as its prefix, not CELL, which is not yet fully declared [LRM 16.2]",
      "10:43: error[type-mismatch] the parameter of `'val` is of an integer type, not UNIVERSAL_REAL [LRM 16.2]",
      "12:24: error[type-mismatch] `'succ` needs a discrete or physical type as its prefix, not REAL [LRM 16.2]",
      "13:26: error[wrong-kind] a type conversion is not a name, so it cannot be the prefix of a name (help: declare a constant with the converted value and use that) [LRM 8.1]",
      "14:27: error[wrong-kind] a type conversion is not a name, so it cannot be the prefix of a name (help: declare a constant with the converted value and use that) [LRM 8.1]",
      "16:34: error[syntax] a range is not written in parentheses (help: remove the parentheses) [LRM 5.2.1]"}},
    {"purity_through_calls.vhd", V::Vhdl2008,
     {
      "63:7: error[misplaced] a subprogram of a protected type body cannot contain a wait statement [LRM 10.2]",
      "33:5: error[wrong-kind] pure function `pure_count` calls procedure `count_hit`, which names signal `level`, declared outside `pure_count` (help: declare `pure_count` as an impure function) [LRM 4.3]",
      "38:5: error[wrong-kind] pure function `pure_indirect` calls procedure `indirect`, which through `count_hit` names signal `level`, declared outside `pure_indirect` (help: declare `pure_indirect` as an impure function) [LRM 4.3]",
      "43:5: error[misplaced] function `waits` calls procedure `pause`, which reaches a wait statement [LRM 10.2]",
      "67:7: error[misplaced] protected method `stall` calls procedure `pause`, which reaches a wait statement [LRM 10.2]"}},
    {"aggregates_partial.vhd", V::Vhdl2008,
     {
      "9:22: error[wrong-kind] a signal needs a fully constrained subtype, and BYTES is not one (help: constrain it, or use VHDL-2019, where the initial value gives the bounds) [LRM 6.4.2.3]",
      "10:18: error[wrong-kind] the elements of `BYTES` are constrained already: they take no constraint (help: write `open` for the element constraint, or constrain the base type) [LRM 5.3.2.2]",
      "22:10: error[association] an aggregate with `others` takes its bounds from its context, and STRING here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]",
      "23:16: error[association] an aggregate with `others` takes its bounds from its context, and BIT_VECTOR here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]",
      "24:5: error[assignment-target] a range choice in an aggregate target names a slice, so its element is an array name, not a single element (help: give each element its own index choice) [LRM 10.5.2.1]"}},
    {"case_choice_constants.vhd", V::Vhdl2008,
     {
      "17:12: error[wrong-kind] the choices of a case statement must be locally static: no generics, signals, variables, deferred constants, user function calls, TIME literals or path names [LRM 9.4.2]",
      "18:12: error[wrong-kind] the choices of a case statement must be locally static: no generics, signals, variables, deferred constants, user function calls, TIME literals or path names [LRM 9.4.2]"}},
    {"inout_conversions.vhd", V::Vhdl2008,
     {
      "25:44: error[association] port `b` of mode inout is converted in the actual part only: the port also gives its value to the actual, of type INTEGER (help: convert in the formal part too, with a conversion to the actual's type) [LRM 6.5.7.1]",
      "26:44: error[association] port `b` of mode inout is converted in the formal part only: the actual, of type INTEGER, also flows into the port, of type BIT_VECTOR (help: convert the actual too, with a conversion to the port's type) [LRM 6.5.7.1]"}},
    {"guarded_signals.vhd", V::Vhdl2008,
     {
      "12:23: error[wrong-kind] a guarded signal (`bus` or `register`) needs a resolved subtype, and BIT is not one (help: declare it with a resolved subtype, or drop `bus` / `register`) [LRM 6.4.2.3]",
      "14:17: error[wrong-kind] a guarded signal (`bus` or `register`) needs a resolved subtype, and BIT_VECTOR is not one (help: declare it with a resolved subtype, or drop `bus` / `register`) [LRM 6.4.2.3]",
      "16:32: error[wrong-kind] the time of a disconnection specification is a static expression [LRM 7.4]",
      "21:5: error[assignment-target] a type conversion is not a name, so it cannot be a target (help: assign the name itself, converting the value instead) [LRM 10.5.2.1]"}},
    {"use_generic_package.vhd", V::Vhdl2008,
     {
      "10:5: error[wrong-kind] `gp` is an uninstantiated package: a use clause cannot name its declarations (help: instantiate it (`package p is new ...`) and use the instance) [LRM 12.4]",
      "11:5: error[wrong-kind] `gp` is an uninstantiated package: a use clause cannot name its declarations (help: instantiate it (`package p is new ...`) and use the instance) [LRM 12.4]"}},
    {"mode_views_19.vhd", V::Vhdl2019,
     {
      "23:25: error[wrong-kind] a mode view is of an unresolved record subtype, and RESOLVED_REC is resolved [LRM 6.5.2]",
      "33:5: error[type-mismatch] element `many` is of type OTHER, and its mode view is for an array of REC [LRM 6.5.2]",
      "40:30: error[type-mismatch] a mode view in parentheses is for an array of REC, and REC is not an array type (help: write `view v of ...` for a record) [LRM 6.5.2]",
      "41:28: error[type-mismatch] mode view `master` is of type REC, and the subtype here is OTHER [LRM 6.5.2]"}},
    {"generic_body_conformance.vhd", V::Vhdl2008,
     {
      "9:3: error[type-mismatch] the body of `renamed` does not repeat its declaration's specification (help: write the generic and parameter lists as the declaration does) [LRM 4.10]",
      "13:3: error[type-mismatch] the body of `retyped` does not repeat its declaration's specification (help: write the generic and parameter lists as the declaration does) [LRM 4.10]"}},
    {"generic_body_where_written.vhd", V::Vhdl2008,
     {
      "13:12: error[no-match] no visible operator \"+\" matches these arguments (T, universal_integer) (help: check the argument types, and that the package declaring it is used) [LRM 12.5]",
      "18:5: error[assignment-target] `x` is a constant, which cannot be the target of this assignment [LRM 10.6.2.1]",
      "19:5: error[undeclared] procedure `missing_step` is not declared (help: check the spelling, or add the use clause that makes it visible) [LRM 12.3]",
      "41:20: error[undeclared] `undeclared_offset` is not declared (help: check the spelling, or add the use clause that makes it visible) [LRM 12.3]"}},
    {"own_list_names.vhd", V::Vhdl1993,
     {
      "4:53: error[misplaced] before VHDL-2008 a generic list cannot name its own generics: `width` is declared in this list (help: give the value itself, or use a constant declared in a package) [LRM 6.5.6.1]",
      "6:27: error[misplaced] before VHDL-2019 a port list cannot name its own ports: `a` is declared in this list (help: use the generics, or a subtype declared outside the list) [LRM 6.5.6.1]",
      "10:58: error[misplaced] before VHDL-2019 a parameter list cannot name its own parameters: `high` is declared in this list (help: use a subtype declared outside the list) [LRM 6.5.6.1]",
      "11:41: error[misplaced] before VHDL-2019 a parameter list cannot name its own parameters: `s` is declared in this list (help: use a subtype declared outside the list) [LRM 6.5.6.1]"}},
    {"own_list_names.vhd", V::Vhdl2008,
     {
      "6:27: error[misplaced] before VHDL-2019 a port list cannot name its own ports: `a` is declared in this list (help: use the generics, or a subtype declared outside the list) [LRM 6.5.6.1]",
      "10:58: error[misplaced] before VHDL-2019 a parameter list cannot name its own parameters: `high` is declared in this list (help: use a subtype declared outside the list) [LRM 6.5.6.1]",
      "11:41: error[misplaced] before VHDL-2019 a parameter list cannot name its own parameters: `s` is declared in this list (help: use a subtype declared outside the list) [LRM 6.5.6.1]"}},
    // Legal from VHDL-2019 on.
    {"own_list_names.vhd", V::Vhdl2019, {}},
    {"others_unbounded_contexts.vhd", V::Vhdl2008,
     {
      "19:41: error[association] an aggregate with `others` takes its bounds from its context, and BIT_VECTOR here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]",
      "23:23: error[association] an aggregate with `others` takes its bounds from its context, and BIT_VECTOR here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]",
      "26:20: error[association] an aggregate with `others` takes its bounds from its context, and BIT_VECTOR here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]",
      "30:25: error[association] an aggregate with `others` takes its bounds from its context, and BIT_VECTOR here gives none (help: qualify the aggregate with a constrained subtype, or give every index) [LRM 9.3.3.3]"}},
    {"return_identifiers.vhd", V::Vhdl2008,
     {
      "4:25: error[syntax] a return identifier (`return r of t`) needs VHDL-2019 [LRM 4.2.1]",
      "5:23: error[syntax] a return identifier (`return r of t`) needs VHDL-2019 [LRM 4.2.1]",
      "6:24: error[syntax] a function's return type is a type mark: it takes no constraint (help: declare a constrained subtype and name it here) [LRM 4.2.1]",
      "7:46: error[syntax] a function's return type is a type mark: it takes no constraint (help: declare a constrained subtype and name it here) [LRM 4.2.1]"}},
    {"return_identifiers.vhd", V::Vhdl2019,
     {
      "6:24: error[syntax] a function's return type is a type mark: it takes no constraint (help: declare a constrained subtype and name it here) [LRM 4.2.1]",
      "7:46: error[syntax] a function's return type is a type mark: it takes no constraint (help: declare a constrained subtype and name it here) [LRM 4.2.1]"}},
    {"return_identifier_rules.vhd", V::Vhdl2019,
     {
      "29:30: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and BIT_VECTOR here is not fully constrained (help: give the target a constrained subtype, or qualify the call with one) [LRM 4.2.1]",
      "36:12: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "39:15: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "46:10: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "47:8: error[type-from-context] `clamp` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "48:11: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and BIT_VECTOR here is not fully constrained (help: give the target a constrained subtype, or qualify the call with one) [LRM 4.2.1]",
      "50:22: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and BIT_VECTOR here is not fully constrained (help: give the target a constrained subtype, or qualify the call with one) [LRM 4.2.1]",
      "51:11: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "52:39: error[type-from-context] `zeros` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "53:12: error[type-from-context] `clamp` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]",
      "54:26: error[type-from-context] `clamp` has a return identifier: a call of it takes its result's subtype from its context, and here there is none (help: assign the result to an object of the subtype wanted, or qualify the call with that subtype) [LRM 4.2.1]"}},
    {"choice_and_guard_types.vhd", V::Vhdl1993,
     {
      "19:39: error[type-mismatch] expected a value of type NATURAL, found UNIVERSAL_REAL [LRM 9.1]",
      "20:24: error[undeclared] the record has no element `y` [LRM 9.3.3.2]",
      "22:44: error[association] there is no generic or port named `nosuch` [LRM 6.5.7]",
      "23:14: error[type-mismatch] expected a value of type BOOLEAN, found BIT [LRM 9.1]"}},
    {"choice_and_guard_types.vhd", V::Vhdl2008,
     {
      "19:39: error[type-mismatch] expected a value of type NATURAL, found UNIVERSAL_REAL [LRM 9.1]",
      "20:24: error[undeclared] the record has no element `y` [LRM 9.3.3.2]",
      "22:44: error[association] there is no generic or port named `nosuch` [LRM 6.5.7]"}},
    {"variable_ports_19.vhd", V::Vhdl2019,
     {
      "28:18: error[wrong-kind] parameter `c` is of protected type COUNTER, so it must be of mode inout [LRM 6.5.2]",
      "33:9: error[unprotected-shared-variable] a variable port must be of a protected type, not INTEGER (help: its actual is a shared variable: make both of a protected type; or run with --compat, which accepts it and simulates it as written) [LRM 6.5.2]",
      "33:37: error[wrong-kind] a variable port must be of mode inout [LRM 6.5.2]",
      "54:50: error[type-mismatch] expected a value of type COUNTER, found INTEGER [LRM 9.1]"}},
    {"split_formal_parts.vhd", V::Vhdl2008,
     {
      "23:34: error[association] the associations of parts of `v` must stand together, but `o` comes between them (help: move this association next to the others of its formal) [LRM 6.5.7.1]",
      "27:18: error[association] generic `g` cannot be converted in the formal part: a generic map has no conversions (help: associate `g => ...` with a value of its type) [LRM 6.5.7.2]"}},
    {"formal_designator_indexes.vhd", V::Vhdl2008,
     {
      "24:17: error[association] the index in a formal designator must be static (help: associate the whole element, or use a static index) [LRM 6.5.7.1]",
      "25:17: error[association] the index in a formal designator must be static (help: associate the whole element, or use a static index) [LRM 6.5.7.1]",
      "48:15: error[association] the index in a formal designator must be static (help: associate the whole element, or use a static index) [LRM 6.5.7.1]"}},
    {"case_generate_choices.vhd", V::Vhdl2008,
     {
      "11:10: error[wrong-kind] the choices of a case generate statement must be globally static: no signals, variables or impure function calls [LRM 11.8]"}},
    {"resolution_profiles.vhd", V::Vhdl2008,
     {
      "10:17: error[wrong-kind] `scalar_param` is not a resolution function: its parameter is of type INTEGER, not a one-dimensional array of INTEGER (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]",
      "11:17: error[wrong-kind] `wrong_result` is not a resolution function: it returns INTEGER, not BIT (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]",
      "12:17: error[wrong-kind] `impure_res` is not a resolution function: it is impure (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]",
      "13:17: error[wrong-kind] `signal_param` is not a resolution function: its parameter is a signal, not a constant (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]",
      "14:17: error[wrong-kind] `two_dims` is not a resolution function: its parameter is of type BIT_MATRIX, not a one-dimensional array of BIT (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]",
      "17:17: error[wrong-kind] `scalar_param` is not a resolution function: its parameter is of type INTEGER, not a one-dimensional array of BIT (help: a resolution function is pure and takes one constant parameter, a one-dimensional array of the resolved type, which it returns) [LRM 4.6]"}},
    {"purity_impure_through.vhd", V::Vhdl2008,
     {
      "10:5: error[wrong-kind] pure function `direct` calls procedure `take`, which calls impure function `peek` (help: declare `direct` as an impure function) [LRM 4.3]",
      "16:5: error[wrong-kind] pure function `indirect` calls procedure `relay`, which through `take` calls impure function `peek` (help: declare `indirect` as an impure function) [LRM 4.3]"}},
    {"slice_directions.vhd", V::Vhdl2008,
     {
      "15:14: error[range] the slice's range is `to` but its prefix's index range is `downto`: a slice has its prefix's direction (help: write the range with `downto`) [LRM 8.5]",
      "16:12: error[range] the slice's range is `downto` but its prefix's index range is `to`: a slice has its prefix's direction (help: write the range with `to`) [LRM 8.5]",
      "17:14: error[range] the slice's range is `to` but its prefix's index range is `downto`: a slice has its prefix's direction (help: write the range with `downto`) [LRM 8.5]",
      "18:14: error[range] the slice's range is `to` but its prefix's index range is `downto`: a slice has its prefix's direction (help: write the range with `downto`) [LRM 8.5]",
      "20:14: error[range] the slice's range is `to` but its prefix's index range is `downto`: a slice has its prefix's direction (help: write the range with `downto`) [LRM 8.5]"}},
    {"positional_after_named.vhd", V::Vhdl2008,
     {
      "11:41: error[association] a positional association cannot follow a named one (help: name the formal of this actual too) [LRM 6.5.7.1]",
      "12:33: error[association] a positional element cannot follow a named one [LRM 9.3.3.1]",
      "16:17: error[association] a positional association cannot follow a named one (help: name the formal of this actual too) [LRM 6.5.7.1]"}},
    {"generic_type_actual_values.vhd", V::Vhdl2008,
     {
      "8:57: error[wrong-kind] the actual of a generic type is a subtype, not a value (help: name a type or subtype, such as `integer` or `bit_vector(3 downto 0)`) [LRM 6.5.7.2]",
      "9:61: error[wrong-kind] the actual of a generic type is a subtype, not a value (help: name a type or subtype, such as `integer` or `bit_vector(3 downto 0)`) [LRM 6.5.7.2]"}},
    {"sensitized_process_waits.vhd", V::Vhdl2008,
     {
      "10:5: error[misplaced] a process with a sensitivity list calls procedure `pause`, which reaches a wait statement (help: remove the sensitivity list and wait in the process instead) [LRM 10.2]",
      "13:5: error[misplaced] a process with a sensitivity list calls procedure `relay`, which through `pause` reaches a wait statement (help: remove the sensitivity list and wait in the process instead) [LRM 10.2]",
      "17:7: error[misplaced] a process with a sensitivity list calls procedure `pause`, which reaches a wait statement (help: remove the sensitivity list and wait in the process instead) [LRM 10.2]"}},
    {"value_bounds.vhd", V::Vhdl2008,
     {
      "4:48: error[range] the value 5 is not between 0 and 3, the bounds of this subtype of INTEGER [LRM 14.4.2.5]",
      "5:51: error[range] the value -1 is not between 0 and 3, the bounds of this subtype of INTEGER [LRM 14.4.2.5]",
      "6:48: error[range] the value 2.5 is not between 0.0 and 1.0, the bounds of this subtype of REAL [LRM 14.4.2.5]",
      "7:29: error[range] the value is outside SMALL's range [LRM 14.4.2.5]"}},
};

// Builds the last part of a test's name from its row instead of the default index, so a failure
// identifies its fixture and adding a row in the middle renames no other test. GoogleTest requires
// these names to be non-empty, unique and made of letters and digits. Two rows with the same file
// and version would clash, as would two files whose names differ merely in their underscores.
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    // A modifiable copy, since the steps below cut and extend it while the row itself must stay
    // unchanged.
    std::string name = info.param.file;
    // Cuts at the first dot, which removes `.vhd` and with it a character that isn't allowed in a
    // test name. A name without a dot is kept whole, because `find` then returns `npos` and
    // `substr` takes everything. Something must stand before the dot: the digit test further down
    // reads the last character, which an empty string doesn't have.
    name = name.substr(0, name.find('.'));
    // Removes every underscore, not just the first, since GoogleTest reserves them for the
    // identifiers it builds itself: `own_list_names` becomes `ownlistnames`. It has to come after
    // the cut or before it, but in either case ahead of the suffix, which is added to the finished
    // stem.
    std::erase(name, '_');
    // A file analysed at a second version names that version.
    if (!std::isdigit(static_cast<unsigned char>(name.back()))) {
        // The digit test around this keeps `unassociated_formals_93.vhd` as
        // `unassociatedformals93` and not `unassociatedformals9393`. The condition looks at the
        // last character alone, so a file whose name ends in a digit gets the same test name at
        // every version and can have just one row. Without such an ending, `own_list_names.vhd` in
        // Vhdl1993 becomes `ownlistnames93`.
        if (info.param.version == VhdlVersion::Vhdl1993) name += "93";
        // Added whenever the version is Vhdl2019 and the stem has no final digit, even if the file
        // has a single row: `return_identifier_rules.vhd` becomes `returnidentifierrules19`.
        // Vhdl2008 gets no suffix, so its rows carry the plain stem. A row in some further version
        // would also get the plain stem and clash with the Vhdl2008 row of the same file, so it
        // would need a suffix of its own here.
        if (info.param.version == VhdlVersion::Vhdl2019) name += "19";
    }
    // The result is the part after the last slash in the full name, for example
    // `Conformance/IllegalCode.Diagnostics/ownlistnames93`, which can be given to `--gtest_filter`
    // to run a single row.
    return name;
}

// Without this the body above would have no rows to run with. `ValuesIn` copies the rows into
// GoogleTest's own container, which is why `Row` must stay copyable. The naming function is the
// last argument, and leaving it out would bring back plain indexes as names.
INSTANTIATE_TEST_SUITE_P(Conformance, IllegalCode, ::testing::ValuesIn(kRows), row_name);

}  // namespace
}  // namespace vexa::sema::testing
