/*
 * Plays the game unattended by pressing its buttons and gathers figures on how the attempts went.
 * The caller runs BeforeFrame, then one engine frame, then AfterFrame: the first answers an open
 * panel or picks a piece, the second observes the outcome and counts. A successful press starts a
 * cooldown, so the next decision waits for the game to move on. What the bot has already asked for
 * (props, a video) is remembered between frames and cleared for a new game or prop panel.
 */
#include "app/Bot.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/GameApp.h"
#include "board/Piece.h"
#include "core/PropTable.h"
#include "core/RemoveGameManager.h"
#include "data/GameLevels.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/SaveStore.h"
#include "platform/UI.h"
#include "screens/RemoveGamePanel.h"

namespace tr {

Bot::Bot(Engine& engine, int games, int actionFrames, bool checkInvariants)
    : engine_(engine), games_(games), actionFrames_(std::max(1, actionFrames)), checkInvariants_(kInvariantsBuilt && checkInvariants) {
  // A static flag, so it holds for every game in the process, not only for this bot.
  RemoveGameManager::KeepsGames = false;
}

// False when the panel is not open or the button cannot be pressed. The cooldown starts only on
// success, so a failed press can be tried again on the next frame.
bool Bot::Press(std::string_view panel, std::string_view name) {
  UIPanel* p = engine_.panels().Find(panel);
  if (!p) return false;
  Node* n = p->node()->FindDeep(name);
  auto* b = n ? n->GetComponent<Button>() : nullptr;
  if (!PressButton(b)) return false;
  cooldown_ = actionFrames_;
  return true;
}

namespace {
struct Candidate {
  Node* node;
  const PieceItem* item;  // held by the game's lists while the bot decides
};

// How many of each picture (a board has a few kinds: a short list, no map).
class PictureCounts {
 public:
  void Add(int32_t picture) {
    for (auto& [p, n] : counts_)
      if (p == picture) {
        ++n;
        return;
      }
    counts_.emplace_back(picture, 1);
  }
  int Of(int32_t picture) const {
    for (const auto& [p, n] : counts_)
      if (p == picture) return n;
    return 0;
  }

