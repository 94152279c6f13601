/*
 * Runs one language server session over a JSON-RPC connection: the handshake, the load of a
 * project, then a single loop that turns messages into changes of a Workspace and into answers. An
 * edit is only parked in pending_texts; it reaches the design when the client has been quiet for a
 * while or when a request needs an answer. The design's diagnostics are then grouped by document
 * and sent where they differ from what the client last heard. A document is known by its index in
 * ws.documents, and document_ids (by path key) and document_of_file (by design file number) hold
 * that index, so the three have to change together. Setup has to be complete before load_project
 * runs, because loading reads the options, the folder and the connection from the Workspace.
 */
#include "lsp/server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "lsp/main.h"
#include "lsp/project_reader.h"
#include "lsp/requests.h"
#include "lsp/text.h"
#include "lsp/workspace.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"

namespace vexa::lsp {

// These are defined here, where vhdl-sema/design.h makes sema::Design a complete type, because
// deleting the owned design needs the full type.
Workspace::Workspace() = default;
Workspace::Workspace(Workspace&&) noexcept = default;
Workspace::~Workspace() = default;

namespace {

using Clock = std::chrono::steady_clock;

// The end of a broken connection: its text, and status 1 for a failure the editor must see
// (broken framing, exit without shutdown).
std::unexpected<ServeError> serve_error(std::string text, int status = 0) {
    // serve_mode prints the text whatever the status is; a status of 0 leaves the exit code of the
    // process at success, a nonzero one turns it into 1.
    return std::unexpected(ServeError{std::move(text), status});
}

// Type 3 is the protocol's Info level. A failed send is ignored, so logging cannot end the
// session.
void log_message(Workspace& ws, std::string text) {
    (void)ws.connection->send(Json{{"jsonrpc", "2.0"},
                                   {"method", "window/logMessage"},
                                   {"params", {{"type", 3}, {"message", std::move(text)}}}});
}

// The id may be null, which JSON-RPC asks for when the id of the faulty message could not be read.
Json error_response(const Json& id, int code, std::string message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", std::move(message)}}}};
}

// The three kinds exclude each other by which members exist: method and id make a request, method
// alone a notification, and id without method a response, provided that it has a result or an
// error.
bool is_request(const Json& m) { return m.is_object() && m.contains("method") && m.contains("id"); }
bool is_notification(const Json& m) { return m.is_object() && m.contains("method") && !m.contains("id"); }
bool is_response(const Json& m) {
    return m.is_object() && !m.contains("method") && m.contains("id") && (m.contains("result") || m.contains("error"));
}
// A JSON-RPC message of one of the three kinds, with a method of text and an id of number,
// text (or null, for responses).
bool well_formed(const Json& m) {
    if (!m.is_object()) return false;
    // method_of reads the method with get<std::string>, which throws on another type, so a method
    // that is not text has to be stopped here.
    if (auto method = m.find("method"); method != m.end() && !method->is_string()) return false;
    // A fraction such as 1.5 is no valid id. A null id passes only in a response, the form used to
    // answer a message whose id was unreadable.
    if (auto id = m.find("id"); id != m.end() && !id->is_number_integer() && !id->is_string() &&
                                !(id->is_null() && is_response(m)))
        return false;
    return is_request(m) || is_notification(m) || is_response(m);
}

// Needs a message with a method of text: well_formed together with is_request or is_notification
// guarantees it, and at() throws without it.
std::string method_of(const Json& m) { return m.at("method").get<std::string>(); }
// Missing params come back as a shared null value, so callers can test is_object() without a
// separate case. Otherwise the result points into the message and lives only as long as the
// message does.
const Json& params_of(const Json& m) {
    static const Json null_value;
    auto p = m.find("params");
    return p == m.end() ? null_value : *p;
}

// The design a rebuild or the first load starts from.
std::unique_ptr<sema::Design> fresh_design(Workspace& ws, std::vector<std::string>* messages) {
    WorkspaceLoad load = load_workspace(ws.project, ws.std_version);
    // The option only switches the setting on; when it is off, whatever load_workspace chose
    // stays. It is set before the callers add documents, so it holds for their analysis.
    if (ws.compat_option) load.design->overrides.compat = true;
    // rebuild_design passes null here, which keeps the load's messages from being logged again
    // with each rebuild.
    if (messages) *messages = std::move(load.messages);
    return std::move(load.design);
}

// Analyses the document's text as a file of its library and returns the file number the design
// gave it. Callers take 0 to mean that the file was not registered.
uint32_t add_to_design(Workspace& ws, const Document& doc) {
    sema::Design& design = *ws.design;
    std::string shown = display_path(doc.path);
    // The cast does no range check, so a stored version has to be one of 0 to 3; load_project
    // drops larger numbers before they get here. Without a version the design's default applies.
    syntax::VhdlVersion version =
        doc.version ? static_cast<syntax::VhdlVersion>(*doc.version) : design.default_version;
    // The file is registered under its display path, and the lookup on the next line has to use
    // the very same string.
    sema::add_source_file(design, doc.library, shown, doc.text, false, version);
    return api::registered_file(design, shown);
}

}  // namespace

Json protocol_diagnostic(const syntax::Diagnostic& g, const LineIndex& index) {
    // The protocol counts 1 as error, 2 as warning and 3 as information. The rule is tested first,
    // so an Unsupported diagnostic gets 3 even when its level is Error.
    int severity = g.rule == syntax::Rule::Unsupported ? 3 : g.level == syntax::DiagLevel::Error ? 1 : 2;
    std::string message = g.message;
    if (g.help) message += fmt::format("\nhelp: {}", *g.help);
    if (g.lrm) message += fmt::format(" (LRM {})", g.lrm);
    // The span counts offsets in the analysed text, so the index has to be built from that same
    // text and in the position encoding agreed with the client.
    Position start = offset_to_position(index, g.span.start);
    Position end = offset_to_position(index, g.span.end);
    return Json{{"range",
                 {{"start", {{"line", start.line}, {"character", start.character}}},
                  {"end", {{"line", end.line}, {"character", end.character}}}}},
                {"severity", severity},
                {"code", std::string(syntax::rule_info(g.rule).name)},
                {"source", "Vexara"},
                {"message", std::move(message)}};
}

namespace {

// Reads an unsigned 32-bit number member; the reader's text when it is missing or out of range.
std::optional<std::string> check_u32(const Json& object, const char* name, const char* where) {
    // An empty result means the member is good; a text says what is wrong and ends up in the error
    // response.
    auto it = object.find(name);
    if (it == object.end()) return fmt::format("missing field `{}` in {}", name, where);
    // A parsed -1 is a signed number and 1.0 a floating one, so both are refused. 4294967295
    // passes and 4294967296 does not.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX)
        return fmt::format("invalid value {} for `{}` in {}: expected an unsigned 32-bit number",
                           it->dump(), name, where);
    return std::nullopt;
}

// Once this returns nothing, params.at("textDocument").at("uri") can be read as text without a
// further check, and several handlers below rely on that.
std::optional<std::string> check_text_document(const Json& params) {
    if (!params.is_object()) return "invalid params: expected an object";
    auto doc = params.find("textDocument");
    if (doc == params.end()) return "missing field `textDocument`";
    if (!doc->is_object()) return "invalid type for `textDocument`: expected an object";
    auto uri = doc->find("uri");
    if (uri == doc->end()) return "missing field `uri` in `textDocument`";
    if (!uri->is_string()) return "invalid type for `uri`: expected a string";
    return std::nullopt;
}

std::optional<std::string> check_position_params(const Json& params) {
    // The document is checked first, so the lookups below can count on params being an object.
    if (auto e = check_text_document(params)) return e;
    auto pos = params.find("position");
    if (pos == params.end()) return "missing field `position`";
    if (!pos->is_object()) return "invalid type for `position`: expected an object";
    if (auto e = check_u32(*pos, "line", "`position`")) return e;
    if (auto e = check_u32(*pos, "character", "`position`")) return e;
    return std::nullopt;
}

// The text of a didOpen or didChange; none when the params cannot be read.
struct DocumentText {
    std::string uri;
    // Empty when a didChange carried an empty list of changes; did_change then leaves the document
    // as it is.
    std::optional<std::string> text;
};

// Notifications have no answer, so a bad one cannot be reported to its sender: the result is
// simply none and the handler returns.
std::optional<DocumentText> read_did_open(const Json& params) {
    if (check_text_document(params)) return std::nullopt;
    const Json& doc = params.at("textDocument");
    auto text = doc.find("text");
    if (text == doc.end() || !text->is_string()) return std::nullopt;
    return DocumentText{doc.at("uri").get<std::string>(), text->get<std::string>()};
}

std::optional<DocumentText> read_did_change(const Json& params) {
    if (check_text_document(params)) return std::nullopt;
    auto changes = params.find("contentChanges");
    if (changes == params.end() || !changes->is_array()) return std::nullopt;
    // One unreadable change spoils the whole notification, so a document is not left with a text
    // from the middle of a batch.
    for (const Json& c : *changes)
        if (!c.is_object() || !c.contains("text") || !c.at("text").is_string()) return std::nullopt;
    DocumentText out{params.at("textDocument").at("uri").get<std::string>(), std::nullopt};
    // The server announces full synchronisation, so each change holds the whole text and the last
    // one is the final state. For the changes "a", "ab", "abc" only "abc" is kept.
    if (!changes->empty()) out.text = changes->back().at("text").get<std::string>();
    return out;
}

// True when a document other than `except` has an error or an `undeclared` diagnostic: a new
// document may mend it.
bool any_broken(const Workspace& ws, uint32_t except) {
    for (const sema::RecordedDiagnostic& d : ws.design->diagnostics) {
        // An undeclared name counts at whatever level it was reported; for the other rules only
        // errors count.
        if (d.diagnostic.rule != syntax::Rule::Undeclared && d.diagnostic.level != syntax::DiagLevel::Error) continue;
        // Diagnostics in files that belong to no document, such as library sources the design
        // brought along, are passed over.
        auto it = ws.document_of_file.find(d.file.value);
        if (it != ws.document_of_file.end() && it->second != except) return true;
    }
    return false;
}

// Analyses a document's text again with the files that depend on it; the documents analysed.
std::vector<uint32_t> reanalyze_document(Workspace& ws, uint32_t doc) {
    std::vector<uint32_t> out;
    // The document needs a file number other than 0 here. The result can include files that are no
    // documents, and those are left out.
    for (sema::FileId f : ws.reanalyze(sema::FileId{ws.documents[doc].file}, ws.documents[doc].text))
        if (auto it = ws.document_of_file.find(f.value); it != ws.document_of_file.end()) out.push_back(it->second);
    return out;
}

// A later text for the same document replaces the earlier one, so a burst of edits costs one
// analysis. Nothing is analysed before publish_pending_diagnostics takes the map.
void store_pending(Workspace& ws, uint32_t doc, std::string text) { ws.pending_texts[doc] = std::move(text); }

void did_open(Workspace& ws, const Json& params) {
    std::optional<DocumentText> d = read_did_open(params);
    if (!d) return;
    // A known document only has its text parked. An unknown one is added and analysed at once, so
    // that requests about it find it in the design.
    if (std::optional<uint32_t> doc = find_document(ws, d->uri)) {
        Document& known = ws.documents[*doc];
        // This has to come before publishing: publish_diagnostics sends a first empty list only
        // for a document that is marked open.
        known.open = true;
        // Checked and clean: an opened document hears once, even when its list is empty.
        if (known.last_sent.is_null() && known.text == *d->text) publish_diagnostics(ws, {*doc}, true);
        // The text is parked even when it equals the known one; it replaces an older parked text,
        // and publish_pending_diagnostics skips it if nothing changed.
        store_pending(ws, *doc, std::move(*d->text));
        return;
    }
    std::optional<std::string> path = uri_to_path(d->uri);
    if (!path) return;
    // A file from outside the project goes into the library work and takes the design's default
    // language version.
    std::optional<uint32_t> doc = update_document(ws, "work", *path, std::move(*d->text), std::nullopt);
    if (!doc) return;
    ws.documents[*doc].open = true;
    // A file that named a unit missing until now may find it in the new one: analyse again.
    if (any_broken(ws, *doc)) {
        (void)reanalyze_document(ws, *doc);
        // The opened document is sent in any case, the others only when the new file changed their
        // lists.
        publish_diagnostics(ws, {*doc}, true);
        publish_others(ws, {*doc});
        return;
    }
    publish_diagnostics(ws, {*doc}, true);
}

// The text on disk of a document the editor no longer holds becomes its pending text; a file
// that is gone reads as empty.
void reread_from_disk(Workspace& ws, uint32_t doc) {
    std::expected<std::string, platform::Error> bytes = platform::read_file(ws.documents[doc].path);
    // The text takes the same path as an edit, so the analysis waits for the quiet time or the
    // next request.
    store_pending(ws, doc, bytes ? std::move(*bytes) : std::string());
}

// didClose and didSave: once the editor lets a document go, the file on disk is its text.
void did_close_or_save(Workspace& ws, const Json& params, bool close) {
    if (check_text_document(params)) return;
    std::optional<uint32_t> doc = find_document(ws, params.at("textDocument").at("uri").get<std::string>());
    if (!doc) return;
    // The flag is cleared first so that the test below lets the reread happen. A save of a
    // document that is still open changes nothing, since the editor's text is the one that counts.
    if (close) ws.documents[*doc].open = false;
    if (!ws.documents[*doc].open) reread_from_disk(ws, *doc);
}

void did_change(Workspace& ws, const Json& params) {
    std::optional<DocumentText> d = read_did_change(params);
    // A change for a document that is not known is dropped too, because only didOpen or the
    // project load creates documents.
    if (!d || !d->text) return;
    if (std::optional<uint32_t> doc = find_document(ws, d->uri)) store_pending(ws, *doc, std::move(*d->text));
}

Json initialize_result(bool utf16) {
    // Sync kind 1 asks the client for the whole text with each change, which read_did_change
    // depends on. Announcing another kind needs a change there as well.
    return Json{{"capabilities",
                 {{"positionEncoding", utf16 ? "utf-16" : "utf-8"},
                  {"textDocumentSync", 1},
                  {"hoverProvider", true},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"documentSymbolProvider", true}}},
                {"serverInfo", {{"name", "Vexara"}, {"version", kServerVersion}}}};
}

// The first item of the channel that is a message; bodies that are not JSON and ill-formed
// messages are answered on the way. Broken framing is an error.
enum class Got : uint8_t { Message, Timeout, Ended };
// Only Got::Message comes with a filled message. Broken framing also arrives as Ended but with an
// error text, so callers look at error before they look at got.
struct Received {
    Got got = Got::Ended;
    Json message;
    std::optional<std::string> error;
};

Received receive(Connection& c, std::optional<Clock::time_point> deadline) {
    // The deadline is a point in time and not a duration, so messages that are answered and
    // skipped here do not lengthen the wait. Without a deadline the wait has no limit.
    for (;;) {
        std::expected<Incoming, platform::RecvError> item;
        if (deadline) {
            auto left = *deadline - Clock::now();
            // A deadline already passed becomes a wait of zero, which still gives a message that
            // is already queued the chance to be taken.
            if (left < Clock::duration::zero()) left = Clock::duration::zero();
            item = c.in.recv_for(left);
        } else {
            item = c.in.recv();
        }
        if (!item) return {item.error() == platform::RecvError::Timeout ? Got::Timeout : Got::Ended, Json(), {}};
        // Bad JSON gets the answer -32700 with a null id, as no id can be read from it, and the
        // reading goes on. Broken framing ends it, since the start of the next message is then
        // unknown.
        switch (item->kind) {
        case Incoming::Kind::Broken: return {Got::Ended, Json(), item->error};
        case Incoming::Kind::BadJson:
            (void)c.send(error_response(nullptr, -32700, fmt::format("parse error: {}", item->error)));
            continue;
        case Incoming::Kind::Message: break;
        }
        if (!well_formed(item->value)) {
            // The answer carries the id where it is usable: {"id": 7} with nothing else is refused
            // under id 7, while an id of 1.5 is answered with null.
            Json id = item->value.is_object() && item->value.contains("id") ? item->value.at("id") : Json();
            if (!id.is_number_integer() && !id.is_string()) id = nullptr;
            (void)c.send(error_response(id, -32600, "invalid request: not a JSON-RPC request, response or notification"));
            continue;
        }
        return {Got::Message, std::move(item->value), {}};
    }
}

constexpr const char* kExitWithoutShutdown = "exit notification without shutdown";

// After shutdown: requests are refused, notifications dropped, until exit.
std::expected<void, ServeError> await_exit(Connection& connection, const ServeOptions& options) {
    for (;;) {
        // The deadline is computed anew in each round, so each message that arrives restarts the
        // exit wait.
        Received next = receive(connection, Clock::now() + options.exit_wait);
        // Broken framing gives status 1. The timeout and the lost channel below keep status 0, so
        // the process still ends with success when the shutdown itself was answered.
        if (next.error) return serve_error(*next.error, 1);
        if (next.got == Got::Timeout) return serve_error(std::string("timed out waiting for exit notification"));
        if (next.got == Got::Ended)
            return serve_error(std::string("channel disconnected waiting for exit notification"));
        const Json& m = next.message;
        if (is_notification(m) && method_of(m) == "exit") return {};
        if (is_request(m) && !connection.send(error_response(m.at("id"), -32600,
                                                             "invalid request: the server is shutting down")))
            return serve_error(std::string("cannot send a response"));
    }
}

}  // namespace

