// The machine-code generator: lowers a `JitFunc` into LLVM IR and compiles it with ORC's LLJIT.
// The only file that includes LLVM headers; built into the `vexa_jit_llvm` module that jit/
// loads at the first compile.

#include <llvm/ExecutionEngine/JITLink/JITLink.h>
#include <llvm/ExecutionEngine/JITLink/x86_64.h>
#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/ExecutionEngine/Orc/ObjectLinkingLayer.h>
#include <llvm/ExecutionEngine/Orc/ThreadSafeModule.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/MDBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Transforms/InstCombine/InstCombine.h>
#include <llvm/Transforms/Scalar/EarlyCSE.h>
#include <llvm/Transforms/Scalar/SROA.h>
#include <llvm/Transforms/Scalar/SimplifyCFG.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <array>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "jit/code_image.h"
#include "jit/llvm_api.h"
#include "jit/rt_context.h"

namespace vexa::jit {
namespace {

using namespace llvm;

// The area of a call's argument words (and of the argument pairs of `Arg`).
constexpr size_t kArgAreaBytes = 512;

std::string error_text(Error e) {
    std::string s;
    raw_string_ostream os(s);
    logAllUnhandledErrors(std::move(e), os);
    os.flush();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

struct Generator;

// Records the machine-code size of every function the linker places.
class SizePlugin : public orc::ObjectLinkingLayer::Plugin {
public:
    explicit SizePlugin(Generator& g) : g_(g) {}
    void modifyPassConfig(orc::MaterializationResponsibility&, jitlink::LinkGraph&,
                          jitlink::PassConfiguration& config) override;
    Error notifyFailed(orc::MaterializationResponsibility&) override { return Error::success(); }
    Error notifyRemovingResources(orc::JITDylib&, orc::ResourceKey) override { return Error::success(); }
    void notifyTransferringResources(orc::JITDylib&, orc::ResourceKey, orc::ResourceKey) override {}

private:
    Generator& g_;
};

struct Generator {
    std::unique_ptr<orc::LLJIT> jit;
    RuntimeSymbols symbols;
    // Looked up per lowered call: the named functions, and the table row of each operation
    // number (-1: none, the call goes through `vexa_rt_op`).
    std::unordered_set<std::string_view> named;
    std::array<int32_t, 256> op_rows{};
    std::string opt;
    std::mutex sizes_mutex;
    std::unordered_map<std::string, uint64_t> sizes;
    // With `images` set, each linked function's relocatable image by its symbol, until taken.
    bool images = false;
    std::unordered_map<std::string, std::string> image_of;
    // Images read before the fixups, checked against the linked bytes after them.
    struct Captured {
        std::string symbol;
        CodeImage image;
        std::vector<jitlink::Block*> blocks;
        std::vector<std::string> expected;  // each block's bytes as the image's fixups make them
    };
    std::vector<Captured> captured;
};

// The image of the function `entry` names: the blocks it reaches through its fixups, read
// before the linker's last passes rewrite any instruction; none when an edge is of a kind the
// image has no fixup for.
std::optional<CodeImage> image_from(jitlink::Symbol& entry, std::vector<jitlink::Block*>& blocks) {
    namespace x64 = jitlink::x86_64;
    CodeImage im;
    std::vector<jitlink::Block*> order{&entry.getBlock()};
    std::unordered_map<jitlink::Block*, uint32_t> index{{&entry.getBlock(), 0}};
    std::unordered_map<std::string, uint32_t> name_index;
    for (size_t k = 0; k < order.size(); ++k) {
        jitlink::Block& b = *order[k];
        const jitlink::Section& sec = b.getSection();
        if (sec.getMemLifetime() == orc::MemLifetime::NoAlloc) return std::nullopt;
        for (jitlink::Edge& e : b.edges()) {
            if (e.getKind() < jitlink::Edge::FirstRelocation) continue;
            ImageFixup f;
            f.block = static_cast<uint32_t>(k);
            f.offset = static_cast<uint32_t>(e.getOffset());
            f.addend = e.getAddend();
            switch (e.getKind()) {
                case x64::Pointer64: f.kind = FixupKind::Abs64; break;
                case x64::Pointer32: f.kind = FixupKind::Abs32; break;
                case x64::Pointer32Signed: f.kind = FixupKind::Abs32Signed; break;
                case x64::Delta64: f.kind = FixupKind::Rel64; break;
                case x64::Delta32: f.kind = FixupKind::Rel32; break;
                case x64::NegDelta64: f.kind = FixupKind::NegRel64; break;
                case x64::NegDelta32: f.kind = FixupKind::NegRel32; break;
                case x64::PCRel32:
                case x64::BranchPCRel32:
                case x64::BranchPCRel32ToPtrJumpStub:
                case x64::BranchPCRel32ToPtrJumpStubBypassable:
                case x64::PCRel32GOTLoadRelaxable:
                case x64::PCRel32GOTLoadREXRelaxable:
                    f.kind = FixupKind::Rel32;
                    f.addend -= 4;
                    break;
                default: return std::nullopt;
            }
            jitlink::Symbol& t = e.getTarget();
            if (t.isDefined()) {
                jitlink::Block* tb = &t.getBlock();
                auto [it, fresh] = index.try_emplace(tb, static_cast<uint32_t>(order.size()));
                if (fresh) order.push_back(tb);
                f.target_kind = FixupTarget::Block;
                f.target = it->second;
                f.value = static_cast<int64_t>(t.getOffset());
            } else if (t.isAbsolute()) {
                f.target_kind = FixupTarget::Absolute;
                f.value = static_cast<int64_t>(t.getAddress().getValue());
            } else {
                if (!t.hasName()) return std::nullopt;
                auto [it, fresh] = name_index.try_emplace(t.getName().str(), static_cast<uint32_t>(im.names.size()));
                if (fresh) im.names.push_back(t.getName().str());
                f.target_kind = FixupTarget::Name;
                f.target = it->second;
            }
            im.fixups.push_back(f);
        }
    }
    for (jitlink::Block* b : order) {
        ImageBlock ib;
        const orc::MemProt prot = b->getSection().getMemProt();
        ib.prot = static_cast<uint8_t>(((prot & orc::MemProt::Read) != orc::MemProt::None ? kImageRead : 0) |
                                       ((prot & orc::MemProt::Write) != orc::MemProt::None ? kImageWrite : 0) |
                                       ((prot & orc::MemProt::Exec) != orc::MemProt::None ? kImageExec : 0));
        ib.align = static_cast<uint32_t>(b->getAlignment());
        ib.align_offset = static_cast<uint32_t>(b->getAlignmentOffset());
        ib.size = b->getSize();
        ib.zero = b->isZeroFill();
        if (!ib.zero) ib.bytes.assign(b->getContent().data(), b->getContent().size());
        im.blocks.push_back(std::move(ib));
    }
    im.entry_offset = entry.getOffset();
    im.code_size = entry.getSize();
    blocks = std::move(order);
    return im;
}

// The bytes the image's fixups give its blocks at the addresses the linker chose; none when the
// image names a target the graph does not resolve.
std::optional<std::vector<std::string>> expected_bytes(const CodeImage& im, const std::vector<jitlink::Block*>& blocks,
                                                       jitlink::LinkGraph& graph) {
    std::vector<std::string> out(blocks.size());
    std::vector<uint8_t*> mem(blocks.size());
    std::vector<uint64_t> at(blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        out[k] = im.blocks[k].zero ? std::string() : im.blocks[k].bytes;
        mem[k] = reinterpret_cast<uint8_t*>(out[k].data());
        at[k] = blocks[k]->getAddress().getValue();
    }
    std::vector<uint64_t> named(im.names.size(), 0);
    for (jitlink::Symbol* s : graph.external_symbols())
        for (size_t n = 0; n < im.names.size(); ++n)
            if (s->hasName() && s->getName() == im.names[n]) named[n] = s->getAddress().getValue();
    for (uint64_t a : named)
        if (a == 0) return std::nullopt;
    std::string why;
    if (!apply_image_fixups(im, mem.data(), at.data(), named.data(), why)) return std::nullopt;
    return out;
}

void SizePlugin::modifyPassConfig(orc::MaterializationResponsibility&, jitlink::LinkGraph&,
                                  jitlink::PassConfiguration& config) {
    if (g_.images) {
        config.PreFixupPasses.insert(config.PreFixupPasses.begin(), [this](jitlink::LinkGraph& graph) -> Error {
            std::lock_guard lock(g_.sizes_mutex);
            for (jitlink::Symbol* s : graph.defined_symbols()) {
                if (!s->hasName() || !s->isCallable() || !s->getName().starts_with("vhdl")) continue;
                Generator::Captured c;
                std::optional<CodeImage> im = image_from(*s, c.blocks);
                if (!im) continue;
                std::optional<std::vector<std::string>> expected = expected_bytes(*im, c.blocks, graph);
                if (!expected) continue;
                c.symbol = s->getName().str();
                c.image = std::move(*im);
                c.expected = std::move(*expected);
                g_.captured.push_back(std::move(c));
            }
            return Error::success();
        });
        // An image is kept only when its fixups give exactly the bytes the linker wrote.
        config.PostFixupPasses.push_back([this](jitlink::LinkGraph&) -> Error {
            std::lock_guard lock(g_.sizes_mutex);
            for (Generator::Captured& c : g_.captured) {
                bool same = true;
                for (size_t k = 0; k < c.blocks.size() && same; ++k) {
                    const jitlink::Block& b = *c.blocks[k];
                    if (b.isZeroFill()) continue;
                    const ArrayRef<char> now = b.getContent();
                    same = now.size() == c.expected[k].size() &&
                           std::equal(now.begin(), now.end(), c.expected[k].begin());
                }
                if (same) g_.image_of[c.symbol] = encode_image(c.image);
            }
            g_.captured.clear();
            return Error::success();
        });
    }
    config.PostFixupPasses.push_back([this](jitlink::LinkGraph& graph) -> Error {
        std::lock_guard lock(g_.sizes_mutex);
        for (jitlink::Symbol* s : graph.defined_symbols())
            if (s->hasName() && s->isCallable()) g_.sizes[s->getName().str()] = s->getSize();
        return Error::success();
    });
}

// Module names that end so are made machine code by the quick code generator.
constexpr std::string_view kQuickSuffix = ".quick";

// Machine code of a module by one of two target machines: the optimising one, or the quick one
// (no optimisation in instruction selection and register allocation) for modules named so.
class TwoLevelCompiler : public orc::IRCompileLayer::IRCompiler {
public:
    TwoLevelCompiler(std::unique_ptr<TargetMachine> full, std::unique_ptr<TargetMachine> quick)
        : IRCompiler(orc::irManglingOptionsFromTargetOptions(full->Options)), full_(std::move(full)),
          quick_(std::move(quick)) {}
    Expected<std::unique_ptr<MemoryBuffer>> operator()(Module& m) override {
        TargetMachine& tm = m.getName().ends_with(kQuickSuffix) ? *quick_ : *full_;
        return orc::SimpleCompiler(tm)(m);
    }

private:
    std::unique_ptr<TargetMachine> full_, quick_;
};

void initialise_llvm() {
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeNativeTarget();
        InitializeNativeTargetAsmPrinter();
    });
}

void* create(const std::string& opt, const RuntimeSymbols& symbols, std::string& error) {
    initialise_llvm();
    auto g = std::make_unique<Generator>();
    g->symbols = symbols;
    g->opt = opt;
    for (const RuntimeSymbol& s : g->symbols.named) g->named.insert(s.name);
    g->op_rows.fill(-1);
    // The first row of an operation serves it, as a search from the start would find.
    for (size_t k = g->symbols.table.size(); k-- > 0;)
        g->op_rows[g->symbols.table[k].op] = static_cast<int32_t>(k);
    auto jtmb = orc::JITTargetMachineBuilder::detectHost();
    if (!jtmb) {
        error = error_text(jtmb.takeError());
        return nullptr;
    }
    jtmb->setCodeGenOptLevel(opt == "none" ? CodeGenOptLevel::None : CodeGenOptLevel::Default);
    Generator* raw = g.get();
    auto built = orc::LLJITBuilder()
                     .setJITTargetMachineBuilder(*jtmb)
                     .setCompileFunctionCreator(
                         [](orc::JITTargetMachineBuilder b)
                             -> Expected<std::unique_ptr<orc::IRCompileLayer::IRCompiler>> {
                             Expected<std::unique_ptr<TargetMachine>> full = b.createTargetMachine();
                             if (!full) return full.takeError();
                             b.setCodeGenOptLevel(CodeGenOptLevel::None);
                             Expected<std::unique_ptr<TargetMachine>> quick = b.createTargetMachine();
                             if (!quick) return quick.takeError();
                             return std::make_unique<TwoLevelCompiler>(std::move(*full), std::move(*quick));
                         })
                     .setNumCompileThreads(0)
                     .setLinkProcessSymbolsByDefault(false)
                     .setPlatformSetUp(orc::setUpInactivePlatform)
                     .setObjectLinkingLayerCreator(
                         [raw](orc::ExecutionSession& es, const Triple&)
                             -> Expected<std::unique_ptr<orc::ObjectLayer>> {
                             auto layer = std::make_unique<orc::ObjectLinkingLayer>(es);
                             layer->addPlugin(std::make_unique<SizePlugin>(*raw));
                             return std::unique_ptr<orc::ObjectLayer>(std::move(layer));
                         })
                     .create();
    if (!built) {
        error = error_text(built.takeError());
        return nullptr;
    }
    g->jit = std::move(*built);
    orc::SymbolMap map;
    auto add = [&](const std::string& name, uint64_t address) {
        map[g->jit->mangleAndIntern(name)] = {orc::ExecutorAddr(address),
                                              JITSymbolFlags::Exported | JITSymbolFlags::Callable};
    };
    for (const RuntimeSymbol& s : symbols.named) add(s.name, s.address);
    for (const RuntimeRow& r : symbols.table) add(r.name, r.address);
    bool has_mem[3] = {false, false, false};
    const char* mem_names[3] = {"memset", "memcpy", "memmove"};
    for (const RuntimeSymbol& s : symbols.named)
        for (int i = 0; i < 3; ++i) has_mem[i] |= s.name == mem_names[i];
    if (!has_mem[0]) add("memset", reinterpret_cast<uint64_t>(&::memset));
    if (!has_mem[1]) add("memcpy", reinterpret_cast<uint64_t>(&::memcpy));
    if (!has_mem[2]) add("memmove", reinterpret_cast<uint64_t>(&::memmove));
    if (Error e = g->jit->getMainJITDylib().define(orc::absoluteSymbols(std::move(map)))) {
        error = error_text(std::move(e));
        return nullptr;
    }
    return g.release();
}

void destroy(void* generator) { delete static_cast<Generator*>(generator); }

// A function the lowering cannot express yet: the compile gives no code.
struct Unsupported {
    std::string what;
};

// The blocks the resume switch enters: the listed entries and the blocks suspended chains
// resume at; without a list, every block (anywhere) or the first `resume_limit`.
std::vector<uint32_t> resume_entries(const JitFunc& f) {
    std::vector<uint32_t> out;
    const auto n = static_cast<uint32_t>(f.blocks.size());
    if (f.entries.empty()) {
        const uint32_t upto = f.resume_anywhere && f.resume_limit == 0 ? n : std::min(n, f.resume_limit);
        for (uint32_t k = 0; k < upto; ++k) out.push_back(k);
        return out;
    }
    for (uint32_t k : f.entries)
        if (k < n) out.push_back(k);
    for (const JitBlock& b : f.blocks)
        if (const auto* s = std::get_if<term::BodySuspend>(&b.term); s && s->resume < n) out.push_back(s->resume);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

class Lowering {
public:
    Lowering(Generator& g, LLVMContext& c, Module& m, const JitFunc& f)
        : g_(g), c_(c), m_(m), f_(f), b_(c), i64_(Type::getInt64Ty(c)), i32_(Type::getInt32Ty(c)),
          i8_(Type::getInt8Ty(c)), ptr_(PointerType::get(c, 0)) {}

    // The function, or the reason it cannot be built.
    std::expected<Function*, std::string> build(const std::string& symbol);

private:
    Value* field_ptr(Value* base, size_t off) { return b_.CreateConstInBoundsGEP1_64(i8_, base, off); }
    // A field of a kernel or runtime record, read or written at any alignment.
    Value* load_at(Type* t, Value* base, size_t off) { return b_.CreateAlignedLoad(t, field_ptr(base, off), MaybeAlign(1)); }
    void store_at(Value* word, Value* base, size_t off) { b_.CreateAlignedStore(word, field_ptr(base, off), MaybeAlign(1)); }
    // Goes on in a new block where `ok` holds, to `other` where it does not.
    void go_on_or(Value* ok, BasicBlock* other, const char* name) {
        BasicBlock* go = new_block(name);
        b_.CreateCondBr(ok, go, other, likely());
        b_.SetInsertPoint(go);
    }
    Value* load64(Value* p) { return b_.CreateLoad(i64_, p); }
    // A REAL variable lives in a double and is seen as its bits.
    Value* var(uint32_t v) {
        check_var(v);
        if (real_vars_[v]) return b_.CreateBitCast(b_.CreateLoad(f64_, vars_[v]), i64_);
        return b_.CreateLoad(i64_, vars_[v]);
    }
    void set(uint32_t v, Value* x) {
        check_var(v);
        b_.CreateStore(real_vars_[v] ? b_.CreateBitCast(x, f64_) : x, vars_[v]);
    }
    void check_var(uint32_t v) {
        if (v >= vars_.size()) throw_unsupported("a variable past var_count");
    }
    [[noreturn]] void throw_unsupported(std::string what) { throw Unsupported{std::move(what)}; }
    Value* operand(const JitOperand& o) {
        return o.kind == JitOperand::Kind::Var ? var(static_cast<uint32_t>(o.v))
                                               : static_cast<Value*>(b_.getInt64(o.v));
    }
    Value* as_word(Value* p) { return b_.CreatePtrToInt(p, i64_); }
    Value* as_ptr(Value* w) { return b_.CreateIntToPtr(w, ptr_); }
    BasicBlock* new_block(const char* name) { return BasicBlock::Create(c_, name, fn_); }

    // A runtime function of the context and `words` word arguments.
    FunctionCallee runtime(const std::string& name, unsigned words) {
        std::vector<Type*> params{ptr_};
        params.insert(params.end(), words, i64_);
        return m_.getOrInsertFunction(name, FunctionType::get(i64_, params, false));
    }
    bool has_named(std::string_view name) const { return g_.named.contains(name); }
    Value* call_named(const char* name, std::vector<Value*> words) {
        if (!has_named(name)) throw_unsupported(std::string("no runtime function ") + name);
        std::vector<Value*> args{ctx_};
        args.insert(args.end(), words.begin(), words.end());
        store_pending_position();
        return b_.CreateCall(runtime(name, static_cast<unsigned>(words.size())), args);
    }
    // A runtime operation: its own function when the table has one, else `vexa_rt_op`.
    Value* call_op(uint8_t op, std::array<Value*, 6> w) {
        if (const int32_t row = g_.op_rows[op]; row >= 0) {
            std::vector<Value*> args{ctx_};
            args.insert(args.end(), w.begin(), w.end());
            store_pending_position();
            return b_.CreateCall(runtime(g_.symbols.table[static_cast<size_t>(row)].name, 6), args);
        }
        return call_named("vexa_rt_op", {b_.getInt64(op), w[0], w[1], w[2], w[3], w[4], w[5]});
    }
    Value* zero() { return b_.getInt64(0); }
    void bail_check() {
        Value* bail = b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kBailOut));
        BasicBlock* go = new_block("go");
        b_.CreateCondBr(b_.CreateICmpNE(bail, b_.getInt8(0)), giveup_placed(), go, unlikely());
        b_.SetInsertPoint(go);
    }
    // The position of the last `Pos` is stored only where something can read it: before a call
    // or an exit of the function, and on the cold paths that give up or fail.
    void flush_position() {
        if (pending_position_) b_.CreateStore(b_.getInt32(*std::exchange(pending_position_, std::nullopt)),
                                              field_ptr(ctx_, rt_offset::kPosition));
    }
    void store_pending_position() {
        if (pending_position_) b_.CreateStore(b_.getInt32(*pending_position_), field_ptr(ctx_, rt_offset::kPosition));
    }
    // The give-up block, behind a store of the pending position when there is one.
    BasicBlock* giveup_placed() {
        if (!pending_position_) return giveup_;
        const auto at = b_.saveIP();
        BasicBlock* placed = new_block("giveup_at");
        b_.SetInsertPoint(placed);
        store_pending_position();
        b_.CreateBr(giveup_);
        b_.restoreIP(at);
        return placed;
    }
    // Whether block `k` sets its own position before anything can read one (through blocks that
    // only jump on).
    bool sets_position_first(uint32_t k) const {
        for (int hops = 0; hops < 4 && k < f_.blocks.size(); ++hops) {
            const JitBlock& b = f_.blocks[k];
            if (!b.insts.empty()) return std::holds_alternative<inst::Pos>(b.insts.front());
            const auto* j = std::get_if<term::Jump>(&b.term);
            if (!j) return false;
            k = j->to;
        }
        return false;
    }
    MDNode* unlikely() { return MDBuilder(c_).createBranchWeights(1, 2000); }
    MDNode* likely() { return MDBuilder(c_).createBranchWeights(2000, 1); }
    // Continues on `ok`; the failure path calls the operation and gives up.
    void fail_unless(Value* ok, uint8_t op, std::array<Value*, 6> w) {
        BasicBlock* fail = new_block("fail");
        BasicBlock* go = new_block("go");
        b_.CreateCondBr(ok, go, fail, likely());
        b_.SetInsertPoint(fail);
        call_op(op, w);
        b_.CreateBr(giveup_);
        b_.SetInsertPoint(go);
    }
    void give_up_unless(Value* ok) {
        BasicBlock* go = new_block("go");
        b_.CreateCondBr(ok, go, giveup_placed(), likely());
        b_.SetInsertPoint(go);
    }
    void store_saved(Value* base) {
        for (size_t k = 0; k < f_.saved_vars.size(); ++k)
            b_.CreateStore(var(f_.saved_vars[k]), field_ptr(base, 8 * k));
    }
    void load_saved(Value* base) {
        for (size_t k = 0; k < f_.saved_vars.size(); ++k) set(f_.saved_vars[k], load64(field_ptr(base, 8 * k)));
    }
    Value* save_base() { return f_.frame_backed ? frame_ : save_area_; }
    BasicBlock* block(uint32_t k) {
        if (k >= blocks_.size()) throw_unsupported("a jump to a missing block");
        return blocks_[k];
    }
    Value* arena() { return b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kArena)); }
    Value* sig_entry(uint32_t k) {
        Value* table = b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kSignalTable));
        return field_ptr(table, static_cast<size_t>(k) * rt_offset::kSigEntrySize);
    }

    void lower(const JitInst& i);
    void lower_bin(const inst::Bin& x);
    // The REAL operations computed inline; false for one the runtime computes.
    bool lower_real(const inst::Rt& x);
    // A one-byte scalar drive at a known delay made inline; false when the operation is none.
    bool lower_drive(const inst::Rt& x);
    bool lower_logic_not(const inst::Rt& x);
    bool lower_logic_map(const inst::Rt& x);
    // A zero-delay drive of a whole window of bytes; false where the code does not name one.
    bool lower_window_drive(const inst::Rt& x);
    bool finish_drive(const inst::Rt& x, const DriveLayout& l, BasicBlock* made, BasicBlock* call, BasicBlock* done);
    // Row `s` of the process's driver table; `go_on` leaves for the runtime's call past the table.
    template <class GoOn>
    Value* driver_row(uint32_t s, GoOn go_on) {
        go_on(b_.CreateICmpULT(b_.getInt32(s), load_at(i32_, ctx_, rt_offset::kDriverCount)));
        return field_ptr(b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kDriverTable)), 16 * static_cast<size_t>(s));
    }
    // The kernel's driver record `id`; `go_on` leaves for the runtime's call past the kernel's list.
    template <class GoOn>
    Value* kernel_driver(Value* k, Value* id, const DriveLayout& l, GoOn go_on) {
        go_on(b_.CreateICmpULT(id, load_at(i32_, k, l.driver_ids)));
        return b_.CreateGEP(i8_, b_.CreateLoad(ptr_, field_ptr(k, l.drivers)),
                            b_.CreateMul(b_.CreateZExt(id, i64_), b_.getInt64(l.driver_size)));
    }
    void lower_later_drive(const DriveLayout& l, Value* v, Value* d, Value* row, BasicBlock* call, BasicBlock* made);
    void lower_term(const JitTerm& t);
    void lower_dcall(const inst::DCall& x);
    void lower_dresume(const inst::DResume& x);

    Generator& g_;
    LLVMContext& c_;
    Module& m_;
    const JitFunc& f_;
    IRBuilder<> b_;
    Type* i64_;
    Type* i32_;
    Type* i8_;
    PointerType* ptr_;
    Function* fn_ = nullptr;
    Value* ctx_ = nullptr;
    Value* frame_ = nullptr;
    Value* result_ = nullptr;
    Value* save_area_ = nullptr;
    Value* scratch_ = nullptr;
    Value* dargs_ = nullptr;
    Value* dresult_ = nullptr;
    std::vector<AllocaInst*> vars_;
    std::vector<uint8_t> real_vars_;  // by variable: it holds REAL words (`real_variables`)
    Type* f64_ = nullptr;
    std::vector<BasicBlock*> blocks_;
    BasicBlock* giveup_ = nullptr;
    // The constant the instruction just lowered gave its variable, and the one before it gave:
    // a drive's delay is known when its `Const` comes just before it in the block.
    std::optional<std::pair<uint32_t, int64_t>> last_const_, before_;
    // The position the last `Pos` set, not stored yet.
    std::optional<uint32_t> pending_position_;
};

