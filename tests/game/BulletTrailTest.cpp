// The trail that makes a projectile easy to follow: copies of it along the way it came, and
// nothing of the projectile's own flight, picture or size changed.
#include "BattleTestSupport.h"
#include "battle/BulletTrail.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace tr::test {
namespace {

// Fires one pet bullet at the boss and samples its "Trail" children just after the start, in
// mid-flight and after the hit. The pet stands at x -300 and the boss at 0, so the shot flies
// right and "further back" means a smaller x. The image pointers belong to the shot, so they are
// read only before it is gone.
class BulletTrailTest : public BattleTest {};

TEST_F(BulletTrailTest, CopiesFollowBehindTheShotAlongItsWayAndTheShotArrivesAsBefore) {
  ArmBoss();
  RemoveGamePet* pet = SpawnPet(1, {-300, 0});
  Frames(2);
  Recorder<RemoveGameGetAttack> hits(listener_);
  Node* shot = engine_->resources().Instantiate("petbullet", effectArea_);
  ASSERT_NE(shot, nullptr);
  const Vec2 from = pet->node()->WorldPosition();
  shot->SetWorldPosition(from);
  shot->GetComponent<Bullet>()->Attack = 0.5f;
  NodeRef ref = shot;
  std::vector<Image*> trail;
  for (auto& c : shot->children())
    if (c->name == "Trail") trail.push_back(c->GetComponent<Image>());
  ASSERT_EQ(trail.size(), static_cast<size_t>(BulletTrail::kGhosts));
  Frames(1);
  for (Image* g : trail) EXPECT_FALSE(g->enabled) << "no copy before the shot has come that far";

  Frames(10);
  const float now = shot->WorldPosition().x;
  ASSERT_GT(now, from.x);
  // Starting from the shot's own x makes the first copy lie behind the shot, and each later one
  // behind its predecessor.
  float previous = now;
  for (Image* g : trail) {
    ASSERT_TRUE(g->enabled);
    EXPECT_EQ(g->sprite, "Bullet/0");
    const Vec2 at = g->node()->WorldPosition();
    EXPECT_LT(at.x, previous) << "each copy further back";
    EXPECT_GT(at.x, from.x);
    previous = at.x;
  }
  EXPECT_EQ(shot->rect.localScale, (Vec3{1, 1, 1})) << "the shot keeps the template's size";
  // Long enough for the shot to arrive, which must destroy it and send exactly one hit.
  Seconds(0.5f);
  EXPECT_FALSE(ref);
  ASSERT_EQ(hits.got.size(), 1u);
  EXPECT_EQ(hits.got[0].IsBoss.get(), bossNode_);
}

}  // namespace
}  // namespace tr::test
