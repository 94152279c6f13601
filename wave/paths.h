// Slash-separated paths of a model's scopes and signals (/top/dut/clk), and lookups both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wave/wave_model.h"

namespace vexa::wave {

// "" for the root; "/top/dut" below it. Names are used as they are, with no escaping.
std::string scope_path(const WaveModel& model, std::uint32_t scope);
// "{scope path}/{name}".
std::string signal_path(const WaveModel& model, std::uint32_t var);
// The first child matching each piece, byte for byte; never the root.
std::optional<std::uint32_t> find_scope_by_path(const WaveModel& model, std::string_view path);
// A variable whose name equals the whole rest of the path wins over a child scope, so a name
// holding a slash is found from its own scope.
std::optional<std::uint32_t> find_signal_by_path(const WaveModel& model, std::string_view path);
// The text before the last slash; "" when that slash is the first character or there is none.
std::string parent_path(std::string_view path);
// The smallest variable index in the scope and every scope below it. Walks without recursion,
// so trees of any depth are safe.
std::optional<std::uint32_t> first_signal_in_subtree(const WaveModel& model, std::uint32_t scope);
// The first `separator` at or after `from` that lies outside a backslash-delimited extended
// identifier (\a/b\ is one piece; a doubled backslash inside one is a backslash); npos if none.
// A backslash with no closing one is an ordinary character.
size_t find_path_separator(std::string_view path, char separator, size_t from = 0);
// The last such separator; npos if none.
size_t rfind_path_separator(std::string_view path, char separator);
// A scope that records a composite signal: its kind begins with the word "array" or "record".
bool scope_is_composite(const WaveModel& model, std::uint32_t scope);

}  // namespace vexa::wave
