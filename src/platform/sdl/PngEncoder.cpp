/*
 * Encodes a surface to PNG through a custom SDL stream whose callbacks write into the caller's
 * string. Each callback finds the string and the current position through the Sink stored in the
 * stream's user data.
 */
#include "platform/sdl/PngEncoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace tr::sdl {

namespace {

// An SDL stream that grows a string.
struct Sink {
  std::string* bytes;
  size_t pos = 0;
};

Sink* SinkOf(SDL_RWops* rw) { return static_cast<Sink*>(rw->hidden.unknown.data1); }

Sint64 SinkSize(SDL_RWops* rw) { return static_cast<Sint64>(SinkOf(rw)->bytes->size()); }

Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Sink* s = SinkOf(rw);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->pos) : SinkSize(rw);
  // SDL_SetError returns -1, which is also how a seek reports failure.
  if (base + offset < 0) return SDL_SetError("seek before the start");
  s->pos = static_cast<size_t>(base + offset);
  return static_cast<Sint64>(s->pos);
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  Sink* s = SinkOf(rw);
  const size_t n = size * count;
  // Grows only when the write passes the end; after a seek back, existing bytes are overwritten
  // instead.
  if (s->bytes->size() < s->pos + n) s->bytes->resize(s->pos + n);
  std::copy_n(static_cast<const char*>(data), n, s->bytes->data() + s->pos);
  s->pos += n;
  return count;
}

int SinkClose(SDL_RWops* rw) {
  // Frees the stream alone: the Sink is a local of EncodePng and the string is the caller's.
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool EncodePng(SDL_Surface* surface, std::string* png) {
  png->clear();
  Sink sink{png};
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return false;
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  // With freedst set, SDL_image closes the stream, so it must not be closed again here.
  return IMG_SavePNG_RW(surface, rw, /*freedst=*/1) == 0 && !png->empty();
}

}  // namespace tr::sdl
