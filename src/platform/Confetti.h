// A shower of small paper pieces (shapes of the art manifest in bright colours) that rain from the
// top of its node's rectangle, sway, spin and flutter down, then destroys the node. It draws from
// the effects' random source, never the game's, so scripted runs and replays stay exact.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

class Confetti : public Component {
 public:
  int count = 60;
  float life = 2.6f;      // seconds until the node is gone; the pieces fade out over the last quarter
  float gravity = 520;    // units per second squared
  float size = 22;        // the largest piece

  void Start() override;
  void Update(float dt) override;
  size_t pieceCount() const { return pieces_.size(); }

 private:
  struct Piece {
    NodeRef node;
    Vec2 velocity;
    float spin = 0;   // degrees per second
    float sway = 0;   // units of sideways drift amplitude
    float phase = 0;
  };
  std::vector<Piece> pieces_;
  float age_ = 0;
};

}  // namespace tr
