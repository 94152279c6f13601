#pragma once
// Incomplete type definitions of formal generic types and anonymous type indications (VHDL-2019):
// the class forms (`private`, `<>`, `(<>)`, `range <>`, `units <>`, `range <> . <>`) and the
// array, access and file forms, read from the declaration's own tokens (LRM 5.8.8, 6.5.3).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vhdl-sema/analyze/interface_lists.h"

namespace vexa::sema {

// The message of an index list (from `start`, `array (`) that mixes `t range <>` with index
// constraints or gives an unspecified index type of a class that is not discrete; none when fine.
std::optional<std::string> check_index_list_forms(std::span<const OwnLexeme> lexemes, size_t start);

// The index constraints and the constrained element subtype of a formal array type, which the
// parser makes child nodes of the declaration: an empty index element, or nothing after `of`, in
// the lexemes stands for the next one.
struct IndexConstraintNodes {
    std::vector<NodeRef> nodes;
    size_t next = 0;
    bool failed = false;  // one of them failed to analyse (reported)
};

// The array, access or file form at `pos` (advanced past it); none for any other form. For an
// array, `a.unconstrained_array_flag` tells whether its indexes were written `t range <>`.
std::optional<TypeDef> parse_composite_type_form(Analyzer& a, std::span<const OwnLexeme> lexemes,
                                                 size_t& pos, IndexConstraintNodes* constraints = nullptr);

// One type at `pos` (advanced past it): an anonymous type `type [is] ...`, made here, or a type
// mark (simple or selected), resolved among the visible declarations. None when neither fits.
std::optional<TypeId> analyze_incomplete_type(Analyzer& a, std::span<const OwnLexeme> lexemes,
                                              size_t& pos);

// The type a type mark at `pos` names (advanced past it): a simple name, or a name selected
// through libraries and packages (`work.types.word`); none when it names no type.
std::optional<TypeId> lexeme_type_mark(Analyzer& a, std::span<const OwnLexeme> lexemes, size_t& pos);

// The lexemes of a node's own tokens.
std::vector<OwnLexeme> own_lexemes(const NodeRef& node);

}  // namespace vexa::sema
