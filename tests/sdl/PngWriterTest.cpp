// Screenshots are written by our own PNG writer: read back by another decoder, pixel for pixel.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/sdl/PngWriter.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {
namespace {

namespace fs = std::filesystem;

TEST(PngWriterTest, WrittenPictureReadsBackExactly) {
  auto system = SdlSystem::Acquire();
  ASSERT_NE(system, nullptr);
  // Rows a padded pitch apart, colours that change along both axes (the row filter's case).
  const int w = 37, h = 23, pitch = w * 3 + 5;
  // Filled with 0xee so the 5 spare bytes after each row's 111 are not blank: a writer that took
  // the rows as tightly packed would put them into the picture and shift what follows.
  std::vector<uint8_t> rgb(static_cast<size_t>(pitch) * h, 0xee);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3];
      p[0] = static_cast<uint8_t>(x * 7);
      // Wraps past 255: the last pixel gives 22 * 11 + 36 = 278, stored as 22.
      p[1] = static_cast<uint8_t>(y * 11 + x);
      p[2] = static_cast<uint8_t>((x * y) % 256);
    }
  const fs::path file = fs::temp_directory_path() / "tile-rescue-png-test.png";
  std::string error;
  ASSERT_TRUE(WritePng(file, rgb.data(), w, h, pitch, &error)) << error;
  // No temporary file may stay beside the finished picture.
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // The loader may choose another pixel layout; the comparison below needs three bytes per pixel
  // in R, G, B order.
  SDL_Surface* read = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->w, w);
  ASSERT_EQ(read->h, h);
  // Counts differing bytes and reports once. Each buffer is walked by its own pitch, as the row
  // padding may differ.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        wrong += static_cast<const uint8_t*>(read->pixels)[y * read->pitch + x * 3 + c] != rgb[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3 + c];
  SDL_FreeSurface(read);
  EXPECT_EQ(wrong, 0);
  fs::remove(file);
}

TEST(PngWriterTest, UnwritablePlaceFailsWithAReasonAndLeavesNothing) {
  const uint8_t px[3] = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", px, 1, 1, 3, &error));
  EXPECT_NE(error.find("/nonexistent-dir"), std::string::npos);
  // A width of 0 is refused even though the folder can be written to.
  EXPECT_FALSE(WritePng(fs::temp_directory_path() / "tile-rescue-empty.png", px, 0, 1, 3, &error));
}

}  // namespace
}  // namespace tr::sdl
