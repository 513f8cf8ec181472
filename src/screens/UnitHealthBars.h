// A small hit-point bar under every pet while the battle is fought, kept under the pet's feet and
// filled with its hit points out of its level (a pet's full hit points). The bars have a layer of
// their own over the pets, so they stay upright, of one size whatever the pet's size or the way
// it faces, and in sight when another pet stands in front. Where pets stand in a pile, their
// bars stand in a column, never one over another.
#pragma once
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/NodeRef.h"
#include "platform/Resources.h"
#include "screens/BattleLayer.h"
#include "screens/PetMarks.h"

namespace tr {

class Slider;
class Image;

class UnitHealthBars : public Component {
 public:
  void Start() override;
  void Update(float dt) override;
  // The bar shown for `pet`, or null.
  Node* BarOf(const Node* pet) const { return bars_.Of(pet); }

 private:
  struct Bar {
    const Node* pet = nullptr;  // a pet of the current pet list (compared, never followed)
    NodeRef node;
    Slider* slider = nullptr;
    Image* fill = nullptr;
  };
  // A pile's bars in one column, none over another.
  void StackPiles();
  struct Placed {
    Node* node;
    Vec2 at;
    int pile;
  };
  PetMarks<Bar> bars_;
  BattleLayer layer_;  // kept: made again only when the layer or the battle area moved
  struct Pile {
    int count = 0;
    int rows = 0;
    float sumX = 0;
    float topY = 0;
  };
  // Whether these bars, before any stacking, stand as they stood the last time they were stacked.
  bool SameBars(const std::vector<Placed>& bars, Vec2 size) const;
  std::vector<Placed> placed_;
  std::vector<Pile> piles_;
  // The last stacking: its bars as they came, their size, and the places it gave.
  std::vector<Placed> lastBars_;
  Vec2 lastSize_;
  std::vector<std::pair<Node*, Vec2>> laidOut_;
  ResLoader loader_;
};

}  // namespace tr