// The variables holding REAL words: the results of the REAL operations and the variables they
// are copied into. Kept as doubles, their values stay in floating registers across blocks.
std::vector<uint8_t> real_variables(const JitFunc& f) {
    std::vector<uint8_t> real(f.var_count, 0);
    std::vector<const inst::Copy*> copies;
    for (const JitBlock& b : f.blocks)
        for (const JitInst& i : b.insts) {
            if (const auto* c = std::get_if<inst::Copy>(&i)) copies.push_back(c);
            const auto* x = std::get_if<inst::Rt>(&i);
            const auto op = x ? static_cast<uint8_t>(x->op) : 0;
            if (x && x->dst && *x->dst < f.var_count && (op == rt_op::kRealArith || op == rt_op::kRealOfInt))
                real[*x->dst] = 1;
        }
    for (bool changed = true; changed;) {
        changed = false;
        for (const inst::Copy* c : copies)
            if (c->src < f.var_count && c->dst < f.var_count && real[c->src] && !real[c->dst]) {
                real[c->dst] = 1;
                changed = true;
            }
    }
    return real;
}

bool has_loop(const JitFunc& f);

// Blocks past this many get no native copy: the copy doubles their code.
constexpr size_t kNativeCopyBlocks = 32;

// The blocks the native entry reaches (ascending), when they are few, form no loop and leave
// only by jumps, branches and exits; else none.
std::vector<uint32_t> native_region(const JitFunc& f) {
    const auto n = static_cast<uint32_t>(f.blocks.size());
    if (f.native_entry >= n || f.replay_entry) return {};
    std::vector<uint8_t> seen(n, 0);
    std::vector<uint32_t> out, todo{f.native_entry};
    seen[f.native_entry] = 1;
    while (!todo.empty()) {
        const uint32_t b = todo.back();
        todo.pop_back();
        out.push_back(b);
        if (out.size() > kNativeCopyBlocks) return {};
        const JitBlock& blk = f.blocks[b];
        for (const JitInst& i : blk.insts)
            if (std::holds_alternative<inst::Sync>(i)) return {};
        std::array<uint32_t, 3> next{};
        uint32_t count = 0;
        if (const auto* j = std::get_if<term::Jump>(&blk.term)) next[count++] = j->to;
        else if (const auto* br = std::get_if<term::Branch>(&blk.term)) {
            next[count++] = br->then;
            next[count++] = br->other;
        } else if (std::holds_alternative<term::Suspend>(blk.term) || std::holds_alternative<term::BodySuspend>(blk.term))
            return {};
        if (blk.giveup_to) next[count++] = *blk.giveup_to;
        for (uint32_t k = 0; k < count; ++k) {
            if (next[k] >= n) return {};
            if (!seen[next[k]]) {
                seen[next[k]] = 1;
                todo.push_back(next[k]);
            }
        }
    }
    JitFunc region;
    std::sort(out.begin(), out.end());
    region.blocks.resize(n);
    for (uint32_t k : out) region.blocks[k].term = f.blocks[k].term;
    for (uint32_t k : out) region.blocks[k].giveup_to = f.blocks[k].giveup_to;
    if (has_loop(region)) return {};
    return out;
}

