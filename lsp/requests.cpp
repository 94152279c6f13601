#include "lsp/requests.h"

#include <algorithm>

#include <fmt/format.h>

#include "api/project.h"
#include "lsp/server.h"
#include "lsp/source_nodes.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/diag.h"

namespace vexa::lsp {

using sema::DeclKind;
using sema::InterfaceKind;
using sema::ObjectClass;

std::optional<int> symbol_kind(const sema::Decl& decl) {
    switch (decl.kind()) {
    case DeclKind::Package: return 4;
    case DeclKind::Entity: return 5;
    case DeclKind::Architecture: return 2;
    case DeclKind::Component: return 11;
    case DeclKind::Context:
    case DeclKind::Configuration: return 3;
    case DeclKind::Type:
    case DeclKind::Subtype: return 23;
    case DeclKind::Object: {
        const sema::ObjectData& o = decl.as<sema::ObjectData>();
        if (o.interface == InterfaceKind::Parameter) return std::nullopt;
        if (o.cls == ObjectClass::Constant) return 14;
        if (o.cls == ObjectClass::Signal) return 8;
        return 13;
    }
    case DeclKind::Subprogram: return decl.as<sema::SubprogramData>().is_function() ? 12 : 6;
    case DeclKind::Label: return 24;
    default: return std::nullopt;
    }
}

std::string_view kind_word(const sema::Decl& decl) {
    switch (decl.kind()) {
    case DeclKind::Library: return "library";
    case DeclKind::Package: return "package";
    case DeclKind::Entity: return "entity";
    case DeclKind::Architecture: return "architecture";
    case DeclKind::Component: return "component";
    case DeclKind::Context: return "context";
    case DeclKind::Configuration: return "configuration";
    case DeclKind::Type: return "type";
    case DeclKind::Subtype: return "subtype";
    case DeclKind::EnumerationLiteral: return "enumeration literal";
    case DeclKind::Unit: return "unit";
    case DeclKind::Object: {
        const sema::ObjectData& o = decl.as<sema::ObjectData>();
        switch (o.interface) {
        case InterfaceKind::Generic: return "generic";
        case InterfaceKind::Port: return "port";
        case InterfaceKind::Parameter: return "parameter";
        case InterfaceKind::None: break;
        }
        switch (o.cls) {
        case ObjectClass::Constant: return "constant";
        case ObjectClass::Signal: return "signal";
        case ObjectClass::Variable: return "variable";
        case ObjectClass::SharedVariable: return "shared variable";
        case ObjectClass::File: return "file";
        }
        return "object";
    }
    case DeclKind::ObjectAlias:
    case DeclKind::Alias: return "alias";
    case DeclKind::View: return "view";
    case DeclKind::Subprogram: return decl.as<sema::SubprogramData>().is_function() ? "function" : "procedure";
    case DeclKind::Attribute: return "attribute";
    case DeclKind::GroupTemplate: return "group template";
    case DeclKind::Group: return "group";
    case DeclKind::Label: return "label";
    case DeclKind::LoopParameter: return "loop parameter";
    }
    return "declaration";
}

namespace {

constexpr size_t kSnippetBytes = 600;
constexpr size_t kSnippetLines = 12;

bool stops_at_line_end(DeclKind kind) {
    return kind == DeclKind::Package || kind == DeclKind::Entity || kind == DeclKind::Architecture ||
           kind == DeclKind::Context || kind == DeclKind::Label;
}

size_t leading_white(std::string_view line) {
    size_t n = 0;
    while (size_t w = api::unicode_space_at(line.substr(n))) n += w;
    return n;
}

}  // namespace

std::string declaration_snippet(std::string_view text, uint32_t name_start, DeclKind kind, std::optional<uint32_t> stop) {
    const size_t at = std::min<size_t>(name_start, text.size());
    const size_t line_start = at == 0 ? 0 : [&] {
        size_t nl = text.rfind('\n', at - 1);
        return nl == std::string_view::npos ? size_t(0) : nl + 1;
    }();
    const bool line_ends = stops_at_line_end(kind);
    size_t limit = std::min(text.size(), line_start + kSnippetBytes);
    if (stop && *stop >= line_start) limit = std::min<size_t>(limit, *stop);
    size_t end = limit;
    int depth = 0;
    for (size_t i = line_start; i < limit; ++i) {
        const char c = text[i];
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ';' && depth <= 0) {
            end = i + 1;
            break;
        } else if (c == '\n' && line_ends) {
            end = i;
            break;
        }
    }
    const std::string cut = syntax::utf8_lossy(text.substr(line_start, end - line_start));

