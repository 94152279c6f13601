/*
 * Checks how a kernel turns its signals into a waveform recording, in memory or as a database in a
 * file or sink. Apart from one check of the logic codes, each test builds a small kernel with
 * make_kernel, and record layouts or a design structure go in before the recording starts. No
 * simulation runs: the tests call record_changes, begin_cycle and flush on the recorder by hand
 * and set kernel.state.now where the time matters. The recording is then taken, finished, replaced
 * or dropped with its kernel, and the model or the bytes read back are compared, with trace
 * contents written as "time=value" strings.
 */
#include "kernel/recording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kernel/tests/scripted.h"
#include "platform/check.h"
#include "wave/delta.h"
#include "wave/reader.h"
#include "wave/structure.h"
#include "wave/wave_model.h"
#include "wave/writer.h"

namespace vexa::kernel {
namespace {

using test::ListRecorder;
using test::logic;

// ---------------------------------------------------------------------------------------------
// Helpers

Kernel make_kernel(const std::function<void(KernelDesign&)>& fill) {
    // The callback adds signals, aliases and bindings before the build. Signals take their ids in
    // the order they are added, so the tests name them as SignalId{0}, SignalId{1} and so on.
    KernelDesign design = new_kernel_design();
    fill(design);
    return test::build(std::move(design));
}

// Finds the slot whose id equals recording_id, so other recorders on the same kernel are passed
// over. The reference points into an object owned by that slot: don't use it after the recording
// is taken, finished or replaced. Without a current recording the check fails.
WaveRecorder& current(Kernel& kernel) {
    for (RecorderSlot& slot : kernel.state.recorders) {
        if (kernel.recording_id && slot.id == *kernel.recording_id) {
            WaveRecorder* wave = as_wave_recorder(slot.recorder.get());
            VEXA_CHECK(wave != nullptr, "the recording is a WaveRecorder");
            return *wave;
        }
    }
    VEXA_CHECK(false, "a current recording");
    // Tells the compiler that control ends at the failed check, so the function needs no return
    // here.
    __builtin_unreachable();
}

// Scope names from below the root, joined by '/'.
std::string scope_path(const wave::WaveModel& model, uint32_t row) {
    std::string path;
    // Row 0 is the root, which ends the walk and adds no name, so a variable directly in the root
    // has the path "". For top/u1 the walk starts at u1, giving "u1", then puts the parent in
    // front, giving "top/u1".
    while (row != 0) {
        path = path.empty() ? model.scopes[row].name : model.scopes[row].name + "/" + path;
        row = *model.scopes[row].parent;
    }
    return path;
}

// The name must match with its range, such as "bus[7:0]", and the scope must be the whole path
// from the root. Returns null when nothing matches, so tests can also check that a variable is
// absent. The pointer goes into model.vars and is good only while that vector stays as it is.
const wave::WaveVar* find_var(const wave::WaveModel& model, std::string_view scope,
                              std::string_view name) {
    for (const wave::WaveVar& var : model.vars) {
        if (var.name == name && scope_path(model, var.scope) == scope) return &var;
    }
    return nullptr;
}

// Every change of a trace as "time=value": logic values as letters, texts as they are.
std::vector<std::string> changes(const wave::WaveModel& model, uint32_t trace) {
    std::vector<std::string> out;
    const wave::Trace& t = model.traces[trace];
    for (uint64_t i = 0; i < wave::trace_len(t); ++i) {
        wave::TraceValue v = wave::trace_value_at(t, i);
        std::string text;
        switch (v.kind) {
            case wave::TraceValueKind::Bytes:
                // Each element becomes one letter, so a 4-element vector at time 0 may read
                // "0=01ZX". The code is fetched through logic_code_at, which keeps this helper
                // independent of how a trace stores its elements.
                for (uint32_t e = 0; e < v.width; ++e)
                    text += wave::kLogicCodeChars[wave::logic_code_at(v.bytes, e)];
                break;
            case wave::TraceValueKind::Real:
                text = fmt::format("{}", v.real);
                break;
            case wave::TraceValueKind::Text:
                text = std::string(v.text);
                break;
            case wave::TraceValueKind::None:
                // The same character also stands for one of the logic values, so "-" alone does
                // not tell whether a trace holds a value.
                text = "-";
                break;
        }
        out.push_back(fmt::format("{}={}", wave::trace_time_at(t, i), text));
    }
    return out;
}

using Strings = std::vector<std::string>;

// Builds a single-element leaf. The offset counts bytes from the start of the signal's value, and
// vector_leaf changes count and the range afterwards.
RecordingLayout leaf(LayoutKind kind, std::string type, uint32_t offset) {
    RecordingLayout n;
    n.kind = kind;
    n.name = std::move(type);
    n.offset = offset;
    n.count = 1;
    n.step = 1;
    return n;
}

// count is the number of elements, one byte each, while left and right give the range shown in the
// name: count 4 with left 3 and right 0 gives "[3:0]". The helper does not check that they agree,
// so callers must pass matching numbers.
RecordingLayout vector_leaf(std::string type, uint32_t offset, uint32_t count, int64_t left,
                            int64_t right) {
    RecordingLayout n = leaf(LayoutKind::LogicVector, std::move(type), offset);
    n.count = count;
    n.left = left;
    n.right = right;
    return n;
}

// is_record decides whether the scope made for the value is called "record" or "array". Child
// offsets stay relative to the whole value here, as the composites in these tests are one level
// deep.
RecordingLayout composite(std::string type, bool is_record, std::vector<LayoutChild> children) {
    RecordingLayout n;
    n.kind = LayoutKind::Composite;
    n.name = std::move(type);
    n.is_record = is_record;
    n.children = std::move(children);
    return n;
}

// rec_t: a std_logic at 0, a 4-element vector at 1..4, an integer at 8.
RecordingLayout record_layout() {
    return composite("rec_t", true,
                     {{"a", leaf(LayoutKind::LogicLeaf, "std_logic", 0)},
                      {"c", vector_leaf("std_logic_vector", 1, 4, 3, 0)},
                      {"n", leaf(LayoutKind::IntegerLeaf, "integer", 8)}});
}

std::vector<uint8_t> record_value(std::string_view a, std::string_view c, int64_t n) {
    // Must agree with record_layout: a in byte 0, c in bytes 1 to 4, n in bytes 8 to 15. Bytes 5
    // to 7 belong to no leaf and stay zero, so two values differ only where a leaf differs.
    std::vector<uint8_t> v(16, 0);
    v[0] = logic(a)[0];
    ValueBuf cv = logic(c);
    // Copies exactly four bytes, so c must have at least four letters.
    std::memcpy(v.data() + 1, cv.data(), 4);
    std::memcpy(v.data() + 8, &n, 8);
    return v;
}

// Collects what a writer writes. After `good_writes` calls, the next `failures` calls fail.
class MemorySink final : public wave::WaveSink {
public:
    // The buffer is shared because the recorder owns the sink and destroys it when the recording
    // ends, while the test still has to read the bytes.
    explicit MemorySink(std::shared_ptr<std::vector<uint8_t>> bytes, int good_writes = INT_MAX,
                        int failures = 0)
        : bytes_(std::move(bytes)), good_writes_(good_writes), failures_(failures) {}

