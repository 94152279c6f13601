#pragma once
// What the compat front ends' tests share: files written whole, and the store's argument lists.
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compat/store.h"

namespace vexa::cli::testing {

using Args = std::vector<std::string>;

inline void put(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The store's fixed head of an argument list, with the cache beside `record`.
inline Args store_head(std::string_view std, const std::string& record) {
    Args out = {"--std", std::string(std)};
    if (kStorePassesCache) {
        out.push_back("--cache");
        out.push_back(record_sibling(record, "cache"));
    }
    out.push_back("--no-summary");
    out.push_back("--compat");
    out.push_back("--no-stored-warnings");
    out.push_back("--cache-any-rules");
    return out;
}

inline Args cat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Calls `write` with files limited to `limit` bytes (a longer write fails with EFBIG); gives
// what it returned.
inline std::optional<std::string> under_size_limit(size_t limit,
                                                   const std::function<std::optional<std::string>()>& write) {
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return std::string("getrlimit failed");
    rlimit small = saved;
    small.rlim_cur = limit;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("setrlimit failed");
    std::optional<std::string> result = write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
}

}  // namespace vexa::cli::testing
