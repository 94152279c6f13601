#pragma once
// The compat tests' working folder: a fresh folder per test program, current while it lives.
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace vexa::cli::testing {

namespace fs = std::filesystem;

struct InFolder {
    fs::path dir;
    fs::path before = fs::current_path();
    explicit InFolder(std::string_view name) {
        dir = fs::temp_directory_path() / fmt::format("vexa-{}-{}", name, ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~InFolder() {
        fs::current_path(before);
        fs::remove_all(dir);
    }
};

// The whole content of a file (empty when it cannot be read).
inline std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vexa::cli::testing
