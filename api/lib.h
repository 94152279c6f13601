#pragma once
// Records of compiled copies of UVVM and OSVVM: where they are kept, reading, writing and
// removing them, compiling a copy, and the rows every new design is given.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/db.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::api {

// The program's version as the records name it.
inline constexpr std::string_view kRecordWriterVersion = "0.8.0";

enum class LibKind : uint8_t { Uvvm = 0, Osvvm = 1 };

// "uvvm" or "osvvm": the commands' word, the messages' name and the record's file stem.
std::string_view lib_kind_name(LibKind kind);
// "uvvm" or "osvvm" in any ASCII case.
std::optional<LibKind> parse_lib_kind(std::string_view text);

// One compiled kit: the folder it was compiled from (absolute), its libraries in order of first
// appearance, and one row per analysed file in compile order.
struct LibraryRecord {
    LibKind kind = LibKind::Uvvm;
    std::string source;
    std::vector<std::string> libraries;
    std::vector<sema::LibraryRecordRow> files;
};

using RecordRows = std::shared_ptr<const std::vector<sema::LibraryRecordRow>>;

// VEXA_LIBRARIES (none when empty), else vexara/libraries in the local data folder, else none;
// looked up now.
std::optional<std::string> library_records_folder();
// The record of one kit in `folder`; none when missing, unreadable or malformed.
std::optional<LibraryRecord> read_library_record(const std::string& folder, LibKind kind);
// The UVVM record, then the OSVVM record, each when it reads.
std::vector<LibraryRecord> load_library_records();
// True when a record was removed, false when there was none; else the error text.
std::expected<bool, std::string> remove_library_record(LibKind kind);
// The rows of every record, UVVM's first; none when there is no row.
RecordRows compiled_library_sources();
// The text of a record file.
std::string record_text(const LibraryRecord& record);
// The built-in libraries' texts as (the file name a recording gives them, text), sorted by name.
std::vector<std::pair<std::string_view, std::string_view>> builtin_source_texts();

// Finds the kit's compile order, analyses it into a fresh design and, without errors, writes the
// kit's record. `warnings` receives one line per component or script passed over.
std::expected<LibraryRecord, std::string> compile_library(LibKind kind, const std::string& folder,
                                                          std::vector<std::string>* warnings = nullptr);

// The stored analysis of a compiled kit, beside its record ("{kind}.cache").
std::string record_analysis_path(const std::string& folder, LibKind kind);

// A design to start a run from: the stored analysis of the compiled kit whose libraries the
// sources name (`library NAME`), when its files still hold the bytes it read and it was
// analysed with `version` by this build. `warning` says why a kit named could not be used; its
// files are then analysed from their sources as units are named.
struct CompiledStart {
    std::unique_ptr<sema::Design> design;
    std::optional<std::string> warning;
};
CompiledStart load_compiled_analysis(const std::vector<std::string_view>& texts, syntax::VhdlVersion version);

// Loads from the design's records the entity of each component declaration that no library
// holds a unit of, so that elaboration's default binding finds it; gives how many were loaded.
// Diagnostics of the loaded files are recorded in the design.
size_t load_component_entities(sema::Design& design);

// A path made absolute against the current folder, "." and ".." folded without the file system.
std::expected<std::string, std::string> absolute_folder(const std::string& folder);

}  // namespace vexa::api
