// The settings dialog: music on/off (kept in the saved record), sound effects on/off (kept with the
// window's settings), restart the running game (only when the game screen opened it), quit the
// application, or just close. Opened over a game, it pauses the game beneath.
#pragma once
#include <memory>
#include <string_view>

#include "platform/Panel.h"

namespace tr {

class Button;
class Image;
class Text;

struct RemoveGameSettingPanelData : PanelData {
  // True when the main screen opened the dialog: there is no game to restart then.
  bool IsMainPanel = false;
};

class RemoveGameSettingPanel : public Panel<RemoveGameSettingPanel> {
 public:
  static constexpr std::string_view Name = "RemoveGameSettingPanel";

  Button* BlackBG_Button = nullptr;
  Button* Music_Button = nullptr;
  Image* CloseMusic_Image = nullptr;
  Text* Music_Text = nullptr;
  Button* ReStart_Button = nullptr;
  Button* Exit_Button = nullptr;
  Button* Close_Button = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;
  void OnClose() override;
  void OnDestroy() override;
  // Over the game, the game's own back key is held with it: the dialog hears it itself.
  void Update(float dt) override;

  // Flips the saved music switch (and the volume), then shows the new state.
  void MusicButtonOnClick();

 private:
  // Shows the saved switch, never what the dialog showed last time.
  void ShowMusic();
  // The sound-effects switch, a setting of this computer (Settings.json), not of the progress.
  void OnSoundClick();
  void ShowSound();
  void ShowSwitch(std::string_view badgeName, bool on);
  void OnReStartClick();
  void OnExitClick();
  // Over a game the dialog is a pause: the game beneath stands (its battle, its timers, its
  // taps) while the music plays on, and goes on where it stood when the dialog closes.
  void HoldGame();
  void ReleaseGame();
  bool HoldsGame() const;

  std::shared_ptr<RemoveGameSettingPanelData> data_;
};

}  // namespace tr
