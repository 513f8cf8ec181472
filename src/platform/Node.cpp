#include "platform/Node.h"

#include <algorithm>
#include <cstring>

#include "platform/Component.h"
#include "platform/Engine.h"

namespace tr {

NodeRef::NodeRef(Node* node) {
  if (node) cell_ = node->self_;
}

Node::Node(std::string n) : name(std::move(n)), self_(std::make_shared<Node*>(this)) {}

Node::~Node() {
  // Handles read null from here on; children go first (vector order is irrelevant to game code,
  // which already had its OnDestroy calls).
  *self_ = nullptr;
  self_.reset();
  children_.clear();
  components_.clear();
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  TreeChanged();
}

void Node::SetAwakeMark(bool awake) {
  if (awakeMark_ == awake) return;
  awakeMark_ = awake;
  TreeChanged();
}

void Node::ForgetTree() {
  // A node's answer is made from its parent's at the same stamp, so below one that is not
  // current none is: the walk stops there.
  if (tree_.stamp != treeStamp_) return;
  tree_.stamp = 0;
  for (auto& c : children_) c->ForgetTree();
}

const Node::TreeState& Node::TreeAnew() const {
  const TreeState* up = parent_ ? &parent_->Tree() : nullptr;
  tree_.active = active_ && (!up || up->active);
  tree_.awake = awakeMark_ || (up && up->awake);
  tree_.stamp = treeStamp_;
  return tree_;
}

Node* Node::CreateChild(std::string childName) { return AddChild(std::make_unique<Node>(std::move(childName))); }

Node* Node::AddChild(std::unique_ptr<Node> child) {
  child->parent_ = this;
  child->ForgetTree();  // what it inherits comes from here now; nothing else changes
  ++childrenVersion_;
  children_.push_back(std::move(child));
  return children_.back().get();
}

Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::FindDeep(std::string_view childName) const {
  for (auto& c : children_) {
    if (c->name == childName) return c.get();
    if (Node* d = c->FindDeep(childName)) return d;
  }
  return nullptr;
}

int Node::CountDeep(std::string_view childName) const {
  int n = 0;
  for (auto& c : children_) n += (c->name == childName) + c->CountDeep(childName);
  return n;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (!newParent || newParent == parent_ || !parent_) {
    if (newParent == parent_ && newParent) {
      // Same parent: move to the end (drawn on top), as re-parenting does.
      auto& sib = parent_->children_;
      for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) {
          auto self = std::move(sib[i]);
          sib.erase(sib.begin() + static_cast<long>(i));
          sib.push_back(std::move(self));
          ++parent_->childrenVersion_;
          break;
        }
    }
    return;
  }
  for (const Node* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec2 world = WorldPosition();
  auto& sib = parent_->children_;
  std::unique_ptr<Node> self;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) {
      self = std::move(sib[i]);
      sib.erase(sib.begin() + static_cast<long>(i));
      ++parent_->childrenVersion_;
      break;
    }
  newParent->AddChild(std::move(self));
  if (worldPositionStays) SetWorldPosition(world);
}

size_t Node::SiblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

void Node::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  size_t from = SiblingIndex();
  auto self = std::move(sib[from]);
  sib.erase(sib.begin() + static_cast<long>(from));
  index = std::min(index, sib.size());
  sib.insert(sib.begin() + static_cast<long>(index), std::move(self));
  ++parent_->childrenVersion_;
}

std::string Node::Path() const {
  std::string p = name;
  for (const Node* n = parent_; n && n->parent_; n = n->parent_) p = n->name + "/" + p;
  return p;
}

void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  if (!c->framed_) c->started_ = true;  // nothing to start: not waited for, not tracked
  else if (auto* e = untracked_ ? nullptr : Engine::TryCurrent()) e->TrackComponent(c.get());
  components_.push_back(std::move(c));
}

void Node::TrackComponents() {
  Engine* e = Engine::TryCurrent();
  if (!e) return;
  // Not started and not tracked: attached under an UntrackedBuild (a started one or one with
  // nothing to start is never tracked again).
  for (auto& c : components_)
    if (c->framed_ && !c->started_ && c->trackIndex_ == SIZE_MAX) e->TrackComponent(c.get());
  for (auto& child : children_) child->TrackComponents();
}

Component* Node::AddComponentByName(std::string_view typeName) {
  const ComponentRegistry::Factory* factory = ComponentRegistry::Find(typeName);
  return factory ? AddComponentMadeBy(*factory) : nullptr;
}

