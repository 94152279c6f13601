// Reading a waveform database back: the whole file into a WaveModel, or one page on demand.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wave/bytes.h"
#include "wave/codec.h"
#include "wave/trace_pages.h"
#include "wave/wave_model.h"

namespace vexa::wave {

struct PageInfo {
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    std::uint32_t count = 0;
    bool non_binary = false;  // a Logic value holds a code other than 0, 1, L, H

    friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

struct WaveDb {
    WaveModel model;
    std::vector<std::vector<PageInfo>> pages;  // per trace, in file order
    bool complete = false;                     // an End record was read
    // The last sync point read. An incomplete file that has one ends there: every trace is
    // whole before it, and changes at or after it are dropped.
    std::optional<std::uint64_t> synced_until;
};

struct WaveHeader {
    std::uint32_t version = 0;
    WaveModel model;  // empty, with the file's time unit
};

struct TraceShape {
    TraceKind kind = TraceKind::Logic;
    std::uint32_t width = 0;
};

// What reading the records builds up.
struct WaveReadState {
    std::uint32_t version = 0;
    WaveDb db;
    bool have_design = false;
    std::vector<TraceShape> shapes;  // per trace, from the Design record
    BlockDecompressor decompressor;
    ByteBuf block;  // reused for unpacked blocks
    // Bytes that decoding may still produce; a file that wants more is not valid.
    std::uint64_t decode_budget = UINT64_MAX;
};

struct PageHeader {
    std::uint32_t trace = 0;
    std::uint32_t count = 0;
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    std::uint8_t flags = 0;
    std::uint64_t raw_length = 0;
    std::uint8_t codec = 0;
    // Where the last value lies in the bytes read (version 4 and later; empty before).
    std::size_t last_value_begin = 0;
    std::size_t last_value_end = 0;
    // Version 4 and later: where the value summary lies, the listed gaps and the longest gap not
    // listed (the maximum before).
    std::size_t summary_begin = 0;
    struct Gap {
        std::uint32_t index = 0;  // the change before the gap, within the page
        std::uint64_t time = 0, next_time = 0;
        std::size_t value_begin = 0, value_end = 0;
    };
    std::vector<Gap> gaps;
    std::uint64_t gap_floor = UINT64_MAX;
};

struct DeltasHeader {
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    std::uint32_t step_count = 0;
    std::uint64_t raw_length = 0;
    std::uint8_t codec = 0;
};

// Reads the file whole and parses it. Errors of opening and reading come back as they are.
std::expected<WaveDb, WaveError> open_wave_db(const std::string& path);
// Header, then the records after it.
std::expected<WaveDb, WaveError> parse_wave_db(ByteSpan bytes);
std::expected<WaveHeader, WaveError> parse_wave_header(ByteSpan bytes);
// Reads records from the start of `bytes` (the bytes after the header) and returns the offset
// where reading stopped: the end, a record cut off at the end, or just after the End record.
std::expected<std::size_t, WaveError> read_wave_records(WaveReadState& state, ByteSpan bytes);

std::expected<void, WaveError> read_design_record(WaveReadState& state, ByteReader& in);
std::expected<PageHeader, WaveError> read_page_header(ByteReader& in, std::uint32_t version,
                                                      std::span<const TraceShape> shapes);
// The changes of an unpacked page block; bytes left over are ignored. The times must run from
// first_time to last_time without wrapping; kNotValidDatabase otherwise.
std::expected<TracePage, WaveError> decode_page(TraceKind kind, std::uint32_t width,
                                                std::uint32_t count, std::uint64_t first_time,
                                                std::uint64_t last_time, ByteSpan block);
// The path of the first variable that shows the trace ("top.u1.clk"), or "trace N".
std::string trace_label(const WaveModel& model, std::uint32_t trace);
// "not a valid waveform database: the changes of {trace} go back in time".
WaveError trace_order_error(const WaveModel& model, std::uint32_t trace);
// Takes `cost` bytes of a decoding budget; false when it has not that much left.
bool spend_decode_budget(std::uint64_t& budget, std::uint64_t cost);
// Drops every change at or after `time` and ends the database there.
void cut_wave_db(WaveDb& db, std::uint64_t time);
std::expected<DeltasHeader, WaveError> read_deltas_header(ByteReader& in);

// Unpacks a block after checking that its raw length is one the coded bytes can really hold,
// so that a damaged length never reserves memory the data cannot back.
std::expected<void, WaveError> unpack_checked_block(BlockDecompressor& decompressor,
                                                    std::uint8_t codec, ByteSpan coded,
                                                    std::uint64_t raw_length, ByteBuf& out);

// Reads and decodes one page of the source's file. Never fails: on any failure the first error
// is kept in the source and a placeholder page with the expected count is returned.
TracePage load_page(PageSource& source, TraceKind kind, std::uint32_t width,
                    const PageLocation& location, std::uint64_t first_time, std::uint64_t last_time,
                    std::uint32_t count);
// Keeps "{label}: {message}" as the source's error unless one is kept already.
void record_first_error(PageSource& source, const std::string& message);

// Positional reads of database bytes held in memory.
std::unique_ptr<PageFile> memory_page_file(ByteBuf bytes);
// The value a page header names: Logic bytes, Real, Text (a str) or Event, as stored.
TraceValue header_value(const TraceShape& shape, ByteSpan stored);

// Positional reads of a database file; "cannot access ..." style errors as the system gives them.
std::expected<std::unique_ptr<PageFile>, WaveError> open_page_file(const std::string& path);
// A page source over the file at `path`, loading pages with load_page.
std::expected<std::shared_ptr<PageSource>, WaveError> open_page_source(const std::string& path,
                                                                       std::string label);

}  // namespace vexa::wave
