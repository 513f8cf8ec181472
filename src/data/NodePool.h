// A simple pool of nodes: built from a factory, a reset operation and an initial count.
//
// Policy: the initial nodes are made at once; Get hands out the most recently returned node
// first (it is still warm), and makes a new one only when none is parked. The pool does not own
// its nodes (the scene tree does), so it keeps weak handles and skips nodes that were destroyed
// meanwhile.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/NodeRef.h"

namespace tr {

class NodePool {
 public:
  using Factory = std::function<Node*()>;
  using Reset = std::function<void(Node*)>;

  // Makes initCount nodes at once (fewer if the factory fails).
  NodePool(Factory factory, Reset reset, int initCount);

  // A parked node, else a new one from the factory; null when the factory fails. The node is
  // handed out as it is (GameObjectPool's are inactive under their pool node): the caller
  // re-parents and activates it.
  Node* Get();
  // Resets the node and keeps it for a later Get. Null, a node already parked here and a node
  // about to be destroyed are ignored.
  void Recycle(Node* node);
  // Parked nodes that are still alive.
  size_t CachedCount() const;

 private:
  Factory factory_;
  Reset reset_;
  std::vector<NodeRef> cache_;
};

}  // namespace tr
