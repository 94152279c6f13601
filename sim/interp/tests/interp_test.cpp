// Interpreter state: scopes and their pools, frames, declaration scopes, the environment
// switches.

#include "sim/interp/interp.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <new>

#include "sim/interp/tests/alloc_counter.h"
#include "sim/tests/std_types.h"

// The allocations of each thread, counted while an AllocCounter is alive.
namespace {
thread_local uint64_t t_allocations = 0;
thread_local int t_counting = 0;
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, std::align_val_t al) {
    if (t_counting) ++t_allocations;
    size_t a = static_cast<size_t>(al);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
// The nothrow forms too: the library's default ones would pair another allocator with our free.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    size_t a = static_cast<size_t>(al);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace vexa::sim::testing {

AllocCounter::AllocCounter() : start_(t_allocations) { ++t_counting; }
AllocCounter::~AllocCounter() { --t_counting; }
uint64_t AllocCounter::count() const { return t_allocations - start_; }

}  // namespace vexa::sim::testing

namespace vexa::sim {
namespace {

using testing::AllocCounter;

Rc<SlotMap> slot_map(uint32_t n) {
    Rc<SlotMap> m = Rc<SlotMap>::make();
    for (uint32_t i = 0; i < n; ++i) m->number(DeclId(100 + i));
    return m;
}

Rc<Code> code_with(uint32_t slots, uint32_t loops) {
    Rc<Code> c = Rc<Code>::make();
    c->slots = slot_map(slots);
    c->loop_states = loops;
    c->ops.push_back(CodeOp{op::End{}});
    return c;
}

std::shared_ptr<const sema::Design> std_design() {
    // The shared test design lives for the whole program: share it without owning it.
    return std::shared_ptr<const sema::Design>(std::shared_ptr<const sema::Design>(),
                                               &testing::std_types().design);
}

TEST(Scope, SlotsAndExtraEntries) {
    Rc<Scope> s = take_pooled_scope(slot_map(2));
    ASSERT_EQ(s->slots.size(), 2u);
    EXPECT_FALSE(scope_get_slot(*s, 0).has_value());
    EXPECT_FALSE(scope_has_decl(*s, DeclId(100)));

    scope_set_decl(*s, DeclId(101), Value::of_int(7));  // has slot 1
    scope_set_decl(*s, DeclId(5), Value::of_int(9));    // no slot: extra
    EXPECT_EQ(scope_get_slot(*s, 1)->int_value(), 7);
    EXPECT_TRUE(s->extra.contains(DeclId(5)));
    EXPECT_FALSE(s->extra.contains(DeclId(101)));
    EXPECT_EQ(scope_lookup_decl(*s, DeclId(5))->int_value(), 9);
    EXPECT_FALSE(scope_lookup_decl(*s, DeclId(100)).has_value());  // empty slot
    EXPECT_EQ(scope_decl_is_array(*s, DeclId(101)), std::optional<bool>(false));
    EXPECT_EQ(scope_decl_is_array(*s, DeclId(100)), std::nullopt);

    // Uninit is a value, unlike an empty slot.
    scope_set_slot(*s, 0, Value());
    EXPECT_TRUE(scope_has_decl(*s, DeclId(100)));
}

TEST(Scope, WithoutSlotsAnswersFromExtra) {
    Rc<Scope> s = take_pooled_scope(slot_map(0));
    EXPECT_TRUE(s->slots.empty());
    scope_set_decl(*s, DeclId(100), Value::of_int(1));
    EXPECT_EQ(scope_lookup_decl(*s, DeclId(100))->int_value(), 1);
}

TEST(Scope, StoresArrayElements) {
    Rc<Scope> s = take_pooled_scope(slot_map(2));
    scope_set_slot(*s, 0, array_filled(0, Dir::To, Value::of_int(0), 8));
    scope_set_slot(*s, 1, Value::of_int(3));

    ASSERT_TRUE(scope_store_array_element(*s, 0, 7, Value::of_int(1)));
    EXPECT_EQ(array_get(*scope_get_slot(*s, 0), 7).int_value(), 1);

    struct Case {
        uint32_t slot;
        int64_t index;
        const char* error;
    };
    const Case cases[] = {
        {0, 8, "index 8 is out of the range 0 to 7"},
        {0, -1, "index -1 is out of the range 0 to 7"},
        {0, INT64_MIN, "index -9223372036854775808 is out of the range 0 to 7"},
        {1, 0, "not an array"},
    };
    for (const Case& c : cases) {
        auto r = scope_store_array_element(*s, c.slot, c.index, Value::of_int(1));
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }

    scope_set_slot(*s, 0, array_filled(7, Dir::Downto, Value::of_int(0), 4));
    auto r = scope_store_array_element(*s, 0, 3, Value::of_int(1));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "index 3 is out of the range 7 downto 4");
    ASSERT_TRUE(scope_store_array_element(*s, 0, 4, Value::of_int(1)));
    EXPECT_EQ(array_get(*scope_get_slot(*s, 0), 3).int_value(), 1);
}

TEST(Scope, StoredElementSharedWithAnotherValueIsCopiedFirst) {
    Rc<Scope> s = take_pooled_scope(slot_map(1));
    Value a = array_filled(1, Dir::To, Value::of_int(0), 3);
    scope_set_slot(*s, 0, a);
    ASSERT_TRUE(scope_store_array_element(*s, 0, 2, Value::of_int(5)));
    EXPECT_EQ(array_get(a, 1).int_value(), 0);
    EXPECT_EQ(array_get(*scope_get_slot(*s, 0), 1).int_value(), 5);
}

TEST(Frame, ReleasedFrameGivesItsScopeBack) {
    Rc<Code> code = code_with(3, 2);
    Scope* first = nullptr;
    {
        Frame f = new_frame(code, Rc<DeclScope>());
        EXPECT_EQ(f.pc, 0u);
        ASSERT_EQ(f.loop_states.size(), 2u);
        EXPECT_EQ(f.loop_states[1].step, 0);
        scope_set_slot(*f.scope, 2, Value::of_int(4));
        first = f.scope.get();
    }
    Frame g = new_frame(code, Rc<DeclScope>());
    EXPECT_EQ(g.scope.get(), first);
    EXPECT_FALSE(scope_get_slot(*g.scope, 2).has_value());
}

TEST(Frame, ScopeHeldByALinkIsNotPooled) {
    Rc<Code> code = code_with(1, 0);
    Rc<FrameLink> link = Rc<FrameLink>::make();
    {
        Frame f = new_frame(code, Rc<DeclScope>());
        scope_set_slot(*f.scope, 0, Value::of_int(11));
        link->scope = f.scope;
    }
    // The scope lives on with the link, values intact.
    EXPECT_TRUE(link->scope.unique());
    EXPECT_EQ(scope_get_slot(*link->scope, 0)->int_value(), 11);
    Frame g = new_frame(code, Rc<DeclScope>());
    EXPECT_NE(g.scope.get(), link->scope.get());
}

TEST(Frame, PoolsAdmitSmallScopesUpToTheirLimit) {
    // 256 slots are pooled, 257 are not.
    for (uint32_t n : {256u, 257u}) {
        Rc<Code> code = code_with(n, 0);
        Scope* s = nullptr;
        {
            Frame f = new_frame(code, Rc<DeclScope>());
            s = f.scope.get();
        }
        Frame g = new_frame(code_with(1, 0), Rc<DeclScope>());
        if (n == 256)
            EXPECT_EQ(g.scope.get(), s);
        else
            EXPECT_NE(g.scope.get(), s);
    }

    // 65 frames released together: 64 scopes pooled, the 65th dropped.
    Rc<Code> code = code_with(1, 0);
    {
        std::vector<Frame> frames;
        for (int i = 0; i < 65; ++i) frames.push_back(new_frame(code, Rc<DeclScope>()));
    }
    std::vector<Frame> again;
    {
        AllocCounter counter;
        for (int i = 0; i < 64; ++i) again.push_back(new_frame(code, Rc<DeclScope>()));
        // Only the list of frames itself grows.
        EXPECT_LE(counter.count(), 8u);
    }
    AllocCounter counter;
    Frame extra = new_frame(code, Rc<DeclScope>());
    EXPECT_GE(counter.count(), 1u);  // the pool is empty now
}

TEST(Frame, SteadyStateFramesAllocateNothing) {
    Rc<Code> code = code_with(4, 2);
    Rc<DeclScope> ds = Rc<DeclScope>::make();
    { Frame warm = new_frame(code, ds); }
    AllocCounter counter;
    for (int i = 0; i < 1000; ++i) {
        Frame f = new_frame(code, ds);
        scope_set_slot(*f.scope, 1, Value::of_int(i));
        f.loop_states[0] = {1, 3, 1};
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Frame, MoveAssignmentReleasesTheOldFrame) {
    Rc<Code> code = code_with(1, 1);
    Frame a = new_frame(code, Rc<DeclScope>());
    Scope* old = a.scope.get();
    a = new_frame(code, Rc<DeclScope>());
    Frame b = new_frame(code, Rc<DeclScope>());
    EXPECT_EQ(b.scope.get(), old);
}

TEST(DeclScope, NamesFollowTheParent) {
    Rc<DeclScope> top = new_instance_scope(Rc<DeclScope>(), "/top");
    EXPECT_EQ(top->name(), ":top");
    Rc<DeclScope> p = new_instance_scope(top, "/top/u1/p");
    EXPECT_EQ(p->name(), ":top:u1:p");
    EXPECT_EQ(p->path(), "/top/u1/p");
    Rc<DeclScope> alone = new_instance_scope(Rc<DeclScope>(), "/top/u1");
    EXPECT_EQ(alone->name(), ":top:u1");
    top->set_name(":renamed");
    Rc<DeclScope> other = new_instance_scope(top, "/elsewhere/x");
    EXPECT_EQ(other->name(), ":elsewhere:x");
    Rc<DeclScope> child = new_instance_scope(top, "/top/x");
    EXPECT_EQ(child->name(), ":renamed:x");
    Rc<DeclScope> same = new_instance_scope(child, "/top/x");
    EXPECT_EQ(same->path_id, child->path_id);
    EXPECT_EQ(same->name_id, child->name_id);
    // A child by its segment names itself as a child by its whole path does.
    struct Case {
        std::string_view segment, path, name;
    };
    for (const Case& c : {Case{"g(1)", "/top/x/g(1)", ":renamed:x:g(1)"},
                          Case{"\\a/b\\", "/top/x/\\a/b\\", ":renamed:x:\\a:b\\"},
                          Case{"", "/top/x/", ":renamed:x:"}}) {
        Rc<DeclScope> by_segment = new_child_scope(child, c.segment);
        EXPECT_EQ(by_segment->path(), c.path);
        EXPECT_EQ(by_segment->name(), c.name);
        EXPECT_EQ(by_segment->path_size(), c.path.size());
        Rc<DeclScope> by_path = new_instance_scope(child, std::string(c.path));
        EXPECT_EQ(by_path->path_id, by_segment->path_id) << c.path;
        EXPECT_EQ(by_path->name(), c.name);
    }
    Rc<DeclScope> under_root = new_child_scope(new_instance_scope({}, ""), "t");
    EXPECT_EQ(under_root->path(), "/t");
    EXPECT_EQ(under_root->name(), ":t");
}

TEST(DeclScope, PathHashesIgnoreCaseAndFollowTheText) {
    // A scope's lower-case path hash, made from its parent's, is the hash of its text; case
    // does not count, the text does.
    Rc<DeclScope> root = new_instance_scope({}, "");
    root->names = Rc<ScopeNames>::make();
    Rc<DeclScope> top = new_child_scope(root, "Top");
    Rc<DeclScope> u = new_child_scope(top, "U1");
    Rc<DeclScope> g = new_child_scope(u, "g(3)");
    Rc<DeclScope> slash = new_instance_scope(u, "/Top/U1/a//b");
    Rc<DeclScope> empty = new_child_scope(g, "");
    Rc<DeclScope> no_lead = new_instance_scope(root, "top");
    for (const Rc<DeclScope>& s : {root, top, u, g, slash, empty, no_lead}) {
        const uint64_t h = s->names->lower_path_hash(s->path_id);
        EXPECT_EQ(h, lower_path_hash(s->path())) << s->path();
        std::string lower = s->path();
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(h, lower_path_hash(lower)) << lower;
    }
    EXPECT_NE(lower_path_hash("/top/u1"), lower_path_hash("/top/u1/"));
    EXPECT_NE(lower_path_hash("/top"), lower_path_hash("top"));
    EXPECT_NE(lower_path_hash("/top/u1"), lower_path_hash("/topu1"));
    EXPECT_NE(lower_path_hash(""), lower_path_hash("/"));
}

TEST(DeclScope, AssignsAndStoresInTheFirstScopeThatHasTheEntry) {
    Rc<DeclScope> top = new_instance_scope(Rc<DeclScope>(), "/top");
    Rc<DeclScope> p = new_instance_scope(top, "/top/p");
    top->values[DeclId(1)] = Value::of_int(1);
    top->values[DeclId(2)] = array_filled(0, Dir::To, Value::of_int(0), 4);
    p->values[DeclId(3)] = Value::of_int(3);

    EXPECT_TRUE(decl_scope_assign(*p, DeclId(1), Value::of_int(10)));
    EXPECT_EQ(top->values.find(DeclId(1))->int_value(), 10);
    EXPECT_FALSE(p->values.contains(DeclId(1)));
    EXPECT_FALSE(decl_scope_assign(*p, DeclId(9), Value::of_int(1)));
    EXPECT_EQ(decl_scope_lookup(*p, DeclId(3))->int_value(), 3);

    const Place at2[] = {Place::index(2)};
    auto r = decl_scope_store_part(*p, DeclId(2), at2, Value::of_int(7));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, PartStore::Done);
    EXPECT_EQ(array_get(*top->values.find(DeclId(2)), 2).int_value(), 7);
    EXPECT_EQ(decl_scope_store_part(*p, DeclId(9), at2, Value::of_int(7)), PartStore::NotFound);

    const Place at9[] = {Place::index(9)};
    auto bad = decl_scope_store_part(*p, DeclId(2), at9, Value::of_int(7));
    ASSERT_FALSE(bad);
    EXPECT_EQ(array_get(*top->values.find(DeclId(2)), 2).int_value(), 7);  // unchanged
}

TEST(Interp, MadeWithAnEmptyCodeAndScratchFrames) {
    Rc<Interp> in = make_interp(std_design());
    ASSERT_TRUE(in->empty_code);
    EXPECT_TRUE(in->empty_code->ops.empty());
    EXPECT_EQ(in->empty_code->slots->size(), 0u);
    EXPECT_EQ(in->stop_severity, 3u);
    EXPECT_TRUE(in->ieee_warnings);
    EXPECT_EQ(in->asserts.read_severity, 2);
    for (bool e : in->asserts.enabled) EXPECT_TRUE(e);

    Frame f = scratch_frame(*in, Rc<DeclScope>::make());
    EXPECT_EQ(f.code.get(), in->empty_code.get());
    EXPECT_TRUE(f.scope->slots.empty());
}

TEST(Interp, GcCheckSummaryWhenReleased) {
    Rc<Interp> in = make_interp(std_design());
    in->heap.gc.mode = GcMode::Check;
    ::testing::internal::CaptureStderr();
    in = Rc<Interp>();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "VEXA_GC=check: 0 collections, 0 objects reclaimed\n");
}

