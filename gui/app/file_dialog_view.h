#pragma once
// The in-app file dialog: a modal drawn with ImGui over the main window, whose folders are
// listed by the "file-dialog" thread (on the UI thread when that thread cannot start).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/file_chooser.h"
#include "gui/app/file_dialog.h"
#include "gui/toolkit/toolkit.h"
#include "platform/thread.h"

namespace vexa::gui {

// The places on the left: Home, the start folder, the project's folder, the folders of the
// newest recent waveforms, and /.
struct DialogPlaces {
    std::optional<std::string> project_folder;
    std::vector<std::string> recent_waves;  // newest first
};

class InAppDialogs final : public FileDialogProvider {
public:
    explicit InAppDialogs(WakeHandle wake) : wake_(wake) {}
    ~InAppDialogs() override;

    std::expected<void, std::string> start(FileDialogRequest request,
                                           platform::Sender<DialogAnswer> answer) override;
    bool answer_now(DialogAnswer paths) override;
    bool showing() const override { return chooser_.has_value(); }
    bool chooser_reading() const { return chooser_ && chooser_->reading.has_value(); }

    // Takes the listings that arrived; true while one is still awaited.
    bool poll();
    // Takes the frame's keys the dialog answers to (before the frame; nothing else sees them).
    void take_keys(InputEvents& events);
    // Draws the modal; once a frame inside ImGui's frame, after the main window.
    void draw(const DialogPlaces& places);
    // The chooser shown now, for tests.
    FileChooser* chooser() { return chooser_ ? &*chooser_ : nullptr; }
    // Carries out a chooser step: lists a folder or answers.
    void run_step(ChooserStep step);
    // Refuses the listing thread (tests of the UI-thread listing).
    bool refuse_thread = false;
    bool thread_refused() const { return thread_refused_; }

private:
    using Listing = std::pair<std::string, std::expected<std::vector<platform::FolderEntry>, std::string>>;
    void list(const std::string& folder);
    void start_thread();

    WakeHandle wake_;
    std::optional<FileChooser> chooser_;
    platform::Sender<DialogAnswer> answer_;
    std::optional<platform::Thread> thread_;
    platform::Sender<std::string> to_thread_;
    platform::Receiver<Listing> from_thread_;
    bool thread_refused_ = false;
    struct Keys {
        int up = 0, down = 0;
        bool enter = false, escape = false, parent = false;
    } keys_;
    std::string start_folder_;
};

}  // namespace vexa::gui