std::expected<Function*, std::string> Lowering::build(const std::string& symbol) {
    FunctionType* type = FunctionType::get(i32_, {ptr_, ptr_, ptr_, i64_}, false);
    fn_ = Function::Create(type, GlobalValue::ExternalLinkage, symbol, m_);
    fn_->addFnAttr("frame-pointer", "all");
    fn_->addFnAttr(Attribute::NoUnwind);
    ctx_ = fn_->getArg(0);
    frame_ = fn_->getArg(1);
    result_ = fn_->getArg(2);
    Value* resume = fn_->getArg(3);

    BasicBlock* entry = new_block("entry");
    b_.SetInsertPoint(entry);
    f64_ = Type::getDoubleTy(c_);
    real_vars_ = real_variables(f_);
    for (uint32_t v = 0; v < f_.var_count; ++v) vars_.push_back(b_.CreateAlloca(real_vars_[v] ? f64_ : i64_));
    auto area = [&](uint64_t bytes) {
        AllocaInst* a = b_.CreateAlloca(ArrayType::get(i8_, bytes));
        a->setAlignment(Align(8));
        return a;
    };
    save_area_ = area(std::max<uint64_t>(8, 8 * f_.saved_vars.size()));
    dargs_ = area(kArgAreaBytes);
    dresult_ = area(32);
    scratch_ = area(std::max<uint32_t>(1, f_.area_size));
    for (size_t k = 0; k < f_.blocks.size(); ++k) blocks_.push_back(new_block("b"));
    giveup_ = new_block("giveup");
    BasicBlock* start = new_block("start");
    BasicBlock* resume_block = new_block("resume");
    const std::vector<uint32_t> native = native_region(f_);
    BasicBlock* native_start = native.empty() ? nullptr : new_block("native");
    if (native_start) {
        BasicBlock* general = new_block("general");
        b_.CreateCondBr(b_.CreateICmpEQ(resume, b_.getInt64(f_.native_entry)), native_start, general);
        b_.SetInsertPoint(general);
    }
    b_.CreateCondBr(b_.CreateICmpSLT(resume, b_.getInt64(0)), start, resume_block);

    try {
        b_.SetInsertPoint(start);
        for (uint32_t v = 0; v < f_.var_count; ++v)
            set(v, v < f_.param_words ? load64(field_ptr(frame_, 8 * v)) : zero());
        b_.CreateBr(block(f_.entry));

        b_.SetInsertPoint(resume_block);
        for (uint32_t v = 0; v < f_.var_count; ++v) set(v, zero());
        load_saved(frame_);
        last_const_.reset();
        if (f_.replay_entry)
            for (const JitInst& i : f_.blocks[f_.entry].insts)
                if (!f_.resume_anywhere || std::holds_alternative<inst::File>(i)) lower(i);
        flush_position();
        const std::vector<uint32_t> entries = resume_entries(f_);
        SwitchInst* sw =
            b_.CreateSwitch(b_.CreateTrunc(resume, i32_), giveup_, static_cast<unsigned>(entries.size()));
        for (uint32_t k : entries) sw->addCase(b_.getInt32(k), blocks_[k]);

        BasicBlock* const function_giveup = giveup_;
        auto lower_block = [&](size_t k) {
            // A block handed over elsewhere gives up there, with the bail flag cleared.
            if (const std::optional<uint32_t> to = f_.blocks[k].giveup_to) {
                giveup_ = new_block("handed");
                b_.SetInsertPoint(giveup_);
                b_.CreateStore(b_.getInt8(0), field_ptr(ctx_, rt_offset::kBailOut));
                b_.CreateBr(block(*to));
            }
            b_.SetInsertPoint(blocks_[k]);
            last_const_.reset();
            pending_position_.reset();
            for (const JitInst& i : f_.blocks[k].insts) lower(i);
            lower_term(f_.blocks[k].term);
            pending_position_.reset();
            giveup_ = function_giveup;
        };
        for (size_t k = 0; k < f_.blocks.size(); ++k) lower_block(k);
        // The native entry's copy: the words as the resume path takes them, then the blocks from
        // the entry on, which nothing else enters.
        if (native_start) {
            b_.SetInsertPoint(native_start);
            for (uint32_t v = 0; v < f_.var_count; ++v) set(v, zero());
            load_saved(frame_);
            const std::vector<BasicBlock*> general = blocks_;
            for (uint32_t k : native) blocks_[k] = new_block("n");
            b_.CreateBr(block(f_.native_entry));
            for (uint32_t k : native) lower_block(k);
            blocks_ = general;
        }
        // Giving up leaves the saved words where the caller reads them.
        b_.SetInsertPoint(giveup_);
        if (f_.giveup_op != 0) call_op(f_.giveup_op, {var(f_.giveup_var), zero(), zero(), zero(), zero(), zero()});
        if (f_.frame_backed) store_saved(frame_);
        if (f_.chain_leave) {
            store_saved(save_area_);
            call_named("vexa_rt_chain_leave", {as_word(save_area_), b_.getInt64(static_cast<int64_t>(f_.saved_vars.size()))});
        }
        b_.CreateRet(b_.getInt32(1));
    } catch (const Unsupported& u) {
        fn_->eraseFromParent();
        return std::unexpected(u.what);
    }
    return fn_;
}

void Lowering::lower_bin(const inst::Bin& x) {
    Value* a = var(x.a);
    Value* b = var(x.b);
    const auto code = static_cast<uint8_t>(x.op);
    auto arith_fail = [&](Value* ok) {
        fail_unless(ok, rt_op::kArithError, {b_.getInt64(code), a, b, zero(), zero(), zero()});
    };
    auto overflow = [&](Intrinsic::ID id) {
        Value* r = b_.CreateBinaryIntrinsic(id, a, b);
        arith_fail(b_.CreateNot(b_.CreateExtractValue(r, 1)));
        return b_.CreateExtractValue(r, 0);
    };
    Value* out = nullptr;
    Value* min = b_.getInt64(INT64_MIN);
    switch (x.op) {
        case JitBinOp::Add: out = overflow(Intrinsic::sadd_with_overflow); break;
        case JitBinOp::Sub: out = overflow(Intrinsic::ssub_with_overflow); break;
        case JitBinOp::Mul: out = overflow(Intrinsic::smul_with_overflow); break;
        case JitBinOp::Div:
        case JitBinOp::Rem:
        case JitBinOp::Mod: {
            Value* bad = b_.CreateOr(b_.CreateICmpEQ(b, zero()),
                                     b_.CreateAnd(b_.CreateICmpEQ(a, min), b_.CreateICmpEQ(b, b_.getInt64(-1))));
            arith_fail(b_.CreateNot(bad));
            if (x.op == JitBinOp::Div) {
                out = b_.CreateSDiv(a, b);
            } else {
                Value* r = b_.CreateSRem(a, b);
                out = r;
                if (x.op == JitBinOp::Mod) {
                    Value* fix = b_.CreateAnd(b_.CreateICmpNE(r, zero()),
                                              b_.CreateICmpSLT(b_.CreateXor(r, b), zero()));
                    out = b_.CreateSelect(fix, b_.CreateAdd(r, b), r);
                }
            }
            break;
        }
        case JitBinOp::Eq: out = b_.CreateZExt(b_.CreateICmpEQ(a, b), i64_); break;
        case JitBinOp::Ne: out = b_.CreateZExt(b_.CreateICmpNE(a, b), i64_); break;
        case JitBinOp::Lt: out = b_.CreateZExt(b_.CreateICmpSLT(a, b), i64_); break;
        case JitBinOp::Le: out = b_.CreateZExt(b_.CreateICmpSLE(a, b), i64_); break;
        case JitBinOp::Gt: out = b_.CreateZExt(b_.CreateICmpSGT(a, b), i64_); break;
        case JitBinOp::Ge: out = b_.CreateZExt(b_.CreateICmpSGE(a, b), i64_); break;
        case JitBinOp::And: out = b_.CreateAnd(a, b); break;
        case JitBinOp::Or: out = b_.CreateOr(a, b); break;
        case JitBinOp::Xor: out = b_.CreateXor(a, b); break;
        case JitBinOp::Neg:
        case JitBinOp::Abs: {
            arith_fail(b_.CreateICmpNE(b, min));
            Value* neg = b_.CreateSub(zero(), b);
            out = x.op == JitBinOp::Neg ? neg : b_.CreateSelect(b_.CreateICmpSLT(b, zero()), neg, b);
            break;
        }
        case JitBinOp::WrapAdd: out = b_.CreateAdd(a, b); break;
        case JitBinOp::WrapSub: out = b_.CreateSub(a, b); break;
    }
    if (!out) throw_unsupported("an unknown operator");
    set(x.dst, out);
}

