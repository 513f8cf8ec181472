#include "platform/Engine.h"

#include <cassert>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/EventBus.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/SaveStore.h"
#include "platform/StopSignal.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr {

namespace {
Engine* gCurrent = nullptr;

Node* Stretch(Node* n) {
  n->rect.anchorMin = {0, 0};
  n->rect.anchorMax = {1, 1};
  n->rect.sizeDelta = {0, 0};
  return n;
}
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      tweens_(std::make_unique<TweenEngine>()),
      routines_(std::make_unique<Scheduler>()),
      bus_(std::make_unique<EventBus>()),
      resources_(std::make_unique<Resources>(config_.assetDir)),
      random_(std::make_unique<Random>(config_.seed)),
      saves_(std::make_unique<SaveStore>(config_.saveDir)),
      models_(std::make_unique<ModelRegistry>()),
      music_(std::make_unique<MusicSource>()),
      input_(std::make_unique<Input>()) {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  RegisterBuiltinComponents();
  root_ = std::make_unique<Node>("Canvas");
  root_->rect.sizeDelta = {kCanvasWidth, kCanvasHeight};
  persistent_ = Stretch(root_->CreateChild("Persistent"));
  uiRoot_ = Stretch(root_->CreateChild("UIRoot"));
  panels_ = std::make_unique<PanelManager>(uiRoot_);
}

Engine::~Engine() {
  // Game code may still run in OnDestroy of what is left; it sees a live engine until the end.
  models_->Clear();
  routines_->Clear();
  tweens_->Clear();
  bus_->Clear();
  root_.reset();
  panels_.reset();
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine");
  return *gCurrent;
}

Engine* Engine::TryCurrent() { return gCurrent; }

bool Engine::quitRequested() const { return quit_ || StopSignalCaught() != 0; }

void Engine::SetAudioDevice(AudioDevice* device) {
  audio_ = device;
  music_->SetDevice(device);
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (audio_) audio_->SetPaused(paused_ || (holding_ && holdSilences_));
}

void Engine::HoldAllBut(Node* awake, bool silence) {
  const bool hold = awake != nullptr;
  if (Node* was = awake_.get()) was->SetAwakeMark(false);
  awake_ = awake;
  MarkAwake();
  const bool wasSilent = holding_ && holdSilences_;
  holding_ = hold;
  holdSilences_ = silence;
  if (audio_ && wasSilent != (holding_ && holdSilences_)) audio_->SetPaused(paused_ || (holding_ && holdSilences_));
}

void Engine::KeepAwake(Node* n) {
  std::erase_if(keptAwake_, [](const NodeRef& r) { return !r; });
  if (n) keptAwake_.emplace_back(n);
  MarkAwake();
}

void Engine::MarkAwake() {
  for (const NodeRef& kept : keptAwake_)
    if (Node* n = kept.get()) n->SetAwakeMark(true);
  if (Node* n = awake_.get()) n->SetAwakeMark(true);
}

bool Engine::Held(const Node* n) const { return holding_ && (!n || !n->AwakeInHierarchy()); }

void Engine::TrackComponent(Component* c) {
  c->trackIndex_ = components_.size();
  components_.push_back({c, c->node_, false});
  unstarted_.push_back(c);
}

void Engine::UntrackComponent(Component* c) {
  if (!c->started_) std::erase(unstarted_, c);
  if (c->trackIndex_ < components_.size() && components_[c->trackIndex_].component == c) {
    components_[c->trackIndex_] = {};
    ++deadComponents_;
  }
  c->trackIndex_ = SIZE_MAX;
}

void Engine::MarkForDestroy(Node* n) { pendingDestroy_.emplace_back(n); }

void Engine::Frame(float dt) {
  if (paused_) {
    input_->ClearFrame();
    return;
  }
  ++frame_;
  dt_ = dt;
  time_ += static_cast<double>(dt);
  // 1. input
  inFrame_ = true;
  auto taps = input_->taps;
  for (Vec2 p : taps) {
    Button* b = ButtonAt(root_.get(), p);
    if (!b) b = NearestButtonAt(root_.get(), p);  // a disabled one refuses the tap
    if (!b || !Held(b->node())) PressButton(b);
  }
  // 2-3. Start, Update
  StartAndUpdate(dt);
  // 4. routines, 5. tweens
  if (holding_) {
    auto held = [this](const Node* n) { return Held(n); };
    routines_->Update(dt, held);
    tweens_->Update(dt, held);
  } else {
    routines_->Update();
    tweens_->Update(dt);
  }
  // 6. end-of-frame destruction
  DestroyPass();
  input_->ClearFrame();
  inFrame_ = false;
}

void Engine::StartAndUpdate(float dt) {
  // Components made from here on start next frame. (Components are deleted only at the end of
  // the frame, so the pointers stay valid through both loops.)
  auto waits = [this](const Component* c) {
    return !c->enabled || !c->node_->ActiveInHierarchy() || (holding_ && Held(c->node_));
  };
  // Most frames none of them starts: those before the first that does stay where they are.
  size_t first = 0;
  while (first < unstarted_.size() && waits(unstarted_[first])) ++first;
  if (first < unstarted_.size()) {
    waiting_.assign(unstarted_.begin() + static_cast<long>(first), unstarted_.end());
    unstarted_.resize(first);
    for (Component* c : waiting_) {
      if (waits(c)) {
        unstarted_.push_back(c);
        continue;
      }
      c->started_ = true;
      if (c->trackIndex_ < components_.size()) components_[c->trackIndex_].started = true;
      c->Start();
    }
  }
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    const auto [c, node, started] = components_[i];
    if (!started || c->noUpdate_ || !c->enabled || !node->ActiveInHierarchy() || (holding_ && Held(node))) continue;
    c->Update(dt);
    if (c->noUpdate_) {
      // Nothing to do a frame (most components): out of the list, which keeps the others' order.
      components_[i] = {};
      c->trackIndex_ = SIZE_MAX;
      ++deadComponents_;
    }
  }
  // Compacted once a quarter is gone: the loop above walks every slot, every frame.
  if (deadComponents_ > 32 && deadComponents_ * 4 > components_.size()) {
    std::erase_if(components_, [](const Tracked& t) { return !t.component; });
    for (size_t i = 0; i < components_.size(); ++i) components_[i].component->trackIndex_ = i;
    deadComponents_ = 0;
  }
}

