// The picture manifest (art.json) as the game reads it at start-up. Whatever the bytes, the
// reader must not crash, and every entry it keeps must be one the painters can draw: a glyph or
// a shape, colours of finite numbers, lengths from 0 to kMaxArtLength, at least one main colour.
#include <cmath>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/Art.h"
#include "platform/Log.h"

namespace {

bool Finite(const tr::Color& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }
bool Length(float v) { return std::isfinite(v) && v >= 0 && v <= tr::kMaxArtLength; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tr::fuzz::ScratchDir dir("art");
  const auto file = dir.path() / "art.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tr::ArtManifest art;
  const bool loaded = art.Load(file);
  if (!loaded) FUZZ_CHECK(art.entries().empty());
  for (const auto& [name, e] : art.entries()) {
    FUZZ_CHECK(e.IsGlyph() || !e.shape.empty());
    FUZZ_CHECK(Finite(e.color) && Finite(e.color2) && Finite(e.border) && Finite(e.fallback));
    FUZZ_CHECK(Length(e.radius) && Length(e.borderWidth) && Length(e.softness));
    const auto colours = e.MainColours();
    FUZZ_CHECK(!colours.empty());
    for (const auto& c : colours) FUZZ_CHECK(Finite(c));
    FUZZ_CHECK(art.Find(name) == &e);
  }
  return 0;
}
