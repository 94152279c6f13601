// Signal references: narrowing into views and composites, and the walks over their leaves.

#include "sim/signal_ref.h"

#include <gtest/gtest.h>

#include "sim/tests/value_fixtures.h"

namespace vexa::sim {
namespace {

using kernel::ImplicitKind;
using test::ints;

const TypeId kTy{7};

Value zeros(uint64_t n, int64_t left, Dir dir) {
    return array_filled(left, dir, Value::of_int(0), n);
}

// std_logic_vector(15 downto 0) as one kernel signal.
Rc<SignalRef> vector16(SignalId id = SignalId{1}) {
    return whole_signal_ref(id, kTy, zeros(16, 15, Dir::Downto));
}

// A composite of two signals keyed Slice(3 downto 2) and Slice(1 downto 0), each a 2-element
// vector of its own range 1 downto 0.
Rc<SignalRef> two_halves() {
    std::vector<SignalPart> parts;
    parts.push_back({Place::slice(3, Dir::Downto, 2), whole_signal_ref(SignalId{10}, kTy, zeros(2, 1, Dir::Downto))});
    parts.push_back({Place::slice(1, Dir::Downto, 0), whole_signal_ref(SignalId{11}, kTy, zeros(2, 1, Dir::Downto))});
    return *new_signal_ref_node(kTy, 3, Dir::Downto, zeros(4, 3, Dir::Downto), std::move(parts));
}

// A composite of `n` scalar signals keyed Index(left), Index(left - 1), ...
Rc<SignalRef> per_element(uint32_t n, int64_t left) {
    std::vector<SignalPart> parts;
    for (uint32_t k = 0; k < n; ++k)
        parts.push_back({Place::index(left - k), whole_signal_ref(SignalId{20 + k}, kTy, Value::of_int(0))});
    return *new_signal_ref_node(kTy, left, Dir::Downto, zeros(n, left, Dir::Downto), std::move(parts));
}

std::string select_error(const Rc<SignalRef>& r, std::vector<Place> places) {
    auto s = select_signal(r, places);
    EXPECT_FALSE(s.has_value());
    return s ? std::string() : s.error();
}

TEST(SignalRef, IndexAndSliceOfOneSignalGiveViews) {
    const Rc<SignalRef> s = vector16();
    const std::vector<Place> at3{Place::index(3)};
    auto e = select_signal(s, at3);
    ASSERT_TRUE(e.has_value());
    ASSERT_TRUE((*e)->view);
    EXPECT_EQ((*e)->view->offset, 12u);
    EXPECT_EQ(scalar_count((*e)->view->shape), 1u);
    EXPECT_EQ((*e)->id, SignalId{1});

    const std::vector<Place> hi{Place::slice(7, Dir::Downto, 4)};
    auto sl = select_signal(s, hi);
    ASSERT_TRUE(sl.has_value());
    EXPECT_EQ((*sl)->view->offset, 8u);
    EXPECT_EQ((*sl)->left, 7);
    EXPECT_EQ((*sl)->dir, Dir::Downto);
    EXPECT_EQ(as_array((*sl)->view->shape).length(), 4u);

    // A view narrowed again counts from its own offset.
    const std::vector<Place> at5{Place::index(5)};
    auto inner = select_signal(*sl, at5);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ((*inner)->view->offset, 10u);

    // Byte ranges: one byte per element, or one word.
    SignalShapeMap shapes;
    shapes.try_emplace(SignalId{1}, *s->shape);
    for (auto [word, lo, hi_byte] : {std::tuple{false, 12u, 13u}, std::tuple{true, 96u, 104u}}) {
        SignalWordMap words;
        words.try_emplace(SignalId{1}, word);
        std::vector<SignalRange> out;
        signal_byte_ranges(**e, shapes, words, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], (SignalRange{SignalId{1}, lo, hi_byte}));
        out.clear();
        signal_part_byte_ranges(s, at3, shapes, words, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], (SignalRange{SignalId{1}, lo, hi_byte}));
    }
}

