// The main (home) screen: the player's progress (freed princesses, the captive one), a row of
// monsters, and the start and settings buttons.
#pragma once
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/UI.h"

namespace tr {

struct RemoveGameMainPanelData : PanelData {};

class RemoveGameMainPanel : public Panel<RemoveGameMainPanel> {
 public:
  static constexpr std::string_view Name = "RemoveGameMainPanel";

  Button* Start_Button = nullptr;
  Node* Birg = nullptr;
  Image* Princess_tree = nullptr;
  Image* Guai = nullptr;
  Image* Princess_Left = nullptr;
  Image* Princess_Right = nullptr;
  Image* Princess_Mid = nullptr;
  Image* Princess_Cry = nullptr;
  Image* Boss = nullptr;
  Button* Setting_Button = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;

  void ShowPricess();
  void SetGuaiType();
  void ShowPrincess_cry();

 private:
  void OnStartClick();
  void OnSettingClick();
  void ShowProgressText();
  void ShowPortraits();
  void ShowBossStatus();
  Node* Decoration(std::string_view name) const;
  void SetDecorationText(std::string_view name, const std::string& text) const;

  std::shared_ptr<RemoveGameMainPanelData> data_;
  ResLoader loader_;
};

// A component for one entry of a chapter and level list; no screen of this game shows one.
class LevelItmeData : public Component {
 public:
  int32_t Chapter = 0;
  int32_t Level = 0;
  Node* LevelOver = nullptr;
  Node* ChoseItem = nullptr;
  Text* LevelText = nullptr;
  void Awake() override;
};

}  // namespace tr