Component* Node::AddComponentMadeBy(const ComponentRegistry::Factory& factory) {
  auto c = factory();
  if (!c) return nullptr;
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

Vec2 Node::ParentSize() const { return parent_ ? parent_->Size() : Vec2{kCanvasWidth, kCanvasHeight}; }

Vec2 Node::Size() const {
  if (rect.anchorMin == rect.anchorMax) return rect.sizeDelta;
  return Geo().size;
}

Vec2 Node::PivotIn(Vec2 ps, Vec2 parentPivot) const {
  Vec2 pmin = {-parentPivot.x * ps.x, -parentPivot.y * ps.y};
  Vec2 a = {rect.anchorMin.x + (rect.anchorMax.x - rect.anchorMin.x) * rect.pivot.x,
            rect.anchorMin.y + (rect.anchorMax.y - rect.anchorMin.y) * rect.pivot.y};
  return {pmin.x + ps.x * a.x + rect.anchoredPosition.x, pmin.y + ps.y * a.y + rect.anchoredPosition.y};
}

Vec2 Node::PivotInParent() const {
  if (!parent_) return rect.anchoredPosition;
  return PivotIn(parent_->Size(), parent_->rect.pivot);
}

Affine Node::LocalMatrix() const {
  Vec2 p = PivotInParent();
  return Affine::TRS({p.x, p.y, 0}, rect.localEulerAngles, rect.localScale);
}

namespace {
// Whether two layouts are bit for bit the same (what the geometry cache was made from): the
// layout in 16-byte blocks, xor-ed and or-ed together in vector registers (four blocks, no call,
// where a call to memcmp cost more than the compare and word by word took twice the work).
bool SameBits(const RectTransform& a, const RectTransform& b) {
  using Block = uint64_t __attribute__((vector_size(16)));
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  auto block = [&](size_t i) {
    Block u, v;
    std::memcpy(&u, x + i, sizeof u);
    std::memcpy(&v, y + i, sizeof v);
    return u ^ v;
  };
  static_assert(sizeof(RectTransform) == 4 * sizeof(Block));
  const Block diff = (block(0) | block(16)) | (block(32) | block(48));
  return (diff[0] | diff[1]) == 0;
}
}  // namespace

const Node::Geometry& Node::Geo() const {
  // The chain up to the root, then each entry checked (and made again where its layout or its
  // parent's entry changed) from the top down: one loop, not a call per level.
  constexpr int kChain = 32;
  const Node* chain[kChain];
  int depth = 0;
  for (const Node* n = this; n && depth < kChain; n = n->parent_) chain[depth++] = n;
  const Node* top = chain[depth - 1];
  const Geometry* up = top->parent_ ? &top->parent_->Geo() : nullptr;  // a deeper chain: its upper part first
  for (int i = depth - 1; i >= 0; --i) {
    const Node* n = chain[i];
    const Geometry& g = n->geo_;
    const bool holds = g.stamp != 0 && g.parentStamp == (up ? up->stamp : 0) && g.parent == n->parent_ && SameBits(g.rect, n->rect);
    up = holds ? &g : &n->RemakeGeo(up);
  }
  return *up;
}

const Node::Geometry& Node::RemakeGeo(const Geometry* up) const {
  const uint64_t upStamp = up ? up->stamp : 0;
  static uint64_t stamps = 0;
  geo_.stamp = ++stamps;
  geo_.parentStamp = upStamp;
  geo_.parent = parent_;
  geo_.rect = rect;
  geo_.inverseMade = false;
  // The same arithmetic as computing it afresh: parent size, then the pivot, then the matrices.
  const Vec2 ps = up ? up->size : Vec2{kCanvasWidth, kCanvasHeight};
  if (rect.anchorMin == rect.anchorMax)
    geo_.size = rect.sizeDelta;
  else
    geo_.size = {ps.x * (rect.anchorMax.x - rect.anchorMin.x) + rect.sizeDelta.x,
                 ps.y * (rect.anchorMax.y - rect.anchorMin.y) + rect.sizeDelta.y};
  const Vec2 p = parent_ ? PivotIn(ps, parent_->rect.pivot) : rect.anchoredPosition;
  const Affine local = Affine::TRS({p.x, p.y, 0}, rect.localEulerAngles, rect.localScale);
  geo_.world = up ? up->world * local : local;
  return geo_;
}

const Affine& Node::WorldInverse() const { return InverseOf(Geo()); }

const Affine& Node::InverseOf(const Geometry& g) const {
  if (!g.inverseMade) {
    geo_.inverse = g.world.Inverse();
    geo_.inverseMade = true;
  }
  return geo_.inverse;
}

Affine Node::WorldMatrix() const { return Geo().world; }

uint64_t Node::GeometryStamp() const { return Geo().stamp; }

Vec2 Node::WorldPosition() const {
  const Affine& w = Geo().world;
  return {w.t.x, w.t.y};
}

void Node::SetWorldPosition(Vec2 world) {
  Vec2 local = world;
  Vec2 current = rect.anchoredPosition;  // where the pivot sits now, in the parent's space
  if (parent_) {
    // One look at the parent's entry for both (its size is the one Size() gives).
    const Geometry& up = parent_->Geo();
    local = parent_->InverseOf(up).Apply(world);
    current = PivotIn(up.size, parent_->rect.pivot);
  }
  rect.anchoredPosition = rect.anchoredPosition + (local - current);
}

Vec2 Node::WorldToLocal(Vec2 world) const { return WorldInverse().Apply(world); }

void Node::Destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  if (parent_) ++parent_->childrenVersion_;
  if (auto* e = Engine::TryCurrent()) e->MarkForDestroy(this);
}

void Node::DestroyChildren() {
  for (auto& c : children_) c->Destroy();
}

}  // namespace tr