uint8_t std_option(const Json& options) {
    // The result is an index from 0 to 3 that becomes ws.std_version. A missing option, a value
    // that is not text and an unknown name all give 2.
    if (!options.is_object()) return 2;
    auto it = options.find("std");
    if (it == options.end() || !it->is_string()) return 2;
    const std::string& s = it->get_ref<const std::string&>();
    if (s == "93") return 0;
    if (s == "02") return 1;
    if (s == "19") return 3;
    return 2;
}

std::string default_source_copy_folder() {
    // A variable counts only when it holds an absolute path. With XDG_CACHE_HOME unset and HOME at
    // /home/me the result is /home/me/.cache/vexara/vexa-lsp-0.8.0.
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = join_path(home, ".cache");
    else base = "/tmp";
    return join_path(join_path(base, "vexara"), "vexa-lsp-0.8.0");
}

// Appends a new entry and does not look for an old one with the same path, so callers ask
// find_document first or start from cleared tables.
std::optional<uint32_t> update_document(Workspace& ws, std::string library, std::string path, std::string text,
                                        std::optional<uint8_t> version) {
    Document doc{std::move(library), std::move(path), std::move(text), version, 0, Json(), false};
    doc.file = add_to_design(ws, doc);
    // A file the design did not take leaves no entry, and neither the list nor the two maps
    // change.
    if (doc.file == 0) return std::nullopt;
    uint32_t index = static_cast<uint32_t>(ws.documents.size());
    // Both maps read from doc, so they have to be filled before it is moved into the list. The
    // index is the size before the append, which is the place where doc will land.
    ws.document_ids[path_key(doc.path)] = index;
    ws.document_of_file[doc.file] = index;
    ws.documents.push_back(std::move(doc));
    return index;
}

