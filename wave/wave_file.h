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

struct WaveFileDb {
    WaveModel model;  // every trace paged (versions 4 and 5) or whole (older versions)
    std::shared_ptr<PageSource> source;  // absent for a database read whole
    std::uint32_t version = 0;
    bool complete = false;
    // The last sync point of the file. An incomplete file with one ends there: pages that
    // start at or after it are left out.
    std::optional<std::uint64_t> synced_until;
};

// Opens the database at `path`. A finished file is opened through its End and Index records;
// one without them is scanned record by record, reading page headers and skipping blocks.
std::expected<WaveFileDb, WaveError> open_wave_file(const std::string& path);
// The same over a source whose file holds `size` bytes.
std::expected<WaveFileDb, WaveError> open_wave_file(std::shared_ptr<PageSource> source,
                                                    std::uint64_t size);

// The uncoded content of delta block `i` of the index, read from the file on first use (and
// kept). A block that cannot be read gives no bytes; the error is kept in the index's source.
// Safe to call from several threads at once.
std::span<const std::uint8_t> delta_block_bytes(const DeltaIndex& index, std::size_t i);

// Decoded pages of the database take at most this much after each trim.
inline constexpr std::uint64_t kDefaultPageBudget = std::uint64_t{512} << 20;

}  // namespace vexa::wave
