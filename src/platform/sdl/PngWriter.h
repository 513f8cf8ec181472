// Writes 8-bit RGB pictures as PNG files, quickly: rows filtered by their difference to the row
// above and deflated at zlib's fastest level (a screenshot of a screen is mostly flat colour,
// which that packs well), made in memory and written with every write and the close checked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tr::sdl {

// `rgb` holds `height` rows of `width` pixels, 3 bytes each, `pitch` bytes apart. False (and
// the reason in *error) when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height, int pitch, std::string* error);

}  // namespace tr::sdl
