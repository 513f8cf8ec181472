// Tween engine.
//
// A tween animates one property of a target node over `duration` seconds with an easing
// (default ease-out quadratic). Start values are taken on the tween's first step, so a tween
// started in a completion callback begins where the previous one ended. Loops: a count or -1 for
// endless; Restart plays each loop forwards, Yoyo alternates forwards and backwards (each leg is
// one loop). The completion callback runs once, after the last loop; it can be replaced at any
// time before that. A tween whose target node is gone is killed without completing. Kill()
// never runs the completion callback. All tweens step after the routines in a frame, in the
// order they were started, so of two tweens on one property the later one wins.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

class Image;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack, InOutSine };
enum class LoopType { Restart, Yoyo };
enum class RotateMode { Fast, FastBeyond360 };  // shortest way / the whole angle

float Evaluate(Ease ease, float t);

class Tween {
 public:
  Tween* SetEase(Ease e) { ease_ = e; return this; }
  Tween* SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return this; }
  Tween* SetDelay(float seconds) { delay_ = seconds; return this; }
  // Replaces any completion callback set before.
  Tween* OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return this; }
  void Pause() { paused_ = true; }
  void Play() { paused_ = false; }
  // Kill: the tween engine's word, as the rules name it, for what a routine calls Stop: it ends
  // where it stands, without its completion callback.
  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsPlaying() const { return IsActive() && !paused_; }
  bool IsComplete() const { return completed_; }
  Node* target() const { return target_.get(); }
  float duration() const { return static_cast<float>(duration_); }

  // Used by the tween builders.
  Tween(Node* target, float duration, std::function<void()> capture, std::function<void(float)> apply);
  // For a builder whose steps live in the tween's own allocation (set once, before the first step).
  void SetSteps(std::function<void()> capture, std::function<void(float)> apply) {
    capture_ = std::move(capture);
    apply_ = std::move(apply);
  }
  // Advances by dt; returns false once the tween is finished or killed.
  bool Step(double dt);

 private:
  NodeRef target_;
  double duration_;
  double elapsed_ = 0;
  double delay_ = 0;
  int loops_ = 1;
  int loopIndex_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  bool started_ = false, paused_ = false, killed_ = false, completed_ = false;
  std::function<void()> capture_;
  std::function<void(float)> apply_;
  std::function<void()> onComplete_;
};

using TweenHandle = std::shared_ptr<Tween>;

class TweenEngine {
 public:
  TweenHandle Add(TweenHandle t);
  void Update(double dt);
  // The same, leaving the tweens of held targets where they stand (see Engine::HoldAllBut).
  void Update(double dt, const std::function<bool(const Node*)>& held);
  void KillAll(const Node* target);  // kills without completing
  size_t ActiveCount() const;
  void Clear() { tweens_.clear(); }

 private:
  std::vector<TweenHandle> tweens_;
  bool updating_ = false;
  std::vector<TweenHandle> added_;
};

// Builders; each starts the tween on the current engine and returns its handle.
TweenHandle DOAnchorPos(Node* node, Vec2 to, float duration);
TweenHandle DOMove(Node* node, Vec2 worldTo, float duration);  // world position
TweenHandle DOScale(Node* node, float to, float duration);
TweenHandle DOScale(Node* node, Vec3 to, float duration);
TweenHandle DORotate(Node* node, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle DOColor(Image* image, Color to, float duration);
// Hops `numJumps` times of height `power` while moving the anchored position to `to`.
TweenHandle DOJumpAnchorPos(Node* node, Vec2 to, float power, int numJumps, float duration);
// Calls fn(t) with the eased progress 0..1; for effects that are not one property.
TweenHandle DOCustom(Node* node, float duration, std::function<void(float)> fn);

}  // namespace tr