    std::expected<size_t, wave::WaveError> write_some(wave::ByteSpan data) override {
        // The good writes are used up first, then the failures, and after that writes succeed
        // again. With good_writes 1 and failures 1, the first call stores its data, the second
        // returns ENOSPC and stores nothing, and the third stores again.
        if (good_writes_ > 0) {
            --good_writes_;
        } else if (failures_ > 0) {
            --failures_;
            return std::unexpected(wave::io_error_from_errno(ENOSPC));
        }
        bytes_->insert(bytes_->end(), data.begin(), data.end());
        return data.size();
    }
    std::expected<void, wave::WaveError> truncate(uint64_t size) override {
        bytes_->resize(size);
        return {};
    }

private:
    std::shared_ptr<std::vector<uint8_t>> bytes_;
    int good_writes_;
    int failures_;
};

std::string temp_path(std::string_view name) {
    // The process id is part of the name, so two test processes running at the same time don't
    // write to the same file.
    return (std::filesystem::temp_directory_path() /
            fmt::format("vexa_recording_{}_{}", ::getpid(), name))
        .string();
}

// ---------------------------------------------------------------------------------------------
// The model: scopes, variables, traces

TEST(RecordModel, NamesScopesAndTraces) {
    // The paths cover the naming cases: several elements get a range and a single element none, a
    // path without a slash lands in the root, and the empty parts of "//top//u2/x" are dropped, so
    // x shares the scope "top" with the others.
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/u1/bus", "UUUUUUUU");
        test::add_logic(d, "/top/u1/bit", "U");
        test::add_int(d, "/top/cnt");
        test::add_logic(d, "flat", "0");
        add_signal(d, "/top/blob", SignalRepr::bytes(16), ValueBuf::zeros(16));
        test::add_logic(d, "//top//u2/x", "01");
    });
    // Scopes, variables and traces exist as soon as the recording starts, so the model can be
    // checked before any change is recorded.
    record_to_memory(kernel, {});
    const wave::WaveModel& model = current(kernel).model;

    EXPECT_EQ(model.version, "Vexara 0.8.0");
    EXPECT_EQ(model.date, "");
    EXPECT_EQ(model.time_unit, 1u);

    struct Case {
        const char* scope;
        const char* name;
        const char* type;
        wave::TraceKind kind;
        uint32_t width;
    };
    const Case cases[] = {
        {"top/u1", "bus[7:0]", "signal", wave::TraceKind::Logic, 8},
        {"top/u1", "bit", "signal", wave::TraceKind::Logic, 1},
        {"top", "cnt", "integer", wave::TraceKind::Text, 0},
        {"", "flat", "signal", wave::TraceKind::Logic, 1},
        {"top", "blob", "composite", wave::TraceKind::Text, 0},
        {"top/u2", "x[1:0]", "signal", wave::TraceKind::Logic, 2},
    };
    for (const Case& c : cases) {
        const wave::WaveVar* var = find_var(model, c.scope, c.name);
        ASSERT_NE(var, nullptr) << c.scope << " " << c.name;
        EXPECT_EQ(var->type, c.type) << c.name;
        EXPECT_EQ(model.traces[var->trace].kind, c.kind) << c.name;
        // Width is compared for logic traces only; the 0 in the text rows of the table is a
        // filler.
        if (c.kind == wave::TraceKind::Logic) {
            EXPECT_EQ(model.traces[var->trace].width, c.width);
        }
    }
    // Every scope is made once and has the kind "process": root, top, u1, u2.
    ASSERT_EQ(model.scopes.size(), 4u);
    // Starts at 1 because row 0 is the root, whose kind is not checked here.
    for (size_t row = 1; row < model.scopes.size(); ++row)
        EXPECT_EQ(model.scopes[row].kind, "process");
    EXPECT_EQ(model.vars.size(), 6u);
    EXPECT_EQ(model.traces.size(), 6u);
}

