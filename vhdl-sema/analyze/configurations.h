#pragma once
// Configuration declarations, block configurations, component configurations and
// configuration specifications (LRM 3.4, 7.3), with incremental binding (LRM 7.3.2.1).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vhdl-sema/analyze/bindings.h"

namespace vexa::sema {

// What the block specification of a block configuration must name: an architecture of an
// entity, a block or generate label within a region, or anything.
enum class BlockMode : uint8_t { Architecture = 0, Nested = 1, Free = 2 };
struct BlockConfigMode {
    BlockMode mode = BlockMode::Free;
    DeclId entity;    // Architecture
    RegionId region;  // Nested
};

// The own significant tokens after `for` up to `end` or `;`, lower-cased (ASCII).
std::vector<std::string> configuration_item_words(const NodeRef& item);

// One block configuration; none when it (or one of its items) fails, after the diagnostics.
std::optional<BlockConfiguration> analyze_block_configuration(Analyzer& a, const NodeRef& item,
                                                              BlockConfigMode mode);

// A configuration specification or a configuration item (component configuration, or nested
// block configuration when it has no colon); `target` is the region whose statements it
// configures, when known. None when the item is given up.
std::optional<ConfigurationItem> analyze_component_binding(Analyzer& a, const NodeRef& item,
                                                           std::optional<RegionId> target);

// A configuration specification in a declarative part: recorded in `region_config_specs`.
void analyze_configuration_specification(Analyzer& a, const NodeRef& spec);

// The configuration specification of the region for an instance: one listing the label, else
// one for `all`, else one for `others`, each of the same component.
std::shared_ptr<const InstanceBinding> applicable_config_spec(const Db& db, RegionId region,
                                                              std::string_view component,
                                                              std::string_view label);

// Each label of the region's configuration specifications must name an instance among
// `part`'s statements (LRM 7.1); reported at `body`.
void check_config_spec_placement(Analyzer& a, const NodeRef& body, const ConcurrentPart& part);

}  // namespace vexa::sema
