#pragma once
// The design: the semantic database, the table of source files and the diagnostics recorded so
// far. Every program analyses into one `Design`: files are registered, parsed and analysed
// unit by unit into the database; diagnostics pass through the rule overrides into the record.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-sema/db.h"
#include "vhdl-syntax/design_file.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sema {

using syntax::Diagnostic;
using syntax::RuleOverrides;

// A diagnostic with the file it belongs to.
using FileDiagnostic = std::pair<FileId, Diagnostic>;
using DiagList = std::vector<FileDiagnostic>;

// One entry of the file table. The text is shared and never changes, so a handle to it stays
// valid while the table grows.
struct SourceFile {
    std::string path;
    std::shared_ptr<const std::string> text;
    bool psl_comments = false;
};

// The files of a design, indexed by FileId. Entries are handed out as copies (path and text
// handle), never as references into the table: loading a unit on demand registers files while
// callers are working with others.
class FileTable {
public:
    FileId add(std::string path, std::string text, bool psl_comments);
    uint32_t size() const { return static_cast<uint32_t>(files_.size()); }
    SourceFile entry(FileId file) const;
    std::string path(FileId file) const;
    std::shared_ptr<const std::string> text(FileId file) const;
    // A new text for a file (re-analysis); handles to the old text stay valid.
    void replace_text(FileId file, std::string text);
    // Another name for the same file (a stored analysis loaded from another folder).
    void replace_path(FileId file, std::string path);
    // The line starts of a file's text, computed with the text (so that threads elaborating one
    // design share the table without a race).
    std::shared_ptr<const std::vector<uint32_t>> line_starts(FileId file) const;

private:
    struct Slot {
        SourceFile file;
        std::shared_ptr<const std::vector<uint32_t>> starts;
    };
    std::vector<Slot> files_;
};

// One parsed file, shared by everything that keeps its syntax (generic templates, verification
// units, deferred bodies). `file` is never reused, so (file, node) keys a node for good.
struct SourceRecord {
    std::shared_ptr<const std::string> text;
    syntax::UserIdentifiers defines;
    syntax::SyntaxTree tree;
    FileId file;
    bool psl_comments = false;
    VhdlVersion version = VhdlVersion::Vhdl2008;

    syntax::NodeRef node(uint32_t index) const { return {&tree, index, *text}; }
};

struct RecordedDiagnostic {
    Diagnostic diagnostic;
    FileId file;
};

struct Design {
    Db db;
    std::vector<RecordedDiagnostic> diagnostics;
    RuleOverrides overrides;  // with the --compat flag
    std::vector<std::pair<FileId, LibraryId>> file_order;  // one per add_source_file
    std::map<FileId, VhdlVersion> file_versions;  // only versions that differ from the default
    FileTable files;
    VhdlVersion default_version = VhdlVersion::Vhdl2008;
    // The size of the declaration table when each file's latest analysis began.
    std::map<FileId, uint32_t> analysis_starts;
};

// A design with the built-in libraries of `default_version`: FileId 0 "<builtin>", then the
// text of package STANDARD, analysed.
Design new_design(VhdlVersion default_version);

// Registers and analyses one file into library `library_name`; true when no error was recorded
// for it. A Verilog or SystemVerilog file name is refused with one diagnostic.
bool add_source_file(Design& design, std::string_view library_name, std::string_view path,
                     std::string text, bool is_protected, VhdlVersion version);

// Appends a file to the table (and its path to the database); no analysis.
FileId register_file(Design& design, std::string path, std::string text, bool psl_comments);

// Parses and analyses one registered file into `library`; units loaded on demand are analysed at
// `default_version`. Records nothing: the caller passes the list to `record_diagnostics`.
DiagList analyze_file(Design& design, VhdlVersion version, VhdlVersion default_version,
                      LibraryId library, FileId file, const RuleOverrides& overrides);

// Applies the overrides and records; true when an error was recorded. Diagnostics of protected
// files lose their message, help and position.
bool record_diagnostics(Design& design, DiagList diagnostics);

// The diagnostic as shown to people: level, rule, message, position, source line and help.
std::string format_diagnostic(const Design& design, const RecordedDiagnostic& d);

// 1-based line and byte column of an offset of a file.
syntax::LineColumn line_col(const Design& design, FileId file, uint32_t offset);

// Path and text of every file, in FileId order.
std::vector<std::pair<std::string, std::string>> file_table_snapshot(const Design& design);

// The run-time view of the sources: paths, line starts, and the protected files of the database.
syntax::SourceLines source_lines(const Design& design);

// The one diagnostic of a Verilog or SystemVerilog file.
inline constexpr std::string_view kVerilogMessage =
    "Verilog and SystemVerilog are not supported yet: this file is not analyzed";
inline constexpr std::string_view kVerilogHelp =
    "Vexara simulates VHDL today; Verilog and SystemVerilog come next";

// Whether a path names a Verilog or SystemVerilog file, which is refused with `verilog_refusal`.
bool is_verilog_path(std::string_view path);
DiagList verilog_refusal(FileId file);

// Analyses a built-in library unit (or a unit of a compiled library) on demand, at `version`;
// an unknown unit gives an empty list. Defined by the library loader.
DiagList load_builtin_unit(Design& design, VhdlVersion version, LibraryId library, Symbol unit);

}  // namespace vexa::sema
