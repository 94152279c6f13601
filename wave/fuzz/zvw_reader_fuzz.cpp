// Fuzz target of the .zvw reader: the whole read and the lazy open with every page and delta
// block read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
        for (size_t i = 0; i < db->model.delta_index.blocks.size(); ++i)
            (void)delta_block_bytes(db->model.delta_index, i);
        trim_page_cache(db->model, 0);
    }
    return 0;
}
