#pragma once
// Words of the other simulators' command lines, as the ghdl and nvc front ends read them.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vexa::cli::compat_words {

// `s` with ASCII letters in lower case.
inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Whether `arg` is one of `words`.
inline bool one_of(std::string_view arg, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), arg) != words.end();
}

// Whether `arg` starts with one of `prefixes`.
inline bool starts_with_any(std::string_view arg, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return arg.starts_with(p); });
}

}  // namespace vexa::cli::compat_words
