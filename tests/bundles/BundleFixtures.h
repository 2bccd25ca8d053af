// What the bundle tests do differently on each system: end a change of the signature folder
// before one of its steps as a killed program would.
#pragma once

#include <functional>

#include "fqBundle.h"

namespace fq::test {

// Runs Change on Folder and ends it before Step: on Linux a child process runs it and is ended
// there at once, as a killed program is (nothing is cleaned up); on Windows the change is
// abandoned there by the folder's step hook, and the folder undoes it as after any failure.
void ChangeEndedBefore(bundle::TSignatureFolder Folder, bundle::TChangeStep Step,
                       const std::function<void(bundle::TSignatureFolder&)>& Change);

}  // namespace fq::test