TEST(RecordModel, HiddenAndExcludedSignalsAreNotRecorded) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/a", "0");
        test::add_logic(d, "/top/hidden", "0");
        test::add_logic(d, "/top/excluded", "0");
        d.signals[1].hidden = true;
    });
    // The design has signals 0 to 2, so id 99 names none of them. An exclusion list may hold such
    // an id without harm to the recording.
    const SignalId excluded[] = {SignalId{2}, SignalId{99}};
    record_to_memory(kernel, excluded);
    WaveRecorder& rec = current(kernel);
    EXPECT_EQ(rec.model.vars.size(), 1u);
    EXPECT_EQ(rec.tables.signals[0].kind, wave::SignalRecordKind::Whole);
    EXPECT_EQ(rec.tables.signals[1].kind, wave::SignalRecordKind::NotRecorded);
    EXPECT_EQ(rec.tables.signals[2].kind, wave::SignalRecordKind::NotRecorded);
    rec.record_changes(0, SignalId{2}, logic("1").bytes());  // nothing to record
    // Signal 0 has the one trace in the model. It must stay empty too, which shows that a change
    // of an excluded signal does not end up in another signal's trace.
    for (const wave::Trace& t : rec.model.traces) EXPECT_EQ(wave::trace_len(t), 0u);
}

TEST(RecordModel, WholeValuesAsLogicIntegerTextAndByteCount) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/v", "UUUU");
        test::add_int(d, "/top/n");
        add_signal(d, "/top/blob", SignalRepr::bytes(16), ValueBuf::zeros(16));
    });
    record_to_memory(kernel, {});
    WaveRecorder& rec = current(kernel);
    rec.record_changes(0, SignalId{0}, logic("01ZX").bytes());
    rec.record_changes(0, SignalId{1}, ValueBuf::from_int(-42).bytes());
    rec.record_changes(0, SignalId{2}, ValueBuf::zeros(16).bytes());
    rec.record_changes(10, SignalId{0}, logic("HLW-").bytes());
    rec.record_changes(10, SignalId{1}, ValueBuf::from_int(7).bytes());
    rec.record_changes(10, SignalId{2}, ValueBuf::zeros(16).bytes());  // same size: no change
    // The value has one byte, less than an integer needs, and is read as 0. It gives a new entry
    // at time 20 because the value before it was 7.
    rec.record_changes(20, SignalId{1}, logic("1").bytes());           // too short: 0

    const wave::WaveModel& m = rec.model;
    EXPECT_EQ(changes(m, 0), (Strings{"0=01ZX", "10=HLW-"}));
    EXPECT_EQ(changes(m, 1), (Strings{"0=-42", "10=7", "20=0"}));
    // A signal of plain bytes without a layout is recorded as a text with its size. The text at
    // time 10 would again be "16 bytes", so no second entry appears.
    EXPECT_EQ(changes(m, 2), (Strings{"0=16 bytes"}));
}

TEST(RecordModel, RecordLayoutRecordsOnlyChangedLeavesAfterTheFirst) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        add_signal(d, "/top/r", SignalRepr::bytes(16), ValueBuf::zeros(16));
    });
    // The layout must be set before record_to_memory, which builds the scopes, variables and
    // traces from it.
    kernel.state.record_shapes[SignalId{0}] = record_layout();
    record_to_memory(kernel, {});
    WaveRecorder& rec = current(kernel);
    const wave::WaveModel& m = rec.model;

    // The record signal itself becomes a scope, and its leaves become the variables in it. Rows
    // follow the order of creation, so r is row 2.
    ASSERT_EQ(m.scopes.size(), 3u);  // root, top, r
    EXPECT_EQ(scope_path(m, 2), "top/r");
    EXPECT_EQ(m.scopes[2].kind, "record rec_t");
    const wave::WaveVar* a = find_var(m, "top/r", "a");
    const wave::WaveVar* c = find_var(m, "top/r", "c[3:0]");
    const wave::WaveVar* n = find_var(m, "top/r", "n");
    ASSERT_TRUE(a && c && n);
    EXPECT_EQ(a->type, "std_logic");
    EXPECT_EQ(c->type, "std_logic_vector");
    EXPECT_EQ(n->type, "integer");
    EXPECT_EQ(m.traces[c->trace].width, 4u);
    EXPECT_EQ(m.traces[n->trace].kind, wave::TraceKind::Text);
    // Parts means the signal is recorded leaf by leaf, with one element for each of a, c and n, in
    // layout order. The next check relies on that order when it uses elements[1] for c.
    ASSERT_EQ(rec.tables.signals[0].kind, wave::SignalRecordKind::Parts);
    EXPECT_EQ(rec.tables.signals[0].elements.size(), 3u);
    EXPECT_EQ(record_kind_extent(rec.tables.signals[0].elements[1]),
              (std::pair<uint64_t, uint64_t>{1, 4}));

    // The first change records every leaf, even one that equals the initial value.
    rec.record_changes(0, SignalId{0}, record_value("U", "UUUU", 0));
    EXPECT_EQ(changes(m, a->trace), (Strings{"0=U"}));
    EXPECT_EQ(changes(m, c->trace), (Strings{"0=UUUU"}));
    EXPECT_EQ(changes(m, n->trace), (Strings{"0=0"}));

    // Later changes: only the leaves whose bytes changed.
    rec.record_changes(5, SignalId{0}, record_value("U", "UUUU", 3));
    // From time 5 to 9, a and c change but n keeps the value 3, so n gets no entry at 9. A leaf is
    // the smallest unit: c goes from UUUU to 01UU and is recorded with all four letters, though
    // two of them are the same.
    rec.record_changes(9, SignalId{0}, record_value("1", "01UU", 3));
    EXPECT_EQ(changes(m, a->trace), (Strings{"0=U", "9=1"}));
    EXPECT_EQ(changes(m, c->trace), (Strings{"0=UUUU", "9=01UU"}));
    EXPECT_EQ(changes(m, n->trace), (Strings{"0=0", "5=3"}));
}

