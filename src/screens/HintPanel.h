// The first-run hint over the board: how to play, in three short lines; dismissed by a tap.
// Shown on the very first game only (remembered in the desktop settings).
#pragma once
#include "platform/Panel.h"

namespace tr {

class HintPanel : public Panel<HintPanel> {
 public:
  static constexpr std::string_view Name = "HintPanel";
  void OnInit(std::shared_ptr<PanelData> data) override;
  // Opens the hint if this computer has never shown it; returns whether it opened.
  static bool ShowOnce();
};

}  // namespace tr
