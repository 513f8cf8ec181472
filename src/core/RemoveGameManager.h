// The game core manager: owns the record lists of the board, the hard stacks, the slot bar, the
// holding row and the pets, holds the game screen's areas, and runs the rules of the puzzle, the
// props, the summoning and the battle flow. One instance per run, on a node of its own under the
// engine's persistent root; created on first access.
//
// Source files by concern: RemoveGameManager.cpp (life, game start, restart, clean-up, debug
// key), RemoveGameManagerSlots.cpp (pick, triples, end test), RemoveGameManagerProps.cpp,
// RemoveGameManagerPets.cpp (summon, merge), RemoveGameManagerBattle.cpp (battle flow),
// RemoveGameManagerKeep.cpp (the game in progress: when it is kept, and how it comes back).
//
// The records and nodes that the board and the battle read (the board lists, the pets, the boss,
// the effect area) are its PlayField part, in the vocabulary layer below; the manager sits above
// the board and the battle and names no screen.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/GameInProgress.h"
#include "platform/Component.h"
#include "platform/NodeRef.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PieceItem.h"
#include "vocabulary/PlayField.h"

namespace tr {

class RemoveGameManager : public Component, public PlayField {
 public:
  // The single instance; made (with its node) on first use of the current engine.
  static RemoveGameManager* Instance();
  static bool Exists();

  RemoveGameManager();
  void Awake() override;
  void Update(float dt) override;

  // --- record lists (insertion order; index 0 first). Node lists run parallel to their records.
  // PieceItemList, HardItemList, PetItemList, PetObjList, ImageNumDic and Level: see PlayField.
  std::vector<PieceItemPtr> RemoveItemList;
  std::vector<NodeRef> RemoveObjList;
  std::vector<PieceItemPtr> PropRemoveItemList;
  std::vector<NodeRef> PropRemoveObjList;
  int32_t GameLevel = 0;  // 1, 2, ...: the record of GameLevels in play
  bool canUseRemoveProp = false;
  bool canUseRevocationProp = false;
  bool canUseShuffleProp = false;
  NodeRef RemoveArea;
  NodeRef PropRemoveArea;
  NodeRef BattleArea;
  NodeRef MainArea;
  NodeRef HardArea;
  TweenHandle Tweener;
  int32_t PetLvMax = 0;
  float PieceMoveTime = 0.5f;
  float PieceDis = 77;
  bool GetProp = false;
  bool PassLevel = false;
  bool bossDie = false;
  tr::RemoveGamePetState RemoveGamePetState = tr::RemoveGamePetState::Common;

  // --- operations
  void InitStartGame(int level);
  void MovePieceItem(PieceItemPtr pieceItem, Node* go);
  void RemovePieceItem(PieceItemPtr pieceItem);
  void GameOverHandle();
  void ReStartGame(int level);
  void ClearData();
  // Runs the row of the prop (core/PropTable.h) without asking whether it may be used: the
  // sender asked MayUseProp first. A value that names no prop does nothing.
  void UseProp(RemoveGameProp removeGameProp);
  // The props' actions, run through their rows: up to three slot-bar pieces into the holding
  // row; the latest pick still in the bar back where it lay; the pictures re-dealt.
  void MoveToHoldingRow();
  void Undo();
  void Shuffle();
  void GetPropHandle();
  void CreatPet(PieceItemPtr pieceItem);
  Routine StartBattle();
  // The change to the next level after a boss whose level leads on (GameLevels): level 2 in the
  // rules' two levels, whence the name; half a second, the board cleared, the next level started.
  Routine EnterLevel2();
  void PetDie(Node* pet, PieceItemPtr pieceItem, bool isBoss);
  void GameOver(bool isWin);
  // Shows a battle's outcome: the win screen, or the game-over screen with what the game took off
  // the boss's saved hit points. The game screen sets it, so the core names no screen; empty, the
  // outcome is still saved but nothing is shown.
  std::function<void(bool isWin, float bossDamage)> ShowOutcome;

