#pragma once
// Lookups in the syntax of one file, parsed afresh for a request: where a declaration's own
// syntax ends, and the names of record elements where their record type declares them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace vexa::syntax {
struct ParsedFile;
enum class VhdlVersion : uint8_t;
}

namespace vexa::lsp {

class SourceNodes {
public:
    SourceNodes(std::string_view text, syntax::VhdlVersion version);
    ~SourceNodes();
    SourceNodes(const SourceNodes&) = delete;
    SourceNodes& operator=(const SourceNodes&) = delete;

    // The end of the declaration whose name starts at `name_start`: of its own syntax node (a
    // subprogram body's: its specification), taken to the end of the line where that node ends
    // unless the node is a subprogram specification. None outside every declaration.
    std::optional<uint32_t> declaration_end(uint32_t name_start) const;

    struct NameSpan {
        uint32_t start = 0;
        uint32_t end = 0;
    };
    // The name of element `element` of the record type whose name starts at `type_name`.
    std::optional<NameSpan> element_name(uint32_t type_name, uint32_t element) const;

    struct DeclaredElement {
        uint32_t type_name = 0;  // start of the record type's name
        uint32_t element = 0;
    };
    // The record element whose name in its declaration holds `offset`.
    std::optional<DeclaredElement> element_declared_at(uint32_t offset) const;

private:
    std::string_view text_;
    std::unique_ptr<syntax::ParsedFile> parsed_;
};

}  // namespace vexa::lsp
