// Whole runs of scripted designs recorded into memory and into a waveform database: the database
// read back must hold exactly what the memory recording holds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "kernel/recording.h"
#include "kernel/tests/scripted.h"
#include "platform/file.h"
#include "wave/bytes.h"
#include "wave/delta.h"
#include "wave/reader.h"
#include "wave/structure.h"
#include "wave/tests/model_compare.h"
#include "wave/vcd_write.h"
#include "wave/wave_model.h"
#include "wave/writer.h"

namespace vexa::kernel {
namespace {

using test::add_logic;
using test::add_scripted;
using test::logic;
using wave::testing::expect_same_model;

// Kernel time counts femtoseconds, so a nanosecond is a million units.
constexpr uint64_t kNs = 1'000'000;

// Every (time, delta, 'c' trace or 'p' process, overwritten value bytes) of the delta blocks.
using DeltaItem = std::tuple<uint64_t, uint64_t, char, uint64_t, std::vector<uint8_t>>;
// Expands the packed blocks into absolute items, so that two recordings compare equal even when
// their blocks are cut at different times. A block is a run of time steps, each with its cycles,
// and each cycle lists its changes and then its processes; the fields have to be read in exactly
// this order, since nothing in the bytes marks where one ends.
std::vector<DeltaItem> flatten_deltas(const wave::WaveModel& m) {
    std::vector<DeltaItem> out;
    for (const wave::DeltaIndexEntry& block : m.delta_index.blocks) {
        wave::ByteReader in(block.bytes);
        uint64_t time = block.first_time;
        while (!in.at_end()) {
            time += *in.get_varint();
            const uint64_t cycles = *in.get_varint();
            // Time accumulates over the whole block from first_time, while the delta number starts
            // again at zero in each time step. Both are stored as differences from the one before.
            uint64_t delta = 0;
            for (uint64_t c = 0; c < cycles; ++c) {
                delta += *in.get_varint();
                const uint64_t changes = *in.get_varint();
                for (uint64_t k = 0; k < changes; ++k) {
                    const uint64_t v = *in.get_varint();
                    std::vector<uint8_t> value;
                    // The low bit tells whether value bytes follow and the rest is the trace's
                    // index: 7 is trace 3 with a value, 6 is trace 3 without one.
                    if (v % 2 == 1) {
                        const wave::Trace& t = m.traces.at(v / 2);
                        // A text value carries its own length; the size of other values follows
                        // from the trace.
                        size_t n = t.kind == wave::TraceKind::Text ? *in.get_varint()
                                                                   : wave::value_size(t);
                        auto bytes = *in.get_bytes(n);
                        value.assign(bytes.begin(), bytes.end());
                    }
                    out.emplace_back(time, delta, 'c', v / 2, std::move(value));
                }
                const uint64_t processes = *in.get_varint();
                for (uint64_t k = 0; k < processes; ++k)
                    out.emplace_back(time, delta, 'p', *in.get_varint(), std::vector<uint8_t>{});
            }
        }
    }
    return out;
}
// The record's bytes: the std_logic at 0, the vector at 1 to 4, then the integer at 8, the real at
// 16 and the enumeration at 24, eight bytes each. record_layout and record_of must agree on these
// offsets.
constexpr uint32_t kRecordSize = 32;

void assign(KernelState& st, DriverId driver, ValueBuf value, uint64_t delay = 0) {
    WaveformElement e{std::move(value), delay};
    // The span covers the single local element, so it is valid only during this call.
    schedule_waveform(st, driver, std::span<WaveformElement>(&e, 1), DelayMechanism::inertial(),
                      std::nullopt);
}

ValueBuf value_of(const KernelState& st, SignalId s) {
    return signal_value(st, s).buf();
}

RecordingLayout leaf(LayoutKind kind, std::string type, uint32_t offset, uint32_t count = 1) {
    RecordingLayout n;
    n.kind = kind;
    n.name = std::move(type);
    n.offset = offset;
    n.count = count;
    n.step = 1;
    return n;
}

// rec_t: a std_logic, a 4-element vector, an integer, a real and an enumeration.
RecordingLayout record_layout() {
    // The left bound of 3 goes with four elements, the leftmost in byte 1, where record_of puts
    // the highest bit.
    RecordingLayout vec = leaf(LayoutKind::LogicVector, "std_logic_vector", 1, 4);
    vec.left = 3;
    RecordingLayout state = leaf(LayoutKind::EnumLeaf, "state_t", 24);
    state.literals = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"idle", "run", "done"});
    RecordingLayout rec;
    rec.kind = LayoutKind::Composite;
    rec.name = "rec_t";
    rec.is_record = true;
    rec.children = {{"a", leaf(LayoutKind::LogicLeaf, "std_logic", 0)},
                    {"c", vec},
                    {"n", leaf(LayoutKind::IntegerLeaf, "integer", 8)},
                    {"r", leaf(LayoutKind::RealLeaf, "real", 16)},
                    {"s", state}};
    return rec;
}