// OnDestroy on every component of the subtree not yet told, children first. Returns the count.
int Engine::CallOnDestroy(Node* n) {
  int calls = 0;
  // Children may be added by the calls themselves; index loop over the live vector.
  for (size_t i = 0; i < n->ChildCount(); ++i) calls += CallOnDestroy(n->GetChild(i));
  for (size_t i = 0; i < n->components().size(); ++i) {
    Component* c = n->components()[i].get();
    if (c->destroyCalled_) continue;
    c->destroyCalled_ = true;
    ++calls;
    c->OnDestroy();
  }
  return calls;
}

void Engine::DestroyPass() {
  if (pendingDestroy_.empty()) return;
  // The lists take the storage of the last pass (a pass started inside this one makes its own).
  std::vector<NodeRef> batch = std::move(spareBatch_), roots = std::move(spareRoots_);
  std::vector<std::unique_ptr<Node>> graveyard = std::move(spareGraveyard_);
  while (!pendingDestroy_.empty()) {
    batch.clear();
    batch.swap(pendingDestroy_);
    roots.clear();
    for (auto& r : batch)
      if (Node* n = r.get(); n && n->parent_) roots.push_back(r);
    for (auto& r : roots)
      if (Node* n = r.get()) CallOnDestroy(n);
    for (auto& r : roots) {
      Node* n = r.get();
      if (!n || !n->parent_) continue;
      auto& sib = n->parent_->children_;
      for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == n) {
          graveyard.push_back(std::move(sib[i]));
          sib.erase(sib.begin() + static_cast<long>(i));
          ++n->parent_->childrenVersion_;
          break;
        }
      n->parent_ = nullptr;
      n->ForgetTree();
    }
    // Nodes made inside a dying subtree during OnDestroy get their call too.
    for (int guard = 0; guard < 8; ++guard) {
      int calls = 0;
      for (auto& g : graveyard) calls += CallOnDestroy(g.get());
      if (!calls) break;
    }
    graveyard.clear();
  }
  batch.clear();
  roots.clear();
  spareBatch_ = std::move(batch);
  spareRoots_ = std::move(roots);
  spareGraveyard_ = std::move(graveyard);
}

void Engine::FlushDestroyed() { DestroyPass(); }

}  // namespace tr
