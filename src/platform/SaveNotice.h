// A strip across the top of the canvas, over every screen, while the save store says that the
// progress is not being saved (SaveStore::trouble: the folder's lock cannot be had, the disk is
// full): the player learns it in the game and not only from a log. It takes no taps.
// Its look is the layout "savenotice": a node "Banner" with the texts "Title_Text" and
// "Reason_Text" below it.
#pragma once
#include <string>

#include "platform/Component.h"

namespace tr {

class Engine;
class Node;
class Text;

class SaveNotice : public Component {
 public:
  void Awake() override;
  void Update(float dt) override;
  // The reason shown now; empty while the banner is hidden.
  const std::string& shown() const { return shown_; }

 private:
  Node* banner_ = nullptr;
  Text* reason_ = nullptr;
  std::string shown_;
};

// Puts the notice over the canvas (once per engine); null when its layout is missing.
SaveNotice* AddSaveNotice(Engine& engine);

}  // namespace tr