TEST(SignalRef, NarrowingErrors) {
    EXPECT_EQ(select_error(vector16(), {Place::index(16)}), "index 16 is out of the range 15 downto 0");
    EXPECT_EQ(select_error(vector16(), {Place::slice(17, Dir::Downto, 4)}),
              "slice bound 17 is out of the range 15 downto 0");
    EXPECT_EQ(select_error(vector16(), {Place::field_of(0)}), "a field of a value that is not a record");
    EXPECT_EQ(select_error(whole_signal_ref(SignalId{2}, kTy, std::nullopt), {Place::index(0)}),
              "a part of a signal without a shape");
    EXPECT_EQ(select_error(two_halves(), {Place::slice(2, Dir::To, 1)}),
              "a null slice of a signal made of several signals");
}

TEST(SignalRef, NullSliceOfAValueStopsTheSelection) {
    const std::vector<Place> places{Place::slice(2, Dir::To, 1), Place::index(99)};
    auto p = select_value_part(ints({1, 2, 3}), places);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->offset, 0u);
    EXPECT_EQ(as_array(p->part).length(), 0u);
    EXPECT_EQ(as_array(p->part).left, 2);
}

TEST(SignalRef, FieldOffsetsCountTheScalarsBefore) {
    const Value rec = Value::record({ints({0, 0, 0}), Value::of_int(0), ints({0, 0}), Value::of_int(0)});
    const Rc<SignalRef> s = whole_signal_ref(SignalId{3}, kTy, rec);
    const std::vector<Place> f2{Place::field_of(2), Place::index(1)};
    auto e = select_signal(s, f2);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ((*e)->view->offset, 5u);  // 3 + 1 scalars of fields 0 and 1, then element 1

    auto field = select_value_place(rec, Place::field_of(2));
    ASSERT_TRUE(field.has_value());
    EXPECT_TRUE(field->same_payload(rec.fields()[2]));
    auto bad = select_value_place(Value::of_int(1), Place::index(0));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "a value does not have the shape of its port");
}

TEST(SignalRef, CompositeOfSlicesTranslatesIntoItsParts) {
    const Rc<SignalRef> c = two_halves();
    // Index(1) lies in the second part, index 1 of its own range 1 downto 0.
    const std::vector<Place> at1{Place::index(1)};
    auto sel = select_signal_part(c, at1);
    ASSERT_TRUE(sel.has_value());
    EXPECT_EQ(sel->ref->id, SignalId{11});
    ASSERT_EQ(sel->rest.size(), 1u);
    EXPECT_EQ(sel->rest[0], Place::index(1));
    auto view = select_signal(c, at1);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ((*view)->view->offset, 0u);

    // Index(3) is element 0 of the first part's own range, at offset 0.
    const std::vector<Place> at3{Place::index(3)};
    auto first = select_signal_part(c, at3);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->ref->id, SignalId{10});
    EXPECT_EQ(first->rest[0], Place::index(1));

    // A slice across both parts becomes a composite keyed by index.
    const std::vector<Place> across{Place::slice(2, Dir::Downto, 1)};
    auto mid = select_signal_part(c, across);
    ASSERT_TRUE(mid.has_value());
    EXPECT_TRUE(mid->rest.empty());
    ASSERT_TRUE(mid->ref->parts);
    const auto& parts = mid->ref->parts->parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].key, Place::index(2));
    EXPECT_EQ(parts[1].key, Place::index(1));
    EXPECT_EQ(parts[0].ref->id, SignalId{10});
    EXPECT_EQ(parts[0].ref->view->offset, 1u);
    EXPECT_EQ(parts[1].ref->id, SignalId{11});
    EXPECT_EQ(parts[1].ref->view->offset, 0u);
    EXPECT_EQ(mid->ref->id, SignalId{10});
    EXPECT_EQ(mid->ref->left, 2);
    EXPECT_EQ(as_array(*mid->ref->shape).length(), 2u);

    std::vector<SignalId> ids;
    collect_signal_ids(*mid->ref, ids);
    EXPECT_EQ(ids, (std::vector<SignalId>{SignalId{10}, SignalId{11}}));

    // Its byte ranges: element 0 of the first, element 1 of the second signal.
    SignalShapeMap shapes;
    shapes.try_emplace(SignalId{10}, zeros(2, 1, Dir::Downto));
    shapes.try_emplace(SignalId{11}, zeros(2, 1, Dir::Downto));
    SignalWordMap words;
    words.try_emplace(SignalId{10}, false);
    words.try_emplace(SignalId{11}, false);
    std::vector<SignalRange> out;
    signal_part_byte_ranges(c, across, shapes, words, out);
    EXPECT_EQ(out, (std::vector<SignalRange>{{SignalId{10}, 1, 2}, {SignalId{11}, 0, 1}}));
}

