#include "pc.h"
#include "rotate.h"

int main() { return pc::run("rotate", Rotate_Main); }
