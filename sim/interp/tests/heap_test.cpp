// The access heap: allocators, dereference and stores through access values, DEALLOCATE, and
// the collector (roots, thresholds, check mode, arrays whose references sit in later elements),
// run through elaboration on a real kernel and on a bare interpreter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/tests/run_fixture.h"
#include "sim/tests/std_types.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

std::shared_ptr<const sema::Design> std_design() {
    // The shared test design lives for the whole program: share it without owning it.
    return std::shared_ptr<const sema::Design>(std::shared_ptr<const sema::Design>(),
                                               &testing::std_types().design);
}

using testing::RunResult;
using testing::run_arch;

// Whether some message contains `part`.
bool has_message(const RunResult& r, std::string_view part) {
    for (const std::string& m : r.messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

constexpr const char* kNode = R"(
  type node;
  type node_ptr is access node;
  type node is record value : integer; link : node_ptr; end record;
)";

TEST(AccessHeap, AllocatorsDereferenceAndStores) {
    struct Case {
        const char* name;
        const char* body;  // declarations; begin; statements of the process
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a linked list built, walked and freed",
         R"(variable head, p : node_ptr; variable sum, n : integer := 0;
    begin
      for i in 1 to 5 loop head := new node'(i, head); end loop;
      p := head;
      while p /= null loop sum := sum + p.value; p := p.link; end loop;
      while head /= null loop p := head; head := head.link; deallocate(p); n := n + 1; end loop;
      report integer'image(sum) & " " & integer'image(n) & " " & boolean'image(p = null);)",
         {"15 5 true"}},
        {"new without a value holds the designated subtype's default",
         R"(type int_ptr is access integer; type str_ptr is access string;
      variable a : int_ptr; variable s : str_ptr;
    begin
      a := new integer; s := new string(1 to 3);
      report integer'image(a.all) & " " & integer'image(s'length) & " "
        & character'image(s(1));)",
         {"-2147483648 3 nul"}},
        {"p.all, elements, slices and fields are assigned in place",
         R"(type str_ptr is access string; variable s, t : str_ptr; variable n : node_ptr;
    begin
      s := new string'("abcd"); t := s;
      s(2) := 'X'; s.all(3 to 4) := "YZ"; n := new node'(1, null); n.value := 7;
      n.all.link := new node'(8, null); n.link.value := n.link.value + 1;
      report t.all & " " & integer'image(n.value) & " " & integer'image(n.link.value);
      s.all := "wxyz"; report t.all;)",
         {"aXYZ 7 9", "wxyz"}},
        {"equality compares designated objects by identity",
         R"(type int_ptr is access integer; variable a, b, c : int_ptr;
    begin
      a := new integer'(1); b := new integer'(1); c := a;
      report boolean'image(a = b) & " " & boolean'image(a = c) & " "
        & boolean'image(a /= null) & " " & boolean'image(c = a);)",
         {"false true true true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_arch(std::string(kNode) + "begin\n  p: process\n    " + c.body +
                         "\n      wait;\n    end process;");
        EXPECT_EQ(r.messages, c.expected);
    }
}

TEST(AccessHeap, ErrorsOfNullAndDeallocatedObjects) {
    struct Case {
        const char* name;
        const char* body;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"dereference of null", "variable p : node_ptr; begin report integer'image(p.value);",
         "dereference of a null access value"},
        {"assignment through null", "variable p : node_ptr; begin p.value := 1;",
         "assignment through a null access value"},
        {"whole assignment through null", "variable p : node_ptr; begin p.all := (1, null);",
         "assignment through a null access value"},
        {"a read through a second access value after DEALLOCATE",
         "variable p, q : node_ptr; begin p := new node'(1, null); q := p; deallocate(p); "
         "report integer'image(q.value);",
         "this access value designates an object that was deallocated (LRM 5.4.3)"},
        {"DEALLOCATE of a second access value after DEALLOCATE",
         "variable p, q : node_ptr; begin p := new node'(1, null); q := p; deallocate(p); "
         "deallocate(q);",
         "this access value designates an object that was deallocated (LRM 5.4.3)"},
        {"an element store out of range leaves the object as it was",
         "type iv_ptr is access integer_vector; variable v : iv_ptr; "
         "begin v := new integer_vector'(1, 2); v(5) := 0;",
         "index 5 is out of the range 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_arch(std::string(kNode) + "begin\n  p: process\n    " + c.body +
                         "\n      wait;\n    end process;");
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find(c.error), std::string::npos) << r.messages[0];
    }
}

TEST(AccessHeap, DeallocateIn2019LeavesTheObjectToTheCollector) {
    RunResult r = run_arch(std::string(kNode) + R"(begin
  p: process variable p, q : node_ptr; begin
    p := new node'(4, null); q := p; deallocate(p);
    report boolean'image(p = null) & " " & integer'image(q.value);
    wait;
  end process;)",
                     sema::VhdlVersion::Vhdl2019);
    EXPECT_EQ(r.messages, std::vector<std::string>{"true 4"});
}

