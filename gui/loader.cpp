#include "gui/loader.h"

#include <atomic>
#include <cstring>

#include <fmt/format.h>

#include "gui/sim_run.h"
#include "gui/vhdl_demo.h"
#include "platform/channel.h"
#include "platform/folders.h"
#include "platform/open_file.h"
#include "platform/path.h"
#include "platform/thread.h"

namespace vexa::gui {

bool same_source(const WaveSource& a, const WaveSource& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<LoadFile>(&a))
        return platform::normalize_path(f->path) == platform::normalize_path(std::get<LoadFile>(b).path);
    if (auto* d = std::get_if<LoadDemo>(&a)) return d->stress == std::get<LoadDemo>(b).stress;
    if (auto* r = std::get_if<LoadRun>(&a)) return r->job == std::get<LoadRun>(b).job;
    return true;
}

namespace {

LoadOutcome failed(std::string text) { return LoadOutcome{std::move(text)}; }

LoadOutcome loaded_model(wave::WaveModel model) {
    wave::WaveFileDb db;
    db.model = std::move(model);
    db.complete = true;
    return LoadOutcome{std::move(db)};
}

std::string cancelled_text(const WaveSource& source) {
    return fmt::format("Could not open {}: loading was cancelled", waveform_title(source));
}

LoadOutcome load_file(const std::string& path, wave::LoadProgress& progress) {
    bool database = false;
    if (auto file = platform::ReadFile::open(path)) {
        uint8_t magic[8];
        auto got = file->read_some_at(0, magic);
        database = got && *got == 8 && std::memcmp(magic, "VEXAWAVE", 8) == 0;
    }
    if (database) {
        auto db = wave::open_wave_file(path, false);
        if (!db) return failed(fmt::format("Could not open {}: {}", path, db.error().message));
        return LoadOutcome{std::move(*db)};
    }
    auto temp = temp_recording_path("import");
    if (!temp) return failed(fmt::format("Could not open {}: {}", path, temp.error()));
    // The import shares the progress through a reference the caller keeps alive.
    std::shared_ptr<wave::LoadProgress> shared(&progress, [](wave::LoadProgress*) {});
    auto imported = wave::open_waveform_file(path, *temp, shared);
    if (!imported) {
        (void)platform::remove_file(*temp);
        return failed(fmt::format("Could not open {}: {}", path, wave::fmt_load_error(imported.error())));
    }
    auto db = wave::open_wave_file(*temp, true);
    if (!db) {
        (void)platform::remove_file(*temp);
        return failed(fmt::format("Could not open {}: {}", path, db.error().message));
    }
    return LoadOutcome{std::move(*db)};
}

}  // namespace

LoadOutcome load_source(const WaveSource& source, wave::LoadProgress& progress) {
    if (auto* f = std::get_if<LoadFile>(&source)) {
        LoadOutcome out = load_file(f->path, progress);
        if (progress.cancel.load() && std::holds_alternative<std::string>(out.result))
            return failed(cancelled_text(source));
        return out;
    }
    if (auto* d = std::get_if<LoadDemo>(&source)) {
        auto model = build_demo_waveform(d->stress, &progress.cancel);
        if (!model) return failed(cancelled_text(source));
        return loaded_model(std::move(*model));
    }
    if (std::holds_alternative<LoadVhdlDemo>(source)) {
        std::vector<TerminalLine> reports;
        auto model = run_vhdl_demo(&progress.cancel, &reports);
        if (!model) {
            if (progress.cancel.load()) return failed(cancelled_text(source));
            return failed(std::move(model.error()));
        }
        LoadOutcome out = loaded_model(std::move(*model));
        out.report_lines = std::move(reports);
        return out;
    }
    return failed("a simulation is run, not loaded");
}

struct LoaderThread {
    WaveSource source;
    Clock::time_point started;
    std::shared_ptr<wave::LoadProgress> progress = std::make_shared<wave::LoadProgress>();
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    platform::Receiver<LoadOutcome> outcomes;
    platform::Thread thread;
};

WaveLoader::WaveLoader(WakeHandle wake) : wake_(wake) {}

WaveLoader::~WaveLoader() {
    if (pending_) retire(std::move(pending_));
    for (auto& t : retired_) t->progress->cancel = true;
    retired_.clear();  // each thread is joined as it goes
}

bool WaveLoader::start(WaveSource source) {
    auto t = std::make_unique<LoaderThread>();
    t->source = source;
    t->started = Clock::now();
    auto [sender, receiver] = platform::make_channel<LoadOutcome>();
    t->outcomes = std::move(receiver);
    auto thread = platform::spawn_thread(
        "waveform-loader", kLoaderStack,
        [src = std::move(source), progress = t->progress, done = t->done, wake = wake_,
         out = std::make_shared<platform::Sender<LoadOutcome>>(std::move(sender))]() {
            LoadOutcome outcome = load_source(src, *progress);
            if (const auto* db = std::get_if<wave::WaveFileDb>(&outcome.result))
                outcome.change_count = wave::total_change_count(db->model);
            (void)out->send(std::move(outcome));  // dropped when the load was superseded
            done->store(true);
            wake.wake();
        });
    if (!thread) return false;
    t->thread = std::move(*thread);
    if (pending_) retire(std::move(pending_));
    pending_ = std::move(t);
    // Threads superseded earlier are joined once they have ended.
    std::erase_if(retired_, [](const std::unique_ptr<LoaderThread>& r) { return r->done->load(); });
    return true;
}

void WaveLoader::retire(std::unique_ptr<LoaderThread> thread) {
    thread->progress->cancel = true;
    thread->outcomes = platform::Receiver<LoadOutcome>();  // its outcome is dropped
    retired_.push_back(std::move(thread));
}

const WaveSource* WaveLoader::pending_source() const { return pending_ ? &pending_->source : nullptr; }

Clock::time_point WaveLoader::pending_since() const { return pending_ ? pending_->started : Clock::time_point{}; }

std::pair<uint64_t, uint64_t> WaveLoader::progress() const {
    if (!pending_) return {0, 0};
    return {pending_->progress->bytes_read.load(), pending_->progress->total.load()};
}

void WaveLoader::cancel() {
    if (pending_) pending_->progress->cancel = true;
}

std::optional<LoadOutcome> WaveLoader::poll() {
    std::erase_if(retired_, [](const std::unique_ptr<LoaderThread>& r) { return r->done->load(); });
    if (!pending_) return std::nullopt;
    auto got = pending_->outcomes.try_recv();
    if (!got) return std::nullopt;
    pending_->progress->cancel = true;
    retired_.push_back(std::move(pending_));
    return std::move(*got);
}

}  // namespace vexa::gui
