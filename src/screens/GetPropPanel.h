// The prop reward screen: offers the remove and shuffle props of the current game for watching a
// rewarded video. Accepting asks the ad layer for the video and closes the dialog at once; the
// props arrive (RemoveGameGetProp) only when the ad layer reports the reward, which may be long
// after the dialog is gone. When no video is ready, accepting says so and the dialog stays open;
// opening it asks the ad layer to load a video it had given up.
#pragma once
#include <memory>
#include <string_view>

#include "ads/AdCallbacks.h"
#include "platform/Panel.h"

namespace tr {

class Button;

struct GetPropPanelData : PanelData {};

class GetPropPanel : public Panel<GetPropPanel> {
 public:
  static constexpr std::string_view Name = "GetPropPanel";

  Button* Close_Button = nullptr;
  Button* GetProp_Button = nullptr;
  Button* NO_Button = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;
  // Requests the rewarded video.
  void ShowAD();

 private:
  void OnGetProp();
  // One callback for every request, made on first use. It does not depend on the dialog, so a
  // reward that comes after the dialog has closed still unlocks the props.
  static const AdRewardVideoCallback& RewardCallback();
  std::shared_ptr<GetPropPanelData> data_;
};

}  // namespace tr
