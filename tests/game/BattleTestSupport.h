// Fixture of the battle actor tests: a fresh engine with the game screen's three battle areas and
// a boss, handed to RemoveGameManager the way the game screen does it. The manager serves only as
// the holder of the areas and the pet list here; its own handlers (the battle flow, tested on
// their own) are removed, so that a death or the end of a battle changes nothing but the actors.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/BattleComponents.h"
#include "battle/Bullet.h"
#include "battle/EffectController.h"
#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr::test {

namespace fs = std::filesystem;

constexpr float kFrame = 1 / 60.f;

// Every message of one type sent while it lives (its subscription ends with it).
template <class M>
class Recorder {
 public:
  explicit Recorder(Node* parent) : owner_(parent->CreateChild("Recorder")) {
    Engine::Current().bus().Subscribe<M>(owner_, [this](const M& m) { got.push_back(m); });
  }
  ~Recorder() {
    Engine::Current().bus().RemoveOwner(owner_);
    owner_->Destroy();
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  std::vector<M> got;

 private:
  Node* owner_;
};

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tile-battle-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    saveDir_ = pattern;
    EngineConfig config;
    config.assetDir = TILE_ASSET_DIR;
    config.saveDir = saveDir_;
    config.seed = 20240607;
    engine_ = std::make_unique<Engine>(config);
    engine_->resources().Init();
    RegisterBattleComponents();

    manager_ = RemoveGameManager::Instance();
    engine_->bus().RemoveOwner(manager_->node());
    listener_ = engine_->persistent()->CreateChild("Listener");

    Node* ui = engine_->uiRoot();
    mainArea_ = MakeArea(ui, "MainArea", {0, 0}, {720, 560});
    battleArea_ = MakeArea(ui, "BattleArea", {0, 380}, {720, 360});
    // The boss shares the battle strip's centre but is not its child (the clean-up empties it).
    auto boss = BuildNodeTree(nlohmann::json::parse(R"({"name":"Boss","rect":{"pos":[0,380],"size":[200,200]},
        "components":[{"type":"Image","sprite":"Game/Boss/Boss1","raycast":false},{"type":"RemoveGamePet","IsBoss":true}]})"));
    bossNode_ = ui->AddChild(std::move(boss));
    AwakeTree(bossNode_);
    boss_ = bossNode_->GetComponent<RemoveGamePet>();
    effectArea_ = MakeArea(ui, "EffectArea", {0, 380}, {720, 360});

    manager_->MainArea = mainArea_;
    manager_->BattleArea = battleArea_;
    manager_->EffectArea = effectArea_;
    manager_->Boss = bossNode_;
  }

  void TearDown() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
  }

  static Node* MakeArea(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Node* n = parent->CreateChild(name);
    n->rect.anchoredPosition = pos;
    n->rect.sizeDelta = size;
    return n;
  }

  // The boss record the game screen gives level 1 (Level 1, PetLevel 2: 36 hit points).
  void ArmBoss(int32_t level = 1, int32_t petLevel = 2) {
    auto record = std::make_shared<PieceItem>();
    record->Level = level;
    record->PetLevel = petLevel;
    boss_->PetItem = record;
    boss_->InitStartGame();
  }

  // A pet as the summon and the merge make one: from the template, in the battle area, with its
  // record set before its first frame. `listed` also enters it into the manager's lists.
  RemoveGamePet* SpawnPet(int32_t level, Vec2 pos, int32_t picture = 3, bool listed = true) {
    Node* n = engine_->resources().Instantiate("removegamepet", battleArea_);
    EXPECT_NE(n, nullptr);
    if (!n) return nullptr;
    n->rect.anchoredPosition = pos;
    auto* pet = n->GetComponent<RemoveGamePet>();
    pet->PetItem = std::make_shared<PieceItem>();
    pet->PetItem->PetLevel = level;
    pet->PetItem->Image_Type = picture;
    if (listed) {
      manager_->PetItemList.push_back(pet->PetItem);
      manager_->PetObjList.emplace_back(n);
    }
    return pet;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

  // Children of `area` that carry component T (and are not on their way out).
  template <class T>
  std::vector<Node*> With(Node* area) const {
    std::vector<Node*> out;
    for (auto& c : area->children())
      if (c->GetComponent<T>() && !c->IsDestroyPending()) out.push_back(c.get());
    return out;
  }
  static std::vector<Node*> Named(Node* area, const std::string& name) {
    std::vector<Node*> out;
    for (auto& c : area->children())
      if (c->name == name && !c->IsDestroyPending()) out.push_back(c.get());
    return out;
  }

  void Hit(Node* target, float attack) { engine_->bus().Send(RemoveGameGetAttack{target, attack}); }

  fs::path saveDir_;
  std::unique_ptr<Engine> engine_;
  RemoveGameManager* manager_ = nullptr;
  Node* listener_ = nullptr;
  Node* mainArea_ = nullptr;
  Node* battleArea_ = nullptr;
  Node* effectArea_ = nullptr;
  Node* bossNode_ = nullptr;
  RemoveGamePet* boss_ = nullptr;
};

}  // namespace tr::test