ValueBuf record_of(int64_t count) {
    // Starting from zeros keeps the unused bytes between the fields equal from one count to the
    // next. For a count of 5 the fields become '1', "0101", 3, 2.5 and 2, which is the literal
    // "done".
    std::vector<uint8_t> v(kRecordSize, 0);
    v[0] = count % 2 ? std_logic::L1 : std_logic::L0;
    for (int i = 0; i < 4; ++i) v[1 + i] = (count >> (3 - i)) & 1 ? std_logic::L1 : std_logic::L0;
    int64_t n = (count / 3) * 3;  // changes every third count only
    double r = static_cast<double>(count) / 2.0;
    int64_t s = count % 3;
    std::memcpy(v.data() + 8, &n, 8);
    std::memcpy(v.data() + 16, &r, 8);
    std::memcpy(v.data() + 24, &s, 8);
    return ValueBuf(v);
}

ValueBuf bus_of(int64_t count) {
    std::vector<uint8_t> v(8);
    // Byte 0 holds the highest of the low eight bits, so 300 wraps to 44, "00101100". Neighbouring
    // counts still differ in the last bit, so each count changes the bus, and the trace length
    // checked below relies on that.
    for (int i = 0; i < 8; ++i) v[i] = (count >> (7 - i)) & 1 ? std_logic::L1 : std_logic::L0;
    return ValueBuf(v);
}

uint32_t whole_set(ProcessDrivers& h, SignalId s) {
    // Processes that ignore the returned index wait with on(0), which works because this is the
    // one set they add.
    uint32_t set = h.add_sensitivity_set(std::vector{SignalPart::whole(s)});
    h.set_static_sensitivity(set);
    return set;
}

