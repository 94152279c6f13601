// Native implementations of IEEE subprograms: which declarations get one, the log of the choice,
// the kernels' edge cases, and every kernel against the VHDL body it replaces.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <bit>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/interp/calls.h"
#include "sim/interp/decl_text.h"
#include "sim/interp/native.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/interp/tests/interp_fixture.h"

namespace vexa::sim {
namespace {

// The three packages are named here so that their declarations are in the database when ieee_decl
// scans it. A signature from a package missing here would come back as "<not declared>".
constexpr std::string_view kUses = R"(library ieee;
use ieee.std_logic_1164.all; use ieee.numeric_std.all; use ieee.math_real.all;
)";

// std_ulogic positions.
enum : uint8_t { U = 0, X = 1, L0 = 2, L1 = 3, Z = 4, W = 5, L = 6, H = 7, D = 8 };

// Shared setup for the tests below: build a design that uses the IEEE packages, find a subprogram
// by its signature text, and hold the execution context that direct kernel calls need. build_ieee
// comes first in a test, because ieee_decl, selected and ctx_ work on what it builds.
class Native : public testing::InterpFixture {
protected:
    // Puts `decls` in the declarative part of the architecture and elaborates a design whose one
    // process waits forever, so the tests call subprograms themselves instead of running the
    // simulation.
    void build_ieee(std::string_view decls = "") {
        build(fmt::format("{}entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process begin wait; end process;\nend architecture;\n",
                          kUses, decls),
              {"p"});
        // Built last, since it dereferences kernel_ and interp_, which need a finished build.
        // emplace also replaces the context of an earlier build.
        ctx_.emplace(ExecCtx{kernel_->state, *interp_, info_});
    }
    // The subprogram of IEEE package `package` whose signature text is `sig`.
    std::optional<sema::DeclId> ieee_decl(std::string_view package, std::string_view sig) {
        // A linear scan over the declarations of the whole design, returning the first match. The
        // cheap tests come first, and the owning package is looked up once the signature text
        // agrees.
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::DeclId d(i);
            const auto* s = db().decls[d].get_if<sema::SubprogramData>();
            // Implicit operators have to be passed over: an array type such as unresolved_unsigned
            // has a predefined "=" with the same signature text as the one numeric_std declares,
            // and it has no package body to compare with.
            if (!s || s->body.kind == sema::SubprogramImplKind::Predefined) continue;
            if (decl_signature_text(db(), d) != sig) continue;
            // The name is wrapped in an optional so that a declaration without an IEEE package,
            // whose lookup is empty, compares unequal instead of needing a check of its own.
            if (ieee_package_name(*interp_, d) == std::optional<std::string>(package)) return d;
        }
        // Callers have to test for this empty result; the tests that go on to use the id do so
        // with ASSERT_TRUE.
        return std::nullopt;
    }
    // The answer has three forms, so that a mistyped signature cannot pass for a subprogram
    // without a kernel: "<not declared>" when the lookup fails, "none" when the declaration exists
    // but gets no kernel, otherwise the text of the kind.
    std::string selected(std::string_view package, std::string_view sig) {
        const auto d = ieee_decl(package, sig);
        if (!d) return "<not declared>";
        const auto k = select_native(db(), package, *d);
        return k ? native_kind_text(*k) : "none";
    }

    // Declared before ctx_, which is built from it, so it is destroyed after the context.
    ProcessInfo info_;
    // Empty until build_ieee has run, because there is no kernel state or interpreter to refer to
    // before that.
    std::optional<ExecCtx> ctx_;
};

// Pins down the text format that the other tests use as a lookup key: parameter types joined by
// commas without spaces, then " return " and the result type. Operator names keep their double
// quotes.
TEST_F(Native, SignatureTexts) {
    build_ieee(R"(
  procedure proc is begin end procedure;
  constant c : integer := 1;)");
    EXPECT_TRUE(ieee_decl("numeric_std", "resize[unresolved_signed,natural return unresolved_signed]"));
    EXPECT_TRUE(ieee_decl("std_logic_1164", "\"and\"[std_ulogic,std_ulogic return ux01]"));
    // A subprogram without parameters still gets its brackets, and a procedure has no return part.
    // An object gives its bare name, so the two kinds of text stay distinguishable.
    EXPECT_EQ(decl_signature_text(db(), decl_named("proc", sema::DeclKind::Subprogram)), "proc[]");
    EXPECT_EQ(decl_signature_text(db(), decl_named("c", sema::DeclKind::Object)), "c");
}