// A drive of a one-byte or integer scalar by the process's own driver at a delay known here: at
// zero delay the kernel's inline path for the only driver of its signal without extras (the
// pending value and the active list, or an unchanged value kept for the next delta), after a
// delay the held transaction of `lower_later_drive`. Anything else, or a list without room,
// calls the runtime's function, which makes every check again. Byte arrays call it too, but for
// the whole windows that the translator names (`lower_window_drive`).
bool Lowering::lower_drive(const inst::Rt& x) {
    if (!g_.symbols.drives) return false;
    const DriveLayout& l = *g_.symbols.drives;
    const auto op = static_cast<uint8_t>(x.op);
    if (op != l.op || x.args[0].kind != JitOperand::Kind::Imm || x.args[0].v < 0 || x.args[0].v >= INT32_MAX)
        return false;
    // Only a delay known here: the code for one case alone.
    const JitOperand& delay = x.args[2];
    std::optional<int64_t> known;
    if (delay.kind == JitOperand::Kind::Imm)
        known = delay.v;
    else if (before_ && static_cast<int64_t>(before_->first) == delay.v)
        known = before_->second;
    const bool later = known && *known > 0 && has_named("vexa_rt_mark_later");
    if (!known || (*known != 0 && !later)) return false;
    Value* v = operand(x.args[1]);
    Value* d = b_.getInt64(*known);
    BasicBlock* call = new_block("drive_call");
    BasicBlock* made = new_block("drive_made");
    BasicBlock* done = new_block("drive_done");
    auto go_on = [&](Value* ok) { go_on_or(ok, call, "drive_go"); };
    // The row: a driver, one byte, no transport, and a value in its bounds.
    Value* row = driver_row(static_cast<uint32_t>(x.args[0].v), go_on);
    // The two ends: the drive made inline (its effect noted) and the runtime's call.
    auto finish = [&] { return finish_drive(x, l, made, call, done); };
    if (later) {
        lower_later_drive(l, v, d, row, call, made);
        return finish();
    }
    Value* lo = b_.CreateSExt(load_at(i32_, row, 4), i64_);
    Value* hi = b_.CreateSExt(load_at(i32_, row, 8), i64_);
    // The size the code names (word 3: 1 eight bytes, else one) against the row's size byte
    // (0 one byte, 1 eight) and transport flag, read as one half-word.
    const bool eight = x.args[3].kind == JitOperand::Kind::Imm && x.args[3].v == 1;
    go_on(b_.CreateAnd(b_.CreateICmpEQ(load_at(b_.getInt16Ty(), row, 12), b_.getInt16(eight ? 1 : 0)),
                       b_.CreateAnd(b_.CreateICmpSGE(v, lo), b_.CreateICmpSLE(v, hi))));
    Type* scalar = eight ? i64_ : i8_;
    Value* scalar_v = eight ? v : b_.CreateTrunc(v, i8_);
    Value* n = b_.getInt64(eight ? 8 : 1);
    Value* k = b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kKernel));
    go_on(b_.CreateICmpNE(k, ConstantPointerNull::get(ptr_)));
    Value* id = load_at(i32_, row, 0);
    Value* dr = kernel_driver(k, id, l, go_on);
    Value* owner = b_.CreateOr(b_.CreateZExt(load_at(i32_, k, l.current), i64_), b_.CreateShl(n, b_.getInt64(32)));
    go_on(b_.CreateAnd(b_.CreateICmpEQ(load_at(i32_, dr, l.shape), b_.getInt32(l.sole_shape)),
                       b_.CreateICmpEQ(load_at(i64_, dr, l.owner_size), owner)));
    Value* values = b_.CreateLoad(ptr_, field_ptr(k, l.values));
    Value* flags = load_at(i32_, dr, l.flags);
    Value* last = load_at(i64_, dr, l.last_update);
    Value* cycle = load_at(i64_, k, l.cycle);
    Value* next_cycle = b_.CreateAdd(cycle, b_.getInt64(1));
    Value* held_none = b_.getInt64(static_cast<int64_t>(l.never));
    Value* current = b_.CreateGEP(i8_, values, b_.CreateZExt(load_at(i32_, dr, l.value_at), i64_));
    Value* same_value = b_.CreateICmpEQ(load_at(scalar, current, 0), scalar_v);
    // Appends a word pair (or a word) to a vector whose storage has room; else the call.
    auto append = [&](size_t vec, std::vector<Value*> words) {
        Value* end = b_.CreateLoad(ptr_, field_ptr(k, vec + 8));
        go_on(b_.CreateICmpNE(end, b_.CreateLoad(ptr_, field_ptr(k, vec + 16))));
        for (size_t w = 0; w < words.size(); ++w) store_at(words[w], end, 4 * w);
        b_.CreateStore(field_ptr(end, 4 * words.size()), field_ptr(k, vec + 8));
    };
    BasicBlock* same = new_block("drive_same");
    BasicBlock* differ = new_block("drive_differ");
    b_.CreateCondBr(same_value, same, differ);

    // The value it has: kept for the next delta unless this cycle updated the driver.
    b_.SetInsertPoint(same);
    go_on(b_.CreateAnd(b_.CreateICmpNE(load_at(i8_, k, l.listing), b_.getInt8(0)),
                       b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(l.kept_mask)), b_.getInt32(0))));
    Value* since = b_.CreateSub(last, cycle);
    BasicBlock* keep = new_block("drive_keep");
    b_.CreateCondBr(b_.CreateICmpEQ(since, b_.getInt64(1)), made, keep);
    b_.SetInsertPoint(keep);
    go_on(b_.CreateICmpNE(since, zero()));
    append(l.unchanged, {load_at(i32_, dr, l.signal), id});
    store_at(next_cycle, dr, l.last_update);
    store_at(held_none, dr, l.held);
    b_.CreateBr(made);

    // Another value: pending, and the driver listed once.
    b_.SetInsertPoint(differ);
    go_on(b_.CreateICmpNE(last, next_cycle));
    BasicBlock* list = new_block("drive_list");
    BasicBlock* write = new_block("drive_write");
    b_.CreateCondBr(b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(l.listed)), b_.getInt32(0)), list, write);
    b_.SetInsertPoint(list);
    append(l.active, {id});
    b_.CreateBr(write);
    b_.SetInsertPoint(write);
    Value* next = b_.CreateGEP(i8_, values, b_.CreateZExt(load_at(i32_, dr, l.next_at), i64_));
    store_at(scalar_v, next, 0);
    store_at(held_none, dr, l.held);
    store_at(b_.CreateOr(flags, b_.getInt32(l.pending)), dr, l.flags);
    // The listed flag's byte, written after the flag word.
    store_at(b_.getInt8(1), dr, l.listed_at);
    b_.CreateBr(made);
    return finish();
}

// A zero-delay drive of bytes over the whole window of the process's own driver, which the
// translator names in the sixth word: with the window alone driven, nothing queued or
// disconnected, no parts pending and no unchanged drive kept, the bytes become the pending value
// whole and the driver is listed once, as the kernel's inline path leaves it. Everything else
// calls the runtime's function.
bool Lowering::lower_window_drive(const inst::Rt& x) {
    if (!g_.symbols.drives) return false;
    const DriveLayout& l = *g_.symbols.drives;
    const auto op = static_cast<uint8_t>(x.op);
    if (l.bytes_op == 0 || op != l.bytes_op || x.args[5].kind != JitOperand::Kind::Imm || x.args[5].v != 1 ||
        x.args[0].kind != JitOperand::Kind::Imm || x.args[0].v < 0 || x.args[0].v >= INT32_MAX ||
        x.args[2].kind != JitOperand::Kind::Imm || x.args[2].v <= 0 || x.args[2].v > 4096)
        return false;
    const JitOperand& delay = x.args[3];
    const bool zero_delay = delay.kind == JitOperand::Kind::Imm
                                ? delay.v == 0
                                : before_ && static_cast<int64_t>(before_->first) == delay.v && before_->second == 0;
    if (!zero_delay) return false;
    const int64_t n = x.args[2].v;
    BasicBlock* call = new_block("wdrive_call");
    BasicBlock* made = new_block("wdrive_made");
    BasicBlock* done = new_block("wdrive_done");
    auto go_on = [&](Value* ok) { go_on_or(ok, call, "wdrive_go"); };
    Value* row = driver_row(static_cast<uint32_t>(x.args[0].v), go_on);
    Value* k = b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kKernel));
    go_on(b_.CreateICmpNE(k, ConstantPointerNull::get(ptr_)));
    Value* id = load_at(i32_, row, 0);
    Value* dr = kernel_driver(k, id, l, go_on);
    // The owner and the window's size as one word, the window's start against the row's.
    Value* owner = b_.CreateOr(b_.CreateZExt(load_at(i32_, k, l.current), i64_), b_.getInt64(n << 32));
    go_on(b_.CreateAnd(b_.CreateICmpEQ(load_at(i64_, dr, l.owner_size), owner),
                       b_.CreateICmpEQ(load_at(i32_, dr, l.window_lo), load_at(i32_, row, 4))));
    // Flag bytes: disconnected, has_next, next_whole, listed.
    Value* flags = load_at(i32_, dr, l.flags);
    Value* part_next = b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(0x00ffff00)), b_.getInt32(0x00000100));
    Value* plain = b_.CreateAnd(
        b_.CreateAnd(b_.CreateICmpEQ(b_.CreateAnd(load_at(i32_, dr, l.shape), b_.getInt32(l.own_parts)), b_.getInt32(0)),
                     b_.CreateICmpEQ(load_at(i32_, dr, l.queue_count), b_.getInt32(0))),
        b_.CreateAnd(b_.CreateAnd(b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(0xff)), b_.getInt32(0)),
                                  b_.CreateNot(part_next)),
                     b_.CreateICmpNE(load_at(i64_, dr, l.last_update),
                                     b_.CreateAdd(load_at(i64_, k, l.cycle), b_.getInt64(1)))));
    go_on(plain);
    BasicBlock* list = new_block("wdrive_list");
    BasicBlock* write = new_block("wdrive_write");
    b_.CreateCondBr(b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(l.listed)), b_.getInt32(0)), list, write);
    // The driver listed: a vector whose storage has room, else the call (nothing written yet).
    b_.SetInsertPoint(list);
    Value* end = b_.CreateLoad(ptr_, field_ptr(k, l.active + 8));
    go_on(b_.CreateICmpNE(end, b_.CreateLoad(ptr_, field_ptr(k, l.active + 16))));
    store_at(id, end, 0);
    b_.CreateStore(field_ptr(end, 4), field_ptr(k, l.active + 8));
    store_at(b_.getInt8(1), dr, l.listed_at);
    b_.CreateBr(write);
    b_.SetInsertPoint(write);
    Value* next = b_.CreateGEP(i8_, b_.CreateLoad(ptr_, field_ptr(k, l.values)), b_.CreateZExt(load_at(i32_, dr, l.next_at), i64_));
    b_.CreateMemCpy(next, MaybeAlign(1), as_ptr(operand(x.args[1])), MaybeAlign(1), b_.getInt64(n));
    store_at(b_.getInt64(static_cast<int64_t>(l.never)), dr, l.held);
    // The flag word with has_next and next_whole set, and listed as the list left it.
    store_at(b_.CreateOr(load_at(i32_, dr, l.flags), b_.getInt32(l.pending)), dr, l.flags);
    b_.CreateBr(made);
    return finish_drive(x, l, made, call, done);
}

