// The tray's warning before a loss: from 6 of 7 slots during the puzzle the tray pulses red to a
// heartbeat with its tick, and when the 7th fills it flashes and shows "Tray full!" while the
// battle gets under way. Presentation only: it reads the slot bar and the phase, and changes
// nothing of them. Lives on the game screen's tray node.
#pragma once
#include "platform/Component.h"
#include "platform/NodeRef.h"

namespace tr {

class Image;

class TrayWarning : public Component {
 public:
  // One beat of the heartbeat: the tick, and the pulse's two bumps (lub, dub).
  static constexpr float kBeatSeconds = 0.85f;
  static constexpr float kDubSeconds = 0.15f;
  // How long "Tray full!" stays before it goes.
  static constexpr float kBannerSeconds = 1.9f;

  // `glow`: a soft halo behind the tray; `banner`: the hidden "Tray full!" ribbon. The tray's
  // own image (on this node) is tinted too.
  void Bind(Image* glow, Node* banner);

  void Update(float dt) override;

  bool warning() const { return warning_; }
  bool full() const { return full_; }

 private:
  void Show(float pulse, bool alarm);
  void ShowBanner();
  void HideBanner();

  Image* tray_ = nullptr;
  Image* glow_ = nullptr;
  NodeRef banner_;
  bool warning_ = false;
  bool full_ = false;
  float beat_ = 0;     // seconds into the current beat
  float fullFor_ = 0;  // seconds since the tray filled
};

}  // namespace tr
