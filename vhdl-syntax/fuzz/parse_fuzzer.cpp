// libFuzzer entry: the first byte chooses the VHDL version and PSL comments, the rest is the file.
// Any internal error escapes as an exception and is reported as a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vhdl-syntax/design_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "vexa_parse_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa::syntax;
    if (size == 0) return 0;
    const auto version = static_cast<VhdlVersion>(data[0] & 3);
    const bool psl = (data[0] & 4) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    ParsedFile f = parse_design_file(text, version, {{"MODE", "fast"}}, psl);

    if (auto broken = check_tree_invariants(f.tree)) fail(broken->c_str());
    if (f.tree.token_flags.size() != f.tree.tokens.size()) fail("one flag per token");
    uint32_t pos = 0;
    for (const Token& t : f.tree.tokens) {
        if (t.start != pos || t.end <= t.start) fail("tokens leave a gap or overlap");
        pos = t.end;
    }
    if (pos != text.size()) fail("tokens do not reach the end of the text");
    for (const Diagnostic& d : f.diagnostics) {
        if (d.span.start > d.span.end || d.span.end > text.size())
            fail("diagnostic span outside the text");
    }
    return 0;
}
