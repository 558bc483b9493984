// The browser's start of the program. An error that leaves the program entry does not reach the
// terminate handler there (the browser's runtime reports it on its own), so this start passes it
// on, and the application's handler shows it in the error dialog as everywhere else.
#include <exception>

int mcarea_program_entry();

int main() {
  try {
    return mcarea_program_entry();
  } catch (...) {
    std::terminate();
  }
}
