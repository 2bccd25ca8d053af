// The entry of every test program on Windows. The process ends without the C runtime's exit
// handlers or the modules' detach code, as the programs do: there the MinGW thread library
// deletes its thread keys, which can deadlock after a detached scanner thread has just ended,
// and a test plug-in's own threads may still run.
#include <gtest/gtest.h>

#include "fqProcessEnd.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  fq::platform::EndProcess(RUN_ALL_TESTS());
}