std::optional<uint32_t> find_document(const Workspace& ws, std::string_view uri) {
    // Path keys are compared instead of URIs, so different spellings of a URI that lead to the
    // same key find the same document.
    std::optional<std::string> path = uri_to_path(uri);
    if (!path) return std::nullopt;
    auto it = ws.document_ids.find(path_key(*path));
    if (it == ws.document_ids.end()) return std::nullopt;
    return it->second;
}

// Gives the URI under which the client can open a file of the design. A document has its own path;
// a source the design carries only as text is first written to the copy folder.
std::optional<std::string> file_uri(Workspace& ws, uint32_t file) {
    if (auto it = ws.document_of_file.find(file); it != ws.document_of_file.end())
        return path_to_uri(ws.documents[it->second].path);
    // File number 0 stands for no file, so a document that was not registered gets no URI.
    if (file == 0 || file >= ws.design->files.size()) return std::nullopt;
    std::string path = ws.design->files.path(sema::FileId{file});
    if (!path.empty() && path.front() == '/') return path_to_uri(path);  // never written
    // The path becomes part of a file name below the copy folder. One that still begins with ../
    // after normalizing would lead out of that folder and gets no URI.
    std::string relative = normalize_path(path);
    if (relative == "." || relative == ".." || relative.starts_with("../")) return std::nullopt;
    std::string copy = join_path(ws.source_copy_folder, relative);
    // A copy that exists is used again without a look at its content, so a changed source text
    // under the same relative path does not replace it.
    if (platform::item_kind(copy, true) == platform::ItemKind::File) return path_to_uri(copy);
    std::optional<std::string> parent = parent_path(copy);
    // The top folder is made on its own first, so that its mode can be set to owner-only before
    // subfolders and copies are created in it.
    if (!parent || !platform::create_folder(ws.source_copy_folder, true)) return std::nullopt;
    ::chmod(ws.source_copy_folder.c_str(), 0700);
    if (!platform::create_folder(*parent, true)) return std::nullopt;
    if (!platform::write_file_atomic(copy, *ws.design->files.text(sema::FileId{file}))) return std::nullopt;
    return path_to_uri(copy);
}

