// Shared pieces of the fuzz targets: the input taken apart byte by byte, and one scratch
// folder per process for the targets that need real files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TempDir.h"

namespace fq::fuzz {

// Takes the fuzzer's bytes from the front; an exhausted input gives zeros and empty texts.
class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}
  std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  std::string Bytes(std::size_t Count) {
    const std::size_t Taken = Count < Size - At ? Count : Size - At;
    std::string Text(reinterpret_cast<const char*>(Data + At), Taken);
    At += Taken;
    return Text;
  }
  std::string Rest() { return Bytes(Size - At); }

 private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At = 0;
};

// A folder that lives as long as the process.
inline const test::TempDir& Scratch() {
  static const test::TempDir Dir;
  return Dir;
}

// A finding: libFuzzer reports the input that led here.
[[noreturn]] inline void Disagree() { std::abort(); }

}  // namespace fq::fuzz
