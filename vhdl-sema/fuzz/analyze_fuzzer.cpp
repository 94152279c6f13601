// libFuzzer entry of the analysis: the first byte chooses the VHDL version, the rest is one file
// analysed into a fresh design (on a thread with a large stack, as vexa analyses). Any internal
// error escapes as an exception and is reported as a crash; a diagnostic must lie in the text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/thread.h"
#include "vhdl-sema/design.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "vexa_analyze_fuzzer: %s\n", what);
    std::abort();
}

constexpr size_t kStackSize = size_t(256) << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa;
    if (size == 0) return 0;
    const auto version = static_cast<syntax::VhdlVersion>(data[0] & 3);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* fault = nullptr;
    auto thread = platform::spawn_thread("analyze-fuzz", kStackSize, [&] {
        sema::Design design = sema::new_design(version);
        size_t before = design.diagnostics.size();
        sema::add_source_file(design, "work", "input.vhd", text, false, version);
        for (size_t i = before; i < design.diagnostics.size(); ++i) {
            const sema::RecordedDiagnostic& r = design.diagnostics[i];
            if (r.diagnostic.span.start > r.diagnostic.span.end) fault = "diagnostic span reversed";
            if (r.file == design.file_order.back().first && r.diagnostic.span.end > text.size())
                fault = "diagnostic span outside the text";
        }
    });
    if (!thread) fail("cannot start the analysis thread");
    if (auto joined = thread->join(); !joined) fail(joined.error().message.c_str());
    if (fault) fail(fault);
    return 0;
}
