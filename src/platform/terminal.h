#pragma once

namespace platform {

// Whether standard error goes to a terminal (a console on Windows), where a line can be redrawn;
// and whether standard output does.
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// The width in columns of the terminal standard error goes to; 0 when it cannot be told.
int StandardErrorColumns();

}  // namespace platform
