// The seam between the engine and a display: the SDL back end implements it for a window and for
// offscreen (software) rendering; headless runs without screenshots need none.
#pragma once
#include <filesystem>
#include <string_view>

#include "platform/Input.h"

namespace tr {

class Node;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the tree under `root` (the 720 x 1280 canvas).
  virtual void Render(Node* root) = 0;
  virtual bool SavePng(const std::filesystem::path& file) = 0;
  // Makes ready what drawing `node`'s own picture and text (not its children's) where it stands
  // in its tree would need, without drawing: pictures painted into the atlas, the text made. The
  // tree need not be on the canvas; its root stands for the canvas. For work done ahead
  // (WarmUp.h); a renderer that makes nothing ahead does nothing.
  virtual void Prepare(Node& /*node*/) {}
  // Makes ready every size the picture may be drawn at (particles, shadows: their sizes vary
  // from one moment to the next, so no one node stands for them).
  virtual void PreparePicture(std::string_view /*sprite*/) {}
};

}  // namespace tr