void rebuild_design(Workspace& ws) {
    // The old design is released before the new one is loaded, so the two do not take up memory
    // together. File numbers belong to a design, hence document_of_file is emptied below, while
    // the document indexes stay valid.
    ws.design.reset();
    ws.design = fresh_design(ws, nullptr);
    ws.document_of_file.clear();
    // In dependency order, so that a unit added after its users is found by them.
    std::vector<std::string> libraries;
    std::vector<DependencyScan> scans;
    for (const Document& doc : ws.documents) {
        // Both lists run parallel to ws.documents, so the numbers order_files returns are document
        // indexes and can be used directly.
        libraries.push_back(doc.library);
        scans.push_back(scan_dependencies(doc.text));
    }
    for (uint32_t i : order_files(libraries, scans)) {
        Document& doc = ws.documents[i];
        // Each document gets a new file number. One that is refused keeps its place in the list
        // with file 0 and shows no diagnostics until a later rebuild takes it.
        doc.file = add_to_design(ws, doc);
        if (doc.file != 0) ws.document_of_file[doc.file] = i;
    }
    ws.note_whole_analysis();
}

std::vector<Json> document_diagnostics(const Workspace& ws) {
    // The result has one array for each document at the document's own index; a document without
    // diagnostics has an empty array, not null.
    std::vector<Json> lists(ws.documents.size(), Json::array());
    std::vector<std::optional<LineIndex>> indexes(ws.documents.size());
    // Keeps each shared text alive for as long as the line index that was built from it is in use.
    std::vector<std::shared_ptr<const std::string>> texts(ws.documents.size());
    for (const sema::RecordedDiagnostic& d : ws.design->diagnostics) {
        auto it = ws.document_of_file.find(d.file.value);
        if (it == ws.document_of_file.end()) continue;
        uint32_t i = it->second;
        if (!indexes[i]) {
            // The text comes from the design and not from the document, because the spans refer to
            // what was analysed. The index is built at a document's first diagnostic and reused
            // for the rest.
            texts[i] = ws.design->files.text(d.file);
            indexes[i] = build_line_index(*texts[i], ws.utf16);
        }
        lists[i].push_back(protocol_diagnostic(d.diagnostic, *indexes[i]));
    }
    return lists;
}

