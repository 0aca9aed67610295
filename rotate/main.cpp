#include "display/pc.h"
#include "rotate.h"

int main(int argc, char** argv) { return pc::run("rotate", argc, argv, Rotate_Main); }
