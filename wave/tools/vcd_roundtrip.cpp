// Checks that a VCD file imports to the changes of a waveform database recorded in the same run:
//   vexa_vcd_roundtrip DB.zvw RUN.vcd [POINTS]
// Every signal of the database is found in the import by its path (blanks as the VCD writer
// spells them) and compares change by change, logic codes as VCD holds them. With POINTS, that
// many random (signal, time) points are compared instead. Exit 0 when equal, 1 with the first
// differences, 2 when a file cannot be read.
//   vexa_vcd_roundtrip --grow DB.zvw
// cuts the database at every record boundary and at 200 random offsets, opens each prefix, grows
// the file to its full length, refreshes until complete and compares every trace, the end time
// and the delta cycles of every recorded step with an open of the whole file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <memory>
#include <random>
#include <string>

#include <fmt/format.h>

#include "wave/delta_read.h"
#include "wave/format.h"
#include "wave/paths.h"
#include "wave/reader.h"
#include "wave/trace_pages.h"
#include "wave/vcd.h"
#include "wave/wave_file.h"

namespace {

using namespace vexa::wave;

std::string vcd_spelling(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

// The value as a VCD file can hold it.
std::string shown(const TraceValue& v) {
    if (v.kind == TraceValueKind::Bytes) {
        std::string s = format_value(v, Radix::of(RadixKind::Binary));
        if (v.width == 1 && s.size() == 1) s = format_value(v, Radix::of(RadixKind::Binary));
        for (char& c : s) {
            if (c == 'U' || c == 'W' || c == '-') c = 'X';
            if (c == 'L') c = '0';
            if (c == 'H') c = '1';
        }
        return s;
    }
    if (v.kind == TraceValueKind::Text) return vcd_spelling(v.text);
    return format_value(v, Radix::of(RadixKind::Hex));
}

std::optional<std::uint64_t> index_at(const Trace& t, std::uint64_t time) {
    std::uint64_t lo = 0, hi = trace_len(t);
    while (lo < hi) {
        std::uint64_t mid = (lo + hi) / 2;
        if (trace_time_at(t, mid) <= time) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return std::nullopt;
    return lo - 1;
}

std::string read_all(const char* path) {
    std::string out;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

bool write_bytes(const std::string& path, std::string_view bytes, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string differs(const WaveFileDb& got, const WaveFileDb& want) {
    const WaveModel& a = got.model;
    const WaveModel& b = want.model;
    if (a.end_time != b.end_time) return fmt::format("end time {} against {}", a.end_time, b.end_time);
    if (a.traces.size() != b.traces.size()) return "another number of traces";
    for (size_t i = 0; i < b.traces.size(); ++i) {
        if (trace_len(a.traces[i]) != trace_len(b.traces[i])) return fmt::format("trace {}: another length", i);
        for (uint64_t j = 0; j < trace_len(b.traces[i]); ++j)
            if (trace_time_at(a.traces[i], j) != trace_time_at(b.traces[i], j) ||
                !(trace_value_at(a.traces[i], j) == trace_value_at(b.traces[i], j)))
                return fmt::format("trace {} change {}", i, j);
    }
    if (a.delta_index.blocks.size() != b.delta_index.blocks.size()) return "another number of delta blocks";
    for (size_t k = 0; k < b.delta_index.blocks.size(); ++k)
        for (const DecodedStep& st : delta_block(b.delta_index, k, b)->steps)
            if (read_step_deltas(a, st.time) != read_step_deltas(b, st.time))
                return fmt::format("the delta cycles at {}", st.time);
    return {};
}

int grow(const char* path) {
    const std::string bytes = read_all(path);
    auto whole = open_wave_file(path);
    if (!whole || !whole->complete) {
        std::fprintf(stderr, "%s: not a complete database\n", path);
        return 2;
    }
    std::vector<size_t> cuts;
    for (size_t at = 20; at + 5 <= bytes.size();) {
        cuts.push_back(at);
        uint32_t len = 0;
        std::memcpy(&len, bytes.data() + at + 1, 4);
        at += 5 + len;
    }
    std::mt19937_64 rng(76);
    for (int i = 0; i < 200; ++i) cuts.push_back(20 + rng() % (bytes.size() - 20));
    const std::string temp = fmt::format("{}.grow-{}.zvw", path, ::getpid());
    int faults = 0;
    for (size_t cut : cuts) {
        std::string problem;
        if (!write_bytes(temp, std::string_view(bytes).substr(0, cut), "wb")) return 2;
        auto db = open_wave_file(temp);
        if (!db) {
            problem = "the prefix does not open: " + db.error().message;
        } else {
            const size_t mid = cut + (bytes.size() - cut) / 2;
            write_bytes(temp, std::string_view(bytes).substr(cut, mid - cut), "ab");
            (void)refresh_wave_file(*db);
            write_bytes(temp, std::string_view(bytes).substr(mid), "ab");
            for (int k = 0; k < 3 && !db->complete; ++k) (void)refresh_wave_file(*db);
            if (!db->complete) problem = "not complete after the refreshes";
            else problem = differs(*db, *whole);
        }
        if (!problem.empty() && ++faults <= 10) std::fprintf(stderr, "cut at %zu: %s\n", cut, problem.c_str());
    }
    std::remove(temp.c_str());
    std::printf("%zu cuts grown, %d differences\n", cuts.size(), faults);
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--grow") return grow(argv[2]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vexa_vcd_roundtrip DB.zvw RUN.vcd [POINTS]\n");
        return 2;
    }
    auto db = open_wave_file(argv[1]);
    if (!db) {
        std::fprintf(stderr, "%s: %s\n", argv[1], db.error().message.c_str());
        return 2;
    }
    const std::string imported = fmt::format("{}.import-{}.zvw", argv[2], ::getpid());
    auto done = open_waveform_file(argv[2], imported, std::make_shared<LoadProgress>());
    if (!done) {
        std::fprintf(stderr, "%s: %s\n", argv[2], fmt_load_error(done.error()).c_str());
        std::remove(imported.c_str());
        return 2;
    }
    auto back = open_wave_file(imported);
    std::remove(imported.c_str());
    if (!back) {
        std::fprintf(stderr, "%s: %s\n", imported.c_str(), back.error().message.c_str());
        return 2;
    }
    const WaveModel& a = db->model;
    const WaveModel& b = back->model;
    int faults = 0;
    auto fault = [&](const std::string& text) {
        if (++faults <= 20) std::fprintf(stderr, "%s\n", text.c_str());
    };
    if (a.end_time * a.time_unit != b.end_time * b.time_unit)
        fault(fmt::format("end time {} fs against {} fs", a.end_time * a.time_unit,
                          b.end_time * b.time_unit));
    std::vector<std::pair<const Trace*, const Trace*>> pairs;
    std::vector<std::string> names;
    for (std::uint32_t v = 0; v < a.vars.size(); ++v) {
        std::string path = scope_path(a, a.vars[v].scope) + "/" + vcd_spelling(a.vars[v].name);
        auto w = find_signal_by_path(b, path);
        if (!w) {
            fault(fmt::format("{}: not in the import", path));
            continue;
        }
        pairs.emplace_back(&a.traces[a.vars[v].trace], &b.traces[b.vars[*w].trace]);
        names.push_back(path);
    }
    const long points = argc > 3 ? std::atol(argv[3]) : 0;
    if (points > 0 && !pairs.empty()) {
        std::mt19937_64 rng(76);
        const std::uint64_t end = a.end_time + 1;
        for (long i = 0; i < points; ++i) {
            std::size_t k = rng() % pairs.size();
            std::uint64_t t = rng() % end;
            auto x = index_at(*pairs[k].first, t);
            auto y = index_at(*pairs[k].second, t);
            std::string vx = x ? shown(trace_value_at(*pairs[k].first, *x)) : "(none)";
            std::string vy = y ? shown(trace_value_at(*pairs[k].second, *y)) : "(none)";
            if (vx != vy) fault(fmt::format("{} at {}: {} against {}", names[k], t, vx, vy));
        }
    } else {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const Trace& x = *pairs[k].first;
            const Trace& y = *pairs[k].second;
            // Changes to a value VCD cannot tell apart leave no change in the import.
            std::uint64_t j = 0;
            std::string last;
            for (std::uint64_t i = 0; i < trace_len(x); ++i) {
                std::string vx = shown(trace_value_at(x, i));
                const std::uint64_t tx = trace_time_at(x, i);
                if (i > 0 && vx == last && x.kind != TraceKind::Event) continue;
                last = vx;
                if (j >= trace_len(y)) {
                    fault(fmt::format("{}: change {} at {} missing from the import", names[k], i, tx));
                    break;
                }
                std::string vy = shown(trace_value_at(y, j));
                const std::uint64_t ty = trace_time_at(y, j);
                if (vx != vy || tx * a.time_unit != ty * b.time_unit)
                    fault(fmt::format("{}: {} at {} against {} at {}", names[k], vx, tx, vy, ty));
                ++j;
            }
            if (j < trace_len(y)) fault(fmt::format("{}: the import has more changes", names[k]));
        }
    }
    std::printf("%zu signals compared, %d differences\n", pairs.size(), faults);
    return faults == 0 ? 0 : 1;
}