// The two ends of an inline drive: made here (its effect noted), or the runtime's call; both go
// on at `done`.
bool Lowering::finish_drive(const inst::Rt& x, const DriveLayout& l, BasicBlock* made, BasicBlock* call,
                            BasicBlock* done) {
    b_.SetInsertPoint(made);
    store_at(b_.getInt8(1), b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kState)), l.effect);
    if (x.dst) set(*x.dst, zero());
    b_.CreateBr(done);
    b_.SetInsertPoint(call);
    std::array<Value*, 6> w{};
    for (int j = 0; j < 6; ++j) w[j] = operand(x.args[j]);
    Value* r = call_op(static_cast<uint8_t>(x.op), w);
    bail_check();
    if (x.dst) set(*x.dst, r);
    b_.CreateBr(done);
    b_.SetInsertPoint(done);
    return true;
}

// A scalar drive after a delay (`d` not 0) that the kernel holds in the driver's next slot: its
// only transaction, due then, and the driver on the timers (`vexa_rt_mark_later`). Goes on to
// `made`, or to `call` for every other case (a negative delay, a queue, a held transaction
// due earlier, a window, another process's driver).
void Lowering::lower_later_drive(const DriveLayout& l, Value* v, Value* d, Value* row, BasicBlock* call,
                                 BasicBlock* made) {
    auto go_on = [&](Value* ok) { go_on_or(ok, call, "later_go"); };
    Value* size = load_at(i8_, row, 12);  // 0 one byte, 1 eight
    Value* eight = b_.CreateICmpEQ(size, b_.getInt8(1));
    go_on(b_.CreateAnd(b_.CreateICmpULE(size, b_.getInt8(1)),
                       b_.CreateAnd(b_.CreateICmpSGE(v, b_.CreateSExt(load_at(i32_, row, 4), i64_)),
                                    b_.CreateICmpSLE(v, b_.CreateSExt(load_at(i32_, row, 8), i64_)))));
    Value* k = b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kKernel));
    Value* now = nullptr;
    go_on(b_.CreateICmpNE(k, ConstantPointerNull::get(ptr_)));
    now = load_at(i64_, k, l.now);
    // A delay above 0 whose due time does not reach the end of time.
    go_on(b_.CreateAnd(b_.CreateICmpSGT(d, zero()), b_.CreateICmpULT(now, b_.CreateSub(b_.getInt64(static_cast<int64_t>(l.never)), d))));
    Value* id = load_at(i32_, row, 0);
    go_on(b_.CreateICmpULT(id, load_at(i32_, k, l.driver_ids)));
    Value* dr = b_.CreateGEP(i8_, b_.CreateLoad(ptr_, field_ptr(k, l.drivers)),
                             b_.CreateMul(b_.CreateZExt(id, i64_), b_.getInt64(l.driver_size)));
    Value* n = b_.CreateSelect(eight, b_.getInt64(8), b_.getInt64(1));
    Value* owner = b_.CreateOr(b_.CreateZExt(load_at(i32_, k, l.current), i64_), b_.CreateShl(n, b_.getInt64(32)));
    Value* flags = load_at(i32_, dr, l.flags);
    Value* cycle = load_at(i64_, k, l.cycle);
    go_on(b_.CreateAnd(
        b_.CreateAnd(b_.CreateICmpEQ(load_at(i64_, dr, l.owner_size), owner),
                     b_.CreateICmpEQ(b_.CreateAnd(flags, b_.getInt32(l.has_next)), b_.getInt32(0))),
        b_.CreateAnd(b_.CreateAnd(b_.CreateICmpEQ(load_at(i32_, dr, l.queue_count), b_.getInt32(0)),
                                  b_.CreateICmpEQ(b_.CreateAnd(load_at(i32_, dr, l.shape), b_.getInt32(l.windowed)), b_.getInt32(0))),
                     b_.CreateICmpNE(load_at(i64_, dr, l.last_update), b_.CreateAdd(cycle, b_.getInt64(1))))));
    Value* due = b_.CreateAdd(now, d);
    // A held transaction due before this one: the kernel's rules decide.
    Value* held = load_at(i64_, dr, l.held);
    go_on(b_.CreateOr(b_.CreateICmpEQ(held, b_.getInt64(static_cast<int64_t>(l.never))), b_.CreateICmpUGE(held, due)));
    Value* next = b_.CreateGEP(i8_, b_.CreateLoad(ptr_, field_ptr(k, l.values)), b_.CreateZExt(load_at(i32_, dr, l.next_at), i64_));
    BasicBlock* word = new_block("later_word");
    BasicBlock* byte = new_block("later_byte");
    BasicBlock* hold = new_block("later_hold");
    b_.CreateCondBr(eight, word, byte);
    b_.SetInsertPoint(word);
    store_at(v, next, 0);
    b_.CreateBr(hold);
    b_.SetInsertPoint(byte);
    store_at(b_.CreateTrunc(v, i8_), next, 0);
    b_.CreateBr(hold);
    b_.SetInsertPoint(hold);
    store_at(due, dr, l.held);
    call_named("vexa_rt_mark_later", {b_.CreateZExt(id, i64_), due});
    b_.CreateBr(made);
}

// `not` of one std_ulogic byte: a lookup in the module's table. A byte the table does not
// cover calls the runtime, which gives up.
bool Lowering::lower_logic_not(const inst::Rt& x) {
    const std::vector<uint8_t>& table = g_.symbols.logic_not;
    if (static_cast<uint8_t>(x.op) != rt_op::kNot8 || table.empty() || x.dst || x.args[2].kind != JitOperand::Kind::Imm ||
        x.args[2].v != 1)
        return false;
    GlobalVariable* g = m_.getNamedGlobal("vexa_logic_not");
    if (!g) {
        Constant* bytes = ConstantDataArray::get(c_, ArrayRef<uint8_t>(table.data(), table.size()));
        g = new GlobalVariable(m_, bytes->getType(), true, GlobalValue::PrivateLinkage, bytes, "vexa_logic_not");
    }
    Value* src = b_.CreateLoad(i8_, as_ptr(operand(x.args[1])));
    BasicBlock* look = new_block("not_look");
    BasicBlock* call = new_block("not_call");
    BasicBlock* done = new_block("not_done");
    b_.CreateCondBr(b_.CreateICmpULT(src, b_.getInt8(static_cast<uint8_t>(table.size()))), look, call, likely());
    b_.SetInsertPoint(look);
    Value* at = b_.CreateInBoundsGEP(g->getValueType(), g, {b_.getInt64(0), b_.CreateZExt(src, i64_)});
    b_.CreateStore(b_.CreateLoad(i8_, at), as_ptr(operand(x.args[0])));
    b_.CreateBr(done);
    b_.SetInsertPoint(call);
    std::array<Value*, 6> w{};
    for (int j = 0; j < 6; ++j) w[j] = operand(x.args[j]);
    call_op(rt_op::kNot8, w);
    bail_check();
    b_.CreateBr(done);
    b_.SetInsertPoint(done);
    return true;
}

// and/or/xor/nand/nor/xnor of two std_ulogic bytes: a lookup in the module's table of the
// operator (above 5: xnor, as the runtime reads it). A byte the table does not cover gives up,
// as the runtime's function would.
bool Lowering::lower_logic_map(const inst::Rt& x) {
    const std::vector<uint8_t>& table = g_.symbols.logic_map;
    if (static_cast<uint8_t>(x.op) != rt_op::kMap8 || table.size() != 6 * 81 || x.dst ||
        x.args[0].kind != JitOperand::Kind::Imm || x.args[0].v < 0 || x.args[4].kind != JitOperand::Kind::Imm ||
        x.args[4].v != 1)
        return false;
    GlobalVariable* g = m_.getNamedGlobal("vexa_logic_map");
    if (!g) {
        Constant* bytes = ConstantDataArray::get(c_, ArrayRef<uint8_t>(table.data(), table.size()));
        g = new GlobalVariable(m_, bytes->getType(), true, GlobalValue::PrivateLinkage, bytes, "vexa_logic_map");
    }
    const int64_t code = std::min<int64_t>(x.args[0].v, 5);
    Value* a = b_.CreateZExt(b_.CreateLoad(i8_, as_ptr(operand(x.args[2]))), i64_);
    Value* b = b_.CreateZExt(b_.CreateLoad(i8_, as_ptr(operand(x.args[3]))), i64_);
    // Gives up as the runtime's bail-out does: the flag set.
    BasicBlock* bad = new_block("map_bad");
    BasicBlock* go = new_block("map_go");
    b_.CreateCondBr(b_.CreateAnd(b_.CreateICmpULT(a, b_.getInt64(9)), b_.CreateICmpULT(b, b_.getInt64(9))), go, bad,
                    likely());
    b_.SetInsertPoint(bad);
    b_.CreateStore(b_.getInt8(1), field_ptr(ctx_, rt_offset::kBailOut));
    b_.CreateBr(giveup_);
    b_.SetInsertPoint(go);
    Value* index = b_.CreateAdd(b_.CreateMul(a, b_.getInt64(9)), b_.CreateAdd(b, b_.getInt64(81 * code)));
    Value* at = b_.CreateInBoundsGEP(g->getValueType(), g, {b_.getInt64(0), index});
    b_.CreateStore(b_.CreateLoad(i8_, at), as_ptr(operand(x.args[1])));
    return true;
}

