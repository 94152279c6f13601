#include "gui/app/file_dialog_view.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "platform/folders.h"

namespace vexa::gui {

namespace {

using ui::pt;

void note(const std::string& label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
    capture_text(label);
}

bool button(const std::string& label, const char* id = nullptr) {
    bool clicked = ImGui::Button(id ? fmt::format("{}##{}", label, id).c_str() : label.c_str());
    note(label);
    return clicked;
}

std::string last_component(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return path;
    return path.substr(slash + 1);
}

std::string parent_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The places on the left; a click enters one.
ChooserStep draw_places(FileChooser& c, const DialogPlaces& places, const std::string& start_folder, float height) {
    ChooserStep step;
    ImGui::BeginChild("##places", ImVec2(pt(150), height), true);
    std::vector<std::pair<std::string, std::string>> place_list;
    if (auto home = platform::home_folder()) place_list.push_back({"Home", *home});
    place_list.push_back({lossy_utf8(last_component(start_folder)), start_folder});
    if (places.project_folder) place_list.push_back({"Project", *places.project_folder});
    for (size_t i = 0; i < places.recent_waves.size() && i < 3; ++i) {
        std::string folder = parent_of(places.recent_waves[i]);
        if (!folder.empty()) place_list.push_back({lossy_utf8(last_component(folder)), folder});
    }
    place_list.push_back({"/", "/"});
    // Each folder once, where it first comes.
    for (size_t i = 0; i < place_list.size(); ++i)
        for (size_t j = place_list.size(); j-- > i + 1;)
            if (place_list[j].second == place_list[i].second) place_list.erase(place_list.begin() + static_cast<std::ptrdiff_t>(j));
    for (size_t i = 0; i < place_list.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(place_list[i].first.c_str(), place_list[i].second == c.folder))
            step = enter_folder(c, place_list[i].second);
        note(place_list[i].first);
        ImGui::PopID();
    }
    ImGui::EndChild();
    return step;
}

// The entries; a click picks, a double click enters a folder or chooses a file.
ChooserStep draw_entry_list(FileChooser& c, float height, bool scroll_to_pick) {
    ChooserStep step;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::BeginChild("##list", ImVec2(0, height), true);
    if (c.reading) {
        std::string reading = fmt::format("Reading {}…", lossy_utf8(*c.reading));
        ImGui::TextUnformatted(reading.c_str());
        capture_text(reading);
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("##files", 3, flags)) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_DefaultSort | ImGuiTableColumnFlags_WidthStretch, 4.0f);
        ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("Modified", ImGuiTableColumnFlags_WidthStretch, 1.6f);
        ImGui::TableHeadersRow();
        if (ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs(); specs && specs->SpecsDirty && specs->SpecsCount > 0) {
            const ImGuiTableColumnSortSpecs& s = specs->Specs[0];
            c.sort = s.ColumnIndex == 1 ? ChooserSort::Size : s.ColumnIndex == 2 ? ChooserSort::Modified : ChooserSort::Name;
            c.descending = s.SortDirection == ImGuiSortDirection_Descending;
            update_rows(c);
            specs->SpecsDirty = false;
        }
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(c.rows.size()));
        while (clipper.Step()) {
            for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                const platform::FolderEntry& e = c.entries[c.rows[r]];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::PushID(r);
                const bool folder = e.kind == platform::ItemKind::Folder;
                const bool picked = std::find(c.selected.begin(), c.selected.end(), c.rows[r]) != c.selected.end();
                std::string name = entry_display_name(e);
                std::string shown = folder ? name + "/" : name;
                if (ImGui::Selectable(shown.c_str(), picked,
                                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
                    if (ImGui::IsMouseDoubleClicked(0)) step = activate_row(c, static_cast<uint32_t>(r));
                    else pick_row(c, static_cast<uint32_t>(r), io.KeyCtrl, io.KeyShift);
                }
                note(name);
                if (picked && scroll_to_pick) ImGui::SetScrollHereY();
                ImGui::TableNextColumn();
                std::string size = size_text(e);
                ImGui::TextUnformatted(size.c_str());
                ImGui::TableNextColumn();
                std::string when = time_text(e.modified_seconds);
                ImGui::TextUnformatted(when.c_str());
                ImGui::PopID();
            }
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
    return step;
}

}  // namespace

