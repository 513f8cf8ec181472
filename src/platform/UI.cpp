/*
 * Turns JSON values into the fields of the UI components, passes presses to a button's listeners
 * and plays keyframes. Each SetProperty takes one key at a time and ignores a key it does not
 * know. An Animation gets its keys that way; Start then notes the node's resting position, Update
 * moves the clock, and both call Apply, which writes the blended pose to the node.
 */
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ColorFlash.h"
#include "platform/Confetti.h"
#include "platform/DepthSort.h"
#include "platform/Engine.h"
#include "platform/FadeGroup.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/RisingText.h"
#include "platform/Shake.h"

namespace tr {

namespace {
// A number that fits a float (a larger double would not convert), else the fallback.
float Num(const nlohmann::json& v, float fallback) {
  if (!v.is_number()) return fallback;
  double d = v.get<double>();
  // Nothing is clamped: 2e7 gives the fallback, not 1e7.
  return std::isfinite(d) && std::fabs(d) <= 1e7 ? static_cast<float>(d) : fallback;
}
bool Flag(const nlohmann::json& v, bool fallback) { return v.is_boolean() ? v.get<bool>() : fallback; }
}  // namespace

Color ParseColor(const nlohmann::json& v) {
  Color c;
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return c;
    // Reads two digits as 0..1, or gives -1 for a bad one, which no good pair can yield: "80" is 8
    // * 16 + 0 = 128, so 128 / 255, about 0.502.
    auto hex = [&](size_t i) -> float {
      int x = 0;
      for (size_t k = i; k < i + 2; ++k) {
        char ch = s[k];
        int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
        if (d < 0) return -1;
        x = x * 16 + d;
      }
      return static_cast<float>(x) / 255.f;
    };
    float r = hex(0), g = hex(2), b = hex(4), a = s.size() == 8 ? hex(6) : 1.f;
    if (r < 0 || g < 0 || b < 0 || a < 0) return c;
    return {r, g, b, a};
  }
  if (v.is_array() && v.size() >= 3) {
    c.r = Num(v[0], 1);
    c.g = Num(v[1], 1);
    c.b = Num(v[2], 1);
    c.a = v.size() > 3 ? Num(v[3], 1) : 1;
  }
  return c;
}

// A colour replaces the alpha too, so of "color" and "alpha" the one set later decides it. A
// malformed colour gives white instead of keeping the old one.
void Image::SetProperty(std::string_view key, const nlohmann::json& v) {
  if (key == "sprite" && v.is_string()) sprite = v.get<std::string>();
  else if (key == "color") color = ParseColor(v);
  else if (key == "alpha") color.a = Num(v, color.a);
  else if (key == "raycast") raycastTarget = Flag(v, raycastTarget);
  else if (key == "preserveAspect") preserveAspect = Flag(v, preserveAspect);
  else if (key == "enabled") enabled = Flag(v, enabled);
}

namespace {
std::function<void(Button*)> gClickHook;
}

void Button::SetClickHook(std::function<void(Button*)> hook) { gClickHook = std::move(hook); }

void Button::Click() {
  // Stamped first, so the hook and the listeners already see this press's frame.
  if (auto* e = Engine::TryCurrent()) pressedFrame = e->frameCount();
  if (gClickHook && clickHooked) gClickHook(this);
  auto copy = listeners_;
  for (auto& l : copy) l();
}

// Leaves pressedFrame and the click hook alone, so a refused tap does not count as a press.
void Button::Refuse() {
  auto copy = refused_;
  for (auto& l : copy) l();
}

void Button::SetProperty(std::string_view key, const nlohmann::json& v) {
  if (key == "interactable") interactable = Flag(v, interactable);
  else if (key == "enabled") enabled = Flag(v, enabled);
}

void Slider::SetValue(float v) {
  if (!(v == v)) v = 0;  // NaN shows as empty
  // The raw value is kept and only the bar is clamped: 1.4 fills it to 1 while value() still gives
  // 1.4.
  value_ = v;
  if (!node()) return;
  if (Node* fill = node()->Find("Fill")) {
    fill->rect.anchorMin.x = 0;
    fill->rect.anchorMax.x = std::clamp(v, 0.f, 1.f);
  }
}

void Slider::SetProperty(std::string_view key, const nlohmann::json& v) {
  // Stores the number only; the bar follows when Awake or SetValue runs.
  if (key == "value") value_ = Num(v, value_);
}

void Text::SetProperty(std::string_view key, const nlohmann::json& v) {
  if (key == "text" && v.is_string()) text = v.get<std::string>();
  else if (key == "fontSize") fontSize = Num(v, fontSize);
  else if (key == "color") color = ParseColor(v);
  else if (key == "bold") bold = Flag(v, bold);
  else if (key == "outline") outline = ParseColor(v);
  else if (key == "enabled") enabled = Flag(v, enabled);
  else if (key == "align" && v.is_string()) {
    auto s = v.get<std::string>();
    align = s == "left" ? TextAlign::Left : s == "right" ? TextAlign::Right : TextAlign::Center;
  }
}

