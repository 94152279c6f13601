#include "api/output_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "platform/file.h"
#include "wave/zvw_format.h"

namespace vexa::api {

namespace fs = std::filesystem;

namespace {

// The path made absolute with `..` and the links of its longest existing part resolved.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    if (ec) return path.lexically_normal();
    // weakly_canonical resolves the part that exists and keeps the rest as written.
    fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p : canonical.lexically_normal();
}

}  // namespace

bool lies_inside(const std::string& folder, const std::string& path) {
    const fs::path base = resolved(folder.empty() ? fs::path(".") : fs::path(folder));
    const fs::path target = resolved(path);
    auto t = target.begin();
    for (const fs::path& part : base) {
        if (part.empty()) continue;  // a trailing separator
        if (t == target.end() || *t != part) return false;
        ++t;
    }
    return true;
}

bool looks_like_recording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<char, 64> head{};
    in.read(head.data(), head.size());
    const std::string_view text(head.data(), size_t(in.gcount()));
    if (text.empty()) return true;
    if (text.starts_with(wave::kWaveMagic)) return true;
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    const std::string_view word = text.substr(start);
    for (std::string_view keyword : {"$date", "$version", "$timescale"})
        if (word.starts_with(keyword)) return true;
    return false;
}

std::optional<std::string> output_refusal(const std::string& path) {
    if (std::optional<std::string> kind = platform::not_a_file(path)) return kind;
    std::error_code ec;
    if (!fs::exists(path, ec) || looks_like_recording(path)) return std::nullopt;
    return fmt::format("{} exists and is not a recording: remove it or choose another name", path);
}

}  // namespace vexa::api