// A counter design: a clock, a counter on its rising edges, a copy of the count one delta later,
// a pulse that rises and falls within one time step, a record, a hidden signal, a port alias and
// a composite port binding.
KernelDesign counter_design(uint64_t periods) {
    // The order of these additions fixes the signal ids: clk is 0, mirror 3 and rec 5.
    // started_kernel and the recording test use ids 5 and 3 as plain numbers, and
    // counter_structure lists its signals in the same order, so a signal added in between has to
    // be followed up in all of them.
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "/top/clk", "0");
    SignalId bus = add_logic(d, "/top/bus", "UUUUUUUU");
    SignalId cnt = test::add_int(d, "/top/cnt");
    SignalId mirror = test::add_int(d, "/top/u1/mirror");
    SignalId pulse = add_logic(d, "/top/u1/pulse", "0");
    SignalId rec = add_signal(d, "/top/rec", SignalRepr::bytes(kRecordSize), record_of(0));
    SignalId secret = add_logic(d, "/top/secret", "0");
    d.signals[idx(secret)].hidden = true;
    add_port_alias(d, "/top/u1/din", bus);
    PortBinding bind;
    // Five elements taken from two signals: the last four bytes of the bus, then the clock. The
    // count must equal the total size of the parts.
    bind.layout = leaf(LayoutKind::LogicVector, "std_logic_vector", 0, 5);
    bind.layout.left = 4;
    bind.path = d.names.intern("/top/u1/pb");
    bind.parts = {{bus, 4, 8}, {clk, 0, 1}};
    d.port_bindings.push_back(bind);

    // The process body and the setup function each hold a copy of this pointer, so the id that
    // setup stores is the one the body reads later. A captured reference to a local would dangle,
    // since the design outlives this function.
    auto clk_drv = std::make_shared<DriverId>();
    const uint64_t end = periods * 10 * kNs;
    add_scripted(
        d, "clock",
        [=](KernelState& st, uint32_t) {
            // The clock starts at '0' and flips every 5 ns, so each period has one rise and one
            // fall. The last fall comes exactly at the end time, and stopping there leaves no
            // event pending.
            if (st.now >= end) return ProcessOutcome::forever();
            uint8_t b = value_of(st, clk)[0] == std_logic::L1 ? std_logic::L0 : std_logic::L1;
            assign(st, *clk_drv, ValueBuf::from_bytes({b}), 5 * kNs);
            return ProcessOutcome::on(0);
        },
        [=](ProcessDrivers& h) {
            *clk_drv = h.add_driver_part(clk, 0, 1);
            whole_set(h, clk);
        });

    auto drv = std::make_shared<std::vector<DriverId>>(3);
    auto count = std::make_shared<int64_t>(0);
    add_scripted(
        d, "counter",
        [=](KernelState& st, uint32_t) {
            // The set wakes the process on both edges and it also runs once at the start; this
            // test lets only rising edges count.
            if (value_of(st, clk)[0] == std_logic::L1) {
                ++*count;
                assign(st, (*drv)[0], bus_of(*count));
                assign(st, (*drv)[1], ValueBuf::from_int(*count));
                // Alternates between 2 and 3, so the hidden signal has an event on each count and
                // would be noticed if it were recorded.
                assign(st, (*drv)[2], ValueBuf::from_bytes({uint8_t(*count % 2 + 2)}));
            }
            return ProcessOutcome::on(0);
        },
        [=](ProcessDrivers& h) {
            (*drv)[0] = h.add_driver_part(bus, 0, 8);
            (*drv)[1] = h.add_driver_part(cnt, 0, 8);
            (*drv)[2] = h.add_driver_part(secret, 0, 1);
            whole_set(h, clk);
        });

    auto follow = std::make_shared<std::vector<DriverId>>(2);
    add_scripted(
        d, "follower",
        [=](KernelState& st, uint32_t) {
            // Woken by the event on cnt, so the copies appear one delta after the count itself,
            // within the same time step.
            int64_t c = value_of(st, cnt).as_int();
            assign(st, (*follow)[0], ValueBuf::from_int(c));
            assign(st, (*follow)[1], record_of(c));
            return ProcessOutcome::on(0);
        },
        [=](ProcessDrivers& h) {
            (*follow)[0] = h.add_driver_part(mirror, 0, 8);
            (*follow)[1] = h.add_driver_part(rec, 0, kRecordSize);
            whole_set(h, cnt);
        });

    // Rises one delta after every fourth count and falls one delta later.
    auto pulse_drv = std::make_shared<DriverId>();
    auto pulse_set = std::make_shared<uint32_t>();
    // Remembers the last count that gave a pulse. The pulse's own fall wakes the process again
    // while the count is still, say, 4; without this memory it would rise again at once and the
    // time step would never end.
    auto pulsed = std::make_shared<int64_t>(0);
    add_scripted(
        d, "pulser",
        [=](KernelState& st, uint32_t) {
            int64_t c = value_of(st, cnt).as_int();
            if (value_of(st, pulse)[0] == std_logic::L1) {
                assign(st, *pulse_drv, logic("0"));
            } else if (c % 4 == 0 && c != *pulsed) {
                *pulsed = c;
                assign(st, *pulse_drv, logic("1"));
            }
            return ProcessOutcome::on(*pulse_set);
        },
        [=](ProcessDrivers& h) {
            *pulse_drv = h.add_driver_part(pulse, 0, 1);
            *pulse_set = h.add_sensitivity_set(
                std::vector{SignalPart::whole(cnt), SignalPart::whole(pulse)});
            h.set_static_sensitivity(*pulse_set);
        });
    return d;
}

wave::DesignStructure counter_structure() {
    // Processes and signals stand in the order in which counter_design adds them.
    std::vector<wave::StructureProcess> processes(4);
    const char* names[] = {"/top/clock", "/top/counter", "/top/follower", "/top/u1/pulser"};
    for (int i = 0; i < 4; ++i) {
        processes[i].name = names[i];
        processes[i].position = wave::SourcePos{0, uint32_t(10 + i)};
    }
    processes[1].drives = {{{wave::SourcePos{0, 20}}, 1}};
    processes[1].reads = {{0, true}};
    std::vector<wave::StructureSignal> signals;
    for (const char* n : {"clk", "bus", "cnt", "mirror", "pulse", "rec", "secret"})
        signals.push_back({n, {}});
    return wave::new_design_structure({"top.vhd"}, std::move(processes), std::move(signals));
}

