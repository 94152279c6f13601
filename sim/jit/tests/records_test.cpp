// Flat record layouts of record types, flat images written and read back, and the byte arena's
// allocation rule.

#include <gtest/gtest.h>

#include <cmath>

#include "jit/rt_context.h"
#include "sim/interp/interp.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {
namespace {

// Record types declared in a small VHDL process are elaborated, and the layouts computed for them
// are compared field by field with hand-written tables. The process runs up to its wait so that a
// frame exists; the variables v0, v1, ... found through that frame give the type ids from which
// layouts are requested, and the requests of one test share a cache. The image test uses such
// layouts to write a value into bytes, read it back and write it again. Arena allocation is tested
// apart from this, on a bare buffer without a design.
std::string big_enum() {
    std::string s = "    type big is (";
    // 257 literals take positions 0 to 256, one more than a byte can hold. An array of them is
    // therefore laid out as 8-byte Ints instead of Bytes.
    for (int k = 0; k < 257; ++k) s += fmt::format("{}e{}", k ? ", " : "", k);
    return s + ");\n";
}

class FlatRecords : public testing::InterpFixture {
protected:
    // Process `p` declaring `decls` and variables v0, v1, ... of the record types `types`.
    void declare(const std::string& decls, const std::vector<std::string>& types) {
        std::string body = "  p: process\n" + decls;
        for (size_t k = 0; k < types.size(); ++k) body += fmt::format("    variable v{} : {};\n", k, types[k]);
        build_top(body + "  begin\n    wait;\n  end process;\n", {"p"});
        // A failure here leaves only this helper and the test goes on, so type_of has to cope with
        // an empty states_.
        ASSERT_EQ(states_.size(), 1u);
        run();  // to the wait: the process's frame holds its objects
    }
    // Finds variable vK by name among the declarations of the frame's slots, where K is the
    // position in the list given to declare. That call has to come first.
    TypeId type_of(size_t k) {
        if (states_.empty() || states_[0]->frames.empty()) return {};
        const Code& code = *states_[0]->frames.front().code;
        const sema::Db& db = *interp_->db;
        for (const DeclId d : code.slots->order) {
            const auto* o = db.decls[d].get_if<sema::ObjectData>();
            if (o && db.text(db.decls[d].name) == fmt::format("v{}", k)) return o->type;
        }
        ADD_FAILURE() << "no variable v" << k;
        return {};
    }
    // Null means that the type has no layout. A missing variable gives null too, but type_of has
    // then already recorded a failure.
    std::shared_ptr<const FlatLayout> layout(size_t k) {
        if (!type_of(k).valid()) return nullptr;
        ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
        return record_layout(ctx, states_[0]->frames.front(), cache_, type_of(k));
    }
    FlatLayouts cache_;
};

const char* kDecls =
    "    type r_mixed is record i : integer; b : bit_vector(7 downto 0); r : real; end record;\n"
    "    type r_odd is record b : bit_vector(0 to 2); i : integer; end record;\n"
    "    type r_str is record s : string(1 to 4); t : time; end record;\n"
    "    type r_nest is record a : r_odd; c : character; end record;\n"
    "    type r_full is record b : bit_vector(0 to 65535); end record;\n"
    "    type r_over is record b : bit_vector(0 to 65535); c : boolean; end record;\n"
    "    type r_reals is record x : real_vector(0 to 3); end record;\n"
    "    type r_open is record b : bit_vector; end record;\n"
    "    type ptr is access integer;\n"
    "    type r_access is record p : ptr; end record;\n"
    "    type grid is array (0 to 1, 0 to 1) of bit;\n"
    "    type r_grid is record g : grid; end record;\n"
    "    subtype r_closed is r_open(b(0 to 3));\n"
    "    subtype r_same is r_mixed;\n";

TEST_F(FlatRecords, LayoutsOfRecordTypes) {
    struct Field {
        // Offsets count bytes, while length counts elements and stays 0 for scalars and nested
        // records. The bounds in left and ascending matter for array fields only.
        FlatKind kind;
        uint64_t offset, length;
        int64_t left;
        uint8_t ascending;
    };
    struct Case {
        const char* type;
        std::optional<uint64_t> size;  // none: no layout
        std::vector<Field> fields;
    };
    // Fields are packed without padding: in r_odd three bytes put the integer at offset 3, and 3 +
    // 8 gives size 11; r_nest adds an 8-byte character at 11 and ends at 19. r_full takes exactly
    // 65536 bytes and has a layout, while one more byte in r_over leaves none. The checks after
    // the loop refer to rows 0, 6, 10 and 11 by position, so new rows belong at the end.
    const std::vector<Case> cases = {
        {"r_mixed", 24, {{FlatKind::Int, 0, 0, 0, 0}, {FlatKind::Bytes, 8, 8, 7, 0}, {FlatKind::Real, 16, 0, 0, 0}}},
        {"r_odd", 11, {{FlatKind::Bytes, 0, 3, 0, 1}, {FlatKind::Int, 3, 0, 0, 0}}},
        {"r_str", 12, {{FlatKind::Bytes, 0, 4, 1, 1}, {FlatKind::Int, 4, 0, 0, 0}}},
        {"r_nest", 19, {{FlatKind::Record, 0, 0, 0, 0}, {FlatKind::Int, 11, 0, 0, 0}}},
        {"r_full", 65536, {{FlatKind::Bytes, 0, 65536, 0, 1}}},
        {"r_big", 8 * 2, {{FlatKind::Ints, 0, 2, 0, 1}}},
        {"r_over", std::nullopt, {}},
        {"r_reals", std::nullopt, {}},
        {"r_access", std::nullopt, {}},
        {"r_grid", std::nullopt, {}},
        {"r_closed", std::nullopt, {}},
        {"r_same", 24, {{FlatKind::Int, 0, 0, 0, 0}, {FlatKind::Bytes, 8, 8, 7, 0}, {FlatKind::Real, 16, 0, 0, 0}}},
        {"integer", std::nullopt, {}},
    };
    std::vector<std::string> types;
    for (const Case& c : cases) types.push_back(c.type);
    declare(kDecls + big_enum() + "    type big_vector is array (natural range <>) of big;\n"
                                  "    type r_big is record w : big_vector(0 to 1); end record;\n",
            types);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.type);
        std::shared_ptr<const FlatLayout> l = layout(k);
        ASSERT_EQ(l != nullptr, c.size.has_value());
        if (!l) continue;
        EXPECT_EQ(l->size, *c.size);
        // This must stop the test on a mismatch, since the loop below indexes both lists with the
        // same f.
        ASSERT_EQ(l->fields.size(), c.fields.size());
        for (size_t f = 0; f < c.fields.size(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(l->fields[f].kind, c.fields[f].kind);
            EXPECT_EQ(l->fields[f].offset, c.fields[f].offset);
            EXPECT_EQ(l->fields[f].length, c.fields[f].length);
            EXPECT_EQ(l->fields[f].left, c.fields[f].left);
            EXPECT_EQ(l->fields[f].ascending, c.fields[f].ascending);
        }
    }
    // An element of an unconstrained array type (r_closed's base type) has no layout.
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    EXPECT_EQ(record_layout(ctx, states_[0]->frames.front(), cache_, sema::base_type(*interp_->db, type_of(10))), nullptr);
    // Every answer is kept, the subtype under its own entry; asking again finds the same layout.
    EXPECT_EQ(layout(0), layout(0));
    // r_same has the same fields as r_mixed but its own type id, so the two pointers differ
    // although the contents agree.
    EXPECT_NE(layout(0), layout(11));
    // Row 6 is r_over, which has no layout: the null answer is cached as well.
    EXPECT_EQ(cache_.by_type.count(type_of(6).value), 1u);
}

