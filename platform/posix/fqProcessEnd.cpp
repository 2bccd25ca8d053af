#include "fqProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace fq::platform {

// _exit ends every thread at once; nothing of the program runs after it.
void EndProcess(int Status) {
  std::fflush(nullptr);
  std::_Exit(Status);
}

}  // namespace fq::platform
