/*
 * Runs the prop offer from button tap to reward. Either way of declining just closes the dialog,
 * while accepting branches on whether a video is ready. The reward returns as a bus message, so
 * whoever grants the props needs no link to this panel.
 */
#include "screens/GetPropPanel.h"

#include "ads/GameAdHelper.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Panel.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

void GetPropPanel::OnInit(std::shared_ptr<PanelData> data) {
  // The cast gives null for missing data or data of another type; the default object keeps data_
  // non-null either way.
  data_ = std::dynamic_pointer_cast<GetPropPanelData>(data);
  if (!data_) data_ = std::make_shared<GetPropPanelData>();
  Close_Button = Bind<Button>("Close_Button");
  GetProp_Button = Bind<Button>("GetProp_Button");
  NO_Button = Bind<Button>("NO_Button");
  if (Close_Button) Close_Button->AddListener([this] { CloseSelf(); });
  if (NO_Button) NO_Button->AddListener([this] { CloseSelf(); });
  if (GetProp_Button) GetProp_Button->AddListener([this] { OnGetProp(); });
}

// The player asked for the props: a video format the ad layer has given up is loaded afresh.
void GetPropPanel::OnOpen(std::shared_ptr<PanelData>) { GameAdHelper::RenewRewardVideo(); }

void GetPropPanel::OnGetProp() {
  if (GameAdHelper::IsRewardVideoReady()) {
    ShowAD();
    CloseSelf();
    return;
  }
  // Nothing would play: say so, and stay open for another try.
  GameAdHelper::RenewRewardVideo();
  Text* lines[] = {Bind<Text>("Offer_Text"), Bind<Text>("Offer2_Text")};
  const char* texts[] = {"No video ready yet.", "Try again shortly."};
  // Each line is checked on its own, so a layout with only one still shows its half.
  for (int i = 0; i < 2; ++i)
    if (lines[i]) {
      lines[i]->text = texts[i];
      lines[i]->color = Color{0.78f, 0.16f, 0.16f, 1};
    }
}

void GetPropPanel::ShowAD() { GameAdHelper::ShowRewardVideo(RewardCallback()); }

const AdRewardVideoCallback& GetPropPanel::RewardCallback() {
  static AdRewardVideoCallback callback;
  if (!callback)
    callback = [] {
      // A reward reported when there is no current engine is dropped.
      if (Engine* engine = Engine::TryCurrent()) engine->bus().Send(RemoveGameGetProp{});
    };
  return callback;
}

}  // namespace tr
