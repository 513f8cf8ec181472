#include "screens/GetPropPanel.h"

#include "ads/GameAdHelper.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

void GetPropPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<GetPropPanelData>(data);
  if (!data_) data_ = std::make_shared<GetPropPanelData>();
  Close_Button = Bind<Button>("Close_Button");
  GetProp_Button = Bind<Button>("GetProp_Button");
  NO_Button = Bind<Button>("NO_Button");
  if (Close_Button) Close_Button->AddListener([this] { CloseSelf(); });
  if (NO_Button) NO_Button->AddListener([this] { CloseSelf(); });
  if (GetProp_Button)
    GetProp_Button->AddListener([this] {
      ShowAD();
      CloseSelf();
    });
}

void GetPropPanel::ShowAD() { GameAdHelper::ShowRewardVideo(RewardCallback()); }

const AdRewardVideoCallback& GetPropPanel::RewardCallback() {
  static AdRewardVideoCallback callback;
  if (!callback)
    callback = [] {
      if (Engine* engine = Engine::TryCurrent()) engine->bus().Send(RemoveGameGetProp{});
    };
  return callback;
}

}  // namespace tr
