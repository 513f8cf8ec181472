// A player that plays whole attempts: main screen, start, the puzzle (completing triples first,
// keeping the slot bar from filling, earning and using props), the battle, the result, and the
// next attempt. It acts only through buttons, as a player's taps do.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameInvariants.h"
#include "vocabulary/GameEnums.h"

namespace tr {

class Engine;
class Node;

struct BotStats {
  int attempts = 0;            // attempts that reached a result screen
  int level1Wins = 0;          // bosses beaten that lead on to a next level (level 1's, of two)
  int level2Wins = 0;          // last-level bosses beaten (princesses freed)
  long battles = 0;
  long petsAtBattleStart = 0;
  double simulatedSeconds = 0; // over the finished attempts
  long invariantFailures = 0;
  std::vector<std::string> firstFailures;
};

// Whether this build checks the game's invariants on bot frames (the TILE_INVARIANTS option, on
// by default); without it the bot never calls them.
#ifdef TILE_INVARIANTS
constexpr bool kInvariantsBuilt = true;
#else
constexpr bool kInvariantsBuilt = false;
#endif

class Bot {
 public:
  // `actionFrames`: frames between two actions (1 headless; more in a window, to be watchable).
  Bot(Engine& engine, int games, int actionFrames = 1, bool checkInvariants = kInvariantsBuilt);
  // From here on the program keeps no game to be continued (RemoveGameManager::KeepsGames),
  // to its very end: a bot's last game must not come back at the next start.
  // Looks at the game and acts; call once before every frame.
  void BeforeFrame();
  // Bookkeeping after the frame (invariants, statistics).
  void AfterFrame();
  bool done() const { return stats_.attempts >= games_; }
  const BotStats& stats() const { return stats_; }
  std::string Summary(double realSeconds) const;

 private:
  bool Press(std::string_view panel, std::string_view node);
  bool PlayPuzzle();
  bool UseProps(size_t barSize, bool hasTriple);

  Engine& engine_;
  int games_;
  int actionFrames_;
  bool checkInvariants_;
  int cooldown_ = 0;
  BotStats stats_;
  GameInvariants invariants_;
  double attemptStart_ = -1;
  int lastLevel_ = 0;
  RemoveGamePetState lastPhase_ = RemoveGamePetState::Common;
  long sampleAt_ = -1;
  bool triedEarning_ = false;
  bool askedForVideo_ = false;  // the prop offer's "Watch video" was tapped while it stands open
  bool resultSeen_ = false;
  uint64_t lastGeneration_ = 0;
};

// Plays `games` attempts headless and prints the summary; returns the exit status (1 when an
// invariant failed).
int RunBotHeadless(Engine& engine, int games, const std::function<void()>& beforeFrame = {});

}  // namespace tr
