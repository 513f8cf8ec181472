// The scene tree.
//
//   Frame order (Engine::Frame): input -> Start of new components -> Update -> routines -> tweens
//   -> end-of-frame destruction -> render.
//
// Ownership: a parent owns its children (draw order = child order, later children on top) and a
// node owns its components. Everyone else holds a NodeRef, a weak handle that reads as null once
// the node is gone.
//
// Destruction: Destroy() only marks the node. At the end of the frame the engine calls OnDestroy
// on every component of the subtree, children first, then deletes the subtree. Until then the
// node is alive and still receives messages, like any other.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"
#include "platform/RectTransform.h"

namespace tr {

class Component;

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  RectTransform rect;

  // --- activity
  bool activeSelf() const { return active_; }
  void SetActive(bool active);
  // This node and every ancestor active (remembered until any node's activity or parent changes:
  // the engine asks for every component, every frame).
  bool ActiveInHierarchy() const { return Tree().active; }
  // A culled node (and its subtree) is not drawn because something opaque hides it; it stays
  // active in every other way.
  bool culled() const { return culled_; }
  void SetCulled(bool culled) { culled_ = culled; }

  // --- hierarchy
  Node* parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  Node* GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node* CreateChild(std::string childName);
  Node* AddChild(std::unique_ptr<Node> child);
  // Direct child by name, or a path of names ("Panel/Mask").
  Node* Find(std::string_view path) const;
  // First descendant (depth first, in child order) with this name.
  Node* FindDeep(std::string_view childName) const;
  // Number of descendants with this name (a script path must be unique below its panel).
  int CountDeep(std::string_view childName) const;
  // Moves the node under `newParent` (last child). With worldPositionStays the node keeps its
  // place on the screen.
  void SetParent(Node* newParent, bool worldPositionStays = true);
  size_t SiblingIndex() const;
  // Moves the node to this place among its siblings (clamped), changing its draw order.
  void SetSiblingIndex(size_t index);
  std::string Path() const;

  // --- components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->framed_ = HasFrameWork<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponentByName(std::string_view typeName);
  Component* AddComponentMadeBy(const ComponentRegistry::Factory& factory);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  // dynamic_cast<T*>(c), remembered per dynamic type: a look-up among the few component classes
  // seen instead of a walk of the class hierarchy by name each time (the game asks every frame).
  template <class T, class C>
  static T* ComponentCast(C* c) {
    if constexpr (!std::is_base_of_v<C, T>) {
      return dynamic_cast<T*>(c);
    } else {
      if (!c) return nullptr;
      const std::type_info* type = &typeid(*c);
      if (type == &typeid(T)) return static_cast<T*>(c);  // the usual case: asked for its own class
      thread_local std::vector<std::pair<const std::type_info*, bool>> known;
      for (const auto& [t, is] : known)
        if (t == type) return is ? static_cast<T*>(c) : nullptr;
      T* cast = dynamic_cast<T*>(c);
      known.emplace_back(type, cast != nullptr);
      return cast;
    }
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A tree built ahead of its moment (Resources' spare instances): while an UntrackedBuild
  // lives, components attached anywhere are not handed to the engine, so nothing of the tree
  // starts or updates. TrackComponents hands the subtree's over later, in the order building
  // would have (each node's components, then its children's subtrees in order).
  class UntrackedBuild {
   public:
    UntrackedBuild() { ++untracked_; }
    ~UntrackedBuild() { --untracked_; }
    UntrackedBuild(const UntrackedBuild&) = delete;
    UntrackedBuild& operator=(const UntrackedBuild&) = delete;
  };
  void TrackComponents();

  // --- geometry
  // Size, world matrix and world position come from a cache checked on every call: a node's
  // entry holds while its `rect` is bit for bit the one it was made from and its parent's entry
  // is the one it was made against, so writing `rect` directly is always seen.
  Vec2 Size() const;  // the node's rectangle size
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;
  Vec2 WorldPosition() const;  // world position of the pivot
  void SetWorldPosition(Vec2 world);
  // Local point (pivot at the origin) of a world point; used by hit tests.
  Vec2 WorldToLocal(Vec2 world) const;
  // The inverse of the world matrix, kept with it.
  const Affine& WorldInverse() const;
  // A number unique to each making of the node's geometry: while it reads the same, Size,
  // WorldMatrix and WorldInverse give what they gave (a follower can keep what it made of them).
  uint64_t GeometryStamp() const;

  // --- life
  void Destroy();  // takes effect at the end of the frame
  bool IsDestroyPending() const { return destroyPending_; }
  // Unique for the program's life: a freed node's address can come back for a new one, this
  // number does not (checks that remember nodes tell them apart by it).
  uint64_t serial() const { return serial_; }
  // Marks every child for destruction (the node itself stays).
  void DestroyChildren();
  // Changes whenever this node gains, loses or reorders a child, or a child is marked for
  // destruction: while it stands, the node has the same children as before, in the same order,
  // each as far from destruction as before.
  uint64_t childrenVersion() const { return childrenVersion_; }
  NodeRef Handle() const { return NodeRef(const_cast<Node*>(this)); }

 private:
  friend class NodeRef;
  friend class Engine;
  void Attach(std::unique_ptr<Component> c);
  Vec2 ParentSize() const;
  Vec2 PivotInParent() const;  // where the pivot sits in the parent's local space
  Vec2 PivotIn(Vec2 parentSize, Vec2 parentPivot) const;
  // What Size and WorldMatrix computed last, and from what.
  struct Geometry {
    uint64_t stamp = 0;  // unique to each computation (0: none yet)
    uint64_t parentStamp = 0;
    const Node* parent = nullptr;
    RectTransform rect;
    Vec2 size;
    Affine world;
    bool inverseMade = false;
    Affine inverse;
  };
  const Geometry& Geo() const;
  // This node's entry made again from its layout and its parent's fresh entry (null at the root).
  const Geometry& RemakeGeo(const Geometry* up) const;
  // The inverse kept with `g`, this node's fresh entry.
  const Affine& InverseOf(const Geometry& g) const;
  mutable Geometry geo_;
  // What the node inherits from its ancestors, as of `stamp`; a change of a node's activity or
  // awake mark starts a new stamp, and a node that changes parent forgets its subtree's answers,
  // so an answer is never read after what it came from changed.
  struct TreeState {
    uint64_t stamp = 0;
    bool active = false;
    bool awake = false;  // this node or an ancestor is marked awake (see Engine::Held)
  };
  const TreeState& Tree() const { return tree_.stamp == treeStamp_ ? tree_ : TreeAnew(); }
  const TreeState& TreeAnew() const;
  static void TreeChanged() { ++treeStamp_; }
  // The subtree's answers made again when next asked (it was moved: nothing outside it changes).
  void ForgetTree();
  // Marked by the engine: no hold reaches this subtree.
  void SetAwakeMark(bool awake);
  bool AwakeInHierarchy() const { return Tree().awake; }
  mutable TreeState tree_;
  static inline uint64_t treeStamp_ = 1;
  static inline int untracked_ = 0;  // UntrackedBuild's in force

  std::shared_ptr<Node*> self_;
  uint64_t serial_ = NextSerial();
  static uint64_t NextSerial() {
    static uint64_t next = 0;
    return ++next;
  }
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t childrenVersion_ = 0;
  bool active_ = true;
  bool awakeMark_ = false;
  bool culled_ = false;
  bool destroyPending_ = false;
};

}  // namespace tr
