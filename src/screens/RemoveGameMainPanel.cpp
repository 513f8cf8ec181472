/*
 * Draws the home screen from the saved record and starts a game from it. OnInit binds the nodes,
 * hooks up the two buttons and sets the music volume; OnOpen then plays the music and fills in
 * figures, texts, portraits and the boss bar. The drawing methods here that read the record
 * through GameManager::Data return early when it is null, leaving their pieces as they were.
 * ShowPortraits depends on the figures ShowPricess has switched on or off, so that order in OnOpen
 * matters.
 */
#include "screens/RemoveGameMainPanel.h"

#include <algorithm>

#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "screens/BossHpText.h"
#include "screens/AdSound.h"
#include "screens/GameManager.h"
#include "screens/RemoveGamePanel.h"
#include "screens/RemoveGameSettingPanel.h"
#include "screens/ScreenActions.h"

namespace tr {

void RemoveGameMainPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameMainPanelData>(data);
  // The cast gives null for missing data and for data of another type; a default record takes its
  // place, so data_ is never null after this.
  if (!data_) data_ = std::make_shared<RemoveGameMainPanelData>();
  Start_Button = Bind<Button>("Start_Button");
  Birg = BindNode("Birg");
  Princess_tree = Bind<Image>("Princess_tree");
  Guai = Bind<Image>("Guai");
  Princess_Left = Bind<Image>("Princess_Left");
  Princess_Right = Bind<Image>("Princess_Right");
  Princess_Mid = Bind<Image>("Princess_Mid");
  Princess_Cry = Bind<Image>("Princess_Cry");
  Boss = Bind<Image>("Boss");
  Setting_Button = Bind<Button>("Setting_Button");
  GameData* gameData = GameManager::Data();
  if (Start_Button) Start_Button->AddListener([this] { OnStartClick(); });
  if (Setting_Button) Setting_Button->AddListener([this] { OnSettingClick(); });
  // Music switched off means volume 0, not a stopped clip: OnOpen calls Play either way.
  if (gameData) Engine::Current().music().SetVolume(gameData->LocalData.IsOpenMusic ? 0.6f : 0.f);
  TellAdsTheGameSound();
}

void RemoveGameMainPanel::OnOpen(std::shared_ptr<PanelData>) {
  auto& music = Engine::Current().music();
  music.SetClip(loader_.LoadAudio("resources://AudioClip/Fendle"));
  music.Play();
  ShowPricess();
  SetGuaiType();
  ShowPrincess_cry();
  ShowProgressText();
  ShowPortraits();
  ShowBossStatus();
}

void RemoveGameMainPanel::ShowPricess() {
  GameData* data = GameManager::Data();
  if (!data) return;
  // A princess with no entry in the record keeps the enabled state her figure already had.
  for (auto& [princess, freed] : data->LocalData.PrincessesDic) {
    Image* figure = nullptr;
    switch (princess) {
      case RemoveGamePrincess::Binggan: figure = Princess_tree; break;
      case RemoveGamePrincess::Shuangmawei: figure = Princess_Right; break;
      case RemoveGamePrincess::Luoli: figure = Princess_Left; break;
      case RemoveGamePrincess::Monv: figure = Princess_Mid; break;
      default: break;
    }
    if (figure) figure->enabled = freed;
  }
}

void RemoveGameMainPanel::SetGuaiType() {
  if (!Guai) return;
  auto& random = Engine::Current().random();
  std::vector<int> drawn;
  // Every child gets a different picture number, by drawing again on a repeat: if 7 is taken,
  // another 7 is thrown away. The cap of 18 matters, because with all the numbers used up the
  // redraw loop would never end. Children past the eighteenth keep their sprite.
  for (size_t i = 0; i < Guai->node()->ChildCount() && drawn.size() < 18; ++i) {
    int k = random.Range(0, 18);
    while (std::find(drawn.begin(), drawn.end(), k) != drawn.end()) k = random.Range(0, 18);
    // The number is spent even when the child has no Image.
    drawn.push_back(k);
    if (auto* img = Guai->node()->GetChild(i)->GetComponent<Image>())
      img->sprite = loader_.LoadSprite("resources://Game/RemoveGame/" + std::to_string(k));
  }
}

