// Hooks for tests only: the engine's state is created once per process, and a test executable
// that runs several scenarios resets what the previous one left behind. Never called by the
// program.
#pragma once

namespace fq {

// Forgets the current scanner and reopens a kernel that was shut down. Call only when no scan
// runs.
void ReopenKernelForTesting();

}  // namespace fq
