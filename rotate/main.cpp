/*
 * Passes the command line to Rotate_Program, whose result becomes the exit status.
 */
#include "rotate/rotate.h"

int main(int argc, char** argv) { return Rotate_Program(argc, argv); }