void RemoveGameMainPanel::ShowPrincess_cry() { ShowCaptivePrincess(Princess_Cry, loader_); }

void RemoveGameMainPanel::ShowProgressText() {
  GameData* data = GameManager::Data();
  if (!data) return;
  int freed = 0;
  // Null marks free play and is no princess, so it must not count. With three of the others freed
  // the text reads "Princesses freed: 3 / 4".
  for (auto& [p, f] : data->LocalData.PrincessesDic)
    if (p != RemoveGamePrincess::Null && f) ++freed;
  const bool freePlay = data->LocalData.CurrentPrinvess == RemoveGamePrincess::Null;
  SetDecorationText("Progress_Text", freePlay ? "All four princesses are free!" : "Princesses freed: " + std::to_string(freed) + " / 4");
  SetDecorationText("Hint_Text", freePlay ? "Free play: keep battling the boss!" : "Match tiles, summon pets, beat the boss!");
}

// Layout nodes that only show the record; found by name, absent ones are skipped.
Node* RemoveGameMainPanel::Decoration(std::string_view name) const { return node()->FindDeep(name); }

void RemoveGameMainPanel::SetDecorationText(std::string_view name, const std::string& text) const {
  if (Node* n = Decoration(name))
    if (auto* t = n->GetComponent<Text>()) t->text = text;
}

// Reads the enabled flags set by ShowPricess: a freed figure hides the Empty_Text under the same
// parent, a captive one shows it.
void RemoveGameMainPanel::ShowPortraits() {
  // An empty portrait frame waits for each princess not yet free. In free play nobody is captive:
  // the cage (its frame, padlock and "Help me!") gives way to the free-play badge.
  for (Image* figure : {Princess_tree, Princess_Right, Princess_Left, Princess_Mid})
    if (figure && figure->node()->parent())
      if (Node* empty = figure->node()->parent()->Find("Empty_Text")) empty->SetActive(!figure->enabled);
  const bool freePlay = IsFreePlay();
  if (Node* cage = Decoration("Cage")) cage->SetActive(!freePlay);
  if (Node* badge = Decoration("FreePlay_Badge")) badge->SetActive(freePlay);
}

void RemoveGameMainPanel::ShowBossStatus() {
  GameData* data = GameManager::Data();
  if (!data) return;
  // The bar and the figures come from the same two values, so they cannot disagree.
  const auto& record = data->LocalData;
  if (Node* n = Decoration("BossHp_Slider"))
    if (auto* slider = n->GetComponent<Slider>()) slider->SetValue(BossHpFraction(record.BossHp, record.BossMaxHp));
  SetDecorationText("BossHp_Text", BossHpFigures(record.BossHp, record.BossMaxHp));
  SetDecorationText("Attempts_Text", std::to_string(data->CurrentChallengeNum()));
}

void RemoveGameMainPanel::OnStartClick() {
  // Done before the game panel opens, so that the panel finds the record already changed. Without
  // a record the game still starts.
  if (GameData* data = GameManager::Data()) data->ChangeChallengeNum();
  auto panelData = std::make_shared<RemoveGamePanelData>();
  panelData->Level = 1;
  Engine::Current().panels().Open<RemoveGamePanel>(UILevel::Common, panelData);
  // Kept last, so nothing here touches this panel once it has been told to close.
  CloseSelf();
}

void RemoveGameMainPanel::OnSettingClick() {
  auto data = std::make_shared<RemoveGameSettingPanelData>();
  // Tells the settings panel that it was opened from the home screen, which stays open meanwhile.
  data->IsMainPanel = true;
  Engine::Current().panels().Open<RemoveGameSettingPanel>(UILevel::Common, data);
}

void LevelItmeData::Awake() {
  LevelOver = node()->Find("LevelOver");
  ChoseItem = node()->Find("ChoseItem");
  // The label is looked up in two steps because the node itself may be absent; LevelText then
  // stays null, and users of these pointers must check them.
  if (Node* t = node()->Find("Text")) LevelText = t->GetComponent<Text>();
}

}  // namespace tr
