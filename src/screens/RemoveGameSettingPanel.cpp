/*
 * Shows and flips the music and sound switches, and offers restart, quit and close. When opened
 * over a game it also holds the engine for everything but its own node, and lets go on restart, on
 * close or on destruction. No flag records the hold: HoldsGame works it out from the engine's
 * state each time, so ReleaseGame can be called repeatedly. After each flip the switch is drawn
 * again from its source and the ads are told of the game's sound.
 */
#include "screens/RemoveGameSettingPanel.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "screens/AdSound.h"
#include "screens/GameManager.h"
#include "sound/SoundEffects.h"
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
  // The sound switch is looked up by name and has no field; a layout without it simply has no such
  // switch.
  if (Node* n = node()->FindDeep("Sound_Button"))
    if (auto* sound = n->GetComponent<Button>()) sound->AddListener([this] { OnSoundClick(); });
}

void RemoveGameSettingPanel::OnOpen(std::shared_ptr<PanelData>) {
  if (ReStart_Button) ReStart_Button->node()->SetActive(!data_->IsMainPanel);
  ShowMusic();
  ShowSound();
  if (!data_->IsMainPanel) HoldGame();
}

// A hold that is already in force is left alone, so the dialog does not replace one set for
// another node.
void RemoveGameSettingPanel::HoldGame() {
  Engine& engine = Engine::Current();
  if (!engine.holding()) engine.HoldAllBut(node(), /*silence=*/false);
}

// True only while a hold is on and this node is exempt from it. A hold that covers the dialog too
// belongs to something else and must not be lifted from here. TryCurrent allows for there being no
// engine, as this is also reached from OnDestroy.
bool RemoveGameSettingPanel::HoldsGame() const {
  Engine* engine = Engine::TryCurrent();
  return engine && engine->holding() && !engine->Held(node());
}

void RemoveGameSettingPanel::ReleaseGame() {
  // Passing no node lifts the hold altogether.
  if (HoldsGame()) Engine::Current().HoldAllBut(nullptr);
}

void RemoveGameSettingPanel::OnClose() { ReleaseGame(); }

// Covers a dialog destroyed without being closed, which would otherwise leave the game held; after
// a normal close there is nothing left to release.
void RemoveGameSettingPanel::OnDestroy() { ReleaseGame(); }

void RemoveGameSettingPanel::Update(float) {
  if (!HoldsGame()) return;  // on the main screen the desktop keys close it
  auto& in = Engine::Current().input();
  // Goes through the close button, so the key takes the same path as a tap. Without that button
  // the key does nothing.
  if ((in.GetKeyDown("escape") || in.GetKeyDown("ac back")) && Close_Button) PressButton(Close_Button);
}

void RemoveGameSettingPanel::MusicButtonOnClick() {
  if (GameData* data = GameManager::Data()) data->ChangeMusic();
  ShowMusic();
  TellAdsTheGameSound();
}

void RemoveGameSettingPanel::ShowMusic() {
  GameData* data = GameManager::Data();
  // With no saved data the switch reads as off.
  const bool on = data && data->LocalData.IsOpenMusic;
  if (CloseMusic_Image) CloseMusic_Image->enabled = !on;
  if (Music_Text) Music_Text->text = on ? "Open" : "Close";
  ShowSwitch("MusicState_Badge", on);
}

void RemoveGameSettingPanel::OnSoundClick() {
  SoundEffects::SetEnabled(!SoundEffects::Enabled());
  ShowSound();
  TellAdsTheGameSound();
}

void RemoveGameSettingPanel::ShowSound() {
  const bool on = SoundEffects::Enabled();
  if (Node* n = node()->FindDeep("CloseSound_Image"))
    if (auto* mark = n->GetComponent<Image>()) mark->enabled = !on;
  if (Node* n = node()->FindDeep("Sound_Text"))
    if (auto* t = n->GetComponent<Text>()) t->text = on ? "Open" : "Close";  // worded as the music switch is
  ShowSwitch("SoundState_Badge", on);
}

void RemoveGameSettingPanel::ShowSwitch(std::string_view badgeName, bool on) {
  // A switch that is on reads green at a glance, one that is off grey, whatever its word.
  if (Node* badge = node()->FindDeep(badgeName))
    if (auto* img = badge->GetComponent<Image>()) img->color = on ? Color{0.82f, 0.96f, 0.78f, 1} : Color{0.8f, 0.78f, 0.76f, 1};
}

void RemoveGameSettingPanel::OnReStartClick() {
  // The new game is dealt running, not held.
  ReleaseGame();
  // The receiver always restarts at level 1 and counts the attempt itself.
  Engine::Current().bus().Send(RemoveGameReStartGame{1});
  // Closing calls for no second release: the hold is already gone, and ReleaseGame then does
  // nothing.
  CloseSelf();
}

void RemoveGameSettingPanel::OnExitClick() {
  CloseSelf();
  Engine::Current().RequestQuit();
}

}  // namespace tr
