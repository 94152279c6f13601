// The code store's parts: the translation's bytes, the entries' size cap, and placing a
// relocatable image without the generator.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "jit/code_image.h"
#include "jit/store.h"

namespace vexa::jit {
namespace {

namespace fs = std::filesystem;

// Order matters here: the tests reach the constant as insts[0] and the call as insts[1] through
// std::get, which throws if the instruction there is of another kind.
JitFunc sample() {
    JitFunc f;
    f.name = "unit";
    JitBlock b;
    b.insts.push_back(inst::Const{1, 42});
    b.insts.push_back(inst::DCall{3, 0x7f00'a000'1000, 2, 4, 1, 0, 7, std::nullopt});
    b.term = term::Return{1};
    f.blocks.push_back(b);
    f.saved_vars = {1, 2};
    f.param_words = 2;
    f.var_count = 4;
    return f;
}

TEST(StoreKey, TheTranslationKeepsEveryFieldButTheName) {
    const JitFunc f = sample();
    JitFunc renamed = f;
    renamed.name = "another instance";
    EXPECT_EQ(translation_bytes(f), translation_bytes(renamed));
    // One change anywhere gives other bytes: a constant, no cell, an optional, a flag.
    std::vector<JitFunc> changed(5, f);
    std::get<inst::Const>(changed[0].blocks[0].insts[0]).v = 43;
    std::get<inst::DCall>(changed[1].blocks[0].insts[1]).slot = 0;
    std::get<inst::DCall>(changed[2].blocks[0].insts[1]).suspend = 0;
    changed[3].frame_backed = true;
    // sample leaves giveup_to at its default, so a 0 set on purpose must be encoded apart from
    // that default.
    changed[4].blocks[0].giveup_to = 0;
    for (const JitFunc& c : changed) {
        ASSERT_TRUE(translation_bytes(c).has_value());
        EXPECT_NE(*translation_bytes(c), *translation_bytes(f));
    }
}

// Uses a in the two DCalls and b in the DResume between them, so a is both the first and the last
// cell met.
JitFunc two_calls(int64_t a, int64_t b) {
    JitFunc f = sample();
    f.blocks[0].insts.push_back(inst::DResume{4, b, 5, 2, 1, 1, 0, 9, 0});
    f.blocks[0].insts.push_back(inst::DCall{5, a, 6, 4, 1, 0, 7, std::nullopt});
    // Replaces the cell that sample put there; otherwise a third, unrelated address would enter
    // the key.
    std::get<inst::DCall>(f.blocks[0].insts[1]).slot = a;
    return f;
}

// The cells of another run lie elsewhere: the key holds their order and the distances of those
// near each other, and a number near a cell keeps the function out of the store.
TEST(StoreKey, CallCellsCountByTheirOrderAndDistances) {
    const int64_t here = 0x7f00'1234'0000, there = 0x5500'9876'0000, far = 0x6600'0000'0000;
    // Three instructions carry a cell but a occurs twice, so a repeated cell is listed once.
    EXPECT_EQ(call_cells(two_calls(here, here + 8)), (std::vector<uint64_t>{uint64_t(here), uint64_t(here + 8)}));
    EXPECT_EQ(translation_bytes(two_calls(here, here + 8)), translation_bytes(two_calls(there, there + 8)));
    EXPECT_NE(translation_bytes(two_calls(here, here + 8)), translation_bytes(two_calls(there, there + 16)));
    // The distance is 8 on both sides, but on the right the cell used first is the higher one,
    // which must give another key.
    EXPECT_NE(translation_bytes(two_calls(here, here + 8)), translation_bytes(two_calls(there + 8, there)));
    // Cells far apart keep no distance: far lies 0x1900'1234'0000 below here on the left and
    // 0x20ff'678a'0000 above there on the right, yet the bytes agree.
    EXPECT_EQ(translation_bytes(two_calls(here, far)), translation_bytes(two_calls(there, far + 0x100000000000)));
    JitFunc close = two_calls(here, here + 8);
    // A constant 64 bytes from a cell may be an address that moves with it. Kept as a plain number
    // it would tie the entry to one run, so no key is given at all.
    std::get<inst::Const>(close.blocks[0].insts[0]).v = here + 64;
    EXPECT_FALSE(translation_bytes(close).has_value());
}

TEST(StoreEntries, PastTheCapTheLeastRecentlyUsedGo) {
    // The process id keeps test processes running side by side out of each other's directory, and
    // remove_all clears what an earlier run with the same id left.
    const fs::path dir = fs::temp_directory_path() / fmt::format("vexa-store-cap-{}", ::getpid());
    fs::remove_all(dir);
    auto store = CodeStore::open(dir.string(), 1, 4000);
    ASSERT_TRUE(store.has_value()) << store.error();
    // Four images take 3600 bytes and five take 4500, so under the cap of 4000 at most four of the
    // six can stay.
    const std::string image(900, 'x');
    std::vector<CodeStore::Key> keys;
    for (int k = 0; k < 6; ++k) {
        JitFunc f = sample();
        // A different constant in each round gives a different key, so no save replaces an earlier
        // entry.
        std::get<inst::Const>(f.blocks[0].insts[0]).v = k;
        keys.push_back(*(*store)->key_of(f));
        ASSERT_TRUE((*store)->save(keys.back(), image));
        if (k == 0) ASSERT_TRUE((*store)->find(keys[0]).has_value());
        // The pauses set the save and the find after it apart in time, so the order of use stays
        // clear even with coarse timestamps.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The first entry is used again after each save: the second is the oldest.
        if (k >= 1) (void)(*store)->find(keys[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE((*store)->counted_bytes(), 4000u);
    // Entry 0 was saved first but used last, so dropping entries by age of saving would fail here.
    // Entry 1 was not looked up after its save and has to go.
    EXPECT_TRUE((*store)->find(keys[0]).has_value());
    EXPECT_TRUE((*store)->find(keys[5]).has_value());
    EXPECT_FALSE((*store)->find(keys[1]).has_value());
    // Another build finds nothing.
    auto other = CodeStore::open(dir.string(), 2, 4000);
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE((*other)->find(*(*other)->key_of(sample())).has_value());
    fs::remove_all(dir);
}

// Only the address is compared; the value is not read.
uint64_t g_answer = 0x1234'5678'9abc'def0;

// lea rax, [rip + data]; ret, and movabs rax, answer; ret.
CodeImage two_functions(bool absolute) {
    CodeImage im;
    ImageBlock code;
    code.prot = kImageRead | kImageExec;
    code.align = 16;
    // The lengths are given because the code holds zero bytes, at which a plain C string would
    // end. The zeros are the field that the fixup fills.
    code.bytes = absolute ? std::string("\x48\xB8\0\0\0\0\0\0\0\0\xC3", 11) : std::string("\x48\x8D\x05\0\0\0\0\xC3", 8);
    code.size = code.bytes.size();
    ImageBlock data;
    data.prot = kImageRead;
    data.align = 8;
    data.bytes = std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    data.size = 8;
    // The order gives the blocks their indices: code is 0 and data is 1, which the Rel32 fixup
    // names as its target.
    im.blocks = {code, data};
    ImageFixup f;
    if (absolute) {
        // The 8-byte immediate follows the two opcode bytes.
        f.offset = 2;
        f.kind = FixupKind::Abs64;
        f.target_kind = FixupTarget::Name;
        im.names = {"answer"};
    } else {
        f.offset = 3;
        f.kind = FixupKind::Rel32;
        f.target = 1;
        // The processor adds the displacement to the address after the instruction, 4 bytes past
        // the field's start. With code at 0x1000 and data at 0x2000 the field at 0x1003 gets
        // 0x2000 - 4 - 0x1003 = 0xff9, and 0x1007 + 0xff9 is 0x2000.
        f.addend = -4;
    }
    im.fixups = {f};
    return im;
}

TEST(CodeImages, APlacedImageRunsWithItsFixupsApplied) {
    // A result of 0 means that the name is unknown, which makes load_image fail, as the last check
    // shows.
    auto resolve = [](std::string_view name) -> uint64_t {
        return name == "answer" ? reinterpret_cast<uint64_t>(&g_answer) : 0;
    };
    for (bool absolute : {false, true}) {
        // Going through the encoded bytes first shows that blocks, names and fixups survive the
        // round trip.
        std::optional<CodeImage> im = decode_image(encode_image(two_functions(absolute)));
        ASSERT_TRUE(im.has_value());
        auto loaded = load_image(*im, resolve);
        ASSERT_TRUE(loaded.has_value()) << loaded.error();
        const auto fn = reinterpret_cast<const uint64_t* (*)()>(loaded->address);
        // The absolute form returns the resolved address itself. The relative one returns a
        // pointer into the data block, whose bytes 11 to 88 read as a little-endian number with 88
        // on top.
        if (absolute)
            EXPECT_EQ(fn(), &g_answer);
        else
            EXPECT_EQ(*fn(), 0x8877665544332211u);
    }
    // A name the program does not have places nothing.
    auto missing = load_image(two_functions(true), [](std::string_view) -> uint64_t { return 0; });
    EXPECT_FALSE(missing.has_value());
}

// movabs rax, cell; ret: the cell's address becomes a fixup naming it; an address made from a
// cell's is refused.
TEST(CodeImages, ACallCellInTheCodeBecomesAFixup) {
    const uint64_t cell = 0x7f00'1234'5678;
    CodeImage im;
    ImageBlock code;
    code.prot = kImageRead | kImageExec;
    code.align = 16;
    code.bytes = std::string("\x48\xB8", 2) + std::string(reinterpret_cast<const char*>(&cell), 8) + "\xC3";
    code.size = code.bytes.size();
    im.blocks = {code};
    // Copied before bind_cells changes im, so that near still holds the bare address and no fixup.
    CodeImage near = im;
    ASSERT_TRUE(bind_cells(im, {cell}));
    ASSERT_EQ(im.fixups.size(), 1u);
    EXPECT_EQ(im.names, std::vector<std::string>{"@cell0"});
    // The cell gets an address that occurs nowhere in the code, so the call can return it only if
    // the fixup replaced the old immediate.
    auto loaded = load_image(im, [](std::string_view n) -> uint64_t { return n == "@cell0" ? uint64_t{0x5500'0000'1000} : 0; });
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(reinterpret_cast<uint64_t (*)()>(loaded->address)(), 0x5500'0000'1000u);
    // The immediate lies 16 bytes below the listed cell: too near to pass for an unrelated number,
    // but not the cell itself, so no name fits it. With no cells listed the same bytes are
    // accepted.
    EXPECT_FALSE(bind_cells(near, {cell + 16}));
    EXPECT_TRUE(bind_cells(near, {}));
}

TEST(CodeImages, EveryShortenedImageIsRefused) {
    const std::string bytes = encode_image(two_functions(false));
    // The lengths start at 0, so empty input is refused as well, and one byte too many is no
    // better than one too few.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(decode_image(std::string_view(bytes).substr(0, n))) << n;
    EXPECT_FALSE(decode_image(bytes + "x"));
    // A fixup past its block's end.
    CodeImage bad = two_functions(false);
    // The code block has 8 bytes and a Rel32 field takes 4, so 4 is the last offset that fits; at
    // 6 the field would end at 10. The refusal is expected from decoding, not from encoding.
    bad.fixups[0].offset = 6;
    EXPECT_FALSE(decode_image(encode_image(bad)));
}

}  // namespace
}  // namespace vexa::jit
