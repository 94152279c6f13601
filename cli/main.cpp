#include "cli/program.h"

int main(int argc, char** argv) { return vexa::cli::cli_main(argc, argv); }
