// Hooks for tests only: the plug-in host's state is created once per process, and a test
// executable that runs several scenarios resets what the previous one left behind. Never called
// by the program.
#pragma once

namespace fq {

// Forgets the registered plug-ins and the failed modules (the modules stay loaded), the plug-in
// scan requests kept for later, the wait flag and which plug-ins end their waits, and the
// current scanner, and reopens a kernel that was shut down. Call only when no scan runs.
void ResetPluginHostForTesting();

}  // namespace fq
