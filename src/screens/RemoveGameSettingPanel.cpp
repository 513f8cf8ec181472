#include "screens/RemoveGameSettingPanel.h"

#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "vocabulary/Messages.h"

namespace tr {

void RemoveGameSettingPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameSettingPanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGameSettingPanelData>();
  BlackBG_Button = Bind<Button>("BlackBG_Button");
  Music_Button = Bind<Button>("Music_Button");
  CloseMusic_Image = Bind<Image>("CloseMusic_Image");
  Music_Text = Bind<Text>("Music_Text");
  ReStart_Button = Bind<Button>("ReStart_Button");
  Exit_Button = Bind<Button>("Exit_Button");
  Close_Button = Bind<Button>("Close_Button");

  if (BlackBG_Button) BlackBG_Button->AddListener([this] { CloseSelf(); });
  if (Close_Button) Close_Button->AddListener([this] { CloseSelf(); });
  if (Music_Button) Music_Button->AddListener([this] { MusicButtonOnClick(); });
  if (ReStart_Button) ReStart_Button->AddListener([this] { OnReStartClick(); });
  if (Exit_Button) Exit_Button->AddListener([this] { OnExitClick(); });
}

void RemoveGameSettingPanel::OnOpen(std::shared_ptr<PanelData>) {
  if (ReStart_Button) ReStart_Button->node()->SetActive(!data_->IsMainPanel);
  ShowMusic();
}

void RemoveGameSettingPanel::MusicButtonOnClick() {
  if (GameData* data = GameManager::Data()) data->ChangeMusic();
  ShowMusic();
}

void RemoveGameSettingPanel::ShowMusic() {
  GameData* data = GameManager::Data();
  const bool on = data && data->LocalData.IsOpenMusic;
  if (CloseMusic_Image) CloseMusic_Image->enabled = !on;
  if (Music_Text) Music_Text->text = on ? "Open" : "Close";
}

void RemoveGameSettingPanel::OnReStartClick() {
  // The receiver always restarts at level 1 and counts the attempt itself.
  Engine::Current().bus().Send(RemoveGameReStartGame{1});
  CloseSelf();
}

void RemoveGameSettingPanel::OnExitClick() {
  CloseSelf();
  Engine::Current().RequestQuit();
}

}  // namespace tr
