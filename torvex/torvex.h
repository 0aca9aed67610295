// The torvex program: the texture spun and zoomed about the centre of the
// screen, frame after frame, until a lowercase "q" is typed.
#pragma once

// Runs the whole program from the mode set to the return to text mode.
void Run_Torvex();
