// libFuzzer entry of the analysis cache reader. An input is a cache file, decoded with the
// fingerprint it holds, once as it is and once with its checksum made right, so that changed
// bytes reach the decoder. A decoded design is dumped and encoded again, which must decode.
// An input that starts with the byte 'v' is a seed to sweep: the rest is a VHDL file (its first
// byte the PSL flag, 0 or 1), analysed and encoded; its cache must decode, and its truncations,
// single-bit flips and counts set to 2^40 must each give an error or a design, never a crash.
// One that starts with 's' is a cache file to sweep the same way (a real testbench's cache,
// kept outside the repository). No single allocation of a decode may exceed 1 MiB beyond what the input's
// bytes can back (a counting allocator).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/thread.h"
#include "vhdl-sema/analysis_cache.h"
#include "vhdl-sema/db_fields.h"

namespace {

size_t g_largest = 0;  // the largest allocation since it was last cleared
bool g_counting = false;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "vexa_cache_fuzzer: %s\n", what);
    std::abort();
}

constexpr size_t kStackSize = size_t(256) << 20;

std::string_view fingerprint_of(std::string_view bytes) {
    vexa::sema::CacheReader head(bytes);
    std::string_view f = head.bytes();
    return head.failed() ? std::string_view("?") : f;
}

// Decodes; a design must dump and survive a second round.
bool decode_one(const std::string& bytes) {
    using namespace vexa::sema;
    g_largest = 0;
    g_counting = true;
    auto loaded = decode_analysis(bytes, fingerprint_of(bytes));
    g_counting = false;
    if (g_largest > kMaxReservationBytes + 16 * bytes.size()) fail("a reservation beyond what the input backs");
    if (!loaded) return false;
    (void)dump_db(loaded->design->db);
    std::string again = encode_analysis(*loaded->design, loaded->shown, fingerprint_of(bytes));
    if (!decode_analysis(again, fingerprint_of(bytes))) fail("a decoded design does not decode again");
    return true;
}

void sweep(const std::string& seed) {
    using namespace vexa::sema;
    if (!decode_one(seed)) fail("the seed does not decode");
    const size_t step = seed.size() / 300 + 1;
    for (size_t cut = 0; cut < seed.size(); cut += step)
        if (decode_one(with_fresh_checksum(seed.substr(0, cut)))) fail("a truncated file decodes");
    for (size_t at = 0; at < seed.size(); at += step) {
        std::string flipped = seed;
        flipped[at] ^= static_cast<char>(1u << (at % 8));
        if (at >= 20 && decode_one(flipped)) fail("a flipped bit passes the checksum");
        decode_one(with_fresh_checksum(flipped));
    }
    const std::string huge = "\x80\x80\x80\x80\x80\x20";  // 2^40
    for (size_t at = 30; at < seed.size(); at += step)
        decode_one(with_fresh_checksum(seed.substr(0, at) + huge + seed.substr(at + 1)));
}

}  // namespace

void* operator new(size_t size) {
    if (g_counting && size > g_largest) g_largest = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (g_counting && size > g_largest) g_largest = size;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto thread = vexa::platform::spawn_thread("cache-fuzz", kStackSize, [&] {
        if (input.size() >= 2 && input[0] == 'v') {
            using namespace vexa::sema;
            Design design = new_design(VhdlVersion::Vhdl2008);
            design.db.psl_comments = input[1] == 1;
            add_source_file(design, "work", "seed.vhd", input.substr(2), false,
                            VhdlVersion::Vhdl2008);
            std::vector<RecordedDiagnostic> shown;
            for (const RecordedDiagnostic& d : design.diagnostics)
                if (d.diagnostic.level == vexa::syntax::DiagLevel::Warning) shown.push_back(d);
            sweep(encode_analysis(design, shown, "fuzz"));
        } else if (!input.empty() && input[0] == 's') {
            sweep(input.substr(1));
        } else {
            decode_one(input);
            decode_one(vexa::sema::with_fresh_checksum(input));
        }
    });
    if (!thread) fail("cannot start the decoding thread");
    if (auto joined = thread->join(); !joined) fail(joined.error().message.c_str());
    return 0;
}
