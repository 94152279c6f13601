/*
 * Checks the design structure that goes with a waveform: its processes and signals, the indexes
 * built from them, and its byte encoding. Most tests start from sample(), whose signals and traces
 * are referred to by position, so reordering its entries changes the expected lists. Content is
 * encoded, wrapped by record_payload into a sized block, then read back through
 * read_structure_record into a model. Decoding is given the number of traces, because a signal may
 * refer only to traces that exist.
 */
#include "wave/structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wave/codec.h"
#include "wave/wave_model.h"
#include "wave/zvw_format.h"

namespace vexa::wave {
namespace {

using Bytes = std::vector<uint8_t>;

// Covers the awkward shapes on purpose: a trace shared by two signals, a signal driven through two
// entries, a drive without positions, an empty name and a process without a position. A drive
// holds its positions and then the signal index; a read holds the signal index and whether it
// wakes the process. The highest trace index is 2, so decoding this needs a trace count of at
// least 3.
DesignStructure sample() {
    std::vector<StructureSignal> signals = {
        {"clk", {0}},
        {"data", {1, 2}},
        {"", {}},  // withheld, not recorded
        {"shadow", {1}},
    };
    std::vector<StructureProcess> processes(3);
    processes[0].name = "top.gen";
    processes[0].kind = ProcessKind::Process;
    processes[0].position = SourcePos{0, 12};
    processes[0].drives = {{{{0, 14}, {0, 15}}, 0}};
    processes[0].reads = {{0, true}};
    processes[1].name = "top.u1.p";
    processes[1].second_text = "architecture rtl";
    processes[1].kind = ProcessKind::PslDirective;
    processes[1].drives = {{{{1, 3}}, 1}, {{}, 2}, {{{1, 9}}, 1}};
    processes[1].reads = {{0, true}, {3, false}};
    processes[2].kind = ProcessKind::ConcurrentStatement;  // withheld name, no position
    processes[2].reads = {{1, false}, {1, true}};
    return new_design_structure({"a.vhd", "b.vhd"}, std::move(processes), std::move(signals));
}

Bytes encode(const DesignStructure& s) {
    Bytes out;
    encode_structure_content(s, out);
    return out;
}

// The payload is the unpacked size followed by the block. For stored content the codec byte and
// the raw bytes are written by hand; for Zstd, put_block writes the whole block.
Bytes record_payload(const Bytes& content, BlockCodec codec) {
    Bytes payload;
    put_varint(payload, content.size());
    if (codec == BlockCodec::Zstd) {
        put_block(content, payload);
    } else {
        put_u8(payload, static_cast<uint8_t>(codec));
        put_raw(payload, content);
    }
    return payload;
}

TEST(Structure, ProcessKindTexts) {
    EXPECT_EQ(process_kind_text(ProcessKind::Process), "process");
    EXPECT_EQ(process_kind_text(ProcessKind::ConcurrentProcedureCall), "concurrent procedure call");
    EXPECT_EQ(process_kind_text(ProcessKind::PslDirective), "PSL directive");
    EXPECT_EQ(process_kind_from_byte(5), ProcessKind::PortDefault);
    EXPECT_EQ(process_kind_from_byte(7), ProcessKind::ConcurrentStatement);
    // An unknown kind byte falls back to a concurrent statement and is no error, unlike an index
    // out of range, which makes decoding fail.
    EXPECT_EQ(process_kind_from_byte(200), ProcessKind::ConcurrentStatement);
}

TEST(Structure, Indexing) {
    const DesignStructure s = sample();
    using List = std::vector<uint32_t>;
    ASSERT_EQ(s.drivers.size(), 4u);
    ASSERT_EQ(s.readers.size(), 4u);
    // Process 1 drives signal 1 through two entries: listed once.
    EXPECT_EQ(s.drivers, (std::vector<List>{{0}, {1}, {1}, {}}));
    // Readers follow the same rule: process 2 reads signal 1 twice, once with and once without
    // waking, and is listed once.
    EXPECT_EQ(s.readers, (std::vector<List>{{0, 1}, {2}, {}, {1}}));
    // Trace 1 is listed by signals 1 and 3: the first wins. Unlisted traces have no entry.
    EXPECT_EQ(s.trace_signal.at(0), 0u);
    EXPECT_EQ(s.trace_signal.at(1), 1u);
    EXPECT_EQ(s.trace_signal.at(2), 1u);
    EXPECT_EQ(s.trace_signal.count(3), 0u);
}

TEST(Structure, IndexingIgnoresSignalsBeyondTheListAndRebuilds) {
    std::vector<StructureProcess> processes(2);
    processes[0].drives = {{{}, 5}};
    processes[1].reads = {{9, true}, {0, false}};
    // With one signal in the list, index 0 is the only valid one, so the drive of 5 and the read
    // of 9 are left out while the read of 0 by process 1 stays.
    DesignStructure s = new_design_structure({}, processes, {{"a", {7}}});
    EXPECT_EQ(s.drivers, (std::vector<std::vector<uint32_t>>{{}}));
    EXPECT_EQ(s.readers, (std::vector<std::vector<uint32_t>>{{1}}));

    // The processes still name signals here, so the second indexing has to clear the earlier lists
    // and the trace map instead of adding to them.
    s.signals.clear();
    index_design_structure(s);
    EXPECT_TRUE(s.drivers.empty());
    EXPECT_TRUE(s.readers.empty());
    EXPECT_TRUE(s.trace_signal.empty());
}

TEST(Structure, EncodeDecodeRoundTrip) {
    const DesignStructure s = sample();
    auto back = decode_structure_content(encode(s), 3);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->files, s.files);
    EXPECT_EQ(back->signals, s.signals);
    EXPECT_EQ(back->processes, s.processes);
    // The decoded lists are compared after an explicit indexing call, since the indexes are
    // derived from processes and signals.
    index_design_structure(*back);
    EXPECT_EQ(back->drivers, s.drivers);
    EXPECT_EQ(back->readers, s.readers);
}

TEST(Structure, DecodeSpecialForms) {
    Bytes c;
    put_varint(c, 1);  // files
    put_bytes(c, std::string_view("f.vhd"));
    put_varint(c, 4);  // signals
    for (int i = 0; i < 4; ++i) {
        put_bytes(c, std::string_view("s"));
        put_varint(c, 0);
    }
    put_varint(c, 1);  // processes
    put_bytes(c, std::string_view("p"));
    put_bytes(c, std::string_view("\xff"));  // invalid UTF-8 is replaced
    put_u8(c, 200);                          // kind above 7
    put_varint(c, 0);                        // no position
    put_varint(c, 1);                        // one drive entry
    put_varint(c, 2);                        //   signal 2
    put_varint(c, 3);                        //   three positions, the middle one absent
    put_varint(c, 1), put_varint(c, 4);
    put_varint(c, 0);
    put_varint(c, 1), put_varint(c, 0xffffffff);
    put_varint(c, 1);  // one read entry
    // The lowest bit says whether the read wakes the process and the rest is the signal: 7 is 3 *
    // 2 + 1.
    put_varint(c, 7);  //   signal 3, wakes
    auto s = decode_structure_content(c, 0);
    ASSERT_TRUE(s.has_value()) << s.error().message;
    const StructureProcess& p = s->processes[0];
    EXPECT_EQ(p.second_text, "\xef\xbf\xbd");
    EXPECT_EQ(p.kind, ProcessKind::ConcurrentStatement);
    EXPECT_FALSE(p.position.has_value());
    ASSERT_EQ(p.drives.size(), 1u);
    EXPECT_EQ(p.drives[0].positions, (std::vector<SourcePos>{{0, 4}, {0, 0xffffffff}}));
    EXPECT_EQ(p.reads, (std::vector<ReadEntry>{{3, true}}));

    // Three zero counts, for files, signals and processes, form the smallest valid content.
    auto empty = decode_structure_content(Bytes{0, 0, 0}, 0);
    ASSERT_TRUE(empty.has_value());
    index_design_structure(*empty);
    EXPECT_TRUE(empty->drivers.empty());
    EXPECT_TRUE(empty->readers.empty());
}

TEST(Structure, DecodeErrors) {
    // Each content names something out of range or claims more than it holds.
    auto one_signal_then = [](auto&& rest) {
        Bytes c;
        put_varint(c, 1);
        put_bytes(c, std::string_view("f"));
        put_varint(c, 1);
        put_bytes(c, std::string_view("s"));
        put_varint(c, 0);
        rest(c);
        return c;
    };
    // Adds one process up to and including its kind byte. The body therefore starts at the
    // position field, followed by drives and reads.
    auto process_with = [&](auto&& body) {
        return one_signal_then([&](Bytes& c) {
            put_varint(c, 1);
            put_bytes(c, std::string_view("p"));
            put_bytes(c, std::string_view(""));
            put_u8(c, 0);
            body(c);
        });
    };
    // The huge count is 2^63 - 1, nine bytes of seven bits each. The bad varint still announces
    // another byte in its tenth, the most a 64-bit number can take. File value 2 means file 1, and
    // read value 2 means signal 1 without waking; neither exists. The line is one above the 32-bit
    // maximum.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"file count beyond the bytes", {0x05, 0x00}},
        {"huge count", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"trace index too high", Bytes{0, 1, 1, 'a', 1, 4, 0}},
        {"bad varint",
         Bytes{0, 1, 1, 'a', 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x81}},
        {"file index too high", process_with([](Bytes& c) { put_varint(c, 2), put_varint(c, 1); })},
        {"line beyond 32 bits",
         process_with([](Bytes& c) { put_varint(c, 1), put_varint(c, 0x100000000ull); })},
        {"drive signal too high", process_with([](Bytes& c) {
             put_varint(c, 0);
             put_varint(c, 1), put_varint(c, 1), put_varint(c, 0);
         })},
        {"read signal too high", process_with([](Bytes& c) {
             put_varint(c, 0), put_varint(c, 0);
             put_varint(c, 1), put_varint(c, 2);
         })},
        {"cut in a process", process_with([](Bytes& c) { put_varint(c, 0); })},
    };
    for (const auto& [what, content] : cases) {
        // With 4 traces the valid indexes are 0 to 3, so the case that names trace 4 is just out
        // of range.
        auto s = decode_structure_content(content, 4);
        ASSERT_FALSE(s.has_value()) << what;
        EXPECT_EQ(s.error().kind, WaveErrorKind::InvalidData) << what;
        EXPECT_EQ(s.error().message, kWaveDamagedDesign) << what;
    }
}