TEST(Environment, StepBudgetParsing) {
    struct Case {
        std::optional<std::string_view> text;
        uint64_t budget;
    };
    const Case cases[] = {
        {std::nullopt, kDefaultStepBudget}, {"", kDefaultStepBudget},
        {"0", UINT64_MAX},                  {"+12", 12},
        {"-1", kDefaultStepBudget},         {"12x", kDefaultStepBudget},
        {"+", kDefaultStepBudget},          {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", kDefaultStepBudget}, {" 5", kDefaultStepBudget},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_step_budget(c.text), c.budget) << (c.text ? *c.text : "(unset)");
}

TEST(Environment, GcSwitch) {
    EXPECT_EQ(parse_gc_mode(std::nullopt), GcMode::On);
    EXPECT_EQ(parse_gc_mode("off"), GcMode::Off);
    EXPECT_EQ(parse_gc_mode("check"), GcMode::Check);
    EXPECT_EQ(parse_gc_mode("OFF"), GcMode::On);
}

}  // namespace
}  // namespace vexa::sim

#include "sim/tests/lower_fixture.h"

namespace vexa::sim {
namespace {

class CallFrames : public testing::LowerFixture {
protected:
    Rc<Interp> interp() {
        if (!interp_)
            interp_ = make_interp(std::shared_ptr<const sema::Design>(
                std::shared_ptr<const sema::Design>(), &design_));
        return interp_;
    }
    Rc<Interp> interp_;

