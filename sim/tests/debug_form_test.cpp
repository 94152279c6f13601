/*
 * Pins the exact text that debug_form and debug_text give for reals, strings, simulation values,
 * ids, kernel types and nested containers. Most tests walk a table of inputs and expected strings,
 * so a changed character shows up as one failed row. A few local types with their own format_debug
 * drive the DebugWriter directly, and the same object is printed on one line and in indented form.
 * The last tests cover pointers that add nothing to the text and the cutting of a text by
 * characters instead of bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/kernel.h"
#include "platform/check.h"
#include "sim/debug_form.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {
namespace {

// Builds an array whose elements are stored as bytes, which the forms below show as elems:
// Bytes([...]). With the defaults the left bound is 1 and the direction To; bytes({2, 3}, 7,
// Dir::Downto) prints left: 7, dir: Downto.
Value bytes(std::vector<uint8_t> b, int64_t left = 1, Dir dir = Dir::To) {
    return array_from_bytes(std::move(b), left, dir);
}

// The fixed path is what the Protected row expects after the words "protected object".
struct FakeProtected : ProtectedState {
    std::string path_name() const override { return ":top:p"; }
};
// Nothing is overridden here, because a by-ref value prints as a fixed phrase that tells nothing
// about the variable.
struct FakeVarRef : VarRef {};

TEST(DebugForm, Reals) {
    struct Case {
        double v;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The rows stand on both sides of the two switches to exponent form. 9999999999999998.0, the
    // last double below 1e16, is still written out, and 1e16 is not; 1e-4 is plain and 2.5e-5 is
    // not. The plain form keeps a point, so 1.0 cannot be taken for an integer, while the exponent
    // form adds no ".0".
    const Case cases[] = {
        {2.5, "2.5"},
        {1.0, "1.0"},
        {-1.0, "-1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e16, "1e16"},
        {-1e16, "-1e16"},
        {1.5e16, "1.5e16"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e15, "1000000000000000.0"},
        {1e-4, "0.0001"},
        {2.5e-5, "2.5e-5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {1e300, "1e300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::nan(""), "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_form(c.v), c.text) << c.text;
}

TEST(DebugForm, Texts) {
    struct Case {
        // A view, not a char pointer, so that a NUL can stand inside the text. The row with \0
        // also needs its sv literal: a view made from a plain literal would end after "a".
        std::string_view in;
        const char* out;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"abc", R"("abc")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\r\n", R"("\t\r\n")"},
        {"a\0b"sv, R"("a\0b")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"\xc2\x85", R"("\u{85}")"},
        {"\xe9", R"("\u{e9}")"},  // not UTF-8: the byte's value
        {"", R"("")"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_form(c.in), c.out) << c.out;
}

TEST(DebugForm, ValuesOneLine) {
    Rc<FakeProtected> prot = Rc<FakeProtected>::make();
    struct Case {
        Value v;
        const char* text;
    };
    // Arrays built from bytes print their elements as Bytes with bare numbers, and arrays built
    // from values print them as Vals with each element's kind. A default-made Value prints as
    // Uninit, which keeps it apart from Access(None), an access value that points nowhere.
    const Case cases[] = {
        {Value::of_int(5), "Int(5)"},
        {Value::of_int(-7), "Int(-7)"},
        {Value::of_real(2.5), "Real(2.5)"},
        {Value::of_real(1.0), "Real(1.0)"},
        {Value::of_real(1e16), "Real(1e16)"},
        {Value::of_real(1e-4), "Real(0.0001)"},
        {Value::of_real(2.5e-5), "Real(2.5e-5)"},
        {bytes({104, 105}),
         "Array(Array { left: 1, dir: To, elems: Bytes([104, 105]), row: None })"},
        {bytes({2, 3}, 7, Dir::Downto),
         "Array(Array { left: 7, dir: Downto, elems: Bytes([2, 3]), row: None })"},
        {array_from_values({Value::of_int(300), Value::of_real(1.5)}, 0, Dir::To),
         "Array(Array { left: 0, dir: To, elems: Vals([Int(300), Real(1.5)]), row: None })"},
        {bytes({}), "Array(Array { left: 1, dir: To, elems: Bytes([]), row: None })"},
        {Value::record({Value::of_int(1), Value::of_real(2.0)}), "Record([Int(1), Real(2.0)])"},
        {Value::record({}), "Record([])"},
        {Value::access(std::nullopt), "Access(None)"},
        {Value::access(3), "Access(Some(3))"},
        {Value::of_protected(prot), "Protected(protected object :top:p)"},
        {Value::of_by_ref(Rc<FakeVarRef>::make()), "ByRef(reference to a variable)"},
        {Value(), "Uninit"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_text(c.v), c.text) << c.text;
}

TEST(DebugForm, RowTemplate) {
    Value v = bytes({});
    // Setting row through array_make_mut changes only the end of the text: elems stays Bytes([]),
    // and row goes from None to Some(Int(0)).
    array_make_mut(v).row = Value::of_int(0);
    EXPECT_EQ(debug_text(v),
              "Array(Array { left: 1, dir: To, elems: Bytes([]), row: Some(Int(0)) })");
}

TEST(DebugForm, SignalRef) {
    Rc<SignalRef> s = Rc<SignalRef>::make();
    s->id = SignalId(4);
    s->ty = TypeId(12);
    // Only id and ty were set, so the rest shows the defaults: left 0, dir To, and None for shape,
    // view and parts.
    EXPECT_EQ(debug_text(Value::of_signal(s)),
              "Signal(SignalRef { id: SignalId(4), ty: TypeId(12), left: 0, dir: To, "
              "shape: None, view: None, parts: None })");

    // A copy of s as it is now, so id and ty carry over. The view that s gets further down does
    // not reach the copy, which is why the outer form shows view: None and the nested one shows a
    // view.
    Rc<SignalRef> whole = Rc<SignalRef>::make(*s);
    whole->left = 7;
    whole->dir = Dir::Downto;
    whole->shape = bytes({0, 0}, 7, Dir::Downto);
    Rc<View> view = Rc<View>::make();
    view->offset = 1;
    view->shape = Value::of_int(0);
    s->view = view;
    Rc<SignalPartList> parts = Rc<SignalPartList>::make();
    // The one part pairs a place with s, so the expected text goes a level deeper: whole, its
    // parts, then Slice(7, Downto, 6) beside the full form of s.
    parts->parts.push_back({Place::slice(7, Dir::Downto, 6), s});
    whole->parts = parts;
    EXPECT_EQ(debug_form(*whole),
              "SignalRef { id: SignalId(4), ty: TypeId(12), left: 7, dir: Downto, "
              "shape: Some(Array(Array { left: 7, dir: Downto, elems: Bytes([0, 0]), row: None "
              "})), view: None, parts: Some([(Slice(7, Downto, 6), SignalRef { id: SignalId(4), "
              "ty: TypeId(12), left: 0, dir: To, shape: None, view: Some(View { offset: 1, "
              "shape: Int(0) }), parts: None })]) }");
    EXPECT_EQ(debug_form(Place::index(-2)), "Index(-2)");
    // The text names the kind of place, Field, and not the function field_of that made it.
    EXPECT_EQ(debug_form(Place::field_of(3)), "Field(3)");
}

TEST(DebugForm, IdsSpansAndKernelTypes) {
    EXPECT_EQ(debug_form(sema::DeclId(5)), "DeclId(5)");
    EXPECT_EQ(debug_form(sema::TypeId(0)), "TypeId(0)");
    EXPECT_EQ(debug_form(sema::RegionId(9)), "RegionId(9)");
    // The largest 32-bit number, which has to print as unsigned; read as a signed int it would
    // come out as -1.
    EXPECT_EQ(debug_form(sema::FileId(4294967295u)), "FileId(4294967295)");
    EXPECT_EQ(debug_form(kernel::SignalId(2)), "SignalId(2)");
    EXPECT_EQ(debug_form(syntax::Span{3, 8}), "Span { start: 3, end: 8 }");
    // A representation with parameters prints them in braces, and one without prints as its bare
    // name, as Int does below.
    EXPECT_EQ(debug_form(kernel::SignalRepr::logic(8, true)), "Logic { width: 8, resolved: true }");
    EXPECT_EQ(debug_form(kernel::SignalRepr::integer()), "Int");
    EXPECT_EQ(debug_form(kernel::SignalRepr::bytes(16)), "Bytes { len: 16 }");

    struct Case {
        kernel::KernelError e;
        const char* text;
    };
    using E = kernel::KernelError;
    // The error prints as the alternative it holds, with no KernelError around it. Strings inside
    // are quoted and escaped as in the Texts test, so the message bad "x" appears as "bad \"x\"".
    const Case cases[] = {
        {{E::MultipleDrivers{"s", {"p1", "p2"}}},
         R"(MultipleDrivers { signal: "s", processes: ["p1", "p2"] })"},
        {{E::DeltaLimit{10, 5000, {"a"}, {}}},
         R"(DeltaLimit { time: 10, limit: 5000, signals: ["a"], processes: [] })"},
        {{E::PostponedDelta{"p"}}, R"(PostponedDelta { process: "p" })"},
        {{E::Resolution{"r", "bad \"x\""}}, R"(Resolution { signal: "r", message: "bad \"x\"" })"},
        {{E::ValueSize{"v", 3, 4}}, R"(ValueSize { signal: "v", given: 3, size: 4 })"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_form(c.e), c.text);
}

// A small type with every shape, written through the writer the way every form is written.
struct Inner {
    int64_t x = 1;
};
// The writer picks this overload by the argument's type, so field("inner", v.inner) in Outer ends
// up here, one level deeper. Each open_record needs its own close; without it the following fields
// would land in the wrong record.
void format_debug(DebugWriter& w, const Inner& v) {
    w.open_record("Inner");
    w.field("x", v.x);
    w.close();
}
struct Empty {};
// A record closed without a field prints as its name alone, with no braces, in both layouts.
void format_debug(DebugWriter& w, const Empty&) {
    w.open_record("Empty");
    w.close();
}
struct Outer {
    Inner inner;
    Empty empty;
    std::vector<int32_t> list{1, 2};
    std::vector<int32_t> none;
    std::optional<std::pair<Inner, bool>> pair = std::pair{Inner{}, true};
    // A vector of pairs serves as the map, so the entries print in the order they are stored.
    std::vector<std::pair<std::string, int32_t>> map{{"k", 3}};
};
void format_debug(DebugWriter& w, const Outer& v) {
    w.open_record("Outer");
    w.field("inner", v.inner);
    w.field("empty", v.empty);
    w.field("list", v.list);
    w.field("none", v.none);
    w.field("pair", v.pair);
    // Given a name alone, field starts the entry and leaves the value to the calls that follow:
    // open_map, the entries and close. That close ends the map, not the record.
    w.field("map");
    w.open_map();
    for (const auto& [k, val] : v.map) w.entry(k, val);
    w.close();
    w.field("variant");
    // tuple writes the name, the brackets and the arguments in one call, so the close after it
    // belongs to the Outer record.
    w.tuple("Slice", int64_t(1), Dir::To, int64_t(4));
    w.close();
}

TEST(DebugForm, LayoutOneLine) {
    EXPECT_EQ(debug_form(Outer{}),
              "Outer { inner: Inner { x: 1 }, empty: Empty, list: [1, 2], none: [], "
              "pair: Some((Inner { x: 1 }, true)), map: {\"k\": 3}, variant: Slice(1, To, 4) }");
}

TEST(DebugForm, LayoutMultiLine) {
    // The second argument selects the indented layout: four spaces a level, one item a line, and a
    // comma after each item, the last one included. Things with no content stay on their line, as
    // Empty and [] show.
    EXPECT_EQ(debug_form(Outer{}, true),
              "Outer {\n"
              "    inner: Inner {\n"
              "        x: 1,\n"
              "    },\n"
              "    empty: Empty,\n"
              "    list: [\n"
              "        1,\n"
              "        2,\n"
              "    ],\n"
              "    none: [],\n"
              "    pair: Some(\n"
              "        (\n"
              "            Inner {\n"
              "                x: 1,\n"
              "            },\n"
              "            true,\n"
              "        ),\n"
              "    ),\n"
              "    map: {\n"
              "        \"k\": 3,\n"
              "    },\n"
              "    variant: Slice(\n"
              "        1,\n"
              "        To,\n"
              "        4,\n"
              "    ),\n"
              "}");
    // Even a single scalar inside a tuple gets its own line.
    EXPECT_EQ(debug_form(Value::of_int(5), true), "Int(\n    5,\n)");
    EXPECT_EQ(debug_form(Value::of_by_ref(Rc<FakeVarRef>::make()), true),
              "ByRef(\n    reference to a variable,\n)");
}

struct SharedInner : RcCounted {
    Inner inner;
};
// Hands over to Inner without opening a record, so any extra text in the next test could only come
// from the pointer around the object.
void format_debug(DebugWriter& w, const SharedInner& v) {
    format_debug(w, v.inner);
}

TEST(DebugForm, IndirectionsLeaveNoTrace) {
    Rc<SharedInner> shared = Rc<SharedInner>::make();
    EXPECT_EQ(debug_form(shared), "Inner { x: 1 }");
    // Both elements are the same object. It is printed in full each time, with no mark that it is
    // shared.
    EXPECT_EQ(debug_form(std::vector{shared, shared}), "[Inner { x: 1 }, Inner { x: 1 }]");
    EXPECT_EQ(debug_form(platform::Box<Inner>(Inner{})), "Inner { x: 1 }");
    EXPECT_EQ(debug_form(std::make_unique<Inner>()), "Inner { x: 1 }");

    std::string out;
    DebugWriter w(out);
    // item() announces the next list element and the call after it writes the value. optional
    // takes a pointer and gives Some(...) or, for null, None.
    w.open_list();
    w.item();
    w.optional(shared.get());
    w.item();
    w.optional(static_cast<const Inner*>(nullptr));
    w.close();
    EXPECT_EQ(out, "[Some(Inner { x: 1 }), None]");
    // An empty Rc printed directly throws and does not become None. A pointer that may be null has
    // to go through optional.
    EXPECT_THROW(debug_form(Rc<SharedInner>()), InternalError);
}

TEST(DebugForm, CutToChars) {
    std::string s(160, 'a');
    EXPECT_EQ(cut_to_chars(s, 160).size(), 160u);
    // The 161st character is dropped; a text of just 160 is left whole.
    EXPECT_EQ(cut_to_chars(s + "b", 160), s);
    // Characters outside ASCII count as one each.
    std::string wide = "\xc3\xa9\xe2\x82\xac" + std::string("xy");
    // The first character takes two bytes and the second three, so two characters keep five bytes.
    EXPECT_EQ(cut_to_chars(wide, 2), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(cut_to_chars(wide, 4), wide);
    EXPECT_EQ(cut_to_chars(wide, 0), "");
}

}  // namespace
}  // namespace vexa::sim