TEST(AccessHeap, DeallocatedIdsAreReusedAndByteArraysPooled) {
    Rc<Interp> in = make_interp(std_design());
    const uint32_t a = alloc_access_object(*in, Value::of_int(1));
    const uint32_t b = alloc_access_object(*in, array_from_bytes({'h', 'i'}, 1, Dir::To));
    Value pa = Value::access(a), pb = Value::access(b);
    EXPECT_TRUE(deallocate_access(*in, pb).has_value());
    EXPECT_TRUE(deallocate_access(*in, pa).has_value());
    EXPECT_FALSE(pa.access_id());
    // A copy of `b`'s access value names no object now.
    Value copy = Value::access(b);
    EXPECT_FALSE(deallocate_access(*in, copy).has_value());
    EXPECT_FALSE(copy.access_id());
    EXPECT_FALSE(read_access_object(*in, b).has_value());
    EXPECT_EQ(in->heap.spare_arrays.size(), 1u);
    std::optional<Value> spare = take_spare_array(*in);
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->array().length(), 0u);
    // Last in, first out.
    EXPECT_EQ(alloc_access_object(*in, Value::of_int(5)), a);
    EXPECT_EQ(alloc_access_object(*in, Value::of_int(6)), b);
    // An id past the table reads as deallocated.
    EXPECT_FALSE(read_access_object(*in, 99).has_value());
}

// ---------------------------------------------------------------------------------------------
// The collector on a bare interpreter

// A heap object holding a record (value, next) as a list node.
uint32_t node(Interp& in, int64_t v, std::optional<uint32_t> next) {
    return alloc_access_object(in, Value::record({Value::of_int(v), Value::access(next)}));
}

TEST(AccessHeap, CollectorKeepsWhatRootsReachAndReclaimsCycles) {
    Rc<Interp> in = make_interp(std_design());
    in->heap.gc = new_gc_state(GcMode::On);
    // A kept chain of three from a global value, and an unreachable cycle of two.
    const uint32_t n3 = node(*in, 3, std::nullopt);
    const uint32_t n2 = node(*in, 2, n3);
    const uint32_t n1 = node(*in, 1, n2);
    const uint32_t c1 = node(*in, 10, std::nullopt);
    const uint32_t c2 = node(*in, 11, c1);
    in->heap.objects[c1] = Value::record({Value::of_int(10), Value::access(c2)});
    in->eval_caches.global_values[sema::DeclId{1}] = Value::access(n1);
    in->heap.gc.threshold = 1;
    collect_garbage(*in, {});
    EXPECT_EQ(in->heap.gc.collections, 1u);
    EXPECT_EQ(in->heap.gc.reclaimed_count, 2u);
    EXPECT_TRUE(read_access_object(*in, n3).has_value());
    EXPECT_FALSE(read_access_object(*in, c1).has_value());
    EXPECT_FALSE(read_access_object(*in, c2).has_value());
    // Below the floor: the next threshold is the floor.
    EXPECT_EQ(in->heap.gc.threshold, kGcFloor);
}

TEST(AccessHeap, ReferencesInLaterElementsOfAnArrayKeepTheirObjects) {
    // Arrays whose first element holds no reference (null, an integer, Uninit) while later
    // elements do, in a root, in a heap object and in a record field.
    Rc<Interp> in = make_interp(std_design());
    in->heap.gc = new_gc_state(GcMode::On);
    const uint32_t x = alloc_access_object(*in, Value::of_int(7));
    const uint32_t y = alloc_access_object(*in, Value::of_int(8));
    const uint32_t z = alloc_access_object(*in, Value::of_int(9));
    Value first_null = array_from_values(
        {Value::access(std::nullopt), Value::access(std::nullopt), Value::access(x)}, 0, Dir::To);
    Value first_int = array_from_values({Value::of_int(300), Value::access(y)}, 0, Dir::To);
    Value first_uninit = array_from_values(
        {Value(), Value::record({Value::of_int(1), Value::access(z)})}, 0, Dir::To);
    const uint32_t holder = alloc_access_object(*in, std::move(first_int));
    in->eval_caches.global_values[sema::DeclId{1}] = first_null;
    in->eval_caches.global_values[sema::DeclId{2}] = Value::access(holder);
    in->eval_caches.global_values[sema::DeclId{3}] =
        Value::record({Value::of_int(0), first_uninit});
    in->heap.gc.threshold = 1;
    collect_garbage(*in, {});
    EXPECT_EQ(in->heap.gc.reclaimed_count, 0u);
    for (uint32_t id : {x, y, z, holder}) EXPECT_TRUE(read_access_object(*in, id).has_value()) << id;
}

