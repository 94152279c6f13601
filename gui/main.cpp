#include "gui/app/gui_main.h"

int main(int argc, char** argv) { return vexa::gui::gui_main(argc, argv); }
