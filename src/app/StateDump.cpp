/*
 * Builds a JSON picture of the running game and presses single pieces on a script's behalf.
 * AddGameCommands hooks both into the runner: AddGameState fills the state object, and TapPiece
 * finds a piece's node through FindPieceNode and presses its button. The two meet in the board and
 * hard lists, whose order in the state gives the INDEX that tap-piece takes. Such an index is good
 * only until the list changes, so a script should read the state again after a move.
 */
#include "app/StateDump.h"

#include "ads/AdManager.h"
#include "ads/AdType.h"
#include "ads/RewardedVideoPanel.h"
#include "battle/RemoveGamePet.h"
#include "board/Piece.h"
#include "core/PropTable.h"
#include "core/RemoveGameManager.h"
#include "data/LocalDataCodec.h"
#include "platform/Engine.h"
#include "platform/ScriptRunner.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGamePanel.h"

namespace tr {

namespace {
// Keeps the list's order, so an element's position here is its INDEX for tap-piece.
nlohmann::json Records(const std::vector<PieceItemPtr>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& r : list)
    out.push_back({{"x", r->x}, {"y", r->y}, {"z", r->z}, {"type", static_cast<int>(r->PieceType)},
                   {"image", r->Image_Type}, {"canMove", r->CanMove}, {"canOnClick", r->CanOnClick}});
  return out;
}
nlohmann::json Images(const std::vector<PieceItemPtr>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& r : list) out.push_back(r->Image_Type);
  return out;
}
// Walks depth first. An inactive node hides its whole subtree, while a disabled Text is left out
// but its children are still visited. The key holds only the panel and the node's own name, so of
// two texts with the same name in one panel the one visited later stays.
void CollectTexts(Node* n, const std::string& panel, nlohmann::json& out) {
  if (!n->activeSelf()) return;
  if (auto* t = n->GetComponent<Text>(); t && t->enabled) out[panel + "/" + n->name] = t->text;
  for (auto& c : n->children()) CollectTexts(c.get(), panel, out);
}
// Keeps three decimals: 12.34567 becomes 12346 / 1000 = 12.346.
float Round3(float v) { return std::round(v * 1000.f) / 1000.f; }

// Reports the first ad item only. Without a manager or an item the network fields are absent, yet
// "overlay" and "holding" are still written.
void AddAdState(nlohmann::json& s) {
  nlohmann::json ads = nlohmann::json::object();
  if (auto* manager = AdManager::TryInstance())
    if (AdItem* u = manager->adItems.empty() ? nullptr : manager->adItems.front().get())
      ads = {{"network", AdTypeName(u->itemType)},
             {"videoLoaded", u->videoLoaded},
             {"interstitialLoaded", u->interstitialLoaded},
             {"bannerLoaded", u->bannerLoaded},
             {"rewardInterstitialLoaded", u->rewardInterstitialLoaded},
             {"bannerReqFail", u->bannerReqFail},
             {"intiReqFail", u->intiReqFail},
             {"videoReqFail", u->videoReqFail},
             {"intiRewordFail", u->intiRewordFail},
             {"bannerIntervalRetry", u->bannerIntervalRetry},
             {"interstitialIntervalRetry", u->interstitialIntervalRetry},
             {"videoIntervalRetry", u->videoIntervalRetry}};
  // Must come after the block above, whose assignment replaces the whole object.
  ads["overlay"] = Engine::Current().panels().Find(RewardedVideoPanel::Name) != nullptr;
  // The game beneath an ad stands still (the stand-in's overlay or the browser network's ad).
  ads["holding"] = Engine::Current().holding();
  s["ads"] = ads;
}

// The node of a board or stack record: the piece view that shows it.
Node* NodeOf(Node* area, const PieceItemPtr& item) {
  if (!area) return nullptr;
  // Matched by the record itself, not by picture or place, so two pieces with the same picture are
  // told apart. Only direct children of the area are searched.
  for (auto& c : area->children())
    if (auto* p = c->GetComponent<Piece>(); p && p->PieceItem == item) return c.get();
  return nullptr;
}
}  // namespace

