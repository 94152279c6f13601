// Which native implementation applies to an IEEE subprogram, decided from its signature text.

#include <fmt/format.h>

#include <array>
#include <span>
#include <tuple>
#include <cstdio>
#include <vector>

#include "sim/interp/switches.h"
#include "sim/interp/decl_text.h"
#include "sim/interp/native.h"

namespace vexa::sim {

namespace {

// Both canonical_signature and canonical_type_word split with this test, so they agree on where a
// word ends. The quotes of an operator name are not separators and stay part of the word.
bool is_separator(char c) {
    return c == ' ' || c == ',' || c == '[' || c == ']';
}

// The signature text with every type word in its unresolved form.
std::string canonical_signature(std::string_view text) {
    std::string out;
    size_t i = 0;
    // The separators before the first word stay as they are.
    while (i < text.size() && is_separator(text[i])) out += text[i++];
    // Each piece is one word plus the separators after it, so every pass starts on a word
    // character and must advance. For example, resize[signed,natural return signed] is cut into
    // "resize[", "signed,", "natural ", "return " and "signed]", and comes out as
    // resize[unresolved_signed,natural return unresolved_signed].
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && !is_separator(text[j])) ++j;
        while (j < text.size() && is_separator(text[j])) ++j;
        out += canonical_type_word(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// The position here is cast straight to LogicOp in logic_op_from_name, so the order must follow
// that enum and the names in logic_op_text.
constexpr std::array<std::string_view, 6> kLogicOps = {"and", "or", "xor", "nand", "nor", "xnor"};
// Indexed by the Rel value held in b3 of a comparison, so it must keep the same order as the
// symbols in rel_from_name.
constexpr std::array<std::string_view, 6> kRels = {"Eq", "Ne", "Lt", "Le", "Gt", "Ge"};
constexpr std::array<std::string_view, 3> kSubsets = {"X01", "X01Z", "UX01"};
// Indexed by the numeric value of RealFn when a kind is printed. Unlike kRealOne it also holds the
// entries reached with two parameters: LogBase, Pow, PowInt and Arctan2.
constexpr std::array<std::string_view, 26> kRealFns = {
    "Ceil", "Floor", "Round", "Trunc", "Sqrt", "Cbrt", "Exp", "Ln", "Log2",
    "Log10", "LogBase", "Pow", "PowInt", "Sin", "Cos", "Tan", "Arcsin", "Arccos",
    "Arctan", "Arctan2", "Sinh", "Cosh", "Tanh", "Arcsinh", "Arccosh", "Arctanh"};
// One-parameter math_real names, in `RealFn` order where they are given.
struct RealName {
    std::string_view name;
    RealFn fn;
};
// Looked up by name, so the order has no effect on the result. The one-parameter "log" is the
// natural logarithm and therefore maps to Ln.
constexpr RealName kRealOne[] = {
    {"ceil", RealFn::Ceil},       {"floor", RealFn::Floor},     {"round", RealFn::Round},
    {"trunc", RealFn::Trunc},     {"sqrt", RealFn::Sqrt},       {"cbrt", RealFn::Cbrt},
    {"exp", RealFn::Exp},         {"log", RealFn::Ln},          {"log2", RealFn::Log2},
    {"log10", RealFn::Log10},     {"sin", RealFn::Sin},         {"cos", RealFn::Cos},
    {"tan", RealFn::Tan},         {"arcsin", RealFn::Arcsin},   {"arccos", RealFn::Arccos},
    {"arctan", RealFn::Arctan},   {"sinh", RealFn::Sinh},       {"cosh", RealFn::Cosh},
    {"tanh", RealFn::Tanh},       {"arcsinh", RealFn::Arcsinh}, {"arccosh", RealFn::Arccosh},
    {"arctanh", RealFn::Arctanh},
};

std::string_view logic_op_text(uint8_t op) {
    constexpr std::array<std::string_view, 6> names = {"And", "Or", "Xor", "Nand", "Nor", "Xnor"};
    return op < names.size() ? names[op] : "?";
}

std::string_view bool_text(uint8_t b) {
    return b ? "true" : "false";
}

// What the three payload bytes mean depends on the tag, and bytes that are not passed are zero.
// native_kind_text reads them back by the same layout, so a change to one side needs the same
// change on the other.
NativeKind kind(uint8_t tag, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    return NativeKind{tag, b1, b2, b3};
}

// The index of `name` among the six relational operator symbols.
std::optional<Rel> rel_from_name(std::string_view name) {
    // The quotes belong to the name of an operator, so they are part of the match. The index
    // becomes the Rel value: "<" is at 2 and gives Rel 2, shown as Lt.
    constexpr std::array<std::string_view, 6> ops = {"\"=\"", "\"/=\"", "\"<\"",
                                                     "\"<=\"", "\">\"", "\">=\""};
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i] == name) return static_cast<Rel>(i);
    return std::nullopt;
}

std::optional<NativeKind> select_std_logic(std::string_view name,
                                           const std::vector<std::string_view>& params,
                                           std::string_view ret) {
    constexpr std::string_view su = "std_ulogic", suv = "std_ulogic_vector";
    const std::optional<LogicOp> op = logic_op_from_name(name);
    const size_t n = params.size();
    // The same operator name covers reduction and the two-operand forms; the number of parameters
    // and the scalar result tell them apart.
    if (op && n == 1 && params[0] == suv && ret == su)
        return kind(NativeKind::ReduceV, uint8_t(*op));
    if (n == 1 && name == "\"not\"") {
        if (params[0] == su) return kind(NativeKind::Not);
        if (params[0] == suv) return kind(NativeKind::NotV);
    }
    // A one-parameter overload on some other type, such as a bit vector, passes both type tests,
    // and the function ends with no native kind.
    const std::pair<std::string_view, LogicSubset> converts[] = {
        {"to_x01", LogicSubset::X01}, {"to_x01z", LogicSubset::X01Z}, {"to_ux01", LogicSubset::UX01}};
    for (const auto& [fn, subset] : converts) {
        if (n != 1 || name != fn) continue;
        if (params[0] == su) return kind(NativeKind::Convert, uint8_t(subset));
        if (params[0] == suv) return kind(NativeKind::ConvertV, uint8_t(subset));
    }
    if (n == 1 && params[0] == su && ret == "boolean") {
        if (name == "rising_edge") return kind(NativeKind::RisingEdge);
        if (name == "falling_edge") return kind(NativeKind::FallingEdge);
    }
    // The kind stores the way for a non-negative count in b1, 2 in b2 to mark a plain logic
    // vector, and one plus the way for a negative count in b3. The added one keeps 0 free to mean
    // that there is no negative way. With the numbering used in native_kind_text, "sll" gives b1 =
    // 0 (Left), b2 = 2 and b3 = 2 (Right plus one).
    if (n == 2 && params[0] == suv && params[1] == "integer" && ret == suv) {
        // The shifts and rotations of a vector by an INTEGER count; a result of 1 to 'length.
        using enum ShiftOp;
        constexpr std::tuple<std::string_view, ShiftOp, ShiftOp> shifts[] = {
            {"\"sll\"", Left, Right},
            {"\"srl\"", Right, Left},
            {"\"rol\"", RotateLeft, RotateRight},
            {"\"ror\"", RotateRight, RotateLeft},
        };
        for (const auto& [fn, way, back] : shifts)
            if (fn == name) return kind(NativeKind::Shift, uint8_t(way), 2, uint8_t(1 + uint8_t(back)));
    }
    // Both operands must be vectors here, and both must be scalars in the next test. A vector
    // mixed with a scalar matches neither and gets no native kind.
    if (op && n == 2 && params[0] == suv && params[1] == suv && ret == suv)
        return kind(NativeKind::LogicV, uint8_t(*op));
    if (op && n == 2 && params[0] == su && params[1] == su)
        return kind(NativeKind::Logic, uint8_t(*op));
    return std::nullopt;
}

// The shifts of a vector by a NATURAL count (SHIFT_LEFT ...) or an INTEGER one ("sll" ...): the
// way for a count of at least 0, and for an INTEGER count the way for a negative one.
std::optional<NativeKind> select_shift(std::string_view name, bool is_signed,
                                       std::string_view count) {
    using enum ShiftOp;
    // One row serves both signednesses: op and back apply to unsigned operands, signed_op and
    // signed_back to signed ones.
    struct Entry {
        std::string_view name;
        ShiftOp op, signed_op, back, signed_back;
    };
    // With a NATURAL count the back columns are never read, because b3 is then set to 0. On a
    // signed operand shift_right keeps the sign.
    constexpr Entry natural_counts[] = {
        {"shift_left", Left, Left, Left, Left},
        {"shift_right", Right, RightSign, Right, Right},
        {"rotate_left", RotateLeft, RotateLeft, RotateLeft, RotateLeft},
        {"rotate_right", RotateRight, RotateRight, RotateRight, RotateRight},
    };
    // "srl" shifts without the sign even on a signed operand, while "sra" uses RightSign there.
    // "sla" needs RightSign only for a negative count, when it turns into a right shift of a
    // signed value.
    constexpr Entry integer_counts[] = {
        {"\"sll\"", Left, Left, Right, Right},
        {"\"srl\"", Right, Right, Left, Left},
        {"\"rol\"", RotateLeft, RotateLeft, RotateRight, RotateRight},
        {"\"ror\"", RotateRight, RotateRight, RotateLeft, RotateLeft},
        {"\"sla\"", Left, Left, Right, RightSign},
        {"\"sra\"", Right, RightSign, Left, Left},
    };
    const bool integer = count == "integer";
    // A second parameter of any other type is not a count. The empty result lets
    // select_numeric_std go on to its comparisons and additions.
    if (!integer && count != "natural") return std::nullopt;
    // The two tables differ in length, so they are wrapped in spans to give both arms of the
    // conditional one type.
    for (const Entry& e : integer ? std::span<const Entry>(integer_counts)
                                  : std::span<const Entry>(natural_counts)) {
        if (e.name != name) continue;
        const ShiftOp back = is_signed ? e.signed_back : e.back;
        // The signedness flag becomes b2 as 0 or 1. For example, "sra" on a signed operand with an
        // INTEGER count gives RightSign in b1, 1 in b2 and 1 + Left in b3, which is printed as op
        // RightSign, of signed, negative Left.
        return kind(NativeKind::Shift, uint8_t(is_signed ? e.signed_op : e.op), is_signed,
                    integer ? uint8_t(1 + uint8_t(back)) : 0);
    }
    return std::nullopt;
}

std::optional<NativeKind> select_numeric_std(std::string_view name,
                                             const std::vector<std::string_view>& params,
                                             std::string_view ret) {
    // The parameters have already been through canonical_signature, so only the unresolved
    // spellings need to be tested.
    constexpr std::string_view us = "unresolved_unsigned", ss = "unresolved_signed";
    const size_t n = params.size();
    if (n == 2 && name == "resize" && params[1] == "natural") {
        if (params[0] == ss) return kind(NativeKind::ResizeS);
        if (params[0] == us) return kind(NativeKind::ResizeU);
    }
    if (n == 2 && name == "to_signed" && params[0] == "integer" && params[1] == "natural")
        return kind(NativeKind::ToSigned);
    if (n == 2 && name == "to_unsigned" && params[0] == "natural" && params[1] == "natural")
        return kind(NativeKind::ToUnsigned);
    if (n == 1 && name == "to_integer") {
        if (params[0] == ss) return kind(NativeKind::ToIntegerS);
        if (params[0] == us) return kind(NativeKind::ToIntegerU);
    }
    // This test also lets through calls such as "+" on an unsigned and a NATURAL, since the types
    // look like a vector and a count. select_shift finds no such name and returns empty, so
    // control must fall through here rather than return.
    if (n == 2 && (params[0] == us || params[0] == ss) && ret == params[0])
        if (const std::optional<NativeKind> k = select_shift(name, params[0] == ss, params[1]))
            return k;
    if (n != 2) return std::nullopt;
    // The operand pairs: signedness, and which argument (if any) is the integer.
    struct Pair {
        std::string_view first, second;
        bool is_signed;
        // Holds -1 when both operands are vectors, otherwise the 0-based position of the integer.
        int8_t int_at;
    };
    // The integer type goes with the signedness: NATURAL pairs with unsigned and INTEGER with
    // signed. Each pair of types occurs once, so the search below can match at most one row
    // without stopping early.
    constexpr Pair pairs[] = {
        {us, us, false, -1},        {ss, ss, true, -1},       {"natural", us, false, 0},
        {us, "natural", false, 1},  {"integer", ss, true, 0}, {ss, "integer", true, 1},
    };
    const Pair* pair = nullptr;
    for (const Pair& p : pairs)
        if (params[0] == p.first && params[1] == p.second) pair = &p;
    if (!pair) return std::nullopt;
    if (const std::optional<Rel> rel = rel_from_name(name); rel && ret == "boolean") {
        // b1 tells whether there is an integer operand, b2 where it is and b3 the relation. b1 is
        // needed because b2 is 0 both for an integer on the left and for none at all. "<" on a
        // NATURAL and an unsigned gives CompareU with b1 = 1, b2 = 0, b3 = 2.
        return kind(pair->is_signed ? NativeKind::CompareS : NativeKind::CompareU,
                    pair->int_at >= 0, pair->int_at >= 0 ? uint8_t(pair->int_at) : 0,
                    uint8_t(*rel));
    }
    const bool plus = name == "\"+\"";
    if (!plus && name != "\"-\"") return std::nullopt;
    if (pair->int_at < 0) return kind(NativeKind::AddV, pair->is_signed, !plus);
    // The last byte records that the integer is the left operand, which matters for subtraction.
    // "-" on an unsigned and a NATURAL gives signed 0, sub 1, int_left 0.
    return kind(NativeKind::AddI, pair->is_signed, !plus, pair->int_at == 0);
}

std::optional<NativeKind> select_math_real(std::string_view name,
                                           const std::vector<std::string_view>& params,
                                           std::string_view ret) {
    if (ret != "real") return std::nullopt;
    std::optional<RealFn> fn;
    // The parameter count selects the name table, since "log" and "arctan" exist in both forms
    // with different meanings.
    if (params.size() == 1 && params[0] == "real") fn = real_fn_from_name(name, false);
    if (params.size() == 2 && params[0] == "real" && params[1] == "real")
        fn = real_fn_from_name(name, true);
    // An INTEGER base is what separates PowInt from Pow, and real_fn_from_name sees no types, so
    // this case is decided here.
    if (params.size() == 2 && params[0] == "integer" && params[1] == "real" && name == "\"**\"")
        fn = RealFn::PowInt;
    if (!fn) return std::nullopt;
    return kind(NativeKind::Real, uint8_t(*fn));
}

}  // namespace

