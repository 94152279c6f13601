// The report list, its text forms, the kernel's activity statistics and the texts of its errors.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "wave/time_text.h"

namespace vexa::kernel {

std::string_view severity_text(Severity severity) {
    switch (severity) {
        case Severity::Note:
            return "note";
        case Severity::Warning:
            return "warning";
        case Severity::Error:
            return "error";
        case Severity::Failure:
            return "failure";
    }
    return "note";
}

std::string format_report_entry(const ReportEntry& entry) {
    if (entry.plain) return entry.message;
    std::string out = fmt::format("{} (delta {})", wave::format_time(entry.time), entry.delta);
    if (!entry.location.empty()) {
        out += ' ';
        out += entry.location;
    }
    out += fmt::format(": {}: {}", severity_text(entry.severity), entry.message);
    return out;
}

namespace {

struct MessageText {
    std::string operator()(const KernelError::MultipleDrivers& e) const {
        return fmt::format(
            "signal {} has {} drivers ({}) but is not resolved: declare it with a resolved type "
            "such as std_logic, or drive it from one process (LRM 14.7.3.2)",
            e.signal, e.processes.size(), fmt::join(e.processes, ", "));
    }
    std::string operator()(const KernelError::DeltaLimit& e) const {
        return fmt::format(
            "the model does not settle at {}: {} delta cycles without time advancing. Still "
            "changing: {}; processes involved: {}. Look for a zero-delay loop between them",
            wave::format_time(e.time), e.limit, fmt::join(e.signals, ", "),
            fmt::join(e.processes, ", "));
    }
    std::string operator()(const KernelError::DriverQueue& e) const {
        return fmt::format(
            "the driver of signal {} in {} holds more than {} pending transactions at {}: does "
            "it schedule transactions without end ahead of the time?",
            e.signal, e.process.empty() ? std::string("the kernel") : "process " + e.process,
            e.limit, wave::format_time(e.time));
    }
    std::string operator()(const KernelError::ValueArena& e) const {
        return fmt::format(
            "the values of the design's signals and of their drivers take {} MiB, more than the "
            "4096 MiB a run can hold",
            (e.bytes + (1u << 20) - 1) >> 20);
    }
    std::string operator()(const KernelError::PostponedDelta& e) const {
        return fmt::format(
            "postponed process {} caused a delta cycle: a postponed process must not assign with "
            "zero delay",
            e.process);
    }
    std::string operator()(const KernelError::Resolution& e) const {
        return fmt::format("the resolution function of {} failed: {}", e.signal, e.message);
    }
    std::string operator()(const KernelError::ValueSize& e) const {
        return fmt::format("a value of {} bytes does not fit signal {} ({} bytes)", e.given,
                           e.signal, e.size);
    }
};

std::string running_process_name(const KernelState& state) {
    return std::string(process_name(state, state.current_process));
}

void reissue(KernelState& state, std::vector<ReportEntry> entries) {
    for (ReportEntry& e : entries) {
        if (e.plain)
            push_message(state, std::move(e.message));
        else
            push_report(state, e.severity, std::move(e.message), std::move(e.location));
    }
}

}  // namespace

std::string KernelError::message() const {
    return std::visit(MessageText{}, detail);
}

void push_report_entry(KernelState& state, ReportEntry e) {
    state.report_counts.add(e);
    state.reports.push_back(std::move(e));
    if (state.reports.size() >= kReportBatch && state.reports_full) [[unlikely]]
        state.reports_full(state.reports_full_context);
}

void push_report(KernelState& state, Severity severity, std::string message, std::string location) {
    ReportEntry e;
    e.process = running_process_name(state);
    e.location = std::move(location);
    e.message = std::move(message);
    e.time = state.now;
    e.delta = state.delta;
    e.plain = false;
    e.severity = severity;
    push_report_entry(state, std::move(e));
    if (severity == Severity::Failure) state.stop_requested = true;
}

void push_message(KernelState& state, std::string message) {
    ReportEntry e;
    e.process = running_process_name(state);
    e.message = std::move(message);
    e.time = state.now;
    e.delta = state.delta;
    e.plain = true;
    e.severity = Severity::Note;
    push_report_entry(state, std::move(e));
}

void flush_reports(Kernel& kernel) {
    if (!kernel.report_sink) return;
    reissue(kernel.state, kernel.report_sink());
}

KernelStats kernel_stats_setting(std::optional<std::string_view> value) {
    if (!value) return KernelStats::Off;
    return *value == "2" ? KernelStats::ProcessTimes : KernelStats::Counters;
}

void finish_kernel_stats(Kernel& kernel) {
    if (kernel.stats_printed) return;
    kernel.stats_printed = true;
    const KernelState& st = kernel.state;
    if (kernel.options.stats != KernelStats::Off) {
        std::string text = fmt::format(
            "[kernel] activations {} transactions {} events {} delta cycles {} time steps {}\n",
            st.activations, st.transactions, st.events, st.delta_cycles, st.time_steps);
        if (st.process_times) {
            struct Row {
                size_t index;
                uint64_t activations;
                uint64_t nanoseconds;
            };
            // One row per process, also for those that never ran (the table grows lazily).
            const auto& times = *st.process_times;
            size_t count = std::max(st.processes.size(), times.size());
            std::vector<Row> rows;
            rows.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                ProcessTime t = i < times.size() ? times[i] : ProcessTime{};
                rows.push_back({i, t.activations, t.nanoseconds});
            }
            std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                return a.nanoseconds > b.nanoseconds;
            });
            if (rows.size() > 25) rows.resize(25);
            for (const Row& r : rows) {
                double ms = static_cast<double>(r.nanoseconds) / 1e6;
                double each = static_cast<double>(r.nanoseconds) /
                              static_cast<double>(r.activations == 0 ? 1 : r.activations);
                const std::string name =
                    r.index < st.process_paths.size()
                        ? process_name(st, ProcessId{static_cast<uint32_t>(r.index)})
                        : std::string("?");
                text +=
                    fmt::format("\t[kernel] {:>9.1f} ms {:>9} activations {:>8.0f} ns each  {}\n",
                                ms, r.activations, each, name);
            }
        }
        kernel.stats_text = std::move(text);
    }
    if (kernel.stats_hook) reissue(kernel.state, kernel.stats_hook());
}

}  // namespace vexa::kernel