TEST(RecordModel, LayoutNamesAndTraceKinds) {
    // The children show how a name and a range combine: "(0)" stays as it is although it has two
    // elements, an empty name leaves just the range "[1:0]", and "one" has a single element and so
    // no range.
    RecordingLayout arr = composite("arr_t", false,
                                    {{"(0)", vector_leaf("bv", 0, 2, 0, 1)},
                                     {"", vector_leaf("bv", 2, 2, 1, 0)},
                                     {"one", vector_leaf("bv", 4, 1, 0, 0)},
                                     {"r", leaf(LayoutKind::RealLeaf, "real", 8)},
                                     {"s", leaf(LayoutKind::TextLeaf, "string", 16)}});
    Kernel kernel = make_kernel([](KernelDesign& d) {
        add_signal(d, "/t/arr", SignalRepr::bytes(24), ValueBuf::zeros(24));
    });
    kernel.state.record_shapes[SignalId{0}] = arr;
    record_to_memory(kernel, {});
    const wave::WaveModel& m = current(kernel).model;
    // The array is the design's only signal, so its scope is the last one made.
    EXPECT_EQ(m.scopes.back().kind, "array arr_t");
    ASSERT_NE(find_var(m, "t/arr", "(0)"), nullptr);  // an index name keeps its form
    ASSERT_NE(find_var(m, "t/arr", "[1:0]"), nullptr);
    ASSERT_NE(find_var(m, "t/arr", "one"), nullptr);  // one element: no range
    const wave::WaveVar* r = find_var(m, "t/arr", "r");
    const wave::WaveVar* s = find_var(m, "t/arr", "s");
    ASSERT_TRUE(r && s);
    EXPECT_EQ(m.traces[r->trace].kind, wave::TraceKind::Real);
    EXPECT_EQ(m.traces[s->trace].kind, wave::TraceKind::Text);
}

TEST(RecordModel, TooManyLeavesFallBackToTheWholeValue) {
    std::vector<LayoutChild> children;
    // 4097 leaves is one more than a signal may have to be recorded in parts, and 4096 still fits.
    // Testing both sides pins the limit exactly.
    for (uint32_t i = 0; i < 4097; ++i)
        children.push_back({fmt::format("({})", i), leaf(LayoutKind::LogicLeaf, "bit", i)});
    RecordingLayout big = composite("big_t", false, std::move(children));
    Kernel kernel = make_kernel([](KernelDesign& d) {
        add_signal(d, "/top/big", SignalRepr::bytes(4097), ValueBuf::zeros(4097));
        add_signal(d, "/top/ok", SignalRepr::bytes(4096), ValueBuf::zeros(4096));
    });
    kernel.state.record_shapes[SignalId{0}] = big;
    // The layout for signal 0 was copied by the assignment above, so removing the last child
    // shortens only the layout given to signal 1.
    big.children.pop_back();
    kernel.state.record_shapes[SignalId{1}] = big;
    record_to_memory(kernel, {});
    WaveRecorder& rec = current(kernel);
    EXPECT_EQ(rec.tables.signals[0].kind, wave::SignalRecordKind::Whole);
    // With the fallback, the signal is a plain variable in "top" instead of a scope, just like a
    // bytes signal that has no layout.
    ASSERT_NE(find_var(rec.model, "top", "big"), nullptr);
    EXPECT_EQ(find_var(rec.model, "top", "big")->type, "composite");
    EXPECT_EQ(rec.tables.signals[1].kind, wave::SignalRecordKind::Parts);
    EXPECT_EQ(rec.tables.signals[1].elements.size(), 4096u);
}

