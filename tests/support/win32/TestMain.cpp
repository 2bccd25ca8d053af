// The entry of every test program on Windows. The process ends without the C runtime's exit
// handlers, as the programs do: there the MinGW thread library deletes its thread keys, which
// can deadlock after a detached scanner thread has just ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int Result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(Result);
}
