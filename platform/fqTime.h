// The local time of a moment, as the report's time stamps show it.
#pragma once

#include <ctime>

namespace fq::platform {

std::tm LocalTime(std::time_t Moment);

}  // namespace fq::platform
