#include "cli/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/thread.h"

namespace vexa::cli {
namespace {

int call(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return cli_main(static_cast<int>(argv.size()), argv.data());
}

TEST(Entry, ExitCodeComesBackFromTheSimulationThread) {
    EXPECT_EQ(call({"vexa", "-V"}), 0);
    EXPECT_EQ(call({"vexa", "--std", "99"}), 2);
}

TEST(Entry, FaultOnTheSimulationThreadGivesOne) {
    // An argument that is not valid UTF-8 is a fatal error of the simulation thread.
    testing::internal::CaptureStderr();
    EXPECT_EQ(call({"vexa", "a\xff.vhd"}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("an argument is not valid UTF-8"), std::string::npos) << err;
}

// Points a standard stream at /dev/full for the life of the object.
class FullStream {
public:
    explicit FullStream(std::FILE* stream) : stream_(stream), fd_(fileno(stream)) {
        std::fflush(stream_);
        saved_ = ::dup(fd_);
        const int full = ::open("/dev/full", O_WRONLY);
        ok_ = saved_ >= 0 && full >= 0 && ::dup2(full, fd_) >= 0;
        if (full >= 0) ::close(full);
    }
    ~FullStream() {
        std::clearerr(stream_);
        std::fflush(stream_);
        std::clearerr(stream_);
        if (saved_ >= 0) {
            ::dup2(saved_, fd_);
            ::close(saved_);
        }
    }
    bool ok() const { return ok_; }

private:
    std::FILE* stream_;
    int fd_;
    int saved_ = -1;
    bool ok_ = false;
};

// A stream that cannot be written ends the run with exit code 2, whatever the run would have
// given, and nothing is thrown out of the entry (a throw would end the process).
TEST(Entry, OutputThatCannotBeWrittenGivesTwo) {
    const std::string path = ::testing::TempDir() + "vexa-full-stream-" + std::to_string(::getpid()) + ".vhd";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("entity e is end; architecture a of e is begin x <= 1; end;\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(call({"vexa", "--analyze-only", path}), 1);  // the errors, printed
    {
        FullStream err(stderr);
        ASSERT_TRUE(err.ok());
        EXPECT_EQ(call({"vexa", "--analyze-only", path}), 2);
        EXPECT_EQ(call({"vexa", "a\xff.vhd"}), 1);  // the fatal path prints nothing and returns
    }
    {
        FullStream out(stdout);
        ASSERT_TRUE(out.ok());
        testing::internal::CaptureStderr();
        EXPECT_EQ(call({"vexa", "-V"}), 2);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "error: cannot write to standard output: No space left on device\n");
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vexa::cli

namespace vexa::cli {
namespace {

size_t compile_threads() {
    const std::vector<std::string> names = platform::process_thread_names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), "vexa-jit"));
}

TEST(Entry, NoCompileThreadIsLeftAfterTheRun) {
    const std::string path = testing::TempDir() + "bg_loop.vhd";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("entity bg is end;\narchitecture a of bg is begin\n"
                   "  p: process variable s : integer := 0; begin\n"
                   "    for n in 1 to 20 loop\n"
                   "      for k in 1 to 100 loop s := s + k; end loop;\n"
                   "      wait for 1 ns;\n"
                   "    end loop;\n"
                   "    report integer'image(s); wait;\n"
                   "  end process;\nend;\n",
                   f);
        std::fclose(f);
    }
    ::setenv("VEXA_JIT_HOT", "0", 1);
    ::setenv("VEXA_JIT_TRACE", "1", 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = call({"vexa", "--no-summary", path});
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    ::unsetenv("VEXA_JIT_HOT");
    ::unsetenv("VEXA_JIT_TRACE");
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("note: 101000"), std::string::npos) << out;
    // Submitted to the background thread, which is gone once the driver returned.
    EXPECT_NE(err.find("[jit] process"), std::string::npos) << err;
    EXPECT_EQ(compile_threads(), 0u);
}

}  // namespace
}  // namespace vexa::cli
