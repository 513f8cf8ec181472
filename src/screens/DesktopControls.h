// What desktop players expect beyond taps: Escape (or the Android back key) closes the topmost
// dialog or opens the settings over the game, and the tile under the mouse is highlighted.
#pragma once
#include "platform/Component.h"
#include "platform/NodeRef.h"

namespace tr {

class DesktopControls : public Component {
 public:
  void Update(float dt) override;
  // The Escape / back action; true when it did something.
  static bool Back();

 private:
  void Hover();
  NodeRef hovered_;
};

}  // namespace tr