bool Lowering::lower_real(const inst::Rt& x) {
    const auto op = static_cast<uint8_t>(x.op);
    if (op != rt_op::kRealArith && op != rt_op::kRealCmp && op != rt_op::kRealOfInt && op != rt_op::kIntOfReal &&
        op != rt_op::kRealCheck)
        return false;
    const bool coded = op == rt_op::kRealArith || op == rt_op::kRealCmp;
    if (coded && x.args[0].kind != JitOperand::Kind::Imm) return false;
    const int64_t code = coded ? x.args[0].v : -1;
    if (op == rt_op::kRealArith && (code == 4 || code < 0 || code > 6)) return false;
    if (op == rt_op::kRealCmp && (code < 10 || code > 15)) return false;
    if (op != rt_op::kRealCheck && !x.dst) return false;
    Type* f64 = Type::getDoubleTy(c_);
    auto real = [&](Value* w) { return b_.CreateBitCast(w, f64); };
    auto word = [&](Value* d) { return b_.CreateBitCast(d, i64_); };
    std::array<Value*, 6> w{};
    for (int k = 0; k < 6; ++k) w[k] = operand(x.args[k]);
    // The cold path: the runtime decides (and raises the interpreter's message by giving up).
    auto unless = [&](Value* ok, Value* result) {
        BasicBlock* cold = new_block("real_cold");
        BasicBlock* hot = new_block("real_hot");
        BasicBlock* done = new_block("real_done");
        b_.CreateCondBr(ok, hot, cold, likely());
        b_.SetInsertPoint(hot);
        if (x.dst) set(*x.dst, result);
        b_.CreateBr(done);
        b_.SetInsertPoint(cold);
        Value* r = call_op(op, w);
        bail_check();
        if (x.dst) set(*x.dst, r);
        b_.CreateBr(done);
        b_.SetInsertPoint(done);
    };
    auto finite = [&](Value* d) {
        Value* mag = b_.CreateUnaryIntrinsic(Intrinsic::fabs, d);
        return b_.CreateFCmpOLT(mag, ConstantFP::getInfinity(f64));
    };
    if (op == rt_op::kRealArith) {
        Value* a = real(w[1]);
        Value* b = real(w[2]);
        Value* r = nullptr;
        switch (code) {
            case 0: r = b_.CreateFAdd(a, b); break;
            case 1: r = b_.CreateFSub(a, b); break;
            case 2: r = b_.CreateFMul(a, b); break;
            case 3: r = b_.CreateFDiv(a, b); break;
            case 5: r = b_.CreateFNeg(a); break;
            default: r = b_.CreateUnaryIntrinsic(Intrinsic::fabs, a); break;
        }
        // A zero divisor is the runtime's even when the quotient is finite (0.0 / 0.0 is not).
        Value* ok = finite(r);
        if (code == 3) ok = b_.CreateAnd(ok, b_.CreateFCmpUNE(b, ConstantFP::get(f64, 0.0)));
        // The two paths meet on a double: a value kept across blocks stays a floating one.
        BasicBlock* cold = new_block("real_cold");
        BasicBlock* hot = new_block("real_hot");
        BasicBlock* done = new_block("real_done");
        b_.CreateCondBr(ok, hot, cold, likely());
        b_.SetInsertPoint(hot);
        b_.CreateBr(done);
        b_.SetInsertPoint(cold);
        Value* slow = real(call_op(op, w));
        bail_check();
        BasicBlock* cold_end = b_.GetInsertBlock();
        b_.CreateBr(done);
        b_.SetInsertPoint(done);
        PHINode* merged = b_.CreatePHI(f64, 2);
        merged->addIncoming(r, hot);
        merged->addIncoming(slow, cold_end);
        set(*x.dst, word(merged));
        return true;
    }
    if (op == rt_op::kRealCmp) {
        Value* a = real(w[1]);
        Value* b = real(w[2]);
        Value* r = nullptr;
        // As the interpreter orders a NaN: /=, <= and >= are the negations of =, > and <.
        switch (code) {
            case 10: r = b_.CreateFCmpOEQ(a, b); break;
            case 11: r = b_.CreateNot(b_.CreateFCmpOEQ(a, b)); break;
            case 12: r = b_.CreateFCmpOLT(a, b); break;
            case 13: r = b_.CreateNot(b_.CreateFCmpOGT(a, b)); break;
            case 14: r = b_.CreateFCmpOGT(a, b); break;
            default: r = b_.CreateNot(b_.CreateFCmpOLT(a, b)); break;
        }
        set(*x.dst, b_.CreateZExt(r, i64_));
        return true;
    }
    if (op == rt_op::kRealOfInt) {
        set(*x.dst, word(b_.CreateSIToFP(w[0], f64)));
        return true;
    }
    if (op == rt_op::kIntOfReal) {
        // Rounded half away from zero; NaN gives 0, the ends saturate.
        Value* d = real(w[0]);
        Value* r = b_.CreateUnaryIntrinsic(Intrinsic::round, d);
        Value* hi = b_.CreateFCmpOGE(r, ConstantFP::get(f64, 9223372036854775808.0));
        Value* lo = b_.CreateFCmpOLE(r, ConstantFP::get(f64, -9223372036854775808.0));
        Value* nan = b_.CreateFCmpUNO(d, d);
        Value* safe = b_.CreateSelect(b_.CreateOr(b_.CreateOr(hi, lo), nan), ConstantFP::get(f64, 0.0), r);
        Value* v = b_.CreateFPToSI(safe, i64_);
        v = b_.CreateSelect(hi, b_.getInt64(INT64_MAX), v);
        v = b_.CreateSelect(lo, b_.getInt64(INT64_MIN), v);
        set(*x.dst, v);
        return true;
    }
    // RealCheck: the value, the low and high bounds' bits.
    Value* v = real(w[0]);
    Value* ok = b_.CreateAnd(b_.CreateFCmpOGE(v, real(w[1])), b_.CreateFCmpOLE(v, real(w[2])));
    unless(ok, nullptr);
    return true;
}

// The instructions that call out only through `call_op` and `call_named` and leave only through
// those, `fail_unless`, `give_up_unless` and `bail_check`: the position may wait past them.
template <class T>
constexpr bool keeps_position_pending =
    std::is_same_v<T, inst::Const> || std::is_same_v<T, inst::Copy> || std::is_same_v<T, inst::Bin> ||
    std::is_same_v<T, inst::Select> || std::is_same_v<T, inst::Check> || std::is_same_v<T, inst::Load8> ||
    std::is_same_v<T, inst::Load64> || std::is_same_v<T, inst::Store8> || std::is_same_v<T, inst::Store64> ||
    std::is_same_v<T, inst::Area> || std::is_same_v<T, inst::SigAddr> || std::is_same_v<T, inst::SigLoad8> ||
    std::is_same_v<T, inst::SigLoad64> || std::is_same_v<T, inst::SigEdge> || std::is_same_v<T, inst::Now> || std::is_same_v<T, inst::Rt>;

void Lowering::lower(const JitInst& i) {
    before_ = std::exchange(last_const_, std::nullopt);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (!keeps_position_pending<T> && !std::is_same_v<T, inst::Pos>) flush_position();
            if constexpr (std::is_same_v<T, inst::Pos>) {
                pending_position_ = x.v;
            } else if constexpr (std::is_same_v<T, inst::File>) {
                b_.CreateStore(b_.getInt32(x.v), field_ptr(ctx_, rt_offset::kFile));
            } else if constexpr (std::is_same_v<T, inst::Const>) {
                set(x.dst, b_.getInt64(x.v));
                last_const_ = std::pair{x.dst, x.v};
            } else if constexpr (std::is_same_v<T, inst::Copy>) {
                set(x.dst, var(x.src));
            } else if constexpr (std::is_same_v<T, inst::Bin>) {
                lower_bin(x);
            } else if constexpr (std::is_same_v<T, inst::Select>) {
                set(x.dst, b_.CreateSelect(b_.CreateICmpNE(var(x.cond), zero()), var(x.a), var(x.b)));
            } else if constexpr (std::is_same_v<T, inst::Check>) {
                Value* v = var(x.v);
                Value* ok = b_.CreateAnd(b_.CreateICmpSGE(v, b_.getInt64(x.lo)), b_.CreateICmpSLE(v, b_.getInt64(x.hi)));
                fail_unless(ok, rt_op::kRangeErrorTy,
                            {v, b_.getInt64(x.ty), b_.getInt64(x.located ? 1 : 0), zero(), zero(), zero()});
            } else if constexpr (std::is_same_v<T, inst::Alloc>) {
                Value* len = var(x.len);
                Value* rounded = b_.CreateAnd(b_.CreateAdd(len, b_.getInt64(7)), b_.getInt64(~int64_t{7}));
                Value* ar = arena();
                Value* cur = load64(field_ptr(ar, rt_offset::kArenaCur));
                Value* end = load64(field_ptr(ar, rt_offset::kArenaEnd));
                Value* room = b_.CreateSub(end, cur);
                Value* fits = b_.CreateAnd(b_.CreateICmpULE(rounded, room), b_.CreateICmpUGE(rounded, len));
                BasicBlock* inline_block = new_block("alloc");
                BasicBlock* slow = new_block("alloc_slow");
                BasicBlock* done = new_block("alloc_done");
                b_.CreateCondBr(fits, inline_block, slow, likely());
                b_.SetInsertPoint(inline_block);
                b_.CreateStore(b_.CreateAdd(cur, rounded), field_ptr(ar, rt_offset::kArenaCur));
                set(x.dst, cur);
                b_.CreateBr(done);
                b_.SetInsertPoint(slow);
                set(x.dst, call_op(rt_op::kAllocSlow, {len, zero(), zero(), zero(), zero(), zero()}));
                bail_check();
                b_.CreateBr(done);
                b_.SetInsertPoint(done);
            } else if constexpr (std::is_same_v<T, inst::Mark>) {
                set(x.dst, load64(field_ptr(arena(), rt_offset::kArenaCur)));
            } else if constexpr (std::is_same_v<T, inst::Release>) {
                b_.CreateStore(var(x.mark), field_ptr(arena(), rt_offset::kArenaCur));
            } else if constexpr (std::is_same_v<T, inst::MemMove>) {
                b_.CreateMemMove(as_ptr(var(x.dst)), MaybeAlign(1), as_ptr(var(x.src)), MaybeAlign(1), var(x.len));
            } else if constexpr (std::is_same_v<T, inst::MemFill> || std::is_same_v<T, inst::Fill8>) {
                const uint32_t dst = [&] {
                    if constexpr (std::is_same_v<T, inst::MemFill>) return x.dst;
                    else return x.ptr;
                }();
                // Up to 16 bytes by inline stores, more through memset.
                Value* p = var(dst);
                Value* len = var(x.len);
                Value* byte = b_.CreateTrunc(var(x.src), i8_);
                BasicBlock* small = new_block("fill_small");
                BasicBlock* big = new_block("fill_big");
                BasicBlock* done = new_block("fill_done");
                b_.CreateCondBr(b_.CreateICmpULE(len, b_.getInt64(16)), small, big);
                b_.SetInsertPoint(small);
                for (int k = 0; k < 16; ++k) {
                    BasicBlock* store = new_block("fill_store");
                    BasicBlock* next = new_block("fill_next");
                    b_.CreateCondBr(b_.CreateICmpULT(b_.getInt64(k), len), store, done);
                    b_.SetInsertPoint(store);
                    b_.CreateStore(byte, field_ptr(as_ptr(p), k));
                    b_.CreateBr(next);
                    b_.SetInsertPoint(next);
                }
                b_.CreateBr(done);
                b_.SetInsertPoint(big);
                FunctionCallee memset_fn =
                    m_.getOrInsertFunction("memset", FunctionType::get(ptr_, {ptr_, i32_, i64_}, false));
                CallInst* call = b_.CreateCall(memset_fn, {as_ptr(p), b_.CreateZExt(byte, i32_), len});
                call->addFnAttr(Attribute::NoBuiltin);
                b_.CreateBr(done);
                b_.SetInsertPoint(done);
            } else if constexpr (std::is_same_v<T, inst::FailIf>) {
                std::array<Value*, 6> w{};
                for (int k = 0; k < 5; ++k) w[k] = operand(x.args[k]);
                w[5] = zero();
                fail_unless(b_.CreateICmpEQ(var(x.cond), zero()), static_cast<uint8_t>(x.op), w);
            } else if constexpr (std::is_same_v<T, inst::Stopping>) {
                Value* p = b_.CreateLoad(ptr_, field_ptr(ctx_, rt_offset::kStopRequest));
                set(x.dst, b_.CreateZExt(b_.CreateLoad(i8_, p), i64_));
            } else if constexpr (std::is_same_v<T, inst::DArg>) {
                b_.CreateStore(var(x.v), field_ptr(dargs_, 8 * x.k));
            } else if constexpr (std::is_same_v<T, inst::DCall>) {
                lower_dcall(x);
            } else if constexpr (std::is_same_v<T, inst::DResume>) {
                lower_dresume(x);
            } else if constexpr (std::is_same_v<T, inst::DNative>) {
                Value* r = call_named("vexa_rt_native", {b_.getInt64(x.site), as_word(dargs_), b_.getInt64(x.words),
                                                         as_word(dresult_)});
                set(x.ok, r);
                BasicBlock* error = new_block("native_error");
                BasicBlock* done = new_block("native_done");
                Value* bail = b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kBailOut));
                b_.CreateCondBr(b_.CreateICmpNE(bail, b_.getInt8(0)), error, done, unlikely());
                b_.SetInsertPoint(error);
                call_op(rt_op::kLocateError, {zero(), zero(), zero(), zero(), zero(), zero()});
                b_.CreateBr(giveup_);
                b_.SetInsertPoint(done);
                for (uint32_t m = 0; m < x.ret; ++m) set(x.dst + m, load64(field_ptr(dresult_, 8 * m)));
            } else if constexpr (std::is_same_v<T, inst::Deopt>) {
                // The live words are the argument words set before it.
                call_named("vexa_rt_deopt", {b_.getInt64(x.op), as_word(dargs_), b_.getInt64(x.statics),
                                             b_.getInt64(x.stop ? 1 : 0)});
                bail_check();
            } else if constexpr (std::is_same_v<T, inst::DOut>) {
                set(x.dst, load64(field_ptr(dargs_, 8 * x.k)));
            } else if constexpr (std::is_same_v<T, inst::Load8>) {
                Value* p = b_.CreateGEP(i8_, as_ptr(var(x.ptr)), var(x.off));
                set(x.dst, b_.CreateZExt(b_.CreateLoad(i8_, p), i64_));
            } else if constexpr (std::is_same_v<T, inst::Load64>) {
                set(x.dst, b_.CreateAlignedLoad(i64_, as_ptr(var(x.ptr)), MaybeAlign(1)));
            } else if constexpr (std::is_same_v<T, inst::Store8>) {
                Value* p = b_.CreateGEP(i8_, as_ptr(var(x.ptr)), var(x.off));
                b_.CreateStore(b_.CreateTrunc(var(x.src), i8_), p);
            } else if constexpr (std::is_same_v<T, inst::Store64>) {
                b_.CreateAlignedStore(var(x.src), as_ptr(var(x.ptr)), MaybeAlign(1));
            } else if constexpr (std::is_same_v<T, inst::Area>) {
                set(x.dst, as_word(field_ptr(scratch_, x.off)));
            } else if constexpr (std::is_same_v<T, inst::SigAddr>) {
                Value* e = sig_entry(x.k);
                give_up_unless(b_.CreateICmpEQ(load64(field_ptr(e, rt_offset::kSigLen)), b_.getInt64(x.len)));
                set(x.dst, load64(field_ptr(e, rt_offset::kSigValue)));
            } else if constexpr (std::is_same_v<T, inst::SigLoad8>) {
                Value* e = sig_entry(x.k);
                give_up_unless(b_.CreateICmpULT(b_.getInt64(x.off), load64(field_ptr(e, rt_offset::kSigLen))));
                Value* p = b_.CreateLoad(ptr_, field_ptr(e, rt_offset::kSigValue));
                set(x.dst, b_.CreateZExt(b_.CreateLoad(i8_, field_ptr(p, x.off)), i64_));
            } else if constexpr (std::is_same_v<T, inst::SigLoad64>) {
                Value* e = sig_entry(x.k);
                Value* need = b_.getInt64(static_cast<int64_t>(x.off) + 8);
                give_up_unless(b_.CreateICmpULE(need, load64(field_ptr(e, rt_offset::kSigLen))));
                Value* p = b_.CreateLoad(ptr_, field_ptr(e, rt_offset::kSigValue));
                set(x.dst, b_.CreateAlignedLoad(i64_, field_ptr(p, x.off), MaybeAlign(1)));
            } else if constexpr (std::is_same_v<T, inst::SigEdge>) {
                Value* e = sig_entry(x.k);
                give_up_unless(b_.CreateICmpEQ(load64(field_ptr(e, rt_offset::kSigLen)), b_.getInt64(1)));
                Value* stamp = load64(b_.CreateLoad(ptr_, field_ptr(e, rt_offset::kSigStamp)));
                Value* event = b_.CreateICmpEQ(stamp, load64(field_ptr(ctx_, rt_offset::kCycle)));
                Value* cur = b_.CreateLoad(i8_, b_.CreateLoad(ptr_, field_ptr(e, rt_offset::kSigValue)));
                Value* prev = b_.CreateLoad(i8_, b_.CreateLoad(ptr_, field_ptr(e, rt_offset::kSigPrevious)));
                // std_ulogic positions: '0' 2, '1' 3, 'L' 6, 'H' 7.
                auto is = [&](Value* v, int lo_code, int hi_code) {
                    return b_.CreateOr(b_.CreateICmpEQ(v, b_.getInt8(lo_code)), b_.CreateICmpEQ(v, b_.getInt8(hi_code)));
                };
                Value* high_now = is(cur, 3, 7);
                Value* low_now = is(cur, 2, 6);
                Value* high_before = is(prev, 3, 7);
                Value* low_before = is(prev, 2, 6);
                Value* edge = x.rising ? b_.CreateAnd(low_before, high_now) : b_.CreateAnd(high_before, low_now);
                set(x.dst, b_.CreateZExt(b_.CreateAnd(event, edge), i64_));
            } else if constexpr (std::is_same_v<T, inst::Now>) {
                set(x.dst, load64(field_ptr(ctx_, rt_offset::kNow)));
            } else if constexpr (std::is_same_v<T, inst::Stopped>) {
                set(x.dst, b_.CreateZExt(b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kStopped)), i64_));
            } else if constexpr (std::is_same_v<T, inst::Arg>) {
                // Argument pair k of the next call: its tag and its word.
                if (16 * static_cast<size_t>(x.k) + 16 > kArgAreaBytes) throw_unsupported("an argument pair past the area");
                b_.CreateStore(b_.getInt64(x.tag), field_ptr(dargs_, 16 * x.k));
                b_.CreateStore(operand(x.v), field_ptr(dargs_, 16 * x.k + 8));
            } else if constexpr (std::is_same_v<T, inst::Rt>) {
                if (lower_real(x) || lower_drive(x) || lower_window_drive(x) || lower_logic_not(x) ||
                    lower_logic_map(x))
                    return;
                if (static_cast<uint8_t>(x.op) == rt_op::kCallProc || static_cast<uint8_t>(x.op) == rt_op::kCall ||
                    static_cast<uint8_t>(x.op) == rt_op::kDrive) {
                    Value* r = call_named("vexa_rt_callx", {b_.getInt64(static_cast<uint8_t>(x.op)), operand(x.args[0]),
                                                            operand(x.args[1]), as_word(dargs_), operand(x.args[2])});
                    bail_check();
                    if (x.dst) set(*x.dst, r);
                    return;
                }
                std::array<Value*, 6> w{};
                for (int k = 0; k < 6; ++k) w[k] = operand(x.args[k]);
                Value* r = call_op(static_cast<uint8_t>(x.op), w);
                bail_check();
                if (x.dst) set(*x.dst, r);
            } else if constexpr (std::is_same_v<T, inst::Sync>) {
                // The saved words go where the runtime reads them, and come back after it.
                Value* base = save_base();
                store_saved(base);
                Value* r = call_named("vexa_rt_sync",
                                      {b_.getInt64(static_cast<uint8_t>(x.op)), operand(x.a), operand(x.b),
                                       operand(x.c), b_.getInt64(x.next), as_word(base),
                                       b_.getInt64(static_cast<int64_t>(f_.saved_vars.size()))});
                Value* bail = b_.CreateICmpNE(b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kBailOut)), b_.getInt8(0));
                BasicBlock* go = new_block("sync_go");
                BasicBlock* other = new_block("sync_other");
                BasicBlock* suspend = new_block("sync_suspend");
                BasicBlock* leave = new_block("sync_leave");
                b_.CreateCondBr(b_.CreateAnd(b_.CreateICmpEQ(r, zero()), b_.CreateNot(bail)), go, other, likely());
                b_.SetInsertPoint(other);
                b_.CreateCondBr(b_.CreateICmpEQ(r, b_.getInt64(2)), suspend, leave);
                b_.SetInsertPoint(suspend);
                b_.CreateRet(b_.getInt32(2));
                b_.SetInsertPoint(leave);
                b_.CreateRet(b_.getInt32(1));
                b_.SetInsertPoint(go);
                load_saved(base);
                b_.CreateBr(block(x.next));
                // Whatever follows in this block is unreachable.
                b_.SetInsertPoint(new_block("after_sync"));
            } else if constexpr (std::is_same_v<T, inst::View>) {
                // The runtime writes the four view words into the call-result area.
                call_named("vexa_rt_view", {b_.getInt64(x.var), as_word(dresult_), b_.getInt64((x.mutable_ ? 1 : 0) | (x.words ? 2 : 0)),
                                            zero(), zero(), zero()});
                bail_check();
                set(x.ptr, load64(field_ptr(dresult_, 0)));
                set(x.left, load64(field_ptr(dresult_, 8)));
                set(x.asc, load64(field_ptr(dresult_, 16)));
                set(x.len, load64(field_ptr(dresult_, 24)));
            } else {
                throw_unsupported("instruction kind " + std::to_string(i.index()) + " has no lowering yet");
            }
        },
        i);
}

