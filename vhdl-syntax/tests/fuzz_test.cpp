// Deterministic random inputs through parse_design_file: random bytes, token soups from a VHDL
// vocabulary, and mutations of the corpus fixtures, at every version with and without PSL
// comments. Every input must parse without an internal error into a tree whose invariants hold
// and whose tokens reproduce the text.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/check.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::syntax {
namespace {

namespace fs = std::filesystem;

// splitmix64: small, fast and the same on every platform.
class Rng {
public:
    // The seed is the whole starting state, so a fixed seed replays the same inputs on each run
    // and the number in a failure message is enough to find the input again.
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // Unsigned overflow wraps by definition. Only the sum is stored; the mixing below works on
        // a copy and does not feed back into the state.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n = 0 it returns 0, avoids a division by zero and draws no number.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
    // `below(100)` gives 0 to 99, so `chance(70)` holds for 70 of the 100 values, `chance(0)`
    // never does and `chance(100)` always does.
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

// Indexed by the number that `check_parse` casts to `VhdlVersion`, so the order must follow the
// values of that enum.
constexpr std::array<const char*, 4> kVersionNames = {"93", "02", "08", "19"};

// Everything a parse result must satisfy, whatever the input.
void check_parse(std::string_view text, const std::string& what) {
    // Tries eight combinations per input, four versions with PSL comments off and on. The versions
    // differ in what counts as a keyword, so the same text can take different paths.
    for (uint8_t v = 0; v < 4; ++v) {
        for (bool psl : {false, true}) {
            const auto version = static_cast<VhdlVersion>(v);
            ParsedFile f;
            try {
                // MODE is defined as "fast" so that the `if MODE = "fast" then` directive in the
                // vocabulary selects its text and does not skip it.
                f = parse_design_file(text, version, {{"MODE", "fast"}}, psl);
            } catch (const InternalError& e) {
                ADD_FAILURE() << what << " (VHDL-" << kVersionNames[v] << (psl ? ", psl" : "")
                              << "): internal error: " << e.what();
                // `f` holds no result after the exception, so the checks below are left out and
                // the next combination is tried.
                continue;
            }
            // A lambda, so the label is built only when a check fails and not for each parse.
            const auto where = [&] {
                return fmt::format("{} (VHDL-{}{})", what, kVersionNames[v], psl ? ", psl" : "");
            };
            auto broken = check_tree_invariants(f.tree);
            if (broken) {
                ADD_FAILURE() << where() << ": " << *broken;
                // A tree with broken invariants is not examined further.
                continue;
            }
            // Tokens must tile the text: each starts where the previous one ended and has at least
            // one byte. For "a b" that is 0..1, 1..2, 2..3, ending at the size 3. A gap, an
            // overlap or an empty token breaks the chain. An empty text with no tokens passes,
            // since `pos` stays 0.
            uint32_t pos = 0;
            bool lossless = f.tree.token_flags.size() == f.tree.tokens.size();
            for (const Token& t : f.tree.tokens) {
                if (t.start != pos || t.end <= t.start) lossless = false;
                pos = t.end;
            }
            if (!lossless || pos != text.size())
                ADD_FAILURE() << where() << ": tokens do not cover the text";
            for (const Diagnostic& d : f.diagnostics) {
                // An empty span is allowed, also at the very end of the text, where messages about
                // missing tokens point.
                if (d.span.start > d.span.end || d.span.end > text.size()) {
                    ADD_FAILURE() << where() << ": diagnostic span " << d.span.start << ".."
                                  << d.span.end << " outside the text: " << d.message;
                    break;
                }
            }
            // One failing combination is enough. This looks at the whole running test, and the
            // callers make the same check to stop generating inputs.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

std::vector<std::string> fixtures() {
    std::vector<std::string> texts;
    // `__FILE__` finds the fixtures beside this source when that path exists at run time.
    // Otherwise the path below is taken relative to the working directory.
    fs::path dir = fs::path(__FILE__).parent_path() / "fixtures";
    if (!fs::is_directory(dir)) dir = "vhdl-syntax/tests/fixtures";
    std::vector<fs::path> paths;
    std::error_code ec;
    // With an error code the iterator does not throw on a missing directory but acts as empty; the
    // caller then fails on the empty list.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".vhd") paths.push_back(e.path());
    }
    // Directory order is unspecified. Sorting ties each fixture number, and the random numbers
    // used on it, to the same file on each machine.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        // Binary mode keeps CR LF line ends as they are stored.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
    }
    return texts;
}

// Pieces a VHDL file is made of, with the constructs that stress recovery: directives, PSL,
// unbalanced brackets, unclosed literals and comments.
// clang-format off
constexpr const char* kVocabulary[] = {
    "entity", "architecture", "package", "body", "configuration", "context", "library", "use",
    "is", "of", "begin", "end", "generic", "port", "map", "signal", "variable", "constant",
    "shared", "type", "subtype", "record", "array", "range", "to", "downto", "process", "block",
    "component", "for", "generate", "if", "elsif", "else", "then", "case", "when", "others",
    "loop", "while", "exit", "next", "return", "function", "procedure", "pure", "impure", "new",
    "protected", "alias", "attribute", "file", "open", "wait", "until", "on", "assert", "report",
    "severity", "null", "with", "select", "force", "release", "view", "private", "vunit", "vprop",
    "vmode", "inherit", "property", "sequence", "default", "clock", "always", "never",
    "eventually", "next_e", "forall", "abort", "cover", "assume", "restrict", "fairness", "strong",
    "inertial", "transport", "reject", "after", "postponed", "guarded", "all", "and", "or", "not",
    "xor", "abs", "mod", "disconnect", "group", "units", "label", "parameter", "clk", "rst", "a",
    "b", "x", "ieee", "work", "std_logic", "natural", "\\ext id\\", "e", "s", "0", "1", "16#FF#",
    "2:1010:", "1.5e3", "10 ns", "'0'", "'", "\"str\"", "\"unclosed", "x\"AB\"", "12ux\"F\"",
    "%pct%", "(", ")", "[", "]", "{", "}", ";", ":", ",", ".", "=>", "<=", ":=", "<>", "<<", ">>",
    "?", "??", "?=", "|", "!", "@", "^", "->", "|->", "|=>", "<->", "&", "+", "-", "*", "/", "**",
    "=", "/=", "<", ">", "`", "`if", "`else", "`end", "`elsif", "`warning \"w\"", "`error",
    "`protect begin_protected", "`protect end_protected", "`if MODE = \"fast\" then",
    "`if VHDL_VERSION >= \"2019\" then", "-- c", "-- psl", "--psl assert always a", "/*", "*/",
    "/* c */", "\n", "\r\n", "\r", " ", "\t", "#", "$", "\xC3\xA9", "\xE9", "\x01", "\xFF",
};
// clang-format on

std::string token_soup(Rng& rng, size_t count) {
    std::string s;
    constexpr size_t n = std::size(kVocabulary);
    for (size_t i = 0; i < count; ++i) {
        s += kVocabulary[rng.below(n)];
        // In about 30 percent of cases nothing is added and neighbours run together, so `<` and
        // `=` may form `<=` or two words one identifier. The rest get mostly spaces and now and
        // then a line end, which matters for directives and line comments.
        if (rng.chance(70)) s += rng.chance(85) ? " " : "\n";
    }
    return s;
}

std::string random_bytes(Rng& rng, size_t count) {
    std::string s(count, '\0');
    // Mostly printable ASCII so that the lexer gets past single bytes, with any byte now and then.
    for (char& c : s) {
        // 0x20 plus 0 to 0x5E covers 0x20 to 0x7E, the printable ASCII range. About one byte in
        // ten is drawn from all 256 values.
        c = static_cast<char>(rng.chance(90) ? 0x20 + rng.below(0x5F) : rng.below(256));
        if (rng.chance(5)) c = '\n';
    }
    return s;
}

// Applies one to six random edits to its own copy of the text, each working on the result of the
// one before.
std::string mutate(Rng& rng, std::string text) {
    const int edits = 1 + static_cast<int>(rng.below(6));
    // An edit may leave nothing, and a position can only be drawn from a text that is not empty.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t a = rng.below(text.size());
        // `a` is below the size, so the bound is at least 1 and the range never runs past the end.
        const size_t len = 1 + rng.below(std::min<size_t>(200, text.size() - a));
        switch (rng.below(5)) {
            case 0:  // delete a range
                text.erase(a, len);
                break;
            case 1:  // duplicate a range in place
                // `substr` returns a separate string, so inserting into `text` does not disturb
                // its source.
                text.insert(a, text.substr(a, len));
                break;
            case 2: {  // swap two ranges
                const size_t b = rng.below(text.size());
                // Cuts the length so that the range that starts later also fits.
                const size_t len2 = std::min(len, text.size() - std::max(a, b));
                // Ranges that overlap are left alone: with a = 10, b = 14 and length 5, the first
                // ends at 15. The `break` leaves the switch, so the edit is used up without a
                // change.
                if (len2 == 0 || (a < b ? a + len2 > b : b + len2 > a)) break;
                for (size_t i = 0; i < len2; ++i) std::swap(text[a + i], text[b + i]);
                break;
            }
            case 3:  // insert vocabulary
                text.insert(a, token_soup(rng, 1 + rng.below(4)));
                break;
            default:  // truncate
                text.resize(a);
                break;
        }
    }
    return text;
}

TEST(Fuzz, RandomBytes) {
    Rng rng(0x5EED0001);
    for (int i = 0; i < 500; ++i) {
        const std::string text = random_bytes(rng, rng.below(1500));
        check_parse(text, fmt::format("random bytes #{}", i));
        if (HasFailure()) return;
    }
}

TEST(Fuzz, TokenSoup) {
    Rng rng(0x5EED0002);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = token_soup(rng, rng.below(400));
        check_parse(text, fmt::format("token soup #{}", i));
        if (HasFailure()) {
            // Prints the input because it was drawn at random; the fixture and byte tests give
            // only its number.
            ADD_FAILURE() << "input:\n" << text;
            return;
        }
    }
}

TEST(Fuzz, FixtureMutations) {
    const std::vector<std::string> texts = fixtures();
    ASSERT_FALSE(texts.empty());
    // One generator serves all fixtures in turn, so adding a fixture changes the mutations of
    // those sorted after it.
    Rng rng(0x5EED0003);
    for (size_t f = 0; f < texts.size(); ++f) {
        for (int i = 0; i < 80; ++i) {
            const std::string text = mutate(rng, texts[f]);
            check_parse(text, fmt::format("fixture {} mutation #{}", f, i));
            if (HasFailure()) return;
        }
    }
}

TEST(Fuzz, DeepNestingAndLongLines) {
    // Deep brackets, long operator chains and long directive lines must neither recurse without
    // bound nor take quadratic time.
    const std::string deep = "architecture a of e is begin x <= " + std::string(3000, '(') + "a" +
                             std::string(3000, ')') + "; end;";
    check_parse(deep, "deep parentheses");
    std::string chain = "package p is constant c : integer := 0";
    // `+` groups from the left, so this is 20000 additions nested in each other although the text
    // has no brackets.
    for (int i = 0; i < 20000; ++i) chain += " + 1";
    chain += "; end;";
    check_parse(chain, "long operator chain");
    // The brackets are never closed. Syntax errors are fine here; the tree must still be sound and
    // its tokens must cover the text.
    const std::string unbalanced = "entity e is " + std::string(5000, '(') + " end;";
    check_parse(unbalanced, "unbalanced brackets");
}

}  // namespace
}  // namespace vexa::syntax