TEST(AccessHeap, ThresholdsFollowTheSurvivors) {
    struct Case {
        uint32_t survivors;
        uint64_t threshold;
    };
    for (const Case c : {Case{10, 65536}, Case{32768, 65536}, Case{40000, 80000}}) {
        Rc<Interp> in = make_interp(std_design());
        in->heap.gc = new_gc_state(GcMode::On);
        std::vector<Value> kept;
        for (uint32_t i = 0; i < c.survivors; ++i)
            kept.push_back(Value::access(alloc_access_object(*in, Value::of_int(i))));
        alloc_access_object(*in, Value::of_int(-1));  // garbage
        in->eval_caches.global_values[sema::DeclId{1}] =
            array_from_values(std::move(kept), 0, Dir::To);
        in->heap.gc.threshold = 1;
        collect_garbage(*in, {});
        EXPECT_EQ(in->heap.gc.threshold, c.threshold) << c.survivors;
        EXPECT_EQ(in->heap.gc.reclaimed_count, 1u);
        // Below the threshold nothing runs; Off never runs.
        collect_garbage(*in, {});
        EXPECT_EQ(in->heap.gc.collections, 1u);
    }
    Rc<Interp> off = make_interp(std_design());
    off->heap.gc = new_gc_state(GcMode::Off);
    off->heap.gc.threshold = 0;
    alloc_access_object(*off, Value::of_int(1));
    collect_garbage(*off, {});
    EXPECT_EQ(off->heap.gc.collections, 0u);
}

TEST(AccessHeap, CheckModeNeverReusesAReclaimedIdAndFlagsItsRead) {
    Rc<Interp> in = make_interp(std_design());
    in->heap.gc = new_gc_state(GcMode::Check);
    const uint32_t dead = alloc_access_object(*in, Value::of_int(1));
    collect_garbage(*in, {});
    EXPECT_EQ(in->heap.gc.reclaimed_count, 1u);
    EXPECT_NE(alloc_access_object(*in, Value::of_int(2)), dead);
    EvalResult r = read_access_object(*in, dead);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("D90"), std::string::npos);
    // The counted objects include the reclaimed slot: the next collection waits for one more.
    EXPECT_EQ(in->heap.gc.threshold, 2u);
}

// ---------------------------------------------------------------------------------------------
// The collector in a running design

TEST(AccessHeap, ChurnKeepsMemoryBoundedAndLiveObjectsIntact) {
    // Each cycle drops 1000 nodes and keeps one more in a list held by a variable; the list is
    // checked at the end.
    RunResult r = run_arch(std::string(kNode) + R"(begin
  p: process variable kept, tmp : node_ptr; variable sum : integer := 0;
  begin
    for cycle in 1 to 400 loop
      for i in 1 to 1000 loop tmp := new node'(i, null); end loop;
      kept := new node'(cycle, kept);
      wait for 1 ns;
    end loop;
    tmp := kept;
    while tmp /= null loop sum := sum + tmp.value; tmp := tmp.link; end loop;
    report integer'image(sum);
    wait;
  end process;)");
    EXPECT_EQ(r.messages, std::vector<std::string>{"80200"});
    ASSERT_TRUE(r.interp);
    EXPECT_GT(r.interp->heap.gc.collections, 0u);
    // 400 000 allocations; the table never grows far past the first threshold.
    EXPECT_LT(r.interp->heap.objects.size(), 2 * kGcFloor);
}

TEST(AccessHeap, CheckModeRunKeepsReferencesInLaterArrayElements) {
    // Under check mode every cycle that allocates collects, and reading a reclaimed object is
    // an error: the references here sit only in later elements of arrays whose first element
    // holds none, and in a record field after an integer.
    RunResult r = run_arch(std::string(kNode) + R"(
  type ptr_array is array (0 to 3) of node_ptr;
  type holder is record count : integer; items : ptr_array; end record;
begin
  p: process variable arr : ptr_array; variable h : holder; variable sum : integer := 0;
  begin
    for i in 1 to 3 loop
      arr(i) := new node'(i, null);
      h.items(i) := new node'(10 * i, null);
      wait for 1 ns;
    end loop;
    for cycle in 1 to 5 loop
      arr(0) := new node'(0, null); arr(0) := null;  -- garbage each cycle
      wait for 1 ns;
    end loop;
    for i in 1 to 3 loop sum := sum + arr(i).value + h.items(i).value; end loop;
    report integer'image(sum);
    wait;
  end process;)",
                     sema::VhdlVersion::Vhdl2008, GcMode::Check);
    EXPECT_EQ(r.messages, std::vector<std::string>{"66"});
    ASSERT_TRUE(r.interp);
    EXPECT_GE(r.interp->heap.gc.collections, 7u);
    EXPECT_EQ(r.interp->heap.gc.reclaimed_count, 5u);
    EXPECT_FALSE(has_message(r, "D90"));
}

}  // namespace
}  // namespace vexa::sim
