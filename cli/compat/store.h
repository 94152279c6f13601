#pragma once
// The compat library store: libraries kept as record files that list their sources, and the
// argument list that analyses them (and runs a design from them) through the driver.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/program.h"
#include "vhdl-syntax/token.h"

namespace vexa::cli {

class NestedDriver;

// Off until the driver takes `--cache`: then every store command passes the library's cache.
inline constexpr bool kStorePassesCache = true;

using OrderTime = unsigned __int128;

struct CompatLibrary {
    std::string name;
    std::string record;  // the record file; the library folder is its parent
};

// One source of a library: its path, when it was added, and its VHDL version.
struct LibraryRow {
    std::string path;
    OrderTime time = 0;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl1993;
    friend bool operator==(const LibraryRow&, const LibraryRow&) = default;
};

// A source in the store's analysis order, with its library.
struct StoreSource {
    std::string library;
    LibraryRow row;
};

// The analysis options a front end hands to the store.
struct CompatOptions {
    std::vector<std::pair<std::string, std::string>> defines;
    bool relax = false;
    bool psl = false;
    std::vector<std::string> allowed_rules;  // rules a warning switch silences (-Wno-shared)
};

// A warning switch of the other tools (`-Wno-shared`) with its effect: the rule it silences, or
// none when this program has no such warning. Nothing when the word is no warning switch.
struct WarningSwitch {
    std::string_view word;
    std::string_view rule;  // empty: accepted, nothing to silence
};
std::span<const WarningSwitch> warning_switches();
// Applies a `-Wno-...` or `-W...` word: the rule it maps to is allowed; an unknown one is
// accepted as those tools accept it. False when the word is no warning switch.
bool apply_warning_switch(CompatOptions& options, std::string_view word);

// "93", "02", "08", "19".
std::string_view store_version_text(syntax::VhdlVersion v);
std::string order_time_text(OrderTime t);

// The record of the library folder `folder`: `vexa-library.txt` in it.
std::string library_record_in(const std::string& folder);

// The record path with its extension replaced by `ext` ("pending", "cache"); appended when the
// file name has none.
std::string record_sibling(std::string_view record, std::string_view ext);

// The rows of a record; a missing record has none. Errors: "cannot read {}: {}", "{}: bad line `{}`".
std::optional<std::string> read_compat_library(const std::string& record, std::vector<LibraryRow>& rows);
// Writes the whole record (header, then the rows) to a temporary file beside it and renames that
// over the record, so that a failed write leaves the old record. Errors: "cannot create {}: {}",
// "cannot write {}: {}".
std::optional<std::string> write_library_record(const CompatLibrary& library, std::span<const LibraryRow> rows);
// Deletes the record and its cache; failures are ignored.
void remove_library_files(const std::string& record);

// Replaces `target` with `text`: written to a new file in the same folder, then renamed over it.
// Error: "cannot write {}: {}".
std::optional<std::string> replace_file(const std::string& target, std::string_view text);

// The library mapping file (an `.ini` with a `[Library]` section) and its entries in file order:
// lower-case name, folder after expansion.
struct LibraryMap {
    std::string path;
    std::vector<std::pair<std::string, std::string>> entries;
};

// The mapping file of the current folder: the first `.ini` (by path) holding a `[Library]`
// line, else "vexa-libraries.ini". Never fails; what cannot be read has no entries.
LibraryMap load_library_map();
// The folder of the last entry of the name (letter case not counting), else the name in lower case.
std::string lookup_library_dir(std::span<const std::pair<std::string, std::string>> entries, std::string_view name);
// Maps the name to `folder`, or removes it with none; every other line stays byte for byte, with
// its line end, and new lines take the file's line end. Replaced as a whole (see replace_file).
std::optional<std::string> update_library_map(const std::string& path, std::string_view name,
                                              std::optional<std::string_view> folder);
// `$NAME` and `${NAME}` replaced by the environment's values (nothing when unset).
std::string expand_variables(std::string_view value);

// Appends the library of `folder` when it holds a `vexa-library.txt`: named by its header, else
// by the folder's name in lower case.
void probe_library_dir(std::vector<CompatLibrary>& libraries, const std::string& folder);
// The libraries of the folder itself and of its direct sub-folders (in path order).
std::vector<CompatLibrary> list_library_dirs(const std::string& folder);

// Every library a command sees from the current folder: the mapped ones whose folder holds a
// record, then those of the current folder's sub-folders; each record once.
std::vector<CompatLibrary> list_libraries(std::span<const std::pair<std::string, std::string>> entries);

// Without the later entries whose record is the same file (absolute forms, component by component).
std::vector<CompatLibrary> dedup_library_list(std::span<const CompatLibrary> libraries);

// The path relative to the current folder where it can be; else unchanged ("." for the folder).
std::string relative_to_current_dir(const std::string& path);
// Joined with the current folder, `.` and `..` folded without resolving links.
std::string absolute_form(const std::string& path);

// The words of an argument file: lines without what follows "//", then "#", split at white space
// (Unicode's); no quoting.
std::vector<std::string> argument_file_words(std::string_view text);
// A listed file name: as written when it is absolute or exists, else under `base` when it exists
// there, else as written.
std::string resolve_listed_path(const std::string& base, const std::string& word);

// The driver's arguments that analyse `sources` in order (callers append theirs).
std::vector<std::string> build_store_arguments(std::span<const StoreSource> sources,
                                               syntax::VhdlVersion default_version,
                                               const CompatOptions& options, const std::string& cache);

// The sources of the libraries in analysis order (by order time, stable). A row whose file is gone
// is left out with a note on `console.err`. Error: the first record that cannot be read.
std::optional<std::string> collect_store_sources(std::span<const CompatLibrary> libraries,
                                                 std::vector<StoreSource>& sources, const Console& console);

// Adds `files` to the library and analyses every visible source with them; the new rows are kept
// only when that analysis succeeds. Exit code: 0, 1 (a file not found, or the driver's 1), 2 (a
// store file), or the driver's.
int analyze_pending(const CompatLibrary& library, std::span<const CompatLibrary> libraries,
                    std::span<const std::string> files, syntax::VhdlVersion version,
                    const CompatOptions& options, const Console& console, NestedDriver& driver);

// How a front end runs a design from the store.
struct StoreRunSettings {
    std::vector<std::pair<std::string, std::string>> generics;
    std::optional<std::string> stop_time;
    std::optional<std::string> vcd;
    std::optional<std::string> wave;
    std::optional<std::string> stop_level;
    std::optional<std::string> exit_level;
    bool elaborate_only = false;
    std::optional<bool> ieee_warnings;
};

// Analyses every source of the libraries, elaborates `top` and runs it, in one nested run.
// Exit code: 2 a record cannot be read, 1 nothing to run, else the driver's.
int run_from_store(std::span<const CompatLibrary> libraries, const CompatLibrary& cache_library,
                   const std::string& top, const CompatOptions& options, const StoreRunSettings& run,
                   const Console& console, NestedDriver& driver);

// A script's tool state: the design loaded and the run asked for and not yet done.
struct PendingRun {
    enum class Kind : uint8_t { None, ForTime, ToEnd };
    Kind kind = Kind::None;
    uint64_t femtoseconds = 0;
};

struct LoadedDesign {
    std::vector<CompatLibrary> libraries;
    CompatLibrary cache_library;
    std::string top;
    CompatOptions options;
    StoreRunSettings run;
};

struct ToolSession {
    PendingRun pending;
    std::optional<LoadedDesign> design;
    std::optional<std::string> vcd_path;
    std::optional<std::string> wave_path;
    std::string tool;
    int exit_code = 0;
    bool ran = false;
};

// Carries out the pending run, if any and a design is loaded; keeps its exit code in the session.
void run_pending(ToolSession& session, const Console& console, NestedDriver& driver);

}  // namespace vexa::cli
