// The seeded random numbers of the benchmark data generators: splitmix64, quick and the same on
// every platform, so the same seed lays out the same bytes.
#pragma once

#include <cstdint>

namespace fq::bench {

class TRandom {
 public:
  explicit TRandom(std::uint64_t Seed) : State(Seed) {}
  std::uint64_t Next() {
    std::uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  std::uint64_t Below(std::uint64_t Bound) { return Bound == 0 ? 0 : Next() % Bound; }

 private:
  std::uint64_t State;
};

}  // namespace fq::bench