// Checks the choice of kernel for overloads that differ in operand types alone. The expected
// strings spell out the parameters of the kind, so a kernel with the right operation but the wrong
// sign or operand order fails too.
TEST_F(Native, SelectionBySignature) {
    build_ieee();
    struct Case {
        std::string_view package, sig, kind;
    };
    // These are the type names the default language version of the fixture declares the operators
    // on. The VHDL-93 test uses the short names instead.
    constexpr std::string_view us = "unresolved_unsigned", ss = "unresolved_signed";
    const std::string add_uu = fmt::format("\"+\"[{0},{0} return {0}]", us);
    const std::string sub_su = fmt::format("\"-\"[{0},{0} return {0}]", ss);
    // The operand order is part of the signature. With the natural on the left the kind must say
    // int_left: true, which matters for "-", where swapping the operands changes the result.
    const std::string add_nu = fmt::format("\"+\"[natural,{0} return {0}]", us);
    const std::string sub_si = fmt::format("\"-\"[{0},integer return {0}]", ss);
    // For relations the position of the integer is kept as an argument index: Some(0) when it is
    // on the left, Some(1) on the right, None when both operands are vectors.
    const std::string lt_nu = fmt::format("\"<\"[natural,{} return boolean]", us);
    const std::string ge_si = fmt::format("\">=\"[{},integer return boolean]", ss);
    const std::string eq_uu = fmt::format("\"=\"[{0},{0} return boolean]", us);
    const std::string resize_u = fmt::format("resize[{0},natural return {0}]", us);
    const std::string to_int_s = fmt::format("to_integer[{} return integer]", ss);
    const std::string to_uns = fmt::format("to_unsigned[natural,natural return {}]", us);
    const std::string to_sig = fmt::format("to_signed[integer,natural return {}]", ss);
    // Operators take an integer count, which may be negative, so their kind also names the
    // operation for that case: "sll" by -1 moves one place to the right. The named functions take
    // a natural count and have no such part.
    const std::string sll = fmt::format("\"sll\"[{0},integer return {0}]", us);
    const std::string sra_s = fmt::format("\"sra\"[{0},integer return {0}]", ss);
    // Going left, "sla" on signed fills like an ordinary left shift, but a negative count has to
    // copy the sign, hence RightSign and not Right.
    const std::string sla_s = fmt::format("\"sla\"[{0},integer return {0}]", ss);
    const std::string shift_right_s = fmt::format("shift_right[{0},natural return {0}]", ss);
    const std::string rotate_right_u = fmt::format("rotate_right[{0},natural return {0}]", us);
    // This one and "*" below are declared in the package but have no kernel. They show that an
    // unsupported signature falls through to the body instead of getting a similar kernel.
    const std::string to_01 = fmt::format("to_01[{0},std_ulogic return {0}]", us);
    const std::string mul = fmt::format("\"*\"[{0},{0} return {0}]", us);
    const Case cases[] = {
        {"numeric_std", add_uu, "AddV { signed: false, sub: false }"},
        {"numeric_std", sub_su, "AddV { signed: true, sub: true }"},
        {"numeric_std", add_nu, "AddI { signed: false, sub: false, int_left: true }"},
        {"numeric_std", sub_si, "AddI { signed: true, sub: true, int_left: false }"},
        {"numeric_std", lt_nu, "Compare { rel: Lt, signed: false, int: Some(0) }"},
        {"numeric_std", ge_si, "Compare { rel: Ge, signed: true, int: Some(1) }"},
        {"numeric_std", eq_uu, "Compare { rel: Eq, signed: false, int: None }"},
        {"numeric_std", resize_u, "ResizeU"},
        {"numeric_std", to_int_s, "ToIntegerS"},
        {"numeric_std", to_uns, "ToUnsigned"},
        {"numeric_std", to_sig, "ToSigned"},
        {"numeric_std", sll, "Shift { op: Left, of: unsigned, negative: Right }"},
        {"numeric_std", sra_s, "Shift { op: RightSign, of: signed, negative: Left }"},
        {"numeric_std", sla_s, "Shift { op: Left, of: signed, negative: RightSign }"},
        {"numeric_std", shift_right_s, "Shift { op: RightSign, of: signed }"},
        {"numeric_std", rotate_right_u, "Shift { op: RotateRight, of: unsigned }"},
        {"numeric_std", to_01, "none"},
        {"numeric_std", mul, "none"},
        {"std_logic_1164", "\"and\"[std_ulogic,std_ulogic return ux01]", "Logic(And)"},
        {"std_logic_1164", "\"xnor\"[std_ulogic_vector,std_ulogic_vector return std_ulogic_vector]",
         "LogicV(Xnor)"},
        {"std_logic_1164", "\"nor\"[std_ulogic_vector return std_ulogic]", "ReduceV(Nor)"},
        {"std_logic_1164", "\"and\"[std_ulogic_vector,std_ulogic return std_ulogic_vector]", "none"},
        {"std_logic_1164", "\"and\"[std_ulogic,std_ulogic_vector return std_ulogic_vector]", "none"},
        {"std_logic_1164", "\"sll\"[std_ulogic_vector,integer return std_ulogic_vector]",
         "Shift { op: Left, of: vector, negative: Right }"},
        {"std_logic_1164", "\"ror\"[std_ulogic_vector,integer return std_ulogic_vector]",
         "Shift { op: RotateRight, of: vector, negative: RotateLeft }"},
        {"std_logic_1164", "\"not\"[std_ulogic return ux01]", "Not"},
        {"std_logic_1164", "\"not\"[std_ulogic_vector return std_ulogic_vector]", "NotV"},
        {"std_logic_1164", "to_x01[std_ulogic return x01]", "Convert(X01)"},
        {"std_logic_1164", "to_x01z[std_ulogic_vector return std_ulogic_vector]", "ConvertV(X01Z)"},
        {"std_logic_1164", "to_ux01[std_ulogic return ux01]", "Convert(UX01)"},
        {"std_logic_1164", "to_x01[bit_vector return std_ulogic_vector]", "none"},
        {"std_logic_1164", "rising_edge[std_ulogic return boolean]", "RisingEdge"},
        {"std_logic_1164", "falling_edge[std_ulogic return boolean]", "FallingEdge"},
        {"math_real", "log[real return real]", "Real(Ln)"},
        {"math_real", "log[real,real return real]", "Real(LogBase)"},
        {"math_real", "arctan[real,real return real]", "Real(Arctan2)"},
        {"math_real", "\"**\"[real,real return real]", "Real(Pow)"},
        {"math_real", "\"**\"[integer,real return real]", "Real(PowInt)"},
        {"math_real", "sqrt[real return real]", "Real(Sqrt)"},
        {"math_real", "arctanh[real return real]", "Real(Arctanh)"},
        {"math_real", "sign[real return real]", "none"},
        {"math_real", "realmax[real,real return real]", "none"},
        {"math_real", "\"mod\"[real,real return real]", "none"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The streamed
    // signature tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(selected(c.package, c.sig), c.kind) << c.package << "." << c.sig;
}

// The VHDL-93 packages declare their operators on SIGNED, UNSIGNED and STD_LOGIC_VECTOR.
TEST_F(Native, SelectionOfTheVhdl93Packages) {
    // Has to come before build_ieee, which analyses the design under the version set at that time.
    use_version(sema::VhdlVersion::Vhdl1993);
    build_ieee();
    // The signature text shows the type names as this version declares them, while the selected
    // kind must equal the one that the unresolved_ names give in the test above.
    EXPECT_EQ(selected("numeric_std", "\"+\"[unsigned,unsigned return unsigned]"),
              "AddV { signed: false, sub: false }");
    EXPECT_EQ(selected("std_logic_1164",
                       "\"and\"[std_logic_vector,std_logic_vector return std_logic_vector]"),
              "LogicV(And)");
}

// A package called numeric_std outside library IEEE is no IEEE package.
TEST_F(Native, OnlyLibraryIeeeIsRecognised) {
    // Analysed before the design is built, so that both packages called numeric_std are in the
    // database when the loop below walks it.
    analyse(R"(package numeric_std is
  function to_integer (x : integer) return integer;
end package;
package body numeric_std is
  function to_integer (x : integer) return integer is begin return x; end function;
end package body;)");
    build_ieee();
    const sema::Symbol name = *sema::find_name(db(), "to_integer");
    // Counted separately so that the loop cannot pass by finding nothing: the checks after it
    // require a match both inside and outside library IEEE.
    int ieee = 0, work = 0;
    for (uint32_t i = 0; i < db().decls.size(); ++i) {
        const sema::DeclId d(i);
        // to_integer is overloaded, so the loop visits each declaration of that name instead of
        // stopping at the first. Declarations that are no subprograms are skipped.
        if (db().decls[d].name != name || !db().decls[d].get_if<sema::SubprogramData>()) continue;
        const bool in_ieee = db().text(*library_of_decl(*interp_, d)) == "ieee";
        (in_ieee ? ieee : work) += 1;
        // The kind sits in the low byte of the word and its parameters in the rest, so the word is
        // masked before it is compared with kNativeNone. The expectation works both ways: a kernel
        // inside ieee, none outside.
        EXPECT_EQ((native_kind(*interp_, d) & 0xFF) != kNativeNone, in_ieee)
            << decl_signature_text(db(), d);
    }
    EXPECT_GT(ieee, 0);
    EXPECT_GT(work, 0);
}

// The log switch is looked up at each selection; the switch that turns natives off is the one
// of the thread that asks.
TEST_F(Native, WhenTheSwitchesAreRead) {
    build_ieee();
    const auto rising = ieee_decl("std_logic_1164", "rising_edge[std_ulogic return boolean]");
    const auto falling = ieee_decl("std_logic_1164", "falling_edge[std_ulogic return boolean]");
    ASSERT_TRUE(rising && falling);
    // Kept so that the test can put the thread's switches back after turning the log on.
    const EngineSwitches saved = engine_switches();
    ::testing::internal::CaptureStderr();
    (void)select_native(db(), "std_logic_1164", *rising);
    // The same call is made before and after the switch changes. Silence here followed by two
    // lines below shows that the setting is not remembered from an earlier selection.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EngineSwitches log = saved;
    log.native_log = true;
    set_engine_switches(log);
    ::testing::internal::CaptureStderr();
    (void)select_native(db(), "std_logic_1164", *rising);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[native] std_logic_1164.rising_edge[std_ulogic return boolean]\n"
              "[native]   -> Some(RisingEdge)\n");
    // Without this the log would stay on for whatever runs later on this thread.
    set_engine_switches(saved);

    // The environment is not read: only the switches installed on the thread count.
    setenv("VEXA_NO_NATIVE", "1", 1);
    // Starts as the opposite of the expected answer, as `after` does below, so an assignment that
    // never happened would show up as a failure.
    bool before = true;
    // A new thread has had no switches installed by this test, so its answer depends on the
    // defaults. The join also keeps unsetenv from running while that thread may still be reading.
    std::thread([&] { before = no_native_setting(); }).join();
    unsetenv("VEXA_NO_NATIVE");
    bool after = false;
    uint32_t kind = 0;
    std::thread([&] {
        // Set inside the thread, so the switches of the test's own thread stay as they are and
        // need no restoring.
        EngineSwitches off;
        off.no_native = true;
        set_engine_switches(off);
        after = no_native_setting();
        // falling_edge is asked about here for the first time in this test; the selections above
        // were of rising_edge. The interpreter is shared with the main thread, which waits in join
        // meanwhile.
        kind = native_kind(*interp_, *falling);
    }).join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(kind & 0xFF, kNativeNone);
}

TEST_F(Native, NameTables) {
    // The word comes with the delimiter that ended it, and the delimiter has to survive the
    // translation. A longer identifier such as unsigned_x must not be changed just because it
    // begins with a known name.
    EXPECT_EQ(canonical_type_word("signed,"), "unresolved_signed,");
    EXPECT_EQ(canonical_type_word("std_logic_vector]"), "std_ulogic_vector]");
    EXPECT_EQ(canonical_type_word("unsigned_x "), "unsigned_x ");
    EXPECT_EQ(logic_op_from_name("\"xnor\""), LogicOp::Xnor);
    // The quotes are part of an operator's name, so a plain function called xnor is not taken for
    // the operator.
    EXPECT_EQ(logic_op_from_name("xnor"), std::nullopt);
    EXPECT_EQ(logic_op_from_name("\"sll\""), std::nullopt);
    // The flag says whether there is a second argument. It separates the two overloads of log, and
    // a combination that does not exist, such as sqrt with two arguments, gives nothing.
    EXPECT_EQ(real_fn_from_name("log", false), RealFn::Ln);
    EXPECT_EQ(real_fn_from_name("log", true), RealFn::LogBase);
    EXPECT_EQ(real_fn_from_name("sqrt", true), std::nullopt);
    EXPECT_EQ(real_fn_from_name("\"**\"", false), std::nullopt);
    // Kinds are cached as plain words, so packing and unpacking must lose nothing. The parameters
    // used here differ from their neighbours, so two swapped fields would be noticed.
    const NativeKind k{NativeKind::AddI, 1, 0, 1};
    EXPECT_EQ(NativeKind::from_word(k.word()), k);
}

// ---------------------------------------------------------------------------------------------
// Kernels on their own

std::vector<uint8_t> bits(std::string_view s) {
    // The index of a letter in the string is its std_ulogic position, so "1X" becomes 3, 1. The
    // letters must be upper case: one that is not found would be narrowed from npos to 255, which
    // is no valid element.
    std::vector<uint8_t> out;
    for (char c : s) out.push_back(static_cast<uint8_t>(std::string_view("UX01ZWLH-").find(c)));
    return out;
}

// Writes the bounds in front of the elements, as in "3downto0:1110", so that one string comparison
// covers range, direction and contents.
std::string bits_text(const Value& v) {
    std::string out;
    for (uint8_t b : v.array().elems.bytes) out += "UX01ZWLH-"[b];
    return fmt::format("{}{}{}:{}", v.array().left, v.array().dir == Dir::To ? "to" : "downto",
                       v.array().right(), out);
}

TEST_F(Native, KernelEdgeCases) {
    build_ieee();
    // Gives the kernels a frame to be called with, since these calls come from no running process
    // or subprogram.
    Frame f = scratch_frame(*interp_, Rc<DeclScope>::make());
    // Operands run from 0 upwards. A result that reads "3downto0" therefore shows that the kernel
    // sets its own bounds and does not copy those of the operand.
    const auto vec = [](std::string_view s) { return array_from_bytes(bits(s), 0, Dir::To); };
    const auto call = [&](NativeKind k, std::vector<Value> args) {
        // The return type passed is the same for each kind, so these cases check elements and
        // bounds, not the type of the result.
        return call_native(*ctx_, k, args, sema::kUniversalInteger, f);
    };
    // An empty optional means that the kernel leaves the call to the VHDL body. Booleans and
    // single std_ulogic values print as positions, so TRUE is "1" and the element '1' is "3".
    const auto text = [](const std::optional<Value>& v) {
        return v ? (v->is_array() ? bits_text(*v) : std::to_string(v->int_value())) : "declined";
    };
    const NativeKind resize_s{NativeKind::ResizeS}, resize_u{NativeKind::ResizeU};
    // Growing a signed vector repeats its leftmost element: "1010" to six elements gives "111010".
    // Shrinking keeps the sign and the lowest elements, so two elements are the '1' in front and
    // the '0' at the end.
    EXPECT_EQ(text(call(resize_s, {vec("1010"), Value::of_int(6)})), "5downto0:111010");
    EXPECT_EQ(text(call(resize_s, {vec("1010"), Value::of_int(2)})), "1downto0:10");
    EXPECT_EQ(text(call(resize_u, {vec("1010"), Value::of_int(2)})), "1downto0:10");
    EXPECT_EQ(text(call(resize_u, {vec("1010"), Value::of_int(6)})), "5downto0:001010");
    // RESIZE moves elements without reading them as numbers, so an 'X' is carried over instead of
    // making the kernel decline.
    EXPECT_EQ(text(call(resize_u, {vec("X1"), Value::of_int(3)})), "2downto0:0X1");
    const NativeKind add_u{NativeKind::AddV, 0, 0}, sub_ui{NativeKind::AddI, 0, 1, 0};
    // The result is as long as the longer operand and wraps: 15 + 1 = 16 needs a fifth bit, which
    // is dropped.
    EXPECT_EQ(text(call(add_u, {vec("1111"), vec("01")})), "3downto0:0000");
    // 3 - 5 = -2, which in four bits is 14, or "1110".
    EXPECT_EQ(text(call(sub_ui, {vec("0011"), Value::of_int(5)})), "3downto0:1110");
    // 16 does not fit the four elements of the vector operand, so the kernel hands the call over
    // instead of cutting the integer down.
    EXPECT_EQ(text(call(sub_ui, {vec("0011"), Value::of_int(16)})), "declined");
    const NativeKind to_u{NativeKind::ToUnsigned}, to_s{NativeKind::ToSigned};
    // 16 is the first value too large for four unsigned bits, and 15 on the next line is the last
    // that fits. The signed case after it takes -8, the lowest four-bit value.
    EXPECT_EQ(text(call(to_u, {Value::of_int(16), Value::of_int(4)})), "declined");
    EXPECT_EQ(text(call(to_u, {Value::of_int(15), Value::of_int(4)})), "3downto0:1111");
    EXPECT_EQ(text(call(to_s, {Value::of_int(-8), Value::of_int(4)})), "3downto0:1000");
    EXPECT_EQ(text(call(to_s, {Value::of_int(0), Value::of_int(0)})), "declined");
    // Past 120 elements: the same kernels, no packing.
    EXPECT_EQ(text(call(to_s, {Value::of_int(-3), Value::of_int(130)})),
              "129downto0:" + std::string(128, '1') + "01");
    // Adding one to 200 ones sends a carry through the full length, past the packing limit, and
    // the carry out of the top is dropped.
    EXPECT_EQ(text(call(add_u, {vec(std::string(200, '1')), vec("1")})),
              "199downto0:" + std::string(200, '0'));
    // For a comparison the first parameter says whether one operand is an integer, the second
    // which argument that is, and the third the relation. The argument lists below have to follow
    // that order.
    const NativeKind lt_iu{NativeKind::CompareU, 1, 0, uint8_t(Rel::Lt)};
    const NativeKind eq_si{NativeKind::CompareS, 1, 1, uint8_t(Rel::Eq)};
    const NativeKind eq_uu{NativeKind::CompareU, 0, 0, uint8_t(Rel::Eq)};
    EXPECT_EQ(text(call(lt_iu, {Value::of_int(3), vec("0100")})), "1");
    EXPECT_EQ(text(call(eq_si, {vec("11"), Value::of_int(-1)})), "1");
    // Unequal lengths are compared by value: "0011" and "11" are both 3. One metavalue in either
    // operand is enough for the kernel to decline.
    EXPECT_EQ(text(call(eq_uu, {vec("0011"), vec("11")})), "1");
    EXPECT_EQ(text(call(eq_uu, {vec("0011"), vec("1X")})), "declined");
    // A signed vector of one element is left to the body, although its lone element would be the
    // sign.
    EXPECT_EQ(text(call(NativeKind{NativeKind::ToIntegerS}, {vec("1")})), "declined");
    // Reducing an empty vector gives the neutral element of the operation: '1' for "and", '0' for
    // "xor".
    EXPECT_EQ(text(call(NativeKind{NativeKind::ReduceV, uint8_t(LogicOp::And)}, {vec("")})),
              std::to_string(L1));
    EXPECT_EQ(text(call(NativeKind{NativeKind::ReduceV, uint8_t(LogicOp::Xor)}, {vec("")})),
              std::to_string(L0));
    // Two empty operands give an empty result with the null range 1 to 0, while operands of
    // unequal length are declined.
    EXPECT_EQ(text(call(NativeKind{NativeKind::LogicV, 0}, {vec(""), vec("")})), "1to0:");
    EXPECT_EQ(text(call(NativeKind{NativeKind::LogicV, 0}, {vec("1"), vec("10")})), "declined");
    // Packing: 120 elements pack, 121 do not.
    EXPECT_TRUE(pack_logic_bits(std::vector<uint8_t>(120, H), true));
    EXPECT_FALSE(pack_logic_bits(std::vector<uint8_t>(121, L0), false));
    EXPECT_EQ(pack_logic_bits(bits("HL"), false)->value, 2);
    // Eight elements go at a time: every length around the chunks, each element position
    // checked against the bit it stands for, weak letters as strong ones, a metavalue anywhere.
    for (uint64_t n : {1, 7, 8, 9, 15, 16, 31, 32, 33, 63, 64, 65, 119, 120}) {
        // A fixed mix of ones and zeros across 128 bits, so that a swapped or lost element changes
        // the value and a failure can be repeated.
        const unsigned __int128 pattern =
            (static_cast<unsigned __int128>(0x9e3779b97f4a7c15u) << 64) | 0xd1b54a32d192ed03u;
        // Keeps the low n bits. With n at most 120 the shift stays below the width of the type and
        // the result is never negative, which suits the unsigned packing below.
        const auto x =
            static_cast<__int128>(pattern & ((static_cast<unsigned __int128>(1) << n) - 1));
        const Value v = int_to_logic_vector(x, n);
        const std::vector<uint8_t>& b = v.array().elems.bytes;
        // Fatal on a mismatch, because the loops below index up to n.
        ASSERT_EQ(b.size(), n);
        // Element 0 is the most significant bit: with n = 8 it is compared with bit 7, and element
        // 7 with bit 0.
        for (uint64_t j = 0; j < n; ++j)
            ASSERT_EQ(b[j], ((x >> (n - 1 - j)) & 1) ? L1 : L0) << n << " bits, element " << j;
        ASSERT_EQ(pack_logic_bits(b, false)->value, x) << n;
        std::vector<uint8_t> weak(b);
        // 'H' replaces '1' and 'L' replaces '0', so the packed value must come out unchanged.
        for (uint8_t& e : weak) e = e == L1 ? H : L;
        EXPECT_EQ(pack_logic_bits(weak, false)->value, x) << n;
        // First, middle and last position, so that the metavalue falls at both ends of the vector
        // as well as inside it. For n = 1 the three coincide.
        for (uint64_t j : {uint64_t{0}, n / 2, n - 1}) {
            // Copied afresh each time, so the vector holds exactly one metavalue.
            std::vector<uint8_t> meta(b);
            meta[j] = X;
            EXPECT_FALSE(pack_logic_bits(meta, false)) << n << " bits, X at " << j;
        }
    }

    // An empty `want` means that the kernel must decline. y is passed on for one-argument
    // functions too, where the rows leave it at 0.
    struct RealCase {
        RealFn fn;
        double x, y;
        std::optional<double> want;
    };
    // Halves round away from zero: 2.5 to 3 and -2.5 to -3. Exp and Pow have kinds but are
    // expected to decline here, as is the root of a negative number. The comparison treats -0.0
    // and 0.0 as equal, so the sign of zero is checked in the body comparison further down.
    const RealCase reals[] = {
        {RealFn::Sqrt, -1, 0, std::nullopt}, {RealFn::Sqrt, 2.25, 0, 1.5},
        {RealFn::Round, -2.5, 0, -3.0},      {RealFn::Round, 2.5, 0, 3.0},
        {RealFn::Ceil, -0.5, 0, -0.0},       {RealFn::Trunc, -1.5, 0, -1.0},
        {RealFn::Exp, 1.0, 0, std::nullopt}, {RealFn::Pow, 2.0, 3.0, std::nullopt},
    };
    for (const RealCase& c : reals)
        EXPECT_EQ(call_math_real(c.fn, c.x, true, c.y), c.want) << int(c.fn) << " " << c.x;
}

// ---------------------------------------------------------------------------------------------
// Every kernel against the VHDL body it replaces: where the kernel gives a value, the body gives
// the same value with the same bounds and reports nothing.

class Inputs {
public:
    // A fixed seed gives the same sequence of inputs on each run with the same standard library,
    // so a failing case comes back.
    explicit Inputs(uint64_t seed) : rng_(seed) {}

    // A vector of `n` elements: '0' and '1', some 'L' and 'H', and now and then a metavalue.
    Value vector(uint64_t n) {
        std::vector<uint8_t> out(n);
        // Decided once for the vector, not per element, so many vectors stay purely '0' and '1'
        // and the kernels get enough inputs they can take.
        const bool weak = pick(4) == 0, meta = pick(5) == 0;
        for (uint8_t& b : out) {
            b = static_cast<uint8_t>(L0 + pick(2));
            // Adding 4 turns '0' (2) into 'L' (6) and '1' (3) into 'H' (7).
            if (weak && pick(3) == 0) b = static_cast<uint8_t>(b + 4);
        }
        // The draw covers the nine values, so it may also land on '0' or '1'. A caller cannot
        // conclude from the draw that a metavalue is present.
        if (meta && n > 0) out[pick(n)] = static_cast<uint8_t>(pick(9));
        // Sign extremes: 100..0 and 011..1 and all ones.
        if (n > 0 && pick(8) == 0) {
            // Form 0 is a one followed by zeros, form 1 a zero followed by ones, form 2 ones
            // throughout. This overwrites the weak letters and the metavalue chosen above.
            const uint64_t form = pick(3);
            for (uint64_t i = 0; i < n; ++i)
                out[i] = form == 2 ? L1 : ((i == 0) == (form == 0) ? L1 : L0);
        }
        // Index ranges within NATURAL, either direction, not always ending at 0.
        const int64_t base = static_cast<int64_t>(pick(3));
        // With n elements from base the left bound is base + n - 1: four elements at base 2 are 5
        // downto 2. For n = 0 the left bound is base - 1, which gives a null range.
        if (pick(2)) return array_from_bytes(std::move(out), base + int64_t(n) - 1, Dir::Downto);
        return array_from_bytes(std::move(out), base, Dir::To);
    }
    uint64_t length() {
        // Gathered around the sizes where a kernel may change its method: empty, 32 and 64 bits,
        // and the limit of 120 elements for packing.
        constexpr uint64_t lengths[] = {0, 1, 2, 3, 8, 31, 32, 63, 64, 65, 119, 120, 121};
        return lengths[pick(std::size(lengths))];
    }
    uint8_t logic() { return static_cast<uint8_t>(pick(9)); }
    // An INTEGER (32 bits) of about `bits_wanted` bits.
    int64_t integer(uint64_t bits_wanted) {
        const int64_t extremes[] = {0, 1, -1, INT32_MAX, INT32_MIN, 255, -256};
        if (pick(6) == 0) return extremes[pick(std::size(extremes))];
        // Callers compute the width as n + pick(3) - 1 in unsigned arithmetic, which wraps to a
        // huge number when n and the draw are both 0. The clamp turns that into 30 and keeps the
        // result inside INTEGER.
        const uint64_t n = std::min<uint64_t>(std::max<uint64_t>(bits_wanted, 1), 30);
        const int64_t span = int64_t(1) << n;
        // Uniform from -span to span - 1: for 4 bits, -16 to 15. Negative values also reach
        // formals of subtype natural.
        return static_cast<int64_t>(pick(uint64_t(span) * 2)) - span;
    }
    double real() {
        // Both zeros for the sign of the result, halves for the rounding rule, a tiny value that
        // CEIL must lift to 1, and one just under 2 to the 52nd, where doubles still step by a
        // half.
        const double special[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.5, -2.5, 1e-300, 4.5e15};
        if (pick(4) == 0) return special[pick(std::size(special))];
        std::uniform_real_distribution<double> d(-20.0, 20.0);
        return d(rng_);
    }
    // Uniform from 0 to n - 1. n must be at least 1, since 0 would wrap to the full 64-bit range.
    uint64_t pick(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng_); }

private:
    std::mt19937_64 rng_;
};

