/*
 * Parks nodes in a vector used as a stack of weak handles: Recycle pushes onto the back, Get pops
 * from it, and dead handles stay listed until Get reaches them.
 */
#include "data/NodePool.h"

#include "platform/Node.h"

#include <algorithm>

namespace tr {

NodePool::NodePool(Factory factory, Reset reset, int initCount)
    : factory_(std::move(factory)), reset_(std::move(reset)) {
  for (int i = 0; i < initCount; ++i) {
    Node* n = factory_ ? factory_() : nullptr;
    if (!n) break;  // the factory has logged why; more tries would only repeat it
    cache_.push_back(n->Handle());
  }
}

Node* NodePool::Get() {
  while (!cache_.empty()) {
    Node* n = cache_.back().get();
    cache_.pop_back();
    if (n && !n->IsDestroyPending()) return n;
  }
  return factory_ ? factory_() : nullptr;
}

void NodePool::Recycle(Node* node) {
  if (!node || node->IsDestroyPending()) return;
  const NodeRef ref = node->Handle();
  // Checked before the reset: a node listed twice could be handed to two callers.
  if (std::any_of(cache_.begin(), cache_.end(), [&](const NodeRef& r) { return r.Same(ref); })) return;
  if (reset_) reset_(node);
  cache_.push_back(ref);
}

size_t NodePool::CachedCount() const {
  // Counts live handles, so the result can be smaller than cache_.size().
  return static_cast<size_t>(std::count_if(cache_.begin(), cache_.end(), [](const NodeRef& r) {
    return r && !r->IsDestroyPending();
  }));
}

}  // namespace tr
