// Built-in UI components: Image, Button, Slider, Text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

// A picture (a name of the art manifest, e.g. "Game/RemoveGame/3") drawn over the node's
// rectangle, tinted by `color`. `enabled` false hides it. A raycast target blocks taps on what
// lies beneath it.
class Image : public Component {
 public:
  std::string sprite;
  Color color;
  bool raycastTarget = true;
  bool preserveAspect = false;  // fit the picture inside the rectangle instead of stretching it
  void SetProperty(std::string_view key, const nlohmann::json& value) override;
};

// Calls its listeners when tapped. A disabled button takes no tap and lets the tap reach the
// next button up the tree; an enabled but non-interactable one swallows it. A tap that lands on
// a disabled button runs its refusal listeners instead (a covered tile shakes its head).
class Button : public Component {
 public:
  bool interactable = true;
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs the listeners (a copy of the list, so a listener may change it).
  void Click();
  void AddRefusedListener(std::function<void()> listener) { refused_.push_back(std::move(listener)); }
  // Runs the refusal listeners: a tap reached this button while it was disabled.
  void Refuse();
  // Frame count of the last press, for the pressed look.
  uint64_t pressedFrame = 0;
  void SetProperty(std::string_view key, const nlohmann::json& value) override;
  // Runs before the listeners of every click (the game's click sound); empty to remove.
  static void SetClickHook(std::function<void(Button*)> hook);
  // False for a button whose owner sounds its own press (a tile): the click hook skips it.
  bool clickHooked = true;

 private:
  std::vector<std::function<void()>> listeners_;
  std::vector<std::function<void()>> refused_;
};

// A value 0..1 shown by the child node "Fill" (its right anchor follows the value).
class Slider : public Component {
 public:
  float value() const { return value_; }
  void SetValue(float v);
  void Awake() override { SetValue(value_); }
  void SetProperty(std::string_view key, const nlohmann::json& value) override;

 private:
  float value_ = 1;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 32;
  Color color{0.2f, 0.15f, 0.1f, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  Color outline{0, 0, 0, 0};  // alpha 0: no outline
  void SetProperty(std::string_view key, const nlohmann::json& value) override;
};

// Keyframe animation of the node's scale, rotation (z), position offset and image alpha/colour.
// On its last frame it calls the named operation of a sibling component (`onEnd`), e.g.
// "DestroyItme". Keys: {"t": seconds, "scale": s, "rot": degrees, "pos": [x,y], "alpha": a,
// "color": [r,g,b,a]}; missing channels keep the previous key's value.
class Animation : public Component {
 public:
  struct Key {
    float t = 0;
    float scale = 1;
    float rot = 0;
    Vec2 pos;
    Color color;
    bool hasScale = false, hasRot = false, hasPos = false, hasColor = false;
  };
  std::vector<Key> keys;
  std::string onEnd;
  bool loop = false;
  float time() const { return time_; }
  float Length() const { return keys.empty() ? 0 : keys.back().t; }
  void SetProperty(std::string_view key, const nlohmann::json& value) override;
  void Start() override;
  void Update(float dt) override;

 private:
  void Apply();
  float time_ = 0;
  bool ended_ = false;
  Vec2 basePos_;
  // Channels that some key sets; the others are left to the layout.
  bool anyScale_ = false, anyRot_ = false, anyPos_ = false, anyColor_ = false;
};

// Parses "#rrggbb", "#rrggbbaa" or [r,g,b(,a)] (0..1); anything else gives white.
Color ParseColor(const nlohmann::json& value);
// Registers the built-in components (and the small effect components of platform/) under their
// class names.
void RegisterBuiltinComponents();

}  // namespace tr