InAppDialogs::~InAppDialogs() {
    to_thread_ = {};  // the thread ends once its request channel closes
    if (thread_ && thread_->joinable()) (void)thread_->join();
}

void InAppDialogs::start_thread() {
    if (thread_ || refuse_thread) {
        thread_refused_ = refuse_thread;
        return;
    }
    auto [to, requests] = platform::make_channel<std::string>();
    auto [results, from] = platform::make_channel<Listing>();
    WakeHandle wake = wake_;
    auto body = [requests = std::make_shared<platform::Receiver<std::string>>(std::move(requests)),
                 results = std::make_shared<platform::Sender<Listing>>(std::move(results)), wake] {
        while (auto folder = requests->recv()) {
            auto listing = platform::folder_entries(*folder);
            if (listing) sort_entries_by_name(*listing);
            if (!results->send(Listing{std::move(*folder), std::move(listing)})) return;
            wake.wake();
        }
    };
    auto t = platform::spawn_thread("file-dialog", 0, std::move(body));
    if (!t) {
        thread_refused_ = true;
        return;
    }
    thread_ = std::move(*t);
    to_thread_ = std::move(to);
    from_thread_ = std::move(from);
}

std::expected<void, std::string> InAppDialogs::start(FileDialogRequest request, platform::Sender<DialogAnswer> answer) {
    start_thread();
    std::string fallback = platform::current_folder().value_or(platform::home_folder().value_or("/"));
    start_folder_ = request.start_folder.value_or(fallback);
    answer_ = std::move(answer);
    keys_ = {};
    ChooserStep first;
    chooser_ = new_file_chooser(std::move(request), fallback, first);
    run_step(std::move(first));
    return {};
}

bool InAppDialogs::answer_now(DialogAnswer paths) {
    if (!chooser_) return false;
    (void)answer_.send(std::move(paths));
    answer_ = {};
    chooser_.reset();
    return true;
}

void InAppDialogs::list(const std::string& folder) {
    if (thread_ && to_thread_.send(folder)) return;
    // Without the listing thread the UI thread reads the folder itself.
    if (chooser_) take_listing(*chooser_, folder, platform::folder_entries(folder));
}

void InAppDialogs::run_step(ChooserStep step) {
    if (step.answer) {
        answer_now(std::move(*step.answer));
        return;
    }
    if (step.read_folder) list(*step.read_folder);
}

bool InAppDialogs::poll() {
    if (thread_ && from_thread_.valid())
        while (auto got = from_thread_.try_recv())
            if (chooser_) take_listing(*chooser_, got->first, std::move(got->second));
    return chooser_ && chooser_->reading.has_value();
}

void InAppDialogs::take_keys(InputEvents& events) {
    if (!chooser_) return;
    keys_ = {};
    keys_.escape = consume_presses(events, Key::Escape, {}) > 0;
    keys_.enter = consume_presses(events, Key::Enter, {}) > 0;
    keys_.parent = consume_presses(events, Key::Up, Modifiers{false, false, true}) > 0;
    keys_.up = consume_presses(events, Key::Up, {});
    keys_.down = consume_presses(events, Key::Down, {});
    if (chooser_->name.empty() && !chooser_->replace)
        keys_.parent = consume_presses(events, Key::Backspace, {}) > 0 || keys_.parent;
}

