#include "jit/store.h"

#include <cpuid.h>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "platform/process.h"

namespace vexa::jit {

namespace {

// ---------------------------------------------------------------------------------------------
// The translation's bytes. Each record is taken apart by a structured binding of its stated
// field count, so a field added to the form stops the build here until it is written too.

template <class T>
inline constexpr int kFields = -1;
template <> inline constexpr int kFields<JitOperand> = 2;
template <> inline constexpr int kFields<inst::Pos> = 1;
template <> inline constexpr int kFields<inst::Const> = 2;
template <> inline constexpr int kFields<inst::Copy> = 2;
template <> inline constexpr int kFields<inst::Bin> = 4;
template <> inline constexpr int kFields<inst::Select> = 4;
template <> inline constexpr int kFields<inst::Check> = 5;
template <> inline constexpr int kFields<inst::File> = 1;
template <> inline constexpr int kFields<inst::Alloc> = 2;
template <> inline constexpr int kFields<inst::Mark> = 1;
template <> inline constexpr int kFields<inst::Release> = 1;
template <> inline constexpr int kFields<inst::MemMove> = 3;
template <> inline constexpr int kFields<inst::MemFill> = 3;
template <> inline constexpr int kFields<inst::Keep> = 3;
template <> inline constexpr int kFields<inst::FailIf> = 3;
template <> inline constexpr int kFields<inst::Deopt> = 4;
template <> inline constexpr int kFields<inst::Stopping> = 1;
template <> inline constexpr int kFields<inst::DNative> = 5;
template <> inline constexpr int kFields<inst::DArg> = 2;
template <> inline constexpr int kFields<inst::DOut> = 2;
template <> inline constexpr int kFields<inst::DCall> = 8;
template <> inline constexpr int kFields<inst::DResume> = 9;
template <> inline constexpr int kFields<inst::View> = 7;
template <> inline constexpr int kFields<inst::Load8> = 3;
template <> inline constexpr int kFields<inst::Load64> = 2;
template <> inline constexpr int kFields<inst::Area> = 2;
template <> inline constexpr int kFields<inst::Store8> = 3;
template <> inline constexpr int kFields<inst::SigAddr> = 3;
template <> inline constexpr int kFields<inst::SigLoad8> = 3;
template <> inline constexpr int kFields<inst::SigLoad64> = 3;
template <> inline constexpr int kFields<inst::SigEdge> = 3;
template <> inline constexpr int kFields<inst::Now> = 1;
template <> inline constexpr int kFields<inst::Stopped> = 1;
template <> inline constexpr int kFields<inst::Fill8> = 3;
template <> inline constexpr int kFields<inst::Store64> = 2;
template <> inline constexpr int kFields<inst::Pack> = 4;
template <> inline constexpr int kFields<inst::Arg> = 3;
template <> inline constexpr int kFields<inst::IndexCheck> = 4;
template <> inline constexpr int kFields<inst::ConstIndexCheck> = 4;
template <> inline constexpr int kFields<inst::Sync> = 5;
template <> inline constexpr int kFields<inst::Rt> = 3;
template <> inline constexpr int kFields<term::Jump> = 1;
template <> inline constexpr int kFields<term::Branch> = 3;
template <> inline constexpr int kFields<term::Return> = 1;
template <> inline constexpr int kFields<term::GiveUp> = 0;
template <> inline constexpr int kFields<term::Deopted> = 0;
template <> inline constexpr int kFields<term::Stopped> = 0;
template <> inline constexpr int kFields<term::Suspend> = 3;
template <> inline constexpr int kFields<term::BodySuspend> = 1;
template <> inline constexpr int kFields<JitBlock> = 3;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

// Whether two addresses lie within a 32-bit displacement of each other.
bool near(uint64_t a, uint64_t b) { return a - b + (uint64_t{1} << 32) < (uint64_t{1} << 33); }

class Bytes {
public:
    std::string out;
    const std::vector<uint64_t>* cells = nullptr;
    bool near_cell = false;  // a number other than a cell lies near one

