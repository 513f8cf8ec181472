// The win screen, opened over the game screen when the level-2 boss falls. It is opened before
// the saved record moves on, so it shows the princess who has just been freed.
#pragma once
#include <memory>
#include <string_view>

#include "platform/Panel.h"
#include "platform/Resources.h"

namespace tr {

class Button;
class Image;

struct RemoveGameWinPanelData : PanelData {};

class RemoveGameWinPanel : public Panel<RemoveGameWinPanel> {
 public:
  static constexpr std::string_view Name = "RemoveGameWinPanel";

  Image* Princess_Cry = nullptr;
  Button* ReturnMain_Button = nullptr;
  Button* Restart_Button = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;

 private:
  void ShowPrincess();
  void ShowFreePlay();
  void OnReturnMainClick();
  void OnRestartClick();

  ResLoader loader_;
  std::shared_ptr<RemoveGameWinPanelData> data_;
};

}  // namespace tr
