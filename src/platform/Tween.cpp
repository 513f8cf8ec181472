#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutSine: return -(std::cos(3.14159265f * t) - 1) / 2;
  }
  return t;
}

Tween::Tween(Node* target, float duration, std::function<void()> capture, std::function<void(float)> apply)
    : target_(target), duration_(std::max(0.f, duration)), capture_(std::move(capture)), apply_(std::move(apply)) {}

bool Tween::Step(double dt) {
  if (killed_ || completed_) return false;
  if (!target_.get()) {  // the target is gone: kill without completing
    killed_ = true;
    return false;
  }
  if (paused_) return true;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return true;
    dt = -delay_;
    delay_ = 0;
  }
  if (!started_) {
    started_ = true;
    if (capture_) capture_();
  }
  elapsed_ += dt;
  constexpr double kEps = 1e-6;
  // Several loops may end within one step (very short tweens); leftover time carries over.
  for (;;) {
    bool forward = loopType_ == LoopType::Restart || loopIndex_ % 2 == 0;
    if (elapsed_ + kEps < duration_) {
      float u = static_cast<float>(elapsed_ / duration_);
      apply_(Evaluate(ease_, forward ? u : 1 - u));
      return true;
    }
    // This loop is over.
    apply_(forward ? 1.f : 0.f);
    ++loopIndex_;
    if (loops_ >= 0 && loopIndex_ >= loops_) {
      completed_ = true;
      if (onComplete_) {
        auto fn = std::move(onComplete_);
        onComplete_ = nullptr;
        fn();
      }
      return false;
    }
    elapsed_ = duration_ > 0 ? elapsed_ - duration_ : 0;
    if (duration_ <= 0) return true;  // a zero-length endless loop advances one loop a frame
  }
}

TweenHandle TweenEngine::Add(TweenHandle t) {
  if (updating_) added_.push_back(t);
  else tweens_.push_back(t);
  return t;
}

void TweenEngine::Update(double dt) { Update(dt, nullptr); }

void TweenEngine::Update(double dt, const std::function<bool(const Node*)>& held) {
  updating_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // Tweens a completion starts wait in added_, so this slot and its tween stay put meanwhile.
    Tween* t = tweens_[i].get();
    if (held && t->target() && held(t->target())) continue;
    if (!t->Step(dt)) tweens_[i] = nullptr;
  }
  updating_ = false;
  std::erase(tweens_, nullptr);
  // A tween started during this update (by a completion callback) takes its first step now, with
  // 0: it takes its start values and shows them in this frame; its time runs from the next frame
  // on. One of zero length completes at once, and what its callback starts steps now too.
  while (!added_.empty()) {
    auto batch = std::move(added_);
    added_.clear();
    updating_ = true;
    for (auto& t : batch)
      if (t->Step(0)) tweens_.push_back(t);
    updating_ = false;
  }
}

void TweenEngine::KillAll(const Node* target) {
  for (auto& t : tweens_)
    if (t && t->target() == target) t->Kill();
  for (auto& t : added_)
    if (t && t->target() == target) t->Kill();
}

size_t TweenEngine::ActiveCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t && t->IsActive(); }));
}

