// Nodes that go when this node goes: things that follow a node from another layer (a pet's shadow
// and hit-point bar) are destroyed at the end of the same frame as the node itself, so no frame
// ever shows them without it.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/NodeRef.h"

namespace tr {

class Followers : public Component {
 public:
  // `leader`'s followers, made on first use.
  static Followers* Of(Node* leader);
  void Add(Node* follower) { followers_.emplace_back(follower); }

  void OnDestroy() override;

 private:
  std::vector<NodeRef> followers_;
};

}  // namespace tr