TEST_F(FlatRecords, ImagesRoundTrip) {
    declare(kDecls, {"r_mixed", "r_nest"});
    // These pointers own the layouts for the whole test; the cases below hold raw pointers into
    // them.
    std::shared_ptr<const FlatLayout> mixed = layout(0), nest = layout(1);
    ASSERT_TRUE(mixed && nest);
    const Value bits = array_from_bytes({1, 0, 1, 1, 0, 0, 1, 0}, 7, Dir::Downto);
    struct Case {
        const char* name;
        const FlatLayout* layout;
        Value v;
        bool fits;
    };
    // Integers use all 64 bits of their slot, hence INT64_MIN, and the tiny real is the smallest
    // above zero. The refused values each break one rule of the layout: 256 exceeds a byte, a real
    // stands where an integer belongs, one byte comes where eight are expected, or fields are
    // missing.
    const Case cases[] = {
        {"integers and reals", mixed.get(), Value::record({Value::of_int(-5), bits, Value::of_real(-0.0)}), true},
        {"extreme values", mixed.get(),
         Value::record({Value::of_int(INT64_MIN), bits, Value::of_real(std::nextafter(0.0, 1.0))}), true},
        {"a nested record", nest.get(),
         Value::record({Value::record({array_from_bytes({1, 1, 0}, 0, Dir::To), Value::of_int(1 << 30)}),
                        Value::of_int(65)}),
         true},
        {"a byte element of 256", nest.get(),
         Value::record({Value::record({array_from_values({Value::of_int(1), Value::of_int(256), Value::of_int(0)}, 0, Dir::To),
                                       Value::of_int(0)}),
                        Value::of_int(0)}),
         false},
        {"an element of another kind", mixed.get(), Value::record({Value::of_real(1.0), bits, Value::of_real(0.0)}), false},
        {"a byte field of another length", mixed.get(),
         Value::record({Value::of_int(0), array_from_bytes({1}, 0, Dir::To), Value::of_real(0.0)}), false},
        {"too few elements", mixed.get(), Value::record({Value::of_int(0)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two images start from different fill patterns, 0xAA and 0x55. A byte that the writer
        // skipped would keep its pattern and make the final comparison fail.
        std::vector<uint8_t> image(c.layout->size, 0xAA);
        ASSERT_EQ(write_flat_record(*c.layout, c.v, image.data(), image.size()), c.fits);
        if (!c.fits) continue;
        const Value back = read_flat_record(*c.layout, image.data(), image.size());
        EXPECT_TRUE(value_eq(back, c.v));
        // The same image again from the value read back.
        std::vector<uint8_t> again(c.layout->size, 0x55);
        ASSERT_TRUE(write_flat_record(*c.layout, back, again.data(), again.size()));
        EXPECT_EQ(again, image);
    }
    // The sign of -0.0 survives; the size must be the layout's.
    std::vector<uint8_t> image(mixed->size);
    ASSERT_TRUE(write_flat_record(*mixed, cases[0].v, image.data(), image.size()));
    // Field 2 is the real at offset 16. Its sign bit is tested directly because -0.0 and 0.0
    // compare equal as numbers.
    EXPECT_TRUE(std::signbit(read_flat_record(*mixed, image.data(), image.size()).fields()[2].real_value()));
    EXPECT_FALSE(write_flat_record(*mixed, cases[0].v, image.data(), image.size() - 1));
}

TEST(ByteArena, AllocationsRoundToEightBytes) {
    alignas(8) uint8_t storage[64];
    struct Case {
        uint64_t room;  // bytes left before the end
        uint64_t n;
        bool fits;
        uint64_t taken;
    };
    // Room is checked against the rounded size: 1 byte needs 8 and fails with 4 left, and 57 takes
    // all 64. The two huge requests would wrap when 7 is added for rounding: UINT64_MAX - 6
    // becomes 0 and would seem to fit.
    const Case cases[] = {
        {4, 1, false, 0}, {4, 4, false, 0}, {4, 0, true, 0}, {8, 1, true, 8}, {8, 8, true, 8},
        {8, 9, false, 0}, {64, 57, true, 64}, {64, UINT64_MAX, false, 0}, {64, UINT64_MAX - 6, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} bytes with {} left", c.n, c.room));
        jit::ByteArena a{storage + 64 - c.room, storage + 64};
        uint8_t* before = a.cur;
        uint8_t* p = arena_alloc(a, c.n);
        EXPECT_EQ(p != nullptr, c.fits);
        // A refused request must leave cur where it was, so taken is 0 there. A request for 0
        // bytes also takes nothing but still yields a non-null pointer.
        EXPECT_EQ(static_cast<uint64_t>(a.cur - before), c.taken);
        if (p) {
            EXPECT_EQ(p, before);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
