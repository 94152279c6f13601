#pragma once
// `transcript file F`: a copy of what a script prints, written to a file as it is printed.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "cli/program.h"

namespace vexa::cli {

class Transcript {
public:
    Transcript(const Console& base, std::string tool) : base_(base), console_(base), tool_(std::move(tool)) {}
    ~Transcript() { close(); }
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // The console a script's commands print to: the base one, copied to the file while one is open.
    const Console& console() const { return console_; }
    // Starts the copy in `path` (written anew), closing any earlier one; an empty path only closes.
    // Error: "cannot write the transcript {}: {}".
    std::optional<std::string> open(const std::string& path);
    // Ends the copy; a file that could not be written whole is named on the base console.
    void close();

private:
    Console base_;
    Console console_;
    std::string tool_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace vexa::cli
