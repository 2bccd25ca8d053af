// A thread that runs on its own until its work returns: nobody joins it.
#pragma once

#include <functional>

namespace fq::platform {

// Runs Work on a new thread of its own; false when the system could make no thread (Work is
// then not run). On Windows it is a native thread: a detached thread of the MinGW thread
// library, made while another thread was ending, at times never ran.
bool StartDetachedThread(std::function<void()> Work);

}  // namespace fq::platform
