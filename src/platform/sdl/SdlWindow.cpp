#include "platform/sdl/SdlWindow.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/WindowPlacement.h"
#include "platform/sdl/Atlas.h"
#include "platform/sdl/SceneRenderer.h"

namespace tr::sdl {

namespace {

// Whether the machine has a GPU to draw with. Without one the GL driver is a software rasteriser
// (Mesa's llvmpipe: some 60 MB of memory for its code and compiler) that draws this game no
// faster than SDL's own software renderer.
bool HasGpu() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

bool SoftwareAskedFor() {
  const char* driver = std::getenv("SDL_RENDER_DRIVER");
  return driver && std::string_view(driver) == "software";
}

}  // namespace

SdlWindow::SdlWindow(const Resources& resources) : resources_(resources) {}

SdlWindow::~SdlWindow() = default;

bool SdlWindow::Open(const WindowOptions& o) {
  if (window_) return true;
  system_ = SdlSystem::Acquire();
  if (!system_) return false;
  // Without a display SDL falls back to its dummy driver, where a window opens but nobody can
  // see it: say so instead of playing to no one (a dummy driver asked for by name is a test's).
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (system_->headless() && !(asked && *asked)) {
    Log::Error("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); use --headless");
    system_.reset();
    return false;
  }
  // A click that focuses the window is a tap too; fullscreen stays up when focus goes.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Shown by the first Present, with the first frame in it rather than an empty window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A remembered place from another screen layout must still land on this one, whole. (The
  // dummy driver's made-up display is nobody's screen.)
  WindowPlace place{o.x, o.y, std::max(120, o.width), std::max(200, o.height)};
  if (!system_->headless()) {
    std::vector<ScreenRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
      if (SDL_Rect r; SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
    place = FitToDisplays(place, o.frameLeft, o.frameTop, displays);
  }
  const bool placed = place.x && place.y;
  const int width = place.width, height = place.height;
  // The window manager puts its frame where the window is asked to be, while geometry() reads
  // the drawing area inside it: ask for the frame's corner.
  const int x = placed ? *place.x - std::clamp(o.frameLeft, 0, 200) : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = placed ? *place.y - std::clamp(o.frameTop, 0, 200) : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  window_.reset(SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags));
  if (!window_) {
    Log::Error(std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), 180, 320);
  // The window surface of the software renderer goes straight to the screen (without this SDL
  // would present it through a GL renderer of its own, loading the GL driver after all).
  auto software = [&] {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  };
  if (SoftwareAskedFor() || !HasGpu()) software();
  else renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0)));
  if (!renderer_) software();
  if (!renderer_) {
    Log::Error(std::string("cannot draw into the window: ") + SDL_GetError());
    window_.reset();
    return false;
  }
  // Vsync is not always what it says (the software renderer claims it; Xvfb has no refresh):
  // Present also keeps to 60 a second itself, which a real vsync leaves nothing to wait for.
  pace_ = o.vsync;
  scene_ = std::make_unique<SceneRenderer>(system_, renderer_.get(), resources_, o.fonts);
  SetIcon(o.icon, o.fonts);
  if (placed && !o.fullscreen) place_ = PendingPlace{*place.x, *place.y, 0};
  return true;
}

void SdlWindow::SetIcon(const std::string& picture, const FontPaths& fonts) {
  const ArtEntry* entry = resources_.art().Find(picture);
  if (!entry) return;
  Pixmap icon = Atlas::PaintPicture(*entry, 64, fonts);
  if (icon.empty()) return;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), icon.width(), icon.height(), 32, icon.pitch(),
                                                 SDL_PIXELFORMAT_RGBA32));
  if (s) SDL_SetWindowIcon(window_.get(), s.get());  // SDL copies it
}

Renderer& SdlWindow::renderer() { return *scene_; }

void SdlWindow::Present() {
  if (!renderer_) return;
  if (!shown_) {
    SDL_ShowWindow(window_.get());
    shown_ = true;
  }
  SDL_RenderPresent(renderer_.get());
  if (pace_) {
    // At most 60 frames a second instead of a busy loop.
    using Clock = std::chrono::steady_clock;
    const auto next = lastPresent_ + std::chrono::microseconds(16667);
    const auto now = Clock::now();
    if (next > now) std::this_thread::sleep_for(next - now);
    lastPresent_ = std::max(now, next);
  }
}

void SdlWindow::DrawableSize(int* w, int* h) const {
  *w = *h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), w, h);
}