void publish_diagnostics(Workspace& ws, const std::vector<uint32_t>& documents, bool force) {
    std::vector<Json> lists = document_diagnostics(ws);
    std::vector<uint32_t> order = documents;
    // Duplicates have to go, because a list is moved out when it is sent and a second visit to the
    // same document would find it spent.
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (uint32_t i : order) {
        Document& doc = ws.documents[i];
        Json& list = lists[i];
        // An empty list is sent only to clear a list the client still shows, or as the first word
        // on an open document. A closed document that was clean all along is passed over even when
        // force is set.
        if (list.empty() && !doc.published && !(doc.open && doc.last_sent.is_null())) continue;
        // last_sent is null until something was sent and no array equals null, so a first list
        // passes this test.
        if (!force && list == doc.last_sent) continue;
        std::optional<std::string> uri = file_uri(ws, doc.file);
        if (!uri) continue;
        // Both fields are set before the list is moved into the message. They record what was
        // handed to the connection, whether or not the send succeeded.
        doc.published = !list.empty();
        doc.last_sent = list;
        (void)ws.connection->send(Json{{"jsonrpc", "2.0"},
                                       {"method", "textDocument/publishDiagnostics"},
                                       {"params", {{"uri", *uri}, {"diagnostics", std::move(list)}}}});
    }
}

// The indexes have to be in ascending order, since they are looked up by binary search.
void publish_others(Workspace& ws, const std::vector<uint32_t>& sorted_done) {
    std::vector<uint32_t> others;
    for (uint32_t i = 0; i < ws.documents.size(); ++i)
        if (!std::binary_search(sorted_done.begin(), sorted_done.end(), i)) others.push_back(i);
    publish_diagnostics(ws, others, false);
}

void publish_pending_diagnostics(Workspace& ws) {
    std::map<uint32_t, std::string> pending;
    // Taking the whole map at once leaves pending_texts empty, which tells the main loop that no
    // edit is waiting.
    pending.swap(ws.pending_texts);
    std::vector<uint32_t> changed;
    for (auto& [doc, text] : pending) {
        // An edit that was undone within the quiet time ends with the old text and costs no
        // analysis.
        if (ws.documents[doc].text == text) continue;
        ws.documents[doc].text = std::move(text);
        // The map runs through its keys in ascending order, so this list is sorted as
        // publish_others requires.
        changed.push_back(doc);
    }
    if (changed.empty()) return;
    for (uint32_t doc : changed) {
        // A document without a file number cannot be analysed again in place, so the whole design
        // is rebuilt. All changed texts are already stored by now, so that one rebuild covers the
        // rest of the list and the loop can stop.
        if (ws.documents[doc].file != 0) {
            (void)reanalyze_document(ws, doc);
        } else {
            rebuild_design(ws);
            break;
        }
    }
    // The changed documents are published as analysed; the others when their list changed.
    publish_diagnostics(ws, changed, true);
    publish_others(ws, changed);
}

namespace {

bool rebuild_due(const Workspace& ws) {
    // Waiting edits come first: a rebuild made now would use texts that are about to be replaced.
    return ws.pending_texts.empty() && ws.rebuild_due();
}

void rebuild_quietly(Workspace& ws) {
    rebuild_design(ws);
    std::vector<uint32_t> all(ws.documents.size());
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    // Without force only lists that differ from the last ones are sent, so a rebuild that finds
    // the same diagnostics sends nothing to the client.
    publish_diagnostics(ws, all, false);
}

}  // namespace