// A direct call: through the callee's entry cell when it holds code, else (and for statuses the
// callee cannot finish itself) through the interpreter's call path.
void Lowering::lower_dcall(const inst::DCall& x) {
    Value* site = b_.getInt64(x.site);
    Value* words = b_.getInt64(x.words);
    auto store_position = [&] {
        b_.CreateStore(b_.getInt32(x.file), field_ptr(ctx_, rt_offset::kFile));
        b_.CreateStore(b_.getInt32(x.pos), field_ptr(ctx_, rt_offset::kPosition));
    };
    BasicBlock* fast = new_block("dcall_fast");
    BasicBlock* status_block = new_block("dcall_status");
    BasicBlock* finish = new_block("dcall_finish");
    BasicBlock* slow = new_block("dcall_slow");
    BasicBlock* error = new_block("dcall_error");
    BasicBlock* done = new_block("dcall_done");
    Value* cell = as_ptr(b_.getInt64(x.slot));
    Value* entry = b_.CreateLoad(ptr_, cell);
    b_.CreateCondBr(b_.CreateICmpEQ(as_word(entry), zero()), slow, fast);

    b_.SetInsertPoint(fast);
    FunctionType* type = FunctionType::get(i32_, {ptr_, ptr_, ptr_, i64_}, false);
    Value* status = b_.CreateCall(type, entry, {ctx_, dargs_, dresult_, b_.getInt64(-1)});
    store_position();
    b_.CreateCondBr(b_.CreateICmpNE(status, b_.getInt32(0)), status_block, done);

    b_.SetInsertPoint(status_block);
    Value* bail = b_.CreateICmpNE(b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kBailOut)), b_.getInt8(0));
    BasicBlock* decide = new_block("dcall_decide");
    // A callee that bailed out: the runtime makes the call or gives the operation up.
    BasicBlock* bailed = has_named("vexa_rt_call_bailed") ? new_block("dcall_bailed") : error;
    b_.CreateCondBr(bail, bailed, decide);
    b_.SetInsertPoint(decide);
    if (x.suspend) {
        BasicBlock* other = new_block("dcall_other");
        b_.CreateCondBr(b_.CreateICmpEQ(status, b_.getInt32(5)), block(*x.suspend), other);
        b_.SetInsertPoint(other);
    }
    Value* finishes = b_.CreateOr(b_.CreateICmpEQ(status, b_.getInt32(3)), b_.CreateICmpEQ(status, b_.getInt32(4)));
    b_.CreateCondBr(finishes, finish, slow);

    auto settle = [&](Value* r) {
        Value* bailed = b_.CreateZExt(b_.CreateLoad(i8_, field_ptr(ctx_, rt_offset::kBailOut)), i64_);
        b_.CreateCondBr(b_.CreateICmpNE(b_.CreateOr(r, bailed), zero()), error, done);
    };
    b_.SetInsertPoint(finish);
    settle(call_named("vexa_rt_finish", {site, as_word(dargs_), words, as_word(dresult_)}));

    b_.SetInsertPoint(slow);
    store_position();
    settle(call_named("vexa_rt_call_slow", {site, as_word(dargs_), words, as_word(dresult_)}));

    if (bailed != error) {
        b_.SetInsertPoint(bailed);
        settle(call_named("vexa_rt_call_bailed", {site, as_word(dargs_), words, as_word(dresult_)}));
    }

    b_.SetInsertPoint(error);
    call_op(rt_op::kLocateError, {zero(), zero(), zero(), zero(), zero(), zero()});
    b_.CreateBr(giveup_);

    b_.SetInsertPoint(done);
    for (uint32_t m = 0; m < x.ret; ++m) set(x.dst + m, load64(field_ptr(dresult_, 8 * m)));
}

