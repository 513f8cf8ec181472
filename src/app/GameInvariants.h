// Debug checks of the game's invariants, run on every frame of bot games and soak tests.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/RecordCounts.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/PieceItem.h"

namespace tr {

class Node;
class RemoveGameManager;

class GameInvariants {
 public:
  // Checks the current frame; returns the violations found (empty when all hold).
  std::vector<std::string> Check();
  uint64_t checks() const { return checks_; }
  // Frames on which the lists or piece views had changed, so everything was checked again.
  uint64_t fullChecks() const { return fullChecks_; }

 private:
  // Whether what the checks read is as it was at the last check (and keeps what it is now for
  // the next frame's question).
  bool Unchanged(RemoveGameManager& gm);
  struct KeptBytes {
    bool made = false;
    std::vector<unsigned char> bytes;
    // Whether `list` is as kept; keeps it as it is now.
    bool Same(const std::vector<PieceItemPtr>& list);
  };
  KeptBytes keptLists_[5];
  // Whether every record of a list has a piece node in its area, kept with what it came from.
  struct KeptShown {
    bool made = false;
    uint64_t serial_ = 0, version_ = 0;
    KeptBytes records;
    size_t missing = 0;
    void Check(Node* area, const std::vector<PieceItemPtr>& list, const char* fault, RecordCounts& shown,
               std::vector<std::string>& bad);
  };
  KeptShown mainShown_, hardShown_;
  struct KeptArea {
    bool made = false;
    uint64_t serial = 0, salt = 0, version = 0, print = 0;
  };
  static uint64_t AreaPrint(Node* area, uint64_t salt, KeptArea& kept);
  KeptArea mainArea_, hardArea_;
  std::vector<std::string> CheckState(RemoveGameManager& gm);
  uint64_t generation_ = UINT64_MAX;
  std::vector<PieceItemPtr> dealt_;
  bool haveDeal_ = false;
  RemoveGamePetState lastPhase_ = RemoveGamePetState::Common;
  bool havePhase_ = false;
  uint64_t checks_ = 0, fullChecks_ = 0;
  bool haveState_ = false;
  uint64_t statePrint_ = 0;
  std::vector<std::string> stateBad_;
  RecordCounts shown_, places_;
  std::vector<int32_t> pictures_;
};

}  // namespace tr