    template <class T>
    void put(const T& v) {
        if constexpr (std::is_same_v<T, inst::DCall> || std::is_same_v<T, inst::DResume>) {
            T c = v;
            c.slot = cell_number(v.slot);
            fields(c);
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
                if (cells)
                    for (uint64_t c : *cells) near_cell |= near(static_cast<uint64_t>(v), c);
            out.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if constexpr (IsOptional<T>::value) {
            put<uint8_t>(v ? 1 : 0);
            if (v) put(*v);
        } else if constexpr (IsVector<T>::value) {
            put<uint64_t>(v.size());
            for (const auto& e : v) put(e);
        } else if constexpr (IsArray<T>::value) {
            for (const auto& e : v) put(e);
        } else if constexpr (IsVariant<T>::value) {
            put<uint32_t>(static_cast<uint32_t>(v.index()));
            std::visit([this](const auto& x) { put(x); }, v);
        } else {
            static_assert(kFields<T> >= 0, "a record of the JIT's form without its field count");
            fields(v);
        }
    }

private:
    // 0 stays 0 (no cell yet); a cell is its number from 1.
    int64_t cell_number(int64_t slot) const {
        if (slot == 0 || !cells) return slot;
        for (size_t k = 0; k < cells->size(); ++k)
            if ((*cells)[k] == static_cast<uint64_t>(slot)) return static_cast<int64_t>(k + 1);
        return slot;
    }
    template <class... F>
    void all(const F&... f) {
        (put(f), ...);
    }
    template <class T>
    void fields(const T& v) {
        constexpr int n = kFields<T>;
        if constexpr (n == 0) {
            (void)v;
        } else if constexpr (n == 1) {
            const auto& [a] = v;
            all(a);
        } else if constexpr (n == 2) {
            const auto& [a, b] = v;
            all(a, b);
        } else if constexpr (n == 3) {
            const auto& [a, b, c] = v;
            all(a, b, c);
        } else if constexpr (n == 4) {
            const auto& [a, b, c, d] = v;
            all(a, b, c, d);
        } else if constexpr (n == 5) {
            const auto& [a, b, c, d, e] = v;
            all(a, b, c, d, e);
        } else if constexpr (n == 7) {
            const auto& [a, b, c, d, e, f, g] = v;
            all(a, b, c, d, e, f, g);
        } else if constexpr (n == 8) {
            const auto& [a, b, c, d, e, f, g, h] = v;
            all(a, b, c, d, e, f, g, h);
        } else if constexpr (n == 9) {
            const auto& [a, b, c, d, e, f, g, h, i] = v;
            all(a, b, c, d, e, f, g, h, i);
        } else {
            static_assert(n < 0, "no binding of this many fields");
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Hashes and keys

uint64_t mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

uint64_t hash_bytes(std::string_view s, uint64_t seed) {
    uint64_t h = mix64(seed ^ (s.size() * 0x9e3779b97f4a7c15ull));
    size_t k = 0;
    for (; k + 8 <= s.size(); k += 8) {
        uint64_t w = 0;
        std::memcpy(&w, s.data() + k, 8);
        h = mix64(h ^ w) + 0x9e3779b97f4a7c15ull;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, s.data() + k, s.size() - k);
    return mix64(h ^ tail ^ (uint64_t{s.size() - k} << 56));
}

// The build id note of an ELF image's notes.
std::string build_id_of_notes(const uint8_t* p, size_t n) {
    size_t at = 0;
    while (at + 12 <= n) {
        uint32_t namesz = 0, descsz = 0, type = 0;
        std::memcpy(&namesz, p + at, 4);
        std::memcpy(&descsz, p + at + 4, 4);
        std::memcpy(&type, p + at + 8, 4);
        const size_t name_at = at + 12;
        const size_t desc_at = name_at + ((namesz + 3) & ~size_t{3});
        const size_t next = desc_at + ((descsz + 3) & ~size_t{3});
        if (next > n || next <= at) break;
        if (type == NT_GNU_BUILD_ID && namesz == 4 && std::memcmp(p + name_at, "GNU", 4) == 0)
            return std::string(reinterpret_cast<const char*>(p + desc_at), descsz);
        at = next;
    }
    return {};
}

int main_program_note(struct dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::string*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        *out = build_id_of_notes(reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz);
        if (!out->empty()) break;
    }
    return 1;  // the first object is the program
}

// A file's identity: its build id, else its size and modification time; "" when it cannot be read.
std::string file_identity(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string id;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        ElfW(Ehdr) eh;
        if (::pread(fd, &eh, sizeof eh, 0) == static_cast<ssize_t>(sizeof eh) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
            eh.e_phentsize == sizeof(ElfW(Phdr)) && eh.e_phnum < 256) {
            std::vector<ElfW(Phdr)> ph(eh.e_phnum);
            const auto want = static_cast<ssize_t>(ph.size() * sizeof(ElfW(Phdr)));
            if (::pread(fd, ph.data(), static_cast<size_t>(want), static_cast<off_t>(eh.e_phoff)) == want) {
                for (const ElfW(Phdr)& p : ph) {
                    if (p.p_type != PT_NOTE || p.p_filesz > 65536) continue;
                    std::vector<uint8_t> notes(p.p_filesz);
                    if (::pread(fd, notes.data(), notes.size(), static_cast<off_t>(p.p_offset)) !=
                        static_cast<ssize_t>(notes.size()))
                        continue;
                    id = build_id_of_notes(notes.data(), notes.size());
                    if (!id.empty()) break;
                }
            }
        }
        if (id.empty())
            id = fmt::format("{}:{}:{}.{}", static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_ino),
                             static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec));
    }
    ::close(fd);
    return id;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The program's and its generator module's identities, once per process.
const std::string& program_identity() {
    static std::once_flag once;
    static std::string id;
    std::call_once(once, [] {
        std::string own;
        dl_iterate_phdr(&main_program_note, &own);
        const std::optional<std::string> exe = platform::executable_path();
        if (own.empty() && exe) own = file_identity(*exe);
        std::string module;
        if (exe) {
            const std::string here = folder_of(*exe);
            for (const std::string& c : {here + "/libvexa_jit_llvm.so", folder_of(here) + "/bin/libvexa_jit_llvm.so"}) {
                if (::access(c.c_str(), F_OK) != 0) continue;
                module = file_identity(c);
                break;
            }
        }
        // Without either identity nothing tells builds apart: each run its own.
        if (own.empty() || module.empty()) own = fmt::format("unknown {}", static_cast<long>(::getpid()));
        id = own + "|" + module;
    });
    return id;
}

// Entry layout: magic, version, build, processor, translation (length, bytes), image (length,
// bytes), then the checksum of all before it.
constexpr char kMagic[8] = {'V', 'X', 'J', 'I', 'T', 'S', 0, 1};
constexpr uint32_t kEntryVersion = 1;
constexpr size_t kHeaderBytes = 8 + 4 + 8 + 8;
constexpr uint64_t kEntryMaxBytes = uint64_t{256} << 20;

std::atomic<bool> g_warned{false};

bool trusted(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string errno_text(int e) { return std::strerror(e); }

// Creates the folders of `path` that are missing, each of mode 0700.
bool make_folders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::vector<uint64_t> call_cells(const JitFunc& f) {
    std::vector<uint64_t> out;
    auto add = [&](int64_t slot) {
        const auto c = static_cast<uint64_t>(slot);
        if (slot != 0 && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const JitBlock& b : f.blocks)
        for (const JitInst& i : b.insts) {
            if (const auto* c = std::get_if<inst::DCall>(&i)) add(c->slot);
            if (const auto* r = std::get_if<inst::DResume>(&i)) add(r->slot);
        }
    return out;
}

std::optional<std::string> translation_bytes(const JitFunc& f) {
    const auto& [name, blocks, saved_vars, written_back, entries, param_words, var_count, resume_limit, area_size, entry,
                 result_words, replay_entry, frame_backed, resume_anywhere, result_real, needs_frame_form, giveup_op,
                 giveup_var, chain_leave, native_entry] = f;
    (void)name;
    const std::vector<uint64_t> cells = call_cells(f);
    Bytes b;
    b.cells = cells.empty() ? nullptr : &cells;
    b.out.reserve(64 + blocks.size() * 64);
    b.put(blocks);
    b.put(saved_vars);
    b.put(written_back);
    b.put(entries);
    b.put(param_words);
    b.put(var_count);
    b.put(resume_limit);
    b.put(area_size);
    b.put(entry);
    b.put(result_words);
    b.put(replay_entry);
    b.put(frame_backed);
    b.put(resume_anywhere);
    b.put(result_real);
    b.put(needs_frame_form);
    b.put(giveup_op);
    b.put(giveup_var);
    b.put(chain_leave);
    b.put(native_entry);
    if (b.near_cell) return std::nullopt;
    // Each cell's distance to the first cell before it that lies near it, or none: code may
    // reach one cell from another near it.
    b.cells = nullptr;
    b.put(static_cast<uint64_t>(cells.size()));
    for (size_t j = 1; j < cells.size(); ++j) {
        size_t k = 0;
        while (k < j && !near(cells[j], cells[k])) ++k;
        b.put(static_cast<uint64_t>(k));
        b.put(k < j ? cells[j] - cells[k] : uint64_t{0});
    }
    return std::move(b.out);
}

uint64_t store_build_key(const RuntimeSymbols& symbols, std::string_view opt) {
    std::string text = program_identity();
    text += '|';
    text += opt;
    for (const RuntimeSymbol& s : symbols.named) {
        text += '|';
        text += s.name;
    }
    for (const RuntimeRow& r : symbols.table) text += fmt::format("|{}:{}", r.op, r.name);
    if (symbols.drives) {
        text += "|drives";
        text.append(reinterpret_cast<const char*>(&*symbols.drives), sizeof(DriveLayout));
    }
    text.append(symbols.logic_not.begin(), symbols.logic_not.end());
    text.append(symbols.logic_map.begin(), symbols.logic_map.end());
    return hash_bytes(text, 0x5eed);
}

uint64_t store_cpu_key() {
    std::string text;
    unsigned a = 0, b = 0, c = 0, d = 0;
    auto leaf = [&](unsigned l, unsigned sub) {
        a = b = c = d = 0;
        __get_cpuid_count(l, sub, &a, &b, &c, &d);
        for (unsigned w : {a, b, c, d}) text.append(reinterpret_cast<const char*>(&w), 4);
    };
    leaf(0, 0);
    leaf(1, 0);
    // Leaf 1's processor numbers in b (APIC id, count) differ between cores of one machine.
    std::memset(text.data() + 16 + 4, 0, 4);
    leaf(7, 0);
    leaf(7, 1);
    leaf(0xd, 0);
    leaf(0xd, 1);
    leaf(0x80000001, 0);
    return hash_bytes(text, 0xc0de);
}

void warn_store_once(const std::string& text) {
    if (g_warned.exchange(true)) return;
    std::fflush(stdout);
    fmt::print(stderr, "warning: {}\n", text);
    std::fflush(stderr);
}

void reset_store_warning() { g_warned.store(false); }

std::expected<std::unique_ptr<CodeStore>, std::string> CodeStore::open(const std::string& folder, uint64_t build,
                                                                       uint64_t cap) {
    if (folder.empty() || folder.front() != '/')
        return std::unexpected(fmt::format("the JIT's code store {} is not an absolute path", folder));
    if (!make_folders(folder))
        return std::unexpected(fmt::format("the JIT's code store {} cannot be made: {}", folder, errno_text(errno)));
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return std::unexpected(fmt::format("the JIT's code store {} cannot be read: {}", folder, errno_text(errno)));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("the JIT's code store {} is not a folder", folder));
    if (st.st_uid != ::geteuid())
        return std::unexpected(fmt::format("the JIT's code store {} belongs to another user: it is not used", folder));
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::unexpected(fmt::format("the JIT's code store {} is writable by others: it is not used", folder));
    std::unique_ptr<CodeStore> s(new CodeStore());
    s->folder_ = folder;
    while (s->folder_.size() > 1 && s->folder_.back() == '/') s->folder_.pop_back();
    s->build_ = build;
    s->cpu_ = store_cpu_key();
    s->cap_ = cap;
    return s;
}

std::optional<CodeStore::Key> CodeStore::key_of(const JitFunc& f) const {
    std::optional<std::string> bytes = translation_bytes(f);
    if (!bytes) return std::nullopt;
    Key k;
    k.translation = std::move(*bytes);
    k.hash = hash_bytes(k.translation, 0x7a);
    const uint64_t name = mix64(k.hash ^ mix64(build_ ^ mix64(cpu_)));
    k.file = fmt::format("{}/{:016x}{}", folder_, name, kStoreEntrySuffix);
    return k;
}

std::optional<std::string> CodeStore::find(const Key& key) const {
    const int fd = ::open(key.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && trusted(st) &&
              static_cast<uint64_t>(st.st_size) >= kHeaderBytes + 24 &&
              static_cast<uint64_t>(st.st_size) <= kEntryMaxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ok = done == bytes.size();
    }
    // Used now: the entry is the last to go when the store is trimmed.
    if (ok) (void)::futimens(fd, nullptr);
    ::close(fd);
    if (!ok) return std::nullopt;
    const std::string_view v(bytes);
    uint64_t sum = 0;
    std::memcpy(&sum, v.data() + v.size() - 8, 8);
    if (hash_bytes(v.substr(0, v.size() - 8), 0xc4ec) != sum) return std::nullopt;
    if (std::memcmp(v.data(), kMagic, 8) != 0) return std::nullopt;
    uint32_t version = 0;
    uint64_t build = 0, cpu = 0, tlen = 0, ilen = 0;
    std::memcpy(&version, v.data() + 8, 4);
    std::memcpy(&build, v.data() + 12, 8);
    std::memcpy(&cpu, v.data() + 20, 8);
    if (version != kEntryVersion || build != build_ || cpu != cpu_) return std::nullopt;
    size_t at = kHeaderBytes;
    std::memcpy(&tlen, v.data() + at, 8);
    at += 8;
    if (tlen != key.translation.size() || v.size() - 8 - at < tlen + 8) return std::nullopt;
    if (v.substr(at, tlen) != key.translation) return std::nullopt;
    at += tlen;
    std::memcpy(&ilen, v.data() + at, 8);
    at += 8;
    if (ilen != v.size() - 8 - at) return std::nullopt;
    return std::string(v.substr(at, ilen));
}

bool CodeStore::save(const Key& key, std::string_view image) {
    std::string bytes;
    bytes.reserve(kHeaderBytes + 24 + key.translation.size() + image.size());
    bytes.append(kMagic, 8);
    auto put = [&](auto w) { bytes.append(reinterpret_cast<const char*>(&w), sizeof w); };
    put(kEntryVersion);
    put(build_);
    put(cpu_);
    put(static_cast<uint64_t>(key.translation.size()));
    bytes += key.translation;
    put(static_cast<uint64_t>(image.size()));
    bytes += image;
    put(hash_bytes(bytes, 0xc4ec));
    // A temporary of this entry's own: never another writer's, never a link.
    const std::string tmp = fmt::format("{}.tmp-{}-{:x}-{}", key.file, static_cast<long>(::getpid()),
                                        std::hash<std::thread::id>{}(std::this_thread::get_id()), temp_counter_++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), key.file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (!counted_) {
        counted_ = true;
        trim();
    } else {
        total_ += bytes.size();
        if (total_ > cap_) trim();
    }
    return true;
}

// Counts the entries' bytes; past the cap, removes the least recently used until a quarter of
// the cap is free.
void CodeStore::trim() {
    struct Entry {
        std::string path;
        int64_t sec = 0, nsec = 0;
        uint64_t size = 0;
    };
    std::vector<Entry> entries;
    total_ = 0;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    while (const struct dirent* d = ::readdir(dir)) {
        const std::string_view name(d->d_name);
        if (name.size() < 5 || name.substr(name.size() - 4) != kStoreEntrySuffix) continue;
        Entry e;
        e.path = folder_ + "/" + std::string(name);
        struct stat st;
        if (::lstat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        e.sec = st.st_mtim.tv_sec;
        e.nsec = st.st_mtim.tv_nsec;
        e.size = static_cast<uint64_t>(st.st_size);
        total_ += e.size;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    if (total_ <= cap_) return;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.sec != b.sec ? a.sec < b.sec : a.nsec < b.nsec; });
    const uint64_t goal = cap_ - cap_ / 4;
    for (const Entry& e : entries) {
        if (total_ <= goal) break;
        if (::unlink(e.path.c_str()) == 0) total_ -= e.size;
    }
}

}  // namespace vexa::jit
