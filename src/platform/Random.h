// Seedable random source with the two draws the game uses.
#pragma once
#include <cstdint>

namespace tr {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  // Whole number from a (included) to b (excluded); with a > b, from b (excluded) to a (included).
  // a == b gives a.
  int Range(int a, int b);
  // Real number from a to b, both included.
  float Range(float a, float b);
  uint64_t Next();

 private:
  uint64_t s_[4];
};

}  // namespace tr
