/*
 * Empties a node by handing its children to a pool.
 */
#include "data/Extensions.h"

#include "platform/Node.h"

#include <vector>

namespace tr {

void Extensions::RecycleGameObjects(Node* parent, NodePool* pool) {
  if (!parent || !pool) return;
  std::vector<NodeRef> children;
  children.reserve(parent->ChildCount());
  for (auto& child : parent->children()) children.push_back(child->Handle());
  // A handle whose node is gone by its turn gives null and is skipped.
  for (const NodeRef& child : children)
    if (Node* n = child.get()) pool->Recycle(n);
}

}  // namespace tr
