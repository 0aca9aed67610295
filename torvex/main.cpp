/*
 * Hands the command line to Torvex_Program and returns its result as exit status.
 */
#include "torvex/torvex.h"

int main(int argc, char** argv) { return Torvex_Program(argc, argv); }
