#pragma once
// The code store: compiled code kept on disk between runs, one file per translated function,
// keyed by the function's whole translation (its hash names the file, the stored copy is
// compared in full), the program's build and the processor. An entry that cannot be read or
// trusted is a miss; a folder that cannot be trusted is not used, with one warning per process.
// Private to jit/.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jit/ir.h"
#include "jit/runtime_symbols.h"

namespace vexa::jit {

inline constexpr uint64_t kStoreCapBytes = uint64_t{1} << 30;
inline constexpr const char* kStoreEntrySuffix = ".vxj";

// The cells whose addresses the calls of `f` read their callee's entry from (`DCall`,
// `DResume`), in the order they first appear: the run's own addresses, which the store keys
// on by their order and their distances, and which stored code reads through fixups.
std::vector<uint64_t> call_cells(const JitFunc& f);

// Every field of `f` but its name, in a fixed byte form, each call cell by its number and its
// distance to the first cell near it: what the store keys on. None when another number of `f`
// lies near a cell (the generator may have made one from the other).
std::optional<std::string> translation_bytes(const JitFunc& f);

class CodeStore {
public:
    // The store in `folder`, made when missing (mode 0700); the reason when the folder cannot be
    // made, is not a folder of this user, or others may write to it. `build` tells this
    // program's build and settings apart (`store_build_key`).
    static std::expected<std::unique_ptr<CodeStore>, std::string> open(const std::string& folder, uint64_t build,
                                                                       uint64_t cap = kStoreCapBytes);

    struct Key {
        std::string translation;
        uint64_t hash = 0;
        std::string file;  // the entry's path
    };
    // None when `f` cannot be kept (`translation_bytes`).
    std::optional<Key> key_of(const JitFunc& f) const;
    // The stored image of `key`, or none (no entry, or one that is short, damaged, of another
    // build or processor, of another translation, or not this user's alone).
    std::optional<std::string> find(const Key& key) const;
    // Writes the entry under a temporary name of its own, then renames it into place; false
    // when that failed (the store stays as it was).
    bool save(const Key& key, std::string_view image);
    const std::string& folder() const { return folder_; }
    // The bytes of the entries as this store counts them (after a save).
    uint64_t counted_bytes() const { return total_; }

private:
    CodeStore() = default;
    void trim();
    std::string folder_;
    uint64_t build_ = 0;
    uint64_t cpu_ = 0;
    uint64_t cap_ = kStoreCapBytes;
    bool counted_ = false;
    uint64_t total_ = 0;
    uint64_t temp_counter_ = 0;
};

// The program's build (its build id, else its file's size and time), the generator module's,
// the runtime symbols' names and layout, and the optimisation level.
uint64_t store_build_key(const RuntimeSymbols& symbols, std::string_view opt);
// The processor's identity and features as the machine code may use them.
uint64_t store_cpu_key();

// One warning per process for a store that is not used or cannot be written.
void warn_store_once(const std::string& text);
// The next store warning is written again (tests).
void reset_store_warning();

}  // namespace vexa::jit
