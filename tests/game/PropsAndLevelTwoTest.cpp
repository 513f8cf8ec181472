// The props and the level-2 deal, through the real game.
#include <cmath>
#include <map>

#include "GameFixture.h"
#include "board/Piece.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Random.h"
#include "screens/RemoveGamePanel.h"

namespace tr::test {
namespace {

class PropsTest : public GameTest {
 protected:
  void Earn() { engine().bus().Send(RemoveGameGetProp{}); }
  // Picks free board pieces after giving them these pictures, one by one.
  void PickPictures(const std::vector<int>& pictures) {
    for (int picture : pictures) {
      auto& list = gm()->PieceItemList;
      bool done = false;
      for (size_t i = 0; i < list.size() && !done; ++i)
        if (list[i]->CanMove && list[i]->CanOnClick) {
          list[i]->Image_Type = picture;
          TapTile(list[i]);
          done = true;
        }
      ASSERT_TRUE(done);
    }
  }
  std::vector<int> Slots() { return State()["slots"].get<std::vector<int>>(); }
  float HeldX(size_t i) { return gm()->PropRemoveObjList[i].get()->rect.anchoredPosition.x; }
  void StartLevelTwo() {
    gm()->ClearData();
    engine().bus().Send(RemoveGameStartGame{2});
    Run("frames 1");
  }
};

TEST_F(PropsTest, RemoveAndShuffleAskForTheVideoUntilEarned) {
  StartGame();
  PickPictures({1});
  Run("tap RemoveGamePanel/RemoveProp");
  auto s = State();
  EXPECT_NE(std::find(s["panels"].begin(), s["panels"].end(), "GetPropPanel"), s["panels"].end());
  EXPECT_EQ(s["slots"].size(), 1u) << "nothing else happens";
  EXPECT_TRUE(s["props"]["canUseRemoveProp"].get<bool>());
}

TEST_F(PropsTest, RemoveWithOnePieceAndWithFive) {
  StartGame();
  Earn();
  PickPictures({4});
  Run("wait 0.6\ntap RemoveGamePanel/RemoveProp\nwait 0.6");
  EXPECT_TRUE(Slots().empty());
  EXPECT_EQ(State()["held"], nlohmann::json::array({4}));
  EXPECT_FLOAT_EQ(HeldX(0), -77.f);
  EXPECT_FALSE(State()["props"]["canUseRemoveProp"].get<bool>());

  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  Earn();
  PickPictures({0, 0, 1, 2, 3});  // A A B C D
  Run("wait 0.6\ntap RemoveGamePanel/RemoveProp\nwait 0.6");
  EXPECT_EQ(State()["held"], nlohmann::json::array({0, 0, 1}));
  for (size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(HeldX(j), -77.f + 77.f * static_cast<float>(j));
  EXPECT_EQ(Slots(), (std::vector<int>{2, 3}));
  EXPECT_FLOAT_EQ(gm()->RemoveObjList[0].get()->rect.anchoredPosition.x, -231.f);
  EXPECT_FLOAT_EQ(gm()->RemoveObjList[1].get()->rect.anchoredPosition.x, -154.f);

  // The held B goes back next to nothing of its kind: slot 2; a second tap does nothing.
  TapAt(gm()->PropRemoveObjList[2].get());
  Run("wait 0.6");
  EXPECT_EQ(Slots(), (std::vector<int>{2, 3, 1}));
  EXPECT_FLOAT_EQ(HeldX(0), -77.f);
  EXPECT_FLOAT_EQ(HeldX(1), 0.f);
  TapAt(gm()->PropRemoveObjList[2].get());  // now in the bar
  EXPECT_EQ(Slots().size(), 3u);

  // Two held A and one more A complete a triple as usual.
  PickPictures({0});
  TapAt(gm()->PropRemoveObjList[0].get());
  TapAt(gm()->PropRemoveObjList[1].get());
  EXPECT_EQ(Slots(), (std::vector<int>{2, 3, 1}));
  Run("wait 0.6");
  EXPECT_EQ(gm()->PetItemList.size(), 1u);
}

// The removed pieces leave for the holding row from where they are: a piece still flying to the
// bar turns straight there, without a frame back on its way to the bar.
TEST_F(PropsTest, RemoveDuringAFlightGoesStraightToTheHoldingRow) {
  StartGame();
  Earn();
  PickPictures({4, 5});
  Run("frames 3");
  Node* flying = gm()->RemoveObjList[1].get();
  ASSERT_TRUE(flying);
  std::vector<Vec2> path{flying->WorldPosition()};
  Run("tap RemoveGamePanel/RemoveProp");
  for (int f = 0; f < 45; ++f) {
    Run("frames 1");
    path.push_back(flying->WorldPosition());
  }
  const Vec2 end = path.back();
  auto dist = [&](Vec2 p) { return std::hypot(p.x - end.x, p.y - end.y); };
  for (size_t i = 1; i < path.size(); ++i)
    EXPECT_LE(dist(path[i]), dist(path[i - 1]) + 0.01f) << "frame " << i << " moves away from the holding row";
  EXPECT_FLOAT_EQ(flying->rect.anchoredPosition.x, 0.f) << "second place of the holding row";
}

TEST_F(PropsTest, UndoSendsTheLatestPickStillInTheBarBackWhereItLay) {
  StartGame();
  auto& list = gm()->PieceItemList;
  // Remember the first free piece, pick it and one more.
  size_t first = 0;
  while (!list[first]->CanMove) ++first;
  auto record = list[first];
  Vec2 where{};
  for (auto& c : gm()->MainArea.get()->children())
    if (c->name != "" && c->GetComponent<Piece>() && c->GetComponent<Piece>()->PieceItem == record) where = c->rect.anchoredPosition;
  record->Image_Type = 5;
  TapTile(record);
  Run("wait 0.6");
  PickPictures({6});
  // Undo needs no video: its badge shows its one use from the start, like the others once earned.
  auto undoBadge = [&] { return engine().panels().Find("RemoveGamePanel")->node()->FindDeep("RevocationPropNum")->activeSelf(); };
  EXPECT_TRUE(undoBadge());
  // The latest pick (6) goes back.
  Run("tap RemoveGamePanel/RevocationProp\nwait 0.6");
  EXPECT_EQ(Slots(), (std::vector<int>{5}));
  EXPECT_FALSE(State()["props"]["canUseRevocationProp"].get<bool>());
  EXPECT_FALSE(undoBadge()) << "used up";
  ASSERT_EQ(list.size(), 17u);
  auto back = list.back();
  EXPECT_EQ(back->Image_Type, 6);
  EXPECT_TRUE(back->CanOnClick);
  EXPECT_TRUE(back->CanMove) << "nothing covers a layer-2 piece";
  // Only once per game.
  Run("tap RemoveGamePanel/RevocationProp\nwait 0.6");
  EXPECT_EQ(Slots(), (std::vector<int>{5}));
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  EXPECT_TRUE(undoBadge()) << "a new game offers it again";
  (void)where;
}

TEST_F(PropsTest, UndoReturnsAPieceToItsPlaceAndCoversWhatLiesBelow) {
  StartGame();
  // A layer-2 piece goes to the bar and its layer-1 piece is freed; undo covers it again.
  auto& list = gm()->PieceItemList;
  size_t top = 0;
  while (list[top]->z != 2) ++top;
  auto record = list[top];
  PieceItemPtr below;
  for (auto& r : list)
    if (r->z == 1 && r->x == record->x && r->y == record->y) below = r;
  Node* node = nullptr;
  for (auto& c : gm()->MainArea.get()->children())
    if (auto* p = c->GetComponent<Piece>(); p && p->PieceItem == record) node = c.get();
  ASSERT_TRUE(node && below);
  Vec2 home = node->rect.anchoredPosition;
  TapAt(node);
  Run("wait 0.6");
  EXPECT_TRUE(below->CanMove);
  Run("tap RemoveGamePanel/RevocationProp\nwait 0.6");
  EXPECT_FALSE(below->CanMove);
  EXPECT_EQ(node->parent(), gm()->MainArea.get());
  EXPECT_FLOAT_EQ(node->rect.anchoredPosition.x, home.x);
  EXPECT_FLOAT_EQ(node->rect.anchoredPosition.y, home.y);
  EXPECT_TRUE(Slots().empty());
}

// Undo puts the piece back into its layer's place in the draw order: over the pieces it lies on,
// under those that lie on it, on level 1 and in a level-2 pile where a piece of the same parity
// two layers up lies on it without covering it.
TEST_F(PropsTest, UndoneTileDrawsBetweenTheLayersBelowAndAboveIt) {
  // Of two board pieces whose squares overlap, the higher layer is drawn later.
  auto expectLayersInDrawOrder = [&] {
    auto& tiles = gm()->MainArea.get()->children();
    for (size_t i = 0; i < tiles.size(); ++i)
      for (size_t j = i + 1; j < tiles.size(); ++j) {
        auto a = tiles[i]->GetComponent<Piece>()->PieceItem, b = tiles[j]->GetComponent<Piece>()->PieceItem;
        Vec2 d = tiles[i]->rect.anchoredPosition - tiles[j]->rect.anchoredPosition;
        if (std::abs(d.x) < 77 && std::abs(d.y) < 77.5f) {
          EXPECT_LT(a->z, b->z) << "(" << a->x << "," << a->y << "," << a->z << ") draws over (" << b->x << "," << b->y << "," << b->z << ")";
        }
      }
  };
  StartGame();
  PieceItemPtr top;
  for (auto& r : gm()->PieceItemList)
    if (r->x == 0 && r->y == 0 && r->z == 2) top = r;
  ASSERT_TRUE(top);
  TapTile(top);
  ASSERT_EQ(Slots().size(), 1u);
  Run("wait 0.6\ntap RemoveGamePanel/RevocationProp\nwait 0.6");
  ASSERT_TRUE(Slots().empty());
  expectLayersInDrawOrder();

  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  gm()->ClearData();
  Run("frames 1");
  auto* panel = engine().panels().Get<RemoveGamePanel>();
  panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, 0, 0, 0);
  auto middle = panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, 0, 0, 1);
  panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, 0, 0, 3);
  engine().bus().Send(RemoveGameRefreshPieceItem{});
  Run("frames 1");
  ASSERT_TRUE(middle->CanMove) << "the piece two layers up has the same parity";
  // It is free but hidden under that piece, so no tap of a player reaches it: pressed directly.
  auto at = std::find(gm()->PieceItemList.begin(), gm()->PieceItemList.end(), middle) - gm()->PieceItemList.begin();
  Run("tap-piece board " + std::to_string(at));
  ASSERT_EQ(Slots().size(), 1u);
  Run("wait 0.6\ntap RemoveGamePanel/RevocationProp\nwait 0.6");
  ASSERT_TRUE(Slots().empty());
  expectLayersInDrawOrder();
}

