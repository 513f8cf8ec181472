#include "platform/Random.h"

#include <algorithm>

namespace tr {

static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

bool Random::SetState(const State& state) {
  if (state[0] == 0 && state[1] == 0 && state[2] == 0 && state[3] == 0) return false;
  for (size_t i = 0; i < 4; ++i) s_[i] = state[i];
  return true;
}

// xoshiro256**: small, fast and identical on every platform, so a seed replays exactly.
uint64_t Random::Next() {
  auto rotl = [](uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  uint64_t result = rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::Range(int a, int b) {
  if (a == b) return a;
  bool reversed = a > b;
  int64_t lo = reversed ? b : a, hi = reversed ? a : b;
  uint64_t span = static_cast<uint64_t>(hi - lo);
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = Next();
  while (r >= limit);
  int64_t off = static_cast<int64_t>(r % span);
  return static_cast<int>(reversed ? hi - off : lo + off);
}

float Random::Range(float a, float b) {
  // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
  uint64_t r = Next() % ((1u << 24) + 1);
  float t = static_cast<float>(r) / static_cast<float>(1u << 24);
  // At t = 1, a + (b - a) can overshoot b by a rounding step (for about one pair of bounds in
  // twenty); clamp it back so the draw never leaves the range.
  return std::clamp(a + (b - a) * t, std::min(a, b), std::max(a, b));
}

}  // namespace tr
