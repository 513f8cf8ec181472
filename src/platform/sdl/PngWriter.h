// Writes 8-bit RGB pictures as PNG files, quickly: rows filtered by their difference to the row
// above and deflated at zlib's fastest level (a screenshot of a screen is mostly flat colour,
// which that packs well), made in memory and written with every write and the close checked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tr::sdl {

// `rgb` holds `height` rows of `width` pixels, 3 bytes each, `pitch` bytes apart. False (and
// the reason in *error) when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height, int pitch, std::string* error);

// The same with the rows asked for one at a time, top to bottom: `row(y)` returns row y (valid
// until the next call), or null when it cannot be had (the write then fails). The picture is
// never held whole, only its compressed file.
bool WritePngRows(const std::filesystem::path& file, int width, int height, const std::function<const uint8_t*(int)>& row,
                  std::string* error);

}  // namespace tr::sdl