namespace {
TweenHandle Started(TweenHandle t) {
  if (auto* e = Engine::TryCurrent()) e->tweens().Add(t);
  return t;
}
TweenHandle Start(Node* node, float duration, std::function<void()> capture, std::function<void(float)> apply) {
  return Started(std::make_shared<Tween>(node, duration, std::move(capture), std::move(apply)));
}
// A tween and what its steps keep (the node, the start and end values) in one allocation: the
// steps hold only a plain pointer to it, small enough to sit inside the std::function.
template <class S>
struct TweenWith final : Tween {
  TweenWith(Node* node, float duration, S s) : Tween(node, duration, nullptr, nullptr), state(std::move(s)) {}
  S state;
};
template <class S>
TweenHandle StartWith(Node* node, float duration, S s) {
  auto t = std::make_shared<TweenWith<S>>(node, duration, std::move(s));
  S* st = &t->state;
  t->SetSteps([st] { st->Capture(); }, [st](float e) { st->Apply(e); });
  return Started(std::move(t));
}
// Lerp that lands exactly on `to` at the end: a + (b - a) * 1 can miss b by a rounding step, and
// a finished tween must leave the property at its target.
template <class T>
T Mix(const T& from, const T& to, float e) {
  return e == 1.f ? to : Lerp(from, to, e);
}
// fmod(x, 1), bit for bit: for the usual x (a tween's progress times a few jumps, 0 or more) the
// part past its whole number, which the subtraction gives exactly, without the library call.
float Fraction(float x) {
  if (x >= 0 && x < 1e6f) return x - static_cast<float>(static_cast<int>(x));
  return std::fmod(x, 1.f);
}
float ShortestDelta(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
}  // namespace

namespace {
struct AnchorPosSteps {
  NodeRef ref;
  Vec2 to, from{};
  void Capture() { from = ref->rect.anchoredPosition; }
  void Apply(float e) {
    if (Node* n = ref.get()) n->rect.anchoredPosition = Mix(from, to, e);
  }
};
struct MoveSteps {
  NodeRef ref;
  Vec2 to, from{};
  void Capture() { from = ref->WorldPosition(); }
  void Apply(float e) {
    if (Node* n = ref.get()) n->SetWorldPosition(Mix(from, to, e));
  }
};
struct ScaleSteps {
  NodeRef ref;
  Vec3 to, from{};
  void Capture() { from = ref->rect.localScale; }
  void Apply(float e) {
    if (Node* n = ref.get()) n->rect.localScale = Mix(from, to, e);
  }
};
struct RotateSteps {
  NodeRef ref;
  Vec3 to;
  RotateMode mode;
  Vec3 from{}, target = to;
  void Capture() {
    from = ref->rect.localEulerAngles;
    if (mode == RotateMode::Fast)
      target = {from.x + ShortestDelta(from.x, to.x), from.y + ShortestDelta(from.y, to.y),
                from.z + ShortestDelta(from.z, to.z)};
  }
  void Apply(float e) {
    if (Node* n = ref.get()) n->rect.localEulerAngles = Mix(from, target, e);
  }
};
struct ColorSteps {
  NodeRef ref;
  Color to, from{};
  void Capture() {
    if (auto* img = ref->GetComponent<Image>()) from = img->color;
  }
  void Apply(float e) {
    if (Node* n = ref.get())
      if (auto* img = n->GetComponent<Image>()) img->color = Mix(from, to, e);
  }
};
struct JumpSteps {
  NodeRef ref;
  Vec2 to;
  float power;
  int jumps;
  Vec2 from{};
  void Capture() { from = ref->rect.anchoredPosition; }
  void Apply(float e) {
    Node* n = ref.get();
    if (!n) return;
    Vec2 p = Mix(from, to, e);
    float f = Fraction(e * static_cast<float>(jumps));
    if (e >= 1.f) f = 0;
    p.y += power * 4 * f * (1 - f);
    n->rect.anchoredPosition = p;
  }
};
}  // namespace

TweenHandle DOAnchorPos(Node* node, Vec2 to, float duration) { return StartWith(node, duration, AnchorPosSteps{node, to}); }

TweenHandle DOMove(Node* node, Vec2 worldTo, float duration) { return StartWith(node, duration, MoveSteps{node, worldTo}); }

TweenHandle DOScale(Node* node, Vec3 to, float duration) { return StartWith(node, duration, ScaleSteps{node, to}); }

TweenHandle DOScale(Node* node, float to, float duration) { return DOScale(node, Vec3{to, to, to}, duration); }

TweenHandle DORotate(Node* node, Vec3 to, float duration, RotateMode mode) {
  return StartWith(node, duration, RotateSteps{node, to, mode});
}

TweenHandle DOColor(Image* image, Color to, float duration) {
  Node* node = image ? image->node() : nullptr;
  return StartWith(node, duration, ColorSteps{node, to});
}

TweenHandle DOJumpAnchorPos(Node* node, Vec2 to, float power, int numJumps, float duration) {
  auto t = StartWith(node, duration, JumpSteps{node, to, power, std::max(1, numJumps)});
  t->SetEase(Ease::Linear);
  return t;
}

TweenHandle DOCustom(Node* node, float duration, std::function<void(float)> fn) { return Start(node, duration, nullptr, std::move(fn)); }

}  // namespace tr
