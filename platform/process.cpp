#include "platform/process.h"
#include "platform/file_replace.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace vexa::platform {

std::optional<std::string> executable_path() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::nullopt;
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::expected<int, Error> run_program(const std::string& path, std::span<const std::string> args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int err = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ); err != 0)
        return std::unexpected(errno_error(err));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(errno_error(errno));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

uint32_t process_id() { return static_cast<uint32_t>(::getpid()); }

std::optional<uint64_t> physical_memory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return std::nullopt;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::optional<MemoryCounters> process_memory() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return std::nullopt;
    MemoryCounters c;
    bool rss = false;
    bool hwm = false;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "VmRSS: %llu kB", &kib) == 1) {
            c.resident = kib * 1024;
            rss = true;
        } else if (std::sscanf(line, "VmHWM: %llu kB", &kib) == 1) {
            c.peak_resident = kib * 1024;
            hwm = true;
        }
    }
    std::fclose(f);
    if (!rss || !hwm) return std::nullopt;
    return c;
}

uint64_t peak_resident_now() {
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss < 0) return 0;
    return uint64_t(usage.ru_maxrss) * 1024;
}

std::optional<uint64_t> address_space_limit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return uint64_t(limit.rlim_cur);
}

void* reserve_address_space(size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void release_address_space(void* block, size_t bytes) {
    if (block != nullptr) ::munmap(block, bytes);
}

}  // namespace vexa::platform