    // The declaration of subprogram `name` that has its body, and the body's region.
    std::pair<DeclId, RegionId> body_of(std::string_view name) {
        auto sym = sema::find_name(db(), name);
        VEXA_CHECK(sym.has_value(), "test name not found");
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::Decl& d = db().decls[DeclId(i)];
            const auto* s = d.get_if<sema::SubprogramData>();
            if (d.name == *sym && s && s->body.kind == sema::SubprogramImplKind::Body)
                return {DeclId(i), s->body.body->region};
        }
        VEXA_CHECK(false, "test subprogram not found");
        return {};
    }
    void analyse_nested() {
        analyse(R"(package pk is procedure outer; procedure sib; end package;
package body pk is
  procedure outer is
    procedure inner is begin end procedure;
    procedure inner2 is begin end procedure;
  begin end procedure;
  procedure sib is begin end procedure;
end package body;
)");
    }
};

TEST_F(CallFrames, StaticLinksFollowTheDeclaringRegion) {
    analyse_nested();
    auto [outer, outer_region] = body_of("outer");
    auto [inner, inner_region] = body_of("inner");
    auto [inner2, inner2_region] = body_of("inner2");
    auto [sib, sib_region] = body_of("sib");
    Rc<Code> code = Rc<Code>::make();
    code->slots = Rc<SlotMap>::make();
    code->ops.push_back(CodeOp{op::End{}});

    Frame outer_frame = new_frame(code, Rc<DeclScope>());
    outer_frame.region = outer_region;
    // Declared inside the caller: linked to the caller's scope.
    Frame inner_frame = new_call_frame(code, Rc<DeclScope>(), *interp(), inner, inner_region, outer_frame);
    ASSERT_TRUE(inner_frame.link);
    EXPECT_EQ(inner_frame.link->scope.get(), outer_frame.scope.get());
    EXPECT_EQ(inner_frame.link->region, outer_region);
    EXPECT_EQ(inner_frame.region, std::optional<RegionId>(inner_region));

    // A sibling nested subprogram shares the caller's link to the common enclosing body.
    Frame inner2_frame = new_call_frame(code, Rc<DeclScope>(), *interp(), inner2, inner2_region, inner_frame);
    EXPECT_EQ(inner2_frame.link.get(), inner_frame.link.get());

    // A library subprogram has no link.
    Frame sib_frame = new_call_frame(code, Rc<DeclScope>(), *interp(), sib, sib_region, inner_frame);
    EXPECT_FALSE(sib_frame.link);
    // VHDL-2008: no call path.
    EXPECT_FALSE(sib_frame.call_path);
}

TEST_F(CallFrames, CallPathsInVhdl2019) {
    use_version(sema::VhdlVersion::Vhdl2019);
    analyse_nested();
    auto [outer, outer_region] = body_of("outer");
    auto [inner, inner_region] = body_of("inner");
    Rc<Code> code = Rc<Code>::make();
    code->slots = Rc<SlotMap>::make();
    code->file = sema::FileId(3);
    Frame outer_frame = new_frame(code, Rc<DeclScope>());
    outer_frame.region = outer_region;
    Frame f = new_call_frame(code, Rc<DeclScope>(), *interp(), inner, inner_region, outer_frame);
    ASSERT_TRUE(f.call_path);
    EXPECT_EQ(f.call_path->callee, inner);
    EXPECT_EQ(f.call_path->file, std::optional<sema::FileId>(sema::FileId(3)));
    EXPECT_FALSE(f.call_path->offset.has_value());
    EXPECT_FALSE(f.call_path->parent);
    Frame g = new_call_frame(code, Rc<DeclScope>(), *interp(), inner, inner_region, f);
    EXPECT_EQ(g.call_path->parent.get(), f.call_path.get());
}

}  // namespace
}  // namespace vexa::sim