// The text is used for the log in select_native. Doubled braces in the formats print as single
// ones, and an index beyond its name table prints "?" instead of reading past the end.
std::string native_kind_text(NativeKind k) {
    switch (k.tag) {
        case NativeKind::CompareU:
        case NativeKind::CompareS: {
            const std::string_view rel = k.b3 < kRels.size() ? kRels[k.b3] : "?";
            const std::string i = k.b1 ? fmt::format("Some({})", k.b2) : "None";
            return fmt::format("Compare {{ rel: {}, signed: {}, int: {} }}", rel,
                               bool_text(k.tag == NativeKind::CompareS), i);
        }
        case NativeKind::Logic: return fmt::format("Logic({})", logic_op_text(k.b1));
        case NativeKind::LogicV: return fmt::format("LogicV({})", logic_op_text(k.b1));
        case NativeKind::ReduceV: return fmt::format("ReduceV({})", logic_op_text(k.b1));
        case NativeKind::Not: return "Not";
        case NativeKind::NotV: return "NotV";
        case NativeKind::Convert:
        case NativeKind::ConvertV:
            return fmt::format("{}({})", k.tag == NativeKind::Convert ? "Convert" : "ConvertV",
                               k.b1 < kSubsets.size() ? kSubsets[k.b1] : "?");
        case NativeKind::Shift: {
            constexpr std::array<std::string_view, 5> ops = {"Left", "Right", "RightSign",
                                                             "RotateLeft", "RotateRight"};
            const auto op = [&](uint8_t o) { return o < ops.size() ? ops[o] : "?"; };
            // The value 2 must be tested before the plain truth test, which would otherwise report
            // a logic vector as signed.
            const std::string_view of = k.b2 == 2 ? "vector" : k.b2 ? "signed" : "unsigned";
            if (k.b3 == 0) return fmt::format("Shift {{ op: {}, of: {} }}", op(k.b1), of);
            // Subtracting one undoes the offset added when the kind was built; the zero case has
            // already returned, so this cannot wrap.
            return fmt::format("Shift {{ op: {}, of: {}, negative: {} }}", op(k.b1), of,
                               op(uint8_t(k.b3 - 1)));
        }
        case NativeKind::RisingEdge: return "RisingEdge";
        case NativeKind::FallingEdge: return "FallingEdge";
        case NativeKind::ToIntegerU: return "ToIntegerU";
        case NativeKind::ToIntegerS: return "ToIntegerS";
        case NativeKind::ToUnsigned: return "ToUnsigned";
        case NativeKind::ToSigned: return "ToSigned";
        case NativeKind::ResizeU: return "ResizeU";
        case NativeKind::ResizeS: return "ResizeS";
        case NativeKind::AddV:
            return fmt::format("AddV {{ signed: {}, sub: {} }}", bool_text(k.b1), bool_text(k.b2));
        case NativeKind::AddI:
            return fmt::format("AddI {{ signed: {}, sub: {}, int_left: {} }}", bool_text(k.b1),
                               bool_text(k.b2), bool_text(k.b3));
        case NativeKind::Real:
            return fmt::format("Real({})", k.b1 < kRealFns.size() ? kRealFns[k.b1] : "?");
        default: return "None";
    }
}

