// Ends the summon effect of a new level-1 pet: the pet's picture, hidden while the effect plays,
// shows again, and the effect goes. Called by the effect's Animation on its last frame.
#pragma once
#include "platform/Component.h"

namespace tr {

class CommonController : public Component {
 public:
  bool Invoke(std::string_view operation) override;
  void DestroyItem();
};

}  // namespace tr
