// The props of the puzzle, one row each. A row owns the prop's rule: when it may be used, what it
// costs and what it does. The game screen's one click handler, the bot and the state dump read
// the rows; RemoveGameManager::UseProp runs a row's action. A fourth prop is a row here, its
// action, its `RemoveGameProp` member, its flag and its button in the game screen's layout.
#pragma once
#include <span>
#include <string_view>

#include "vocabulary/GameEnums.h"

namespace tr {

class RemoveGameManager;

enum class PropCost {
  Free,           // in hand from the start of every game
  RewardedVideo,  // earned on the prop reward screen, once per game, before it can be used
};

struct PropRule {
  RemoveGameProp prop;
  std::string_view button;  // its button on the game screen ("RemoveProp"); its name in the state dump
  std::string_view badge;   // the badge node on that button, shown while the prop is in hand
  std::string_view flag;    // the name of `unused`, as the state dump says it
  std::string_view sound;   // the effect its use sounds ("undo"), in the player's answers' mix
  PropCost cost;
  bool needsPieceInBar;  // only while the slot bar holds at least one piece
  // True from every game start until the prop is used in that game.
  bool RemoveGameManager::*unused;
  // What the prop does; the flag is already cleared when it runs.
  void (RemoveGameManager::*action)();
};

// Every prop, in the order of their buttons.
std::span<const PropRule> PropRules();
// The row of a prop; null for a value that names none.
const PropRule* FindPropRule(RemoveGameProp prop);

// Whether the prop may be used now: still unused in this game, the puzzle under way (phase
// Common), a piece in the slot bar where the row needs one, and, for a prop that costs a video,
// `earned` (the game screen's flag: earning counts for the whole game, level 2 included).
bool MayUseProp(const PropRule& rule, const RemoveGameManager& manager, bool earned);

}  // namespace tr
