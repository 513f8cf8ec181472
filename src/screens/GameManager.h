// The application root: sets up the shared services at start-up and opens the main screen on its
// first frame, or goes straight back into a game that was left in progress. Lives on a node of
// the start scene for the whole run.
#pragma once
#include "data/DataManager.h"
#include "data/GameData.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Resources.h"

namespace tr {

class GameManager : public Component {
 public:
  static GameManager* Instance();
  // Makes the start scene's node with the manager (and runs its start-up); returns the manager.
  static GameManager* CreateStartScene();
  // The data model, through the manager's DataManager (works before the manager exists too).
  static GameData* Data();

  void Awake() override;
  void Start() override;

  MusicSource* music() const { return music_; }
  class DataManager DataManager;
  // The first-run hint is known to have been shown on this computer (its setting read or written
  // in this run): later games need not read the settings again to know it.
  bool hintShown = false;

 private:
  ResLoader loader_;
  MusicSource* music_ = nullptr;
};

}  // namespace tr
