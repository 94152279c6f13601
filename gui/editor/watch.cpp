#include "gui/editor/watch.h"

#include "gui/editor/doc.h"
#include "gui/editor/mod.h"

namespace vexa::gui {

namespace {
constexpr double kDiskCheck = 2.0;
}

std::optional<uint64_t> check_disk(Editor& e, double now, bool focus_gained, const DiskCheckState& state) {
    if (!focus_gained && now - e.disk_checked_at < kDiskCheck) return std::nullopt;
    e.disk_checked_at = now;
    std::optional<uint64_t> ask;
    bool pending = state.question_pending;
    for (Document& d : e.documents) {
        if (d.read_only || (state.asked_about && *state.asked_about == d.id)) continue;
        std::optional<FileStamp> stamp = read_file_stamp(d.path);
        if (!stamp) {
            if (d.disk_stamp) {
                d.disk_stamp.reset();
                d.saved_undo_id.reset();
            }
            continue;
        }
        if (d.disk_stamp == stamp) continue;
        if (is_modified(d)) {
            if (!pending) {
                ask = d.id;
                pending = true;
            }
            continue;
        }
        if (std::optional<std::string> failed = reload_document(d, now)) e.messages.push_back(std::move(*failed));
    }
    return ask;
}

void answer_changed_on_disk(Editor& e, uint64_t document, size_t answer, double now) {
    Document* d = e.find(document);
    if (!d) return;
    if (answer == 0) {
        if (std::optional<std::string> failed = reload_document(*d, now)) e.messages.push_back(std::move(*failed));
        return;
    }
    // Keep mine: this change is not asked about again, and the document counts as changed.
    d->disk_stamp = read_file_stamp(d->path);
    d->saved_undo_id.reset();
}

}  // namespace vexa::gui