 private:
  std::vector<std::pair<int32_t, int>> counts_;
};

// Record -> node of the free pieces of an area, in one pass over its children.
void AddFreePieces(Node* area, std::vector<Candidate>& out) {
  if (!area) return;
  for (auto& c : area->children())
    if (auto* p = c->GetComponent<Piece>(); p && p->PieceItem && p->PieceItem->CanMove && p->PieceItem->CanOnClick &&
                                          p->Piece_Button && p->Piece_Button->enabled)
      out.push_back({c.get(), p->PieceItem.get()});
}
}  // namespace

bool Bot::UseProps(size_t barSize, bool hasTriple) {
  auto* gm = RemoveGameManager::Instance();
  auto* panel = engine_.panels().Get<RemoveGamePanel>();
  if (!panel) return false;
  if (!panel->GetProp) {
    // Earn the props once per game, when the bar starts to fill.
    if (!triedEarning_ && barSize >= 3) {
      // Set before the press, so a failed try is not repeated in this game.
      triedEarning_ = true;
      return Press("RemoveGamePanel", "RemoveProp");
    }
    return false;
  }
  // The bot's own choice of when; whether a prop may be used is its row's rule.
  auto use = [&](RemoveGameProp prop, size_t fromBarSize) {
    const PropRule* rule = FindPropRule(prop);
    return rule && !hasTriple && barSize >= fromBarSize && MayUseProp(*rule, *gm, panel->GetProp) &&
           Press("RemoveGamePanel", rule->button);
  };
  // With four in the bar only the shuffle can be used; from five on the remove prop is tried
  // first, and the shuffle only if that one was not pressed.
  return use(RemoveGameProp::RemoveProp, 5) || use(RemoveGameProp::ShuffleProp, 4);
}

bool Bot::PlayPuzzle() {
  auto* gm = RemoveGameManager::Instance();
  std::vector<Candidate> free;
  AddFreePieces(gm->MainArea.get(), free);
  AddFreePieces(gm->HardArea.get(), free);
  for (size_t i = 0; i < gm->PropRemoveItemList.size() && i < gm->PropRemoveObjList.size(); ++i)
    if (gm->PropRemoveItemList[i]->CanOnClick)
      if (Node* n = gm->PropRemoveObjList[i].get()) free.push_back({n, gm->PropRemoveItemList[i].get()});
  if (free.empty()) return false;
  PictureCounts inBar, supply;
  for (auto& r : gm->RemoveItemList) inBar.Add(r->Image_Type);
  for (auto& c : free) supply.Add(c.item->Image_Type);
  const size_t bar = gm->RemoveItemList.size();
  const Candidate* best = nullptr;
  double bestScore = -1e9;
  for (auto& c : free) {
    int pic = c.item->Image_Type;
    // `more` leaves out the candidate itself: with three free pieces of a picture and none in the
    // bar, have is 0 and more is 2, which scores 400.
    int have = inBar.Of(pic), more = supply.Of(pic) - 1;
    double score;
    if (have >= 2) score = 1000;                       // completes a triple
    else if (have == 1) score = more >= 1 ? 600 : 300; // a pair, maybe a triple next
    else score = more >= 2 ? 400 : more == 1 ? 150 : 50;
    // Adds up have, this piece, the pieces still needed that are not free, and the bar. With five
    // in the bar, have 0 and more 0 give 0 + 1 + 2 + 5 = 8, over 7, so 50 becomes -450; with more
    // 1 the sum is 7 and the 150 stays. A completed triple is exempt.
    if (have + 1 + std::max(0, 2 - have - more) + static_cast<int>(bar) > 7 && have < 2) score -= 500;
    score += c.item->z * 0.5 + (c.item->PieceType == PieceType::Level_2_Normal ? 0 : 2);  // dig into the pile
    if (score > bestScore) bestScore = score, best = &c;
  }
  // Only a completed triple starts from 1000. The test needs the depth bonus to stay small: a pair
  // at 600 would reach it at z 796 (398 + 2).
  bool hasTriple = bestScore >= 1000;
  if (UseProps(bar, hasTriple)) return true;
  auto* piece = best->node->GetComponent<Piece>();
  if (!PressButton(piece ? piece->Piece_Button : nullptr)) return false;
  cooldown_ = actionFrames_;
  return true;
}

void Bot::BeforeFrame() {
  if (done()) return;
  // With actionFrames_ 3, a press on frame 10 skips frames 11 to 13, and the next decision falls
  // on frame 14.
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  // The first open panel in this order gets the frame, and the checks after it wait; each branch
  // returns, so at most one button is pressed per frame.
  auto& panels = engine_.panels();
  if (panels.Find("RewardedVideoPanel")) return;  // watch to the end
  if (panels.Find("HintPanel")) {
    Press("HintPanel", "OK_Button");
    return;
  }
  if (panels.Find("GetPropPanel")) {
    // Still open after "Watch video": no video is ready ("No video ready yet"). A player would
    // not wait there for ever, and neither does the bot: "No thanks", and on without the props.
    if (!askedForVideo_) askedForVideo_ = Press("GetPropPanel", "GetProp_Button");
    else Press("GetPropPanel", "NO_Button");
    return;
  }
  // Reached only when no video, hint or prop panel is open, so the flag lasts through the video
  // and the next prop panel starts afresh.
  askedForVideo_ = false;
  if (panels.Find("RemoveGameSettingPanel")) {
    Press("RemoveGameSettingPanel", "Close_Button");
    return;
  }
  bool win = panels.Find("RemoveGameWinPanel") != nullptr;
  // AfterFrame counts a result as soon as its panel is up, so attempts is already 4, 9 or 14 after
  // the fourth, ninth or fourteenth attempt.
  if (win || panels.Find("RemoveGameOverPanel")) {
    // Every fifth attempt goes back through the main screen.
    if (stats_.attempts % 5 == 4) Press(win ? "RemoveGameWinPanel" : "RemoveGameOverPanel", "ReturnMain_Button");
    else Press(win ? "RemoveGameWinPanel" : "RemoveGameOverPanel", "Restart_Button");
    attemptStart_ = engine_.time();
    triedEarning_ = false;
    return;
  }
  if (panels.Find("RemoveGameMainPanel")) {
    if (Press("RemoveGameMainPanel", "Start_Button")) {
      attemptStart_ = engine_.time();
      triedEarning_ = false;
    }
    return;
  }
  if (!RemoveGameManager::Exists() || !panels.Find("RemoveGamePanel")) return;
  if (RemoveGameManager::Instance()->RemoveGamePetState == tr::RemoveGamePetState::Common) PlayPuzzle();
}

void Bot::AfterFrame() {
  if (checkInvariants_) {
    auto bad = invariants_.Check();
    stats_.invariantFailures += static_cast<long>(bad.size());
    for (auto& b : bad)
      if (stats_.firstFailures.size() < 10)
        stats_.firstFailures.push_back("frame " + std::to_string(engine_.frameCount()) + ": " + b);
  }
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  auto phase = gm->RemoveGamePetState;
  // Fires only on the change into battle. Entered on frame 100, the pets are counted at frame 140;
  // -1 means no sample is waiting.
  if (phase == tr::RemoveGamePetState::Battle && lastPhase_ != tr::RemoveGamePetState::Battle) sampleAt_ = static_cast<long>(engine_.frameCount()) + 40;
  if (sampleAt_ >= 0 && static_cast<long>(engine_.frameCount()) >= sampleAt_) {
    ++stats_.battles;
    stats_.petsAtBattleStart += static_cast<long>(gm->PetItemList.size());
    sampleAt_ = -1;
  }
  if (gm->boardGeneration() != lastGeneration_) {
    // A level beaten that leads on; the props carry over into the next.
    if (gm->GameLevel == lastLevel_ + 1 && !GameLevels::StartsGame(gm->GameLevel)) ++stats_.level1Wins;
    if (GameLevels::StartsGame(gm->GameLevel)) triedEarning_ = false;
    lastLevel_ = gm->GameLevel;
    lastGeneration_ = gm->boardGeneration();
  }
  lastPhase_ = phase;
  auto& panels = engine_.panels();
  bool result = panels.Find("RemoveGameWinPanel") || panels.Find("RemoveGameOverPanel");
  // The result panel can stay up for many frames; `resultSeen_` makes it count once, until a frame
  // without one re-arms it.
  if (result && !resultSeen_) {
    ++stats_.attempts;
    if (panels.Find("RemoveGameWinPanel")) ++stats_.level2Wins;
    if (attemptStart_ >= 0) stats_.simulatedSeconds += engine_.time() - attemptStart_;
  }
  resultSeen_ = result;
}

std::string Bot::Summary(double realSeconds) const {
  std::ostringstream out;
  char buf[256];
  double meanPets = stats_.battles ? static_cast<double>(stats_.petsAtBattleStart) / static_cast<double>(stats_.battles) : 0;
  double meanLen = stats_.attempts ? stats_.simulatedSeconds / stats_.attempts : 0;
  std::snprintf(buf, sizeof buf,
                "attempts %d | level-1 wins %d | level-2 wins %d | mean pets at battle start %.2f | mean attempt %.1f s simulated | "
                "%.1f attempts/s real | invariant failures %ld",
                stats_.attempts, stats_.level1Wins, stats_.level2Wins, meanPets, meanLen,
                realSeconds > 0 ? stats_.attempts / realSeconds : 0.0, stats_.invariantFailures);
  out << buf;
  for (auto& f : stats_.firstFailures) out << "\n  " << f;
  return out.str();
}

int RunBotHeadless(Engine& engine, int games, const std::function<void()>& beforeFrame) {
  engine.saves().SetDurable(false);
  BootGame(engine);
  Bot bot(engine, games);
  auto t0 = std::chrono::steady_clock::now();
  // A bound on simulated time, so a stuck game ends the run instead of hanging it.
  const uint64_t maxFrames = static_cast<uint64_t>(games) * 60ull * 60ull * 20ull;
  // The bound is twenty simulated minutes per game: 72,000 frames at 60 a second, so 720,000 for
  // ten games. A quit request ends the loop too and, with games left to play, returns 1 below.
  while (!bot.done() && !engine.quitRequested() && engine.frameCount() < maxFrames) {
    bot.BeforeFrame();
    if (beforeFrame) beforeFrame();
    engine.Frame(1.0f / 60.0f);
    bot.AfterFrame();
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << bot.Summary(secs) << std::endl;
  if (!bot.done()) {
    std::cerr << "bot: stopped after " << engine.frameCount() << " frames without finishing" << std::endl;
    return 1;
  }
  return bot.stats().invariantFailures ? 1 : 0;
}

}  // namespace tr
