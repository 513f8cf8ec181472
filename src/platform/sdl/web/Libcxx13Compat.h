// What libc++ 13 (Emscripten 3.1.6) lacks of C++20, for the browser build only: the build
// includes this header before every C++ file, so the game's code stays the desktop's.
//  - <coroutine> lives in <experimental/coroutine> there (clang 14 takes those types for co_await);
//  - std::to_chars / std::from_chars have no floating-point overloads there.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <ciso646>  // defines _LIBCPP_VERSION
#endif
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <experimental/coroutine>
#include <system_error>

namespace std {

using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

namespace tile_compat {

inline double ReadBack(const char* s, double) { return std::strtod(s, nullptr); }
inline float ReadBack(const char* s, float) { return std::strtof(s, nullptr); }

// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter
// (fixed on a tie), as std::to_chars(first, last, value) gives it.
template <class T>
to_chars_result ShortestChars(char* first, char* last, T value) {
  char out[64];
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    // The fewest significant digits that read back as the same value.
    char sci[48];
    const int maxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    for (int digits = 1; digits <= maxDigits; ++digits) {
      std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
      if (ReadBack(sci, value) == value) break;
    }
    // sci is "-d.ddde±XX": split it into sign, digits and exponent.
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digitsOnly[24];
    int count = 0;
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digitsOnly[count++] = *p;
    const int exponent = std::atoi(p + 1);
    char fixed[400];
    int f = 0;
    if (negative) fixed[f++] = '-';
    if (exponent < 0) {
      fixed[f++] = '0';
      fixed[f++] = '.';
      for (int i = 0; i < -exponent - 1; ++i) fixed[f++] = '0';
      for (int i = 0; i < count; ++i) fixed[f++] = digitsOnly[i];
    } else if (exponent + 1 > count) {
      // A whole number past its shortest digits: its exact digits, not padding zeros (as %.0f).
      f += std::snprintf(fixed + f, sizeof fixed - f, "%.0f", std::fabs(static_cast<double>(value)));
    } else {
      for (int i = 0; i < count; ++i) {
        if (i == exponent + 1) fixed[f++] = '.';
        fixed[f++] = digitsOnly[i];
      }
    }
    fixed[f] = 0;
    // Scientific as to_chars writes it: no point for one digit, at least two exponent digits.
    char scientific[48];
    int s = 0;
    if (negative) scientific[s++] = '-';
    scientific[s++] = digitsOnly[0];
    if (count > 1) {
      scientific[s++] = '.';
      for (int i = 1; i < count; ++i) scientific[s++] = digitsOnly[i];
    }
    s += std::snprintf(scientific + s, sizeof scientific - s, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    // (A fixed text longer than the scientific one is never taken, so `out` holds the choice.)
    n = std::snprintf(out, sizeof out, "%s", f <= s ? fixed : scientific);
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, out, static_cast<size_t>(n));
  return {first + n, errc()};
}

// std::from_chars(first, last, value) in the general format: an optional '-', no leading
// spaces, no '+', no hexadecimal prefix; the value is left alone on failure.
template <class T>
from_chars_result ParseChars(const char* first, const char* last, T& value) {
  char buf[128];
  size_t n = static_cast<size_t>(last - first);
  if (n == 0 || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r')) return {first, errc::invalid_argument};
  if (n >= sizeof buf) n = sizeof buf - 1;
  std::memcpy(buf, first, n);
  buf[n] = 0;
  // "0x1p3" is the number 0 followed by text in the general format.
  const size_t sign = buf[0] == '-' ? 1 : 0;
  if (n > sign + 1 && buf[sign] == '0' && (buf[sign + 1] == 'x' || buf[sign + 1] == 'X')) buf[sign + 1] = 0;
  char* end = nullptr;
  errno = 0;
  const T parsed = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, &end)) : static_cast<T>(std::strtod(buf, &end));
  if (end == buf) return {first, errc::invalid_argument};
  const char* stop = first + (end - buf);
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc()};
}

}  // namespace tile_compat

inline to_chars_result to_chars(char* first, char* last, float value) { return tile_compat::ShortestChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return tile_compat::ShortestChars(first, last, value); }
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return tile_compat::ParseChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return tile_compat::ParseChars(first, last, value);
}

}  // namespace std

#endif
