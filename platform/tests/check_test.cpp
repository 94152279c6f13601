#include <gtest/gtest.h>

#include <string>

#include "platform/adt.h"
#include "platform/check.h"

namespace vexa {
namespace {

struct Row {
    int v = 0;
};

TEST(Check, MessageNamesFileAndLine) {
    int line = 0;
    try {
        line = __LINE__ + 1;
        VEXA_CHECK(1 + 1 == 3, std::string("arithmetic is broken"));
        FAIL() << "no error";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "arithmetic is broken");
        EXPECT_EQ(std::string(e.what()),
                  "platform/tests/check_test.cpp:" + std::to_string(line) + ": arithmetic is broken");
        EXPECT_EQ(e.line(), line);
    }
}

TEST(Check, IndexMessagesSayWhichIndexOfWhichTable) {
    platform::StableVector<Row> rows;
    rows.emplace_back();
    rows.emplace_back();
    try {
        (void)rows[5];
        FAIL() << "no error";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "table of vexa::{anonymous}::Row: index 5 out of range (size 2)");
    }
    try {
        (void)rows.run(1, 4);
        FAIL() << "no error";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "table of vexa::{anonymous}::Row: index 4 out of range (size 2)");
    }
    try {
        VEXA_CHECK_INDEX(7u, 3u, "signals");
        FAIL() << "no error";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "signals: index 7 out of range (size 3)");
    }
}

#ifdef VEXA_INTERNAL_CHECKS
TEST(Check, HotPathChecksAreOnInThisBuild) {
    EXPECT_THROW(VEXA_DCHECK(false, "hot"), InternalError);
    EXPECT_THROW(VEXA_DCHECK_INDEX(2, 2, "cells"), InternalError);
}
#endif

}  // namespace
}  // namespace vexa
