// The moment the boss is beaten. The boss falls where it stood (the rules hide its picture at
// once; a copy of it tips over and fades). On level 1 a fanfare plays and a "Boss defeated!"
// banner is laid over the change to level 2: the change keeps its half second, and the level-2
// board is dealt and playable under the banner, which takes no taps. A won game gets its own
// celebration on the way to the win screen: the screen fades and pops in over the falling boss,
// with confetti.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/NodeRef.h"
#include "platform/Panel.h"
#include "platform/Resources.h"

namespace tr {

class UIPanel;

class BossDefeatShow : public Component {
 public:
  static constexpr float kFallTime = 0.6f;
  static constexpr float kBannerTime = 2.3f;

  void Start() override;
  // What the show is made of right now (the fallen boss, the banner, confetti); for tests.
  std::vector<Node*> ShowNodes() const;

 private:
  void OnBossDown();
  void Fall(Node* boss);
  void Banner();
  void Celebrate(UIPanel* win);
  void Keep(Node* n);
  void ClearShow();

  bool shown_ = false;  // once per battle: the boss may report its death more than once
  std::vector<NodeRef> show_;
  ResLoader loader_;
};

}  // namespace tr
