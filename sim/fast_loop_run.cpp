// Integer programs and fast loops: the run side.

#include "sim/fast_loop.h"

#include <bit>
#include <cmath>

#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"

namespace vexa::sim {

namespace {

// The value a slot's value stands for: a reference to a local slot is followed (again and
// again); null for a reference to anything else and for an empty referenced slot.
const Value* through_refs(const Value& v) {
    // Each pass of the loop moves from one reference to the value it names, so a chain of
    // references ends at the first value that is not one. The result points into a scope's slot
    // (or is `v` itself), so it holds only while that slot is not replaced.
    const Value* at = &v;
    while (at->is_by_ref()) {
        const FrozenVarRef& r = frozen_ref(at->var_ref());
        const auto* local = r.name ? r.name->get_if<lx::Local>() : nullptr;
        // A reference without a name, with a name other than a local, without a scope, or with a
        // slot past the scope's end cannot be followed here; null makes the program decline.
        if (!local || !r.scope || local->slot >= r.scope->slots.size()) return nullptr;
        const std::optional<Value>& slot = r.scope->slots[local->slot];
        if (!slot) return nullptr;
        at = &*slot;
    }
    return at;
}

// Null both when the references cannot be followed and when they end at something other than an
// array; callers treat the two alike.
const Array* array_of(const Value& v) {
    const Value* at = through_refs(v);
    return at && at->is_array() ? &at->array() : nullptr;
}

// `pos` counts from the array's left end, whatever its direction. Bytes are widened to int64, so
// the caller does not see which of the three storages held the element.
[[gnu::always_inline]] inline std::optional<int64_t> element_at(const Array& a, uint64_t pos) {
    if (pos >= a.length()) return std::nullopt;
    if (a.elems.is_bytes()) return a.elems.bytes[pos];
    if (a.elems.is_words()) return a.elems.words[pos];
    // Elements in `vals` may be of any kind, so here the kind has to be tested before the integer
    // is taken.
    const Value& e = a.elems.vals[pos];
    if (!e.is_int()) return std::nullopt;
    return e.int_value();
}

// Null for a slot past the end as well as for an empty one. A reference is returned as it is, not
// followed: callers that need the array behind it go through `array_of`.
const Value* slot_value(const Frame& frame, uint32_t slot) {
    const Scope& s = *frame.scope;
    if (slot >= s.slots.size() || !s.slots[slot]) return nullptr;
    return &*s.slots[slot];
}

// The Int element at a VHDL index of an array; none outside it or for another element.
[[gnu::always_inline]] inline std::optional<int64_t> element_at_index(const Array& a,
                                                                     int64_t index) {
    // The offset from the left bound: index - left for `to`, left - index for `downto`. With 7
    // downto 0, index 5 gives position 2. Bounds far apart can overflow the subtraction, and such
    // an index is outside the array anyway.
    int64_t pos;
    if (a.dir == Dir::To ? __builtin_sub_overflow(index, a.left, &pos)
                         : __builtin_sub_overflow(a.left, index, &pos))
        return std::nullopt;
    // Only the lower end is tested here; `element_at` compares the position with the length.
    if (pos < 0) return std::nullopt;
    return element_at(a, static_cast<uint64_t>(pos));
}

// A REAL operation on the bits of its operands: false for a result that is not finite and for
// a zero divisor (the ordinary evaluation then reports them).
[[gnu::always_inline]] inline bool real_binop(ProgBinOp op, int64_t a, int64_t b, int64_t& out) {
    // Registers are int64 throughout, so a REAL travels as its bit pattern. Arithmetic puts a bit
    // pattern back in `out`, while the comparisons put a plain 0 or 1 there and return before the
    // finite test.
    const double x = std::bit_cast<double>(a), y = std::bit_cast<double>(b);
    double r = 0;
    switch (op) {
        case ProgBinOp::RAdd:
            r = x + y;
            break;
        case ProgBinOp::RSub:
            r = x - y;
            break;
        case ProgBinOp::RMul:
            r = x * y;
            break;
        case ProgBinOp::RDiv:
            // The comparison holds for -0.0 too, so both zeros decline.
            if (y == 0.0) return false;
            r = x / y;
            break;
        case ProgBinOp::REq:
            out = x == y;
            return true;
        case ProgBinOp::RNe:
            out = x != y;
            return true;
        case ProgBinOp::RLt:
            out = x < y;
            return true;
        case ProgBinOp::RLe:
            out = x <= y;
            return true;
        case ProgBinOp::RGt:
            out = x > y;
            return true;
        case ProgBinOp::RGe:
            out = x >= y;
            return true;
        default:
            return false;
    }
    // Catches infinities from overflow and NaN alike; `out` is left untouched then.
    if (!std::isfinite(r)) return false;
    out = std::bit_cast<int64_t>(r);
    return true;
}

// False means that the program declines. The operands come by value, so `out` may be the register
// of either one. After an overflow `out` already holds the wrapped result, so a caller must drop
// the run and not read it.
[[gnu::always_inline]] inline bool binop(ProgBinOp op, int64_t a, int64_t b, int64_t& out) {
    switch (op) {
        case ProgBinOp::Add:
            return !__builtin_add_overflow(a, b, &out);
        case ProgBinOp::Sub:
            return !__builtin_sub_overflow(a, b, &out);
        case ProgBinOp::Mul:
            return !__builtin_mul_overflow(a, b, &out);
        case ProgBinOp::Div:
        case ProgBinOp::Mod:
        case ProgBinOp::Rem: {
            // Tested ahead of both `/` and `%`: a zero divisor and INT64_MIN with -1 are undefined
            // for either operator in C++, even though the remainder of the latter would be 0.
            if (b == 0 || (a == INT64_MIN && b == -1)) return false;
            if (op == ProgBinOp::Div) {
                out = a / b;
            } else {
                int64_t r = a % b;
                // C++ `%` takes the sign of the dividend, which is what Rem wants; Mod takes the
                // sign of the divisor. For -7 and 3, r is -1: Rem gives -1, Mod gives -1 + 3 = 2.
                // For 7 and -3, r is 1 and Mod gives -2.
                if (op == ProgBinOp::Mod && r != 0 && ((r < 0) != (b < 0))) r += b;
                out = r;
            }
            return true;
        }
        case ProgBinOp::Eq:
            out = a == b;
            return true;
        case ProgBinOp::Ne:
            out = a != b;
            return true;
        case ProgBinOp::Lt:
            out = a < b;
            return true;
        case ProgBinOp::Le:
            out = a <= b;
            return true;
        case ProgBinOp::Gt:
            out = a > b;
            return true;
        case ProgBinOp::Ge:
            out = a >= b;
            return true;
        // Any nonzero operand counts as true and the result is 0 or 1. Both operands have been
        // computed by now, so an operand that declines has ended the program even where the other
        // would settle the result.
        case ProgBinOp::And:
            out = a != 0 && b != 0;
            return true;
        case ProgBinOp::Or:
            out = a != 0 || b != 0;
            return true;
        case ProgBinOp::Nand:
            out = a == 0 || b == 0;
            return true;
        case ProgBinOp::Nor:
            out = a == 0 && b == 0;
            return true;
        default:
            // Everything not listed above goes to the REAL operations, which refuse an operation
            // they do not know.
            return real_binop(op, a, b, out);
    }
}

}  // namespace

// Takes an index in the array's own bounds, unlike `element_int_at_pos`, which counts from the
// left end. An array held directly skips the walk through references.
std::optional<int64_t> element_int_at(const Value& v, int64_t index) {
    const Array* a = v.is_array() ? &v.array() : array_of(v);
    if (!a) return std::nullopt;
    return element_at_index(*a, index);
}

// For callers that have worked out the position themselves, such as an alias element, whose index
// follows the alias's range and not the array's.
std::optional<int64_t> element_int_at_pos(const Value& v, uint64_t pos) {
    const Array* a = array_of(v);
    if (!a) return std::nullopt;
    return element_at(*a, pos);
}

std::optional<int64_t> array_attribute(const Value& v, uint8_t which) {
    VEXA_CHECK(which <= 4, "an array attribute selector is at most 4");
    const Array* a = array_of(v);
    // An empty array gives none even for LENGTH, not 0. `run_fast_loop` uses this query to find
    // references that do not lead to a non-empty array.
    if (!a || a->length() == 0) return std::nullopt;
    const int64_t left = a->left;
    const int64_t right = a->right();
    // For 7 downto 0: LEFT 7, RIGHT 0, HIGH 7, LOW 0 and LENGTH 8. Only HIGH and LOW depend on the
    // direction.
    const bool to = a->dir == Dir::To;
    switch (which) {
        case 0:
            return left;
        case 1:
            return right;
        case 2:
            return to ? right : left;
        case 3:
            return to ? left : right;
        default:
            return static_cast<int64_t>(a->length());
    }
}

namespace {

// The forms of a cell: the operations of `ProgBinOp` follow kBin (register operands) and kBinK
// (the second operand the constant `k`).
enum CellKind : uint8_t {
    // Operation number n has the kinds 8 + n with two registers and 40 + n with a constant, so
    // `run_cells` reaches form and operation in a single switch.
    kConst = 0,
    kSlot = 1,
    kElem = 2,
    kAsIs = 3,     // the instruction `code[slot]`, run as it is
    kModMask = 4,  // mod by a positive power of two: `a & k`
    kRow = 5,      // the running process's row `slot`
    kRealSlot = 6, // the bits of the REAL in `slot`
    kToReal = 7,   // register `a` converted to REAL
    kBin = 8,
    kBinK = kBin + 32,
};
// Keeps the two blocks of 32 from overlapping and each kind within the uint8_t of a cell. More
// than 32 operations would need a wider gap between kBin and kBinK.
static_assert(kProgBinOps <= 32 && kBinK + 32 <= 256);

// Lists the operations whose operands may change places, so that a constant on the left can be
// folded too. Orderings are left out: 3 < x is not x < 3, and swapping would need the opposite
// operation.
bool commutes(ProgBinOp op) {
    switch (op) {
        case ProgBinOp::Add:
        case ProgBinOp::Mul:
        case ProgBinOp::Eq:
        case ProgBinOp::Ne:
        case ProgBinOp::And:
        case ProgBinOp::Or:
        case ProgBinOp::Nand:
        case ProgBinOp::Nor:
        case ProgBinOp::RAdd:
        case ProgBinOp::RMul:
        case ProgBinOp::REq:
        case ProgBinOp::RNe:
            return true;
        default:
            return false;
    }
}

// Works in two passes: the first counts the reads and writes of each register, the second emits
// one cell per instruction and folds constants into the operations that use them. The cells of
// folded constants are removed at the end.
std::vector<ProgCell> seal_cells(const std::vector<ProgOp>& code, uint8_t result) {
    // Registers written once by a constant and read once, by the operation that folds it.
    uint8_t reads[kProgRegisters] = {}, writes[kProgRegisters] = {};
    std::optional<int64_t> konst[kProgRegisters];
    auto read = [&](uint8_t r) {
        if (r < kProgRegisters) reads[r] += 1;
    };
    for (const ProgOp& op : code) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // Writes are counted for every instruction, since a register written twice may
                // hold something other than its constant when it is read.
                if (x.dst < kProgRegisters) writes[x.dst] += 1;
                if constexpr (std::is_same_v<T, prog::Bin>) {
                    read(x.a);
                    read(x.b);
                } else if constexpr (std::is_same_v<T, prog::Elem> ||
                                     std::is_same_v<T, prog::AliasElem>) {
                    read(x.idx);
                } else if constexpr (std::is_same_v<T, prog::ToReal>) {
                    read(x.a);
                }
            },
            op);
    }
    // The result is read by the end of the run. Without this count, a constant that is used once
    // and is also the result would be folded away and its register returned unwritten.
    read(result);
    // Each instruction pushes exactly one cell in the loop below, so positions in `cells` match
    // positions in `code` and this size is enough.
    std::vector<bool> dropped(code.size(), false);
    std::vector<int64_t> defined_at(kProgRegisters, -1);
    std::vector<ProgCell> cells;
    cells.reserve(code.size());
    // One write and one read mean that the operation at hand is the constant's sole user, so its
    // cell can go. With a second reader, that reader would find a register nobody wrote.
    auto foldable = [&](uint8_t r, size_t before) {
        return r < kProgRegisters && konst[r] && reads[r] == 1 && writes[r] == 1 &&
               defined_at[r] >= 0 && static_cast<size_t>(defined_at[r]) < before;
    };
    for (size_t i = 0; i < code.size(); ++i) {
        const ProgOp& op = code[i];
        if (const auto* c = std::get_if<prog::Const>(&op)) {
            if (c->dst < kProgRegisters) {
                konst[c->dst] = c->v;
                defined_at[c->dst] = static_cast<int64_t>(cells.size());
            }
            cells.push_back(ProgCell{kConst, c->dst, 0, 0, static_cast<uint32_t>(i), c->v});
            continue;
        }
        if (const auto* x = std::get_if<prog::Slot>(&op)) {
            cells.push_back(ProgCell{kSlot, x->dst, 0, 0, x->slot, 0});
            continue;
        }
        if (const auto* x = std::get_if<prog::Row>(&op)) {
            cells.push_back(ProgCell{kRow, x->dst, 0, 0, x->row, 0});
            continue;
        }
        if (const auto* x = std::get_if<prog::Elem>(&op)) {
            cells.push_back(ProgCell{kElem, x->dst, x->idx, 0, x->slot, 0});
            continue;
        }
        if (const auto* x = std::get_if<prog::RealSlot>(&op)) {
            cells.push_back(ProgCell{kRealSlot, x->dst, 0, 0, x->slot, 0});
            continue;
        }
        if (const auto* x = std::get_if<prog::ToReal>(&op)) {
            cells.push_back(ProgCell{kToReal, x->dst, x->a, 0, 0, 0});
            continue;
        }
        const auto* bin = std::get_if<prog::Bin>(&op);
        if (!bin) {
            // `slot` carries the index of the instruction here, not a slot, so a Prog has to keep
            // its `code` in step with its `cells`. The destination is taken from the instruction
            // when it runs.
            cells.push_back(ProgCell{kAsIs, 0, 0, 0, static_cast<uint32_t>(i), 0});
            continue;
        }
        const uint8_t opn = static_cast<uint8_t>(bin->op);
        uint8_t other = bin->a;
        std::optional<uint8_t> folded;
        // The second operand is tried first, as kBinK holds its constant there. x - 3 folds, 3 + x
        // folds after the swap, and 3 - x keeps both registers. In 2 + 3 only the 3 is folded; the
        // 2 stays a constant cell.
        if (foldable(bin->b, cells.size())) {
            folded = bin->b;
        } else if (commutes(bin->op) && foldable(bin->a, cells.size())) {
            folded = bin->a;
            other = bin->b;
        }
        if (!folded) {
            cells.push_back(ProgCell{static_cast<uint8_t>(kBin + opn), bin->dst, bin->a, bin->b, 0, 0});
            continue;
        }
        const int64_t k = *konst[*folded];
        dropped[static_cast<size_t>(defined_at[*folded])] = true;
        // For k = 8 the mask is 7, and -3 & 7 = 5, the same as Mod: -3 + 8. It works for negative
        // operands because Mod by a positive number is never negative; Rem keeps the dividend's
        // sign and so must not take this path. k = 1 gives the mask 0 and the result 0.
        if (bin->op == ProgBinOp::Mod && k > 0 && (k & (k - 1)) == 0)
            cells.push_back(ProgCell{kModMask, bin->dst, other, 0, 0, k - 1});
        else
            cells.push_back(ProgCell{static_cast<uint8_t>(kBinK + opn), bin->dst, other, 0, 0, k});
    }
    // Dropped cells are removed only now, because `defined_at` and `dropped` refer to positions
    // that must not shift during the pass.
    std::vector<ProgCell> kept;
    kept.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        if (!dropped[i]) kept.push_back(cells[i]);
    return kept;
}

