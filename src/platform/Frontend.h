// The seam between the engine and a display: the SDL back end implements it for a window and for
// offscreen (software) rendering; headless runs without screenshots need none.
#pragma once
#include <filesystem>

#include "platform/Input.h"

namespace tr {

class Node;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the tree under `root` (the 720 x 1280 canvas).
  virtual void Render(Node* root) = 0;
  virtual bool SavePng(const std::filesystem::path& file) = 0;
};

}  // namespace tr
