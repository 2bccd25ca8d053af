// Ending the process once its work is done while threads it does not control may still run.
#pragma once

namespace fq::platform {

// Flushes the C streams and ends the process at once with Status: no exit handler, static
// destructor, thread-library clean-up or module unload code runs, so a thread that goes on
// meanwhile (a plug-in's own, calling host functions) never meets state torn down under it, and
// nothing it holds can stop the process from ending.
[[noreturn]] void EndProcess(int Status);

}  // namespace fq::platform
