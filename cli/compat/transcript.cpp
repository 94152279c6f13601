#include "cli/compat/transcript.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace vexa::cli {

namespace {

struct Pair {
    std::FILE* first;
    std::FILE* second;
};

ssize_t write_both(void* cookie, const char* data, size_t size) {
    const Pair& pair = *static_cast<Pair*>(cookie);
    const size_t first = std::fwrite(data, 1, size, pair.first);
    std::fwrite(data, 1, size, pair.second);
    // The console decides: a full transcript disk does not stop the run's output.
    return first == size ? static_cast<ssize_t>(size) : -1;
}

int close_pair(void* cookie) {
    delete static_cast<Pair*>(cookie);
    return 0;
}

// A stream that writes each byte to both, unbuffered, so that it keeps its place among the
// writes of other streams.
std::FILE* both(std::FILE* first, std::FILE* second) {
    auto* pair = new Pair{first, second};
    cookie_io_functions_t io{};
    io.write = write_both;
    io.close = close_pair;
    std::FILE* stream = fopencookie(pair, "w", io);
    if (!stream) {
        delete pair;
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace

std::optional<std::string> Transcript::open(const std::string& path) {
    close();
    if (path.empty()) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fmt::format("cannot write the transcript {}: {}", path, std::strerror(errno));
    std::FILE* out = both(base_.out, file);
    std::FILE* err = out ? both(base_.err, file) : nullptr;
    if (!err) {
        if (out) std::fclose(out);
        std::fclose(file);
        return fmt::format("cannot write the transcript {}: out of memory", path);
    }
    // What was printed before goes out first.
    std::fflush(base_.out);
    std::fflush(base_.err);
    file_ = file;
    path_ = path;
    console_.out = out;
    console_.err = err;
    return std::nullopt;
}

void Transcript::close() {
    if (!file_) return;
    std::fclose(console_.out);
    std::fclose(console_.err);
    const bool failed = std::ferror(file_) != 0;
    if (std::fclose(file_) != 0 || failed)
        fmt::print(base_.err, "{}: warning: the transcript {} was not written whole\n", tool_, path_);
    file_ = nullptr;
    console_ = base_;
}

}  // namespace vexa::cli
