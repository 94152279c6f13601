// Find in files: the folder walk, the previews, the limits, cancelling, and the Search panel's
// start, summary and rows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/editor/find_in_files.h"
#include "gui/editor/mod.h"
#include "gui/editor/search_panel.h"
#include "gui/look/settings.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

// The folder is keyed by process id and name and is emptied on each call. Two tests that pass the
// same name would wipe each other's files, so every test here uses its own.
fs::path root(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("vexaw-fif-" + std::to_string(::getpid())) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
// Binary mode keeps "\r\n" and NUL bytes exactly as given. The temporary stream closes at the end
// of its statement, so the text is on disk before a search reads it.
void put(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// The paths are compared as text, without resolving links, so a file reached through a link would
// show up under the link's name.
std::vector<std::string> rel(const fs::path& base, const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(fs::path(p).lexically_relative(base).string());
    return out;
}

// `done` stays empty when no SearchDone arrived; the cancel test relies on that.
struct Result {
    std::vector<std::vector<SearchHit>> batches;
    std::optional<SearchDone> done;
    size_t hits() const {
        size_t n = 0;
        for (const auto& b : batches) n += b.size();
        return n;
    }
};
// Runs the thread's body here and collects what it sent.
Result search(SearchScope scope, std::string query, std::function<void(size_t)> before = {},
              std::shared_ptr<std::atomic<bool>> cancel = nullptr) {
    auto [tx, rx] = platform::make_channel<SearchMessage>();
    SearchRequest r;
    r.sender = std::move(tx);
    r.query = std::move(query);
    r.scope = std::move(scope);
    // A null `cancel` leaves the request's default in place.
    if (cancel) r.cancel = cancel;
    r.before_file = std::move(before);
    // This call returns only after the search has ended, so every message is already queued and
    // the first empty try_recv below means there are no more.
    find_in_files_thread(std::move(r));
    Result out;
    while (auto m = rx.try_recv()) {
        if (auto* h = std::get_if<std::vector<SearchHit>>(&*m))
            out.batches.push_back(std::move(*h));
        else
            out.done = std::get<SearchDone>(*m);
    }
    return out;
}
SearchScope folder(const fs::path& p) { return SearchScope{true, {}, p.string()}; }
SearchScope files(std::vector<std::string> f) { return SearchScope{false, std::move(f), {}}; }

TEST(FindInFiles, TheWalkNamesOrderAndLinks) {
    fs::path r = root("walk");
    // The names probe the filter: case is ignored (Top.VHD, run.Do), a bare ".vhd" has no
    // extension, only the last extension counts (top.vhd.bak), and .git is not entered.
    for (const char* n : {".git/x.vhd", ".vhd", "Top.VHD", "run.Do", ".hidden.vhd", "top.vhd.bak", "notes.txt", "m.vhd",
                          "a/a1.vhd", "a/z/deep.tcl", "b/b1.vhdl", "b/b2.f", "B/up.pro"})
        put(r / n, "x\n");
    // Following this link would lead back to the root again and again.
    fs::create_directory_symlink(r, r / "a" / "loop");  // a link to an ancestor
    fs::create_directory_symlink(r / "b", r / "c");      // a second way to b
    std::atomic<bool> cancel{false};
    std::vector<std::string> got = rel(r, collect_folder_files(r.string(), cancel));
    // A folder's own files come first in byte order, then its subfolders in reverse byte order: b,
    // a, B.
    EXPECT_EQ(got, (std::vector<std::string>{".hidden.vhd", "Top.VHD", "m.vhd", "run.Do", "b/b1.vhdl", "b/b2.f", "a/a1.vhd",
                                             "a/z/deep.tcl", "B/up.pro"}));
    Result res = search(folder(r), "x");
    ASSERT_TRUE(res.done);
    // Every listed file holds a single "x", so files and hits must both equal the length of the
    // walk's list.
    EXPECT_EQ(res.done->files, got.size());
    EXPECT_EQ(res.hits(), got.size());  // each file once
}

TEST(FindInFiles, AFifoAndANulFileAreSkipped) {
    fs::path r = root("fifo");
    // Opening a FIFO for reading blocks until a writer appears, so a search that opened it plainly
    // would hang here.
    ASSERT_EQ(::mkfifo((r / "x.vhd").c_str(), 0600), 0);
    // The explicit length 4 keeps the bytes after the NUL. The "x" before the NUL would match, so
    // getting no hit shows that the whole file is passed over.
    put(r / "l.f", std::string("x\0y\n", 4));
    put(r / "ok.vhd", "-- x\n");
    Result res = search(folder(r), "x");
    ASSERT_TRUE(res.done);
    // Skipped files still count: x.vhd, l.f and ok.vhd make 3.
    EXPECT_EQ(res.done->files, 3u);
    ASSERT_EQ(res.batches.size(), 1u);
    EXPECT_EQ(fs::path(res.batches[0][0].path).filename(), "ok.vhd");
    // The FIFO is now named directly instead of found by the walk, and must be skipped as well.
    Result direct = search(files({(r / "x.vhd").string(), (r / "ok.vhd").string()}), "x");
    EXPECT_EQ(direct.hits(), 1u);
}

TEST(FindInFiles, Previews) {
    struct Case {
        std::string line;
        uint64_t start, end;
        std::string preview;
        uint64_t pstart, pend;
    };
    // In the first case the 8 leading blanks are dropped, so 40..43 becomes 32..35. With `at200`
    // the window opens 60 bytes before the match, at 140, which puts the match at 60..63.
    std::string eight(8, ' '), at200 = std::string(200, 'a') + "XYZ" + std::string(20, 'b');
    // The line is 1000 bytes long. Its preview ends 100 bytes after the match: 14 + 100 = 114.
    std::string long_line = std::string(10, 'a') + "XYZW" + std::string(986, 'c');
    // In the second case the match begins inside the indentation, so trimming stops at the match,
    // at 3, and not at the first letter.
    const Case cases[] = {
        {eight + std::string(32, 'a') + "XYZ  ", 40, 43, std::string(32, 'a') + "XYZ", 32, 35},
        {"      XYZ", 3, 6, "   XYZ", 0, 3},
        {at200, 200, 203, at200.substr(140, 200 - 140 + 3 + 20), 60, 63},
        {long_line, 10, 14, long_line.substr(0, 114), 10, 14},
    };
    for (const Case& c : cases) {
        SearchHit h = make_search_hit(c.line, "/p", 7, c.start, c.end);
        EXPECT_EQ(h.preview, c.preview) << c.line.size();
        EXPECT_EQ(h.preview_start, c.pstart);
        EXPECT_EQ(h.preview_end, c.pend);
        EXPECT_EQ(h.line, 7u);
    }
    // A preview window never cuts a character: é before the window start moves it back.
    std::string accent = std::string(139, 'a') + "\xc3\xa9" + std::string(59, 'b') + "XY";
    // The window would open at 200 - 60 = 140, the second byte of é. It moves back to 139, so the
    // match starts at 200 - 139 = 61.
    SearchHit h = make_search_hit(accent, "/p", 0, 200, 202);
    EXPECT_TRUE(h.preview.starts_with("\xc3\xa9"));
    EXPECT_EQ(h.preview_start, 61u);
}

TEST(FindInFiles, TheLimits) {
    fs::path r = root("limits");
    put(r / "a.vhd", std::string(19990, 'x'));
    put(r / "b.vhd", std::string(15, 'x') + "\n" + std::string(3, 'x'));
    put(r / "c.vhd", "x");
    Result res = search(files({(r / "a.vhd").string(), (r / "b.vhd").string(), (r / "c.vhd").string()}), "x");
    // a.vhd gives 19,990 hits and b.vhd 15 + 3 = 18, which passes 20,000 with 20,008. b.vhd's
    // batch still arrives whole, and c.vhd, which also holds an "x", sends none.
    ASSERT_EQ(res.batches.size(), 2u);
    EXPECT_EQ(res.batches[1].size(), 18u);  // a file's hits are never split between files
    ASSERT_TRUE(res.done);
    EXPECT_TRUE(res.done->truncated);
    // The count covers the whole scope, including c.vhd, which gave no batch.
    EXPECT_EQ(res.done->files, 3u);
    // One file's hits stop at 20,000.
    put(r / "big.vhd", std::string(50000, 'x'));
    Result big = search(files({(r / "big.vhd").string(), (r / "c.vhd").string()}), "x");
    ASSERT_EQ(big.batches.size(), 1u);
    EXPECT_EQ(big.batches[0].size(), 20000u);
    ASSERT_TRUE(big.done);
    EXPECT_TRUE(big.done->truncated);
    // Nothing found: one Done with the count.
    Result none = search(files({(r / "c.vhd").string(), (r / "gone.vhd").string()}), "q");
    EXPECT_TRUE(none.batches.empty());
    ASSERT_TRUE(none.done);
    // gone.vhd does not exist; it counts as a file and does not end the search.
    EXPECT_EQ(none.done->files, 2u);
    EXPECT_FALSE(none.done->truncated);
}

TEST(FindInFiles, TheWalkStopsAtTwentyThousandFiles) {
    fs::path r = root("many");
    // The loop makes 20,001 empty files, one more than the walk takes.
    for (int i = 0; i <= 20000; ++i) std::ofstream(r / ("f" + std::to_string(i) + ".vhd"));
    Result res = search(folder(r), "q");
    ASSERT_TRUE(res.done);
    EXPECT_EQ(res.done->files, 20000u);
    fs::remove_all(r);
}

TEST(FindInFiles, CancelStopsBeforeTheNextFile) {
    fs::path r = root("cancel");
    std::vector<std::string> list;
    for (int i = 0; i < 100; ++i) {
        put(r / (std::to_string(i) + ".vhd"), "x\n");
        list.push_back((r / (std::to_string(i) + ".vhd")).string());
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    size_t last = 0;
    // The callback gets the zero-based index before that file is searched. Cancelling at 10 leaves
    // the batches of files 0 to 9, and no call for 11.
    Result res = search(files(list), "x", [&](size_t i) {
        last = i;
        if (i == 10) cancel->store(true);
    }, cancel);
    EXPECT_EQ(res.batches.size(), 10u);
    EXPECT_EQ(last, 10u);
    // A cancelled search sends no SearchDone, so a receiver must not wait for one.
    EXPECT_FALSE(res.done);
}

TEST(FindInFiles, UnsavedTextsAndLineEndings) {
    fs::path r = root("open");
    put(r / "e.vhd", "a\nb x\n");
    put(r / "crlf.vhd", "a\r\nb x\r\n");
    auto [tx, rx] = platform::make_channel<SearchMessage>();
    SearchRequest q;
    q.sender = std::move(tx);
    q.query = "x";
    q.scope = files({(r / "e.vhd").string(), (r / "crlf.vhd").string()});
    q.open_texts.emplace_back((r / "." / "e.vhd").string(), "x\na\nb");
    find_in_files_thread(std::move(q));
    // Batches arrive in the order of the scope's files, one for each file with hits.
    auto m1 = rx.try_recv(), m2 = rx.try_recv();
    ASSERT_TRUE(m1 && m2);
    const auto& edited = std::get<std::vector<SearchHit>>(*m1);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].line, 0u);
    const auto& crlf = std::get<std::vector<SearchHit>>(*m2);
    ASSERT_EQ(crlf.size(), 1u);
    EXPECT_EQ(crlf[0].line, 1u);
    EXPECT_EQ(crlf[0].start, 2u);
    // The "\r" is not part of the preview.
    EXPECT_EQ(crlf[0].preview, "b x");
}

TEST(SearchPanel, SummaryRowsAndFailures) {
    std::vector<SearchHit> hits;
    EXPECT_EQ(search_summary(hits, 12, false), "0 matches in 0 of 12 files");
    hits.push_back({"/a/x.vhd", "p", 2, 0, 1, 0, 1});
    EXPECT_EQ(search_summary(hits, 12, false), "1 match in 1 of 12 files");
    // This is another spelling of /a/x.vhd. It must count as the same file and share its header
    // row.
    hits.push_back({"/a/./x.vhd", "p", 89, 0, 1, 0, 1});
    hits.push_back({"/a/y.vhd", "p", 0, 0, 1, 0, 1});
    EXPECT_EQ(search_summary(hits, 30, true), "3 matches in 2 of 30 files (stopped at the first 20,000)");
    std::vector<SearchRow> rows = search_rows(hits);
    // Two headers and three hits: x.vhd, hit 0, hit 1, y.vhd, hit 2.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].header);
    EXPECT_FALSE(rows[1].header);
    EXPECT_FALSE(rows[2].header);
    EXPECT_TRUE(rows[3].header);
    // A header row carries the index of its group's first hit.
    EXPECT_EQ(rows[3].hit, 2u);

    Editor e;
    e.search.query = "x";
    e.search.folder_scope = true;
    // With no run and no open file there is no folder to search, so only the status is set.
    start_file_search(e, std::nullopt, {});
    EXPECT_EQ(e.search.status, "Run a simulation or open a file in the editor: the search looks in its files.");
    EXPECT_FALSE(e.search.running());
    Job job;
    // root() creates the folder but not missing.f, so reading the run's files fails.
    job.path = (root("norun") / "missing.f").string();
    e.search.folder_scope = false;
    e.search.hits = hits;
    start_file_search(e, job, {});
    ASSERT_TRUE(e.search.status);
    EXPECT_TRUE(e.search.status->starts_with("Could not read the files of the run: "));
    EXPECT_TRUE(e.search.status->ends_with(". Fix it, or search the folder instead."));
    EXPECT_EQ(e.search.hits.size(), 3u);  // the previous hits stay
}

// Polls for about four seconds at least, then returns nullopt, so a stuck search fails the test
// and does not hang it.
std::optional<std::string> wait_done(SearchPanel& p) {
    for (int i = 0; i < 2000; ++i) {
        if (auto s = drain_search(p)) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

TEST(SearchPanel, ASecondSearchReplacesTheFirst) {
    fs::path r = root("twice");
    for (int i = 0; i < 300; ++i) put(r / ("f" + std::to_string(i) + ".vhd"), "first\nsecond\n");
    put(r / "open.vhd", "open\n");
    Editor e;
    ASSERT_TRUE(open_file_in_editor(e, (r / "open.vhd").string()));
    e.search.query = "first";
    start_file_search(e, std::nullopt, {});
    EXPECT_TRUE(e.search.running());
    e.search.query = "second";
    // Started without draining the first search, whose late batches must not reach the panel.
    start_file_search(e, std::nullopt, {});
    auto status = wait_done(e.search);
    ASSERT_TRUE(status);
    // The 300 numbered files and open.vhd make 301. Hits left from "first" would raise the match
    // count and fail the preview check.
    EXPECT_EQ(*status, "300 matches in 300 of 301 files");
    for (const SearchHit& h : e.search.hits) EXPECT_EQ(h.preview, "second");
    EXPECT_FALSE(e.search.running());
}

TEST(SearchPanel, TheCommandTakesTheSelection) {
    fs::path r = root("cmd");
    put(r / "s.vhd", "signal clk : bit;\n");
    Editor e;
    auto id = open_file_in_editor(e, (r / "s.vhd").string());
    ASSERT_TRUE(id);
    // Clears what opening the file may have queued, so the size check below counts the command's
    // events alone.
    e.events.clear();
    Document& d = *e.find(*id);
    // Columns are zero-based with an exclusive end: "signal " takes 0 to 6, so 7..10 is "clk".
    d.view.cursors.cursors = {Cursor{std::nullopt, {0, 7}, {0, 10}}};
    find_in_files_command(e);
    EXPECT_EQ(e.search.query, "clk");
    EXPECT_TRUE(e.search.focus_query);
    ASSERT_EQ(e.events.size(), 1u);
    EXPECT_EQ(e.events[0].kind, DockRequest::Kind::ShowSearch);
    d.view.cursors.cursors = {Cursor{std::nullopt, {0, 0}, {1, 0}}};  // over a line break: kept
    find_in_files_command(e);
    EXPECT_EQ(e.search.query, "clk");
}

}  // namespace
}  // namespace vexa::gui
