#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace tr::sdl {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// One chunk: length, type, data, CRC of type and data.
bool Chunk(std::FILE* f, const char type[4], const uint8_t* data, size_t size) {
  std::vector<uint8_t> head;
  Put32(head, static_cast<uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  std::vector<uint8_t> tail;
  Put32(tail, static_cast<uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), f) == head.size() && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
         std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height, int pitch, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0 || !rgb) return fail("empty picture");
  const std::filesystem::path temp = file.string() + ".tmp";
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(temp.string().c_str(), "wb"));
  if (!f) return fail("cannot create " + temp.string());

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  bool ok = std::fwrite(kSignature, 1, 8, f.get()) == 8 && Chunk(f.get(), "IHDR", header.data(), header.size());

  z_stream z{};
  if (ok && deflateInit(&z, Z_BEST_SPEED) != Z_OK) return fail("zlib cannot start");
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> row(rowBytes + 1), out(256 * 1024);
  for (int y = 0; ok && y <= height; ++y) {
    const bool last = y == height;
    if (!last) {
      // Filter 2 ("up"): each byte minus the one above it.
      const uint8_t* cur = rgb + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      const uint8_t* above = y > 0 ? cur - pitch : nullptr;
      row[0] = y > 0 ? 2 : 0;
      for (size_t i = 0; i < rowBytes; ++i) row[i + 1] = static_cast<uint8_t>(cur[i] - (above ? above[i] : 0));
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
    }
    int rc;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const size_t produced = out.size() - z.avail_out;
      if (produced && !Chunk(f.get(), "IDAT", out.data(), produced)) ok = false;
    } while (ok && (z.avail_out == 0 || (last && rc != Z_STREAM_END)) && rc != Z_STREAM_ERROR);
    if (rc == Z_STREAM_ERROR) ok = false;
  }
  deflateEnd(&z);
  ok = ok && Chunk(f.get(), "IEND", nullptr, 0);
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return fail("cannot write " + file.string());
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("cannot write " + file.string() + ": " + ec.message());
  }
  return true;
}

}  // namespace tr::sdl
