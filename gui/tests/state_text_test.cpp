/*
 * Checks the state text format in both directions: StValue trees are written to exact strings, and
 * strings are read back into trees or must be refused. The helpers write() and read() report an
 * unexpected failure and then return an empty or default value, so a test goes on to its next
 * case. Reading has two stages: read_state_text judges syntax, and the st_as_* and st_check_*
 * calls then judge kind, range and name. Several tests therefore expect a text to parse first and
 * fail only in the typed step.
 */
#include "gui/state_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexa::gui {
namespace {

std::string write(const StValue& v) {
    auto t = write_state_text(v);
    EXPECT_TRUE(t.has_value()) << t.error();
    return t.value_or("");
}

// Hands back only the root value and drops the document's extensions. A test that depends on an
// enable header must call read_state_text itself and pass doc->ext on to the typed readers.
StValue read(std::string_view text) {
    auto d = read_state_text(text);
    EXPECT_TRUE(d.has_value()) << text << ": " << (d ? "" : d.error());
    return d ? d->root : StValue{};
}

bool fails(std::string_view text) { return !read_state_text(text).has_value(); }

TEST(StateText, WritesTheCompactForms) {
    const std::pair<StValue, std::string_view> cases[] = {
        {st_record({{"x", st_float32(10)}, {"y", st_float32(20.5f)}}), "(x:10.0,y:20.5)"},
        {st_tuple({st_uint(3)}), "(3)"},
        {st_tuple({st_uint(1), st_uint(2)}), "(1,2)"},
        {st_tuple({}), "()"},
        {st_tuple({st_text("width"), st_text("8")}), "(\"width\",\"8\")"},
        {st_list({}), "[]"},
        {st_list({st_text("a"), st_text("b")}), "[\"a\",\"b\"]"},
        {st_none(), "None"},
        {st_some(st_text("work.tb")), "Some(\"work.tb\")"},
        {st_name("Hierarchy"), "Hierarchy"},
        {st_member("Editor", {st_uint(4), st_uint(1)}), "Editor(4,1)"},
        {st_member("Main", {st_record({{"nodes", st_list({})}, {"collapsed", st_bool(false)}})}),
         "Main((nodes:[],collapsed:false))"},
        {st_text("10 us"), "\"10 us\""},
        {st_text("src\\top.vhd"), "\"src\\\\top.vhd\""},
        {st_int(0), "0"},
        {st_int(-3), "-3"},
        {st_uint(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {st_float(2), "2.0"},
        {st_float(0.5), "0.5"},
        {st_float(-0.0), "-0.0"},
        {st_float(INFINITY), "inf"},
        {st_float(-INFINITY), "-inf"},
        {st_float(NAN), "NaN"},
        {st_float(0.1), "0.1"},
        {st_float32(0.1f), "0.1"},
        {st_float(1234.5), "1234.5"},
        {st_float(1e20), "100000000000000000000.0"},
        {st_float(0.000001), "0.000001"},
        {st_text("a\nb\tc\"d\\e'f"), "\"a\\nb\\tc\\\"d\\\\e\\'f\""},
        {st_text("e\xcc\x81"), "\"e\\u{301}\""},
        {st_text(std::string_view("\0\r\x7f", 3)), "\"\\0\\r\\u{7f}\""},
        {st_text("\xc3\xa9 \xe2\x80\xa6"), "\"\xc3\xa9 \xe2\x80\xa6\""},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(write(value), text);
    StValue map;
    map.kind = StValue::Kind::Map;
    // A map holds its keys and values alternately in one flat items list, so these two items make
    // a single pair and the count must stay even.
    map.items = {st_uint(1), st_record({{"pos", st_tuple({st_float32(10), st_float32(20)})},
                                        {"size", st_tuple({st_float32(640), st_float32(480)})}})};
    EXPECT_EQ(write(map), "{1:(pos:(10.0,20.0),size:(640.0,480.0))}");
    StValue empty_map;
    empty_map.kind = StValue::Kind::Map;
    EXPECT_EQ(write(empty_map), "{}");
}

TEST(StateText, WritingFails) {
    // A lone \xff byte is not valid UTF-8, and the writer reports an error instead of emitting it.
    // Names and field keys must likewise be plain identifiers, so "1x" fails for its leading
    // digit.
    EXPECT_FALSE(write_state_text(st_text("\xff")).has_value());
    EXPECT_FALSE(write_state_text(st_name("not an identifier")).has_value());
    EXPECT_FALSE(write_state_text(st_record({{"1x", st_bool(true)}})).has_value());
}

// Builds a list chain whose depth counts the innermost empty list: nested(1) is [] and nested(3)
// is [[[]]].
StValue nested(int levels) {
    StValue v = st_list({});
    for (int i = 1; i < levels; ++i) v = st_list({std::move(v)});
    return v;
}

// Writer and reader share the same limit, 128 levels accepted and 129 refused, so whatever nesting
// can be written can also be read.
TEST(StateText, NestingLimit) {
    EXPECT_TRUE(write_state_text(nested(128)).has_value());
    EXPECT_FALSE(write_state_text(nested(129)).has_value());
    std::string ok = std::string(128, '[') + std::string(128, ']');
    std::string deep = std::string(129, '[') + std::string(129, ']');
    EXPECT_TRUE(read_state_text(ok).has_value());
    EXPECT_TRUE(fails(deep));
    // Some( uses up nesting levels as brackets do; otherwise a long chain of them would get past
    // the limit.
    std::string some = "Some(";
    std::string text;
    for (int i = 0; i < 129; ++i) text += some;
    text += "1" + std::string(129, ')');
    EXPECT_TRUE(fails(text));
}

TEST(StateText, RoundTripsTexts) {
    const std::string texts[] = {"", "plain", "line\nbreak\ttab \"q\" back\\slash", "e\xcc\x81", "\xe2\x80\xa8",
                                 std::string("nul\0x", 5), "\xf0\x9f\x98\x80 \xef\xbf\xbd", "\xc2\xa0"};
    for (const std::string& t : texts) {
        std::string written = write(st_text(t));
        // Line breaks inside a text must come out escaped, which keeps the written form on one
        // line.
        EXPECT_EQ(written.find('\n'), std::string::npos);
        auto back = st_as_text(read(written));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, t);
    }
}

TEST(StateText, ReadsTextEscapes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("\x41\u{e9}\u{1F600}")", "A\xc3\xa9\xf0\x9f\x98\x80"},
        {"\"raw\nline\"", "raw\nline"},
        {R"("\'\"\\\0")", std::string_view("'\"\\\0", 4)},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(st_as_text(read(text)).value_or("?"), want) << text;
    // Refused are \x values above 7f, unknown escapes, surrogates, code points past 10FFFF, more
    // than six hex digits, empty braces and a missing closing quote.
    for (std::string_view bad : {R"("\x80")", R"("\q")", R"("\u{D800}")", R"("\u{110000}")", R"("\u{1234567}")",
                                 R"("\u{}")", "\"open"})
        EXPECT_TRUE(fails(bad)) << bad;
}

TEST(StateText, ReadsNumbers) {
    const std::pair<std::string_view, uint64_t> ints[] = {
        {"255", 255}, {"0xff", 255}, {"0xFF", 255}, {"2_5_5", 255}, {"0b1111_1111", 255},
        {"0o377", 255}, {"+255", 255}, {"18446744073709551615", UINT64_MAX}};
    // None of the wanted values is 0, so the fallback cannot hide a failed read.
    for (const auto& [text, want] : ints) EXPECT_EQ(st_as_uint(read(text)).value_or(0), want) << text;
    // One above the uint64 maximum still parses, since read() expects success; it is the
    // conversion to an unsigned integer that fails.
    EXPECT_FALSE(st_as_uint(read("18446744073709551616")).has_value());
    EXPECT_FALSE(st_as_uint(read("-1")).has_value());
    // The second argument is the largest value allowed, here 255, so 256 is out of range although
    // it fits uint64_t.
    EXPECT_FALSE(st_as_uint(read("256"), 255).has_value());
    // The lowest int64 has a magnitude one larger than the highest, so the sign has to be taken
    // into account before the range is checked.
    EXPECT_EQ(st_as_int(read("-9223372036854775808")).value_or(0), INT64_MIN);
    EXPECT_FALSE(st_as_int(read("9223372036854775808")).has_value());
    EXPECT_FALSE(st_as_uint(read("1.5")).has_value());
    EXPECT_FALSE(st_as_uint(read("\"1\"")).has_value());
    EXPECT_FALSE(st_as_uint(read("_1")).has_value());  // a name, not a number

    const std::pair<std::string_view, double> floats[] = {
        {"2.0", 2.0}, {"0.5", 0.5}, {"-0.0", -0.0}, {"1e3", 1000.0}, {"1.5E-2", 0.015}, {"3", 3.0}, {"inf", INFINITY},
        {"-inf", -INFINITY}, {"+1.25", 1.25}};
    for (const auto& [text, want] : floats) EXPECT_EQ(st_as_float(read(text)).value_or(-1), want) << text;
    // -0.0 == 0.0 is true, so the comparison above would miss a lost sign; signbit catches it.
    EXPECT_TRUE(std::signbit(st_as_float(read("-0.0")).value_or(0)));
    EXPECT_TRUE(std::isnan(st_as_float(read("NaN")).value_or(0)));
    // Written numbers read back exactly.
    for (double x : {0.1, 1.0 / 3.0, 1e-300, 123456789.125, -2.5}) {
        EXPECT_EQ(st_as_float(read(write(st_float(x)))).value_or(0), x);
    }
    for (float x : {0.1f, 1.0f / 3.0f, 3.4e38f}) {
        // The text is read as a double and then narrowed, which must give back the very same
        // float.
        EXPECT_EQ(static_cast<float>(st_as_float(read(write(st_float32(x)))).value_or(0)), x);
    }
}

TEST(StateText, ReadsBlanksCommentsAndTrailingCommas) {
    const char* compact = "(a:[1,2],b:{\"k\":Some(true)},c:Editor(4,1))";
    const char* loose = R"(  // leading comment
        Rec (
            a : [ 1 , 2 , ] , /* a /* nested */ comment */
            b : { "k" : Some ( true ) , } ,
            c : Editor ( 4 , 1 , ) ,
        )
        // trailing comment)";
    StValue a = read(compact);
    StValue b = read(loose);
    EXPECT_EQ(write(a), compact);
    // The record name is read and kept for the typed reader, never written.
    EXPECT_EQ(b.text, "Rec");
    b.text.clear();
    EXPECT_EQ(write(b), compact);
    EXPECT_TRUE(fails("/* unclosed"));
    EXPECT_TRUE(fails("[1 2]"));
    // A repeated field name in a record is an error, unlike a repeated map key, which is accepted.
    EXPECT_TRUE(fails("(a:1,a:2)"));
    EXPECT_TRUE(fails("[1],"));
    EXPECT_TRUE(fails("true false"));
    EXPECT_TRUE(fails(""));
    // Named fields and bare values cannot be mixed within one pair of parentheses.
    EXPECT_TRUE(fails("(a:1,2)"));
}

TEST(StateText, TypedReadsCheckNamesAndKinds) {
    StExtensions none;
    StValue rec = read("Settings(theme:Dark)");
    EXPECT_TRUE(st_check_record(rec, "Settings", none).has_value());
    EXPECT_FALSE(st_check_record(rec, "Job", none).has_value());
    // Without explicit_struct_names a record may omit its name, but a name that is present must
    // match. Empty parentheses also pass as a record without fields.
    EXPECT_TRUE(st_check_record(read("(theme:Dark)"), "Settings", none).has_value());
    EXPECT_TRUE(st_check_record(read("()"), "Settings", none).has_value());
    EXPECT_FALSE(st_check_record(read("(1,2)"), "Settings", none).has_value());
    EXPECT_FALSE(st_check_record(read("[1]"), "Settings", none).has_value());

    auto doc = read_state_text("#![enable(implicit_some, explicit_struct_names)]\nJob(top:\"x\")");
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->ext.implicit_some);
    EXPECT_TRUE(st_check_record(doc->root, "Job", doc->ext).has_value());
    // The same kind of nameless record that passed above is refused once explicit_struct_names is
    // on.
    EXPECT_FALSE(st_check_record(read("(top:\"x\")"), "Job", doc->ext).has_value());
    // With implicit_some a bare "x" counts as a present value; without it, as checked below, the
    // same text is an error. The result has two layers: the outer one tells whether the read
    // succeeded, and the pointer inside is null for None.
    auto top = st_as_optional(*doc->root.field("top"), doc->ext);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(st_as_text(**top).value_or(""), "x");
    EXPECT_FALSE(st_as_optional(read("\"x\""), none).has_value());
    // The fallback &rec is not null, so a failed read cannot be mistaken for None.
    EXPECT_EQ(st_as_optional(read("None"), none).value_or(&rec), nullptr);
    EXPECT_EQ(st_as_optional(read("Some (1)"), none).has_value(), true);
    EXPECT_TRUE(fails("#![enable(unknown_thing)] 1"));
    EXPECT_EQ(st_as_bool(read("true")).value_or(false), true);
    EXPECT_FALSE(st_as_bool(read("True")).has_value());
}

TEST(StateText, MapKeysKeepOrderAsRead) {
    StValue m = read("{2:\"b\",1:\"a\",2:\"c\"}");
    ASSERT_EQ(m.kind, StValue::Kind::Map);
    ASSERT_EQ(m.items.size(), 6u);  // a typed map reader lets the pair read last count
    EXPECT_EQ(m.items[5].text, "c");
    auto pairs = st_map_pairs(m);
    ASSERT_TRUE(pairs.has_value());
    // Three pairs were read but two remain: key 2 keeps its first position and takes the later
    // value "c", ahead of key 1 with "a".
    ASSERT_EQ(pairs->size(), 2u);
    EXPECT_EQ((*pairs)[0].first->text, "2");
    EXPECT_EQ((*pairs)[0].second->text, "c");
    EXPECT_EQ((*pairs)[1].second->text, "a");
}

}  // namespace
}  // namespace vexa::gui
