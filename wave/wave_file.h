// Opening a waveform database lazily: the model's traces hold page summaries only, and pages
// are read from the file and decoded when a lookup needs them, under a memory cap.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "wave/bytes.h"
#include "wave/trace_pages.h"
#include "wave/wave_model.h"

namespace vexa::wave {

struct WaveScanState;  // what a scan of a growing file keeps between refreshes

struct WaveFileDb {
    std::string path;
    WaveModel model;  // every trace paged (versions 4 and 5) or whole (older versions)
    std::shared_ptr<PageSource> source;  // the open file; no page reads for one read whole
    std::uint32_t version = 0;
    bool complete = false;
    // The last sync point of the file. An incomplete file with one ends there: pages that
    // start at or after it are held back, and a page running past it shows what lies before.
    std::optional<std::uint64_t> synced_until;
    // The file offset of the first record not read yet.
    std::uint64_t next_offset = 0;
    std::shared_ptr<WaveScanState> scan;
};

// Opens the database at `path`. A finished file is opened through its End and Index records;
// one without them is scanned record by record, reading bounded page headers and skipping
// blocks. With `delete_on_drop` the file is removed as soon as it is open: its reads go through
// the open descriptor, and nothing is left behind when the database is dropped.
std::expected<WaveFileDb, WaveError> open_wave_file(const std::string& path,
                                                    bool delete_on_drop = false);

// Reads what the writer appended since the last read, through the database's own descriptor.
// True when at least one record was read; false at once for a complete database. A later sync
// point or the End record brings in the pages held back, each once. On an error the records
// read before the failing one stay, and next_offset points at it.
std::expected<bool, WaveError> refresh_wave_file(WaveFileDb& db);

// The first failure of a page or delta block read: "{path}: {text}".
std::optional<std::string> first_read_error(const WaveFileDb& db);
std::optional<std::string> first_read_error(const WaveModel& model);
// The same over a source whose file holds `size` bytes.
std::expected<WaveFileDb, WaveError> open_wave_file(std::shared_ptr<PageSource> source,
                                                    std::uint64_t size);

// The uncoded content of delta block `i` of the index, never null. A block left in the file is
// read through the index's cache, which keeps the last four; one that cannot be read gives no
// bytes and its error is kept in the index's source. Safe to call from several threads at once.
std::shared_ptr<const ByteBuf> delta_block_bytes(const DeltaIndex& index, std::size_t i);

// The uncoded content of a Deltas block left in the file, read through positional reads.
std::expected<ByteBuf, WaveError> read_file_delta_block(const PageFile& file, const DeltaBlockPlace& at);

// Decoded pages of the database take at most this much after each trim.
inline constexpr std::uint64_t kDefaultPageBudget = std::uint64_t{512} << 20;

}  // namespace vexa::wave
