// Helpers on nodes for game code.
#pragma once
#include "data/NodePool.h"
#include "platform/NodeRef.h"

namespace tr {

struct Extensions {
  // Returns every child of parent, first to last, to the pool. The children are listed before any
  // is returned, because returning one moves it away from parent.
  static void RecycleGameObjects(Node* parent, NodePool* pool);
};

}  // namespace tr
