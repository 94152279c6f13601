// The recording painter: shapes kept in order, dashes as segments, fixed text metrics.

#include <gtest/gtest.h>

#include "gui/toolkit/painter.h"

namespace vexa::gui {
namespace {

TEST(Painter, DashesAreSegmentsCutAtTheEnd) {
    RecordingPainter p;
    // 5 px dashes with 3 px gaps over 20 px: 0-5, 8-13, 16-20.
    p.dashed_line({10, 0}, {10, 20}, pack_rgba(1, 2, 3, 255), 1.0f, 5, 3);
    ASSERT_EQ(p.ops().size(), 3u);
    const float want[3][2] = {{0, 5}, {8, 13}, {16, 20}};
    for (size_t i = 0; i < 3; ++i) {
        auto pts = p.points(p.ops()[i]);
        EXPECT_EQ(p.ops()[i].kind, PaintOp::Kind::Line);
        EXPECT_FLOAT_EQ(pts[0].y, want[i][0]);
        EXPECT_FLOAT_EQ(pts[1].y, want[i][1]);
    }
    p.clear();
    p.dashed_line({0, 0}, {0, 0}, 0, 1, 5, 3);  // no length: nothing
    EXPECT_TRUE(p.ops().empty());
}

TEST(Painter, RecordsShapesTextsAndClips) {
    RecordingPainter p;
    p.push_clip({0, 0}, {100, 50});
    const Vec2 hex[6] = {{0, 5}, {2, 0}, {8, 0}, {10, 5}, {8, 10}, {2, 10}};
    p.convex_polygon(hex, pack_rgba(0, 0, 0, 255));
    p.polyline(hex, pack_rgba(0, 0, 0, 255), 1.25f, true);
    p.text({3, 4}, {FontFace::Monospace, 10.0f}, pack_rgba(9, 9, 9, 255), "A5\xE2\x80\xA6");
    p.pop_clip();
    ASSERT_EQ(p.ops().size(), 5u);
    EXPECT_EQ(p.ops()[1].point_count, 6u);
    EXPECT_TRUE(p.ops()[2].closed);
    EXPECT_EQ(p.text_of(p.ops()[3]), "A5\xE2\x80\xA6");
    EXPECT_EQ(p.ops()[4].kind, PaintOp::Kind::PopClip);
    // Three code points of 6 px each.
    EXPECT_FLOAT_EQ(p.text_size({FontFace::Monospace, 10.0f}, "A5\xE2\x80\xA6").x, 18.0f);
    EXPECT_FLOAT_EQ(p.text_size({FontFace::Proportional, 10.0f}, "ab").x, 11.0f);
    // 12 fill + 24 thick outline + 12 glyph vertices.
    EXPECT_EQ(p.vertex_count(), 12u + 24u + 12u);
}

}  // namespace
}  // namespace vexa::gui