TEST_F(Native, EveryKernelMatchesTheBodyItReplaces) {
    build_ieee();
    Frame f = scratch_frame(*interp_, Rc<DeclScope>::make());
    constexpr std::string_view us = "unresolved_unsigned", ss = "unresolved_signed";
    constexpr std::string_view suv = "std_ulogic_vector";
    // Names the shape of the argument list, which the switch below turns into random values. A new
    // signature in the table needs the shape that matches its parameters.
    enum class Args { Logic2, Vec2Same, Vec1, Logic1, VecInt, IntInt, IntVec, Vec2, Real1 };
    struct Fn {
        std::string_view package;
        std::string sig;
        Args args;
    };
    std::vector<Fn> fns;
    // Each operator comes in three forms: on two elements, on two vectors of equal length, and as
    // a reduction of one vector.
    for (std::string_view op : {"and", "or", "xor", "nand", "nor", "xnor"}) {
        fns.push_back({"std_logic_1164", fmt::format("\"{}\"[std_ulogic,std_ulogic return ux01]", op),
                       Args::Logic2});
        fns.push_back({"std_logic_1164", fmt::format("\"{0}\"[{1},{1} return {1}]", op, suv),
                       Args::Vec2Same});
        fns.push_back({"std_logic_1164", fmt::format("\"{}\"[{} return std_ulogic]", op, suv),
                       Args::Vec1});
    }
    fns.push_back({"std_logic_1164", "\"not\"[std_ulogic return ux01]", Args::Logic1});
    fns.push_back({"std_logic_1164", fmt::format("\"not\"[{0} return {0}]", suv), Args::Vec1});
    for (std::string_view subset : {"x01", "x01z", "ux01"}) {
        fns.push_back({"std_logic_1164", fmt::format("to_{0}[std_ulogic return {0}]", subset),
                       Args::Logic1});
        fns.push_back({"std_logic_1164", fmt::format("to_{0}[{1} return {1}]", subset, suv),
                       Args::Vec1});
    }
    // Here the return subtype tells the overloads apart as well: natural for unsigned, integer for
    // signed.
    fns.push_back({"numeric_std", fmt::format("to_integer[{} return natural]", us), Args::Vec1});
    fns.push_back({"numeric_std", fmt::format("to_integer[{} return integer]", ss), Args::Vec1});
    fns.push_back({"numeric_std", fmt::format("to_unsigned[natural,natural return {}]", us),
                   Args::IntInt});
    fns.push_back({"numeric_std", fmt::format("to_signed[integer,natural return {}]", ss),
                   Args::IntInt});
    for (std::string_view t : {us, ss}) {
        fns.push_back({"numeric_std", fmt::format("resize[{0},natural return {0}]", t),
                       Args::VecInt});
        // The integer partner of an unsigned vector is declared natural, that of a signed one
        // integer. A wrong word here would make the lookup fail.
        const std::string_view i = t == us ? "natural" : "integer";
        for (std::string_view op : {"+", "-"}) {
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{1},{1} return {1}]", op, t),
                           Args::Vec2});
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{1},{2} return {1}]", op, t, i),
                           Args::VecInt});
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{2},{1} return {1}]", op, t, i),
                           Args::IntVec});
        }
        for (std::string_view op : {"=", "/=", "<", "<=", ">", ">="}) {
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{1},{1} return boolean]", op, t),
                           Args::Vec2});
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{1},{2} return boolean]", op, t, i),
                           Args::VecInt});
            fns.push_back({"numeric_std", fmt::format("\"{0}\"[{2},{1} return boolean]", op, t, i),
                           Args::IntVec});
        }
    }
    // The math_real functions whose native results are the body's to the last bit.
    for (std::string_view fn : {"ceil", "floor", "round", "trunc", "sqrt"})
        fns.push_back({"math_real", fmt::format("{}[real return real]", fn), Args::Real1});

    // One generator for the whole table, so adding or moving an entry changes the inputs of the
    // entries after it.
    Inputs in(41);
    uint64_t compared = 0;
    for (const Fn& fn : fns) {
        const std::optional<sema::DeclId> d = ieee_decl(fn.package, fn.sig);
        ASSERT_TRUE(d) << fn.sig;
        const std::optional<NativeKind> kind = select_native(db(), fn.package, *d);
        ASSERT_TRUE(kind) << fn.sig;
        // The body runs whenever the cached kind says none.
        auto& kinds = interp_->call_caches.native_kinds;
        // The cache is indexed by declaration id, and the slots added here stay unknown. Setting
        // one slot to none therefore forces this function alone into its body; other functions
        // keep their own choice.
        if (kinds.size() <= d->value) kinds.resize(d->value + 1, kNativeUnknown);
        kinds[d->value] = uint32_t(kNativeNone);
        const sema::TypeId ret = *db().decls[*d].as<sema::SubprogramData>().return_type;
        // 81 is 9 times 9, so the two-element operators meet each pair of values once, and the
        // one-element functions meet each value nine times.
        const int rounds = fn.args == Args::Logic2 || fn.args == Args::Logic1 ? 81 : 60;
        uint64_t natively = 0;
        for (int r = 0; r < rounds; ++r) {
            std::vector<Value> args;
            const uint64_t n = in.length();
            switch (fn.args) {
                case Args::Logic2:
                    // The round number is split into two base-9 digits: round 30 gives 3 and 3,
                    // which is '1' with '1'.
                    args = {Value::of_int(r / 9), Value::of_int(r % 9)};
                    break;
                case Args::Logic1: args = {Value::of_int(r % 9)}; break;
                case Args::Vec1: args = {in.vector(n)}; break;
                // One time in eight the second length is drawn separately, so operators that want
                // equal lengths also see unequal ones.
                case Args::Vec2Same: args = {in.vector(n), in.vector(in.pick(8) ? n : in.length())}; break;
                case Args::Vec2: args = {in.vector(n), in.vector(in.pick(3) ? n : in.length())}; break;
                case Args::VecInt:
                    // The second argument of resize is a length, so it comes from the list of
                    // lengths. For the other functions it is a number about as wide as the vector,
                    // sometimes just too wide to fit.
                    if (fn.sig.starts_with("resize"))
                        args = {in.vector(n), Value::of_int(int64_t(in.length()))};
                    else
                        args = {in.vector(n), Value::of_int(in.integer(n + in.pick(3) - 1))};
                    break;
                case Args::IntVec:
                    args = {Value::of_int(in.integer(n + in.pick(3) - 1)), in.vector(n)};
                    break;
                case Args::IntInt: {
                    // The size is drawn first so that the value can be made to just fit or just
                    // miss it.
                    const uint64_t size = in.length();
                    args = {Value::of_int(in.integer(size + in.pick(3) - 1)),
                            Value::of_int(int64_t(size))};
                    break;
                }
                case Args::Real1: args = {Value::of_real(in.real())}; break;
            }
            // Called directly with the selected kind, so the cache entry set to none above does
            // not affect it.
            const std::optional<Value> native = call_native(*ctx_, *kind, args, ret, f);
            // Declining is allowed at any time, and there is then nothing to compare. The count of
            // native results after the loop catches a kernel that does it on each input.
            if (!native) continue;
            ++natively;
            const size_t reports = kernel_->state.reports.size();
            // The call gets a copy, since `args` is still needed for the failure text.
            ArgValues body_args(args.begin(), args.end());
            EvalResult body = call_function(*ctx_, *d, body_args, f.decl_scope, f, ret);
            const std::string what = fmt::format("{} on {}", fn.sig, fmt::join(
                [&] {
                    std::vector<std::string> t;
                    for (const Value& a : args) t.push_back(debug_text(a));
                    return t;
                }(), ", "));
            // Fatal, because the comparisons below read the body's value.
            ASSERT_TRUE(body.has_value()) << what << ": " << body.error();
            EXPECT_EQ(kernel_->state.reports.size(), reports) << what;
            ++compared;
            if (native->is_real()) {
                // Bit for bit: a zero keeps its sign.
                ASSERT_TRUE(body->is_real()) << what;
                // Comparing the bit patterns tells -0.0 from 0.0, which == on doubles would not.
                EXPECT_EQ(std::bit_cast<uint64_t>(native->real_value()),
                          std::bit_cast<uint64_t>(body->real_value()))
                    << what << ": " << native->real_value() << " vs " << body->real_value();
                continue;
            }
            EXPECT_TRUE(value_eq(*native, *body))
                << what << ": " << debug_text(*native) << " vs " << debug_text(*body);
            if (native->is_array() && body->is_array()) {
                // Bounds are compared apart from the value. Left bound and direction are enough,
                // since with equal length they settle the right bound.
                EXPECT_EQ(native->array().left, body->array().left) << what;
                EXPECT_EQ(native->array().dir, body->array().dir) << what;
            }
        }
        // Every kernel takes some of its inputs.
        EXPECT_GT(natively, 0u) << fn.sig;
    }
    // Guards against a change in the generator that would leave most calls declined and the test
    // passing on very few comparisons.
    EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// An integer actual that fits the vector but not the formal's subtype: the kernel declines and
