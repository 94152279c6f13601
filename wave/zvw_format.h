// Layout constants of the waveform database file (.zvw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa::wave {

inline constexpr std::string_view kWaveMagic = "VEXAWAVE";
inline constexpr uint32_t kWaveFormatVersion = 5;  // what the writer writes
inline constexpr uint32_t kWaveMinVersion = 2;     // oldest version a reader accepts
inline constexpr uint32_t kWaveMaxVersion = 5;     // newest version a reader accepts
inline constexpr size_t kWaveHeaderSize = 20;      // magic, u32 version, u64 time unit
inline constexpr size_t kRecordFrameSize = 5;      // u8 kind, u32 payload length
inline constexpr size_t kEndPayloadSize = 16;      // u64 end time, u64 index offset

enum class WaveRecordKind : uint8_t {
    Design = 1,
    Page = 2,
    End = 3,
    Index = 4,
    Structure = 5,
    Deltas = 6,
};

// Flags byte of a Page record.
inline constexpr uint8_t kPageFlagNonBinary = 1;  // a Logic value holds a code other than 0 1 L H
inline constexpr uint8_t kPageFlagIntSummary = 2;
inline constexpr uint8_t kPageFlagRealSummary = 4;

// Fixed part of a Page record before the version-4 fields: trace, count, first, last, flags.
inline constexpr size_t kPageFixedSize = 4 + 4 + 8 + 8 + 1;
// Fixed part of a Deltas record: first time, last time, step count.
inline constexpr size_t kDeltasFixedSize = 8 + 8 + 4;

// A sync point: an Index record of exactly this payload, "SYNC" and a u64 time. Every change
// before that time is in the records before it. Readers that do not know it skip it as an Index.
inline constexpr std::string_view kSyncMagic = "SYNC";
inline constexpr size_t kSyncPayloadSize = 12;

// A whole read decodes at most this many bytes per byte of the file, plus a floor.
inline constexpr uint64_t kDecodedPerFileByte = 4096;
inline constexpr uint64_t kDecodedFloor = uint64_t{64} << 20;

// A page lists at most this many of its largest gaps.
inline constexpr size_t kMaxListedGaps = 7;

// The writer's tuning.
inline constexpr size_t kWriterBufferSize = 1 << 20;  // file buffer of the writer
inline constexpr uint64_t kPageCutChanges = 4096;     // a trace is cut when it exceeds 4095
inline constexpr uint32_t kMaxPageChanges = 4096;     // no page the writer makes holds more
inline constexpr uint64_t kDeltaCutBytes = 1 << 20;   // delta recorder size estimate for a cut
inline constexpr uint32_t kFlushCheckSpacing = 4096;  // calls between clock readings
inline constexpr uint64_t kFlushIntervalNs = 500'000'000;

inline constexpr std::string_view kWaveDamagedDesign =
    "the design in the waveform database is damaged";
inline constexpr std::string_view kWaveWriterFailed = "the waveform writer failed";
inline constexpr std::string_view kBlockCountMismatch =
    "a block holds another number of changes than its summary says";
inline constexpr std::string_view kWaveOutOfMemory =
    "not enough memory to read the waveform database";
// fmt text: file version, oldest and newest readable version.
inline constexpr std::string_view kWaveVersionMessage =
    "waveform database version {}, this build reads {} to {}";

}  // namespace vexa::wave
