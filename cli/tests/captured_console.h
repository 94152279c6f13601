#pragma once
// A console whose two streams are read back as text, for the driver's tests.

#include <cstdio>
#include <string>

#include "cli/program.h"

namespace vexa::cli {

struct Captured {
    Console console;
    Captured() {
        console.out = std::tmpfile();
        console.err = std::tmpfile();
        console.program = "vexa";
    }
    ~Captured() {
        std::fclose(console.out);
        std::fclose(console.err);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    static std::string read(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        return text;
    }
    std::string out() { return read(console.out); }
    std::string err() { return read(console.err); }
};

}  // namespace vexa::cli