    std::vector<std::string_view> lines;
    std::string_view rest = cut;
    while (!rest.empty() && lines.size() < kSnippetLines) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // Comment rulers and notes inside a declaration are not part of it.
        if (!lines.empty() && line.substr(leading_white(line)).starts_with("--")) continue;
        lines.push_back(line);
    }
    const size_t width = lines.empty() ? 0 : leading_white(lines.front());
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // The lesser of its own indentation and the first line's, unless that cuts a character.
        const size_t cut = std::min(leading_white(line), width);
        size_t drop = 0;
        while (drop < cut) drop += api::unicode_space_at(line.substr(drop));
        if (drop != cut) drop = 0;
        if (i) out += '\n';
        out += line.substr(drop);
    }
    std::string_view trimmed = out;
    while (!trimmed.empty()) {
        size_t w = 0;
        for (size_t len = 1; len <= 3 && len <= trimmed.size() && !w; ++len)
            if (api::unicode_space_at(trimmed.substr(trimmed.size() - len)) == len) w = len;
        if (!w) break;
        trimmed.remove_suffix(w);
    }
    return std::string(trimmed);
}

namespace {

bool is_protected(const sema::Design& design, sema::FileId file) {
    const auto& p = design.db.protected_files;
    return std::find(p.begin(), p.end(), file) != p.end();
}

Json range_json(const LineIndex& index, uint32_t start, uint32_t end) {
    Position a = offset_to_position(index, start);
    Position b = offset_to_position(index, end);
    return Json{{"start", {{"line", a.line}, {"character", a.character}}},
                {"end", {{"line", b.line}, {"character", b.character}}}};
}

const std::string& uri_of(const Json& params) { return params.at("textDocument").at("uri").get_ref<const std::string&>(); }

Position position_of(const Json& params) {
    const Json& p = params.at("position");
    return Position{p.at("line").get<uint32_t>(), p.at("character").get<uint32_t>()};
}

}  // namespace

std::optional<Json> next_document_symbol(DocumentSymbolWalk& walk) {
    while (walk.next < walk.decls.size()) {
        const sema::Decl& decl = walk.db->decls[walk.decls[walk.next++]];
        std::optional<int> kind = symbol_kind(decl);
        if (!kind) continue;
        return Json{{"name", std::string(walk.db->text(decl.name))},
                    {"kind", *kind},
                    {"location", {{"uri", walk.uri}, {"range", range_json(walk.index, decl.span.start, decl.span.end)}}}};
    }
    return std::nullopt;
}

std::optional<Json> span_to_location(Workspace& ws, sema::FileId file, uint32_t start, uint32_t end) {
    if (is_protected(*ws.design, file)) return std::nullopt;
    std::optional<std::string> uri = file_uri(ws, file.value);
    if (!uri) return std::nullopt;
    std::shared_ptr<const std::string> text = ws.design->files.text(file);
    LineIndex index = build_line_index(*text, ws.utf16);
    return Json{{"uri", *uri}, {"range", range_json(index, start, end)}};
}

std::optional<sema::DeclId> decl_at_position(Workspace& ws, std::string_view uri, Position position) {
    std::optional<uint32_t> doc = find_document(ws, uri);
    if (!doc) return std::nullopt;
    const sema::FileId file{ws.documents[*doc].file};
    if (file.value == 0) return std::nullopt;
    std::shared_ptr<const std::string> text = ws.design->files.text(file);
    LineIndex index = build_line_index(*text, ws.utf16);
    const uint32_t offset = position_to_offset(index, position);
    if (std::optional<sema::DeclId> use = sema::reference_at(ws.design->db, file, offset)) return use;
    for (sema::DeclId d : sema::live_declarations(*ws.design, file)) {
        const sema::Span& s = ws.design->db.decls[d].span;
        if (s.start <= offset && offset < s.end) return d;
    }
    return std::nullopt;
}