// the body's parameter check reports it, whatever the kernel would have computed.
TEST_F(Native, IntegerActualsOutsideTheFormalsSubtype) {
    build_ieee();
    Frame f = scratch_frame(*interp_, Rc<DeclScope>::make());
    constexpr std::string_view us = "unresolved_unsigned", ss = "unresolved_signed";
    // Forty elements of '0', read as unsigned or signed depending on the function called. The
    // length leaves room for integers beyond 32 bits, so a refusal must come from the subtype and
    // not from the width.
    const Value wide_u = array_from_bytes(std::vector<uint8_t>(40, 2), 39, Dir::Downto);
    const Value int_max = Value::of_int(2147483647), int_min = Value::of_int(-2147483648LL);
    // The magnitude needs 33 bits. Its low 32 bits alone are 591751049, a valid natural, so code
    // that narrowed the argument before checking it would accept it.
    const Value above = Value::of_int(4886718345LL), below = Value::of_int(-4886718345LL);
    struct Case {
        std::string_view package;
        std::string sig;
        std::vector<Value> args;
        std::string_view subtype;  // empty: in range, the kernel takes it
    };
    // The size argument for the conversions, matching the length of wide_u, so the value alone is
    // out of range in the rows that name a subtype.
    const Value size40 = Value::of_int(40);
    // The rows pair values outside the formal's subtype with the bounds themselves, for instance
    // 2147483648 against 2147483647 for natural. The integer appears on the left as well as on the
    // right, because the kernels handle both orders.
    const std::vector<Case> cases = {
        {"numeric_std", fmt::format("to_unsigned[natural,natural return {}]", us), {above, size40}, "NATURAL"},
        {"numeric_std", fmt::format("to_unsigned[natural,natural return {}]", us), {Value::of_int(2147483648LL), size40}, "NATURAL"},
        {"numeric_std", fmt::format("to_unsigned[natural,natural return {}]", us), {int_max, size40}, ""},
        {"numeric_std", fmt::format("to_signed[integer,natural return {}]", ss), {above, size40}, "INTEGER"},
        {"numeric_std", fmt::format("to_signed[integer,natural return {}]", ss), {below, size40}, "INTEGER"},
        {"numeric_std", fmt::format("to_signed[integer,natural return {}]", ss), {int_min, size40}, ""},
        {"numeric_std", fmt::format("\"+\"[{0},natural return {0}]", us), {wide_u, above}, "NATURAL"},
        {"numeric_std", fmt::format("\"-\"[natural,{0} return {0}]", us), {above, wide_u}, "NATURAL"},
        {"numeric_std", fmt::format("\"+\"[{0},natural return {0}]", us), {wide_u, int_max}, ""},
        {"numeric_std", fmt::format("\"-\"[{0},integer return {0}]", ss), {wide_u, below}, "INTEGER"},
        {"numeric_std", fmt::format("\"+\"[integer,{0} return {0}]", ss), {above, wide_u}, "INTEGER"},
        {"numeric_std", fmt::format("\"=\"[{0},natural return boolean]", us), {wide_u, above}, "NATURAL"},
        {"numeric_std", fmt::format("\"<\"[natural,{0} return boolean]", us), {above, wide_u}, "NATURAL"},
        {"numeric_std", fmt::format("\">=\"[{0},integer return boolean]", ss), {wide_u, below}, "INTEGER"},
        {"numeric_std", fmt::format("\"/=\"[integer,{0} return boolean]", ss), {int_min, wide_u}, ""},
    };
    for (const Case& c : cases) {
        const std::optional<sema::DeclId> d = ieee_decl(c.package, c.sig);
        ASSERT_TRUE(d) << c.sig;
        const std::optional<NativeKind> kind = select_native(db(), c.package, *d);
        ASSERT_TRUE(kind) << c.sig;
        const sema::TypeId ret = *db().decls[*d].as<sema::SubprogramData>().return_type;
        const std::string what = fmt::format("{} on {}", c.sig, debug_text(c.args[0]));
        const std::optional<Value> native = call_native(*ctx_, *kind, c.args, ret, f);
        // An empty subtype demands a native result and a named one demands none, so the kernel may
        // neither accept too much nor decline a value at the bound.
        EXPECT_EQ(native.has_value(), c.subtype.empty()) << what;
        if (c.subtype.empty()) continue;
        // The route the interpreter takes: the kernel first, the body when it declines.
        ArgValues args(c.args.begin(), c.args.end());
        // The cached kind is not set to none here, unlike in the comparison tests, so this call
        // follows the normal path and relies on the kernel declining again.
        EvalResult body = call_function(*ctx_, *d, args, f.decl_scope, f, ret);
        // A success is recorded and skipped rather than fatal, because error() below needs a
        // failed result and the remaining rows should still run.
        if (body.has_value()) {
            ADD_FAILURE() << what << ": the body took it";
            continue;
        }
        // Looks for part of the text, so the message may say more as long as it names the right
        // subtype.
        EXPECT_NE(body.error().find(fmt::format("out of the range of subtype {}", c.subtype)), std::string::npos)
            << what << ": " << body.error();
    }
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// The byte kernels of "+", "-", the relations, RESIZE and TO_UNSIGNED/TO_SIGNED against the
// package bodies over widths 1 to 300, every element value and both signednesses. Where an
// operand holds a metavalue the kernel declines and the body's rule holds: a sum of all 'X', a
// relation FALSE ("/=" TRUE) with its "metavalue detected" warning.
TEST_F(Native, ByteKernelsMatchTheBodiesAtEveryWidth) {
    build_ieee();
    Frame f = scratch_frame(*interp_, Rc<DeclScope>::make());
    std::mt19937_64 rng(102);
    const auto pick = [&](uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); };
    // A quarter of the widths are 1 to 8, where short vectors and sign handling meet; the others
    // spread up to 300, well past the packing limit.
    const auto width = [&] { return pick(4) == 0 ? 1 + pick(8) : 1 + pick(300); };
    // '0'/'1' with some 'L'/'H'; a quarter of them with one to three elements of any value.
    const auto vector = [&](uint64_t n, bool& meta) {
        std::vector<uint8_t> out(n);
        // The draw gives '0' or '1', and one time in five 4 is added to make it the weak letter.
        for (uint8_t& b : out) b = static_cast<uint8_t>(L0 + pick(2) + (pick(5) == 0 ? 4 : 0));
        if (pick(8) == 0)
            for (uint8_t& b : out) b = pick(2) ? L1 : L0;  // all ones, all zeros, as signs go
        meta = false;
        if (pick(4) == 0)
            for (uint64_t k = 1 + pick(3); k-- > 0;) {
                // These are the five values that stand for neither 0 nor 1, so `meta` is exact: it
                // is set when the vector really holds one. Two draws may hit the same element,
                // which leaves fewer changed but never none.
                constexpr uint8_t metas[] = {U, X, Z, W, D};
                out[pick(n)] = metas[pick(std::size(metas))];
                meta = true;
            }
        if (pick(2)) return array_from_bytes(std::move(out), int64_t(n) - 1, Dir::Downto);
        return array_from_bytes(std::move(out), 0, Dir::To);
    };
    const auto integer = [&](bool natural) {
        // The shift is 33 to 63, which leaves 31 down to 1 random bits. Small and large magnitudes
        // both turn up, and the largest is 2147483647.
        const int64_t r = static_cast<int64_t>(rng() >> (33 + pick(31)));
        // -r - 1 maps the range onto the negative half, so the largest r gives -2147483648 and
        // negation cannot overflow. A natural formal gets r itself.
        return natural || pick(2) ? r : -r - 1;
    };
    enum class Args { VV, VI, IV, Resize, ToVec };
    struct Fn {
        std::string sig;
        Args args;
        bool is_signed;
        bool relation;
    };
    std::vector<Fn> fns;
    // Builds the table for both signednesses from one list of operators: with eight operators in
    // three operand orders plus two functions, that is 26 entries per type.
    for (const bool sgn : {false, true}) {
        const std::string_view t = sgn ? "unresolved_signed" : "unresolved_unsigned";
        const std::string_view i = sgn ? "integer" : "natural";
        for (std::string_view op : {"+", "-", "=", "/=", "<", "<=", ">", ">="}) {
            const bool rel = op != "+" && op != "-";
            const std::string_view r = rel ? "boolean" : t;
            fns.push_back({fmt::format("\"{0}\"[{1},{1} return {2}]", op, t, r), Args::VV, sgn, rel});
            fns.push_back({fmt::format("\"{0}\"[{1},{2} return {3}]", op, t, i, r), Args::VI, sgn, rel});
            fns.push_back({fmt::format("\"{0}\"[{2},{1} return {3}]", op, t, i, r), Args::IV, sgn, rel});
        }
        fns.push_back({fmt::format("resize[{0},natural return {0}]", t), Args::Resize, sgn, false});
        fns.push_back({sgn ? fmt::format("to_signed[integer,natural return {}]", t)
                           : fmt::format("to_unsigned[natural,natural return {}]", t),
                       Args::ToVec, sgn, false});
    }
    auto& kinds = interp_->call_caches.native_kinds;
    for (const Fn& fn : fns) {
        const std::optional<sema::DeclId> d = ieee_decl("numeric_std", fn.sig);
        ASSERT_TRUE(d) << fn.sig;
        const std::optional<NativeKind> kind = select_native(db(), "numeric_std", *d);
        ASSERT_TRUE(kind) << fn.sig;
        if (kinds.size() <= d->value) kinds.resize(d->value + 1, kNativeUnknown);
        kinds[d->value] = uint32_t(kNativeNone);  // call_function runs the body
        const sema::TypeId ret = *db().decls[*d].as<sema::SubprogramData>().return_type;
        // `wide` counts native results past 120 elements apart from the others, so a kernel that
        // works for short vectors alone would still fail the test.
        uint64_t natively = 0, wide = 0;
        for (int round = 0; round < 40; ++round) {
            std::vector<Value> args;
            bool meta = false, meta2 = false;
            const uint64_t n = width();
            switch (fn.args) {
                // The second vector keeps the first one's width half of the time. Each vector has
                // a flag of its own because the lambda resets the flag it is given.
                case Args::VV: args = {vector(n, meta), vector(pick(2) ? n : width(), meta2)}; break;
                case Args::VI: args = {vector(n, meta), Value::of_int(integer(!fn.is_signed))}; break;
                case Args::IV: args = {Value::of_int(integer(!fn.is_signed)), vector(n, meta)}; break;
                case Args::Resize: args = {vector(n, meta), Value::of_int(int64_t(width()))}; break;
                case Args::ToVec: args = {Value::of_int(integer(!fn.is_signed)), Value::of_int(int64_t(n))}; break;
            }
            meta = meta || meta2;
            const std::string what = fmt::format("{} on {}", fn.sig, fmt::join([&] {
                std::vector<std::string> t;
                for (const Value& a : args) t.push_back(debug_text(a));
                return t;
            }(), ", "));
            const std::optional<Value> native = call_native(*ctx_, *kind, args, ret, f);
            // Taken after the kernel call and before the body, so `warned` speaks of the body
            // alone.
            const size_t reports = kernel_->state.reports.size();
            ArgValues body_args(args.begin(), args.end());
            EvalResult body = call_function(*ctx_, *d, body_args, f.decl_scope, f, ret);
            ASSERT_TRUE(body.has_value()) << what << ": " << body.error();
            const bool warned = kernel_->state.reports.size() > reports;
            // RESIZE is left out because it carries metavalues along instead of reading a number,
            // so it goes on to the ordinary comparison below.
            if (meta && fn.args != Args::Resize) {
                EXPECT_FALSE(native) << what;
                if (fn.relation) {
                    EXPECT_TRUE(warned) << what;
                    if (warned)
                        EXPECT_NE(kernel_->state.reports.back().message.find("metavalue detected"),
                                  std::string::npos) << what;
                    // A relation with a metavalue is FALSE, and "/=" is the exception with TRUE.
                    // The signature text begins with the quoted operator, which is how the two are
                    // told apart.
                    EXPECT_EQ(body->int_value(), fn.sig.starts_with("\"/=\"") ? 1 : 0) << what;
                } else {
                    // The sum or difference must be 'X' in each element, not just where the
                    // operand had its metavalue.
                    const auto& e = body->array().elems.bytes;
                    EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](uint8_t b) { return b == X; })) << what;
                }
                continue;
            }
            if (!native) continue;  // the body's route, warnings and all
            ++natively;
            // n is the width of the vector operand, or the requested size for the conversions. For
            // two vectors it is the width of the first.
            if (n > 120) ++wide;
            EXPECT_FALSE(warned) << what;
            EXPECT_TRUE(value_eq(*native, *body)) << what << ": " << debug_text(*native) << " vs " << debug_text(*body);
            if (native->is_array() && body->is_array()) {
                EXPECT_EQ(native->array().left, body->array().left) << what;
                EXPECT_EQ(native->array().dir, body->array().dir) << what;
            }
        }
        EXPECT_GT(natively, 0u) << fn.sig;
        EXPECT_GT(wide, 0u) << fn.sig << ": no operand past 120 elements taken";
    }
}

