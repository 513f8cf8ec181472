// Seedable random source with the two draws the game uses.
#pragma once
#include <array>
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

  // The whole state: handed back to SetState, the source goes on with exactly the draws it would
  // have made (a resumed game continues from its kept state). An all-zero state is refused (the
  // generator would only ever give zeros): SetState then returns false and changes nothing.
  using State = std::array<uint64_t, 4>;
  State GetState() const { return {s_[0], s_[1], s_[2], s_[3]}; }
  bool SetState(const State& state);

 private:
  uint64_t s_[4];
};

}  // namespace tr
