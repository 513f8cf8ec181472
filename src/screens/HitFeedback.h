// What a hit shows: the unit struck flashes, a damage number rises from it, and a struck boss
// shakes. A hit counts when it lands on a unit that was standing; the late shots that land on a
// boss already down, or on a pet already gone, show nothing. Hits in quick succession on one unit
// add up in one number.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

class Image;

class HitFeedback : public Component {
 public:
  void Start() override;
  void Update(float dt) override;

  // "0.5", "1", "12.5": the damage as the number reads shortest.
  static std::string Amount(float damage);

 private:
  void OnHit(Node* target, float attack);
  // The hit points each unit had at the start of the frame, less the hits shown since: what a
  // unit had before a hit, whichever of the two (the unit or this) hears of the hit first.
  struct Seen {
    const Node* unit = nullptr;  // compared, never followed
    float hp = 0;
  };
  Seen* Lookup(Node* target);
  void Refresh();
  void LevelUpGlow();

  std::vector<Seen> seen_;
  // The glow made over a pet's picture (a child of the picture, made here only), by the
  // picture's serial: found where it stood in the pet list the frame before, without a search
  // of the picture's children by name every frame.
  struct Glow {
    uint64_t picture = 0;
    NodeRef node;
    Image* image = nullptr;  // the glow node's own
  };
  std::vector<Glow> glows_, keptGlows_;
  // The latest number of each unit: hits that follow it closely add up in it instead of
  // printing one number over another.
  struct Latest {
    NodeRef unit;
    NodeRef label;
    float total = 0;
  };
  std::vector<Latest> latest_;
  // An offset near `at` where a new number of this text and size covers no standing number.
  Vec2 FreeOffset(Vec2 at, const std::string& text, float size);
  unsigned hits_ = 0;  // picks the next number's offset
};

}  // namespace tr
