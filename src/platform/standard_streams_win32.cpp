#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/standard_output.h"

namespace platform {

// A closed standard stream on Windows has no descriptor a later file could take, and the file
// size limit is not a signal there: nothing to prepare.
void PrepareStandardStreams() {}

// The C runtime's text mode writes each LF as CR LF: binary mode keeps the bytes.
void WriteStandardOutputAsData() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
