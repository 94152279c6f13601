/*
 * Program entry: passes the arguments to lsp_main and returns its status.
 */
#include "lsp/main.h"

int main(int argc, char** argv) { return vexa::lsp::lsp_main(argc, argv); }
