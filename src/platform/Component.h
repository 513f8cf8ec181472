// Component base and the type registry used by layouts.
//
// Hooks, all no-ops by default: Awake (once the whole tree of a template exists, for every
// component of it, when the template is instantiated or AwakeTree runs; Node::AddComponent does
// not call it, so code that adds a component by hand and needs its Awake calls it itself),
// Start (first frame the node is active, before Update), Update (every frame while active and
// enabled), OnDestroy (end of the frame in which its node was destroyed, children first).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace tr {

class Node;
class Component;

// Whether a component class has work on frames: a Start or an Update of its own (or of a base
// between it and Component). One with neither never goes on the engine's update list.
template <class T>
constexpr bool HasFrameWork() {
  return !std::is_same_v<decltype(&T::Start), void (Component::*)()> ||
         !std::is_same_v<decltype(&T::Update), void (Component::*)(float)>;
}

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  // The base version only notes that the component has no per-frame work, so the engine stops
  // calling it.
  virtual void Update(float /*dt*/) { noUpdate_ = true; }
  virtual void OnDestroy() {}
  // A property from a layout ("EffectType", "IsBoss", "sprite", ...). Unknown keys are ignored.
  virtual void SetProperty(std::string_view /*key*/, const nlohmann::json& /*value*/) {}
  // Whether a tap that lands on this node's picture is taken there now; false lets it through
  // to what lies below (a tile on its way to the tray). Asked only of the node a tap lands on.
  virtual bool TakesTaps() const { return true; }
  // A named operation, called by an animation on its last frame. True when handled.
  virtual bool Invoke(std::string_view /*operation*/) { return false; }

  Node* node() const { return node_; }
  bool enabled = true;

 private:
  friend class Node;
  friend class Engine;
  template <class T>
  friend void RegisterComponent(std::string name);
  Node* node_ = nullptr;
  // False for a class with no Start and no Update of its own (HasFrameWork): the engine has
  // nothing to call on it, so it is never tracked (a board's tiles carry hundreds of them).
  bool framed_ = true;
  bool started_ = false;
  bool destroyCalled_ = false;
  size_t trackIndex_ = SIZE_MAX;  // slot in the engine's component list
  bool noUpdate_ = false;
};

// Creates components by type name for layouts. Game code registers its components once at
// start-up (see RegisterComponent).
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string name, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  // The factory registered under `name` (null: none); it stays where it is for the program's
  // life, so a caller that makes many may keep it.
  static const Factory* Find(std::string_view name);
  static bool Has(std::string_view name);
};

template <class T>
void RegisterComponent(std::string name) {
  ComponentRegistry::Register(std::move(name), [] {
    auto c = std::make_unique<T>();
    c->framed_ = HasFrameWork<T>();
    return std::unique_ptr<Component>(std::move(c));
  });
}

}  // namespace tr
