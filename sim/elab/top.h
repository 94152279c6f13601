#pragma once
// The top-level unit of an elaboration: the entity, its architecture and, for a configuration,
// the configuration's block configuration.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct BlockConfiguration;
}  // namespace vexa::sema

namespace vexa::sim {

struct TopUnit {
    sema::DeclId entity{};
    sema::DeclId architecture{};
    std::shared_ptr<const sema::BlockConfiguration> block_config;  // a configuration's, else none
};

// `top` is `unit` or `library.unit`, letters in any case, with `(arch)` after an entity to take
// that architecture rather than the last analysed; the error quotes it as given.
std::expected<TopUnit, std::string> find_top_unit(const sema::Db& db, std::string_view top);

}  // namespace vexa::sim
