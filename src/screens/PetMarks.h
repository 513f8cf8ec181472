// What the battle screen keeps beside each shown pet (its shadow, its hit-point bar): one node a
// pet, made when the pet first shows, placed every frame, and gone in the frame its pet goes.
// `Mark` is a record with `const Node* pet` and `NodeRef node`, plus whatever its maker keeps.
#pragma once
#include <utility>
#include <vector>

#include "platform/Followers.h"
#include "battle/RemoveGamePet.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

template <class Mark>
class PetMarks {
 public:
  // The node shown for `pet`, or null.
  Node* Of(const Node* pet) const {
    for (auto& m : marks_)
      if (m.pet == pet) return m.node.get();
    return nullptr;
  }
  bool empty() const { return marks_.empty(); }
  // Every mark kept now, in the pet list's order.
  const std::vector<Mark>& marks() const { return marks_; }

  void Clear() {
    for (auto& m : marks_)
      if (Node* n = m.node.get()) n->Destroy();
    marks_.clear();
  }

  // For every pet of `pets` that shows (its summon effect over) and that `accept(unit)` takes:
  // the mark kept from the last frame, or a new one filled by `make(pet, mark)` (false: the pet
  // goes without), then `place(pet, unit, mark)`. The marks of pets gone are destroyed.
  template <class Accept, class Make, class Place>
  void Sync(const std::vector<NodeRef>& pets, Accept accept, Make make, Place place) {
    kept_.clear();  // kept between frames, so that a frame allocates nothing
    size_t next = 0;  // the pets keep their order from frame to frame: look there first
    for (const NodeRef& ref : pets) {
      Node* pet = ref.get();
      auto* unit = pet ? pet->GetComponent<RemoveGamePet>() : nullptr;
      if (!unit || pet->IsDestroyPending() || !unit->Pet_Image || !unit->Pet_Image->enabled || !accept(*unit)) continue;
      Mark mark{};
      if (next < marks_.size() && marks_[next].pet == pet) {  // a pet has one mark
        mark = std::move(marks_[next]);
        marks_[next++].pet = nullptr;  // taken
      } else {
        for (size_t k = 0; k < marks_.size(); ++k)
          if (marks_[k].pet == pet) {
            mark = std::move(marks_[k]);
            marks_[k].pet = nullptr;
            next = k + 1;
          }
      }
      mark.pet = pet;
      if (!mark.node) {
        if (!make(pet, mark) || !mark.node) continue;
        Followers::Of(pet)->Add(mark.node.get());
      }
      place(pet, *unit, mark);
      kept_.push_back(std::move(mark));
    }
    for (auto& m : marks_)
      if (m.pet)
        if (Node* n = m.node.get()) n->Destroy();
    marks_.swap(kept_);
  }

 private:
  std::vector<Mark> marks_, kept_;
};

}  // namespace tr
