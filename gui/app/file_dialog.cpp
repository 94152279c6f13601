#include "gui/app/file_dialog.h"

#include <fmt/format.h>

#include "gui/unicode.h"
#include "platform/folders.h"

namespace vexa::gui {

namespace {

using K = FileDialogKind;
using M = DialogMode;

constexpr FileFilter filter(std::string_view name, std::string_view a) { return {name, {a}, 1}; }
constexpr FileFilter filter(std::string_view name, std::string_view a, std::string_view b) {
    return {name, {a, b}, 2};
}
constexpr FileFilter filter(std::string_view name, std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d) {
    return {name, {a, b, c, d}, 4};
}
constexpr FileFilter kAll = filter("All files", "*");

constexpr FileDialogKindInfo kKinds[kFileDialogKindCount] = {
    {"Open waveform", M::OpenOne, {filter("Waveforms", "vcd", "zvw"), kAll}, 2, ""},
    {"Open wave setup", M::OpenOne, {filter("Wave setups", "wavesetup"), kAll}, 2, ""},
    {"Save wave setup", M::Save, {filter("Wave setups", "wavesetup"), kAll}, 2, "waves.wavesetup"},
    {"Save the waves as an image", M::Save, {filter("PNG image", "png"), filter("SVG drawing", "svg")}, 2,
     "waves.png"},
    {"Choose a project, file list or VHDL file to simulate",
     M::OpenOne,
     {filter("Projects and VHDL files", "vexaproj", "f", "vhd", "vhdl"), kAll},
     2,
     ""},
    {"Open file in editor",
     M::OpenOne,
     {filter("VHDL files", "vhd", "vhdl", "vht", "vho"), filter("Projects and scripts", "f", "pro", "tcl", "do"), kAll},
     3,
     ""},
    {"New project", M::Save, {filter("Projects", "vexaproj")}, 1, "design.vexaproj"},
    {"Open project", M::OpenOne, {filter("Projects", "vexaproj"), kAll}, 2, ""},
    {"Import a file list as a project", M::OpenOne, {filter("File lists", "f"), kAll}, 2, ""},
    {"Save the imported project", M::Save, {filter("Projects", "vexaproj")}, 1, "design.vexaproj"},
    {"Add source files to the project", M::OpenSeveral, {filter("VHDL files", "vhd", "vhdl"), kAll}, 2, ""},
    {"Add wave setups to the project", M::OpenSeveral, {filter("Wave setups", "wavesetup"), kAll}, 2, ""},
};

bool ascii_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool is_folder(const std::string& path) {
    auto k = platform::item_kind(path, true);
    return k && *k == platform::ItemKind::Folder;
}

std::string_view last_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string parent_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// The name with its extension replaced (or added): "run.zvw" -> "run.wavesetup".
std::string with_extension(std::string_view name, std::string_view ext) {
    std::string_view e = name_extension(name);
    std::string_view stem = e.empty() ? name : name.substr(0, name.size() - e.size() - 1);
    return fmt::format("{}.{}", stem, ext);
}

std::string trim_white(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e) {
        size_t at = b;
        char32_t c = decode_utf8(s, at);
        if (!is_white_space(c)) break;
        b = at;
    }
    while (e > b) {
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        size_t at = start;
        char32_t c = decode_utf8(s, at);
        if (!is_white_space(c)) break;
        e = start;
    }
    return std::string(s.substr(b, e - b));
}

}  // namespace

const FileDialogKindInfo& dialog_kind_info(FileDialogKind kind) { return kKinds[kind_number(kind)]; }

std::string filter_label(const FileFilter& f) {
    std::string out = fmt::format("{} (", f.name);
    for (size_t i = 0; i < f.count; ++i) {
        if (i) out += ", ";
        out += f.extension_list[i] == "*" ? std::string("*") : fmt::format("*.{}", f.extension_list[i]);
    }
    return out + ")";
}

