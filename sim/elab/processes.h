#pragma once
// The order keys the process pass gives processes: the rank of a process's design-unit key,
// and the evaluation level of PSL directives whose status objects other directives read.

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace vexa::sema {
struct Db;
struct SeqStmt;
}  // namespace vexa::sema

namespace vexa::sim {

// (entity name, architecture name, statement start offset) of a process.
using UnitKey = std::tuple<std::string, std::string, uint32_t>;

// The rank of each key among the distinct keys, sorted (a string before its extensions).
std::vector<uint32_t> unit_key_ranks(std::span<const UnitKey> keys);

// The objects of one process's PSL directives: the status objects they set, the objects their
// Boolean atoms read.
struct PslObjects {
    std::vector<uint32_t> status;
    std::vector<uint32_t> reads;
};

// What the statements of a PSL directive's process write (its label objects) and read (the
// hidden objects its directive reads), each sorted (sim/psl_objects.cpp).
PslObjects psl_process_objects(const sema::Db& db, std::span<const sema::SeqStmt> stmts);

// The level of each entry (in process order): 1, or one more than the highest level of a
// directive that sets one of the objects it reads (so it runs after them in a cycle); a cycle
// stops after as many passes as there are distinct entries.
std::vector<uint16_t> psl_levels(std::span<const PslObjects> records);

}  // namespace vexa::sim