TEST(RecordModel, PortAliasesShareTheSignalsTraces) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/data", "UUUU");
        add_signal(d, "/top/r", SignalRepr::bytes(16), ValueBuf::zeros(16));
        test::add_logic(d, "/top/gone", "U");
        add_port_alias(d, "/top/u1/din", SignalId{0});
        add_port_alias(d, "/top/u1/rin", SignalId{1});
        add_port_alias(d, "/top/u1/g", SignalId{2});  // excluded signal: no alias
    });
    kernel.state.record_shapes[SignalId{1}] = record_layout();
    const SignalId excluded[] = {SignalId{2}};
    record_to_memory(kernel, excluded);
    WaveRecorder& rec = current(kernel);
    const wave::WaveModel& m = rec.model;

    const wave::WaveVar* data = find_var(m, "top", "data[3:0]");
    const wave::WaveVar* din = find_var(m, "top/u1", "din[3:0]");
    ASSERT_TRUE(data && din);
    EXPECT_EQ(din->type, "port");
    // The port is a second name for the same trace. A change of the signal is stored once and
    // shows under both names.
    EXPECT_EQ(din->trace, data->trace);
    EXPECT_EQ(find_var(m, "top/u1", "g"), nullptr);

    // The record port walks the layout again over the same traces.
    EXPECT_EQ(m.traces.size(), 4u);  // data + 3 leaves
    const wave::WaveVar* n = find_var(m, "top/r", "n");
    const wave::WaveVar* rn = find_var(m, "top/u1/rin", "n");
    ASSERT_TRUE(n && rn);
    EXPECT_EQ(rn->trace, n->trace);
    EXPECT_EQ(rn->type, "integer");
    // Still three elements: if the alias added its leaves here again, each change of the record
    // would be recorded twice.
    EXPECT_EQ(rec.tables.signals[1].elements.size(), 3u);
}

TEST(RecordModel, PortBindingsAssembleTheirValueFromParts) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/lo", "UUUU");
        test::add_logic(d, "/top/hi", "UUUU");
        test::add_logic(d, "/top/other", "UUUU");
        // port p(7 downto 0) = hi(1 downto 0) & lo(3 downto 0)... as bytes: hi[2,4) then lo[0,4)
        PortBinding bind;
        bind.layout = vector_leaf("std_logic_vector", 0, 6, 5, 0);
        bind.path = d.names.intern("/top/u1/p");
        // Each part names a signal, its first element and the end, which is not included. Two
        // elements of hi come first and four of lo follow, which fills the six elements of the
        // layout.
        bind.parts = {{SignalId{1}, 2, 4}, {SignalId{0}, 0, 4}};
        d.port_bindings.push_back(bind);
        // This copy differs in its path and its source. Its one source is excluded below, so its
        // value can't be put together and the whole port is left out.
        PortBinding skipped = bind;
        skipped.path = d.names.intern("/top/u1/q");
        skipped.parts = {{SignalId{2}, 0, 4}};
        d.port_bindings.push_back(skipped);
    });
    const SignalId excluded[] = {SignalId{2}};
    record_to_memory(kernel, excluded);
    WaveRecorder& rec = current(kernel);
    const wave::WaveModel& m = rec.model;

    ASSERT_EQ(rec.tables.composites.size(), 1u);
    const PortComposite& pc = rec.tables.composites[0];
    EXPECT_EQ(pc.assembled.size(), 6u);
    // The second part starts at byte 2 of the assembled value, right after the two bytes taken
    // from hi.
    EXPECT_EQ(pc.parts[1].dest, 2u);
    // The index leads from a signal to the composites that read it. Both sources must lead to
    // composite 0, or a change in one of them would not reach the port.
    EXPECT_EQ(rec.tables.composite_index.at(0), (std::vector<uint32_t>{0}));
    EXPECT_EQ(rec.tables.composite_index.at(1), (std::vector<uint32_t>{0}));
    EXPECT_EQ(find_var(m, "top/u1", "q[5:0]"), nullptr);
    const wave::WaveVar* p = find_var(m, "top/u1", "p[5:0]");
    ASSERT_NE(p, nullptr);

    rec.record_changes(0, SignalId{0}, logic("0101").bytes());
    rec.record_changes(0, SignalId{1}, logic("XX11").bytes());
    rec.record_changes(4, SignalId{1}, logic("XX10").bytes());
    // At time 0, lo gives the last four letters 0101, then hi adds the 11 from the end of XX11:
    // 110101. The trace keeps one entry for time 0, with the value after both changes. At time 4
    // hi's part becomes 10 while lo's bytes are kept from before, giving 100101.
    EXPECT_EQ(changes(m, p->trace), (Strings{"0=110101", "4=100101"}));
}

