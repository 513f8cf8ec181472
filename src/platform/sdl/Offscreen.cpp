/*
 * Sets up a surface in memory, an SDL software renderer that draws into it and a SceneRenderer on
 * top, and hands them out as one Renderer that forwards its calls to the scene. The free functions
 * below go the other way: SceneOf finds the scene behind a Renderer, and ReadPixels and
 * AtlasStatsOf build on it.
 */
#include "platform/sdl/Offscreen.h"

#include <SDL.h>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlHandles.h"

namespace tr::sdl {

namespace {

class OffscreenRenderer : public Renderer {
 public:
  OffscreenRenderer(std::shared_ptr<SdlSystem> system, SurfacePtr surface, RendererPtr renderer, const Resources& resources,
                    const FontPaths& fonts)
      : surface_(std::move(surface)),
        renderer_(std::move(renderer)),
        scene_(std::make_unique<SceneRenderer>(std::move(system), renderer_.get(), resources, fonts)) {}
  void Render(Node* root) override { scene_->Render(root); }
  bool SavePng(const std::filesystem::path& file) override { return scene_->SavePng(file); }
  void Prepare(Node& node) override { scene_->Prepare(node); }
  void PreparePicture(std::string_view sprite) override { scene_->PreparePicture(sprite); }
  SceneRenderer* scene() { return scene_.get(); }

 private:
  // Declared in the order they are made: the scene's textures go before their renderer, the
  // renderer before its surface.
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
};

}  // namespace

std::unique_ptr<Renderer> CreateOffscreenRenderer(const Resources& resources, int width, int height, const FontPaths& fonts) {
  auto system = SdlSystem::Acquire();
  if (!system) return nullptr;  // Acquire said why
  // Checked before anything is allocated: at four bytes a pixel, the largest size allowed already
  // takes 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Log::Error("offscreen renderer: bad size " + std::to_string(width) + " x " + std::to_string(height));
    return nullptr;
  }
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  // A failed surface leaves the renderer null too, so the one check below covers both steps.
  RendererPtr renderer(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr);
  if (!renderer) {
    Log::Error(std::string("offscreen renderer cannot start: ") + SDL_GetError());
    return nullptr;
  }
  return std::make_unique<OffscreenRenderer>(std::move(system), std::move(surface), std::move(renderer), resources, fonts);
}

// An OffscreenRenderer holds a scene without being one, so it is asked first; the second cast
// serves a renderer that is itself a SceneRenderer. A null argument gives null.
SceneRenderer* SceneOf(Renderer* renderer) {
  if (auto* off = dynamic_cast<OffscreenRenderer*>(renderer)) return off->scene();
  return dynamic_cast<SceneRenderer*>(renderer);
}

// `out` is written only after the read has succeeded, so on false it keeps what it held.
bool ReadPixels(Renderer& renderer, Pixmap* out) {
  SceneRenderer* scene = SceneOf(&renderer);
  if (!scene) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(scene->sdl(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
  Pixmap p(w, h);
  // The null rectangle reads the whole viewport.
  if (SDL_RenderReadPixels(scene->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, p.data(), p.pitch()) != 0) return false;
  *out = std::move(p);
  return true;
}

const AtlasStats* AtlasStatsOf(Renderer& renderer) {
  SceneRenderer* scene = SceneOf(&renderer);
  return scene ? &scene->atlas().stats() : nullptr;
}

}  // namespace tr::sdl