// Expects a word followed by its separators, and returns the separators unchanged: "signed]"
// becomes "unresolved_signed]". The whole word is compared, so a name that is already unresolved
// passes through as it is.
std::string canonical_type_word(std::string_view piece) {
    size_t end = 0;
    while (end < piece.size() && !is_separator(piece[end])) ++end;
    const std::string_view word = piece.substr(0, end), rest = piece.substr(end);
    std::string_view canon = word;
    if (word == "signed") canon = "unresolved_signed";
    else if (word == "unsigned") canon = "unresolved_unsigned";
    else if (word == "std_logic_vector") canon = "std_ulogic_vector";
    return fmt::format("{}{}", canon, rest);
}

std::optional<LogicOp> logic_op_from_name(std::string_view name) {
    // The length is checked first, so front and back are not called on an empty name and the
    // subtraction of 2 below cannot wrap. It also rejects a bare pair of quotes.
    if (name.size() < 3 || name.front() != '"' || name.back() != '"') return std::nullopt;
    const std::string_view inner = name.substr(1, name.size() - 2);
    for (size_t i = 0; i < kLogicOps.size(); ++i)
        if (kLogicOps[i] == inner) return static_cast<LogicOp>(i);
    return std::nullopt;
}

std::optional<RealFn> real_fn_from_name(std::string_view name, bool two) {
    if (two) {
        if (name == "log") return RealFn::LogBase;
        if (name == "arctan") return RealFn::Arctan2;
        if (name == "\"**\"") return RealFn::Pow;
        return std::nullopt;
    }
    for (const RealName& r : kRealOne)
        if (r.name == name) return r.fn;
    return std::nullopt;
}

