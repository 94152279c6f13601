#pragma once
// Checks of the files a run writes and reads, made before anything runs: an output names a new
// file or an earlier recording, never a text it would replace; a project's outputs stay in its
// folder; inputs and outputs are files, not devices, FIFOs or folders.

#include <optional>
#include <string>

namespace vexa::api {

// True when `path` (absolute, or relative to the working folder) lies in the folder tree of
// `folder` once `..` and the symbolic links of its existing part are resolved.
bool lies_inside(const std::string& folder, const std::string& path);

// True when the file's first bytes are those of a recording: a VCD file (`$date`, `$version` or
// `$timescale` after white space) or a waveform database (its magic). An empty file counts.
bool looks_like_recording(const std::string& path);

// Why a recording may not be written to `path`: it names a folder, device or FIFO, or an
// existing file that is not a recording ("{path} exists and is not a recording: remove it or
// choose another name"). None for a new file or an earlier recording.
std::optional<std::string> output_refusal(const std::string& path);

}  // namespace vexa::api
