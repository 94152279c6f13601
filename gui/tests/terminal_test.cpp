// The Terminal's store and the source locations found in its lines.
#include "gui/terminal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vexa::gui {
namespace {

TEST(Terminal, SourceLinks) {
    struct Case {
        std::string text;
        std::optional<SourceLink> link;
    };
    const std::string long_column = "tb.vhd:4:" + std::string(21, '9') + " x";
    for (const Case& c : {
             Case{"/home/u/tb.vhd:12:5: error: x", SourceLink{"/home/u/tb.vhd", 12, 5, 0, 19}},
             Case{"C:\\work\\tb.vhd:12:5: error", SourceLink{"C:\\work\\tb.vhd", 12, 5, 0, 19}},
             Case{"see (top.VHDL:7)", SourceLink{"top.VHDL", 7, 1, 5, 15}},
             Case{"at 'b.vht:3:1'", SourceLink{"b.vht", 3, 1, 4, 13}},
             Case{".vhd:3", std::nullopt},
             Case{"tb.vhd:x", std::nullopt},
             Case{"tb.vhd:12:x", SourceLink{"tb.vhd", 12, 1, 0, 9}},
             Case{"a.txt:1 then b.vhd:2 and c.vhd:3", SourceLink{"b.vhd", 2, 1, 13, 20}},
             Case{"x.vhd:" + std::string(21, '1') + " y.vhd:9", SourceLink{"y.vhd", 9, 1, 28, 35}},
             Case{long_column, SourceLink{"tb.vhd", 4, 1, 0, 30}},
             Case{"no colon here", std::nullopt},
         })
        EXPECT_EQ(find_source_link(c.text), c.link) << c.text;
}

TEST(Terminal, KeepsTheLastLinesWithTheirCounts) {
    Terminal t;
    push_terminal_line(t, {"first warning", TerminalKind::Warning});
    push_terminal_line(t, {"a failure", TerminalKind::Failure});
    for (size_t i = 2; i < kTerminalMaxLines; ++i) push_terminal_line(t, {"out", TerminalKind::Output});
    EXPECT_EQ(dropped_note(t), std::nullopt);
    // The error filter's list is built now and then follows the pushes.
    t.show_output = false;
    t.visible.reset();
    EXPECT_EQ(visible_lines(t), (std::deque<uint64_t>{0, 1}));
    push_terminal_line(t, {"last", TerminalKind::Simulator});
    EXPECT_EQ(t.lines.size(), kTerminalMaxLines);
    EXPECT_EQ(t.dropped, 1u);
    EXPECT_EQ(t.warnings, 0u);
    EXPECT_EQ(t.errors, 1u);
    EXPECT_EQ(visible_lines(t), (std::deque<uint64_t>{1, 200'000}));
    push_terminal_line(t, {"out", TerminalKind::Output});
    EXPECT_EQ(t.errors, 0u);
    EXPECT_EQ(visible_lines(t), (std::deque<uint64_t>{200'000}));
    for (size_t i = t.dropped + t.lines.size(); i < 250'000; ++i) push_terminal_line(t, {"out", TerminalKind::Output});
    EXPECT_EQ(dropped_note(t), "50000 earlier lines dropped (the terminal keeps the last 200000)");
    EXPECT_EQ(t.lines.front().text, "out");
    // Clear keeps what the user chose to see.
    t.filter = "WARN";
    t.follow = false;
    clear(t);
    EXPECT_TRUE(t.lines.empty());
    EXPECT_EQ(t.dropped, 0u);
    EXPECT_TRUE(t.follow);
    EXPECT_EQ(t.filter, "WARN");
    EXPECT_FALSE(t.show_output);
    for (std::string_view text : {"a Warning here", "prewarned", "no", "ÄWARN"})
        push_terminal_line(t, {std::string(text), TerminalKind::Simulator});
    EXPECT_EQ(visible_lines(t), (std::deque<uint64_t>{0, 1, 3}));
    t.show_simulator = false;
    t.visible.reset();
    EXPECT_TRUE(visible_lines(t).empty());
}

// The list of lines that pass, however it was reached (built, narrowed by a longer filter,
// followed by pushes, past the bound), equals a plain look at every stored line.
TEST(Terminal, TheShownLinesEqualAPlainLookAtEveryLine) {
    std::mt19937 rng(7);
    const std::vector<std::string> words = {"warn", "Warning", "WA", "w", "note", "é", "tb.vhd:3", "line", "x"};
    auto lowered = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    };
    auto plain = [&](const Terminal& t) {
        const bool shows[] = {t.show_output, t.show_notes, t.show_warnings, t.show_errors, t.show_errors,
                              t.show_simulator};
        const std::string filter = lowered(t.filter);
        std::deque<uint64_t> out;
        for (size_t i = 0; i < t.lines.size(); ++i)
            if (shows[size_t(t.lines[i].kind)] && lowered(t.lines[i].text).find(filter) != std::string::npos)
                out.push_back(t.dropped + i);
        return out;
    };
    Terminal t;
    for (int round = 0; round < 700; ++round) {
        const unsigned what = rng() % 10;
        if (what < 5) {
            // A batch of lines, as a run sends them.
            TerminalBatch batch;
            const size_t n = round % 60 == 59 ? 20000 + rng() % 40000 : 1 + rng() % 40;
            for (size_t i = 0; i < n; ++i)
                batch.add(words[rng() % words.size()] + " " + words[rng() % words.size()],
                          TerminalKind(rng() % 6));
            push_terminal_lines(t, batch);
        } else if (what < 8) {
            // A keystroke: a character typed at the end (narrowing) or taken away.
            if (t.filter.empty() || rng() % 3) t.filter += "wWaArnNiIgé"[rng() % 11];
            else t.filter.pop_back();
            if (t.filter.size() > 6) t.filter.clear();
        } else {
            const unsigned k = rng() % 5;
            bool* flags[] = {&t.show_output, &t.show_notes, &t.show_warnings, &t.show_errors, &t.show_simulator};
            *flags[k] = !*flags[k];
        }
        if (round % 3 == 0 || t.lines.size() < 5000)
            ASSERT_EQ(visible_lines(t), plain(t)) << "round " << round << " filter " << t.filter;
    }
    EXPECT_GT(t.dropped, 0u);  // the bound was passed and the store gave space back
}

TEST(Terminal, ABatchKeepsOrderKindsAndTexts) {
    Terminal t;
    push_terminal_line(t, {"before", TerminalKind::Simulator});
    TerminalBatch batch;
    batch.add("one", TerminalKind::Note);
    batch.add("bad \xff byte", TerminalKind::Output);
    batch.add(std::string(kTerminalMaxLineBytes + 3, 'z'), TerminalKind::Error);
    batch.add("", TerminalKind::Warning);
    push_terminal_lines(t, batch);
    ASSERT_EQ(t.lines.size(), 5u);
    EXPECT_EQ(t.lines[1].text, "one");
    EXPECT_EQ(t.lines[2].text, "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(t.lines[3].text, terminal_text(std::string(kTerminalMaxLineBytes + 3, 'z')));
    EXPECT_EQ(t.lines[4].text, "");
    EXPECT_EQ(t.lines[4].kind, TerminalKind::Warning);
    EXPECT_EQ(t.errors, 1u);
    EXPECT_EQ(t.warnings, 1u);
    // A batch larger than the store keeps its last lines.
    TerminalBatch many;
    for (size_t i = 0; i < kTerminalMaxLines + 10; ++i) many.add(std::to_string(i), TerminalKind::Output);
    push_terminal_lines(t, many);
    EXPECT_EQ(t.lines.size(), kTerminalMaxLines);
    EXPECT_EQ(t.dropped, 15u);
    EXPECT_EQ(t.lines.front().text, "10");
    EXPECT_EQ(t.lines.back().text, std::to_string(kTerminalMaxLines + 9));
    EXPECT_EQ(t.errors, 0u);
}

TEST(Terminal, LineTexts) {
    EXPECT_EQ(terminal_text("plain"), "plain");
    EXPECT_EQ(terminal_text("a\xff" "b"), "a\xEF\xBF\xBD" "b");
    // Bad bytes past whole words of ASCII, and a character split across two words.
    EXPECT_EQ(terminal_text("abcdefgh\xff"), "abcdefgh\xEF\xBF\xBD");
    EXPECT_EQ(terminal_text("abcdefghijklmnop\xC3"), "abcdefghijklmnop\xEF\xBF\xBD");
    EXPECT_EQ(terminal_text("abcdefg\xC3\xA9hijklmno"), "abcdefg\xC3\xA9hijklmno");
    EXPECT_EQ(terminal_text("abcdefghijklmnop"), "abcdefghijklmnop");
    const std::string wide = std::string(kTerminalMaxLineBytes - 1, 'x') + "é" + std::string(10, 'y');
    const std::string cut = terminal_text(wide);
    EXPECT_EQ(cut, std::string(kTerminalMaxLineBytes - 1, 'x') + " … (12 more bytes)");
}

}  // namespace
}  // namespace vexa::gui
