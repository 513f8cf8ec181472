// SDL start-up shared by the window, the offscreen renderer and the fonts: video (the dummy
// driver when there is no display) and SDL_ttf. Every user holds the shared handle; the
// libraries shut down when the last one lets go.
#pragma once
#include <filesystem>
#include <memory>

namespace tr::sdl {

// Where the fonts live (Debian's fonts-noto-color-emoji and fonts-dejavu-core).
struct FontPaths {
  std::filesystem::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  std::filesystem::path text = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class SdlSystem {
 public:
  // Null and one log line when SDL cannot start.
  static std::shared_ptr<SdlSystem> Acquire();
  ~SdlSystem();
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;

  // True when the video driver is the dummy one (no window can be shown).
  bool headless() const { return headless_; }

 private:
  SdlSystem() = default;
  bool headless_ = false;
};

}  // namespace tr::sdl
