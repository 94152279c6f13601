// Script steps that address drawn items by label, and key names in lower case.

#include <gtest/gtest.h>

#include "gui/toolkit/hooks.h"

namespace vexa::gui {
namespace {

TEST(ScriptClick, LabelsAndModifiers) {
    auto steps = parse_gui_script("click \"Group the picked rows\"\nclick \"M1\" right ctrl shift\nkeys plus minus Delete f\n", "t");
    ASSERT_TRUE(steps.has_value()) << steps.error();
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::ClickLabel);
    EXPECT_EQ((*steps)[0].arg, "Group the picked rows");
    EXPECT_FALSE((*steps)[0].right);
    EXPECT_TRUE((*steps)[1].right);
    EXPECT_TRUE((*steps)[1].mods.ctrl && (*steps)[1].mods.shift && !(*steps)[1].mods.alt);
    EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::Input);
    struct Bad {
        const char* line;
        const char* error;
    } bad[] = {{"click \"open\n", "needs a closing quote"}, {"click \"A\" twice\n", "unknown click option `twice`"}};
    for (const Bad& b : bad) {
        auto r = parse_gui_script(b.line, "t");
        ASSERT_FALSE(r.has_value()) << b.line;
        EXPECT_NE(r.error().find(b.error), std::string::npos) << r.error();
    }
}

TEST(ScriptClick, TheLastFrameTheLastItemWins) {
    end_labelled_frame();  // whatever earlier frames of this process drew
    end_labelled_frame();
    note_labelled_item("Open", 0, 0, 10, 10);
    EXPECT_FALSE(labelled_item_centre("Open"));  // not before the frame ends
    end_labelled_frame();
    note_labelled_item("Other", 0, 0, 1, 1);
    EXPECT_EQ(labelled_item_centre("Open"), std::make_pair(5.0f, 5.0f));
    end_labelled_frame();
    EXPECT_FALSE(labelled_item_centre("Open"));
    note_labelled_item("Open", 0, 0, 2, 2);
    note_labelled_item("Open", 10, 10, 20, 30);  // a menu drawn over the row
    end_labelled_frame();
    EXPECT_EQ(labelled_item_centre("Open"), std::make_pair(15.0f, 20.0f));
    end_labelled_frame();
    const InputEvents ev = click_events(3, 4, false, true, Modifiers{true, false, false});
    // Ctrl down, move, press, release, press, release, Ctrl up.
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_TRUE(ev.front().mods.ctrl);
    EXPECT_FALSE(ev.back().mods.ctrl);
}

}  // namespace
}  // namespace vexa::gui
