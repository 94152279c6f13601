// Temporary recordings: imported VCD files and the recordings of runs, in a folder only this
// user may enter.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vexa::gui {

// $XDG_RUNTIME_DIR/vexara when XDG_RUNTIME_DIR holds an absolute path, else
// $TMPDIR/vexara-{uid} (/tmp without TMPDIR); created mode 0700, refused when it belongs to
// another user. The error is a sentence.
std::expected<std::string, std::string> temp_recording_folder();
// A new empty file "{prefix}-{pid}-{n}.zvw" there, created exclusively (never through a link);
// n counts up over the process's life.
std::expected<std::string, std::string> temp_recording_path(std::string_view prefix);

}  // namespace vexa::gui
