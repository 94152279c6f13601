#pragma once
// The interface between `vexa_jit` and the machine-code generator module `vexa_jit_llvm`, which
// is loaded with dlopen at the first compile. Private to jit/.

#include <cstddef>
#include <cstdint>
#include <string>

#include "jit/ir.h"
#include "jit/runtime_symbols.h"

namespace vexa::jit {

struct LlvmCompiled {
    uint64_t address = 0;
    uint64_t size = 0;  // bytes of machine code, 0 when unknown
    std::string image;  // its relocatable image (code_image.h) when asked for and made, else ""
};

struct LlvmApi {
    uint32_t version = 0;
    // A generator for this thread; null with `error` set on failure.
    void* (*create)(const std::string& opt, const RuntimeSymbols& symbols, std::string& error) = nullptr;
    // Compiles `f` under `symbol`; false with `error` set when the generator refused it or the
    // function cannot be lowered.
    bool (*compile)(void* generator, const JitFunc& f, const std::string& symbol, LlvmCompiled& out,
                    std::string& error) = nullptr;
    void (*destroy)(void* generator) = nullptr;
    // Compiles `n` functions in one module: `outs[i].address` is 0 with `errors[i]` set for each
    // one that was refused or could not be lowered.
    void (*compile_many)(void* generator, size_t n, const JitFunc* const* funcs, const std::string* symbols,
                         LlvmCompiled* outs, std::string* errors) = nullptr;
    // Whether later compiles also give each function's relocatable image.
    void (*keep_images)(void* generator, bool on) = nullptr;
};

inline constexpr uint32_t kLlvmApiVersion = 3;
inline constexpr const char* kLlvmApiSymbol = "vexa_jit_llvm_api";
inline constexpr const char* kLlvmModuleName = "libvexa_jit_llvm.so";

}  // namespace vexa::jit