std::optional<ElementAt> element_at_position(Workspace& ws, std::string_view uri, Position position) {
    std::optional<uint32_t> doc = find_document(ws, uri);
    if (!doc) return std::nullopt;
    const sema::FileId file{ws.documents[*doc].file};
    if (file.value == 0) return std::nullopt;
    const sema::Design& design = *ws.design;
    std::shared_ptr<const std::string> text = design.files.text(file);
    LineIndex index = build_line_index(*text, ws.utf16);
    const uint32_t offset = position_to_offset(index, position);
    if (std::optional<sema::ElementReference> r = sema::element_reference_at(design.db, file, offset))
        return ElementAt{r->record, r->element};
    if (sema::reference_at(design.db, file, offset)) return std::nullopt;
    // An element's own name lies after the name of a record type of the same file.
    std::vector<std::pair<uint32_t, sema::TypeId>> records;
    for (sema::DeclId d : sema::live_declarations(design, file)) {
        const sema::Decl& decl = design.db.decls[d];
        const sema::TypeDeclData* t = decl.get_if<sema::TypeDeclData>();
        if (t && decl.span.start < offset && design.db.types[t->type].get_if<sema::RecordDef>())
            records.emplace_back(decl.span.start, t->type);
    }
    if (records.empty()) return std::nullopt;
    std::optional<SourceNodes::DeclaredElement> declared =
        SourceNodes(*text, design.default_version).element_declared_at(offset);
    if (!declared) return std::nullopt;
    for (const auto& [start, type] : records)
        if (start == declared->type_name) return ElementAt{sema::base_type(design.db, type), declared->element};
    return std::nullopt;
}

std::vector<FileSpan> find_element_references(const sema::Db& db, ElementAt element) {
    std::vector<FileSpan> out;
    for (const auto& [file, refs] : db.element_references)
        for (const sema::ElementReference& r : refs)
            if (r.record == element.record && r.element == element.element) out.push_back(FileSpan{file, r.start, r.end});
    std::sort(out.begin(), out.end(), [](const FileSpan& a, const FileSpan& b) {
        return a.file != b.file ? a.file.value < b.file.value : a.start < b.start;
    });
    return out;
}

std::optional<FileSpan> element_declaration(const sema::Design& design, ElementAt element) {
    const sema::Db& db = design.db;
    // The record type's own declaration: the newest that declares it.
    for (uint32_t d = db.decls.size(); d-- > 0;) {
        const sema::TypeDeclData* t = db.decls[sema::DeclId(d)].get_if<sema::TypeDeclData>();
        if (!t || t->type != element.record) continue;
        const sema::FileId file = sema::decl_file(db, sema::DeclId(d));
        std::shared_ptr<const std::string> text = design.files.text(file);
        if (!text) return std::nullopt;
        std::optional<SourceNodes::NameSpan> name =
            SourceNodes(*text, design.default_version).element_name(db.decls[sema::DeclId(d)].span.start, element.element);
        if (!name) return std::nullopt;
        return FileSpan{file, name->start, name->end};
    }
    return std::nullopt;
}

std::vector<FileSpan> find_references(const sema::Db& db, sema::DeclId decl) {
    std::vector<FileSpan> out;
    for (const auto& [file, refs] : db.name_references)
        for (const sema::NameReference& r : refs)
            if (r.decl == decl) out.push_back(FileSpan{file, r.start, r.end});
    std::sort(out.begin(), out.end(), [](const FileSpan& a, const FileSpan& b) {
        return a.file != b.file ? a.file.value < b.file.value : a.start < b.start;
    });
    return out;
}

Json document_symbols(Workspace& ws, const Json& params) {
    std::optional<uint32_t> doc = find_document(ws, uri_of(params));
    if (!doc) return nullptr;
    const sema::FileId file{ws.documents[*doc].file};
    std::optional<std::string> uri = file.value ? file_uri(ws, file.value) : std::nullopt;
    Json out = Json::array();
    if (!uri) return out;
    std::shared_ptr<const std::string> text = ws.design->files.text(file);
    DocumentSymbolWalk walk{&ws.design->db, sema::live_declarations(*ws.design, file), 0, *uri,
                            build_line_index(*text, ws.utf16)};
    while (std::optional<Json> symbol = next_document_symbol(walk)) out.push_back(std::move(*symbol));
    return out;
}

