#pragma once
// The value environment of an elaborated instance, package, process or protected object
// (`DeclScope`), chained to its parent. Elaboration builds and fills it; lowering folds its
// constants; the interpreter reads and assigns through it.

#include <optional>
#include <string>

#include "kernel/path_tree.h"
#include "platform/adt.h"
#include "platform/hash_map.h"
#include "sim/predefined.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

// The payload of a std.reflection mirror object's scope; fixed once the mirror is made.
struct MirrorState : RcCounted {
    std::optional<uint32_t> self_id;     // the mirror's own heap object
    std::optional<uint32_t> generic_id;  // the generic mirror a class-specific one came from
    std::optional<Value> value;          // a value mirror's value; bounds of an array subtype
    sema::TypeId type{};
    bool is_value = false;  // a value mirror rather than a subtype mirror
    bool typed = false;     // class-specific rather than generic
    uint8_t type_class = 0;
};

// The names of a hierarchy's scopes, shared by every scope of one elaboration: a scope D levels
// deep keeps two ids instead of two texts D segments long.
struct ScopeNames : RcCounted {
    kernel::PathTree paths{'/'};  // "/top/u/g(1)"
    kernel::PathTree names{':'};  // ":top(a):u@sub(rtl):g(1)"

    // The texts; the last one made of each tree is kept, as elaboration asks for a scope's text
    // and then for its children's.
    std::string path_text(kernel::PathId id) const { return text(paths, id, last_path_); }
    std::string name_text(kernel::PathId id) const { return text(names, id, last_name_); }
    // The hash of a path's text in lower case, made from its parent's: `lower_path_hash` of
    // the text gives the same.
    uint64_t lower_path_hash(kernel::PathId id) const;

private:
    mutable std::vector<uint64_t> lower_hashes_;  // by node; 0: not made yet
    struct Last {
        kernel::PathId id{UINT32_MAX};
        std::string text;
    };
    mutable Last last_path_;
    mutable Last last_name_;
    static std::string text(const kernel::PathTree& tree, kernel::PathId id, Last& last);
};

struct DeclScope : RcCounted {
    Rc<ScopeNames> names;         // the tree `path_id` and `name_id` are in
    kernel::PathId path_id{0};    // the instance path it was created for
    kernel::PathId name_id{0};    // the path in path-name form: ':' for '/'
    Rc<DeclScope> parent;
    platform::IdMap<sema::DeclId, Value> values;
    Rc<MirrorState> mirror;
    std::optional<sema::TypeId> protected_type;  // set for the variables of a protected object
    // Ranges elaboration evaluated for analysed range constraints in this scope (by RangeId).
    platform::IdMap<sema::RangeId, RangeValue> elaborated_ranges;
    // A protected object's scope is listed (by address) in its interpreter's `protected_scopes`
    // while it lives, so that the interpreter's teardown can break the cycles such scopes form.
    platform::HashSet<uintptr_t>* registry = nullptr;

    DeclScope() = default;
    DeclScope(const DeclScope&) = default;
    DeclScope& operator=(const DeclScope&) = default;
    ~DeclScope();

    std::string path() const { return names ? names->path_text(path_id) : std::string(); }
    std::string name() const { return names ? names->name_text(name_id) : std::string(); }
    size_t path_size() const { return names ? names->paths.text_size(path_id) : 0; }
    void set_path(std::string_view text);
    void set_name(std::string_view text);
};

// The hash of `path` in lower case, chained over its pieces between '/'.
uint64_t lower_path_hash(std::string_view path);
uint64_t lower_path_hash(uint64_t parent_hash, std::string_view text);

// The value bound to `decl` in the scope or, failing that, in its parents; a copy.
std::optional<Value> decl_scope_lookup(const DeclScope& scope, sema::DeclId decl);

}  // namespace vexa::sim
