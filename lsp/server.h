#pragma once
// The language server's connection with one editor: the handshake, the workspace of the
// project folder, the documents the editor changes and the diagnostics it is shown.

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/live_design.h"
#include "lsp/project.h"
#include "lsp/transport.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::lsp {

struct LineIndex;

inline constexpr const char* kServerVersion = "0.8.0";

struct ServeOptions {
    std::chrono::milliseconds quiet_time{250};  // no message for this long: analyse pending texts
    std::chrono::milliseconds exit_wait{30000};  // after shutdown, for the exit notification
};

// One document of the design, in the order added. Its text is the analysed one.
struct Document {
    std::string library;
    std::string path;  // as given
    std::string text;
    std::optional<uint8_t> version;  // 0 = 1993 ... 3 = 2019; none: the design's default
    uint32_t file = 0;               // FileId in the current design; 0 when not registered
    Json last_sent;                  // the diagnostics list last published, null before
    bool published = false;          // the last published list was not empty
    bool open = false;               // the editor holds its text (didOpen, no didClose since)
};

// The protocol half of a workspace; the design and its re-analysis are the `LiveDesign` it is.
struct Workspace : api::LiveDesign {
    Connection* connection = nullptr;
    bool utf16 = true;
    bool compat_option = false;
    uint8_t std_version = 2;
    DiscoveredProject project;  // empty without a workspace folder
    std::vector<Document> documents;
    std::map<std::string, uint32_t> document_ids;  // path_key -> index in documents
    std::map<uint32_t, uint32_t> document_of_file;  // FileId -> index in documents
    std::map<uint32_t, std::string> pending_texts;  // index in documents -> newest text
    std::string source_copy_folder;
    std::optional<std::string> folder;        // the workspace folder
    std::optional<std::string> project_file;  // the `projectFile` option
    bool progress = false;                    // the client takes `$/progress` reports
    uint32_t next_request = 0;                // of the requests the server sends

    Workspace();
    Workspace(Workspace&&) noexcept;
    ~Workspace();
};

// How a broken connection ended: the text for standard error and the exit status (1 for broken
// framing and for exit without shutdown, else 0).
struct ServeError {
    std::string text;
    int status = 0;
};

// Speaks the protocol on `connection` until the editor ends it.
std::expected<void, ServeError> serve_connection(Connection& connection, const ServeOptions& options = {});

// The value of the `std` option: "93", "02", "19" select 1993, 2002, 2019; anything else 2008.
uint8_t std_option(const Json& options);

// Adds and analyses a document; its index, or none when the design did not register it.
std::optional<uint32_t> update_document(Workspace& ws, std::string library, std::string path, std::string text,
                                        std::optional<uint8_t> version);
std::optional<uint32_t> find_document(const Workspace& ws, std::string_view uri);
std::optional<std::string> file_uri(Workspace& ws, uint32_t file);

// Builds the design again from the documents' texts.
void rebuild_design(Workspace& ws);
// Chooses the folder's project and analyses its files: at the start and when a project file or
// file list changes. The texts the editor holds stay as they are.
void load_project(Workspace& ws);
// Files changed on disk: `changes` of workspace/didChangeWatchedFiles.
void files_changed(Workspace& ws, const Json& changes);
// Analyses the pending texts that differ from the analysed ones and publishes what changed.
void publish_pending_diagnostics(Workspace& ws);
// Publishes the given documents (indexes), skipping clean ones never published.
void publish_diagnostics(Workspace& ws, const std::vector<uint32_t>& documents, bool force);

// Publishes the documents not in `sorted_done` whose list changed since last published.
void publish_others(Workspace& ws, const std::vector<uint32_t>& sorted_done);

// One diagnostic as the protocol writes it; positions through `index`.
Json protocol_diagnostic(const syntax::Diagnostic& diagnostic, const LineIndex& index);

// The protocol diagnostics of every document, by index.
std::vector<Json> document_diagnostics(const Workspace& ws);

// The response to one request other than shutdown.
Json handle_request(Workspace& ws, const Json& request);

// The per-user folder for copies of built-in sources.
std::string default_source_copy_folder();

}  // namespace vexa::lsp