void InAppDialogs::draw(const DialogPlaces& places) {
    if (!chooser_) return;
    FileChooser& c = *chooser_;
    const Keys keys = keys_;
    keys_ = {};
    // Keys first: a step may close the dialog.
    if (c.replace) {
        if (keys.escape) c.replace.reset();
        else if (keys.enter) return run_step(answer_replace(c, true));
    } else {
        if (keys.escape) {
            answer_now({});
            return;
        }
        if (keys.parent) run_step(go_up(c));
        for (int i = 0; i < keys.up; ++i) move_pick(c, -1);
        for (int i = 0; i < keys.down; ++i) move_pick(c, 1);
        if (keys.enter) {
            run_step(choose(c));
            if (!chooser_) return;
        }
    }

    const bool save = c.request.mode == DialogMode::Save;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowSize(ImVec2(pt(760), pt(480)), ImGuiCond_Appearing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(pt(480), pt(320)), ImVec2(FLT_MAX, FLT_MAX));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    const std::string title = c.request.title + "###file-dialog";
    ImGui::OpenPopup("###file-dialog");
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) return;
    capture_text(c.request.title);
    ChooserStep step;

    // Up and the folder's components.
    if (button("Up")) step = go_up(c);
    std::vector<std::string> parts;
    for (std::string p = c.folder; !p.empty(); p = parent_of(p)) {
        parts.push_back(p);
        if (p == "/") break;
    }
    std::reverse(parts.begin(), parts.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        std::string shown = lossy_utf8(last_component(parts[i]));
        if (button(shown, "crumb")) step = enter_folder(c, parts[i]);
        ImGui::PopID();
    }

    const float bottom = ImGui::GetFrameHeightWithSpacing() * 3 + pt(8);
    const float list_h = std::max(ImGui::GetContentRegionAvail().y - bottom, pt(60));
    if (ChooserStep s = draw_places(c, places, start_folder_, list_h); s.read_folder) step = std::move(s);
    ImGui::SameLine();

    if (ChooserStep s = draw_entry_list(c, list_h, keys.up || keys.down); s.read_folder || s.answer) step = std::move(s);

    // The name field, the filter, hidden files, the message line and the buttons.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(save ? "Save as" : "File name");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - pt(260), pt(120)));
    if (c.focus_name) {
        ImGui::SetKeyboardFocusHere();
        c.focus_name = false;
    }
    ImGui::InputText("##name", &c.name);
    note("name");
    capture_text(lossy_utf8(c.name));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(pt(250));
    std::string current = filter_label(c.request.filters[std::min(c.filter, c.request.filters.size() - 1)]);
    if (ImGui::BeginCombo("##filter", current.c_str())) {
        for (size_t i = 0; i < c.request.filters.size(); ++i) {
            std::string label = filter_label(c.request.filters[i]);
            if (ImGui::Selectable(label.c_str(), i == c.filter)) set_filter(c, i);
            note(label);
        }
        ImGui::EndCombo();
    }
    note(current);
    if (ImGui::Checkbox("Show hidden files", &c.show_hidden)) update_rows(c);
    note("Show hidden files");
    if (c.message) {
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Error));
        ImGui::TextUnformatted(c.message->c_str());
        ImGui::PopStyleColor();
        capture_text(*c.message);
    }
    const float buttons_w = pt(170);
    ImGui::SetCursorPosX(std::max(ImGui::GetWindowContentRegionMax().x - buttons_w, 0.0f));
    bool cancel = button("Cancel");
    ImGui::SameLine();
    if (button(save ? "Save" : "Open")) step = choose(c);

    // The Replace question.
    if (c.replace) {
        ImGui::OpenPopup("###replace");
        std::string question = fmt::format("{} already exists. Replace it?", lossy_utf8(last_component(*c.replace)));
        if (ImGui::BeginPopupModal("Replace###replace", nullptr,
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
            ImGui::TextUnformatted(question.c_str());
            capture_text(question);
            if (button("Replace")) step = answer_replace(c, true);
            ImGui::SameLine();
            if (button("Cancel", "replace")) c.replace.reset();
            if (!c.replace) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    }
    ImGui::EndPopup();
    if (cancel) {
        answer_now({});
        return;
    }
    run_step(std::move(step));
}

}  // namespace vexa::gui
