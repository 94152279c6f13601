#pragma once
// File dialogs: the twelve kinds, the request made from the program's state, one dialog open at
// a time, and the answer's receipt. A FileDialogProvider shows the dialog (the in-app one, or the
// scripted answer); both answer through the same channel, so the receiver never knows which.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"

namespace vexa::gui {

enum class FileDialogKind : uint8_t {
    OpenWaveform = 0,
    OpenWaveSetup = 1,
    SaveWaveSetup = 2,
    SaveImage = 3,
    ChooseRunFile = 4,
    OpenInEditor = 5,
    NewProject = 6,
    OpenProject = 7,
    ImportFileList = 8,
    SaveImportedProject = 9,
    AddSources = 10,
    AddWaveSetups = 11,
};
inline constexpr size_t kFileDialogKindCount = 12;
constexpr unsigned kind_number(FileDialogKind k) { return static_cast<unsigned>(k); }

enum class DialogMode : uint8_t { OpenOne, OpenSeveral, Save };

struct FileFilter {
    std::string_view name;
    std::array<std::string_view, 4> extension_list;  // without the dot; "*" is every file
    uint8_t count = 0;
    std::span<const std::string_view> extensions() const { return {extension_list.data(), count}; }
};

struct FileDialogKindInfo {
    std::string_view title;
    DialogMode mode;
    std::array<FileFilter, 3> filter_list;
    uint8_t filter_count;
    std::string_view proposed_name;  // "" for none
    std::span<const FileFilter> filters() const { return {filter_list.data(), filter_count}; }
};

const FileDialogKindInfo& dialog_kind_info(FileDialogKind kind);

// "Waveforms (*.vcd, *.zvw)", "All files (*)".
std::string filter_label(const FileFilter& f);
// Whether the name's extension is one of the filter's, ASCII case ignored ("*": every name).
bool filter_matches(const FileFilter& f, std::string_view name);
// The extension after the last dot of the last component ("" for none or a leading dot only).
std::string_view name_extension(std::string_view name);

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenWaveform;
    std::string title;
    DialogMode mode = DialogMode::OpenOne;
    std::vector<FileFilter> filters;
    std::optional<std::string> start_folder;
    std::optional<std::string> file_name;  // the name's bytes
};

// What the start path is chosen from.
struct DialogStartInputs {
    std::optional<std::string> wave_file;  // the open waveform's file, or its run's file
    std::optional<std::string> setup_file;
    std::optional<std::string> project_file;
    std::optional<std::string> project_folder;
    std::optional<std::string> pending_file_list;
    std::optional<std::string> run_dialog_text;  // while the run dialog is open
    std::optional<std::string> editor_file;      // the active document's, not a built-in text
    std::optional<std::string> newest_recent_wave;
    std::optional<std::string> newest_recent_project;
    std::optional<std::string> newest_run_file;
};

std::optional<std::string> dialog_start_path(FileDialogKind kind, const DialogStartInputs& in);

// The request of a kind from its start path: the start folder is the path when it is an existing
// folder, else its parent when that is one; the file name is the path's last component when the
// path is no folder, else the kind's proposed name. A save kind's name whose extension is not
// among the kind's filters keeps its stem and takes the first filter's extension.
FileDialogRequest make_dialog_request(FileDialogKind kind, const std::optional<std::string>& start_path);

using DialogAnswer = std::vector<std::string>;

class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    // Shows the dialog; its answer goes through `answer` once (none: cancelled). The error says
    // why no dialog could be shown.
    virtual std::expected<void, std::string> start(FileDialogRequest request,
                                                   platform::Sender<DialogAnswer> answer) = 0;
    // Answers the dialog shown now and closes it; false when none is shown.
    virtual bool answer_now(DialogAnswer paths) = 0;
    virtual bool showing() const = 0;
};

// Shows nothing: the dialog waits for answer_now (the scripted `dialog` step, tests).
class ScriptedDialogs final : public FileDialogProvider {
public:
    std::expected<void, std::string> start(FileDialogRequest request,
                                           platform::Sender<DialogAnswer> answer) override;
    bool answer_now(DialogAnswer paths) override;
    bool showing() const override { return sender_.valid(); }
    std::optional<FileDialogRequest> last_request;
    // Refuses the next start with this text.
    std::optional<std::string> refuse;

private:
    platform::Sender<DialogAnswer> sender_;
};

// The asking, the open dialog and its provider.
struct FileDialogs {
    std::optional<FileDialogKind> request;  // taken at the end of the frame
    struct Open {
        platform::Receiver<DialogAnswer> answer;
        FileDialogKind kind;
    };
    std::optional<Open> open;
    std::unique_ptr<FileDialogProvider> provider;
};

struct DialogStartStep {
    std::optional<std::string> trace;   // "dialog {kind} start …" or "dialog dropped {kind}"
    std::optional<std::string> notice;  // the dialog could not be shown
};

// Takes the request: dropped while a dialog is open, else made and handed to the provider.
DialogStartStep start_file_dialog(FileDialogs& d, const DialogStartInputs& in);

struct ReceivedAnswer {
    FileDialogKind kind;
    DialogAnswer paths;  // empty: cancelled, or the provider went without answering
};
// The open dialog's answer when it has come; never waits.
std::optional<ReceivedAnswer> receive_dialog_answer(FileDialogs& d);

}  // namespace vexa::gui
