// The code store seen from a run: a second run of the same design loads every unit's code and
// compiles nothing; a damaged, short, unreadable or untrusted entry is a miss that compiles
// again with the same output; a folder others may write to is not used, with one warning.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "jit/backend.h"
#include "jit/store.h"
#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Two independent processes, so a run compiles at least two units and the store holds an entry to
// damage beside one that must still load. Each reports when n is 5, 10, 15 and 20. In p one pass
// of the outer loop adds 148 to s (seven full cycles of k mod 7 give 147, and k = 50 adds 1), so
// its first report carries 740. The results depend on every pass, so wrong code would show in the
// reports.
constexpr const char* kDesign = R"(  p: process
    variable s : integer := 0;
  begin
    for n in 1 to 20 loop
      for k in 1 to 50 loop s := s + k mod 7; end loop;
      if n mod 5 = 0 then report "p " & integer'image(s); end if;
      wait for 1 ns;
    end loop;
    wait;
  end process;
  q: process
    variable s : integer := 1;
  begin
    for n in 1 to 20 loop
      for k in 1 to 30 loop s := (s * 3 + k) mod 1000; end loop;
      if n mod 5 = 0 then report "q " & integer'image(s); end if;
      wait for 1 ns;
    end loop;
    wait;
  end process;
)";

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class StoreRun : public testing::JitFixture {
protected:
    // Leaves no folder behind, so the first stored run of a test starts cold and has to create it.
    // The reference lines come from a run with translation disabled, which makes them the
    // interpreter's own.
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / fmt::format("vexa-store-test-{}-{}", ::getpid(),
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The store warns once, so a warning given in an earlier test must be forgotten before
        // this one counts its own.
        jit::reset_store_warning();
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(kDesign, {"p", "q"});
        reference_ = run();
        // Two processes with four reports each. A design that stopped early would otherwise give a
        // short reference that broken runs could match.
        ASSERT_EQ(reference_.size(), 8u);
    }
    // The folder may be missing, closed to its owner or replaced by a file at this point, so both
    // calls take an error code and cannot throw. Permissions come back first because a folder its
    // owner cannot enter cannot be emptied.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
        JitFixture::TearDown();
    }
    // One run with the store on; its report lines, and what it wrote to standard error.
    Lines run_stored(std::string& err) {
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.store = true;
        s.store_folder = dir_.string();
        // The trace writes the "from the store" lines that the tests count.
        s.trace = true;
        use(s);
        // Clears the count so that compile_stats().functions covers this run alone; the tests
        // compare it with exact numbers.
        jit::reset_compile_stats();
        build_top(kDesign, {"p", "q"});
        ::testing::internal::CaptureStderr();
        Lines out = run();
        err = ::testing::internal::GetCapturedStderr();
        return out;
    }
    // Iteration order of a directory is unspecified, so the paths are sorted: index k then names
    // the same entry whenever the same files are present. The iterator throws if dir_ is not a
    // folder, so callers check that where it may not be one.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == jit::kStoreEntrySuffix) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    Lines reference_;
};

