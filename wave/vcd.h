// Importing Value Change Dump files: the token reader, the merge of vectors dumped bit by bit,
// and the import that streams a VCD file's changes into a waveform database.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/open_file.h"
#include "wave/wave_model.h"

namespace vexa::wave {

// Why loading a waveform failed.
struct LoadError {
    enum class Kind : std::uint8_t { Io, Parse, Cancelled };
    Kind kind = Kind::Io;
    std::string message;     // Io: the system's text; Parse: the message
    std::uint64_t line = 0;  // Parse: 1-based

    static LoadError io(std::string message) { return {Kind::Io, std::move(message), 0}; }
    static LoadError parse(std::string message, std::uint64_t line) {
        return {Kind::Parse, std::move(message), line};
    }
    static LoadError cancelled() { return {Kind::Cancelled, {}, 0}; }
};

// "could not read the file: {}", "line {}: {}" or "loading was cancelled".
std::string fmt_load_error(const LoadError& error);

// Shared between a loading thread and the UI thread.
struct LoadProgress {
    std::atomic<std::uint64_t> bytes_read{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> cancel{false};
};

// The first buffer of the token reader, and the longest token it takes.
inline constexpr std::size_t kVcdBufferSize = std::size_t{1} << 20;
inline constexpr std::size_t kVcdMaxToken = std::size_t{256} << 20;
// The widest vector an import builds.
inline constexpr std::uint64_t kVcdMaxWidth = 16777216;

// Cuts a VCD file into tokens separated by blanks, counting lines.
struct VcdReader {
    std::optional<platform::ReadFile> file;
    std::shared_ptr<LoadProgress> progress;
    std::vector<char> buffer = std::vector<char>(kVcdBufferSize);
    std::string_view token;  // the token read last; valid until the next read
    std::size_t pos = 0, end = 0;
    std::uint64_t offset = 0;  // file offset of the next read
    std::uint64_t line = 1;
    bool eof = false;
    // Tests read from memory: the bytes handed out in pieces of at most `piece` bytes.
    std::string_view memory;
    std::size_t piece = 0;
};

VcdReader vcd_reader_over(platform::ReadFile file, std::shared_ptr<LoadProgress> progress);
// A reader of bytes in memory, read `piece` bytes at a time (0: the whole buffer).
VcdReader vcd_reader_of_text(std::string_view text, std::shared_ptr<LoadProgress> progress,
                             std::size_t piece = 0);

// True with the token in reader.token; false at the end of the file.
std::expected<bool, LoadError> next_vcd_token(VcdReader& reader);
// Refills the buffer; true when bytes were read.
std::expected<bool, LoadError> fill_vcd_buffer(VcdReader& reader);
// The words up to the next `$end`, as valid UTF-8.
std::expected<std::vector<std::string>, LoadError> read_vcd_section(VcdReader& reader,
                                                                    std::string_view keyword);

// Invalid UTF-8 sequences become U+FFFD.
std::string vcd_text(std::string_view bytes);
// A token as messages quote it: valid UTF-8, control characters as U+FFFD, at most 60
// characters, with "…" after a cut one.
std::string vcd_quote(std::string_view bytes);

// Femtoseconds of a joined `$timescale` text, or the message.
std::expected<std::uint64_t, std::string> parse_timescale(std::string_view text);

// What merging bit-wise dumped vectors makes: the new model and, per trace of the old one, the
// (vector trace, position) pairs it feeds.
struct BitMerge {
    WaveModel model;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> merges;
};
// Joins runs of one-bit variables named base[i] with steps of +1 or -1 into vectors; none when
// nothing merges.
std::optional<BitMerge> merge_bit_vectors(const WaveModel& model);

// Bytes of open change storage an import holds before it sends every trace's changes to the
// writer thread.
inline constexpr std::size_t kVcdOpenBudget = std::size_t{128} << 20;

// Imports the VCD file into a new database at `db_path`. The model's changes are in the
// database; the returned model describes it.
std::expected<WaveModel, LoadError> import_vcd(VcdReader& reader, const std::string& db_path,
                                               std::size_t open_budget = kVcdOpenBudget);
// Opens the VCD file, stores its length in progress.total and imports it.
std::expected<void, LoadError> open_waveform_file(const std::string& vcd_path,
                                                  const std::string& db_path,
                                                  std::shared_ptr<LoadProgress> progress);

}  // namespace vexa::wave
