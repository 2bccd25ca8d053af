/*
 * Converts a moment to local calendar time, using the caller's own buffer.
 */
#include "fqTime.h"

namespace fq::platform {

std::tm LocalTime(std::time_t Moment) {
  std::tm Local{};
  ::localtime_s(&Local, &Moment);
  return Local;
}

}  // namespace fq::platform
