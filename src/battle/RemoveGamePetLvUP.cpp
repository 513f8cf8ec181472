// The level-up animation: nine scale steps, each started when the one before completes, with a
// black-then-white flash of the picture on steps 3, 5 and 7. 0.01 + 0.3 + 7 x 0.2 = 1.71 s.
#include "battle/RemoveGamePet.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr {

namespace {
constexpr int kSteps = 9;
constexpr float kPulseTime = 0.2f;
constexpr float kDarkenTime = 0.19f;
constexpr float kRestoreTime = 0.01f;
}  // namespace

void RemoveGamePet::LvUPAnimator() {
  ScaleTime = 0.01f;
  if (lvUpStep_) lvUpStep_->Kill();  // the chain before stops where it is
  LvUPStep(1, ++lvUpChain_);
}

void RemoveGamePet::LvUPStep(int step, uint32_t chain) {
  // Targets follow Lv as it is when the step starts.
  float oldSize = 0.6f + 0.3f * static_cast<float>(Lv - 2);
  float newSize = SizeOf(Lv);
  float target = step % 2 == 1 && step >= 3 ? newSize : oldSize;
  float duration = step == 1 ? 0.01f : step == 2 ? 0.3f : kPulseTime;
  lvUpStep_ = DOScale(node(), target, duration);
  lvUpStep_->OnComplete([this, step, chain] {
    if (chain == lvUpChain_ && step < kSteps) LvUPStep(step + 1, chain);
  });
  if (step == 3 || step == 5 || step == 7) Flash();
}

void RemoveGamePet::Flash() {
  if (!Pet_Image) return;
  NodeRef img(Pet_Image->node());
  DOColor(Pet_Image, Color{0, 0, 0, 1}, kDarkenTime)->OnComplete([img] {
    if (Node* n = img.get())
      if (auto* image = n->GetComponent<Image>()) DOColor(image, Color{1, 1, 1, 1}, kRestoreTime);
  });
}

}  // namespace tr