TEST(Structure, EveryCutOfTheContentIsAnError) {
    const Bytes full = encode(sample());
    // Counts come before the items they announce, so a cut at any byte leaves something promised
    // but absent. The full length is left out of the loop because it decodes.
    for (size_t n = 0; n < full.size(); ++n) {
        auto s = decode_structure_content(std::span(full.data(), n), 3);
        EXPECT_FALSE(s.has_value()) << n;
    }
}

TEST(Structure, ReadRecordIntoModel) {
    WaveModel model = new_wave_model();
    // Three traces cover the sample's indexes 0 to 2.
    for (int i = 0; i < 3; ++i) add_trace(model, TraceKind::Logic, 1);
    const Bytes content = encode(sample());

    for (BlockCodec codec : {BlockCodec::Stored, BlockCodec::Zstd}) {
        // Clearing the structure first makes sure that what is checked below came from this
        // codec's round.
        model.structure.reset();
        ASSERT_TRUE(read_structure_record(model, record_payload(content, codec)).has_value());
        ASSERT_TRUE(model.structure);
        EXPECT_EQ(model.structure->processes, sample().processes);
        EXPECT_EQ(model.structure->drivers, sample().drivers);
    }

    // A block that does not unpack is an invalid database; a damaged content is a damaged
    // design. Either way the model keeps the structure it had.
    Bytes bad_block = record_payload(content, BlockCodec::Stored);
    // Flips the lowest bit of the stated size, which then no longer matches the stored bytes, so
    // unpacking fails before the content is decoded.
    bad_block[0] ^= 1;
    auto e1 = read_structure_record(model, bad_block);
    ASSERT_FALSE(e1.has_value());
    EXPECT_EQ(e1.error().message, kNotValidDatabase);
    // The size is computed from the shortened content, so the block unpacks and the failure comes
    // from decoding.
    Bytes short_content(content.begin(), content.end() - 1);
    auto e2 = read_structure_record(model, record_payload(short_content, BlockCodec::Stored));
    ASSERT_FALSE(e2.has_value());
    EXPECT_EQ(e2.error().message, kWaveDamagedDesign);
    ASSERT_TRUE(model.structure);
    EXPECT_EQ(model.structure->signals.size(), 4u);

    // Trace indexes are checked against the model's traces.
    WaveModel fewer = new_wave_model();
    // One trace allows index 0 alone, while the sample also names 1 and 2. The model had no
    // structure before and must still have none.
    add_trace(fewer, TraceKind::Logic, 1);
    EXPECT_FALSE(read_structure_record(fewer, record_payload(content, BlockCodec::Stored)));
    EXPECT_FALSE(fewer.structure);
}

TEST(Structure, SetReplacesAndIndexes) {
    WaveModel model = new_wave_model();
    DesignStructure s;
    s.signals = {{"a", {0}}};
    s.processes.resize(1);
    s.processes[0].drives = {{{}, 0}};
    // The structure was filled by hand and has no indexes yet; setting it builds them, which is
    // why signal 0 gets process 0 as its driver.
    set_design_structure(model, s);
    ASSERT_TRUE(model.structure);
    EXPECT_EQ(model.structure->drivers, (std::vector<std::vector<uint32_t>>{{0}}));
    // An empty structure replaces the old one completely, leaving no driver lists behind, and the
    // model still holds a structure.
    set_design_structure(model, DesignStructure{});
    EXPECT_TRUE(model.structure->signals.empty());
    EXPECT_TRUE(model.structure->drivers.empty());
}

}  // namespace
}  // namespace vexa::wave
