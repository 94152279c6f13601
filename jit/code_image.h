#pragma once
// Machine code in a relocatable form of our own: the blocks the linker placed for one compiled
// function (code, constants, stubs, address cells) with the fixups that tie them together and to
// the runtime's functions by name. The generator writes it after a compile; `load_image` places
// it in fresh pages of any process of the same build without the generator. Private to jit/.

#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::jit {

// Protection bits of a block's pages.
inline constexpr uint8_t kImageRead = 1, kImageWrite = 2, kImageExec = 4;

struct ImageBlock {
    uint8_t prot = kImageRead;
    uint32_t align = 1;         // a power of two
    uint32_t align_offset = 0;  // the address modulo `align`
    uint64_t size = 0;
    bool zero = false;          // zero-filled: no bytes
    std::string bytes;
};

// value = target + addend (Abs), target + addend - place (Rel), place - target + addend (NegRel).
enum class FixupKind : uint8_t { Abs64 = 0, Abs32, Abs32Signed, Rel64, Rel32, NegRel64, NegRel32 };
inline constexpr uint8_t kFixupKinds = 7;

enum class FixupTarget : uint8_t { Block = 0, Name = 1, Absolute = 2 };

struct ImageFixup {
    uint32_t block = 0;
    uint32_t offset = 0;
    FixupKind kind = FixupKind::Abs64;
    FixupTarget target_kind = FixupTarget::Block;
    uint32_t target = 0;  // block index, or name index
    int64_t value = 0;    // offset in the target block, or the absolute address
    int64_t addend = 0;
};

struct CodeImage {
    std::vector<ImageBlock> blocks;
    std::vector<ImageFixup> fixups;
    std::vector<std::string> names;
    uint32_t entry_block = 0;
    uint64_t entry_offset = 0;
    uint64_t code_size = 0;  // bytes of the function's own code, 0 when unknown
};

namespace image_detail {
inline void put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
template <class T>
void put(std::string& out, T v) {
    put(out, &v, sizeof v);
}
inline void put_text(std::string& out, std::string_view s) {
    put<uint64_t>(out, s.size());
    out.append(s);
}
}  // namespace image_detail

// The bytes of an image (little-endian fields in a fixed order).
inline std::string encode_image(const CodeImage& im) {
    using namespace image_detail;
    std::string out;
    put<uint32_t>(out, static_cast<uint32_t>(im.blocks.size()));
    for (const ImageBlock& b : im.blocks) {
        put<uint8_t>(out, b.prot);
        put<uint32_t>(out, b.align);
        put<uint32_t>(out, b.align_offset);
        put<uint64_t>(out, b.size);
        put<uint8_t>(out, b.zero ? 1 : 0);
        if (!b.zero) put_text(out, b.bytes);
    }
    put<uint32_t>(out, static_cast<uint32_t>(im.fixups.size()));
    for (const ImageFixup& f : im.fixups) {
        put<uint32_t>(out, f.block);
        put<uint32_t>(out, f.offset);
        put<uint8_t>(out, static_cast<uint8_t>(f.kind));
        put<uint8_t>(out, static_cast<uint8_t>(f.target_kind));
        put<uint32_t>(out, f.target);
        put<int64_t>(out, f.value);
        put<int64_t>(out, f.addend);
    }
    put<uint32_t>(out, static_cast<uint32_t>(im.names.size()));
    for (const std::string& n : im.names) put_text(out, n);
    put<uint32_t>(out, im.entry_block);
    put<uint64_t>(out, im.entry_offset);
    put<uint64_t>(out, im.code_size);
    return out;
}

// Writes every fixup of `im` into the blocks' bytes at `mem[k]`, block k being at address
// `at[k]` and name n at `named[n]`; false with the reason when a value does not fit its field.
inline bool apply_image_fixups(const CodeImage& im, uint8_t* const* mem, const uint64_t* at, const uint64_t* named,
                               std::string& why) {
    for (const ImageFixup& f : im.fixups) {
        uint64_t target = 0;
        switch (f.target_kind) {
            case FixupTarget::Block: target = at[f.target] + static_cast<uint64_t>(f.value); break;
            case FixupTarget::Name: target = named[f.target]; break;
            case FixupTarget::Absolute: target = static_cast<uint64_t>(f.value); break;
        }
        uint8_t* p = mem[f.block] + f.offset;
        const uint64_t place = at[f.block] + f.offset;
        const auto addend = static_cast<uint64_t>(f.addend);
        uint64_t v = 0;
        switch (f.kind) {
            case FixupKind::Abs64:
            case FixupKind::Abs32:
            case FixupKind::Abs32Signed: v = target + addend; break;
            case FixupKind::Rel64:
            case FixupKind::Rel32: v = target - place + addend; break;
            case FixupKind::NegRel64:
            case FixupKind::NegRel32: v = place - target + addend; break;
        }
        const auto sv = static_cast<int64_t>(v);
        switch (f.kind) {
            case FixupKind::Abs64:
            case FixupKind::Rel64:
            case FixupKind::NegRel64: std::memcpy(p, &v, 8); break;
            case FixupKind::Abs32: {
                if (v > UINT32_MAX) {
                    why = "a 32-bit address does not fit";
                    return false;
                }
                const auto w = static_cast<uint32_t>(v);
                std::memcpy(p, &w, 4);
                break;
            }
            case FixupKind::Abs32Signed:
            case FixupKind::Rel32:
            case FixupKind::NegRel32: {
                if (sv < INT32_MIN || sv > INT32_MAX) {
                    why = "a 32-bit distance does not fit";
                    return false;
                }
                const auto w = static_cast<int32_t>(sv);
                std::memcpy(p, &w, 4);
                break;
            }
        }
    }
    return true;
}

// The image of `bytes`, or none when they are not a whole, consistent image.
std::optional<CodeImage> decode_image(std::string_view bytes);

// Placed code: the entry's address, kept mapped while `owner` lives.
struct LoadedCode {
    uint64_t address = 0;
    uint64_t size = 0;
    std::shared_ptr<const void> owner;
};

// The name a fixup gives the k-th call cell of its function ("@cell" and the number).
inline constexpr std::string_view kCellName = "@cell";

// Turns every 8-byte field of the image's blocks that holds one of `cells` (the call cells of
// its function) into a fixup naming that cell; false when a field still holds an address near
// a cell (code that made an address from a cell's), which no fixup can say.
bool bind_cells(CodeImage& im, const std::vector<uint64_t>& cells);

// A runtime function's address by name, or 0 when there is none.
using SymbolResolver = std::function<uint64_t(std::string_view)>;

// Places `im` in new pages, applies its fixups and protects its pages; the reason when a name
// is unknown or a fixup does not fit.
std::expected<LoadedCode, std::string> load_image(const CodeImage& im, const SymbolResolver& resolve);

}  // namespace vexa::jit