// Needs a message that passed is_request. The caller applies the pending texts beforehand, since
// the positions in the request refer to the client's current text.
Json handle_request(Workspace& ws, const Json& request) {
    const Json& id = request.at("id");
    std::string method = method_of(request);
    const Json& params = params_of(request);
    enum class Method : uint8_t { Symbols, Definition, References, Hover };
    std::optional<Method> which;
    if (method == "textDocument/documentSymbol") which = Method::Symbols;
    else if (method == "textDocument/definition") which = Method::Definition;
    else if (method == "textDocument/references") which = Method::References;
    else if (method == "textDocument/hover") which = Method::Hover;
    // The method is decided before the params are looked at, so an unknown method gets -32601 even
    // when its params are bad too.
    if (!which) return error_response(id, -32601, fmt::format("not supported: {}", method));

    // The params are checked in full before a query runs. Only documentSymbol does without a
    // position, and only references needs a context as well.
    std::optional<std::string> bad;
    if (*which == Method::Symbols) bad = check_text_document(params);
    else bad = check_position_params(params);
    if (!bad && *which == Method::References) {
        auto context = params.find("context");
        if (context == params.end()) bad = "missing field `context`";
        else if (!context->is_object() || !context->contains("includeDeclaration") ||
                 !context->at("includeDeclaration").is_boolean())
            bad = "invalid `context`: expected {\"includeDeclaration\": boolean}";
    }
    if (bad) return error_response(id, -32602, *bad);
    Json result;
    switch (*which) {
    case Method::Symbols: result = document_symbols(ws, params); break;
    case Method::Definition: result = definition(ws, params); break;
    case Method::References: result = references(ws, params); break;
    case Method::Hover: result = hover(ws, params); break;
    }
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

namespace {

// Whether the client's capabilities hold JSON true at the path of members.
bool client_capability(const Json& params, std::initializer_list<const char*> path) {
    if (!params.is_object() || !params.contains("capabilities")) return false;
    // A pointer walks down the members. For window and workDoneProgress it goes from capabilities
    // to window to the flag, and a step that is missing gives false.
    const Json* at = &params.at("capabilities");
    for (const char* member : path) {
        if (!at->is_object()) return false;
        auto it = at->find(member);
        if (it == at->end()) return false;
        at = &*it;
    }
    return at->is_boolean() && at->get<bool>();
}
template <class... Members>
bool client_capability(const Json& params, Members... members) {
    // The braced list cannot be deduced as a parameter pack, so this call picks the overload above
    // and does not call itself.
    return client_capability(params, {members...});
}

// A request of the server to the client; its answer is dropped.
void send_request(Workspace& ws, const char* method, Json params) {
    (void)ws.connection->send(Json{{"jsonrpc", "2.0"},
                                   {"id", fmt::format("vexa-{}", ++ws.next_request)},
                                   {"method", method},
                                   {"params", std::move(params)}});
}

// The create request and the begin and end reports have to carry the same token, as the client
// joins them by it.
constexpr const char* kLoadToken = "vexa-load";

void report_progress(Workspace& ws, Json value) {
    // A client that did not announce workDoneProgress gets no progress messages.
    if (!ws.progress) return;
    (void)ws.connection->send(
        Json{{"jsonrpc", "2.0"}, {"method", "$/progress"}, {"params", {{"token", kLoadToken}, {"value", std::move(value)}}}});
}

void register_file_watchers(Workspace& ws) {
    // The patterns have to cover the names that names_project and names_vhdl accept: a kind of
    // file added there but not here brings no notification.
    Json watchers = Json::array();
    for (const char* glob : {"**/*.{vhd,vhdl,vht,vho}", "**/*.vexaproj", "**/*.f", "**/*.pro", "**/compile_order.txt"})
        watchers.push_back({{"globPattern", glob}});
    send_request(ws, "client/registerCapability",
                 {{"registrations", Json::array({{{"id", "vexa-watched-files"},
                                                  {"method", "workspace/didChangeWatchedFiles"},
                                                  {"registerOptions", {{"watchers", watchers}}}}})}});
}

// A file whose change may change the project: a project file, a file list, a build script or a
// compile order.
bool names_project(std::string_view path) {
    std::string_view name = file_name(path);
    // Endings are compared with regard to case, and a compile order counts only under its full
    // file name.
    return name.ends_with(".vexaproj") || name.ends_with(".f") || name.ends_with(".pro") ||
           name == "compile_order.txt";
}

bool names_vhdl(std::string_view path) {
    for (const char* ext : {".vhd", ".vhdl", ".vht", ".vho"})
        if (ascii_lower(file_name(path)).ends_with(ext)) return true;
    return false;
}

}  // namespace

// Needs ws.folder to be set. It first gathers what has to outlive the old tables, then clears
// them, loads the project, adds the sources and publishes. It serves the first load as well as
// each reload.
void load_project(Workspace& ws) {
    const auto start = Clock::now();
    // What the editor holds survives the reload.
    std::map<std::string, std::pair<std::string, std::string>> held;  // path_key -> path, text
    std::vector<std::string> was_published;
    for (uint32_t i = 0; i < ws.documents.size(); ++i) {
        Document& doc = ws.documents[i];
        // The URIs are collected now because file_uri needs the old design and its tables, which
        // are gone a few lines below.
        if (doc.published)
            if (std::optional<std::string> uri = file_uri(ws, doc.file)) was_published.push_back(*uri);
        if (!doc.open) continue;
        auto pending = ws.pending_texts.find(i);
        // A parked text is newer than the analysed one, so it wins. Without this an edit made just
        // before the reload would be lost.
        held[path_key(doc.path)] = {doc.path, pending != ws.pending_texts.end() ? pending->second : doc.text};
    }
    // Indexes and file numbers lose their meaning together, so all four tables are emptied in one
    // go, the parked texts included.
    ws.documents.clear();
    ws.document_ids.clear();
    ws.document_of_file.clear();
    ws.pending_texts.clear();

    ws.project = choose_project(*ws.folder, ws.project_file);
    std::vector<std::string> messages;
    ws.design.reset();
    ws.design = fresh_design(ws, &messages);
    const size_t count = ws.project.sources.size();
    if (ws.progress) send_request(ws, "window/workDoneProgress/create", {{"token", kLoadToken}});
    report_progress(ws, {{"kind", "begin"}, {"title", fmt::format("Analyzing {} files", count)}});
    for (const std::string& m : ws.project.messages) log_message(ws, fmt::format("vexa-lsp: {}", m));
    for (const std::string& m : messages) log_message(ws, fmt::format("vexa-lsp: {}", m));
    for (size_t i = 0; i < count; ++i) {
        const DesignSource& source = ws.project.sources[i];
        std::string text;
        bool open = false;
        // What the editor holds takes the place of the file on disk. Erasing the entry leaves in
        // held just the open documents that the project does not name.
        if (auto h = held.find(path_key(source.path)); h != held.end()) {
            text = std::move(h->second.second);
            held.erase(h);
            open = true;
        } else {
            std::expected<std::string, platform::Error> bytes = platform::read_file(source.path);
            if (!bytes) {
                log_message(ws, fmt::format("vexa-lsp: cannot read {}: {}", display_path(source.path),
                                            bytes.error().message));
                // A file that cannot be read is logged and left out; the load goes on without it.
                continue;
            }
            text = std::move(*bytes);
        }
        std::optional<uint8_t> version;
        // Project sources can have a language version of their own. One above 3 is ignored and the
        // default applies, because add_to_design casts the number without a check.
        if (ws.project.project) {
            if (std::optional<uint8_t> v = project_source_version(*ws.project.project, i); v && *v <= 3)
                version = v;
        }
        if (std::optional<uint32_t> doc = update_document(ws, source.library, source.path, std::move(text), version))
            ws.documents[*doc].open = open;
    }
    // Documents from outside the project that the editor holds.
    for (auto& [key, held_doc] : held)
        if (std::optional<uint32_t> doc =
                update_document(ws, "work", held_doc.first, std::move(held_doc.second), std::nullopt))
            ws.documents[*doc].open = true;
    // The held documents were added after the project files, which may use units from them. The
    // rebuild puts everything into dependency order; without such documents the project's own
    // order stands.
    if (!held.empty()) rebuild_design(ws);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    log_message(ws, fmt::format("vexa-lsp: analyzed {} files from {} in {:.1f} s", count, ws.project.label, seconds));
    report_progress(ws, {{"kind", "end"}, {"message", fmt::format("{} files in {:.1f} s", count, seconds)}});
    std::vector<uint32_t> all(ws.documents.size());
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    // The entries are new and have heard nothing yet, so force sends the lists that exist, while
    // clean closed documents still stay silent.
    publish_diagnostics(ws, all, true);
    // A file that left the design keeps no diagnostics.
    for (const std::string& uri : was_published) {
        // An empty list goes out only when the client still shows the old one. A document with a
        // new list, or one that was already sent an empty list above, needs nothing more.
        std::optional<uint32_t> doc = find_document(ws, uri);
        if (doc && ws.documents[*doc].published) continue;
        if (doc && !ws.documents[*doc].last_sent.is_null()) continue;
        (void)ws.connection->send(Json{{"jsonrpc", "2.0"},
                                       {"method", "textDocument/publishDiagnostics"},
                                       {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
    ws.note_whole_analysis();
}

void files_changed(Workspace& ws, const Json& changes) {
    if (!changes.is_array()) return;
    bool reload = false;
    for (const Json& change : changes) {
        if (!change.is_object() || !change.contains("uri") || !change.at("uri").is_string()) continue;
        const std::string& uri = change.at("uri").get_ref<const std::string&>();
        std::optional<std::string> path = uri_to_path(uri);
        if (!path) continue;
        if (names_project(*path)) {
            // Only noted here, so that a batch with several project files leads to one reload
            // after the loop.
            reload = true;
            continue;
        }
        if (std::optional<uint32_t> doc = find_document(ws, uri)) {
            // For an open document the editor's text counts, so a change on disk is ignored. A
            // closed one is reread, and a deleted file becomes an empty text.
            if (!ws.documents[*doc].open) reread_from_disk(ws, *doc);
            continue;
        }
        // A new VHDL file joins a design that is every VHDL file of the folder.
        const bool created = change.value("type", 0) == 1;
        // Change type 1 means created. The label's opening words tell that the project is simply a
        // folder of files, so this text has to stay equal to the start of the label choose_project
        // gives.
        if (created && names_vhdl(*path) && !ws.project.project && ws.folder &&
            ws.project.label.starts_with("the VHDL files under ")) {
            std::optional<std::string> key_folder = ws.folder;
            // The slash keeps out folders that merely begin alike: /w/core2/a.vhd does not lie
            // under /w/core.
            if (!path_key(*path).starts_with(path_key(*key_folder) + "/")) continue;
            std::expected<std::string, platform::Error> bytes = platform::read_file(*path);
            if (!bytes) continue;
            if (std::optional<uint32_t> doc = update_document(ws, "work", *path, std::move(*bytes), std::nullopt)) {
                (void)reanalyze_document(ws, *doc);
                // Without force a clean new file that is not open in the editor sends nothing; the
                // others are sent when the new units changed their lists.
                publish_diagnostics(ws, {*doc}, false);
                publish_others(ws, {*doc});
            }
        }
    }
    // Texts parked in the loop above are dropped by the reload for closed documents, which it
    // reads from disk again when the project still names them.
    if (reload && ws.folder) load_project(ws);
}

std::expected<void, ServeError> serve_connection(Connection& connection, const ServeOptions& options) {
    // The handshake.
    Json init;
    for (;;) {
        // The wait for initialize has no deadline.
        Received r = receive(connection, std::nullopt);
        if (r.error) return serve_error(*r.error, 1);
        if (r.got != Got::Message) return serve_error(std::string("disconnected channel"));
        const Json& m = r.message;
        if (is_request(m) && method_of(m) == "initialize") {
            init = std::move(r.message);
            break;
        }
        // A request that comes too early is refused with -32002, the protocol's code for a server
        // not yet initialized, and the wait goes on.
        if (is_request(m)) {
            (void)connection.send(error_response(m.at("id"), -32002,
                                                 "expected initialize request, got " + describe_message(m)));
            continue;
        }
        // Early notifications are dropped. An exit, or a response, ends the session on the next
        // line with status 0.
        if (is_notification(m) && method_of(m) != "exit") continue;
        return serve_error("expected initialize request, got " + describe_message(m));
    }
    // This refers into init, which therefore has to stay unchanged until the settings below have
    // been read.
    const Json& params = params_of(init);
    if (!params.is_object()) return serve_error(std::string("invalid initialize params: expected an object"));
    // UTF-16 is the protocol's default encoding. UTF-8 is taken whenever the client lists it,
    // wherever it stands in the list.
    bool utf16 = true;
    if (auto caps = params.find("capabilities"); caps != params.end() && caps->is_object()) {
        if (auto general = caps->find("general"); general != caps->end() && general->is_object()) {
            if (auto encodings = general->find("positionEncodings");
                encodings != general->end() && encodings->is_array()) {
                for (const Json& e : *encodings)
                    if (e.is_string() && e.get_ref<const std::string&>() == "utf-8") utf16 = false;
            }
        }
    }
    if (!connection.send(Json{{"jsonrpc", "2.0"}, {"id", init.at("id")}, {"result", initialize_result(utf16)}}))
        return serve_error(std::string("cannot send the answer to initialize"));
    {
        // The message after the answer has to be initialized; another one ends the session.
        Received r = receive(connection, std::nullopt);
        if (r.error) return serve_error(*r.error, 1);
        if (r.got != Got::Message) return serve_error(std::string("disconnected channel"));
        if (!is_notification(r.message) || method_of(r.message) != "initialized")
            return serve_error("expected initialized notification, got: " + describe_message(r.message));
    }

    std::optional<std::string> folder;
    auto folder_uri = [&]() -> std::optional<std::string> {
        // The first workspace folder goes before rootUri. If that folder has no readable uri there
        // is no folder at all, while an empty or missing list falls back to rootUri.
        if (auto wf = params.find("workspaceFolders"); wf != params.end() && wf->is_array() && !wf->empty()) {
            const Json& first = wf->front();
            if (first.is_object() && first.contains("uri") && first.at("uri").is_string())
                return first.at("uri").get<std::string>();
            return std::nullopt;
        }
        if (auto root = params.find("rootUri"); root != params.end() && root->is_string())
            return root->get<std::string>();
        return std::nullopt;
    };
    if (std::optional<std::string> uri = folder_uri()) folder = uri_to_path(*uri);

    Json init_options;
    if (auto o = params.find("initializationOptions"); o != params.end() && o->is_object()) init_options = *o;
    Workspace ws;
    // The connection is borrowed and has to outlive the workspace.
    ws.connection = &connection;
    ws.utf16 = utf16;
    // Language version and compat are read by fresh_design, so they have to be set before the load
    // below.
    ws.std_version = std_option(init_options);
    ws.compat_option = init_options.is_object() && init_options.contains("compat") &&
                       init_options.at("compat").is_boolean() && init_options.at("compat").get<bool>();
    ws.source_copy_folder = default_source_copy_folder();

    if (init_options.is_object() && init_options.contains("projectFile") && init_options.at("projectFile").is_string())
        ws.project_file = init_options.at("projectFile").get<std::string>();
    ws.folder = folder;
    // This has to be known before load_project, which reports its progress by this flag.
    ws.progress = client_capability(params, "window", "workDoneProgress");
    if (client_capability(params, "workspace", "didChangeWatchedFiles", "dynamicRegistration"))
        register_file_watchers(ws);
    // Without a folder the design starts from an empty project, and documents join it one by one
    // through didOpen.
    if (folder) load_project(ws);
    else ws.design = fresh_design(ws, nullptr);
    ws.note_whole_analysis();

    for (;;) {
        std::optional<Clock::time_point> deadline;
        // A rebuild waits only for the messages already there.
        if (!ws.pending_texts.empty()) deadline = Clock::now() + options.quiet_time;
        else if (rebuild_due(ws)) deadline = Clock::now();
        Received r = receive(connection, deadline);
        if (r.error) return serve_error(*r.error, 1);
        // An input that simply ends counts as a normal end with status 0, unlike an exit
        // notification without shutdown, which gives 1.
        if (r.got == Got::Ended) return {};
        if (r.got == Got::Timeout) {
            // Forgotten declarations stay in the tables: once they double, start afresh when
            // nothing waits.
            if (ws.pending_texts.empty()) rebuild_quietly(ws);
            else publish_pending_diagnostics(ws);
            continue;
        }
        const Json& m = r.message;
        if (is_request(m)) {
            // Parked edits are not analysed any more after this point; the session only waits for
            // exit.
            if (method_of(m) == "shutdown") {
                if (!connection.send(Json{{"jsonrpc", "2.0"}, {"id", m.at("id")}, {"result", nullptr}}))
                    return serve_error(std::string("cannot send the answer to shutdown"));
                return await_exit(connection, options);
            }
            // Parked edits are applied before the answer, so that a hover right after typing looks
            // at the text the user sees.
            publish_pending_diagnostics(ws);
            if (!connection.send(handle_request(ws, m))) return serve_error(std::string("cannot send a response"));
            continue;
        }
        // What remains here are the client's answers to send_request, which nothing waits for.
        if (!is_notification(m)) continue;
        std::string method = method_of(m);
        // A notification with another method matches no branch and is ignored.
        if (method == "textDocument/didChange") did_change(ws, params_of(m));
        else if (method == "textDocument/didOpen") did_open(ws, params_of(m));
        else if (method == "textDocument/didClose") did_close_or_save(ws, params_of(m), true);
        else if (method == "textDocument/didSave") did_close_or_save(ws, params_of(m), false);
        else if (method == "workspace/didChangeWatchedFiles") {
            const Json& p = params_of(m);
            if (p.is_object() && p.contains("changes")) files_changed(ws, p.at("changes"));
        } else if (method == "exit") {
            return serve_error(kExitWithoutShutdown, 1);
        }
    }
}

// Standard output carries the protocol, so the reason for an ended session goes to the console's
// error stream.
int serve_mode(Console& console) {
    StreamTransport transport(STDIN_FILENO, STDOUT_FILENO);
    std::expected<void, ServeError> served = serve_connection(transport.connection());
    bool written = transport.finish();
    if (!served) console.err(fmt::format("vexa-lsp: {}\n", served.error().text));
    // The exit code is 1 for an error with nonzero status, a console that failed or output that
    // was not written. A timeout while waiting for exit has status 0 and alone still gives 0.
    return (!served && served.error().status != 0) || console.failed() || !written ? 1 : 0;
}

}  // namespace vexa::lsp
