/*
 * Runs the game screen by turning bus messages into boards and button taps into bus messages.
 * OnInit binds the nodes, hands the shared ones to RemoveGameManager and subscribes; OnOpen then
 * sends the start message that comes back to InitStartGame. That deals records and nodes through
 * CreatePiece, gives the records their pictures and sets up the boss. GetProp decides whether the
 * remove and shuffle buttons use their prop or open GetPropPanel.
 */
#include "board/RemoveGamePanel.h"

#include <algorithm>

#include "battle/RemoveGamePet.h"
#include "board/Piece.h"
#include "core/Messages.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"
#include "screens/GetPropPanel.h"
#include "screens/HintPanel.h"
#include "screens/RemoveGameSettingPanel.h"

namespace tr {

// Only switches the picture over the button; the button itself stays enabled, and the click
// handlers decide through the manager's flags whether a tap counts.
void RemoveGamePanel::SetMask(Button* prop, bool on) {
  if (!prop) return;
  if (Node* mask = prop->node()->Find("Mask"))
    if (auto* img = mask->GetComponent<Image>()) img->enabled = on;
}

void RemoveGamePanel::OnInit(std::shared_ptr<PanelData> data) {
  // A missing or differently typed argument gives a null cast, so a default object takes its place
  // and data_ is never null after this.
  data_ = std::dynamic_pointer_cast<RemoveGamePanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGamePanelData>();
  BattleArea = BindNode("BattleArea");
  MainArea = BindNode("MainArea");
  HardArea = BindNode("HardArea");
  PropRemoveArea = BindNode("PropRemoveArea");
  RemoveArea = BindNode("RemoveArea");
  PropArea = BindNode("PropArea");
  RemoveProp = Bind<Button>("RemoveProp");
  RemovePropNum = Bind<Image>("RemovePropNum");
  RevocationProp = Bind<Button>("RevocationProp");
  ShuffleProp = Bind<Button>("ShuffleProp");
  ShufflePropNum = Bind<Image>("ShufflePropNum");
  Boss = Bind<Image>("Boss");
  HP_Slider = Bind<Slider>("HP_Slider");
  EffectArea = BindNode("EffectArea");
  Setting_Button = Bind<Button>("Setting_Button");

  // The manager gets plain pointers to this panel's nodes. They have to be in place before OnOpen
  // sends the start message, as does the subscription below.
  auto* gm = RemoveGameManager::Instance();
  gm->RemoveArea = RemoveArea;
  gm->PropRemoveArea = PropRemoveArea;
  gm->BattleArea = BattleArea;
  gm->MainArea = MainArea;
  gm->HardArea = HardArea;
  gm->Boss = Boss ? Boss->node() : nullptr;
  gm->EffectArea = EffectArea;
  GetProp = false;

  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGameStartGame>(node(), [this](const RemoveGameStartGame& m) { InitStartGame(m.Level); });
  bus.Subscribe<RemoveGameGetProp>(node(), [this](const RemoveGameGetProp&) { GetPropHandle(); });
  // The tr:: is needed because the member function BossHpChange hides the message type of the same
  // name inside this class.
  bus.Subscribe<tr::BossHpChange>(node(), [this](const tr::BossHpChange& m) { BossHpChange(m.Hp); });

  if (RemoveProp) RemoveProp->AddListener([this] { OnRemovePropClick(); });
  if (RevocationProp) RevocationProp->AddListener([this] { OnRevocationPropClick(); });
  if (ShuffleProp) ShuffleProp->AddListener([this] { OnShufflePropClick(); });
  if (Setting_Button) Setting_Button->AddListener([this] { OnSettingClick(); });
}

void RemoveGamePanel::OnOpen(std::shared_ptr<PanelData>) {
  Engine::Current().bus().Send(RemoveGameStartGame{1});
  auto& music = Engine::Current().music();
  music.SetClip(loader_.LoadAudio("resources://AudioClip/Quenfirth"));
  music.Play();
  HintPanel::ShowOnce();
}

// Level 1 resets the props; another level leaves GetProp and the button masks as they were. The
// boss picture is enabled again here because BossHpChange switches it off at zero.
void RemoveGamePanel::InitStartGame(int level) {
  if (Boss) Boss->enabled = true;
  if (EffectArea) EffectArea->DestroyChildren();
  std::string bossPicture;
  auto bossRecord = std::make_shared<PieceItem>();
  auto* unit = Boss ? Boss->node()->GetComponent<RemoveGamePet>() : nullptr;
  if (level == 1) {
    GetProp = false;
    if (RemovePropNum) RemovePropNum->node()->SetActive(false);
    if (ShufflePropNum) ShufflePropNum->node()->SetActive(false);
    for (Button* b : {RemoveProp, RevocationProp, ShuffleProp}) SetMask(b, false);
    // The records must exist before the pictures are dealt, since InitPiectImage walks the list
    // that this call fills.
    InitPicePos();
    InitPiectImage();
    bossPicture = "resources://Game/Boss/Boss1";
    bossRecord->Level = 1;
    bossRecord->PetLevel = 2;
  } else {
    // The stored hit points go into the unit before its InitStartGame is called below.
    if (auto* data = GameManager::Data(); data && unit) {
      unit->Hp = data->LocalData.BossHp;
      unit->MaxHp = data->LocalData.BossMaxHp;
    }
    InitLevel2Piece();
    InitLevel_2_HardPiece();
    InitLevel_2_PieceImage();
    InitLevel_2_HardPieceImage();
    bossPicture = "resources://Game/Boss/Boss2";
    bossRecord->Level = 2;
    bossRecord->PetLevel = 4;
  }
  if (Boss) Boss->sprite = loader_.LoadSprite(bossPicture);
  if (unit) {
    unit->PetItem = bossRecord;
    unit->InitStartGame();
  }
}

// View and list share one record, so the CanMove that Piece::RemoveMask writes is seen through
// both. Without an area, or when no node can be made, the record is still listed, just without a
// view.
PieceItemPtr RemoveGamePanel::CreatePiece(Node* area, PieceType type, int32_t level, int32_t x, int32_t y, int32_t z) {
  auto item = std::make_shared<PieceItem>();
  item->PieceType = type;
  item->Level = level;
  item->x = x;
  item->y = y;
  item->z = z;
  if (Node* n = area ? loader_.Instantiate("pieceitem", area) : nullptr)
    if (auto* piece = n->GetComponent<Piece>()) piece->PieceItem = item;
  // The cover test relies on this split: hard stacks are looked up in HardItemList, the other
  // types in PieceItemList.
  auto* gm = RemoveGameManager::Instance();
  (type == PieceType::Level_2_LeftHard || type == PieceType::Level_2_RightHard ? gm->HardItemList : gm->PieceItemList).push_back(item);
  return item;
}

// Three columns by three rows on two layers make 18 records. Each layer-2 piece covers the layer-1
// piece with the same x and y, so nine are free at the start.
void RemoveGamePanel::InitPicePos() {
  for (int32_t x = -1; x <= 1; ++x) {
    for (int32_t y = -1; y <= 1; ++y) CreatePiece(MainArea, PieceType::Level_1, 1, x, y, 1);
    for (int32_t y = -1; y <= 1; ++y) CreatePiece(MainArea, PieceType::Level_1, 1, x, y, 2);
  }
}

void RemoveGamePanel::InitPiectImage() {
  auto& list = RemoveGameManager::Instance()->PieceItemList;
  auto& random = Engine::Current().random();
  // The list size is also the bound for the picture numbers: 18 records draw from 0 to 17.
  const int n = static_cast<int>(list.size());
  std::vector<int32_t> chosen;
  std::vector<PieceData> pool;
  // Three numbers, six copies each, fill a pool of 18, one entry per record, and six copies make
  // two full triples. With n = 2 the third round accepts a repeat, because chosen.size() < n no
  // longer holds.
  for (int t = 0; t < 3 && n > 0; ++t) {
    int32_t k = random.Range(0, n);
    // With fewer than three pictures to choose from the loop could never end; the board has 18.
    while (std::find(chosen.begin(), chosen.end(), k) != chosen.end() && static_cast<int>(chosen.size()) < n) k = random.Range(0, n);
    chosen.push_back(k);
    for (int i = 0; i < 6; ++i) pool.push_back(PieceData{k, 0});
  }
  for (auto& record : list) {
    if (pool.empty()) break;
    // Drawn entries leave the pool, so the counts of six stay exact whatever the order.
    int r = random.Range(0, static_cast<int>(pool.size()));
    record->Image_Type = pool[static_cast<size_t>(r)].Type;
    pool.erase(pool.begin() + r);
  }
  // Sent once after the whole deal, because a piece's cover depends on the full list.
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
}

void RemoveGamePanel::GetPropHandle() {
  GetProp = true;
  if (RemovePropNum) RemovePropNum->node()->SetActive(true);
  if (ShufflePropNum) ShufflePropNum->node()->SetActive(true);
}

void RemoveGamePanel::BossHpChange(float bossHp) {
  if (HP_Slider) HP_Slider->SetValue(bossHp);
  if (bossHp <= 0 && Boss) Boss->enabled = false;
}

// The prop needs the unlock, the manager's flag, something in RemoveItemList and the Common state;
// if one of the last three fails, the tap does nothing.
void RemoveGamePanel::OnRemovePropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (!GetProp) {
    Engine::Current().panels().Open<GetPropPanel>(UILevel::Common);
    return;
  }
  if (gm->canUseRemoveProp && !gm->RemoveItemList.empty() && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::RemoveProp});
    SetMask(RemoveProp, true);
    if (RemovePropNum) RemovePropNum->node()->SetActive(false);
  }
}

// There is no GetProp test here: this prop works without the unlock.
void RemoveGamePanel::OnRevocationPropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (gm->canUseRevocationProp && !gm->RemoveItemList.empty() && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::RevocationProp});
    SetMask(RevocationProp, true);
  }
}

// Unlike the other two props, this one does not need a filled RemoveItemList. Piece::UseProp
// answers RemoveGameUseShuffleProp, not the RemoveGameUseProp sent here.
void RemoveGamePanel::OnShufflePropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (!GetProp) {
    Engine::Current().panels().Open<GetPropPanel>(UILevel::Common);
    return;
  }
  if (gm->canUseShuffleProp && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::ShuffleProp});
    SetMask(ShuffleProp, true);
    if (ShufflePropNum) ShufflePropNum->node()->SetActive(false);
  }
}

void RemoveGamePanel::OnSettingClick() {
  auto data = std::make_shared<RemoveGameSettingPanelData>();
  data->IsMainPanel = false;
  Engine::Current().panels().Open<RemoveGameSettingPanel>(UILevel::Common, data);
}

}  // namespace tr
