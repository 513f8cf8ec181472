// The battle unit of one fighter: every pet node and the boss image carry one. It derives its
// stats from its level, shows its picture and size, plays the summon effect or the level-up
// animation, shoots at the other side while the battle runs, takes the hits addressed to its own
// node and reports its death. It reaches the other side only through the PlayField (Boss,
// PetObjList, EffectArea) and talks to the rest of the game through messages.
//
// Source files: RemoveGamePet.cpp (life, stats, messages), RemoveGamePetAttack.cpp (shots and
// hits), RemoveGamePetLvUP.cpp (the level-up animation).
#pragma once
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/PieceItem.h"

namespace tr {

class Image;

class RemoveGamePet : public Component {
 public:
  RemoveGamePet();

  int32_t Lv = 0;
  int32_t Type = 0;
  bool IsBoss = false;  // from the layout only
  float MaxHp = 0;      // the boss's only
  float Hp = 0;
  float Attack = 0;
  float AttackSpeed = 0;  // the pause between two shots is 1 - AttackSpeed seconds
  RemoveGamePetState removeGamePetState = RemoveGamePetState::Common;
  PieceItemPtr PetItem;  // set by the creator before the first frame
  float ScaleTime = 1;
  PieceItemPtr CompoundItem;  // first consumed record of the latest merge
  Vec2 CompoundPos;           // rect position of the pet that merge produced
  Image* Realm = nullptr;
  Image* Pet_Image = nullptr;

  // Size of a unit of level L.
  static float SizeOf(int32_t level) { return 0.6f + 0.3f * static_cast<float>(level - 1); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetProperty(std::string_view key, const nlohmann::json& value) override;

  void InitStartGame();
  void RefreshLevel(PieceItemPtr pieceItem, Node* rect);
  void LvUP();
  void LvUPAnimator();
  void StartAttackHandle();
  Routine StartAttack();
  void OverAttackHandel();
  void GetAttackHandle(Node* isBoss, float attack);

  bool attacking() const { return attackRoutine_.Running(); }

 private:
  void ApplyBossStats();
  void SendBossHp() const;
  void StopAttack();
  void Shoot();
  void LvUPStep(int step, uint32_t chain);
  void Flash();
  Node* PetImageNode() const;

  ResLoader loader_;
  RoutineHandle attackRoutine_;
  bool fell_ = false;  // its hit points ran out
  // A new level-up animation supersedes one still running: only the latest chain advances.
  uint32_t lvUpChain_ = 0;
  TweenHandle lvUpStep_;
};

}  // namespace tr
