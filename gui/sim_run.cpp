#include "gui/sim_run.h"

#include <atomic>

#include <fmt/format.h>

#include "platform/env.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vexa::gui {

namespace {
std::atomic<uint32_t> g_recording_counter{0};
}

std::expected<std::string, std::string> temp_recording_folder() {
    std::string folder;
    auto runtime = platform::env_value("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && (*runtime)[0] == '/') {
        folder = *runtime + "/vexara";
    } else {
        auto tmp = platform::env_value("TMPDIR");
        std::string base = tmp && !tmp->empty() && (*tmp)[0] == '/' ? *tmp : std::string("/tmp");
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        folder = fmt::format("{}/vexara-{}", base, platform::user_id());
    }
    if (auto ok = platform::ensure_private_folder(folder); !ok)
        return std::unexpected(fmt::format("the temporary folder {} cannot be used: {}", folder, ok.error()));
    return folder;
}

std::expected<std::string, std::string> temp_recording_path(std::string_view prefix) {
    auto folder = temp_recording_folder();
    if (!folder) return std::unexpected(folder.error());
    std::string last_error;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t n = g_recording_counter.fetch_add(1);
        std::string path = fmt::format("{}/{}-{}-{}.zvw", *folder, prefix, platform::process_id(), n);
        auto made = platform::create_new_file(path);
        if (made) return path;
        last_error = made.error();
    }
    return std::unexpected(fmt::format("no temporary file can be created in {}: {}", *folder, last_error));
}

}  // namespace vexa::gui