TEST(RecordModel, DesignStructureGetsTheTracesOfEachSignal) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/a", "UU");
        add_signal(d, "/top/r", SignalRepr::bytes(16), ValueBuf::zeros(16));
        test::add_logic(d, "/top/x", "U");
    });
    kernel.state.record_shapes[SignalId{1}] = record_layout();
    // The entries stand in the order of the kernel's signals. The numbers 77 and 5 are stale trace
    // lists that the recording must replace, and "beyond" has no signal in the kernel.
    std::vector<wave::StructureSignal> signals = {
        {"a", {77}}, {"r", {}}, {"x", {}}, {"beyond", {5}}};
    attach_design_structure(kernel, wave::new_design_structure({"top.vhd"}, {}, signals));
    const SignalId excluded[] = {SignalId{2}};
    record_to_memory(kernel, excluded);
    const wave::WaveModel& m = current(kernel).model;
    ASSERT_NE(m.structure, nullptr);
    ASSERT_EQ(m.structure->signals.size(), 4u);
    EXPECT_EQ(m.structure->signals[0].traces, (std::vector<uint32_t>{0}));
    // Signal 0 takes trace 0, so the three leaves of r get 1 to 3. The excluded x and the entry
    // without a signal end up with empty lists, which also clears the 5.
    EXPECT_EQ(m.structure->signals[1].traces, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(m.structure->signals[2].traces.empty());
    EXPECT_TRUE(m.structure->signals[3].traces.empty());
    EXPECT_EQ(m.structure->files, (std::vector<std::string>{"top.vhd"}));
    // The kernel keeps its own copy for later recordings.
    EXPECT_EQ(kernel.design_structure->signals[0].traces, (std::vector<uint32_t>{77}));
}

// ---------------------------------------------------------------------------------------------
// Recorders on the kernel

TEST(Recorders, AddRemoveAndDeltaFlag) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    uint32_t plain = add_recorder(kernel, std::make_unique<ListRecorder>(false));
    // The kernel's flag is on while at least one attached recorder wants deltas. Adding a recorder
    // that doesn't want them leaves it on, and removing the last one that does turns it off.
    EXPECT_FALSE(kernel.state.record_deltas);
    uint32_t deltas = add_recorder(kernel, std::make_unique<ListRecorder>(true));
    uint32_t other = add_recorder(kernel, std::make_unique<ListRecorder>(false));
    EXPECT_EQ((std::vector<uint32_t>{plain, deltas, other}), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(kernel.state.record_deltas);

    // An unknown id gives null and changes nothing. The same holds further down for an id that was
    // already removed.
    EXPECT_EQ(remove_recorder(kernel, 42), nullptr);
    EXPECT_NE(remove_recorder(kernel, deltas), nullptr);
    EXPECT_FALSE(kernel.state.record_deltas);
    ASSERT_EQ(kernel.state.recorders.size(), 2u);
    EXPECT_EQ(kernel.state.recorders[0].id, plain);
    EXPECT_EQ(kernel.state.recorders[1].id, other);
    EXPECT_EQ(remove_recorder(kernel, deltas), nullptr);
    // The next id is 3 although 1 is free again: ids are not reused, so an old id can't hit a
    // newer recorder.
    EXPECT_EQ(add_recorder(kernel, std::make_unique<ListRecorder>()), 3u);
}

TEST(Recorders, WaveDeltasTurnsRecordDeltasOnUntilTheRecordingIsTaken) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    // Has to be set before the recording starts, as the model's delta index is already marked as
    // recorded right after the start.
    kernel.wave_deltas = true;
    record_to_memory(kernel, {});
    EXPECT_TRUE(kernel.state.record_deltas);
    EXPECT_TRUE(current(kernel).model.delta_index.recorded);
    ASSERT_TRUE(take_memory_recording(kernel).has_value());
    EXPECT_FALSE(kernel.state.record_deltas);

    kernel.wave_deltas = false;
    record_to_memory(kernel, {});
    EXPECT_FALSE(kernel.state.record_deltas);
}

TEST(Recorders, ARecorderAttachedAfterTheStartGetsTheCurrentValues) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/a", "01");
        test::add_logic(d, "/hidden", "1");
        test::add_int(d, "/n", 9);
        d.signals[1].hidden = true;
    });
    auto before = std::make_unique<ListRecorder>();
    // Ownership moves to the kernel in the next step, but the object stays at its address, so the
    // reference remains usable while the recorder is attached.
    ListRecorder& early = *before;
    add_recorder(kernel, std::move(before));
    EXPECT_TRUE(early.cycles.empty());
    EXPECT_TRUE(early.changes.empty());

    // Sets the started state by hand instead of running the kernel. From here on, adding a
    // recorder gives it one cycle and the current value of each visible signal.
    kernel.started = true;
    kernel.state.now = 1500;
    kernel.state.delta = 3;
    auto after = std::make_unique<ListRecorder>();
    ListRecorder& late = *after;
    add_recorder(kernel, std::move(after));
    EXPECT_EQ(late.cycles, (std::vector<std::pair<uint64_t, uint32_t>>{{1500, 3}}));
    ASSERT_EQ(late.changes.size(), 2u);
    EXPECT_EQ(late.changes[0].signal, SignalId{0});
    EXPECT_EQ(late.changes[0].time, 1500u);
    // These are the kernel's bytes for the letters 0 and 1. The next change belongs to signal 2,
    // as the hidden signal 1 is passed over.
    EXPECT_EQ(late.changes[0].bytes, (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(late.changes[1].signal, SignalId{2});

    // A wave recording started late holds the current values at the current time.
    record_to_memory(kernel, {});
    std::optional<wave::WaveModel> m = take_memory_recording(kernel);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(changes(*m, 0), (Strings{"1500=01"}));
    // Trace 1 belongs to signal 2, because the hidden signal gets no trace.
    EXPECT_EQ(changes(*m, 1), (Strings{"1500=9"}));
}

TEST(Recorders, RecordToMemoryTwiceKeepsOnlyTheSecond) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    add_recorder(kernel, std::make_unique<ListRecorder>());
    uint32_t first = record_to_memory(kernel, {});
    uint32_t second = record_to_memory(kernel, {});
    EXPECT_NE(first, second);
    EXPECT_EQ(kernel.recording_id, second);
    // Starting a second recording removes the first one but leaves recorders that are not the
    // current recording alone.
    ASSERT_EQ(kernel.state.recorders.size(), 2u);  // the list recorder and the second
    EXPECT_EQ(kernel.state.recorders[1].id, second);

    kernel.state.now = 777;
    std::optional<wave::WaveModel> m = take_memory_recording(kernel);
    ASSERT_TRUE(m.has_value());
    // The end time is the kernel's time at the moment the recording is taken, even though no
    // change was recorded.
    EXPECT_EQ(m->end_time, 777u);
    EXPECT_FALSE(kernel.recording_id.has_value());
    EXPECT_EQ(kernel.state.recorders.size(), 1u);
    EXPECT_FALSE(take_memory_recording(kernel).has_value());
    EXPECT_TRUE(finish_recording(kernel).has_value());  // nothing to finish
}