TEST_F(PropsTest, NoPropActsWithAnEmptyBarExceptShuffleAndNoneInTheBattle) {
  StartGame();
  Earn();
  Run("tap RemoveGamePanel/RemoveProp\ntap RemoveGamePanel/RevocationProp");
  auto s = State();
  EXPECT_TRUE(s["props"]["canUseRemoveProp"].get<bool>());
  EXPECT_TRUE(s["props"]["canUseRevocationProp"].get<bool>());
  std::map<int, int> before;
  for (auto& p : s["board"]) ++before[p["image"].get<int>()];
  Run("tap RemoveGamePanel/ShuffleProp\nwait 0.6");
  s = State();
  EXPECT_FALSE(s["props"]["canUseShuffleProp"].get<bool>());
  std::map<int, int> after;
  for (auto& p : s["board"]) ++after[p["image"].get<int>()];
  EXPECT_EQ(before, after);
  // After the battle starts, no prop acts.
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  Earn();
  PickPictures({3});
  Run("key k\ntap RemoveGamePanel/RemoveProp\ntap RemoveGamePanel/RevocationProp");
  s = State();
  EXPECT_TRUE(s["props"]["canUseRemoveProp"].get<bool>());
  EXPECT_TRUE(s["props"]["canUseRevocationProp"].get<bool>());
}