// Runs to the end in slices of 1000 cycles, as the command-line driver does.
std::expected<RunOutcome, KernelError> run_all(Kernel& k) {
    // Budget only says that the slice is used up, so the loop goes on; an error or another outcome
    // ends it.
    for (;;) {
        auto r = run_until(k, UINT64_MAX, 1000);
        if (!r || *r != RunOutcome::Budget) return r;
    }
}

Kernel started_kernel(uint64_t periods, bool deltas) {
    // Each call builds a fresh design, so two kernels share neither the counter's count nor driver
    // ids. The shape of signal 5, the record, and the structure are set before the caller starts a
    // recording.
    Kernel k = test::build(counter_design(periods));
    k.state.record_shapes[SignalId{5}] = record_layout();
    attach_design_structure(k, counter_structure());
    k.wave_deltas = deltas;
    return k;
}

std::string temp_path(std::string_view name) {
    // The process id keeps test programs that run at the same time from using one another's files.
    return (std::filesystem::temp_directory_path() /
            fmt::format("vexa_e2e_{}_{}", ::getpid(), name))
        .string();
}

std::string vcd_of(const std::string& path, const auto& source) {
    // Accepts a model or an opened database. A failed write or read is reported here and yields an
    // empty text, so the caller's comparison still runs.
    auto written = wave::write_vcd(path, source);
    EXPECT_TRUE(written.has_value());
    auto text = platform::read_file(path);
    EXPECT_TRUE(text.has_value());
    std::filesystem::remove(path);
    return text.value_or("");
}

struct RunCase {
    const char* name;
    uint64_t periods;
    bool deltas;
};

class RecordedRun : public testing::TestWithParam<RunCase> {};

