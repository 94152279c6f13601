/*
 * Reads an image back from its encoded bytes and turns an image into runnable code. `decode_image`
 * parses and range-checks, so that `load_image` and `apply_image_fixups` can index blocks and
 * names without checks of their own. `bind_cells` rewrites an image whose bytes hold addresses of
 * call cells into one that refers to them by name, which lets a resolver supply other addresses
 * when the image is placed. `load_image` lays the blocks out, maps writable memory, copies,
 * resolves names, applies the fixups and only then sets the final page protection.
 */
#include "jit/code_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

namespace vexa::jit {

namespace {

// A cursor over the bytes. `at_` never passes the end, so `s_.size() - at_` cannot wrap. A failed
// `get` leaves the cursor where it was, but a failed `text` may already have consumed the length.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    template <class T>
    bool get(T& v) {
        if (s_.size() - at_ < sizeof v) return false;
        // Fields are packed without padding, so a value may start at an odd address; memcpy reads
        // it without an aligned access.
        std::memcpy(&v, s_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool text(std::string& out) {
        uint64_t n = 0;
        // The length is compared with the bytes left rather than added to `at_`, since a huge
        // length could wrap the sum.
        if (!get(n) || n > s_.size() - at_) return false;
        out.assign(s_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool done() const { return at_ == s_.size(); }

private:
    std::string_view s_;
    size_t at_ = 0;
};

// Pages of one placed image.
struct Mapping {
    // Null means nothing to unmap. Otherwise the pages go when the last shared owner does.
    void* base = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (base) ::munmap(base, size);
    }
};

// The smallest value not below `at` whose remainder modulo `align` is `offset`; `offset` must be
// below `align`. With at 10, align 16, offset 4: r is 10, the step is (4 + 16 - 10) % 16 = 10, and
// the result is 20.
uint64_t align_to(uint64_t at, uint64_t align, uint64_t offset) {
    const uint64_t r = at % align;
    return at + ((offset + align - r) % align);
}

}  // namespace

std::optional<CodeImage> decode_image(std::string_view bytes) {
    Reader r(bytes);
    CodeImage im;
    uint32_t n = 0;
    // An entry takes more than one byte, so a count above the input size is corrupt; rejecting it
    // here keeps `resize` from a huge allocation.
    if (!r.get(n) || n > bytes.size()) return std::nullopt;
    im.blocks.resize(n);
    for (ImageBlock& b : im.blocks) {
        uint8_t zero = 0;
        if (!r.get(b.prot) || !r.get(b.align) || !r.get(b.align_offset) || !r.get(b.size) || !r.get(zero))
            return std::nullopt;
        // A mapping starts on a page boundary, so an offset aligned within it gives an aligned
        // address only for alignments that divide the page size; hence the limit of 4096.
        if (b.align == 0 || (b.align & (b.align - 1)) != 0 || b.align > 4096 || b.align_offset >= b.align ||
            zero > 1 || b.size > (uint64_t{1} << 30))
            return std::nullopt;
        b.zero = zero == 1;
        // `load_image` copies `size` bytes out of `bytes`, so the two lengths must agree. A zero
        // block carries no text at all.
        if (!b.zero && (!r.text(b.bytes) || b.bytes.size() != b.size)) return std::nullopt;
    }
    if (!r.get(n) || n > bytes.size()) return std::nullopt;
    im.fixups.resize(n);
    for (ImageFixup& f : im.fixups) {
        uint8_t kind = 0, target = 0;
        if (!r.get(f.block) || !r.get(f.offset) || !r.get(kind) || !r.get(target) || !r.get(f.target) ||
            !r.get(f.value) || !r.get(f.addend))
            return std::nullopt;
        // Checked before the casts, so the switches in `apply_image_fixups` meet only values they
        // have a case for.
        if (kind >= kFixupKinds || target > 2) return std::nullopt;
        f.kind = static_cast<FixupKind>(kind);
        f.target_kind = static_cast<FixupTarget>(target);
    }
    if (!r.get(n) || n > bytes.size()) return std::nullopt;
    im.names.resize(n);
    for (std::string& s : im.names)
        if (!r.text(s)) return std::nullopt;
    if (!r.get(im.entry_block) || !r.get(im.entry_offset) || !r.get(im.code_size) || !r.done()) return std::nullopt;
    // Every index and place within its block.
    if (im.entry_block >= im.blocks.size() || im.entry_offset >= im.blocks[im.entry_block].size) return std::nullopt;
    // A second pass, because the names follow the fixups in the encoding and their count is not
    // known earlier.
    for (const ImageFixup& f : im.fixups) {
        if (f.block >= im.blocks.size()) return std::nullopt;
        const ImageBlock& b = im.blocks[f.block];
        const uint64_t width = f.kind == FixupKind::Abs64 || f.kind == FixupKind::Rel64 || f.kind == FixupKind::NegRel64
                                   ? 8
                                   : 4;
        // The offset is tested against the size first so that the subtraction cannot wrap. In a
        // block of 10 bytes, a 4-byte fixup at offset 7 has 3 bytes left and is refused.
        if (b.zero || f.offset > b.size || b.size - f.offset < width) return std::nullopt;
        // A value equal to the block's size is accepted: it is the address just past the block's
        // end.
        if (f.target_kind == FixupTarget::Block &&
            (f.target >= im.blocks.size() || f.value < 0 || static_cast<uint64_t>(f.value) > im.blocks[f.target].size))
            return std::nullopt;
        if (f.target_kind == FixupTarget::Name && f.target >= im.names.size()) return std::nullopt;
    }
    return im;
}

// On false the image is left half changed: fields matched so far are zeroed but their fixups are
// not added, so the caller must not place it.
bool bind_cells(CodeImage& im, const std::vector<uint64_t>& cells) {
    if (cells.empty()) return true;
    // True when a - b lies from -2^32 up to, but not including, 2^32. Adding 2^32 shifts that
    // range to start at zero, so one unsigned comparison covers both signs.
    auto near = [](uint64_t a, uint64_t b) { return a - b + (uint64_t{1} << 32) < (uint64_t{1} << 33); };
    std::vector<ImageFixup> added;
    for (size_t k = 0; k < im.blocks.size(); ++k) {
        ImageBlock& b = im.blocks[k];
        if (b.zero || b.size < 8) continue;
        // The bytes the fixups write are not the block's own.
        std::vector<bool> fixed(b.size, false);
        for (const ImageFixup& f : im.fixups) {
            if (f.block != k) continue;
            const bool wide = f.kind == FixupKind::Abs64 || f.kind == FixupKind::Rel64 || f.kind == FixupKind::NegRel64;
            for (uint64_t i = f.offset; i < f.offset + (wide ? 8 : 4) && i < b.size; ++i) fixed[i] = true;
        }
        // The window moves a byte at a time, because an address inside an instruction can start at
        // any offset. Only a match skips the full 8 bytes.
        for (uint64_t at = 0; at + 8 <= b.size;) {
            bool own = true;
            for (uint64_t i = at; i < at + 8 && own; ++i) own = !fixed[i];
            if (!own) {
                ++at;
                continue;
            }
            uint64_t v = 0;
            std::memcpy(&v, b.bytes.data() + at, 8);
            size_t cell = cells.size();
            bool close = false;
            for (size_t c = 0; c < cells.size(); ++c) {
                // An exact match is also near, so `close` is looked at only after the match has
                // been handled. If two cells are equal, the later index wins.
                if (v == cells[c]) cell = c;
                close |= near(v, cells[c]);
            }
            if (cell < cells.size()) {
                const std::string name = std::string(kCellName) + std::to_string(cell);
                auto it = std::find(im.names.begin(), im.names.end(), name);
                if (it == im.names.end()) it = im.names.insert(im.names.end(), name);
                ImageFixup f;
                f.block = static_cast<uint32_t>(k);
                f.offset = static_cast<uint32_t>(at);
                f.kind = FixupKind::Abs64;
                f.target_kind = FixupTarget::Name;
                f.target = static_cast<uint32_t>(it - im.names.begin());
                added.push_back(f);
                // The fixup will write all 8 bytes, so this run's address need not stay in the
                // image.
                std::memset(b.bytes.data() + at, 0, 8);
                at += 8;
                continue;
            }
            if (close) return false;
            ++at;
        }
    }
    im.fixups.insert(im.fixups.end(), added.begin(), added.end());
    return true;
}

// Expects indices and offsets in the ranges `decode_image` enforces.
std::expected<LoadedCode, std::string> load_image(const CodeImage& im, const SymbolResolver& resolve) {
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // Code, then read-only data, then writable data, each group from a page of its own.
    const uint8_t groups[3] = {kImageRead | kImageExec, kImageRead, kImageRead | kImageWrite};
    std::vector<uint64_t> at(im.blocks.size(), 0);
    uint64_t group_start[4] = {0, 0, 0, 0};
    uint64_t cursor = 0;
    for (int g = 0; g < 3; ++g) {
        // Protection applies to whole pages, so groups cannot share one. With 4096-byte pages,
        // 5000 bytes of code put the read-only data at 8192.
        cursor = align_to(cursor, page, 0);
        group_start[g] = cursor;
        for (size_t k = 0; k < im.blocks.size(); ++k) {
            const ImageBlock& b = im.blocks[k];
            if (b.prot != groups[g]) continue;
            cursor = align_to(cursor, b.align, b.align_offset);
            at[k] = cursor;
            cursor += b.size;
        }
    }
    // The layout loop passes over a block that fits no group and leaves its offset at 0, where it
    // would overlap other code; it is refused before anything is mapped.
    for (const ImageBlock& b : im.blocks)
        if (b.prot != groups[0] && b.prot != groups[1] && b.prot != groups[2])
            return std::unexpected(fmt::format("a block of protection {} has no place", b.prot));
    const uint64_t total = align_to(cursor, page, 0);
    group_start[3] = total;
    // mmap refuses a length of zero, so an empty layout still takes one page. Anonymous pages
    // start zeroed, which is why zero blocks are not copied below.
    void* base = ::mmap(nullptr, total == 0 ? page : total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return std::unexpected(std::string("no memory for the code"));
    // From here the error returns unmap the pages through this owner.
    auto mapping = std::make_shared<Mapping>();
    mapping->base = base;
    mapping->size = total == 0 ? page : total;
    auto* mem = static_cast<uint8_t*>(base);
    const uint64_t origin = reinterpret_cast<uint64_t>(base);
    for (size_t k = 0; k < im.blocks.size(); ++k)
        if (!im.blocks[k].zero) std::memcpy(mem + at[k], im.blocks[k].bytes.data(), im.blocks[k].size);
    std::vector<uint64_t> named(im.names.size(), 0);
    for (size_t k = 0; k < im.names.size(); ++k) {
        named[k] = resolve(im.names[k]);
        if (named[k] == 0) return std::unexpected(fmt::format("{} is not a runtime function of this program", im.names[k]));
    }
    std::vector<uint8_t*> block_mem(im.blocks.size());
    std::vector<uint64_t> block_at(im.blocks.size());
    for (size_t k = 0; k < im.blocks.size(); ++k) {
        block_mem[k] = mem + at[k];
        block_at[k] = origin + at[k];
    }
    std::string why;
    if (!apply_image_fixups(im, block_mem.data(), block_at.data(), named.data(), why)) return std::unexpected(why);
    // Must follow the fixups: the code and read-only groups lose write access here.
    for (int g = 0; g < 3; ++g) {
        const uint64_t len = group_start[g + 1] - group_start[g];
        if (len == 0) continue;
        int prot = PROT_READ;
        if (groups[g] & kImageWrite) prot |= PROT_WRITE;
        if (groups[g] & kImageExec) prot |= PROT_EXEC;
        if (::mprotect(mem + group_start[g], len, prot) != 0)
            return std::unexpected(std::string("the code's pages cannot be protected"));
    }
    LoadedCode out;
    out.address = origin + at[im.entry_block] + im.entry_offset;
    out.size = im.code_size;
    out.owner = std::move(mapping);
    return out;
}

}  // namespace vexa::jit
