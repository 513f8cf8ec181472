/*
 * Builds a complete PNG in memory and hands it to the file writer in one go. Rows are fetched one
 * at a time, filtered, and fed to a single zlib stream whose output is cut into chunks as the
 * buffer fills. A failure to read or compress returns before the file writer is called.
 */
#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/FileWrite.h"

namespace tr::sdl {

namespace {

// Most significant byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// One chunk: length, type, data, CRC of type and data.
void Chunk(std::string& png, const char type[4], const uint8_t* data, size_t size) {
  std::vector<uint8_t> head;
  Put32(head, static_cast<uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // Skipped for an empty chunk: zlib's crc32 returns its starting value for a null buffer, which
  // would lose the CRC of the type.
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  std::vector<uint8_t> tail;
  Put32(tail, static_cast<uint32_t>(crc));
  png.append(head.begin(), head.end());
  if (size) png.append(reinterpret_cast<const char*>(data), size);
  png.append(tail.begin(), tail.end());
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height, int pitch, std::string* error) {
  // Checked here because rows after the first would be computed from the null pointer and no
  // longer be null themselves.
  if (!rgb) {
    if (error) *error = "empty picture";
    return false;
  }
  return WritePngRows(
      file, width, height, [&](int y) { return rgb + static_cast<size_t>(y) * static_cast<size_t>(pitch); }, error);
}

bool WritePngRows(const std::filesystem::path& file, int width, int height, const std::function<const uint8_t*(int)>& rowAt,
                  std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("empty picture");
  std::string png;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.append(reinterpret_cast<const char*>(kSignature), 8);
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header.data(), header.size());

  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return fail("zlib cannot start");
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // A filtered row is one byte longer than its pixels, as the filter number comes first.
  std::vector<uint8_t> row(rowBytes + 1), above(rowBytes), out(64 * 1024);
  bool ok = true, rowsOk = true;
  // One pass more than there are rows: the last brings no input and only finishes the stream.
  for (int y = 0; ok && y <= height; ++y) {
    const bool last = y == height;
    if (!last) {
      // Filter 2 ("up"): each byte minus the one above it (kept from the last row).
      const uint8_t* cur = rowAt(y);
      if (!cur) {
        rowsOk = ok = false;
        break;
      }
      // The first row has nothing above it and goes unfiltered.
      row[0] = y > 0 ? 2 : 0;
      // The difference wraps modulo 256, which a decoder undoes by adding: 10 below 250 is stored
      // as 16, and 250 + 16 wraps back to 10.
      for (size_t i = 0; i < rowBytes; ++i) row[i + 1] = static_cast<uint8_t>(cur[i] - (y > 0 ? above[i] : 0));
      // Copied now, since the row's pointer is valid only until the next rowAt call.
      std::copy(cur, cur + rowBytes, above.begin());
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
    }
    int rc;
    // A full buffer may mean more output is waiting, so deflate is called again until it leaves
    // room; the last pass also goes on until the stream reports its end.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const size_t produced = out.size() - z.avail_out;
      // The chunks carry one continuous zlib stream, so their borders need not match rows.
      if (produced) Chunk(png, "IDAT", out.data(), produced);
    } while ((z.avail_out == 0 || (last && rc != Z_STREAM_END)) && rc != Z_STREAM_ERROR);
    if (rc == Z_STREAM_ERROR) ok = false;
  }
  // Reached after failures too, so zlib's state is released in either case.
  deflateEnd(&z);
  // Tested first, because a missing row clears ok as well.
  if (!rowsOk) return fail("cannot read the picture");
  if (!ok) return fail("cannot compress the picture");
  Chunk(png, "IEND", nullptr, 0);
  // Every write and the close are checked: a full disk is an error, not a truncated picture.
  std::string why;
  if (!WriteWholeFile(file, png, &why)) return fail(why);
  return true;
}

}  // namespace tr::sdl
