// Streaming a recording into a waveform database file. The simulation thread writes the header,
// Design and Structure records, then cuts pages and delta blocks off the model and sends them to
// the writer thread, which encodes, compresses and appends them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/channel.h"
#include "platform/thread.h"
#include "wave/bytes.h"
#include "wave/delta.h"
#include "wave/record.h"
#include "wave/trace_pages.h"
#include "wave/wave_model.h"

namespace vexa::wave {

// Queued changes go to the writer thread in pieces of about this size.
inline constexpr size_t kStreamChunk = size_t{2} << 20;

// Messages to the writer thread.
struct WriterPageMsg {
    TracePage page;  // at least one change
    TraceKind kind = TraceKind::Logic;
    uint32_t width = 0;
    uint32_t trace = 0;
};
// Pages of many traces cut at one time: the writer codes them with coder threads beside it.
struct WriterPagesMsg {
    std::vector<WriterPageMsg> pages;
};
struct WriterDeltasMsg {
    DeltaBlock block;
};
struct WriterEndMsg {
    uint64_t time = 0;  // end time in the database's time unit
};
// Every change before `time` has been sent: the writer marks a sync point.
struct WriterSyncMsg {
    uint64_t time = 0;
};
// What the writer thread records into when the changes are streamed to it.
struct StreamState {
    WaveModel model;
    RecordTables tables;
    RecordScratch scratch;
    // Per signal: the trace that a plain logic value of at most 16 elements goes to directly,
    // or kSlowLane for values recorded through the tables.
    std::vector<uint32_t> lanes;
    std::vector<uint32_t> lane_widths;  // per signal: the width of its lane's trace, else 0
};
inline constexpr uint32_t kSlowLane = 0xFFFFFFFFu;
struct WriterStreamMsg {
    std::unique_ptr<StreamState> state;
};
// A buffer of queued changes. Its bytes are not cleared when it is made: they are written before
// they are read.
struct StreamBuf {
    std::unique_ptr<uint8_t[]> data;
    size_t capacity = 0;
};
// Queued signal changes, one entry per batch: u64 time, u32 change count, u32 value byte
// count, the changes (u32 signal, u32 offset, u32 size each, native byte order), then the
// value bytes that the offsets index.
struct WriterChangesMsg {
    StreamBuf bytes;  // the first `size` bytes are in use
    size_t size = 0;
};
// The writer thread sends what can no longer change at `time`, then a sync point.
struct WriterFlushMsg {
    uint64_t time = 0;
};
using WriterMsg = std::variant<WriterPageMsg, WriterDeltasMsg, WriterEndMsg, WriterSyncMsg,
                               WriterStreamMsg, WriterChangesMsg, WriterFlushMsg, WriterPagesMsg>;
inline constexpr size_t kStreamBatchHeader = 16;
inline constexpr size_t kStreamedChangeSize = 12;

// Where the database bytes go. The file sink writes to an open file; tests inject others.
class WaveSink {
public:
    virtual ~WaveSink() = default;
    // Writes a prefix of the bytes (at least one byte when data is not empty) and returns its
    // length, or the I/O error.
    virtual std::expected<size_t, WaveError> write_some(ByteSpan data) = 0;
    // Cuts the file to `size` bytes and continues writing there.
    virtual std::expected<void, WaveError> truncate(uint64_t size) = 0;
};

// Creates (or truncates) a file for writing; the error is the system's reason.
std::expected<std::unique_ptr<WaveSink>, WaveError> open_file_sink(const std::string& path);

struct WriterCore;  // the state the writer thread works on

// One database being written; owned by the waveform recorder.
struct WaveWriter {
    std::optional<platform::Sender<WriterMsg>> sender;  // present until finished or released
    std::chrono::steady_clock::time_point last_flush;   // last full flush
    platform::Thread thread;                            // joinable until finished or released
    uint32_t countdown = 0;                             // spaces out the clock checks
    bool step_flushed = false;                          // a time step was flushed
    bool streaming = false;                             // changes go to the thread as they are
    StreamBuf stream;                                   // changes not yet sent: stream_len
    size_t stream_len = 0;                              // bytes of `stream` in use
    std::unique_ptr<WriterCore> core;

