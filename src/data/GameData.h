// The data model that owns the saved record for the whole run. The model registry creates it
// once (DataManagerArchitecture) and runs OnInit before handing it out. Every operation that
// changes the record writes the whole record back at once, so nothing needs saving at exit.
#pragma once
#include <cstdint>

#include "data/LocalData.h"
#include "platform/Model.h"

namespace tr {

class GameData : public Model {
 public:
  // Loads the record from the save store, or writes the first-run record when there is none.
  // A stored record that cannot be used is moved aside (kept, never overwritten) with one log
  // line, and the game goes on from the first-run record. When it cannot be moved aside, the
  // run goes on without saving rather than write over it.
  void OnInit() override;

  // One more attempt for the current princess. In free play (CurrentPrinvess == Null) the
  // attempts count against a Null entry, added when first needed.
  void ChangeChallengeNum();
  // Takes hp off the saved boss hit points, down to 1 at the least (a record that holds less
  // loads as 1). A non-finite hp is refused with a log line: stored, it would make the save
  // unreadable at the next start. A negative hp takes nothing off (and says so): the boss
  // never gains hit points from a loss.
  void BossCurrentHp(float hp);
  // Frees the current princess and moves on to the next; the next boss has 550 + 25 * number.
  void PassBarrier();
  // Switches the music on (volume 0.6) or off (volume 0).
  void ChangeMusic();

  // Attempts made for the current princess (0 when there is no entry); the result screens show it.
  int32_t CurrentChallengeNum() const;

  tr::LocalData LocalData;

 private:
  void Save();
  bool holdSaves_ = false;  // a bad record that could not be moved aside still stands in the way
};

}  // namespace tr
