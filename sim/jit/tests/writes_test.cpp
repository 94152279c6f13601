// What handed-over operations may write, and the write sets of subprograms.

#include <gtest/gtest.h>

#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/writes.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

// The statements of process p stand in the order of the list that the first test expects, so one
// added, dropped or moved here changes that list as well. In the package, pv and pw call each
// other to put a cycle into the write sets, while quiet, outp and reads assign no shared variable.
// Renaming a subprogram or a shared variable breaks the cases that look it up by its text.
const char* kDesign = R"(package pk is
  type rec is record a, b : integer; end record;
  shared variable v : integer := 0;
  shared variable w : integer := 0;
  shared variable sr : rec;
  procedure quiet;
  procedure pv(n : integer);
  procedure pw(n : integer);
  procedure elem;
  procedure outp(x : out integer);
  procedure passes;
  procedure reads(r : rec);
  procedure calls_both;
end package;
package body pk is
  procedure quiet is variable t : integer := 0; begin t := t + 1; end procedure;
  procedure pv(n : integer) is begin v := n; if n > 0 then pw(n - 1); end if; end procedure;
  procedure pw(n : integer) is begin w := n; if n > 0 then pv(n - 1); end if; end procedure;
  procedure elem is begin sr.a := 1; end procedure;
  procedure outp(x : out integer) is begin x := 3; end procedure;
  procedure passes is begin outp(v); end procedure;
  procedure reads(r : rec) is begin report integer'image(r.a); end procedure;
  procedure calls_both is begin pv(1); elem; quiet; end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is
begin
  p: process
    type int_vec is array (0 to 3) of integer;
    variable a, b : integer := 0;
    variable arr : int_vec := (others => 0);
    variable lr : rec;
    procedure own is begin a := 1; end procedure;
  begin
    a := 1;
    arr(b) := 2;
    lr.b := 3;
    outp(b);
    own;
    for i in 0 to 1 loop null; end loop;
    report "x";
    v := 2;
    wait;
  end process;
end architecture;
)";

// Builds kDesign anew for each test. The tests take states_[0] to be process p, the one process
// the design has.
class Writes : public testing::InterpFixture {
protected:
    // Shared variables of other than protected types are VHDL-93's.
    void SetUp() override {
        use_version(sema::VhdlVersion::Vhdl1993);
        build(kDesign, {"p"});
    }
    // Scans the declarations in id order and returns the first one of that name that is a
    // subprogram and not predefined, so two subprograms of one name could not be told apart. A
    // name that is not found marks the test as failed but does not stop it: the caller goes on
    // with a default DeclId.
    DeclId subprogram(std::string_view name) {
        const sema::Db& db = *interp_->db;
        for (uint32_t d = 0; d < db.decls.size(); ++d) {
            const sema::Decl& decl = db.decls[DeclId(d)];
            if (decl.get_if<sema::SubprogramData>() && db.text(decl.name) == name && !decl.get_if<sema::SubprogramData>()->is_predefined())
                return DeclId(d);
        }
        ADD_FAILURE() << "no subprogram " << name;
        return {};
    }
    // A null set reads "unknown", while a known set that writes nothing gives the empty string, so
    // an expected "" also asserts that an answer was reached.
    std::string names(const std::shared_ptr<const WriteSet>& s) {
        if (!s) return "unknown";
        std::string out;
        for (DeclId d : s->objects) out += (out.empty() ? "" : " ") + std::string(interp_->db->text(interp_->db->decls[d].name));
        return out;
    }
    // Kept between the queries of one test. GoogleTest makes a new fixture object per test, so
    // each test starts with it empty.
    WriteSets cache_;
};