// The level's keys, from "phase" to "pets", appear only while a RemoveGameManager exists, and
// "save" only when there is GameData. Music, texts and ads are written either way, so a reader
// must allow for missing keys.
void AddGameState(nlohmann::json& s) {
  auto& engine = Engine::Current();
  if (RemoveGameManager::Exists()) {
    auto* gm = RemoveGameManager::Instance();
    s["phase"] = PhaseName(gm->RemoveGamePetState);
    s["gameLevel"] = gm->GameLevel;
    s["passLevel"] = gm->PassLevel;
    s["bossDie"] = gm->bossDie;
    s["board"] = Records(gm->PieceItemList);
    s["hard"] = Records(gm->HardItemList);
    s["slots"] = Images(gm->RemoveItemList);
    s["held"] = Images(gm->PropRemoveItemList);
    auto* panel = engine.panels().Get<RemoveGamePanel>();
    nlohmann::json props = {{"getProp", gm->GetProp}, {"panelGetProp", panel ? panel->GetProp : false}};
    nlohmann::json mayUse = nlohmann::json::object();
    for (const PropRule& rule : PropRules()) {
      // The rule holds a pointer to the manager's member, so a rule added to the table shows up
      // here without a change to this function.
      props[std::string(rule.flag)] = gm->*rule.unused;
      mayUse[std::string(rule.button)] = MayUseProp(rule, *gm, panel ? panel->GetProp : false);
    }
    props["mayUse"] = mayUse;
    s["props"] = props;
    // Stays an empty object when the boss node is gone, which tells that case from a boss with 0
    // hp.
    nlohmann::json boss = nlohmann::json::object();
    if (Node* b = gm->Boss.get()) {
      if (auto* unit = b->GetComponent<RemoveGamePet>()) {
        boss["hp"] = Round3(unit->Hp);
        boss["maxHp"] = Round3(unit->MaxHp);
        boss["level"] = unit->PetItem ? unit->PetItem->Level : 0;
      }
      auto* img = b->GetComponent<Image>();
      boss["visible"] = img && img->enabled && b->ActiveInHierarchy();
    }
    s["boss"] = boss;
    nlohmann::json pets = nlohmann::json::array();
    for (size_t i = 0; i < gm->PetItemList.size(); ++i) {
      nlohmann::json p = {{"image", gm->PetItemList[i]->Image_Type}, {"level", gm->PetItemList[i]->PetLevel}};
      // Records and nodes are paired by index, and the node may be missing. With three records and
      // two nodes, the third pet gets only its image and level.
      Node* n = i < gm->PetObjList.size() ? gm->PetObjList[i].get() : nullptr;
      if (n) {
        if (auto* unit = n->GetComponent<RemoveGamePet>()) p["hp"] = Round3(unit->Hp);
        p["x"] = Round3(n->rect.anchoredPosition.x);
        p["y"] = Round3(n->rect.anchoredPosition.y);
      }
      pets.push_back(p);
    }
    s["pets"] = pets;
  }
  if (GameData* data = GameManager::Data()) s["save"] = EncodeLocalData(data->LocalData);
  auto& music = engine.music();
  s["music"] = {{"clip", music.clip() ? music.clip()->name : ""}, {"volume", Round3(music.volume())}, {"playing", music.playing()}};
  nlohmann::json texts = nlohmann::json::object();
  for (auto* p : engine.panels().OpenPanels()) CollectTexts(p->node(), std::string(p->PanelName()), texts);
  s["texts"] = texts;
  AddAdState(s);
}

// Each null result comes with a message in *error, which is written unchecked and so must not be
// null.
Node* FindPieceNode(const std::vector<std::string>& args, std::string* error) {
  auto fail = [error](std::string why) -> Node* {
    *error = std::move(why);
    return nullptr;
  };
  if (args.size() != 2) return fail("tap-piece needs board|hard|held|slot INDEX");
  size_t index = 0;
  try {
    size_t used = 0;
    long v = std::stol(args[1], &used);
    // std::stol stops at the first character that is no digit: "3x" gives 3 with one of two
    // characters used, and is refused here. Text without a number, or one too large for a long,
    // throws by itself and ends in the same catch.
    if (used != args[1].size() || v < 0) throw std::invalid_argument("index");
    index = static_cast<size_t>(v);
  } catch (...) {
    return fail("tap-piece: bad index '" + args[1] + "'");
  }
  auto* gm = RemoveGameManager::Instance();
  Node* n = nullptr;
  const std::string& where = args[0];
  if (where == "board") {
    if (index >= gm->PieceItemList.size()) return fail("tap-piece: no board piece " + args[1]);
    // The board and hard lists hold records, so the view is searched for in the area; the held and
    // slot branches below take the node straight from a list of nodes.
    n = NodeOf(gm->MainArea.get(), gm->PieceItemList[index]);
  } else if (where == "hard") {
    if (index >= gm->HardItemList.size()) return fail("tap-piece: no hard piece " + args[1]);
    n = NodeOf(gm->HardArea.get(), gm->HardItemList[index]);
  } else if (where == "held") {
    if (index >= gm->PropRemoveObjList.size()) return fail("tap-piece: no held piece " + args[1]);
    n = gm->PropRemoveObjList[index].get();
  } else if (where == "slot") {
    if (index >= gm->RemoveObjList.size()) return fail("tap-piece: no slot piece " + args[1]);
    n = gm->RemoveObjList[index].get();
  } else {
    return fail("tap-piece: unknown place '" + where + "' (board, hard, held, slot)");
  }
  if (!n) return fail("tap-piece: the piece has no node");
  return n;
}

// Returns the error text, or an empty string once the piece's node was found. Empty does not prove
// that the press had an effect; the next state shows that.
std::string TapPiece(const std::vector<std::string>& args) {
  std::string error;
  Node* n = FindPieceNode(args, &error);
  if (!n) return error;
  auto* piece = n->GetComponent<Piece>();
  PressButton(piece ? piece->Piece_Button : nullptr);  // a covered piece's disabled button takes no tap
  return "";
}

void AddGameCommands(ScriptRunner& runner) {
  runner.AddCommand("tap-piece", TapPiece);
  runner.stateHook = AddGameState;
}

}  // namespace tr