  // Slot positions inside RemoveArea / PropRemoveArea.
  Vec2 SlotPosition(size_t index) const;
  Vec2 HoldingPosition(size_t index) const;
  // True once the current battle's outcome is known (win, loss, or the way to level 2); later
  // deaths change nothing.
  bool battleDecided() const { return battleDecided_; }
  // The puzzle of the level under way ended with a full tray; false again at every game start.
  bool trayFilled() const { return trayFilled_; }
  // The battle under way began without a pet (it was lost at once, nothing fought).
  bool battleWithoutPets() const { return battleWithoutPets_; }
  // Why a battle lost now is lost: a full tray says it first, then a battle that had no pet.
  LossReason lossReason() const {
    return trayFilled_ ? LossReason::TrayFull : battleWithoutPets_ ? LossReason::NoPets : LossReason::PetsFell;
  }

  // Bookkeeping for the debug checks: which game start dealt the board, whether ClearData has
  // dropped it since, and the records that left in triples.
  uint64_t boardGeneration() const { return Round; }
  bool boardCleared() const { return boardCleared_; }
  const std::vector<PieceItemPtr>& removedInTriples() const { return removedInTriples_; }

  // --- the game in progress (GameInProgress.h), kept beside the save after every change of the
  // rules' state during a puzzle, and once as each battle begins; dropped when the game ends or
  // is restarted.
  // The field as it stands (a battle's own: as the battle found it).
  GameInProgress Snapshot() const;
  // Rebuilds a kept game in the game screen's areas (they must be empty, the boss already set
  // up): tiles, tray, holding row, pets, props and the random source's state; triples that were
  // still landing summon their pets now, and a game kept in its battle starts that battle again.
  void Restore(const GameInProgress& game);
  // Writes the kept game now if it changed since it was last written. The manager does so itself
  // at the end of the frame of a change (or, after a write less than kKeepInterval ago, at the
  // end of that interval); the front ends call it as the page is hidden or the window closes.
  void KeepGame();
  // The game is over (or given up): nothing is kept any more.
  void DropKeptGame();
  // Whether games are kept at all. The bot turns it off: its games (a balance run's thousands, or
  // the window's demo) are never to be continued, and keeping them would halve its rate.
  static inline bool KeepsGames = true;
  // Whether the front end keeps the game itself between frames (KeepGameIfDue, after the frame
  // of a change has been drawn), instead of the manager within that frame. The browser does: a
  // write there is several milliseconds of a phone's frame.
  static inline bool KeepsBetweenFrames = false;
  // What the manager does at the end of each frame: writes the kept game if it changed and the
  // last write is at least kKeepInterval old.
  void KeepGameIfDue();
  bool keepPending() const { return keepDirty_; }
  // The props were earned in this game (the game screen's flag: kept into level 2).
  bool propsEarnedThisGame() const { return earnedThisGame_; }

 private:
  void RemoveFromBoardList(const PieceItemPtr& item);
  TweenHandle MoveToSlot(Node* go, size_t index);

  void GameChanged() { keepDirty_ = true; }
  static constexpr double kKeepInterval = 0.2;  // seconds of game time between two writes at least
  GameInProgress::Tile TileOf(const PieceItem& record) const;
  PieceItemPtr RecordOf(const GameInProgress::Tile& tile, bool canOnClick) const;
  Node* MakeTileNode(Node* area, const PieceItemPtr& record, std::optional<Vec2> place);

  ResLoader loader_;
  bool keepDirty_ = false;
  double keptAt_ = -1e9;  // game time of the last write
  bool earnedThisGame_ = false;
  std::optional<GameInProgress> battleStart_;  // the field as the battle under way found it
  std::vector<PieceItemPtr> pendingSummons_;   // triples on their way: their pets are still to come
  bool battleDecided_ = false;
  bool trayFilled_ = false;
  bool battleWithoutPets_ = false;
  RoutineHandle battleRoutine_;
  bool boardCleared_ = false;
  std::vector<PieceItemPtr> removedInTriples_;
  RoutineHandle level2Routine_;
  // Where each picked piece came from, most recent last, for the undo prop.
  struct Pick {
    PieceItemPtr item;
    NodeRef parent;
    Vec2 position;
    bool fromHolding = false;
  };
  std::vector<Pick> picks_;
};

}  // namespace tr