// An instruction without a cell form of its own.
bool run_as_is(const ProgOp& op, int64_t* r, const Frame& frame) {
    // Writes nothing but the registers, and only once the instruction has succeeded, so a decline
    // leaves the frame as it was.
    const Scope& scope = *frame.scope;
    auto slot_value = [&](uint32_t slot) -> const Value* {
        return slot < scope.slots.size() && scope.slots[slot] ? &*scope.slots[slot] : nullptr;
    };
    if (const auto* x = std::get_if<prog::AliasElem>(&op)) {
        // The alias's range is looked up by its declaration in this frame; an alias without an
        // entry declines.
        const RangeValue* range = nullptr;
        for (const auto& [decl, rv] : frame.alias_ranges)
            if (decl == x->alias) {
                range = &rv;
                break;
            }
        if (!range) return false;
        const int64_t i = r[x->idx];
        const bool to = range->dir == Dir::To;
        int64_t pos = 0, len = 0;
        // Computes the offset of the index from the alias's left bound and the length of its
        // range, each by direction. For an alias 3 downto 0 and index 1, pos is 2 and len is 3 - 0
        // + 1 = 4. Bounds too far apart for int64 decline.
        if (__builtin_sub_overflow(to ? i : range->left, to ? range->left : i, &pos) ||
            __builtin_sub_overflow(to ? range->right : range->left,
                                   to ? range->left : range->right, &len) ||
            __builtin_add_overflow(len, 1, &len))
            return false;
        // A null range has no elements: 5 to 2 comes out as -2 and is taken as 0, so every index
        // then fails the next test.
        if (len < 0) len = 0;
        // The index must lie in the alias's own range, even where the array behind it is longer.
        // The array's length is tested separately by `element_int_at_pos`.
        if (pos < 0 || pos >= len) return false;
        const Value* v = slot_value(x->slot);
        if (!v) return false;
        std::optional<int64_t> e = element_int_at_pos(*v, static_cast<uint64_t>(pos));
        if (!e) return false;
        r[x->dst] = *e;
        return true;
    }
    // Declines for an empty array as well, since `array_attribute` has no value for one.
    if (const auto* x = std::get_if<prog::Bound>(&op)) {
        const Value* v = slot_value(x->slot);
        if (!v) return false;
        std::optional<int64_t> b = array_attribute(*v, x->which);
        if (!b) return false;
        r[x->dst] = *b;
        return true;
    }
    return false;
}

}  // namespace