TEST_F(PropsTest, PropsComeBackAfterARestartButNotAtLevelTwo) {
  StartGame();
  Earn();
  PickPictures({2});
  Run("tap RemoveGamePanel/RemoveProp\ntap RemoveGamePanel/ShuffleProp");
  EXPECT_FALSE(State()["props"]["canUseRemoveProp"].get<bool>());
  StartLevelTwo();
  auto s = State();
  EXPECT_FALSE(s["props"]["canUseRemoveProp"].get<bool>());
  EXPECT_FALSE(s["props"]["canUseShuffleProp"].get<bool>());
  EXPECT_TRUE(s["props"]["panelGetProp"].get<bool>()) << "what was earned in level 1 stays";
  EXPECT_FALSE(s["props"]["getProp"].get<bool>());
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  s = State();
  EXPECT_TRUE(s["props"]["canUseRemoveProp"].get<bool>());
  EXPECT_TRUE(s["props"]["canUseShuffleProp"].get<bool>());
  EXPECT_FALSE(s["props"]["panelGetProp"].get<bool>());
}

TEST_F(PropsTest, ShuffleKeepsTheBoardAndTheStacksApart) {
  StartGame();
  StartLevelTwo();
  auto multiset = [](const nlohmann::json& list) {
    std::map<int, int> m;
    for (auto& p : list) ++m[p["image"].get<int>()];
    return m;
  };
  auto s = State();
  auto board = multiset(s["board"]), hard = multiset(s["hard"]);
  gm()->UseProp(RemoveGameProp::ShuffleProp);
  Run("wait 0.6");
  s = State();
  EXPECT_EQ(multiset(s["board"]), board);
  EXPECT_EQ(multiset(s["hard"]), hard);
}