TEST_P(RecordedRun, TheDatabaseReadBackEqualsTheMemoryRecording) {
    const RunCase c = GetParam();
    const SignalId none[] = {SignalId{3}};  // mirror is left out of both

    // Two separate kernels run the same design, one for each kind of recording, and the recording
    // starts before the first cycle so that initial values are in it.
    Kernel mem = started_kernel(c.periods, c.deltas);
    record_to_memory(mem, none);
    auto run = run_all(mem);
    ASSERT_TRUE(run.has_value()) << run.error().message();
    std::optional<wave::WaveModel> model = take_memory_recording(mem);
    ASSERT_TRUE(model.has_value());

    const std::string path = temp_path(fmt::format("{}.zvw", c.name));
    Kernel file = started_kernel(c.periods, c.deltas);
    ASSERT_TRUE(record_to_file(file, path, none).has_value());
    ASSERT_TRUE(run_all(file).has_value());
    // The recording has to be finished before the database is opened below.
    ASSERT_TRUE(finish_recording_labeled(file, path).has_value());
    EXPECT_EQ(file.state.now, mem.state.now);
    auto db = wave::open_wave_db(path);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);

    // What the run should have recorded, spot-checked on the memory recording.
    const wave::WaveModel& m = *model;
    EXPECT_EQ(m.end_time, c.periods * 10 * kNs);
    // With 120 periods the clock changes 240 times, which makes 241 entries with the initial one;
    // the bus changes on rises only and has 121.
    EXPECT_EQ(wave::trace_len(m.traces[0]), 2 * c.periods + 1);  // clk, from its value at 0
    EXPECT_EQ(wave::trace_len(m.traces[1]), c.periods + 1);      // bus
    // Entry 0 is the initial value and each count adds one, so the entry at index 120 must read
    // "120".
    EXPECT_EQ(std::string(wave::trace_value_at(m.traces[2], c.periods).text),
              fmt::format("{}", c.periods));      // cnt
    EXPECT_EQ(wave::trace_len(m.traces[3]), 1u);  // pulse never shows its glitch
    // The two names are missing for different reasons: mirror was passed as a signal to leave out,
    // secret is marked hidden in the design.
    for (const wave::WaveVar& var : m.vars) {
        EXPECT_NE(var.name, "mirror");
        EXPECT_NE(var.name, "secret");
    }

    expect_same_model(m, db->model);
    if (c.deltas) {
        // The database's blocks are cut at its flushes; the steps they hold are the same.
        auto steps = flatten_deltas(m);
        // Keeps the comparison from passing on two empty lists.
        EXPECT_GT(steps.size(), 10u);
        EXPECT_EQ(steps, flatten_deltas(db->model));
    }
    // The second text is written from the opened database itself and not from its model, so both
    // kinds of source must give the same output.
    EXPECT_EQ(vcd_of(path + ".mem.vcd", m), vcd_of(path + ".db.vcd", *db));
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRun,
                         testing::Values(RunCase{"deltas", 120, true},
                                         RunCase{"paged", 3000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects what a writer writes; every write after the first fails.
class FailingSink final : public wave::WaveSink {
public:
    std::expected<size_t, wave::WaveError> write_some(wave::ByteSpan data) override {
        // The first write is accepted whole so that the recording can start; from the second on
        // each one returns EIO.
        if (writes_++ > 0) return std::unexpected(wave::io_error_from_errno(EIO));
        return data.size();
    }
    std::expected<void, wave::WaveError> truncate(uint64_t) override { return {}; }

private:
    int writes_ = 0;
};

TEST(RecordedRunFailures, AWriteFailureIsAnErrorAtTheFinish) {
    // The long run with deltas gives the sink plenty to write. The run itself must still succeed,
    // and the failure comes out when the recording is finished.
    Kernel k = started_kernel(3000, true);
    ASSERT_TRUE(record_to_sink(k, std::make_unique<FailingSink>(), {}).has_value());
    auto run = run_all(k);
    ASSERT_TRUE(run.has_value()) << run.error().message();
    auto r = finish_recording_labeled(k, std::string("./waves/../run.zvw"));
    ASSERT_FALSE(r.has_value());
    // The label is the path in its shortest form, with "./" and "waves/.." folded away, and the
    // message holds the system's error text alone.
    EXPECT_EQ(r.error().label, "run.zvw");
    EXPECT_EQ(r.error().message, std::strerror(EIO));
}

// A process that flips a signal at zero delay forever: the run ends on the delta limit.
KernelDesign oscillator_design() {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "/top/a", "0");
    SignalId b = add_logic(d, "/top/b", "0");
    auto drv = std::make_shared<std::vector<DriverId>>(2);
    add_scripted(
        d, "osc",
        [=](KernelState& st, uint32_t run) {
            // The first run only schedules b and sleeps. The flipping of a therefore starts at 3
            // ns, the time at which b rises, and the error falls in a step later than time 0.
            if (run == 0) {
                assign(st, (*drv)[1], logic("1"), 3 * kNs);
                return ProcessOutcome::after(3 * kNs);
            }
            // From here on each change of a wakes the process, which changes a again one delta
            // later, so time stays at 3 ns.
            uint8_t v = value_of(st, a)[0] == std_logic::L1 ? std_logic::L0 : std_logic::L1;
            assign(st, (*drv)[0], ValueBuf::from_bytes({v}));
            return ProcessOutcome::on(0);
        },
        [=](ProcessDrivers& h) {
            (*drv)[0] = h.add_driver_part(a, 0, 1);
            (*drv)[1] = h.add_driver_part(b, 0, 1);
            h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
        });
    return d;
}

TEST(RecordedRunFailures, ARunEndingOnAKernelErrorKeepsWhatWasRecorded) {
    // Runs once with an explicit finish and once with the kernel merely destroyed; both must leave
    // a complete database.
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "dropped");
        const std::string path = temp_path(finish ? "error_finished.zvw" : "error_dropped.zvw");
        {
            // The kernel lives in an inner scope so that it is destroyed before the file is
            // opened. In the dropped case that destruction is all that closes the recording.
            Kernel k = test::build(oscillator_design());
            k.wave_deltas = true;
            ASSERT_TRUE(record_to_file(k, path, {}).has_value());
            auto r = run_all(k);
            ASSERT_FALSE(r.has_value());
            EXPECT_TRUE(std::holds_alternative<KernelError::DeltaLimit>(r.error().detail));
            if (finish) {
                EXPECT_TRUE(finish_recording(k).has_value());
            }
        }
        auto db = wave::open_wave_db(path);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_TRUE(db->complete);
        // The step that hit the delta limit still counts: its time is the end time, and the rise
        // of b in it is in the trace.
        EXPECT_EQ(db->model.end_time, 3 * kNs);
        ASSERT_EQ(db->model.traces.size(), 2u);
        // a toggled in every delta of the last step and ends where it started; b rose once.
        EXPECT_EQ(wave::trace_len(db->model.traces[1]), 2u);
        EXPECT_FALSE(db->model.delta_index.blocks.empty());
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace vexa::kernel
