// The torvex program: the texture spun and zoomed about the centre of the
// screen, frame after frame, until a lowercase "q" is typed.
#pragma once

// Runs the whole program from the mode set to the return to text mode.
void Run_Torvex();

// The line about a texture that could not be opened, or that is not a
// 256-colour PCX, if so: the end of Run_Torvex says it, and main on the ways
// out that skip that end.
void Report_Load_Problems();
