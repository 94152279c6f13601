#pragma once
// The answers to the editor's requests: the outline of a document, the declaration of the name
// under the cursor, its uses, and its hover text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/text.h"
#include "lsp/transport.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct Design;
struct Decl;
enum class DeclKind : uint8_t;
}  // namespace vexa::sema

namespace vexa::lsp {

struct Workspace;

// The protocol's SymbolKind of a declaration; none for the kinds the outline leaves out.
std::optional<int> symbol_kind(const sema::Decl& decl);

// What a declaration is, as hover names it: "signal", "port", "function", ...
std::string_view kind_word(const sema::Decl& decl);

// The source excerpt that hover shows for a declaration whose name starts at `name_start`; it
// ends at `stop` when that comes first, and whole-comment lines after its first are left out.
std::string declaration_snippet(std::string_view text, uint32_t name_start, sema::DeclKind kind,
                                std::optional<uint32_t> stop = std::nullopt);

// The outline of one document, a symbol at a time, over the declarations of its latest analysis.
struct DocumentSymbolWalk {
    const sema::Db* db = nullptr;
    std::vector<sema::DeclId> decls;
    size_t next = 0;
    std::string uri;
    LineIndex index;
};
std::optional<Json> next_document_symbol(DocumentSymbolWalk& walk);

// The declaration that the name at a position of a document stands for: the recorded use
// there, else a declaration of the document whose name holds the position.
std::optional<sema::DeclId> decl_at_position(Workspace& ws, std::string_view uri, Position position);

// A record element named at a position: its record's base type and its position.
struct ElementAt {
    sema::TypeId record;
    uint32_t element = 0;
    friend bool operator==(const ElementAt&, const ElementAt&) = default;
};
// The record element that the name at a position of a document stands for: a recorded use, or
// its name in its record type's declaration.
std::optional<ElementAt> element_at_position(Workspace& ws, std::string_view uri, Position position);

// A span of a file.
struct FileSpan {
    sema::FileId file;
    uint32_t start = 0;
    uint32_t end = 0;
    friend bool operator==(const FileSpan&, const FileSpan&) = default;
};
// Every recorded use of a declaration, by file (ascending FileId), then start.
std::vector<FileSpan> find_references(const sema::Db& db, sema::DeclId decl);
// Every recorded use of a record element, in the same order.
std::vector<FileSpan> find_element_references(const sema::Db& db, ElementAt element);
// The name of a record element in its record type's declaration.
std::optional<FileSpan> element_declaration(const sema::Design& design, ElementAt element);

// The protocol Location of a span of a file; none when the file has no URI.
std::optional<Json> span_to_location(Workspace& ws, sema::FileId file, uint32_t start, uint32_t end);

// The results of the four requests; `params` were checked.
Json document_symbols(Workspace& ws, const Json& params);
Json definition(Workspace& ws, const Json& params);
Json references(Workspace& ws, const Json& params);
Json hover(Workspace& ws, const Json& params);

}  // namespace vexa::lsp
