// std.env's pure parts: time records from and to seconds, TO_STRING of time records, assertion
// format validity and the resolution of user paths against the working folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "sim/interp/std_env.h"
#include "sim/value.h"

namespace vexa::sim {
namespace {

std::vector<int64_t> fields(const Value& v) {
    std::vector<int64_t> out;
    for (const Value& f : v.fields()) out.push_back(f.int_value());
    return out;
}

TEST(StdEnv, TimeRecordsFromSeconds) {
    struct Case {
        double seconds;
        // microsecond, second, minute, hour, day, month (0-11), year, weekday, dayofyear
        std::vector<int64_t> record;
    };
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 1, 0, 1970, 4, 0}},
        {-1.0, {0, 59, 59, 23, 31, 11, 1969, 3, 364}},
        {0.9999999, {999999, 0, 0, 0, 1, 0, 1970, 4, 0}},
        {116989432.000001, {1, 52, 3, 1, 16, 8, 1973, 0, 258}},
        {951782400.0, {0, 0, 0, 0, 29, 1, 2000, 2, 59}},  // a leap day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Value r = time_record_from_real(c.seconds);
        EXPECT_EQ(fields(r), c.record);
        if (c.seconds >= 0) {
            EXPECT_NEAR(time_record_epoch(r), c.seconds, 1e-6);
        }
    }
    EXPECT_EQ(time_record_epoch(Value::of_int(3)), 0.0);
    // A short record: missing elements count as 0, a missing month as January.
    EXPECT_EQ(time_record_epoch(Value::record({Value::of_int(0), Value::of_int(5)})),
              5.0 - 719529.0 * 86400.0);  // year 0, January, day 0
}

TEST(StdEnv, AssertFormatValidity) {
    struct Case {
        const char* format;
        bool valid;
    };
    const Case cases[] = {
        {"{t.ns} {r}", true}, {"{{", true},        {"{S}: {s} at {i}", true},
        {"{t:>12.us}", true}, {"{r:*<20}", true},  {"plain } text", true},
        {"{x}", false},       {"{}", false},       {"{t.min}", false},
        {"{r.ns}", false},    {"{r", false},       {"{r:>1a}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(valid_assert_format(c.format), c.valid) << c.format;
}

TEST(StdEnv, LocalTimeOffsetFollowsTheTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no daylight saving
    ::tzset();
    EXPECT_EQ(platform::local_utc_offset(0), 7200);
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(platform::local_utc_offset(1000000000), 0);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(StdEnv, FoldersOfThePlatform) {
    const std::string base = ::testing::TempDir() + "vexa_std_env_folders_" + std::to_string(::getpid());
    platform::remove_folder(base, true);
    ASSERT_TRUE(platform::create_folder(base + "/a/b", true));
    EXPECT_FALSE(platform::create_folder(base + "/x/y", false));
    EXPECT_EQ(platform::item_kind(base + "/a", true), platform::ItemKind::Folder);
    EXPECT_EQ(platform::item_kind(base + "/none", true).error(), platform::FsFailure::NotFound);
    auto names = platform::folder_names(base);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"a"});
    EXPECT_FALSE(platform::remove_folder(base + "/a", false));
    EXPECT_TRUE(platform::remove_folder(base, true));
    EXPECT_FALSE(platform::item_kind(base, true));
}

}  // namespace
}  // namespace vexa::sim