// A tile on its way to the tray passes over the stacks and the board below: a tap on a free tile
// under it is that tile's, not the flying one's (which would swallow it).
TEST_F(PropsTest, AFlyingTileLetsATapThroughToTheFreeTileBelowIt) {
  engine().random().Seed(7);
  StartGame();
  StartLevelTwo();
  auto free = [&](const PieceItemPtr& r) { return r->CanMove && r->CanOnClick; };
  int crossings = 0;
  // Each free tile in turn flies; whenever it lies over another free tile, that one is tapped.
  for (int round = 0; round < 12 && crossings < 3; ++round) {
    std::vector<PieceItemPtr> candidates;
    for (auto* list : {&gm()->HardItemList, &gm()->PieceItemList})
      for (auto& r : *list)
        if (free(r)) candidates.push_back(r);
    ASSERT_FALSE(candidates.empty());
    PieceItemPtr flying = candidates[static_cast<size_t>(round) % candidates.size()];
    NodeRef flyingNode = TileOf(flying);  // gone once its triple has landed
    TapTile(flying);
    for (int frame = 0; frame < 30 && flyingNode && !flyingNode->IsDestroyPending(); ++frame) {
      PieceItemPtr below;
      for (auto* list : {&gm()->HardItemList, &gm()->PieceItemList})
        for (auto& r : *list)
          if (free(r) && r != flying) {
            Node* n = TileOf(r);
            Vec2 d = n->WorldPosition() - flyingNode->WorldPosition();
            if (std::abs(d.x) < 20 && std::abs(d.y) < 20) below = r;
          }
      if (below) {
        ++crossings;
        TapTile(below);
        EXPECT_FALSE(below->CanOnClick) << "the tap under the flying tile was taken";
        break;
      }
      Run("frames 1");
    }
    Run("wait 0.6");
    if (State()["panels"].dump().find("RemoveGameOverPanel") != std::string::npos) break;
  }
  EXPECT_GT(crossings, 0) << "no flight crossed a free tile: the case was not tried";
}

