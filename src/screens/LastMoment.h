// The board as it stood when a full tray ended the game before any pet was summoned. The rules
// sweep the board, the stacks, the holding row and the tray in that same frame; still copies of
// their tiles stay in sight instead, the last pick flying on to its slot, while "Tray full!" is
// read and before the game-over screen comes in. Pictures only: no record, button or list.
#pragma once
#include <vector>

#include "platform/Node.h"

namespace tr {

class LastMoment {
 public:
  // Copies the tiles of the manager's four areas into layers laid just above each area, on
  // `screen` (the game screen, whose children the areas are). Call before the sweep.
  void Freeze(Node* screen);
  // The copies go (the next game starts).
  void Clear();
  // The copy layers standing now; for tests.
  std::vector<Node*> Layers() const;

  static constexpr float kLandSeconds = 0.3f;

 private:
  std::vector<NodeRef> layers_;
};

}  // namespace tr
