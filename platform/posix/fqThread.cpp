/*
 * Runs Work on a thread nobody joins; false means the system could not start one.
 */
#include "fqThread.h"

#include <system_error>
#include <thread>

namespace fq::platform {

bool StartDetachedThread(std::function<void()> Work) {
  try {
    std::thread(std::move(Work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace fq::platform
