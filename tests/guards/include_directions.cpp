// Fails when an include breaks the dependency directions between components, or a library
// reads the environment.
//   vexa_include_directions ROOT

#include <cstdio>
#include <filesystem>

#include "tests/guards/include_rules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOURCE_ROOT\n", argv[0]);
        return 2;
    }
    std::filesystem::path root(argv[1]);
    if (!std::filesystem::is_directory(root / "platform")) {
        std::fprintf(stderr, "%s: not the source root (no platform/)\n", argv[1]);
        return 2;
    }
    auto violations = vexa::guards::scan_tree(root);
    for (const auto& v : violations) {
        if (v.include.empty())
            std::fprintf(stderr, "%s: %s\n", v.file.c_str(), v.reason.c_str());
        else
            std::fprintf(stderr, "%s:%d: includes \"%s\": %s\n", v.file.c_str(), v.line,
                         v.include.c_str(), v.reason.c_str());
    }
    if (!violations.empty()) {
        std::fprintf(stderr, "%zu violation(s) of the dependency rules\n", violations.size());
        return 1;
    }
    return 0;
}