    WaveWriter();
    WaveWriter(WaveWriter&&) noexcept;
    WaveWriter& operator=(WaveWriter&&) noexcept;
    // Release without finishing: closes the channel without an End message and waits for the
    // thread, which writes what is queued and stops; the file has no Index and no End record.
    ~WaveWriter();
};

// Creates the database at `path` from the model's scopes, traces, variables and structure (all
// declared by now), writes header, Design and Structure records and starts the writer thread.
std::expected<WaveWriter, WaveError> create_wave_writer(const std::string& path,
                                                        const WaveModel& model);
// The same into a sink of the caller's. Without `compress` every block is stored as it is (for
// measurements; databases are always written compressed).
std::expected<WaveWriter, WaveError> create_wave_writer(std::unique_ptr<WaveSink> sink,
                                                        const WaveModel& model,
                                                        bool compress = true);

// Cuts a full page off trace `trace`; no clock, no delta block (for a producer that sends the
// rest itself, as the VCD import does).
void cut_full_page(WaveWriter& writer, WaveModel& model, uint32_t trace);
// Sends every change of trace `trace` as pages (what finishing does for each trace), so that a
// producer may send them a few at a time and wait on the thread between.
void send_trace_changes(WaveWriter& writer, WaveModel& model, uint32_t trace);
// Sends every change of every trace at once, as finishing would, for the writer to code with
// its coder threads (a producer at its end, such as the VCD import).
void send_all_trace_changes(WaveWriter& writer, WaveModel& model);
// After a change was pushed into trace `trace`: cuts a full page and a full delta block, and
// every 4097 calls looks at the clock for the periodic flush.
void flush_trace_pages(WaveWriter& writer, WaveModel& model, uint32_t trace, uint64_t now);

// Sends every trace's changes that can no longer be replaced at `now`, and the closed steps of
// the delta recorder, then a sync point at `now`: a reader of a file cut off later ends there.
void flush_all_pages(WaveWriter& writer, WaveModel& model, uint64_t now);
// At the start of a new time step `now`: flushes everything when the last flush is at least
// 500 ms old, or when no time step was flushed yet (so that a file cut off early still holds
// every trace's value at the start).
void flush_at_time_step(WaveWriter& writer, WaveModel& model, uint64_t now);

// Sends the last pages, the last delta block and the End message, waits for the thread and
// returns its result: success, the first write failure it met, or "the waveform writer failed"
// (kind Other) when it ended by a fault. A failed write loses nothing: its records stay with the
// thread, which writes them out once the file takes writes again (or gives up past 64 MiB of
// them). After a failure the file is still closed with an Index and an End record over the
// records it holds, when the file can still be written. Finishing again returns success and
// sends nothing.
std::expected<void, WaveError> finish_wave_writer(WaveWriter& writer, WaveModel& model,
                                                  uint64_t end_time);

// The writer thread's first failure, as soon as the thread meets it (a write error, or
// "the waveform writer failed: {fault}"); absent while it runs well. Cheap enough to ask often.
std::optional<WaveError> wave_writer_failure(const WaveWriter& writer);

// Waits while more than `allowed` pages are queued and the thread has not failed.
void wait_for_wave_writer(const WaveWriter& writer, int64_t allowed);

// Pages sent to the writer thread that it has not written yet (about; never below 0 while it
// runs). A producer that outruns the thread waits on it to keep its memory bounded.
int64_t wave_writer_queued_pages(const WaveWriter& writer);

// Moves the model and the recording tables to the writer thread: from now on the simulation
// thread only queues value changes (stream_batch), and the thread records them into the
// traces and cuts the pages. Not for models that record delta cycles.
void start_change_stream(WaveWriter& writer, WaveModel& model, RecordTables& tables);
// Queues one batch of changes at `time`: `changes` holds kStreamedChangeSize bytes per change
// (u32 signal, u32 offset into `values`, u32 size, native byte order).
inline void stream_batch(WaveWriter& w, uint64_t time, ByteSpan changes, ByteSpan values);
// Sends the queued changes.
void send_stream(WaveWriter& writer);
// Gives the queue room for `need` bytes, with a buffer the writer thread gave back if it can.
void grow_stream(WaveWriter& writer, size_t need);

// Whether the writer still takes messages (created and not yet finished or released).
inline bool wave_writer_open(const WaveWriter& writer) {
    return writer.sender.has_value();
}

inline void stream_batch(WaveWriter& w, uint64_t time, ByteSpan changes, ByteSpan values) {
    const size_t need = w.stream_len + kStreamBatchHeader + changes.size() + values.size();
    if (need > w.stream.capacity) [[unlikely]]
        grow_stream(w, need);
    uint8_t* p = w.stream.data.get() + w.stream_len;
    store_u64(p, time);
    store_u32(p + 8, static_cast<uint32_t>(changes.size() / kStreamedChangeSize));
    store_u32(p + 12, static_cast<uint32_t>(values.size()));
    p += kStreamBatchHeader;
    if (!changes.empty()) std::memcpy(p, changes.data(), changes.size());
    if (!values.empty()) std::memcpy(p + changes.size(), values.data(), values.size());
    w.stream_len = need;
    if (w.stream_len >= kStreamChunk) send_stream(w);
}

}  // namespace vexa::wave
