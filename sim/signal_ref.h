#pragma once
// Signal references: the constructor, narrowing by index, slice and field selections, and the
// walks that turn a reference into the lists the kernel and the elaborator take (signal ids,
// byte ranges, signal parts, implicit signals over a reference).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/adt.h"
#include "platform/hash_map.h"
#include "sim/value.h"

namespace vexa::sim {

// The places a narrowing leaves for the caller (usually none or a few).
using PlaceList = platform::SmallVec<Place, 4>;

// A byte range [start, end) inside the value of one kernel signal.
struct SignalRange {
    SignalId id{};
    uint32_t start = 0;
    uint32_t end = 0;

    friend bool operator==(const SignalRange&, const SignalRange&) = default;
};

// What a narrowing reached and the places it could not apply there.
struct SignalSelection {
    Rc<SignalRef> ref;
    PlaceList rest;
};
using SignalSelectResult = std::expected<SignalSelection, std::string>;

// What select_value_part reached: the scalars before the part and the part's value.
struct ValuePart {
    uint64_t offset = 0;
    Value part;
};
using ValuePartResult = std::expected<ValuePart, std::string>;

// The shapes and storage of the signals that signal_byte_ranges meets, by id.
using SignalShapeMap = platform::HashMap<SignalId, Value>;
using SignalWordMap = platform::HashMap<SignalId, bool>;

// A borrowed callable: valid while the callable it was made from lives.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef>) FnRef(F&& f)
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

private:
    void* obj_;
    R (*call_)(void*, A...);
};

// The bytes per element of a signal: 8 for word storage, 1 for one byte per element.
using BytesPerElement = FnRef<uint32_t(SignalId)>;
// Makes (or finds) the kernel's implicit signal of a kind and parameter over prefix parts.
using ImplicitCreator =
    FnRef<SignalId(kernel::ImplicitKind, int64_t, std::vector<kernel::SignalPart>)>;

// A reference node: a composite of several signals when `parts` is non-empty (its id is the
// first part's), one kernel signal otherwise. None for a composite without parts (a null
// slice).
std::optional<Rc<SignalRef>> new_signal_ref_node(TypeId ty, int64_t left, Dir dir,
                                                 std::optional<Value> shape,
                                                 std::vector<SignalPart> parts);
// The reference of a whole kernel signal.
Rc<SignalRef> whole_signal_ref(SignalId id, TypeId ty, std::optional<Value> shape);

// Applies `places` as far as the reference's part structure reaches; the places left are for
// select_signal_view_part on the reference reached.
SignalSelectResult select_signal_part(const Rc<SignalRef>& r, std::span<const Place> places);
// The part of one kernel signal that `places` (not empty) select, as a view.
std::expected<Rc<SignalRef>, std::string> select_signal_view_part(const SignalRef& r,
                                                                  std::span<const Place> places);
// Both steps: the part structure first, then a view for the places left.
std::expected<Rc<SignalRef>, std::string> select_signal(const Rc<SignalRef>& r,
                                                        std::span<const Place> places);

// The scalar offset and the value of the part of `v` that `places` select.
ValuePartResult select_value_part(const Value& v, std::span<const Place> places);
// The part of `v` at one place; "a value does not have the shape of its port" when it does not
// fit.
EvalResult select_value_place(const Value& v, const Place& p);

// The part of a composite reference keyed by `p`.
const SignalPart* find_part(const SignalRef& r, const Place& p);
// The part keyed by a slice that covers `p`, with `p` translated into the part's own index
// space.
std::optional<std::pair<const SignalPart*, Place>> map_into_slice_part(
    std::span<const SignalPart> parts, const Place& p);

// The bytes [start, end) that the part at `path` of a signal (or of its view) occupies; none for
// the whole signal, for a reference without shape and for a path that does not fit. `word`: the
// signal keeps 8-byte words.
std::optional<std::pair<uint32_t, uint32_t>> signal_part_byte_range(const std::optional<Value>& shape,
                                                                    const View* view,
                                                                    std::span<const Place> path,
                                                                    bool word);

// Appends the id of every leaf, depth first in part order.
void collect_signal_ids(const SignalRef& r, std::vector<SignalId>& out);
// Appends one byte range per leaf.
void signal_byte_ranges(const SignalRef& r, const SignalShapeMap& shapes, const SignalWordMap& words,
                        std::vector<SignalRange>& out);
// The same for the part of `r` that `places` select.
void signal_part_byte_ranges(const Rc<SignalRef>& r, std::span<const Place> places,
                             const SignalShapeMap& shapes, const SignalWordMap& words,
                             std::vector<SignalRange>& out);
// Appends one kernel part per leaf: a byte range for a view, the whole signal otherwise.
void collect_signal_parts(const SignalRef& r, BytesPerElement bytes_per_element,
                          std::vector<kernel::SignalPart>& out);
// The reference of the implicit signal of `kind` and `parameter` (femtoseconds) over `r`, of
// type `ty`; none when `r` covers no signal.
std::optional<Rc<SignalRef>> build_signal_ref_parts(kernel::ImplicitKind kind, int64_t parameter,
                                                    const SignalRef& r, TypeId ty,
                                                    BytesPerElement bytes_per_element,
                                                    ImplicitCreator creator);

}  // namespace vexa::sim