std::optional<Vec2> SdlWindow::ToCanvas(float px, float py) const {
  int w, h;
  DrawableSize(&w, &h);
  const Letterbox box = Letterbox::Fit(w, h, scene_ ? scene_->safeArea() : Insets{});
  if (!box.Inside({px, py})) return std::nullopt;
  return box.ToCanvas({px, py});
}

std::optional<Vec2> SdlWindow::PointToCanvas(int x, int y) const {
  // Mouse events come in window points; the canvas is laid out in drawable pixels.
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  DrawableSize(&dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
  return ToCanvas((static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy);
}

void SdlWindow::SettlePlace() {
  // The frame arrives a few events after the window: once it is known (or clearly never comes),
  // check where the drawing area landed and put it right once. SDL's own move counts the frame.
  constexpr int kPollsToWait = 30;
  if (!place_ || !window_) return;
  if (place_->waitPolls > 0) {
    --place_->waitPolls;
    return;
  }
  int top = 0, left = 0;
  const bool framed = SDL_GetWindowBordersSize(window_.get(), &top, &left, nullptr, nullptr) == 0 && (top > 0 || left > 0);
  if (!framed && ++place_->polls < kPollsToWait) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_.get(), &x, &y);
  if ((x != place_->x || y != place_->y) && !fullscreen()) SDL_SetWindowPosition(window_.get(), place_->x, place_->y);
  place_.reset();
}

bool SdlWindow::Poll(Input& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, input);
  SettlePlace();
  input.altHeld = (SDL_GetModState() & KMOD_ALT) != 0;
  return !quit_;
}

void SdlWindow::Handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
#if defined(__EMSCRIPTEN__)
        case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;  // the page's tab is in the background
#endif
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        default: break;
      }
      break;
    // On a phone the app goes to the background instead of minimising.
    case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; break;
    case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events; the finger event is the one that counts.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (auto p = PointToCanvas(e.button.x, e.button.y)) input.taps.push_back(*p);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (auto p = PointToCanvas(e.motion.x, e.motion.y)) input.pointer = *p;
      break;
    case SDL_FINGERDOWN: {
      int w, h;
      DrawableSize(&w, &h);
      if (auto p = ToCanvas(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)))
        input.taps.push_back(*p);
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      std::string name = SDL_GetKeyName(e.key.keysym.sym);
      if (name.empty()) break;
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      input.keysDown.push_back(std::move(name));
      input.altHeld = (e.key.keysym.mod & KMOD_ALT) != 0;
      break;
    }
    default: break;
  }
}

float SdlWindow::Dpi() const {
  float ddpi = 0;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_.get()) : 0;
  if (SDL_GetDisplayDPI(std::max(0, display), &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 160;
  return ddpi;
}

bool SdlWindow::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::ToggleFullscreen() {
  if (!window_) return;
  if (!fullscreen()) {
    SDL_Point at{};
    SDL_GetWindowPosition(window_.get(), &at.x, &at.y);
    windowedAt_ = at;
    SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_.get(), 0);
  // A window manager puts a window back from full screen by its own reckoning (a frame's height
  // off, under openbox): once it has, the drawing area goes back where it stood.
  constexpr int kPollsForRestore = 12;
  if (windowedAt_) place_ = PendingPlace{windowedAt_->x, windowedAt_->y, 0, kPollsForRestore};
}

void SdlWindow::Raise() {
  if (!window_) return;
  if (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_.get());
  SDL_RaiseWindow(window_.get());
}

WindowGeometry SdlWindow::geometry() const {
  WindowGeometry g;
  if (!window_) return g;
  SDL_GetWindowPosition(window_.get(), &g.x, &g.y);
  SDL_GetWindowSize(window_.get(), &g.width, &g.height);
  if (SDL_GetWindowBordersSize(window_.get(), &g.frameTop, &g.frameLeft, nullptr, nullptr) != 0) g.frameTop = g.frameLeft = 0;
  g.fullscreen = fullscreen();
  return g;
}

void SdlWindow::SetGeometry(const WindowGeometry& g) {
  if (!window_) return;
  if (fullscreen() != g.fullscreen) ToggleFullscreen();
  if (g.fullscreen) return;
  if (g.width > 0 && g.height > 0) SDL_SetWindowSize(window_.get(), g.width, g.height);
  // Only where a display shows it: a position saved on a screen that is gone would hide the window.
  SDL_Rect bounds;
  const SDL_Point corner{g.x + 20, g.y + 20};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
      SDL_SetWindowPosition(window_.get(), g.x, g.y);
      break;
    }
}

}  // namespace tr::sdl
