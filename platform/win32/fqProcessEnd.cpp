#include "fqProcessEnd.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace fq::platform {

// Not _exit: on Windows that is ExitProcess, which ends the other threads wherever they are -
// one may hold a lock of the heap, of the C runtime or of the system's own wait queues - and
// then still runs the detach code of every module (the plug-ins with their own C runtimes, the
// thread library's TLS callbacks), which waits for such a lock for ever (a spin in
// RtlWakeAddressSingle under Wine) or, where the other threads end asynchronously (Wine), runs
// while they still call into the program. TerminateProcess ends every thread and the process
// with Status and runs no module's code.
void EndProcess(int Status) {
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(Status));
  std::_Exit(Status);  // only should the system refuse to end its own process
}

}  // namespace fq::platform
