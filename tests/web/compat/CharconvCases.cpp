// Prints what std::to_chars and std::from_chars make of floating-point cases, one line each.
// Built for the desktop (libstdc++) and for the browser (libc++ 13 with Libcxx13Compat.h): the
// two outputs must be the same, so that the game's numbers read and print alike in both.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace {

template <class T>
void Print(const char* kind, int index, T value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::printf("to_chars %s #%d -> %s\n", kind, index, r.ec == std::errc() ? std::string(buf, r.ptr).c_str() : "(error)");
  // Too small a buffer is an error, not a cut text.
  auto small = std::to_chars(buf, buf + 2, value);
  std::printf("  in 2 chars: %s\n", small.ec == std::errc::value_too_large ? "too large" : "fits");
}

const char* ErrorName(std::errc ec) {
  if (ec == std::errc()) return "ok";
  if (ec == std::errc::invalid_argument) return "invalid";
  if (ec == std::errc::result_out_of_range) return "out of range";
  return "other";
}

template <class T>
void Parse(const char* kind, const std::string& text) {
  T value = 42;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  char shown[64];
  auto s = std::to_chars(shown, shown + sizeof shown, value);
  std::printf("from_chars %s '%s' -> %s, used %d, value %s\n", kind, text.c_str(), ErrorName(r.ec),
              static_cast<int>(r.ptr - text.data()), std::string(shown, s.ptr).c_str());
}

}  // namespace

int main() {
  const double doubles[] = {0.0, -0.0, 1.0, 0.6, 12.5, 100.0, 0.1 + 0.2, 1e-5, 0.0001, 0.001, 123456.0,
                            1e15, 1e16, 1e21, 4.5e15, 9007199254740993.0, 12345678901234567890.0, 1.5e-7, 5e-324, 1.7976931348623157e308, -2.25, 1.0 / 3.0,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  int i = 0;
  for (double d : doubles) Print("double", i++, d);
  const float floats[] = {0.f, -0.f, 0.6f, 12.5f, 0.85f, 1.f / 3.f, 123456789.f, 16777217.f, 1e20f, 1e-7f, 3.4028235e38f,
                          1e-45f, -7.125f, 550.f, 0.05f};
  i = 0;
  for (float f : floats) Print("float", i++, f);
  const char* texts[] = {"1.5", "-2", "+1", " 1", "0.25x", ".5", "5.", "1e", "1e+", "1e3", "1E-2", "0x1p3",
                         "-0x10", "inf", "-Infinity", "nan", "1e400", "-1e400", "1e-400", "1e-310", "", "-",
                         "abc", "00012", "3.4028236e38", "0.000000000000000000000000000000000000000000001"};
  for (const char* t : texts) {
    Parse<double>("double", t);
    Parse<float>("float", t);
  }
  return 0;
}