TEST_F(Writes, OperationsHandedOverWriteTheirTargets) {
    const Code& code = *states_[0]->body;
    const sema::Db& db = *interp_->db;
    std::vector<std::string> got;
    for (uint64_t k = 0; k < code.ops.size(); ++k) {
        const CodeOpTag t = code.ops[k].tag();
        if (t == CodeOpTag::Elab || t == CodeOpTag::Jump || t == CodeOpTag::Wait || t == CodeOpTag::End) continue;
        const SlotWrites w = operation_writes(db, code, k, states_[0]->info.region);
        // Indexed by the numeric value of the tag, so the names must follow the order of
        // CodeOpTag, including the tags skipped above.
        static const char* const kNames[] = {"Elab", "VarAssign", "SigAssign", "Force", "Jump", "JumpIfNot", "Wait",
                                             "Assert", "Report", "Case", "ForInit", "ForNext", "Call", "Return",
                                             "FastFor", "Psl", "End"};
        std::string line = std::string(kNames[static_cast<size_t>(t)]) + ":";
        if (w.all) line += " all";
        // Slots are positions in the frame. The code's slot order turns each into its declaration,
        // whose name is printed.
        for (uint32_t s : w.slots) line += " " + std::string(db.text(db.decls[code.slots->order[s]].name));
        got.push_back(line);
    }
    const std::vector<std::string> want = {
        "VarAssign: a",   // a := 1
        "VarAssign: arr", // an element
        "VarAssign: lr",  // a field
        "Call: b",        // an out actual
        "Call: all",      // a procedure of the process reaches its variables
        "FastFor: i",     // the loop's fast run
        "ForInit: i", "ForNext: i",
        "Report:",
        "VarAssign:",     // a shared variable: no local
    };
    EXPECT_EQ(got, want);
}

TEST_F(Writes, SubprogramWriteSets) {
    struct Case {
        const char* name;
        const char* set;
        uint8_t flag;
    };
    const Case cases[] = {
        {"quiet", "", 0},
        {"pv", "v w", 0},  // mutually recursive with pw: one answer
        {"pw", "v w", 0},
        {"elem", "sr", 0},
        {"passes", "v", 0},  // an out actual
        {"outp", "", 0},
        {"calls_both", "v w sr", 0},  // its callees' sets, merged (in declaration order)
    };
    // All cases share cache_: pw is asked after pv has been answered, and calls_both after its
    // callees pv, elem and quiet, so kept answers are tested together with fresh ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(subprogram_write_set(*interp_, cache_, subprogram(c.name))), c.set);
        EXPECT_EQ(subprogram_write_flags(*interp_, cache_, subprogram(c.name)), c.flag);
    }
    // A finished answer is kept: asking again adds nothing.
    const size_t entries = cache_.sets.size();
    EXPECT_EQ(names(subprogram_write_set(*interp_, cache_, subprogram("pw"))), "v w");
    EXPECT_EQ(cache_.sets.size(), entries);
}

TEST_F(Writes, ArgumentsByAddress) {
    const Code& code = *states_[0]->body;
    // The record local lr and the shared record sr, as a record argument (class 7) and as a scalar.
    const Lx* local = nullptr;
    // In p, lr.b := 3 is the assignment whose target is a field, and the prefix of that field is
    // lr itself. The pointer stays inside the process's code, which outlives the test body.
    for (const CodeOp& op : code.ops)
        if (const auto* a = op.get_if<op::VarAssign>(); a && a->target.get_if<lx::Field>())
            local = a->target.get_if<lx::Field>()->prefix.get();
    ASSERT_NE(local, nullptr);
    // Both variables are of type rec, so the expression for sr borrows the type of lr; its
    // declaration is filled in by the search below.
    Lx shared{local->ty, {}, lx::Global{}};
    const sema::Db& db = *interp_->db;
    for (uint32_t d = 0; d < db.decls.size(); ++d)
        if (db.text(db.decls[DeclId(d)].name) == "sr") shared.get_if<lx::Global>()->decl = DeclId(d);
    struct Case {
        const char* callee;
        const Lx* arg;
        uint8_t cls;
        bool by_address;
    };
    // Given the address of sr, elem would see its own store to sr.a through the argument, so that
    // case must say no. Its store cannot touch lr, a variable of the process, and reads stores
    // nothing, so those records may go by address.
    const Case cases[] = {
        {"elem", &shared, 0, true},   // not a record
        {"elem", local, 7, true},     // a local record
        {"elem", &shared, 7, false},  // the callee assigns it
        {"reads", &shared, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callee);
        EXPECT_EQ(callee_write_check(*interp_, cache_, subprogram(c.callee), c.cls, *c.arg), c.by_address);
    }
}

}  // namespace
}  // namespace vexa::sim