// The level-2 cover test, one higher piece at a time: a piece is covered by a piece of a higher
// layer of the other parity on one of the four cells half a pitch away (left and down of an even
// layer's cell, right and up of an odd one's), never by one of the same parity or a lower one.
TEST_F(PropsTest, LevelTwoPieceIsCoveredOnlyByTheFourCellsOfAHigherLayerOfTheOtherParity) {
  StartGame();
  auto* panel = engine().panels().Get<RemoveGamePanel>();
  ASSERT_TRUE(panel);
  struct Case {
    int z;           // of the piece at (0, 0)
    int ox, oy, oz;  // the other piece
    bool covered;
  };
  const Case cases[] = {
      {2, 0, 0, 3, true},   {2, -1, 0, 3, true},  {2, 0, -1, 3, true},  {2, -1, -1, 3, true},
      {2, 1, 0, 3, false},  {2, 0, 1, 3, false},  {2, -2, 0, 3, false}, {2, -1, 1, 3, false},
      {2, 0, 0, 5, true},   {2, 0, 0, 4, false},  {2, 0, 0, 1, false},  {3, 0, 0, 4, true},
      {3, 1, 0, 4, true},   {3, 0, 1, 4, true},   {3, 1, 1, 4, true},   {3, -1, 0, 4, false},
      {3, 0, -1, 4, false}, {3, 1, -1, 4, false}, {3, 0, 0, 5, false},  {3, 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("piece z " + std::to_string(c.z) + ", other at (" + std::to_string(c.ox) + ", " + std::to_string(c.oy) + ", " +
                 std::to_string(c.oz) + ")");
    gm()->ClearData();
    Run("frames 1");
    auto piece = panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, 0, 0, c.z);
    auto other = panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, c.ox, c.oy, c.oz);
    engine().bus().Send(RemoveGameRefreshPieceItem{});
    EXPECT_EQ(piece->CanMove, !c.covered);
    if (c.oz > c.z) {
      EXPECT_TRUE(other->CanMove) << "nothing lies over the other";
    }
  }
}

TEST_F(PropsTest, LevelTwoDealHoldsItsInvariantsOverManySeeds) {
  StartGame();
  int refreshes = 0;
  Node* probe = engine().persistent()->CreateChild("Probe");
  engine().bus().Subscribe<RemoveGameRefreshPieceItem>(probe, [&](const RemoveGameRefreshPieceItem&) { ++refreshes; });
  size_t smallest = 1000, largest = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    engine().random().Seed(seed);
    refreshes = 0;
    StartLevelTwo();
    auto s = State();
    auto& board = s["board"];
    smallest = std::min(smallest, board.size());
    largest = std::max(largest, board.size());
    EXPECT_EQ(refreshes, 3) << "seed " << seed;
    EXPECT_EQ(board.size() % 3, 0u) << "seed " << seed;
    EXPECT_LE(board.size(), 330u);
    int layer0 = 0;
    std::map<int, int> pictures;
    for (auto& p : board) {
      int x = p["x"], y = p["y"], z = p["z"];
      layer0 += z == 0;
      if (z == 1 || z == 3) {
        EXPECT_FALSE(x == 0 && (y == 0 || y == 1)) << "seed " << seed;
      }
      EXPECT_LT(p["image"].get<int>(), 16);
      ++pictures[p["image"].get<int>()];
    }
    EXPECT_EQ(layer0, 6);
    ASSERT_EQ(s["hard"].size(), 24u);
    for (auto& p : s["hard"]) {
      ++pictures[p["image"].get<int>()];
      EXPECT_EQ(p["canMove"].get<bool>(), p["z"] == 11) << "seed " << seed;
    }
    for (auto& [picture, n] : pictures) EXPECT_EQ(n % 3, 0) << "seed " << seed << " picture " << picture;
    auto* panel = engine().panels().Get<RemoveGamePanel>();
    EXPECT_TRUE(panel->typeList.empty() && panel->typeList2.empty() && panel->typeList3.empty()) << "pools used up";
  }
  EXPECT_LT(smallest, largest);
}

}  // namespace
}  // namespace tr::test
