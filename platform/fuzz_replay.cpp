// Plain main for a libFuzzer target: feeds it every file under the directories and files named on
// the command line, in name order. An exception that escapes the target fails the run with the
// input's name; a crash is preceded by the name of the input that caused it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool read_all(const fs::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(arg, ec))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "%s: no such file or directory\n", argv[i]);
            return 2;
        }
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    std::vector<uint8_t> data;
    int failed = 0;
    for (const fs::path& p : inputs) {
        if (!read_all(p, data)) {
            std::fprintf(stderr, "%s: cannot read\n", p.c_str());
            ++failed;
            continue;
        }
        std::fprintf(stderr, "replay %s (%zu bytes)\n", p.c_str(), data.size());
        std::fflush(stderr);
        try {
            LLVMFuzzerTestOneInput(data.data(), data.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: FAILED: %s\n", p.c_str(), e.what());
            ++failed;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed, %d failed\n", inputs.size(), failed);
    return failed ? 1 : 0;
}
