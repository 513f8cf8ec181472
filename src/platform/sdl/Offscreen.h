// Headless screenshots: the scene drawn by SDL's software renderer into a surface in memory.
// Needs no display, no GPU and no audio (CI runs it as root in a container).
#pragma once
#include <memory>
#include <vector>

#include "platform/Frontend.h"
#include "platform/Resources.h"
#include "platform/sdl/Atlas.h"
#include "platform/sdl/Pixmap.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

class SceneRenderer;

// Null and one log line when SDL cannot start. The manifest of `resources` is read now (its
// pictures are made into the atlas at once).
std::unique_ptr<Renderer> CreateOffscreenRenderer(const Resources& resources, int width = 720, int height = 1280,
                                                  const FontPaths& fonts = {});

// The scene renderer behind an offscreen or window renderer; null for any other renderer.
SceneRenderer* SceneOf(Renderer* renderer);

// What the last Render drew, read back as pixels (for checks on screenshots without a file).
// False when the renderer is not one of this back end's or cannot be read.
bool ReadPixels(Renderer& renderer, Pixmap* out);
// How the pictures were made (glyphs drawn, fallback tiles); null for a foreign renderer.
const AtlasStats* AtlasStatsOf(Renderer& renderer);

}  // namespace tr::sdl
