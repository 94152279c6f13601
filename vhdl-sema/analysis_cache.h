#pragma once
// The analysis cache: a design's finished analysis kept in one file, loaded instead of analysing
// again when the program, the options and every source are the same.
//
// The file: the program fingerprint, a 64-bit checksum of the rest, then the run's header (the
// default version, the rule settings, the current folder, the file table, the files added with their libraries and
// versions, the diagnostics the analysis showed and those it kept) and the database, field by
// field as db_fields.h lists them. Syntax is never stored: records that keep a parsed file store
// its source, which is parsed again on load.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/cache_codec.h"
#include "vhdl-sema/design.h"

namespace vexa::sema {

// One source of the run, as the driver would add it.
struct CacheSource {
    std::string library;
    std::string path;  // normalised
    std::string_view text;
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

// What a stored analysis must match to be used.
struct CacheRequest {
    VhdlVersion default_version = VhdlVersion::Vhdl2008;
    RuleOverrides overrides;
    std::span<const CacheSource> sources;
    // A stored analysis made with other rule settings serves too (kept with its own settings).
    bool any_rules = false;
};

// A design restored from a cache, with the diagnostics its analysis showed.
struct LoadedAnalysis {
    std::unique_ptr<Design> design;
    std::vector<RecordedDiagnostic> shown;
    std::string folder;  // the current folder of the run that saved it, for its relative paths
};

// "0.8.0 ", the modification time of the running executable in nanoseconds since 1970 (0 when
// it cannot be had), a space and the build id (the build's commit and a hash of the layouts of
// the encoded records).
std::string program_fingerprint();

// The temporary name of a save: the target with its extension replaced by "{pid}-{counter}.tmp"
// (appended after a dot when it has none); a target without a last name is taken as it is.
std::string cache_temporary_path(std::string_view target, uint64_t pid, uint64_t counter);

// The whole file for a design and the diagnostics its analysis showed.
std::string encode_analysis(const Design& design, std::span<const RecordedDiagnostic> shown,
                            std::string_view fingerprint);
// The design of a file written by `encode_analysis` with the same fingerprint; a different
// fingerprint or checksum is InvalidValue.
std::expected<LoadedAnalysis, DecodeError> decode_analysis(std::string_view bytes,
                                                           std::string_view fingerprint);
// The bytes of a cache file with its checksum computed again, so that a change behind it reaches
// the decoder (for tests and fuzzing); unchanged when the fingerprint cannot be read.
std::string with_fresh_checksum(std::string bytes);

// Whether a restored design was made from exactly the requested sources and settings, and the
// files it loaded from compiled libraries still hold the bytes it read.
bool analysis_matches(const LoadedAnalysis& loaded, const CacheRequest& request);

enum class CacheSave : uint8_t { Written, Skipped };
// Writes the cache unless the design has an error or a protected file: the whole file goes to
// the temporary name beside the target, which then replaces the target. The error is the text
// "cannot access {target}: {reason}".
std::expected<CacheSave, std::string> save_analysis_cache(
    const Design& design, std::span<const RecordedDiagnostic> shown, const std::string& target);
// The stored analysis when the file is whole, from this build and matches the request.
std::optional<LoadedAnalysis> load_analysis_cache(const std::string& path,
                                                  const CacheRequest& request);

// A stored analysis that a request goes on from: the same settings, and its files the request's
// first ones with the same paths, libraries and versions, in order; their texts may differ.
struct AnalysisBase {
    LoadedAnalysis loaded;
    size_t covered = 0;           // the request's sources the stored analysis holds
    std::vector<size_t> changed;  // of those, the ones whose text differs (by position)
};
// The stored analysis when the file is whole, from this build and a base of the request.
std::optional<AnalysisBase> load_analysis_base(const std::string& path, const CacheRequest& request);

}  // namespace vexa::sema
