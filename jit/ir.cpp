/*
 * Names, hashes and prints the JIT's blocks. An instruction or terminator type describes itself
 * once, in a `visit_fields` overload that hands its fields to a visitor in a fixed order. `Hasher`
 * feeds them into a running hash and `Printer` writes them as text, so a field left out of an
 * overload is missing from both. `hash_variant` and `format_variant` pick the overload through
 * `std::visit`, and the public functions at the end walk blocks with them.
 */
#include "jit/ir.h"

#include <fmt/format.h>

namespace vexa::jit {

namespace {

// Indexed by the position of the alternative in the `JitInst` variant, so the order here must
// follow the variant's. The array takes its length from the list, so the compiler does not notice
// a name missing or out of place.
constexpr const char* kInstNames[] = {"Pos", "Const", "Copy", "Bin", "Select", "Check", "File", "Alloc", "Mark", "Release", "MemMove", "MemFill", "Keep", "FailIf", "Deopt", "Stopping", "DNative", "DArg", "DOut", "DCall", "DResume", "View", "Load8", "Load64", "Area", "Store8", "SigAddr", "SigLoad8", "SigLoad64", "SigEdge", "Now", "Stopped", "Fill8", "Store64", "Pack", "Arg", "IndexCheck", "ConstIndexCheck", "Sync", "Rt"};
// Indexed in the same way by the alternatives of `JitTerm`.
constexpr const char* kTermNames[] = {"Jump", "Branch", "Return", "GiveUp", "Deopted", "Stopped", "Suspend", "BodySuspend"};

// Indexed by the operator's numeric value. Too many names do not compile, but too few would leave
// null pointers at the end.
constexpr const char* kBinNames[kJitBinOpCount] = {
    "Add", "Sub", "Mul", "Div", "Rem", "Mod", "Eq", "Ne", "Lt", "Le",
    "Gt", "Ge", "And", "Or", "Xor", "Neg", "Abs", "WrapAdd", "WrapSub",
};

// `V` is `Hasher` or `Printer`. The order of the calls in an overload is the order in which the
// values enter the hash and appear in the dump, so swapping two lines changes both. A variant
// alternative without an overload fails to compile. `unnamed` serves types shown as a bare value
// in parentheses.
template <class V>
void visit_fields(V& v, const inst::Pos& x) {
    v.unnamed(x.v);
}
template <class V>
void visit_fields(V& v, const inst::Const& x) {
    v.field("dst", x.dst);
    v.field("v", x.v);
}
template <class V>
void visit_fields(V& v, const inst::Copy& x) {
    v.field("dst", x.dst);
    v.field("src", x.src);
}
template <class V>
void visit_fields(V& v, const inst::Bin& x) {
    v.field("op", x.op);
    v.field("dst", x.dst);
    v.field("a", x.a);
    v.field("b", x.b);
}
template <class V>
void visit_fields(V& v, const inst::Select& x) {
    v.field("dst", x.dst);
    v.field("cond", x.cond);
    v.field("a", x.a);
    v.field("b", x.b);
}
template <class V>
void visit_fields(V& v, const inst::Check& x) {
    v.field("v", x.v);
    v.field("lo", x.lo);
    v.field("hi", x.hi);
    v.field("ty", x.ty);
    v.field("located", x.located);
}
template <class V>
void visit_fields(V& v, const inst::File& x) {
    v.unnamed(x.v);
}
template <class V>
void visit_fields(V& v, const inst::Alloc& x) {
    v.field("dst", x.dst);
    v.field("len", x.len);
}
template <class V>
void visit_fields(V& v, const inst::Mark& x) {
    v.field("dst", x.dst);
}
template <class V>
void visit_fields(V& v, const inst::Release& x) {
    v.field("mark", x.mark);
}
template <class V>
void visit_fields(V& v, const inst::MemMove& x) {
    v.field("dst", x.dst);
    v.field("src", x.src);
    v.field("len", x.len);
}
template <class V>
void visit_fields(V& v, const inst::MemFill& x) {
    v.field("dst", x.dst);
    v.field("len", x.len);
    v.field("src", x.src);
}
template <class V>
void visit_fields(V& v, const inst::Keep& x) {
    v.field("ptr", x.ptr);
    v.field("len", x.len);
    v.field("mark", x.mark);
}
template <class V>
void visit_fields(V& v, const inst::FailIf& x) {
    v.field("cond", x.cond);
    v.field("op", x.op);
    v.field("args", x.args);
}
template <class V>
void visit_fields(V& v, const inst::Deopt& x) {
    v.field("op", x.op);
    v.field("statics", x.statics);
    v.field("stop", x.stop);
    v.field("env", x.env);
}
template <class V>
void visit_fields(V& v, const inst::Stopping& x) {
    v.field("dst", x.dst);
}
template <class V>
void visit_fields(V& v, const inst::DNative& x) {
    v.field("site", x.site);
    v.field("dst", x.dst);
    v.field("words", x.words);
    v.field("ret", x.ret);
    v.field("ok", x.ok);
}
template <class V>
void visit_fields(V& v, const inst::DArg& x) {
    v.field("k", x.k);
    v.field("v", x.v);
}
template <class V>
void visit_fields(V& v, const inst::DOut& x) {
    v.field("k", x.k);
    v.field("dst", x.dst);
}
template <class V>
void visit_fields(V& v, const inst::DCall& x) {
    v.field("site", x.site);
    v.field("slot", x.slot);
    v.field("dst", x.dst);
    v.field("words", x.words);
    v.field("ret", x.ret);
    v.field("file", x.file);
    v.field("pos", x.pos);
    v.field("suspend", x.suspend);
}
template <class V>
void visit_fields(V& v, const inst::DResume& x) {
    v.field("site", x.site);
    v.field("slot", x.slot);
    v.field("dst", x.dst);
    v.field("words", x.words);
    v.field("args", x.args);
    v.field("ret", x.ret);
    v.field("file", x.file);
    v.field("pos", x.pos);
    v.field("suspend", x.suspend);
}
template <class V>
void visit_fields(V& v, const inst::View& x) {
    v.field("var", x.var);
    v.field("ptr", x.ptr);
    v.field("left", x.left);
    v.field("asc", x.asc);
    v.field("len", x.len);
    // The member has a trailing underscore because `mutable` is a keyword; the dump shows the
    // plain word.
    v.field("mutable", x.mutable_);
    v.field("words", x.words);
}
template <class V>
void visit_fields(V& v, const inst::Load8& x) {
    v.field("dst", x.dst);
    v.field("ptr", x.ptr);
    v.field("off", x.off);
}
template <class V>
void visit_fields(V& v, const inst::Load64& x) {
    v.field("dst", x.dst);
    v.field("ptr", x.ptr);
}
template <class V>
void visit_fields(V& v, const inst::Area& x) {
    v.field("dst", x.dst);
    v.field("off", x.off);
}
template <class V>
void visit_fields(V& v, const inst::Store8& x) {
    v.field("ptr", x.ptr);
    v.field("off", x.off);
    v.field("src", x.src);
}
template <class V>
void visit_fields(V& v, const inst::SigAddr& x) {
    v.field("dst", x.dst);
    v.field("k", x.k);
    v.field("len", x.len);
}
template <class V>
void visit_fields(V& v, const inst::SigLoad8& x) {
    v.field("dst", x.dst);
    v.field("k", x.k);
    v.field("off", x.off);
}
template <class V>
void visit_fields(V& v, const inst::SigLoad64& x) {
    v.field("dst", x.dst);
    v.field("k", x.k);
    v.field("off", x.off);
}
template <class V>
void visit_fields(V& v, const inst::SigEdge& x) {
    v.field("dst", x.dst);
    v.field("k", x.k);
    v.field("rising", x.rising);
}
template <class V>
void visit_fields(V& v, const inst::Now& x) {
    v.field("dst", x.dst);
}
template <class V>
void visit_fields(V& v, const inst::Stopped& x) {
    v.field("dst", x.dst);
}
template <class V>
void visit_fields(V& v, const inst::Fill8& x) {
    v.field("ptr", x.ptr);
    v.field("len", x.len);
    v.field("src", x.src);
}
template <class V>
void visit_fields(V& v, const inst::Store64& x) {
    v.field("ptr", x.ptr);
    v.field("src", x.src);
}
template <class V>
void visit_fields(V& v, const inst::Pack& x) {
    v.field("dst", x.dst);
    v.field("ptr", x.ptr);
    v.field("off", x.off);
    v.field("len", x.len);
}
template <class V>
void visit_fields(V& v, const inst::Arg& x) {
    v.field("k", x.k);
    v.field("tag", x.tag);
    v.field("v", x.v);
}
template <class V>
void visit_fields(V& v, const inst::IndexCheck& x) {
    v.field("off", x.off);
    v.field("len", x.len);
    v.field("var", x.var);
    v.field("i", x.i);
}
template <class V>
void visit_fields(V& v, const inst::ConstIndexCheck& x) {
    v.field("off", x.off);
    v.field("len", x.len);
    v.field("k", x.k);
    v.field("i", x.i);
}
template <class V>
void visit_fields(V& v, const inst::Sync& x) {
    v.field("op", x.op);
    v.field("a", x.a);
    v.field("b", x.b);
    v.field("c", x.c);
    v.field("next", x.next);
}
template <class V>
void visit_fields(V& v, const inst::Rt& x) {
    v.field("op", x.op);
    v.field("dst", x.dst);
    v.field("args", x.args);
}
template <class V>
void visit_fields(V& v, const term::Jump& x) {
    v.unnamed(x.to);
}
template <class V>
void visit_fields(V& v, const term::Branch& x) {
    v.field("cond", x.cond);
    v.field("then", x.then);
    v.field("other", x.other);
}
template <class V>
void visit_fields(V& v, const term::Return& x) {
    v.unnamed(x.first);
}
// With no fields to pass on, this type and the next two are told apart in the hash by their
// variant index alone, and print as a bare name. The casts quiet warnings about unused parameters.
template <class V>
void visit_fields(V& v, const term::GiveUp& x) {
    (void)v;
    (void)x;
}
template <class V>
void visit_fields(V& v, const term::Deopted& x) {
    (void)v;
    (void)x;
}
template <class V>
void visit_fields(V& v, const term::Stopped& x) {
    (void)v;
    (void)x;
}
template <class V>
void visit_fields(V& v, const term::Suspend& x) {
    v.field("wait", x.wait);
    v.field("resume", x.resume);
    v.field("statics", x.statics);
}
template <class V>
void visit_fields(V& v, const term::BodySuspend& x) {
    v.field("resume", x.resume);
}

// FNV-1a over the words it is fed.
struct Hasher {
    // Starts from the caller's seed, so one hash can carry on from another.
    uint64_t h;
    // Takes the low byte first by shifting, so the result does not depend on the machine's byte
    // order. A word of 0x0102 feeds 02, 01 and six zero bytes; the zeros count too, since the
    // multiplication still runs. Narrow values are widened to a full word, so the type of a value
    // leaves no trace, only its number and position.
    void word(uint64_t w) {
        for (int i = 0; i < 8; ++i) {
            h ^= (w >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
    void put(uint64_t x) { word(x); }
    void put(int64_t x) { word(static_cast<uint64_t>(x)); }
    void put(uint32_t x) { word(x); }
    void put(uint8_t x) { word(x); }
    void put(bool x) { word(x ? 1 : 0); }
    void put(JitBinOp x) { word(static_cast<uint8_t>(x)); }
    void put(RtOp x) { word(static_cast<uint8_t>(x)); }
    // The kind goes in as well as the number, so variable 3 and immediate 3 hash differently.
    void put(const JitOperand& x) {
        word(static_cast<uint8_t>(x.kind));
        word(static_cast<uint64_t>(x.v));
    }
    template <class T>
    void put(const std::optional<T>& x) {
        // The leading flag separates an absent value from a zero: absent feeds 0, while a present
        // 0 feeds 1 and then 0.
        word(x.has_value() ? 1 : 0);
        if (x) put(*x);
    }
    template <class T, size_t N>
    void put(const std::array<T, N>& x) {
        // No length word is needed, as the size is fixed by the type.
        for (const T& e : x) put(e);
    }
    // The name is ignored, so relabelling a field in the dump leaves the hashes as they are.
    template <class T>
    void field(const char*, const T& x) { put(x); }
    template <class T>
    void unnamed(const T& x) { put(x); }
};

// Writes the fields as the dump shows them.
struct Printer {
    // May be null. `format_variant` fills the struct by position, so `namer` and `out` must stay
    // the first two members, in this order.
    const OpNamer namer;
    std::string out;
    int fields = 0;
    bool tuple = false;
    void put(uint32_t x) { fmt::format_to(std::back_inserter(out), "{}", x); }
    void put(int64_t x) { fmt::format_to(std::back_inserter(out), "{}", x); }
    // fmt prints an unsigned 8-bit value as a number, not as a character.
    void put(uint8_t x) { fmt::format_to(std::back_inserter(out), "{}", x); }
    void put(bool x) { out += x ? "true" : "false"; }
    void put(JitBinOp x) { out += bin_op_name(x); }
    void put(RtOp x) {
        // Falls back to the number when there is no namer, or when it returns null or an empty
        // string for this operation.
        const char* n = namer ? namer(static_cast<uint8_t>(x)) : nullptr;
        if (n && *n) out += n;
        else put(static_cast<uint8_t>(x));
    }
    void put(const JitOperand& x) {
        // Whatever is not a variable is shown as an immediate.
        out += x.kind == JitOperand::Kind::Var ? "Var(" : "Imm(";
        put(x.v);
        out += ')';
    }
    template <class T>
    void put(const std::optional<T>& x) {
        if (!x) {
            out += "None";
            return;
        }
        out += "Some(";
        put(*x);
        out += ')';
    }
    template <class T, size_t N>
    void put(const std::array<T, N>& x) {
        out += '[';
        for (size_t i = 0; i < N; ++i) {
            if (i) out += ", ";
            put(x[i]);
        }
        out += ']';
    }
    template <class T>
    void field(const char* name, const T& x) {
        // The first field opens the brace and later ones add a comma, as in "Copy { dst: …, src: …
        // }". The count also tells `finish` whether there is a brace to close.
        out += fields++ == 0 ? " { " : ", ";
        out += name;
        out += ": ";
        put(x);
    }
    template <class T>
    void unnamed(const T& x) {
        tuple = true;
        out += '(';
        put(x);
        out += ')';
    }
    void finish() {
        // Types without named fields opened no brace, so they end as a bare name or with the
        // parenthesis `unnamed` wrote.
        if (fields) out += " }";
    }
};

template <class Var>
void hash_variant(Hasher& h, const Var& v) {
    // The index goes first because several alternatives have identical fields: `Mark`, `Now` and
    // `Stopped` each list just `dst` and would otherwise collide whenever it is equal.
    h.word(v.index());
    std::visit([&](const auto& x) { visit_fields(h, x); }, v);
}

// `names` must be the table that belongs to this variant and have an entry for each alternative,
// since the index is not checked. The name becomes the start of the output and the fields are
// appended to it.
template <class Var>
std::string format_variant(const Var& v, const char* const* names, OpNamer namer) {
    Printer p{namer, names[v.index()]};
    std::visit([&](const auto& x) { visit_fields(p, x); }, v);
    p.finish();
    return p.out;
}

}  // namespace

const char* bin_op_name(JitBinOp op) {
    const auto k = static_cast<unsigned>(op);
    // A value outside the table gives "?" instead of a read past its end.
    return k < kJitBinOpCount ? kBinNames[k] : "?";
}

bool blocks_equal(const std::vector<JitBlock>& a, const std::vector<JitBlock>& b) {
    // Compares in order, by the blocks' own `==`. For equal blocks to hash alike, `hash_blocks`
    // must not feed in anything that this comparison ignores.
    return a == b;
}

std::vector<JitBlock> clone_blocks(const std::vector<JitBlock>& blocks) {
    return blocks;
}

uint64_t hash_blocks(uint64_t seed, const std::vector<JitBlock>& blocks) {
    Hasher h{seed};
    // The counts mark where lists end. Without them, moving an instruction across a block boundary
    // could feed much the same words; with them, blocks of 2 and 1 instructions differ from blocks
    // of 1 and 2 at the first instruction count.
    h.word(blocks.size());
    for (const JitBlock& b : blocks) {
        h.word(b.insts.size());
        for (const JitInst& i : b.insts) hash_variant(h, i);
        hash_variant(h, b.term);
        // Nothing is fed when there is no target. The shift binds before the `|`, so the constant
        // fills the upper half and a target below 2^32 the lower. This keeps a target of 5 from
        // looking like the next block's count of 5 instructions.
        if (b.giveup_to) h.word(0x9e3779b9ull << 32 | *b.giveup_to);
    }
    return h.h;
}

// `namer` may be null; runtime operations then print as numbers.
std::string format_inst(const JitInst& i, OpNamer namer) {
    return format_variant(i, kInstNames, namer);
}

std::string format_term(const JitTerm& t) {
    // No namer is passed, so a runtime operation in a terminator would print as its number.
    return format_variant(t, kTermNames, nullptr);
}

// Blocks are numbered by their position in the vector. For unit "u" the first starts with "[jit] u
// block 0:", followed by its instructions indented by four spaces, the terminator after "->" and,
// only if set, the block it gives up to. The heading uses `unit`, not the function's own name, and
// a function without blocks gives an empty string.
std::string dump_func(const JitFunc& f, std::string_view unit, OpNamer namer) {
    std::string out;
    for (size_t k = 0; k < f.blocks.size(); ++k) {
        fmt::format_to(std::back_inserter(out), "[jit] {} block {}:\n", unit, k);
        for (const JitInst& i : f.blocks[k].insts) {
            out += "    ";
            out += format_inst(i, namer);
            out += '\n';
        }
        out += "    -> ";
        out += format_term(f.blocks[k].term);
        out += '\n';
        if (f.blocks[k].giveup_to) fmt::format_to(std::back_inserter(out), "    gives up to {}\n", *f.blocks[k].giveup_to);
    }
    return out;
}

}  // namespace vexa::jit