TEST_F(StoreRun, ASecondRunLoadsEveryUnitAndCompilesNothing) {
    std::string err;
    EXPECT_EQ(run_stored(err), reference_);
    const uint64_t compiled = jit::compile_stats().functions;
    // At least one function for each of the two processes; the exact number is kept in `compiled`
    // and the later checks are made against it.
    ASSERT_GE(compiled, 2u) << err;
    EXPECT_EQ(count(err, "from the store"), 0u);
    EXPECT_EQ(entries().size(), compiled);
    EXPECT_EQ(jit::store_stats().saved, compiled);
    // Masks out the owner's bits: mode 0700 passes, while 0750 or 0701 fails.
    EXPECT_EQ(fs::status(dir_).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    EXPECT_EQ(run_stored(err), reference_);
    EXPECT_EQ(jit::compile_stats().functions, 0u) << err;
    EXPECT_EQ(jit::store_stats().loaded, compiled);
    // The newline in the pattern requires the trace line to end with these words.
    EXPECT_EQ(count(err, "from the store\n"), compiled) << err;
    EXPECT_EQ(count(err, "warning"), 0u) << err;
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the text after "in " open. It also fixes the number of loaded functions at two.
    EXPECT_EQ(jit::format_store_stats(jit::store_stats()).rfind("[loaded 2 functions from the code store in ", 0), 0u);
}

// Each fault made to each entry in turn: that unit compiles again, the others load, the output
// stays the interpreter's, and nothing warns but a store that cannot be written.
TEST_F(StoreRun, AnEntryThatCannotBeTrustedIsCompiledAgain) {
    struct Fault {
        const char* name;
        // A plain function pointer, so the lambdas in the table capture nothing and work only on
        // the two paths: the entry to damage and a different, intact one.
        void (*make)(const fs::path& entry, const fs::path& other);
        bool rewritten;  // the compile that follows can put a good entry back
    };
    const Fault faults[] = {
        {"a byte changed",
         [](const fs::path& e, const fs::path&) {
             // Opening for both input and output keeps the file's contents; output alone would
             // truncate it.
             std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
             f.seekg(static_cast<std::streamoff>(fs::file_size(e) / 2));
             const int c = f.get();
             // Reading moved the position one byte on, so it is set back to the same byte. A file
             // stream also needs a seek between a read and a write.
             f.seekp(static_cast<std::streamoff>(fs::file_size(e) / 2));
             // Exclusive or with a nonzero value changes any byte, so this fault can never leave
             // the entry as it was.
             f.put(static_cast<char>(c ^ 0x5a));
         },
         true},
        {"the checksum changed",
         [](const fs::path& e, const fs::path&) {
             std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(fs::file_size(e) - 1));
             f.put('\x77');
         },
         true},
        {"cut in half", [](const fs::path& e, const fs::path&) { fs::resize_file(e, fs::file_size(e) / 2); }, true},
        {"empty", [](const fs::path& e, const fs::path&) { fs::resize_file(e, 0); }, true},
        {"another entry's bytes", [](const fs::path& e, const fs::path& o) { fs::copy_file(o, e, fs::copy_options::overwrite_existing); }, true},
        {"a link to another entry",
         [](const fs::path& e, const fs::path& o) {
             // A symbolic link cannot be created over an existing name, so the entry goes first.
             fs::remove(e);
             fs::create_symlink(o, e);
         },
         true},
        {"writable by others", [](const fs::path& e, const fs::path&) { fs::permissions(e, fs::perms::all); }, true},
        {"unreadable",
         [](const fs::path& e, const fs::path&) {
             // The owner may read anything as root: a folder takes the entry's place then.
             if (::geteuid() == 0) {
                 fs::remove(e);
                 fs::create_directory(e);
             } else {
                 fs::permissions(e, fs::perms::none);
             }
         },
         ::geteuid() != 0},
    };
    std::string err;
    ASSERT_EQ(run_stored(err), reference_);
    // The cold run tells how many entries the design makes; later rounds must produce the same
    // number, and at least two are needed for one to stand in for another.
    const size_t n = entries().size();
    ASSERT_GE(n, 2u);
    for (const Fault& fault : faults) {
        for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(fmt::format("{}, entry {}", fault.name, k));
            // Every round starts from an empty store, so neither a fault nor a repaired entry from
            // the previous round can influence its counts.
            fs::remove_all(dir_);
            jit::reset_store_warning();
            ASSERT_EQ(run_stored(err), reference_);
            const std::vector<fs::path> stored = entries();
            ASSERT_EQ(stored.size(), n);
            // The other entry is the next one, wrapping at the end: with two entries, 0 is paired
            // with 1 and 1 with 0.
            fault.make(stored[k], stored[(k + 1) % n]);
            EXPECT_EQ(run_stored(err), reference_) << err;
            // Exactly one compile and n - 1 loads show that the fault stays confined to its own
            // unit. Matching output alone would not show it, since compiling everything again
            // gives the same lines.
            EXPECT_EQ(jit::compile_stats().functions, 1u) << err;
            EXPECT_EQ(jit::store_stats().loaded, n - 1) << err;
            EXPECT_LE(count(err, "warning"), fault.rewritten ? 0u : 1u) << err;
            // Where a folder occupies the entry's name the compile cannot replace it, so a further
            // run would compile that unit again and the check below would not hold.
            if (!fault.rewritten) continue;
            // The compile put a good entry in its place.
            EXPECT_EQ(run_stored(err), reference_);
            EXPECT_EQ(jit::compile_stats().functions, 0u) << err;
        }
    }
}

TEST_F(StoreRun, AFolderOthersMayWriteToOrOfAnotherUserIsNotUsed) {
    struct Case {
        const char* name;
        // Returns false when the state cannot be set up by the current user, as when giving the
        // folder to another user without being root; the case is then skipped.
        bool (*make)(const fs::path& dir);
        const char* warning;
    };
    const Case cases[] = {
        {"writable by others", [](const fs::path& d) { fs::permissions(d, fs::perms::all); return true; },
         "is writable by others: it is not used"},
        {"writable by its group",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_all | fs::perms::group_all);
             return true;
         },
         "is writable by others: it is not used"},
        {"of another user", [](const fs::path& d) { return ::geteuid() == 0 && ::chown(d.c_str(), 65534, 65534) == 0; },
         "belongs to another user: it is not used"},
        {"a file", [](const fs::path& d) {
             fs::remove_all(d);
             // The temporary stream closes at the end of the statement, so the file is complete
             // before the run looks at it.
             std::ofstream(d) << "x";
             return true;
         },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        std::error_code ec;
        fs::remove_all(dir_, ec);
        jit::reset_store_warning();
        // Fills the folder with good entries first. The zero loads expected below then mean that
        // the folder was refused, not that it was empty.
        ASSERT_EQ(run_stored(err), reference_);
        const size_t n = entries().size();
        if (!c.make(dir_)) continue;
        EXPECT_EQ(run_stored(err), reference_);
        // Both units meet the refused folder, yet the user is told once.
        EXPECT_EQ(count(err, "warning: "), 1u) << err;
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        EXPECT_EQ(jit::store_stats().loaded, 0u);
        EXPECT_GE(jit::compile_stats().functions, 2u);
        // A refused folder is not written to either, so its entries keep their number. In the last
        // case the path is a file and cannot be listed.
        if (fs::is_directory(dir_)) EXPECT_EQ(entries().size(), n);
        fs::remove_all(dir_, ec);
    }
}

TEST_F(StoreRun, NothingIsKeptWhenTheStoreIsOff) {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.store_folder = dir_.string();  // not turned on
    use(s);
    build_top(kDesign, {"p", "q"});
    EXPECT_EQ(run(), reference_);
    // SetUp removed the folder, so its absence shows that naming a store folder without turning
    // the store on does not even create it.
    EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace
}  // namespace vexa::sim