// Resumes a direct callee that suspended: its saved words come back from the call-chain stack
// into an area of this instruction's own, and its code is entered at the resume point they were
// pushed with. Suspending again goes to `suspend`; any other failure fails the process and gives up.
void Lowering::lower_dresume(const inst::DResume& x) {
    const uint64_t words = std::max<uint64_t>(1, std::max<uint64_t>(x.words, x.args));
    AllocaInst* w = nullptr;
    {
        IRBuilder<>::InsertPointGuard guard(b_);
        b_.SetInsertPoint(&fn_->getEntryBlock(), fn_->getEntryBlock().begin());
        w = b_.CreateAlloca(ArrayType::get(i64_, words));
        w->setAlignment(Align(8));
    }
    BasicBlock* enter = new_block("dresume_enter");
    BasicBlock* status_block = new_block("dresume_status");
    BasicBlock* failure = new_block("dresume_failure");
    BasicBlock* done = new_block("dresume_done");
    Value* rp = call_named("vexa_rt_chain_pop", {as_word(w), b_.getInt64(x.words)});
    Value* entry = b_.CreateLoad(ptr_, as_ptr(b_.getInt64(x.slot)));
    Value* bad = b_.CreateOr(b_.CreateICmpEQ(as_word(entry), zero()), b_.CreateICmpSLT(rp, zero()));
    b_.CreateCondBr(bad, failure, enter, unlikely());

    b_.SetInsertPoint(enter);
    FunctionType* type = FunctionType::get(i32_, {ptr_, ptr_, ptr_, i64_}, false);
    Value* status = b_.CreateCall(type, entry, {ctx_, w, dresult_, rp});
    b_.CreateStore(b_.getInt32(x.file), field_ptr(ctx_, rt_offset::kFile));
    b_.CreateStore(b_.getInt32(x.pos), field_ptr(ctx_, rt_offset::kPosition));
    b_.CreateCondBr(b_.CreateICmpNE(status, b_.getInt32(0)), status_block, done);

    b_.SetInsertPoint(status_block);
    b_.CreateCondBr(b_.CreateICmpEQ(status, b_.getInt32(5)), block(x.suspend), failure);

    // The chain's words are gone: nothing can make the rest of the call, and the process fails.
    b_.SetInsertPoint(failure);
    b_.CreateStore(b_.getInt32(x.file), field_ptr(ctx_, rt_offset::kFile));
    b_.CreateStore(b_.getInt32(x.pos), field_ptr(ctx_, rt_offset::kPosition));
    if (has_named("vexa_rt_chain_lost")) call_named("vexa_rt_chain_lost", {});
    else call_op(rt_op::kLocateError, {zero(), zero(), zero(), zero(), zero(), zero()});
    b_.CreateBr(giveup_);

    b_.SetInsertPoint(done);
    for (uint32_t m = 0; m < x.ret; ++m) set(x.dst + m, load64(field_ptr(dresult_, 8 * m)));
    for (uint32_t j = 0; j < x.args; ++j)
        b_.CreateStore(load64(field_ptr(w, 8 * j)), field_ptr(dargs_, 8 * j));
}

void Lowering::lower_term(const JitTerm& t) {
    const bool next_sets_position = [&] {
        if (const auto* j = std::get_if<term::Jump>(&t)) return sets_position_first(j->to);
        if (const auto* br = std::get_if<term::Branch>(&t))
            return sets_position_first(br->then) && sets_position_first(br->other);
        return false;
    }();
    if (!next_sets_position) flush_position();
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, term::Jump>) {
                b_.CreateBr(block(x.to));
            } else if constexpr (std::is_same_v<T, term::Branch>) {
                b_.CreateCondBr(b_.CreateICmpNE(var(x.cond), zero()), block(x.then), block(x.other));
            } else if constexpr (std::is_same_v<T, term::Return>) {
                if (static_cast<uint64_t>(x.first) + f_.result_words > f_.var_count)
                    throw_unsupported("result words past var_count");
                for (uint32_t v : f_.written_back) b_.CreateStore(var(v), field_ptr(frame_, 8 * static_cast<size_t>(v)));
                for (uint32_t l = 0; l < f_.result_words; ++l) b_.CreateStore(var(x.first + l), field_ptr(result_, 8 * l));
                b_.CreateRet(b_.getInt32(0));
            } else if constexpr (std::is_same_v<T, term::GiveUp>) {
                b_.CreateBr(giveup_);
            } else if constexpr (std::is_same_v<T, term::Deopted>) {
                b_.CreateRet(b_.getInt32(3));
            } else if constexpr (std::is_same_v<T, term::Stopped>) {
                b_.CreateRet(b_.getInt32(4));
            } else if constexpr (std::is_same_v<T, term::Suspend>) {
                if (x.wait) {
                    call_named("vexa_rt_chain_wait", {var((*x.wait)[0]), var((*x.wait)[1]), var((*x.wait)[2])});
                    bail_check();
                }
                store_saved(save_area_);
                call_named("vexa_rt_chain_push", {b_.getInt64(x.resume), as_word(save_area_),
                                                  b_.getInt64(static_cast<int64_t>(f_.saved_vars.size())),
                                                  b_.getInt64(x.statics)});
                b_.CreateRet(b_.getInt32(5));
            } else if constexpr (std::is_same_v<T, term::BodySuspend>) {
                store_saved(frame_);
                call_named("vexa_rt_body_suspend", {b_.getInt64(x.resume)});
                b_.CreateRet(b_.getInt32(2));
            }
        },
        t);
}

// A process body without inlined bodies: its loops are entered from the resume switch as well as
// from before them, and the full pipeline's loop passes and fuller clean-up shrink such code by a
// few per cent only.
bool entered_at_every_block(const JitFunc& f) {
    return f.resume_anywhere && (f.resume_limit == 0 || f.resume_limit >= f.blocks.size());
}

void add_short_pipeline(FunctionPassManager& fpm) {
    fpm.addPass(SROAPass(SROAOptions::ModifyCFG));
    fpm.addPass(EarlyCSEPass());
    fpm.addPass(InstCombinePass());
    fpm.addPass(SimplifyCFGPass());
}

// Each function of the module through its own pipeline (`short_pipeline`, by function).
void optimise(Module& m, const std::string& opt, const std::vector<std::pair<Function*, bool>>& functions) {
    if (opt == "none") return;
    LoopAnalysisManager lam;
    FunctionAnalysisManager fam;
    CGSCCAnalysisManager cgam;
    ModuleAnalysisManager mam;
    PassBuilder pb;
    pb.registerModuleAnalyses(mam);
    pb.registerCGSCCAnalyses(cgam);
    pb.registerFunctionAnalyses(fam);
    pb.registerLoopAnalyses(lam);
    pb.crossRegisterProxies(lam, fam, cgam, mam);
    const OptimizationLevel level = opt == "speed_and_size" ? OptimizationLevel::Os : OptimizationLevel::O1;
    std::optional<FunctionPassManager> short_fpm, full_fpm;
    for (const auto& [fn, short_pipeline] : functions) {
        std::optional<FunctionPassManager>& fpm = short_pipeline ? short_fpm : full_fpm;
        if (!fpm) {
            fpm.emplace();
            if (short_pipeline)
                add_short_pipeline(*fpm);
            else
                *fpm = pb.buildFunctionSimplificationPipeline(level, ThinOrFullLTOPhase::None);
        }
        fpm->run(*fn, fam);
    }
    (void)m;
}

// Straight code of many blocks (a large process body without loops) runs once per entry: the
// quick code generator makes it several times faster than the optimising one, and the code it
// makes is not measurably slower there. Code with a loop, or small code, is optimised.
constexpr size_t kQuickBlocks = 32;

bool has_loop(const JitFunc& f) {
    const auto n = static_cast<uint32_t>(f.blocks.size());
    // 0 unseen, 1 on the path, 2 done; iterative depth-first search from every block.
    std::vector<uint8_t> state(n, 0);
    std::vector<std::pair<uint32_t, uint32_t>> stack;  // (block, next successor to look at)
    auto successor = [&](uint32_t b, uint32_t k) -> std::optional<uint32_t> {
        const JitBlock& blk = f.blocks[b];
        std::array<uint32_t, 3> out{};
        uint32_t count = 0;
        if (const auto* j = std::get_if<term::Jump>(&blk.term)) out[count++] = j->to;
        else if (const auto* br = std::get_if<term::Branch>(&blk.term)) {
            out[count++] = br->then;
            out[count++] = br->other;
        }
        if (blk.giveup_to) out[count++] = *blk.giveup_to;
        if (k >= count) return std::nullopt;
        return out[k];
    };
    for (uint32_t root = 0; root < n; ++root) {
        if (state[root] != 0) continue;
        state[root] = 1;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            auto& [b, k] = stack.back();
            const std::optional<uint32_t> next = successor(b, k++);
            if (!next) {
                state[b] = 2;
                stack.pop_back();
                continue;
            }
            if (*next >= n) continue;
            if (state[*next] == 1) return true;
            if (state[*next] == 0) {
                state[*next] = 1;
                stack.push_back({*next, 0});
            }
        }
    }
    return false;
}

bool quick_code(const JitFunc& f) { return f.blocks.size() >= kQuickBlocks && !has_loop(f); }

// The functions lowered into one module and made machine code together: one code generation and
// one link for all. A function that cannot be lowered gets its reason and no address; the others
// compile as they would alone. Quick and optimised functions go into modules of their own.
void compile_group(Generator& g, const std::vector<size_t>& group, bool quick, const JitFunc* const* funcs,
                   const std::string* symbols, LlvmCompiled* outs, std::string* errors) {
    if (group.empty()) return;
    auto context = std::make_unique<LLVMContext>();
    std::string name = group.size() == 1 ? symbols[group[0]] : symbols[group[0]] + "_batch";
    if (quick) name += kQuickSuffix;
    auto module = std::make_unique<Module>(name, *context);
    module->setDataLayout(g.jit->getDataLayout());
    module->setTargetTriple(g.jit->getTargetTriple().str());
    std::vector<std::pair<Function*, bool>> built;
    std::vector<size_t> built_index;
    for (size_t i : group) {
        Lowering lowering(g, *context, *module, *funcs[i]);
        std::expected<Function*, std::string> fn = lowering.build(symbols[i]);
        if (!fn) {
            errors[i] = fn.error();
            continue;
        }
        std::string verify;
        raw_string_ostream vs(verify);
        if (verifyFunction(**fn, &vs)) {
            (*fn)->eraseFromParent();
            errors[i] = "the lowered function is malformed: " + vs.str();
            continue;
        }
        built.emplace_back(*fn, quick || entered_at_every_block(*funcs[i]));
        built_index.push_back(i);
    }
    if (built.empty()) return;
    optimise(*module, g.opt, built);
    orc::ResourceTrackerSP tracker = g.jit->getMainJITDylib().createResourceTracker();
    if (Error e = g.jit->addIRModule(tracker, orc::ThreadSafeModule(std::move(module), std::move(context)))) {
        const std::string text = error_text(std::move(e));
        for (size_t i : built_index) errors[i] = text;
        return;
    }
    for (size_t i : built_index) {
        Expected<orc::ExecutorAddr> address = g.jit->lookup(symbols[i]);
        if (!address) {
            errors[i] = error_text(address.takeError());
            continue;
        }
        outs[i].address = address->getValue();
    }
    std::lock_guard lock(g.sizes_mutex);
    for (size_t i : built_index) {
        auto it = g.sizes.find(symbols[i]);
        outs[i].size = it == g.sizes.end() ? 0 : it->second;
        if (auto im = g.image_of.find(symbols[i]); im != g.image_of.end()) {
            if (outs[i].address != 0) outs[i].image = std::move(im->second);
            g.image_of.erase(im);
        }
    }
}

void compile_many(void* generator, size_t n, const JitFunc* const* funcs, const std::string* symbols,
                  LlvmCompiled* outs, std::string* errors) {
    Generator& g = *static_cast<Generator*>(generator);
    std::vector<size_t> full, quick;
    for (size_t i = 0; i < n; ++i) {
        outs[i] = LlvmCompiled{};
        errors[i].clear();
        (g.opt != "none" && quick_code(*funcs[i]) ? quick : full).push_back(i);
    }
    compile_group(g, full, false, funcs, symbols, outs, errors);
    compile_group(g, quick, true, funcs, symbols, outs, errors);
}

bool compile(void* generator, const JitFunc& f, const std::string& symbol, LlvmCompiled& out,
             std::string& error) {
    const JitFunc* one = &f;
    compile_many(generator, 1, &one, &symbol, &out, &error);
    return out.address != 0;
}

void keep_images(void* generator, bool on) { static_cast<Generator*>(generator)->images = on; }

const LlvmApi kApi{kLlvmApiVersion, &create, &compile, &destroy, &compile_many, &keep_images};

}  // namespace
}  // namespace vexa::jit

extern "C" __attribute__((visibility("default"))) const vexa::jit::LlvmApi* vexa_jit_llvm_api() {
    return &vexa::jit::kApi;
}