TEST(SignalRef, ElementCompositesAreIndexedDirectly) {
    const Rc<SignalRef> c = per_element(3, 2);
    const SignalPart* p = find_part(*c, Place::index(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ref->id, SignalId{22});
    EXPECT_EQ(find_part(*c, Place::index(3)), nullptr);

    std::vector<SignalId> ids;
    collect_signal_ids(*c, ids);
    EXPECT_EQ(ids, (std::vector<SignalId>{SignalId{20}, SignalId{21}, SignalId{22}}));
    ids.clear();
    collect_signal_ids(**select_signal(vector16(SignalId{4}), std::vector<Place>{Place::index(2)}), ids);
    EXPECT_EQ(ids, (std::vector<SignalId>{SignalId{4}}));

    // A slice of single elements keeps the parts as they are.
    const std::vector<Place> low{Place::slice(1, Dir::Downto, 0)};
    auto sel = select_signal_part(c, low);
    ASSERT_TRUE(sel.has_value());
    ASSERT_EQ(sel->ref->parts->parts.size(), 2u);
    EXPECT_EQ(sel->ref->parts->parts[0].ref.get(), c->parts->parts[1].ref.get());

    // An index or a slice bound outside the composite's range is a bound error.
    const std::vector<Place> far{Place::index(7)};
    auto none = select_signal_part(c, far);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), "index 7 is out of the range 2 downto 0");
    const std::vector<Place> wide{Place::slice(3, Dir::Downto, 1)};
    auto over = select_signal_part(c, wide);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "slice bound 3 is out of the range 2 downto 0");
}

TEST(SignalRef, ImplicitSignalsOverReferences) {
    struct Call {
        ImplicitKind kind;
        int64_t param;
        std::vector<kernel::SignalPart> parts;
    };
    std::vector<Call> calls;
    auto creator = [&](ImplicitKind k, int64_t p, std::vector<kernel::SignalPart> parts) {
        calls.push_back({k, p, std::move(parts)});
        return SignalId{static_cast<uint32_t>(100 + calls.size())};
    };
    auto bytes = [](SignalId s) -> uint32_t { return s == SignalId{10} ? 1 : 8; };
    const Rc<SignalRef> c = per_element(3, 2);

    auto stable = build_signal_ref_parts(ImplicitKind::Stable, 5, *c, TypeId{1}, bytes, creator);
    ASSERT_TRUE(stable.has_value());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].parts.size(), 3u);
    EXPECT_EQ(calls[0].param, 5);
    EXPECT_EQ((*stable)->id, SignalId{101});
    EXPECT_FALSE((*stable)->parts);

    calls.clear();
    auto delayed = build_signal_ref_parts(ImplicitKind::Delayed, 0, *c, kTy, bytes, creator);
    ASSERT_TRUE(delayed.has_value());
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_TRUE((*delayed)->parts);
    const auto& parts = (*delayed)->parts->parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2].key, Place::index(0));
    EXPECT_EQ(parts[2].ref->id, SignalId{103});
    EXPECT_EQ((*delayed)->id, SignalId{101});

    // A view's part is a byte range scaled by the signal's element size.
    calls.clear();
    auto view = select_signal(two_halves(), std::vector<Place>{Place::index(2)});
    ASSERT_TRUE(view.has_value());
    auto d = build_signal_ref_parts(ImplicitKind::Delayed, 0, **view, kTy, bytes, creator);
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].parts.size(), 1u);
    EXPECT_TRUE(calls[0].parts[0].is_range());
    EXPECT_EQ(calls[0].parts[0].lo, 1u);
    EXPECT_EQ(calls[0].parts[0].hi, 2u);
    EXPECT_FALSE((*d)->view);
    EXPECT_EQ(scalar_count(*(*d)->shape), 1u);
}

}  // namespace
}  // namespace vexa::sim
