/*
 * Passes Rotate_Main to pc::run, which may restart it, so Rotate_Main must reset its own state.
 */
#include "pc/pc.h"
#include "programs/descriptions.h"
#include "rotate/rotate.h"

int Rotate_Program(int argc, char** argv) { return pc::run(programs::rotate.for_the_pc(), argc, argv, Rotate_Main); }
