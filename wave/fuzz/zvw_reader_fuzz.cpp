// Fuzz target of the .zvw reader. Built with libFuzzer (clang, VEXA_LIBFUZZER) it is a fuzzer;
// otherwise it is a program that replays the files of the folders or files it is given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "wave/reader.h"
#include "wave/vcd_write.h"
#include "wave/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa::wave;
    // What opens must be consistent enough to be written out.
    if (auto db = parse_wave_db(ByteSpan(data, size))) {
        std::string vcd;
        write_vcd_text(db->model, vcd);
    }
    // The lazy open, then every page read (damaged pages become placeholders).
    auto source = std::make_shared<PageSource>();
    source->label = "fuzz";
    source->file = memory_page_file(ByteBuf(data, data + size));
    source->load = &load_page;
    if (auto db = open_wave_file(source, size)) {
        std::string vcd;
        write_vcd_text(db->model, vcd);
        trim_page_cache(db->model, 0);
    }
    return 0;
}

#ifndef VEXA_LIBFUZZER
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const auto& p : inputs) {
        auto bytes = vexa::platform::read_file(p.string());
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", p.string().c_str(), bytes.error().c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
#endif
