#pragma once

// The program: the window is built from its stored definition and runs until closed; the exit
// status is returned. The desktop's main and the browser's start each call it.
int ProgramEntry();
