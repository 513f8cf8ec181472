// NodeRef, the weak handle to a node (see Node.h for who owns what). A header of its own, so that
// what only holds or passes nodes (messages, tweens, routines, the event bus, the engine) does
// not pull in the scene tree, and a change to Node.h rebuilds only what uses a node's insides.
#pragma once
#include <memory>

namespace tr {

class Node;

// Weak handle to a node.
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(Node* node);  // NOLINT: implicit on purpose, a node converts to its handle
  // A plain read: the handle shares the node's own cell, which the node empties when it goes
  // (no weak-pointer lock, with its atomic counts, on every look at a node).
  Node* get() const { return cell_ ? *cell_ : nullptr; }
  Node* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // True when both refer to the same node (also after it is gone), or both are empty.
  bool Same(const NodeRef& o) const { return cell_ == o.cell_; }

 private:
  std::shared_ptr<Node*> cell_;
};

}  // namespace tr