// The cells are made from `p.code` because `code` has been moved from by then. Whoever changes the
// instructions of a Prog afterwards has to build it anew, or the cells still run the old ones.
Prog make_prog(std::vector<ProgOp> code, uint8_t result) {
    Prog p{std::move(code), result, {}};
    p.cells = seal_cells(p.code, result);
    return p;
}

namespace {

// The registers' sources: the slots of a frame and the process's rows, or the integers of a
// call's arguments.
struct FrameSlots {
    // Borrows the slots and rows for one run. The raw pointer and count hold as long as the
    // scope's slots are not resized, which running a program does not do.
    const Frame& frame;
    const std::optional<Value>* slots;
    size_t count;
    std::span<const Value> rows;
    [[gnu::always_inline]] const Value* value(uint32_t slot) const {
        return slot < count && slots[slot] ? &*slots[slot] : nullptr;
    }
    // References are not followed for plain integers: a slot holding one declines here, whereas
    // element reads do look through it.
    [[gnu::always_inline]] bool int_at(uint32_t slot, int64_t& out) const {
        const Value* v = value(slot);
        if (!v || !v->is_int()) return false;
        out = v->int_value();
        return true;
    }
    [[gnu::always_inline]] bool row_int(uint32_t row, int64_t& out) const {
        if (row >= rows.size() || !rows[row].is_int()) return false;
        out = rows[row].int_value();
        return true;
    }
    [[gnu::always_inline]] bool real_at(uint32_t slot, int64_t& out) const {
        const Value* v = value(slot);
        if (!v || !v->is_real()) return false;
        // Hands over the bit pattern, the form in which `real_binop` expects its operands.
        out = std::bit_cast<int64_t>(v->real_value());
        return true;
    }
};
// Offers only the integers of the call. Elements, rows and REALs decline through these stubs, and
// instructions run as they are decline because this run passes no frame.
struct ArgSlots {
    std::span<const int64_t> args;
    [[gnu::always_inline]] const Value* value(uint32_t) const { return nullptr; }
    [[gnu::always_inline]] bool row_int(uint32_t, int64_t&) const { return false; }
    [[gnu::always_inline]] bool real_at(uint32_t, int64_t&) const { return false; }
    [[gnu::always_inline]] bool int_at(uint32_t slot, int64_t& out) const {
        if (slot >= args.size()) return false;
        out = args[slot];
        return true;
    }
};

// The source of the values is a template parameter, so frames and plain arguments share this loop
// without an indirect call per read. The first cell that declines ends the run; nothing outside
// `r` has been written, so the caller can evaluate the expression again from the start.
template <class Slots>
[[gnu::always_inline]] inline std::optional<int64_t> run_cells(const Prog& p, const Slots& in,
                                                               const Frame* frame) {
    // Left uninitialised: a program has to write each register before reading it, and use register
    // numbers below `kProgRegisters`. Nothing here checks either.
    int64_t r[kProgRegisters];
    for (const ProgCell& c : p.cells) {
        switch (c.kind) {
            case kConst:
                r[c.dst] = c.k;
                break;
            case kSlot:
                if (!in.int_at(c.slot, r[c.dst])) return std::nullopt;
                break;
            case kRow:
                if (!in.row_int(c.slot, r[c.dst])) return std::nullopt;
                break;
            case kElem: {
                const Value* v = in.value(c.slot);
                if (!v) return std::nullopt;
                // An array in the slot itself is indexed straight away; only other values take the
                // way through `element_int_at`, which follows references.
                std::optional<int64_t> e = v->is_array() ? element_at_index(v->array(), r[c.a])
                                                         : element_int_at(*v, r[c.a]);
                if (!e) return std::nullopt;
                r[c.dst] = *e;
                break;
            }
            case kAsIs:
                if (!frame || !run_as_is(p.code[c.slot], r, *frame)) return std::nullopt;
                break;
            case kModMask:
                r[c.dst] = r[c.a] & c.k;
                break;
            case kRealSlot:
                if (!in.real_at(c.slot, r[c.dst])) return std::nullopt;
                break;
            case kToReal:
                // Converts the number and then stores its bits: integer 3 becomes the pattern of
                // 3.0. Beyond 2^53 not every integer has an exact double, and the nearest
                // representable value is used.
                r[c.dst] = std::bit_cast<int64_t>(static_cast<double>(r[c.a]));
                break;
// Makes the two cases of one operation, with the second operand from a register or from `k`. The
// operation is a constant in each call, so the inlined `binop` can shrink to that operation alone.
#define VEXA_PROG_BIN(OP)                                                                     \
    case kBin + static_cast<uint8_t>(ProgBinOp::OP):                                          \
        if (!binop(ProgBinOp::OP, r[c.a], r[c.b], r[c.dst])) return std::nullopt;             \
        break;                                                                                \
    case kBinK + static_cast<uint8_t>(ProgBinOp::OP):                                         \
        if (!binop(ProgBinOp::OP, r[c.a], c.k, r[c.dst])) return std::nullopt;                \
        break;
                // An operation added to ProgBinOp needs a line here as well; without it, its cells
                // reach the default and the program declines every time.
                VEXA_PROG_BIN(Add)
                VEXA_PROG_BIN(Sub)
                VEXA_PROG_BIN(Mul)
                VEXA_PROG_BIN(Div)
                VEXA_PROG_BIN(Mod)
                VEXA_PROG_BIN(Rem)
                VEXA_PROG_BIN(Eq)
                VEXA_PROG_BIN(Ne)
                VEXA_PROG_BIN(Lt)
                VEXA_PROG_BIN(Le)
                VEXA_PROG_BIN(Gt)
                VEXA_PROG_BIN(Ge)
                VEXA_PROG_BIN(And)
                VEXA_PROG_BIN(Or)
                VEXA_PROG_BIN(Nand)
                VEXA_PROG_BIN(Nor)
                VEXA_PROG_BIN(RAdd)
                VEXA_PROG_BIN(RSub)
                VEXA_PROG_BIN(RMul)
                VEXA_PROG_BIN(RDiv)
                VEXA_PROG_BIN(REq)
                VEXA_PROG_BIN(RNe)
                VEXA_PROG_BIN(RLt)
                VEXA_PROG_BIN(RLe)
                VEXA_PROG_BIN(RGt)
                VEXA_PROG_BIN(RGe)
#undef VEXA_PROG_BIN
            default:
                return std::nullopt;
        }
    }
    return r[p.result];
}

}  // namespace

