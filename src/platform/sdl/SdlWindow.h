// The game window: a resizable, HiDPI-aware portrait window with a vsync'd renderer, and its
// events turned into the engine's Input.
//
//   SdlWindow window(engine.resources());
//   if (!window.Open({})) ...;                  // one log line says why
//   while (window.Poll(engine.input())) { engine.Frame(dt); window.renderer().Render(engine.root()); window.Present(); }
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/Frontend.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

class SceneRenderer;

struct WindowOptions {
  int width = 450, height = 800;  // window points (the drawable may be larger on HiDPI screens)
  std::optional<int> x, y;        // unset: centred; the place of the drawing area, as geometry() says
  // The window manager's frame around the drawing area, as geometry() said last time: a new window
  // is placed by its frame, so without these it would land one frame lower at every launch.
  int frameLeft = 0, frameTop = 0;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Tile Rescue";
  std::string icon = "Game/Princess/0";  // picture name of the window icon
  FontPaths fonts;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;  // window points, of the drawing area
  int frameLeft = 0, frameTop = 0;          // the window manager's frame (0 when there is none)
  bool fullscreen = false;
};

class SdlWindow {
 public:
  explicit SdlWindow(const Resources& resources);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // False (and one log line) when no window can be opened.
  bool Open(const WindowOptions& options = {});
  bool isOpen() const { return window_ != nullptr; }

  // Adds the events since the last call to `input`: taps (mouse button or finger down, in canvas
  // units; taps on the bars are dropped), the pointer, key names (lowercase SDL names: "k",
  // "escape", "f11", "return", "ac back"), the alt key. The engine clears them after its frame.
  // False once the window was asked to close. (EventInjector.h puts made-up input on the same path.)
  bool Poll(Input& input);

  Renderer& renderer();
  SceneRenderer& scene() { return *scene_; }
  // Shows what was rendered; the first call shows the window itself (opened hidden, so it
  // never appears empty).
  void Present();

  bool quitRequested() const { return quit_; }
  bool minimized() const { return minimized_; }
  bool focused() const { return focused_; }
  // Dots per inch of the window's display; 160 when the system does not say.
  float Dpi() const;
  void ToggleFullscreen();
  // Back from the task bar and to the front, where the window manager lets a program do that.
  void Raise();
  bool fullscreen() const;
  WindowGeometry geometry() const;
  void SetGeometry(const WindowGeometry& g);
  // Output pixels (the drawable) and window points; they differ on HiDPI screens.
  void DrawableSize(int* w, int* h) const;
  SDL_Window* sdl() const { return window_.get(); }

 private:
  std::optional<Vec2> ToCanvas(float pixelX, float pixelY) const;
  std::optional<Vec2> PointToCanvas(int x, int y) const;
  void SetIcon(const std::string& picture, const FontPaths& fonts);
  void Handle(const SDL_Event& event, Input& input);
  void SettlePlace();

  const Resources& resources_;
  std::shared_ptr<SdlSystem> system_;
  // Declared in the order they are made, so they go in the reverse one: the scene's textures
  // before their renderer, the renderer before its window.
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  bool shown_ = false;
  bool pace_ = false;  // vsync asked for: Present waits out the rest of the frame itself
  std::chrono::steady_clock::time_point lastPresent_{};
  bool quit_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  // Where the drawing area must end up once the window manager has framed the new window.
  struct PendingPlace {
    int x = 0, y = 0;
    int polls = 0;
    int waitPolls = 0;  // polls to let pass before looking (the window manager restores late)
  };
  std::optional<PendingPlace> place_;
  // Where the drawing area stood before full screen: back there when full screen ends.
  std::optional<SDL_Point> windowedAt_;
};

}  // namespace tr::sdl