TEST(Recorders, TakingAMemoryRecordingClosesItsDeltaBlock) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    kernel.wave_deltas = true;
    record_to_memory(kernel, {});
    WaveRecorder& rec = current(kernel);
    rec.begin_cycle(0, 0);
    rec.record_changes(0, SignalId{0}, logic("0").bytes());
    const ProcessId ran[] = {ProcessId{4}, ProcessId{2}};
    rec.processes_ran(ran);
    rec.begin_cycle(0, 1);
    rec.record_changes(0, SignalId{0}, logic("1").bytes());
    ASSERT_NE(rec.model.deltas, nullptr);
    // Process ids are stored in the order they were reported, without sorting. The checks on rec
    // come before the take, since that ends the recorder's life on the kernel.
    EXPECT_EQ(rec.model.deltas->processes, (std::vector<uint32_t>{4, 2}));
    EXPECT_EQ(rec.model.deltas->cycles.size(), 2u);
    std::optional<wave::WaveModel> m = take_memory_recording(kernel);
    ASSERT_TRUE(m.has_value());
    // Both cycles were still open in the model until now; taking the recording puts them into one
    // block of the delta index.
    EXPECT_EQ(m->delta_index.blocks.size(), 1u);
    EXPECT_TRUE(m->delta_index.recorded);
}

TEST(Recorders, LogicWaveCode) {
    // With true as the second argument the byte counts as zero or not zero, so 5 gives the code
    // for 1. With false it is a logic value, where 8 is the last one allowed and 9 throws.
    EXPECT_EQ(logic_wave_code(0, true), wave::kLogic0);
    EXPECT_EQ(logic_wave_code(5, true), wave::kLogic1);
    EXPECT_EQ(logic_wave_code(8, false), wave::kLogicDash);
    EXPECT_THROW(logic_wave_code(9, false), InternalError);
}

// ---------------------------------------------------------------------------------------------
// File recordings

std::expected<wave::WaveDb, wave::WaveError> read_back(const std::vector<uint8_t>& bytes) {
    return wave::parse_wave_db(wave::ByteSpan(bytes));
}

TEST(FileRecording, CreationFailureKeepsTheCurrentRecording) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    uint32_t id = record_to_memory(kernel, {});
    // The folder doesn't exist, so the file can't be created. The running recording may be given
    // up only once the new one is ready, hence the unchanged id and the single recorder below.
    auto r = record_to_file(kernel, "/nonexistent-folder-vexa/run.zvw", {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), std::strerror(ENOENT));
    EXPECT_EQ(kernel.recording_id, id);
    EXPECT_EQ(kernel.state.recorders.size(), 1u);
}

