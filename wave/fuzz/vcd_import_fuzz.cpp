// Fuzz target of the VCD import: every input ends in a load error or a database that opens.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "wave/reader.h"
#include "wave/vcd.h"
#include "wave/vcd_write.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa::wave;
    static const std::string db_path = "/tmp/vexa-vcd-fuzz-" + std::to_string(::getpid()) + ".zvw";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
        VcdReader reader = vcd_reader_of_text(text, std::make_shared<LoadProgress>(), piece);
        auto model = import_vcd(reader, db_path);
        if (model) {
            auto db = open_wave_db(db_path);
            if (!db) __builtin_trap();  // an import always makes a database that reads back
            std::string vcd;
            write_vcd_text(db->model, vcd);
        } else if (fmt_load_error(model.error()).empty()) {
            __builtin_trap();
        }
    }
    std::remove(db_path.c_str());
    return 0;
}