Json definition(Workspace& ws, const Json& params) {
    if (std::optional<ElementAt> e = element_at_position(ws, uri_of(params), position_of(params))) {
        std::optional<FileSpan> at = element_declaration(*ws.design, *e);
        if (!at) return nullptr;
        std::optional<Json> location = span_to_location(ws, at->file, at->start, at->end);
        if (!location) return nullptr;
        return std::move(*location);
    }
    std::optional<sema::DeclId> d = decl_at_position(ws, uri_of(params), position_of(params));
    if (!d) return nullptr;
    const sema::Decl& decl = ws.design->db.decls[*d];
    std::optional<Json> at = span_to_location(ws, sema::decl_file(ws.design->db, *d), decl.span.start, decl.span.end);
    if (!at) return nullptr;
    return std::move(*at);
}

Json references(Workspace& ws, const Json& params) {
    std::optional<ElementAt> element = element_at_position(ws, uri_of(params), position_of(params));
    std::optional<sema::DeclId> d;
    if (!element) d = decl_at_position(ws, uri_of(params), position_of(params));
    if (!d && !element) return nullptr;
    Json out = Json::array();
    if (params.at("context").at("includeDeclaration").get<bool>()) {
        std::optional<FileSpan> declared;
        if (element) {
            declared = element_declaration(*ws.design, *element);
        } else {
            const sema::Decl& decl = ws.design->db.decls[*d];
            declared = FileSpan{sema::decl_file(ws.design->db, *d), decl.span.start, decl.span.end};
        }
        if (declared)
            if (std::optional<Json> at = span_to_location(ws, declared->file, declared->start, declared->end))
                out.push_back(std::move(*at));
    }
    // The uses come file by file: one URI and one line index per file.
    std::optional<sema::FileId> file;
    std::optional<std::string> uri;
    std::shared_ptr<const std::string> text;
    LineIndex index;
    for (const FileSpan& use : element ? find_element_references(ws.design->db, *element)
                                       : find_references(ws.design->db, *d)) {
        if (use.file != file) {
            file = use.file;
            uri = is_protected(*ws.design, use.file) ? std::nullopt : file_uri(ws, use.file.value);
            if (uri) {
                text = ws.design->files.text(use.file);
                index = build_line_index(*text, ws.utf16);
            }
        }
        if (uri) out.push_back(Json{{"uri", *uri}, {"range", range_json(index, use.start, use.end)}});
    }
    return out;
}

namespace {

std::string location_suffix(const sema::Design& design, sema::FileId file, uint32_t at) {
    std::string path = design.files.path(file);
    std::string_view name = file_name(path);
    if (name.empty()) name = path;
    return fmt::format(" in `{}`, line {}", syntax::utf8_lossy(name), sema::line_col(design, file, at).line);
}

}  // namespace

Json hover(Workspace& ws, const Json& params) {
    const sema::Design& design = *ws.design;
    if (std::optional<ElementAt> e = element_at_position(ws, uri_of(params), position_of(params))) {
        std::optional<FileSpan> at = element_declaration(design, *e);
        if (!at || is_protected(design, at->file)) return nullptr;
        std::shared_ptr<const std::string> text = design.files.text(at->file);
        std::optional<uint32_t> stop = SourceNodes(*text, design.default_version).declaration_end(at->start);
        std::string value = fmt::format("```vhdl\n{}\n```\nrecord element{}",
                                        declaration_snippet(*text, at->start, DeclKind::Object, stop),
                                        location_suffix(design, at->file, at->start));
        return Json{{"contents", {{"kind", "markdown"}, {"value", std::move(value)}}}};
    }
    std::optional<sema::DeclId> d = decl_at_position(ws, uri_of(params), position_of(params));
    if (!d) return nullptr;
    const sema::Decl& decl = design.db.decls[*d];
    const sema::FileId file = sema::decl_file(design.db, *d);
    std::string value;
    if (is_protected(design, file)) {
        value = fmt::format("```vhdl\n{}\n```\n{}", design.db.text(decl.name), kind_word(decl));
    } else {
        std::shared_ptr<const std::string> text = design.files.text(file);
        std::optional<uint32_t> stop;
        if (!stops_at_line_end(decl.kind()))
            stop = SourceNodes(*text, design.default_version).declaration_end(decl.span.start);
        value = fmt::format("```vhdl\n{}\n```\n{}{}", declaration_snippet(*text, decl.span.start, decl.kind(), stop),
                            kind_word(decl), location_suffix(design, file, decl.span.start));
    }
    return Json{{"contents", {{"kind", "markdown"}, {"value", std::move(value)}}}};
}

}  // namespace vexa::lsp
