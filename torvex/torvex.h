// The torvex program: the texture spun and zoomed about the centre of the
// screen, frame after frame, until a lowercase "q" is typed.
#pragma once

// Runs the whole program from the mode set to the return to text mode.
void Run_Torvex();

// The whole program on the emulated PC (program.cpp), as its executable,
// or the page's module that holds both programs, runs it: the exit status.
int Torvex_Program(int argc, char** argv);

// The line about a texture that could not be opened, or that is not a
// 256-colour PCX, if so: said as soon as the load is over, while the run goes
// on as before (black, for a texture that could not be opened).
void Report_Load_Problems();
