#include "screens/RemoveGameMainPanel.h"

#include <algorithm>

#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"
#include "screens/RemoveGamePanel.h"
#include "screens/RemoveGameSettingPanel.h"
#include "screens/ScreenActions.h"

namespace tr {

void RemoveGameMainPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameMainPanelData>(data);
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
  if (gameData) Engine::Current().music().SetVolume(gameData->LocalData.IsOpenMusic ? 0.6f : 0.f);
}

void RemoveGameMainPanel::OnOpen(std::shared_ptr<PanelData>) {
  auto& music = Engine::Current().music();
  music.SetClip(loader_.LoadAudio("resources://AudioClip/Fendle"));
  music.Play();
  ShowPricess();
  SetGuaiType();
  ShowPrincess_cry();
  ShowProgressText();
}

void RemoveGameMainPanel::ShowPricess() {
  GameData* data = GameManager::Data();
  if (!data) return;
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
  for (size_t i = 0; i < Guai->node()->ChildCount() && drawn.size() < 18; ++i) {
    int k = random.Range(0, 18);
    while (std::find(drawn.begin(), drawn.end(), k) != drawn.end()) k = random.Range(0, 18);
    drawn.push_back(k);
    if (auto* img = Guai->node()->GetChild(i)->GetComponent<Image>())
      img->sprite = loader_.LoadSprite("resources://Game/RemoveGame/" + std::to_string(k));
  }
}

void RemoveGameMainPanel::ShowPrincess_cry() { ShowCaptivePrincess(Princess_Cry, loader_); }

void RemoveGameMainPanel::ShowProgressText() {
  // Not bound fields of their own: plain labels of the layout, filled from the record.
  GameData* data = GameManager::Data();
  if (!data) return;
  int freed = 0;
  for (auto& [p, f] : data->LocalData.PrincessesDic)
    if (p != RemoveGamePrincess::Null && f) ++freed;
  if (Node* n = node()->FindDeep("Progress_Text"))
    if (auto* t = n->GetComponent<Text>())
      t->text = data->LocalData.CurrentPrinvess == RemoveGamePrincess::Null ? "All four princesses are free!"
                                                                          : "Princesses freed: " + std::to_string(freed) + " / 4";
  if (Node* n = node()->FindDeep("Hint_Text"))
    if (auto* t = n->GetComponent<Text>())
      t->text = data->LocalData.CurrentPrinvess == RemoveGamePrincess::Null ? "Free play: keep battling the boss!"
                                                                          : "Match tiles, summon pets, beat the boss!";
}

void RemoveGameMainPanel::OnStartClick() {
  if (GameData* data = GameManager::Data()) data->ChangeChallengeNum();
  auto panelData = std::make_shared<RemoveGamePanelData>();
  panelData->Level = 1;
  Engine::Current().panels().Open<RemoveGamePanel>(UILevel::Common, panelData);
  CloseSelf();
}

void RemoveGameMainPanel::OnSettingClick() {
  auto data = std::make_shared<RemoveGameSettingPanelData>();
  data->IsMainPanel = true;
  Engine::Current().panels().Open<RemoveGameSettingPanel>(UILevel::Common, data);
}

void LevelItmeData::Awake() {
  LevelOver = node()->Find("LevelOver");
  ChoseItem = node()->Find("ChoseItem");
  if (Node* t = node()->Find("Text")) LevelText = t->GetComponent<Text>();
}

}  // namespace tr
