/*
 * Checks the pools that keep ready-made nodes for reuse. A pool builds its nodes from a layout
 * template and parks them, inactive, under PoolParent/<pool name> in the engine's persistent tree;
 * Get hands one out, and Recycle parks it again. Pools are reached through one shared instance
 * while their nodes live in the engine, so the two must be set up and taken down in the right
 * order. The tests follow nodes through this cycle and then try duplicate names, missing templates
 * and destroyed nodes.
 */
#include "DataTestSupport.h"
#include "data/Extensions.h"
#include "data/GameObjectPool.h"
#include "platform/Node.h"

namespace tr::test {
namespace {

class GameObjectPoolTest : public EngineTest {
 protected:
  void SetUp() override {
    fs::path dir = PrivateAssets();
    // The templates and the private folder must exist before the base SetUp, which starts the
    // engine on that folder.
    WriteFile(dir / "layouts/bullet.json", R"({"name": "Bullet", "children": [{"name": "Glow"}]})");
    WriteFile(dir / "layouts/Effect/Spark.json", R"({"name": "Spark"})");
    EngineTest::SetUp();
  }
  void TearDown() override {
    // Dropped while the engine still exists, as the pooled nodes hang in its tree; the shared
    // instance would otherwise carry the pools into the next test.
    GameObjectPool::Dispose();
    EngineTest::TearDown();
  }
  GameObjectPool& Pools() { return GameObjectPool::Instance(); }
  // The node under which a pool parks its spare nodes, or null if there is none.
  Node* Parked(const std::string& pool) { return engine_->persistent()->Find("PoolParent/" + pool); }
};

TEST_F(GameObjectPoolTest, FirstGetPoolMakesFiveParkedNodesAndLaterCallsShareThePool) {
  NodePool* pool = Pools().GetPool("bullets", "bullet", std::nullopt);
  ASSERT_NE(pool, nullptr);
  // The name alone identifies a pool: once it exists, another template and folder given with that
  // name are ignored.
  EXPECT_EQ(pool, Pools().GetPool("bullets", "somethingelse", std::string("Effect")));

  Node* home = Parked("bullets");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->parent(), Pools().PoolParent());
  EXPECT_EQ(Pools().PoolParent()->parent(), engine_->persistent());
  ASSERT_EQ(home->ChildCount(), 5u);
  for (auto& n : home->children()) {
    EXPECT_EQ(n->name, "Bullet");
    EXPECT_NE(n->Find("Glow"), nullptr) << "the whole template is built";
    EXPECT_FALSE(n->activeSelf());
  }
  EXPECT_EQ(pool->CachedCount(), 5u);
}

TEST_F(GameObjectPoolTest, ReturnedNodesAreHandedOutAgain) {
  NodePool* pool = Pools().CreatePool("bullets", "bullet", std::nullopt, 2);
  Node* home = Parked("bullets");
  Node* area = engine_->uiRoot()->CreateChild("BattleArea");

  std::vector<Node*> taken;
  // Takes three nodes from a pool of two, so the last has to be built on demand.
  for (int i = 0; i < 3; ++i) {
    Node* n = pool->Get();
    ASSERT_NE(n, nullptr);
    n->SetParent(area, false);
    n->SetActive(true);
    taken.push_back(n);
  }
  EXPECT_EQ(pool->CachedCount(), 0u);
  EXPECT_NE(taken[0], taken[1]);
  EXPECT_NE(taken[2], taken[0]) << "a third node is made when the two parked ones are out";

  pool->Recycle(taken[1]);
  pool->Recycle(taken[1]);  // twice: parked once
  EXPECT_EQ(pool->CachedCount(), 1u);
  EXPECT_EQ(taken[1]->parent(), home);
  EXPECT_FALSE(taken[1]->activeSelf());
  // The parked node is preferred to building a new one.
  EXPECT_EQ(pool->Get(), taken[1]);
  EXPECT_EQ(pool->CachedCount(), 0u);
}

TEST_F(GameObjectPoolTest, RecycleGameObjectsReturnsEveryChild) {
  // Starts with no nodes, so the four parked at the end can only be the returned ones.
  NodePool* pool = Pools().CreatePool("sparks", "Spark", std::string("Effect"), 0);
  Node* area = engine_->uiRoot()->CreateChild("EffectArea");
  std::vector<Node*> out;
  for (int i = 0; i < 4; ++i) {
    Node* n = pool->Get();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name, "Spark");
    n->SetParent(area, false);
    n->SetActive(true);
    out.push_back(n);
  }
  // Recycling moves each child out of the very list being walked; all four must come back, with
  // none skipped.
  Extensions::RecycleGameObjects(area, pool);
  EXPECT_EQ(area->ChildCount(), 0u);
  Node* home = Parked("sparks");
  ASSERT_EQ(home->ChildCount(), 4u);
  for (Node* n : out) {
    EXPECT_EQ(n->parent(), home);
    EXPECT_FALSE(n->activeSelf());
  }
  EXPECT_EQ(pool->CachedCount(), 4u);
}

TEST_F(GameObjectPoolTest, DuplicateNameIsLoggedAndKeepsTheFirstPool) {
  NodePool* first = Pools().CreatePool("bullets", "bullet", std::nullopt, 1);
  LogCapture log;
  EXPECT_EQ(Pools().CreatePool("bullets", "Spark", std::string("Effect"), 3), first);
  auto lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("bullets"), std::string::npos) << lines[0];
  // The refused call adds none of its three nodes to the existing pool.
  EXPECT_EQ(Parked("bullets")->ChildCount(), 1u);
  EXPECT_EQ(Pools().pools().size(), 1u);
}

TEST_F(GameObjectPoolTest, MissingTemplateGivesAnEmptyPool) {
  NodePool* pool = Pools().GetPool("ghosts", "nosuchtemplate");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->CachedCount(), 0u);
  // With nothing parked and no template to build from, Get gives null, which callers must expect.
  EXPECT_EQ(pool->Get(), nullptr);
}

TEST_F(GameObjectPoolTest, SurvivesDestroyedNodes) {
  NodePool* pool = Pools().CreatePool("bullets", "bullet", std::nullopt, 2);
  Parked("bullets")->GetChild(0)->Destroy();
  // Destroy takes effect at the flush; from then on the pool must no longer count or hand out the
  // lost node.
  engine_->FlushDestroyed();
  EXPECT_EQ(pool->CachedCount(), 1u);
  ASSERT_NE(pool->Get(), nullptr);
  EXPECT_EQ(pool->CachedCount(), 0u);

  // Someone destroys the whole pool tree: returning a node builds it again.
  Node* n = pool->Get();
  ASSERT_NE(n, nullptr);
  // Moved out of the pool's tree, so that it survives when the tree is destroyed.
  n->SetParent(engine_->uiRoot(), false);
  Pools().PoolParent()->Destroy();
  engine_->FlushDestroyed();
  pool->Recycle(n);
  EXPECT_EQ(n->parent(), Parked("bullets"));
  EXPECT_FALSE(n->activeSelf());
}

}  // namespace
}  // namespace tr::test
