#include "fqGuardedCall.h"

namespace fq::platform {

// A fault cannot be turned into an exception here (a signal handler may not unwind the frames
// it interrupted): it ends the process, as it would without the guard.
void RunGuarded(void (*Run)(void* Context), void* Context) { Run(Context); }

}  // namespace fq::platform
