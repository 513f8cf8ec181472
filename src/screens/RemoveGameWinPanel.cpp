#include "screens/RemoveGameWinPanel.h"

#include <string>

#include "ads/GameAdHelper.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/ScreenActions.h"
#include "vocabulary/Messages.h"

namespace tr {

void RemoveGameWinPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameWinPanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGameWinPanelData>();
  Princess_Cry = Bind<Image>("Princess_Cry");
  ReturnMain_Button = Bind<Button>("ReturnMain_Button");
  Restart_Button = Bind<Button>("Restart_Button");
  if (ReturnMain_Button) ReturnMain_Button->AddListener([this] { OnReturnMainClick(); });
  if (Restart_Button) Restart_Button->AddListener([this] { OnRestartClick(); });
}

void RemoveGameWinPanel::OnOpen(std::shared_ptr<PanelData>) {
  ShowPrincess();
  ShowFreePlay();
}

void RemoveGameWinPanel::ShowFreePlay() {
  // A win in free play frees nobody: the four freed princesses cheer instead of an empty circle.
  const bool freePlay = ShowFreePlayGroup(node());
  SetTextOf(node(), "Message_Text", freePlay ? "The boss is beaten again!" : "The princess is free!");
  SetTextOf(node(), "Sub_Text", freePlay ? "All four princesses cheer for you!" : "The boss is beaten. Well done!");
}

void RemoveGameWinPanel::ShowPrincess() { ShowCaptivePrincess(Princess_Cry, loader_); }

// Both buttons end a game: a natural break, where the browser's network may show an interstitial.
void RemoveGameWinPanel::OnReturnMainClick() {
  ReturnToMainScreen();
  GameAdHelper::ShowInterstitialBetweenGames();
}

void RemoveGameWinPanel::OnRestartClick() {
  // The game screen, still open beneath, deals the new level-1 board.
  Engine::Current().bus().Send(RemoveGameReStartGame{1});
  CloseSelf();
  GameAdHelper::ShowInterstitialBetweenGames();
}

}  // namespace tr
