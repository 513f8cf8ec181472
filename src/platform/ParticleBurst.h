// A burst of small drawn shapes thrown out from one point: they fly, slow down, fall, spin and
// fade, and the burst's node removes itself when the last one is gone. Every particle is an
// ordinary child node with an Image, so it draws like everything else.
//
// Particles draw from the effects' own random source, never the engine's seeded one: a burst
// changes nothing that a replay or the game's rules depend on.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

class Image;

struct BurstStyle {
  int count = 24;
  std::vector<std::string> sprites{"Ui/Circle"};  // one picked at random per particle
  std::vector<Color> colors{Color{}};             // likewise
  float speedMin = 220, speedMax = 520;           // units per second, in every direction
  float sizeMin = 10, sizeMax = 22;               // units
  float lifeMin = 0.45f, lifeMax = 0.8f;          // seconds
  float gravity = 900;                            // units per second squared, downwards
  float drag = 2.5f;                              // share of the speed lost per second
  float spin = 540;                               // most degrees per second either way
};

class ParticleBurst : public Component {
 public:
  // A burst node under `parent`, centred on the world point. Null without a parent.
  static Node* Spawn(Node* parent, Vec2 worldPos, const BurstStyle& style);

  void Update(float dt) override;

 private:
  struct Particle {
    NodeRef node;
    Image* image = nullptr;  // the node's own, alive as long as it is
    Vec2 pos, vel;
    float size = 0, life = 1, age = 0, spin = 0;
    Color color;
  };
  void Add(const BurstStyle& style);

  std::vector<Particle> parts_;
  float gravity_ = 0, drag_ = 0;
};

}  // namespace tr
