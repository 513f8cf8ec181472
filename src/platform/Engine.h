// The engine: owns the scene and every platform service, and runs frames.
//
// One engine exists at a time (the game, or a test fixture); Engine::Current() reaches it. The
// canvas is 720 x 1280 units, origin at the centre, y up.
//
// The services are only declared here: a file includes the header of each service it uses
// (platform/EventBus.h for bus(), platform/Tween.h for tweens() ...), so that a change to one of
// them rebuilds what uses it, not everything that reaches the engine.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/NodeRef.h"

namespace tr {

class AudioDevice;
class Component;
class EventBus;
struct Input;
class ModelRegistry;
class MusicSource;
class PanelManager;
class Random;
class Resources;
class SaveStore;
class Scheduler;
class TweenEngine;

constexpr float kCanvasWidth = 720;
constexpr float kCanvasHeight = 1280;

struct EngineConfig {
  std::filesystem::path assetDir;
  std::filesystem::path saveDir;
  uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  Node* root() { return root_.get(); }          // the canvas
  Node* uiRoot() { return uiRoot_; }            // panels live below
  Node* persistent() { return persistent_; }    // managers: never drawn, never closed

  TweenEngine& tweens() { return *tweens_; }
  Scheduler& routines() { return *routines_; }
  EventBus& bus() { return *bus_; }
  PanelManager& panels() { return *panels_; }
  Resources& resources() { return *resources_; }
  Random& random() { return *random_; }
  SaveStore& saves() { return *saves_; }
  ModelRegistry& models() { return *models_; }
  MusicSource& music() { return *music_; }
  Input& input() { return *input_; }
  const EngineConfig& config() const { return config_; }

  // Optional sound effect player; null when the front end has no audio.
  void SetAudioDevice(AudioDevice* device);
  AudioDevice* audioDevice() const { return audio_; }

  // One frame of dt seconds (see Node.h for the order). Rendering is the front end's.
  void Frame(float dt);
  // Destroys what is marked now (the end-of-frame step on its own; tests use it).
  void FlushDestroyed();

  double time() const { return time_; }
  float deltaTime() const { return dt_; }
  uint64_t frameCount() const { return frame_; }

  // Paused: frames still take input and render, but time, tweens, routines and updates stand.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // Holds everything but the subtree of `awake` (a full-screen overlay, such as an ad's video):
  // outside it, components neither start nor update, routines wait (their waits grow with the
  // held time), tweens stand, taps reach nothing and the sound device is paused, as if the game
  // were paused; the overlay runs on. Null releases the hold and the game goes on where it stood.
  // With `silence` false the sound plays on (a pause dialog whose switches answer aloud).
  void HoldAllBut(Node* awake, bool silence = true);
  bool holding() const { return holding_; }
  // No hold ever reaches this node's subtree: what keeps its own time apart from the game (the
  // ad network's timers run on under the video that holds the game). For the node's life.
  void KeepAwake(Node* n);
  // True while a hold keeps `n` still (it lies outside the awake subtree).
  bool Held(const Node* n) const;

  // True while a frame runs: presses made then come from the frame's own input (a tap, a key
  // handled in Update), not from outside it.
  bool inFrame() const { return inFrame_; }

  void RequestQuit() { quit_ = true; }
  // Asked for by the game, or by a stop signal (StopSignal.h).
  bool quitRequested() const;

  // Internal: component bookkeeping and destruction marks.
  void TrackComponent(Component* c);
  void UntrackComponent(Component* c);
  void MarkForDestroy(Node* n);

 private:
  void StartAndUpdate(float dt);
  // Marks the awake node and the kept ones (Node::SetAwakeMark), so Held reads one flag.
  void MarkAwake();
  void DestroyPass();
  static int CallOnDestroy(Node* n);

  EngineConfig config_;
  std::unique_ptr<Node> root_;
  Node* uiRoot_ = nullptr;
  Node* persistent_ = nullptr;
  std::unique_ptr<TweenEngine> tweens_;
  std::unique_ptr<Scheduler> routines_;
  std::unique_ptr<EventBus> bus_;
  std::unique_ptr<PanelManager> panels_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<SaveStore> saves_;
  std::unique_ptr<ModelRegistry> models_;
  std::unique_ptr<MusicSource> music_;
  std::unique_ptr<Input> input_;
  AudioDevice* audio_ = nullptr;
  // Every component that may update, beside its node (fixed for its life) and whether it has
  // started: the update loop passes over those still waiting without looking at them.
  struct Tracked {
    Component* component = nullptr;
    Node* node = nullptr;
    bool started = false;
  };
  std::vector<Tracked> components_;
  std::vector<Component*> unstarted_;  // waiting for their first active frame
  std::vector<Component*> waiting_;    // this frame's turn of them (kept: a frame allocates nothing)
  size_t deadComponents_ = 0;
  std::vector<NodeRef> pendingDestroy_;
  // The destruction pass's lists, kept between frames for their storage (empty in between).
  std::vector<NodeRef> spareBatch_, spareRoots_;
  std::vector<std::unique_ptr<Node>> spareGraveyard_;
  double time_ = 0;
  float dt_ = 0;
  uint64_t frame_ = 0;
  bool paused_ = false;
  bool holding_ = false;
  bool holdSilences_ = true;
  NodeRef awake_;
  std::vector<NodeRef> keptAwake_;
  bool quit_ = false;
  bool inFrame_ = false;
};

}  // namespace tr