// The shifts and rotations of numeric_std and std_logic_1164 against their package bodies: widths 1 to 300, any
// element values (they move as they are), counts of 0, within and past the width, negative ones
// for the operators. The kernel takes every call and never warns.
TEST_F(Native, ShiftKernelsMatchTheBodies) {
    build_ieee();
    Frame f = scratch_frame(*interp_, Rc<DeclScope>::make());
    std::mt19937_64 rng(1021);
    const auto pick = [&](uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); };
    // Pairs of package and signature, because "sll", "srl", "rol" and "ror" exist in both packages
    // on different types.
    std::vector<std::pair<std::string_view, std::string>> sigs;
    for (std::string_view op : {"sll", "srl", "rol", "ror"})
        sigs.emplace_back("std_logic_1164",
                          fmt::format("\"{}\"[std_ulogic_vector,integer return std_ulogic_vector]", op));
    for (std::string_view t : {"unresolved_unsigned", "unresolved_signed"}) {
        for (std::string_view fn : {"shift_left", "shift_right", "rotate_left", "rotate_right"})
            sigs.emplace_back("numeric_std", fmt::format("{0}[{1},natural return {1}]", fn, t));
        for (std::string_view op : {"sll", "srl", "rol", "ror", "sla", "sra"})
            sigs.emplace_back("numeric_std", fmt::format("\"{0}\"[{1},integer return {1}]", op, t));
    }
    auto& kinds = interp_->call_caches.native_kinds;
    for (const auto& [package, sig] : sigs) {
        const std::optional<sema::DeclId> d = ieee_decl(package, sig);
        ASSERT_TRUE(d) << sig;
        const std::optional<NativeKind> kind = select_native(db(), package, *d);
        ASSERT_TRUE(kind) << sig;
        if (kinds.size() <= d->value) kinds.resize(d->value + 1, kNativeUnknown);
        kinds[d->value] = uint32_t(kNativeNone);  // call_function runs the body
        const sema::TypeId ret = *db().decls[*d].as<sema::SubprogramData>().return_type;
        // The text of an operator begins with a double quote. Operators take an integer count,
        // while the named functions take a natural one and must not be given a negative value.
        const bool integer = sig.starts_with('"');
        for (int round = 0; round < 30; ++round) {
            const uint64_t n = pick(4) == 0 ? 1 + pick(8) : 1 + pick(300);
            std::vector<uint8_t> bytes(n);
            // A quarter of the elements are drawn from the nine values, since a shift has to move
            // metavalues and weak letters unchanged.
            for (uint8_t& b : bytes) b = pick(4) == 0 ? static_cast<uint8_t>(pick(9)) : L0 + pick(2);
            // The ascending form starts at index 3, so the check on the left bound can tell a
            // renumbered result from one that keeps the bounds of its argument.
            const Value arg = pick(2) ? array_from_bytes(std::move(bytes), int64_t(n) - 1, Dir::Downto)
                                      : array_from_bytes(std::move(bytes), 3, Dir::To);
            // One count in three is drawn from 0 to 2n + 1, which takes rotations past two full
            // turns and shifts past the end. The others stay below n.
            int64_t count = int64_t(pick(3) == 0 ? pick(2 * n + 2) : pick(n));
            if (integer && pick(3) == 0) count = -count;
            if (round == 0) count = 0;
            // The lowest INTEGER has no positive counterpart in 32 bits, so turning the direction
            // round by negating the count must not overflow.
            if (integer && round == 1) count = -2147483648LL;
            const std::vector<Value> args = {arg, Value::of_int(count)};
            const std::string what = fmt::format("{} on {}, {}", sig, debug_text(arg), count);
            const std::optional<Value> native = call_native(*ctx_, *kind, args, ret, f);
            const size_t reports = kernel_->state.reports.size();
            ArgValues body_args(args.begin(), args.end());
            EvalResult body = call_function(*ctx_, *d, body_args, f.decl_scope, f, ret);
            ASSERT_TRUE(body.has_value()) << what << ": " << body.error();
            EXPECT_EQ(kernel_->state.reports.size(), reports) << what;
            // Declining is a failure here, unlike in the arithmetic tests, because the shift
            // kernels are expected to take each of these inputs.
            ASSERT_TRUE(native) << what;
            EXPECT_TRUE(value_eq(*native, *body)) << what << ": " << debug_text(*native) << " vs " << debug_text(*body);
            EXPECT_EQ(native->array().left, body->array().left) << what;
            EXPECT_EQ(native->array().dir, body->array().dir) << what;
        }
    }
}

}  // namespace
}  // namespace vexa::sim
