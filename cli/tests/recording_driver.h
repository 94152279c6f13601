#pragma once
// A stand-in for the nested driver: records every argument list and returns a chosen code.

#include <span>
#include <string>
#include <vector>

#include "cli/compat/dispatch.h"

namespace vexa::cli {

struct RecordingDriver final : NestedDriver {
    std::vector<std::vector<std::string>> calls;
    int code = 0;
    int run(std::span<const std::string> args, const Console&) override {
        calls.emplace_back(args.begin(), args.end());
        return code;
    }
};

}  // namespace vexa::cli