std::optional<int64_t> run_int_prog(const Prog& p, const Frame& frame,
                                    std::span<const Value> rows) {
    if (p.cells.empty()) [[unlikely]] {
        // Every register is written before it is read; only the result of an empty program is
        // never written, and it is 0.
        if (p.code.empty()) return 0;
        // Seals a temporary copy on each call, so a program meant to run often should come from
        // `make_prog`. The call goes one level deep: a constant is dropped only in favour of the
        // operation that folds it, so non-empty code leaves at least one cell.
        return run_int_prog(make_prog(p.code, p.result), frame, rows);
    }
    const Scope& scope = *frame.scope;
    return run_cells(p, FrameSlots{frame, scope.slots.data(), scope.slots.size(), rows}, &frame);
}

// For programs over integer arguments alone; `args[i]` takes the place of slot i, and a slot past
// the end declines.
std::optional<int64_t> run_int_prog_on(const Prog& p, std::span<const int64_t> args) {
    if (p.cells.empty()) [[unlikely]] {
        if (p.code.empty()) return 0;
        return run_int_prog_on(make_prog(p.code, p.result), args);
    }
    return run_cells(p, ArgSlots{args}, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Fast loops

std::expected<std::optional<FastBounds>, std::string> prepare_fast_targets(ExecCtx& ctx,
                                                                           const FastLoop& loop,
                                                                           Frame& frame) {
    // An element target is not counted as REAL whatever its type, because element stores deal with
    // integers only.
    auto real_target = [&](size_t i) {
        return !loop.elements[i] &&
               ctx.interp.run_types[loop.targets[i].second].has(TypeRow::kFloatingClass);
    };
    // All targets are checked before any range is evaluated, so a loop that cannot run fast
    // declines without that work. An element target must hold the array itself, not a reference,
    // since `store_element` changes the slot's own value.
    for (size_t i = 0; i < loop.targets.size(); ++i) {
        const Value* v = slot_value(frame, loop.targets[i].first);
        if (!v || (loop.elements[i] ? !v->is_array() : real_target(i) ? !v->is_real() : !v->is_int()))
            return std::nullopt;
    }
    FastBounds bounds;
    for (size_t i = 0; i < loop.targets.size(); ++i) {
        const TypeId ty = loop.targets[i].second;
        if (real_target(i)) {
            OptRealRangeResult r = real_type_range(ctx, ty, frame);
            // An error from evaluating the range is passed on, whereas a type without a range
            // makes the loop decline.
            if (!r) return std::unexpected(std::move(r.error()));
            if (!*r) return std::nullopt;
            const RealRangeValue& rv = **r;
            TargetBounds b;
            b.real = true;
            // Puts the bounds in ascending order whatever the direction: 7 downto 0 gives low 0
            // and high 7. A null range keeps low above high, so no value passes and each
            // assignment hands over.
            b.real_low = rv.dir == Dir::To ? rv.left : rv.right;
            b.real_high = rv.dir == Dir::To ? rv.right : rv.left;
            bounds.push_back(b);
            continue;
        }
        OptRangeResult r = type_range(ctx, ty, frame);
        if (!r) return std::unexpected(std::move(r.error()));
        if (!*r) return std::nullopt;
        const RangeValue& rv = **r;
        bounds.push_back(TargetBounds{rv.dir == Dir::To ? rv.left : rv.right,
                                      rv.dir == Dir::To ? rv.right : rv.left});
    }
    // One entry per target in the order of `loop.targets`; a statement's `target` indexes both.
    return bounds;
}

namespace {

// How a statement list ended. Done and Next both lead on to the end of the iteration, while the
// other three end the fast run.
enum class BodyCode : uint8_t { Done = 0, Next = 1, Exit = 2, Return = 3, HandOver = 4 };

// `word` depends on the code: the operation to resume at for HandOver, the returned value for
// Return, and 0 otherwise.
struct BodyResult {
    BodyCode code = BodyCode::Done;
    int64_t word = 0;
};

BodyResult hand_over(uint64_t at) {
    return {BodyCode::HandOver, static_cast<int64_t>(at)};
}

// Stores an integer element of the array held in `slot`; false when the slot holds no array,
// the index is outside it or the element there is no integer.
bool store_element(Frame& frame, uint32_t slot, int64_t index, int64_t v) {
    const Value* held = slot_value(frame, slot);
    // Reading the element first does all the checking: there is an array, the index is inside it
    // and the element is an integer. The subtraction below can then neither overflow nor give a
    // negative position.
    if (!held || !element_int_at(*held, index)) return false;
    std::optional<Value>& entry = frame.scope->slots[slot];
    Array& a = array_make_mut(*entry);
    const uint64_t pos = static_cast<uint64_t>(a.dir == Dir::To ? index - a.left : a.left - index);
    // A byte holds 0 to 255; 300 would be cut to 44. Such values, and arrays with general storage,
    // go through `array_set` instead.
    if (a.elems.is_bytes() && v >= 0 && v <= 255)
        a.elems.bytes[pos] = static_cast<uint8_t>(v);
    else if (a.elems.is_words())
        a.elems.words[pos] = v;
    else
        array_set(a, pos, Value::of_int(v));
    return true;
}

// `ops` counts the operations the ordinary code would have made for the statements run, up to
// the one handed over (the interpreter counts that one when it makes it).
BodyResult run_fast_body(const std::vector<FastStmt>& body, Frame& frame,
                         std::span<const Value> rows,
                         const std::vector<std::pair<uint32_t, TypeId>>& targets,
                         const FastBounds& bounds, uint64_t& ops) {
    for (const FastStmt& s : body) {
        // The numbers are positions in the variant of `FastStmt::kind`: Assign, Element, If, Exit,
        // Next, Slow, Return. Reordering the variant without this switch would make `get_if`
        // return null, which is dereferenced below.
        switch (s.kind.index()) {
            case 0: {
                const auto& a = *std::get_if<fast::Assign>(&s.kind);
                std::optional<int64_t> v = run_int_prog(a.value, frame, rows);
                const TargetBounds& b = bounds[static_cast<uint32_t>(a.target)];
                if (!v) return hand_over(a.at);
                if (b.real) {
                    const double x = std::bit_cast<double>(*v);
                    // Written as a negated conjunction so that NaN, for which both comparisons are
                    // false, hands over as well.
                    if (!(x >= b.real_low && x <= b.real_high)) return hand_over(a.at);
                    scope_set_slot(*frame.scope, targets[a.target].first, Value::of_real(x));
                    ++ops;
                    break;
                }
                // The bounds are tested before the slot is written, so the ordinary code finds the
                // old value when it runs the assignment again. Earlier statements of the iteration
                // stay done and are not repeated.
                if (*v < b.low || *v > b.high) return hand_over(a.at);
                scope_set_slot(*frame.scope, targets[a.target].first, Value::of_int(*v));
                ++ops;
                break;
            }
            case 1: {
                const auto& e = *std::get_if<fast::Element>(&s.kind);
                // Index and value are both computed before anything is stored, and `store_element`
                // makes the last check itself. A failure at any of these points resumes at `e.at`
                // with the array unchanged.
                std::optional<int64_t> i = run_int_prog(e.index, frame, rows);
                if (!i) return hand_over(e.at);
                std::optional<int64_t> v = run_int_prog(e.value, frame, rows);
                const TargetBounds& b = bounds[static_cast<uint32_t>(e.target)];
                if (!v || *v < b.low || *v > b.high) return hand_over(e.at);
                if (!store_element(frame, e.slot, *i, *v)) return hand_over(e.at);
                ++ops;
                break;
            }
            case 2: {
                const auto& f = *std::get_if<fast::If>(&s.kind);
                const std::vector<FastStmt>* chosen = &f.otherwise;
                // A test per arm tried, and the jump to the end after a chosen arm's statements.
                uint64_t tests = 0;
                for (const auto& [cond, stmts] : f.arms) {
                    std::optional<int64_t> c = run_int_prog(cond, frame, rows);
                    // Resumes at the start of the whole if, where the ordinary code repeats the
                    // tests already made. That is why they are kept in `tests` and not yet added
                    // to `ops`.
                    if (!c) return hand_over(f.at);
                    ++tests;
                    if (*c != 0) {
                        chosen = &stmts;
                        break;
                    }
                }
                ops += tests;
                BodyResult r = run_fast_body(*chosen, frame, rows, targets, bounds, ops);
                // Anything but Done leaves the enclosing lists too, before the jump after the arm
                // is counted. A hand-over keeps the inner statement's operation, so the chosen arm
                // is not tested again.
                if (r.code != BodyCode::Done) return r;
                // With the second arm chosen and one assignment in it, the count is 2 tests + 1
                // assignment + 1 jump = 4. The else part comes last and needs no jump.
                if (chosen != &f.otherwise) ++ops;
                break;
            }
            case 3:
            case 4: {
                const bool is_exit = s.kind.index() == 3;
                const std::optional<Prog>& cond = is_exit ? std::get_if<fast::Exit>(&s.kind)->cond
                                                          : std::get_if<fast::Next>(&s.kind)->cond;
                const uint64_t at = is_exit ? std::get_if<fast::Exit>(&s.kind)->at
                                            : std::get_if<fast::Next>(&s.kind)->at;
                // The test and the jump count separately: a false condition adds 1, a true one 2,
                // and a statement without a condition 1.
                if (cond) {
                    std::optional<int64_t> c = run_int_prog(*cond, frame, rows);
                    if (!c) return hand_over(at);
                    ++ops;
                    if (*c == 0) break;
                }
                ++ops;
                return {is_exit ? BodyCode::Exit : BodyCode::Next, 0};
            }
            case 5:
                // Hands over every time it is reached; the statements before it have already taken
                // effect and been counted.
                return hand_over(std::get_if<fast::Slow>(&s.kind)->at);
            default: {
                const auto& r = *std::get_if<fast::Return>(&s.kind);
                std::optional<int64_t> v = run_int_prog(r.value, frame, rows);
                if (!v) return hand_over(r.at);
                ++ops;
                return {BodyCode::Return, *v};
            }
        }
    }
    return {};
}

}  // namespace

std::expected<FastOutcome, std::string> run_fast_loop(ExecCtx& ctx, const FastLoop& loop,
                                                      Frame& frame, const FastBounds& bounds,
                                                      int64_t first) {
    // Arrays read through references that the queries cannot follow are read once and put in
    // their slots for the run; the references go back on every way out.
    std::vector<std::pair<uint32_t, Value>> unwrapped;
    // Must run on every way out once a slot has been unwrapped, or the frame would keep a copy of
    // the array where its code expects the reference. It moves the references out, so it serves
    // once per run.
    auto put_back = [&] {
        for (auto& [slot, ref] : unwrapped) scope_set_slot(*frame.scope, slot, std::move(ref));
    };
    for (uint32_t slot : loop.arrays) {
        const Value* v = slot_value(frame, slot);
        // Leaves alone slots that hold no reference and those whose reference the queries follow
        // to a non-empty array. LENGTH serves purely as the test here.
        if (!v || !v->is_by_ref() || array_attribute(*v, 4)) continue;
        EvalResult read = read_through_ref(ctx, *v);
        if (!read) {
            // Slots unwrapped in earlier rounds have to get their references back before the error
            // leaves.
            put_back();
            return std::unexpected(std::move(read.error()));
        }
        if (!read->is_array()) continue;
        // The reference is copied before the slot is overwritten, because `v` points into that
        // very slot.
        unwrapped.emplace_back(slot, *v);
        scope_set_slot(*frame.scope, slot, std::move(*read));
    }

    VEXA_CHECK_INDEX(loop.state, frame.loop_states.size(), "loop state");
    // A copy, of which only `last` and `step` are used; this function does not write the frame's
    // loop state.
    const LoopState ls = frame.loop_states[loop.state];
    // Each iteration counts as the ordinary code's steps would: the operations its statements
    // made and the loop's ForNext after them.
    uint64_t work = 0;
    FastOutcome out;
    int64_t i = first;
    for (;;) {
        // Set before the body so that its programs read the current value, and so that code taking
        // over in the middle of an iteration finds it in the slot.
        scope_set_slot(*frame.scope, loop.slot, Value::of_int(i));
        BodyResult r = run_fast_body(loop.body, frame, ctx.process.signal_rows, loop.targets, bounds, work);
        // An exit leaves `out` at Finished, the same as reaching the last value.
        if (r.code == BodyCode::Exit) break;
        if (r.code == BodyCode::Return) {
            out = {FastOutcome::Kind::Return, 0, r.word};
            break;
        }
        if (r.code == BodyCode::HandOver) {
            out = {FastOutcome::Kind::HandOver, static_cast<uint64_t>(r.word), 0};
            break;
        }
        // Equality serves rising and falling loops alike, but needs `first` to reach `last` in
        // whole steps. The body runs before this test, so a loop with an empty range must not get
        // here.
        if (i == ls.last) {
            ++work;
            break;
        }
        // Tested between iterations and after the last-value test: a loop that has just ended is
        // not handed over, and a run may exceed the limit by the work of one iteration.
        if (work >= kFastRunWork) [[unlikely]] {
            // The loop's ForNext goes on (counted when the interpreter makes it), so that the
            // activation counts the work and looks at the stop request.
            out = {FastOutcome::Kind::HandOver, loop.end - 1, 0};
            break;
        }
        ++work;
        // Added as unsigned, where wrapping is defined; a step of -1 becomes 2^64 - 1 and still
        // lowers `i` by one.
        i = static_cast<int64_t>(static_cast<uint64_t>(i) + static_cast<uint64_t>(ls.step));
    }
    // Counted for each way the run can end, hand-overs included, so the interpreter's total covers
    // the operations done here.
    ctx.interp.step_work += work;
    put_back();
    return out;
}

}  // namespace vexa::sim
