// A short text that pops in, rises and fades, then removes its node: a combo count, a word of
// warning, a damage number.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Node.h"

namespace tr {

struct FloatStyle {
  float fontSize = 40;
  Color color{1, 1, 1, 1};
  Color outline{0.25f, 0.12f, 0.05f, 1};
  bool bold = true;
  Vec2 size{360, 64};  // the text's box
  float rise = 70;     // units risen over the whole life
  float life = 0.9f;   // seconds
  float hold = 0.45f;  // share of the life at full opacity
  float pop = 1.4f;    // starting scale, settling to 1
};

class FloatingText : public Component {
 public:
  // A text node under `parent`, centred on the world point. Null without a parent.
  static Node* Spawn(Node* parent, Vec2 worldPos, std::string text, const FloatStyle& style);

  void Update(float dt) override;
  float age() const { return age_; }
  // Pops it again where it is (its text changed: several hits added up in one number).
  void Bump();

 private:
  FloatStyle style_;
  Vec2 start_;
  float age_ = 0;
  float popFrom_ = 0;  // the age its latest pop began at
};

}  // namespace tr
