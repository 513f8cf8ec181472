// A short label that pops up, rises and fades, then destroys its node: damage numbers and
// callouts. It drives its own node's scale and the alpha of the node's Text, and moves it up
// step by step, so that whatever else places the node meanwhile keeps its part.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

class RisingText : public Component {
 public:
  static constexpr float kDefaultRise = 56;
  float rise = kDefaultRise;  // units risen over the whole life
  float life = 0.8f;     // seconds until the node is gone
  static constexpr float kPop = 1.4f;
  float pop = kPop;      // starting scale; settles to 1 within kPopTime
  float fadeFrom = 0.5f; // part of the life after which it fades out

  static constexpr float kPopTime = 0.12f;

  // A new node under `parent` showing `text` with its centre at world position `at`, already at
  // its popped size so that the frame it is made in shows it.
  static Node* Spawn(Node* parent, Vec2 at, std::string text, float fontSize, Color fill, Color outline);

  void Start() override;
  void Update(float dt) override;
  float age() const { return age_; }
  // Pops it again where it is (its text changed: several hits added up).
  void Bump();

 private:
  void Apply();
  float age_ = 0;
  float popAge_ = 0;
  float risen_ = 0;  // how far it has risen so far
};

}  // namespace tr