std::optional<NativeKind> select_native(const sema::Db& db, std::string_view package,
                                        sema::DeclId d) {
    // This string owns the characters that name, inner, ret and params all view, so it has to live
    // until the selection is done.
    const std::string text = canonical_signature(decl_signature_text(db, d));
    const bool log = engine_switches().native_log;
    // Printed before the brackets are checked, so the log also shows signatures that are then
    // rejected. The text is the canonical form.
    if (log) fmt::print(stderr, "[native] {}.{}\n", package, text);
    const size_t open = text.find('[');
    // The middle test rejects text that ends at the opening bracket, where the length text.size()
    // - open - 2 would wrap. For "f[]" that length is 3 - 1 - 2 = 0, which leaves inner empty.
    if (open == std::string::npos || open + 1 >= text.size() || text.back() != ']')
        return std::nullopt;
    const std::string_view name = std::string_view(text).substr(0, open);
    std::string_view inner = std::string_view(text).substr(open + 1, text.size() - open - 2);
    std::string_view ret;
    // A function without parameters has "return" directly after the bracket, with no space before
    // it, so it needs its own test. The offsets 7 and 8 are the lengths of the two markers.
    // Without either marker, ret stays empty.
    if (inner.starts_with("return ")) {
        ret = inner.substr(7);
        inner = {};
    } else if (const size_t r = inner.find(" return "); r != std::string_view::npos) {
        ret = inner.substr(r + 8);
        inner = inner.substr(0, r);
    }
    std::vector<std::string_view> params;
    // Empty inner text still yields one empty entry, so a subprogram without parameters has a size
    // of 1 here, not 0; the empty entry equals no type name. Entries are not trimmed, so a space
    // after a comma would prevent a match.
    for (size_t start = 0;;) {
        const size_t comma = inner.find(',', start);
        params.push_back(inner.substr(start, comma == std::string_view::npos ? inner.npos
                                                                              : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::optional<NativeKind> k;
    // The package name is compared exactly, in lower case, and any other package leaves k empty.
    if (package == "std_logic_1164") k = select_std_logic(name, params, ret);
    else if (package == "numeric_std") k = select_numeric_std(name, params, ret);
    else if (package == "math_real") k = select_math_real(name, params, ret);
    if (k && log) fmt::print(stderr, "[native]   -> Some({})\n", native_kind_text(*k));
    return k;
}

}  // namespace vexa::sim
