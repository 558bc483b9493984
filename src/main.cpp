// The desktop's start of the program: the program entry, nothing around it.
#include "program_entry.h"

int main() {
  return ProgramEntry();
}