void Animation::SetProperty(std::string_view key, const nlohmann::json& v) {
  if (key == "onEnd" && v.is_string()) onEnd = v.get<std::string>();
  else if (key == "loop") loop = Flag(v, loop);
  else if (key == "keys" && v.is_array()) {
    keys.clear();
    Key prev;
    for (auto& k : v) {
      if (!k.is_object()) continue;
      // Each member found once, in place (a const json's operator[] makes a std::string of the
      // key on every look-up, and an effect's keys are read for every effect made).
      auto member = [&k](const char* name) -> const nlohmann::json* {
        auto it = k.find(name);
        return it == k.end() ? nullptr : &*it;
      };
      // Starting from the previous key carries over the channels this one leaves out; the flags
      // are cleared because they tell what this key sets itself.
      Key key = prev;
      key.hasScale = key.hasRot = key.hasPos = key.hasColor = false;
      const auto* t = member("t");
      // Times never run backwards: after a key at 0.5, one at 0.2 or without a time is put at 0.5.
      // Apply's search and Length() rely on this order.
      key.t = std::max(prev.t, t ? Num(*t, prev.t) : prev.t);
      if (const auto* scale = member("scale")) key.scale = Num(*scale, prev.scale), key.hasScale = true;
      if (const auto* rot = member("rot")) key.rot = Num(*rot, prev.rot), key.hasRot = true;
      if (const auto* pos = member("pos"); pos && pos->is_array() && pos->size() == 2)
        key.pos = {Num((*pos)[0], 0), Num((*pos)[1], 0)}, key.hasPos = true;
      if (const auto* color = member("color")) key.color = ParseColor(*color), key.hasColor = true;
      // Read after "color" so that it replaces that colour's alpha; alone, it keeps the previous
      // key's red, green and blue.
      if (const auto* alpha = member("alpha")) key.color.a = Num(*alpha, prev.color.a), key.hasColor = true;
      anyScale_ |= key.hasScale;
      anyRot_ |= key.hasRot;
      anyPos_ |= key.hasPos;
      anyColor_ |= key.hasColor;
      keys.push_back(key);
      prev = key;
    }
  }
}

void Animation::Start() {
  // Taken before the first Apply, because position keys are offsets from it.
  basePos_ = node()->rect.anchoredPosition;
  Apply();
}

void Animation::Update(float dt) {
  if (ended_ || keys.empty()) return;
  time_ += dt;
  if (time_ >= Length()) {
    // A loop of zero length ends like a single run, since fmod by 0 would give NaN.
    if (loop && Length() > 0) {
      // Keeps the overshoot: with a length of 2, a time of 2.25 goes on from 0.25.
      time_ = std::fmod(time_, Length());
    } else {
      time_ = Length();
      Apply();
      // Set before onEnd is called, since that call may destroy this component; after a handled
      // call no member is touched.
      ended_ = true;
      if (!onEnd.empty()) {
        bool handled = false;
        // Copy: the operation usually destroys the node, which must not disturb this loop.
        std::vector<Component*> comps;
        for (auto& c : node()->components()) comps.push_back(c.get());
        for (auto* c : comps)
          if (c != this && c->Invoke(onEnd)) {
            handled = true;
            break;
          }
        if (!handled) Log::Warning("Animation on '" + node()->name + "': no component handles '" + onEnd + "'");
      }
      return;
    }
  }
  Apply();
}

void Animation::Apply() {
  if (keys.empty()) return;
  // Finds the last key whose time has come. With keys at 0 and 0.5 and a time of 0.125, u is 0.25,
  // so a scale going from 1 to 2 stands at 1.25.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].t <= time_) ++i;
  const Key& a = keys[i];
  const Key& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
  float span = b.t - a.t;
  // At the last key a and b are the same, so span is 0 and u is 1 without a division by zero.
  float u = span > 0 ? std::clamp((time_ - a.t) / span, 0.f, 1.f) : 1.f;
  Node* n = node();
  if (anyScale_) {
    float s = Lerp(a.scale, b.scale, u);
    n->rect.localScale = {s, s, s};
  }
  if (anyRot_) n->rect.localEulerAngles.z = Lerp(a.rot, b.rot, u);
  if (anyPos_) n->rect.anchoredPosition = basePos_ + Lerp(a.pos, b.pos, u);
  if (anyColor_)
    if (auto* img = n->GetComponent<Image>()) img->color = Lerp(a.color, b.color, u);
}

void RegisterBuiltinComponents() {
  RegisterComponent<Image>("Image");
  RegisterComponent<Button>("Button");
  RegisterComponent<Slider>("Slider");
  RegisterComponent<Text>("Text");
  RegisterComponent<Animation>("Animation");
  // The small effect components, so that layouts can place them too.
  RegisterComponent<ColorFlash>("ColorFlash");
  RegisterComponent<Confetti>("Confetti");
  RegisterComponent<DepthSort>("DepthSort");
  RegisterComponent<FadeGroup>("FadeGroup");
  RegisterComponent<RisingText>("RisingText");
  RegisterComponent<Shake>("Shake");
}

}  // namespace tr
