#pragma once
// The entry of vexaw.

namespace vexa::gui {

int gui_main(int argc, char** argv);

}  // namespace vexa::gui