TEST(FileRecording, FinishWritesACompleteDatabase) {
    Kernel kernel = make_kernel([](KernelDesign& d) {
        test::add_logic(d, "/top/a", "0");
        test::add_int(d, "/top/n");
    });
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    ASSERT_TRUE(record_to_sink(kernel, std::make_unique<MemorySink>(bytes), {}));
    WaveRecorder& rec = current(kernel);
    rec.record_changes(0, SignalId{0}, logic("0").bytes());
    rec.record_changes(0, SignalId{1}, ValueBuf::from_int(1).bytes());
    // A flush in the middle of the recording must not break the trace: the change at time 5 comes
    // after it and still has to follow the entry of time 0 when read back.
    rec.flush(5);
    rec.record_changes(5, SignalId{0}, logic("1").bytes());
    kernel.state.now = 20;
    ASSERT_TRUE(finish_recording(kernel).has_value());
    EXPECT_FALSE(kernel.recording_id.has_value());
    EXPECT_TRUE(kernel.state.recorders.empty());

    // The recorder and its sink are gone by now; the bytes live on through the shared pointer.
    auto db = read_back(*bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    // Taken from the kernel's time 20, not from the last change at 5.
    EXPECT_EQ(db->model.end_time, 20u);
    EXPECT_EQ(db->model.version, "Vexara 0.8.0");
    EXPECT_EQ(changes(db->model, 0), (Strings{"0=0", "5=1"}));
    EXPECT_EQ(changes(db->model, 1), (Strings{"0=1"}));
    EXPECT_TRUE(finish_recording(kernel).has_value());  // a second finish does nothing
}

TEST(FileRecording, ReplacingAFileRecordingFinishesItsDatabase) {
    const std::string path = temp_path("replaced.zvw");
    {
        Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
        ASSERT_TRUE(record_to_file(kernel, path, {}));
        current(kernel).record_changes(0, SignalId{0}, logic("1").bytes());
        kernel.state.now = 30;
        // Starting another recording closes the file one first, at the kernel's current time. That
        // is why the end time below is 30, though the last change was at 0.
        record_to_memory(kernel, {});
        EXPECT_EQ(kernel.state.recorders.size(), 1u);
    }
    auto db = wave::open_wave_db(path);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_EQ(db->model.end_time, 30u);
    EXPECT_EQ(changes(db->model, 0), (Strings{"0=1"}));
    std::filesystem::remove(path);
}

TEST(FileRecording, AKernelDroppedWithoutFinishingStillCompletesItsDatabase) {
    const std::string path = temp_path("dropped.zvw");
    {
        // The inner block destroys the kernel before the file is opened, so completing the
        // database is left to the destructors.
        Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
        ASSERT_TRUE(record_to_file(kernel, path, {}));
        current(kernel).record_changes(0, SignalId{0}, logic("1").bytes());
        current(kernel).record_changes(40, SignalId{0}, logic("0").bytes());
    }
    auto db = wave::open_wave_db(path);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    // The test doesn't set the kernel's time, so the end time here is that of the last recorded
    // change.
    EXPECT_EQ(db->model.end_time, 40u);
    EXPECT_EQ(changes(db->model, 0), (Strings{"0=1", "40=0"}));
    std::filesystem::remove(path);
}

TEST(FileRecording, TakingAFileRecordingFinishesItAndGivesNothing) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    ASSERT_TRUE(record_to_sink(kernel, std::make_unique<MemorySink>(bytes), {}));
    current(kernel).record_changes(0, SignalId{0}, logic("1").bytes());
    // There is no model to hand out for a file recording, so the result is empty, but the call
    // still ends the recording and completes the database.
    EXPECT_FALSE(take_memory_recording(kernel).has_value());
    auto db = read_back(*bytes);
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(db->complete);
}

TEST(FileRecording, WriteFailuresAreReportedWithTheLabel) {
    struct Case {
        const char* name;
        int failures;
        std::optional<std::string> path;
        const char* label;
    };
    const Case cases[] = {
        {"once", 1, std::string("out/./x/../run.zvw"), "out/run.zvw"},
        {"always", INT_MAX, std::nullopt, "the waveform database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        // The fixed part goes in with one write; the writer thread's writes fail.
        ASSERT_TRUE(record_to_sink(kernel, std::make_unique<MemorySink>(bytes, 1, c.failures), {}));
        WaveRecorder& rec = current(kernel);
        // The value alternates between 0 and 1, so no value equals the one before it and the trace
        // gets exactly 100 entries.
        for (uint64_t t = 0; t < 100; ++t)
            rec.record_changes(t, SignalId{0}, logic(t % 2 ? "1" : "0").bytes());
        rec.flush(100);
        kernel.state.now = 100;

        // The write error occurs earlier and is kept until the recording is finished, which is
        // where the caller learns of it. The recording is over despite the error, so the second
        // call below finds nothing to finish and succeeds.
        auto r = finish_recording_labeled(kernel, c.path);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().label, c.label);
        EXPECT_EQ(r.error().message, std::strerror(ENOSPC));
        EXPECT_TRUE(finish_recording_labeled(kernel, c.path).has_value());

        auto db = read_back(*bytes);
        if (c.failures == 1) {
            // One refused write: the file is still closed over every change.
            ASSERT_TRUE(db.has_value()) << db.error().message;
            EXPECT_TRUE(db->complete);
            EXPECT_EQ(changes(db->model, 0).size(), 100u);
        } else {
            ASSERT_TRUE(db.has_value()) << db.error().message;  // header and design only
            // The first write was accepted, so the start of the file can be read, but the closing
            // part was refused as well and the database counts as incomplete.
            EXPECT_FALSE(db->complete);
        }
    }
}

TEST(FileRecording, FinishRecordingLabeledWithoutFailure) {
    Kernel kernel = make_kernel([](KernelDesign& d) { test::add_logic(d, "/a", "0"); });
    // Nothing is being recorded, which counts as success. Finishing a memory recording also
    // succeeds, whatever path is passed for the label, and removes its recorder.
    EXPECT_TRUE(finish_recording_labeled(kernel, std::nullopt).has_value());
    record_to_memory(kernel, {});
    EXPECT_TRUE(finish_recording_labeled(kernel, std::string("x.zvw")).has_value());
    EXPECT_TRUE(kernel.state.recorders.empty());
}

}  // namespace
}  // namespace vexa::kernel