std::string_view name_extension(std::string_view name) {
    name = last_component(name);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

bool filter_matches(const FileFilter& f, std::string_view name) {
    std::string_view ext = name_extension(name);
    for (std::string_view e : f.extensions())
        if (e == "*" || (!ext.empty() && ascii_equal(e, ext))) return true;
    return false;
}

std::optional<std::string> dialog_start_path(FileDialogKind kind, const DialogStartInputs& in) {
    auto first = [](std::initializer_list<const std::optional<std::string>*> options) -> std::optional<std::string> {
        for (const auto* o : options)
            if (*o && !(*o)->empty()) return **o;
        return std::nullopt;
    };
    std::optional<std::string> recent_project_folder;
    if (in.newest_recent_project) recent_project_folder = parent_of(*in.newest_recent_project);
    std::optional<std::string> run_text;
    if (in.run_dialog_text) {
        std::string t = trim_white(*in.run_dialog_text);
        if (!t.empty()) run_text = std::move(t);
    }
    std::optional<std::string> imported;
    if (in.pending_file_list) imported = with_extension(*in.pending_file_list, "vexaproj");
    switch (kind) {
        case K::OpenWaveform: return first({&in.wave_file, &in.newest_recent_wave});
        case K::OpenWaveSetup:
        case K::SaveWaveSetup: return first({&in.setup_file, &in.wave_file});
        case K::SaveImage:
        case K::ImportFileList:
        case K::AddSources:
        case K::AddWaveSetups: return first({&in.project_folder});
        case K::NewProject:
        case K::OpenProject: return first({&in.project_folder, &recent_project_folder});
        case K::SaveImportedProject: return imported;
        case K::ChooseRunFile: return first({&run_text, &in.project_file, &in.newest_run_file});
        case K::OpenInEditor: return first({&in.editor_file, &in.project_file, &in.newest_run_file});
    }
    return std::nullopt;
}

FileDialogRequest make_dialog_request(FileDialogKind kind, const std::optional<std::string>& start_path) {
    const FileDialogKindInfo& info = dialog_kind_info(kind);
    FileDialogRequest r;
    r.kind = kind;
    r.title = std::string(info.title);
    r.mode = info.mode;
    r.filters.assign(info.filters().begin(), info.filters().end());
    if (!info.proposed_name.empty()) r.file_name = std::string(info.proposed_name);
    if (!start_path || start_path->empty()) return r;
    if (is_folder(*start_path)) {
        r.start_folder = *start_path;
        return r;
    }
    std::string_view last = last_component(*start_path);
    if (!last.empty() && last != "/") r.file_name = std::string(last);
    std::string parent = parent_of(*start_path);
    if (!parent.empty() && is_folder(parent)) r.start_folder = parent;
    // A save kind proposes a name of its own kind: one Enter never writes over the recording.
    if (info.mode == M::Save && r.file_name) {
        bool ok = false;
        for (const FileFilter& f : r.filters)
            for (std::string_view e : f.extensions())
                if (e != "*" && ascii_equal(e, name_extension(*r.file_name))) ok = true;
        if (!ok) r.file_name = with_extension(*r.file_name, r.filters.front().extension_list[0]);
    }
    return r;
}

std::expected<void, std::string> ScriptedDialogs::start(FileDialogRequest request,
                                                        platform::Sender<DialogAnswer> answer) {
    if (refuse) {
        std::string why = std::move(*refuse);
        refuse.reset();
        return std::unexpected(std::move(why));
    }
    last_request = std::move(request);
    sender_ = std::move(answer);
    return {};
}

bool ScriptedDialogs::answer_now(DialogAnswer paths) {
    if (!sender_.valid()) return false;
    (void)sender_.send(std::move(paths));
    sender_ = {};
    return true;
}

DialogStartStep start_file_dialog(FileDialogs& d, const DialogStartInputs& in) {
    DialogStartStep step;
    if (!d.request) return step;
    const FileDialogKind kind = *d.request;
    d.request.reset();
    if (d.open) {
        step.trace = fmt::format("dialog dropped {}", kind_number(kind));
        return step;
    }
    FileDialogRequest r = make_dialog_request(kind, dialog_start_path(kind, in));
    step.trace = fmt::format("dialog {} start {} name {} title {}", kind_number(kind),
                             r.start_folder ? lossy_utf8(*r.start_folder) : "-",
                             r.file_name ? lossy_utf8(*r.file_name) : "-", r.title);
    auto [sender, receiver] = platform::make_channel<DialogAnswer>();
    if (!d.provider) d.provider = std::make_unique<ScriptedDialogs>();
    if (auto started = d.provider->start(std::move(r), std::move(sender)); !started) {
        step.notice = fmt::format("Could not open the file dialog: {}", started.error());
        return step;
    }
    d.open = FileDialogs::Open{std::move(receiver), kind};
    return step;
}

std::optional<ReceivedAnswer> receive_dialog_answer(FileDialogs& d) {
    if (!d.open) return std::nullopt;
    auto got = d.open->answer.try_recv();
    if (!got && got.error() == platform::RecvError::Empty) return std::nullopt;
    ReceivedAnswer a{d.open->kind, got ? std::move(*got) : DialogAnswer{}};
    d.open.reset();
    if (dialog_kind_info(a.kind).mode != M::OpenSeveral && a.paths.size() > 1) a.paths.resize(1);
    return a;
}

}  // namespace vexa::gui
