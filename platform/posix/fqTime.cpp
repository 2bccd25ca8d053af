/*
 * Converts through localtime_r, which fills the caller's struct, not a shared one.
 */
#include "fqTime.h"

namespace fq::platform {

std::tm LocalTime(std::time_t Moment) {
  std::tm Local{};
  ::localtime_r(&Moment, &Local);
  return Local;
}

}  // namespace fq::platform
