#include "platform/standard_output.h"

namespace platform {

// A closed standard stream on Windows has no descriptor a later file could take, and the file
// size limit is not a signal there: nothing to prepare.
void PrepareStandardStreams() {}

}  // namespace platform
