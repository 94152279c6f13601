#pragma once
// Generic settings from outside the design (`-gNAME=VALUE`): a plain name sets a generic of the
// top-level entity, a dotted name (`-gtop.u1.NAME=VALUE`) a generic of the instance at that path.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rc.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Elaborator;

// One setting as given, in command-line order.
struct GenericOverride {
    std::string name;
    std::string value;
};
using GenericOverrides = std::vector<GenericOverride>;

// A setting whose name holds a '.': `path` is the name before its last '.', lower-cased (ASCII);
// `name` the text after it, unchanged (it may be empty). `used` is set by the first instance
// generic it matches.
struct HierGenericOverride {
    std::string path;
    std::string name;
    std::string value;
    bool used = false;
};

// The dotted settings, in order, as hierarchical overrides; plain names are passed over.
std::vector<HierGenericOverride> split_generic_paths(std::span<const GenericOverride> overrides);

// The path an instance is matched by: `instance_path`'s '/'-separated segments without the
// empty ones, joined by '.', lower-cased ("/Top/U1" -> "top.u1").
std::string override_path(std::string_view instance_path);

// The first override whose path equals `path` byte for byte and whose name equals
// `generic_name` ignoring ASCII case, marked used; none when no override matches.
HierGenericOverride* take_hier_override(std::vector<HierGenericOverride>& overrides,
                                        std::string_view path, std::string_view generic_name);

// The generics of the top-level entity in `top`: a plain override, else the default, fitted to
// the generic's subtype; then the warning for each plain override that names no generic.
void elab_top_generics(Elaborator& el, sema::DeclId entity, const Rc<DeclScope>& top,
                       std::span<const GenericOverride> overrides);

// One error per hierarchical override that no instance took, in order: "no instance" or, when
// an earlier override with the same path and generic name was taken, that it is a duplicate.
std::vector<std::string> unused_override_errors(std::span<const HierGenericOverride> overrides);

// `unused_override_errors` of the elaboration's overrides, appended to its errors.
void report_unused_overrides(Elaborator& el);

}  // namespace vexa::sim
