/*
 * Exercises the node tree and its frame loop: when components start, update and are destroyed, how
 * nodes are found and re-parented, and whether kept answers (world matrices, activity, holds,
 * component lookups) stay right after a change. Lifecycle tests attach recorders that write to one
 * shared journal, run frames with Step, and compare the entries, often clearing the journal first
 * so that only the frame in question is left. Geometry tests compare the engine's matrices with
 * FreshWorld, which works the layout out again without any kept result. Destroy only marks a node;
 * the end of a Step, or FlushDestroyed, carries it out, so raw node pointers must not be used
 * after that.
 */
#include <algorithm>
#include <cstring>

#include "PlatformTestSupport.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

class SceneTest : public PlatformTest {
 protected:
  // Every node made here writes to the same journal_, as "Event:Name", so the order of entries is
  // the order of calls across the whole tree.
  Node* Recorded(Node* parent, const char* name) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<Recorder>(&journal_);
    return n;
  }
  // An absent entry gives SIZE_MAX, above any real position. Tests compare with it to ask whether
  // something happened at all, and an EXPECT_LT whose left entry never happened fails.
  size_t Index(const std::string& entry) const {
    auto it = std::find(journal_.begin(), journal_.end(), entry);
    return it == journal_.end() ? SIZE_MAX : static_cast<size_t>(it - journal_.begin());
  }
  std::vector<std::string> journal_;
};

// Looks at another node during its Update, when that node was destroyed earlier in the frame.
class Watcher : public Component {
 public:
  NodeRef watched;
  bool sawAlive = false;
  // Overwritten on each Update, so it tells about the latest frame only. Reading the name as well
  // as the handle shows that the node's contents are still there, not just its address.
  void Update(float) override { sawAlive = watched.get() != nullptr && watched->name == "Doomed"; }
};

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrameChildrenFirst) {
  Node* doomed = Recorded(root(), "Doomed");
  Node* kid = Recorded(doomed, "Kid");
  Recorded(kid, "Grandkid");
  Node* keeper = Recorded(root(), "Keeper");
  auto* watcher = keeper->AddComponent<Watcher>();
  watcher->watched = doomed;
  NodeRef ref = doomed, kidRef = kid;
  // Runs the Start calls and first updates now, so that after the clear the journal holds the
  // frame of the destruction alone.
  Step();
  journal_.clear();

  kid->Destroy();     // marked before its parent: still told once, still before the parent
  doomed->Destroy();
  doomed->Destroy();  // twice is once
  EXPECT_TRUE(ref);
  EXPECT_TRUE(doomed->IsDestroyPending());
  Step();
  EXPECT_TRUE(watcher->sawAlive) << "alive and usable until the end of the frame";
  // The handles turn false without being touched, while the raw pointers doomed and kid now dangle
  // and are not used again.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kidRef);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(root()->Find("Doomed"), nullptr);
  EXPECT_LT(Index("Update:Doomed"), Index("OnDestroy:Grandkid")) << "updates still ran that frame";
  EXPECT_LT(Index("OnDestroy:Grandkid"), Index("OnDestroy:Kid"));
  EXPECT_LT(Index("OnDestroy:Kid"), Index("OnDestroy:Doomed"));
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "OnDestroy:Kid"), 1);
  EXPECT_EQ(Index("OnDestroy:Keeper"), SIZE_MAX);
  journal_.clear();
  Step();
  EXPECT_EQ(journal_, std::vector<std::string>{"Update:Keeper"});
}

// A handle answers two separate questions: whether its node is alive, and whether two handles mean
// the same node. The second keeps its answer after the node is gone, and a handle to a gone node
// still differs from one that never had a node.
TEST_F(SceneTest, HandlesAreWeakAndKnowTheirNode) {
  NodeRef empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.get(), nullptr);
  Node* a = root()->CreateChild("A");
  Node* b = root()->CreateChild("B");
  NodeRef ra = a, ra2 = a->Handle(), rb = b;
  EXPECT_TRUE(ra.Same(ra2));
  EXPECT_FALSE(ra.Same(rb));
  EXPECT_EQ(ra->name, "A");
  a->Destroy();
  // Carries out the pending destruction without running a frame.
  engine().FlushDestroyed();
  EXPECT_FALSE(ra);
  EXPECT_TRUE(ra.Same(ra2)) << "still the same (gone) node";
  EXPECT_FALSE(ra.Same(empty));
  // A new node at the same address is not the old one.
  Node* c = root()->CreateChild("C");
  // Holds whether or not the allocator hands the old address out again, so the test does not
  // depend on the reuse really happening.
  EXPECT_FALSE(ra);
  EXPECT_FALSE(ra.Same(NodeRef(c)));
}

// Layout of one parent. Pivot and anchor default to the centre, so a case spells them out only
// when they are off it.
struct Place {
  Vec2 pos;
  float rotZ;
  Vec2 scale;
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchor{0.5f, 0.5f};
};

// The two parents a node is moved between; the name becomes the suffix of the test's name.
struct ReparentCase {
  const char* name;
  Place from, to;
};

class SceneReparentTest : public SceneTest, public ::testing::WithParamInterface<ReparentCase> {
 protected:
  // Equal anchors pin the node to a point, so its size is exactly 300 by 200 whatever the size of
  // the root.
  Node* Make(const char* name, const Place& p) {
    Node* n = root()->CreateChild(name);
    n->rect.anchorMin = n->rect.anchorMax = p.anchor;
    n->rect.pivot = p.pivot;
    n->rect.sizeDelta = {300, 200};
    n->rect.anchoredPosition = p.pos;
    n->rect.localEulerAngles = {0, 0, p.rotZ};
    n->rect.localScale = {p.scale.x, p.scale.y, 1};
    return n;
  }
};

TEST_P(SceneReparentTest, WorldPositionStays) {
  const ReparentCase& c = GetParam();
  Node* from = Make("From", c.from);
  Node* to = Make("To", c.to);
  Node* n = from->CreateChild("N");
  n->rect.anchorMin = {0, 1};  // top-left corner of the parent, off-centre pivot
  n->rect.anchorMax = {0, 1};
  n->rect.pivot = {0.2f, 0.8f};
  n->rect.anchoredPosition = {37, -21};
  // Keeping the world position means SetParent has to rewrite the local one. In the Plain case the
  // new parent lies (100, -50) from the old one, so anchoredPosition goes from (37, -21) to (-63,
  // 29). With turned or scaled parents the way back goes through an inverse, hence the tolerance.
  Vec2 before = n->WorldPosition();
  n->SetParent(to);
  EXPECT_EQ(n->parent(), to);
  EXPECT_EQ(to->GetChild(to->ChildCount() - 1), n);
  EXPECT_NEAR(n->WorldPosition().x, before.x, 1e-2);
  EXPECT_NEAR(n->WorldPosition().y, before.y, 1e-2);

  // Without keeping it, the local layout stays instead.
  Vec2 local = n->rect.anchoredPosition;
  // Passing false leaves anchoredPosition untouched, so the node may jump on screen; here the
  // value is the one computed for the other parent.
  n->SetParent(from, false);
  EXPECT_EQ(n->rect.anchoredPosition, local);
}

// Goes from a plain shift to uneven scale, rotation, and both with off-centre pivots and anchors.
// In MirroredParent the half turn and the x scale of -1 together flip only y: (1, 2) becomes (1,
// -2). The last argument names each test, and GoogleTest needs those names unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Reparent, SceneReparentTest,
    ::testing::Values(ReparentCase{"Plain", {{0, 0}, 0, {1, 1}}, {{100, -50}, 0, {1, 1}}},
                      ReparentCase{"IntoScaled", {{-40, 10}, 0, {1, 1}}, {{100, 200}, 0, {2, 0.5f}}},
                      ReparentCase{"IntoRotated", {{0, 0}, 0, {1, 1}}, {{-120, 30}, 90, {1, 1}}},
                      ReparentCase{"RotatedScaledBothWays", {{50, 60}, -35, {0.5f, 1.5f}, {0, 1}, {0, 0}},
                                   {{-80, -300}, 120, {3, 3}, {1, 0}, {1, 1}}},
                      ReparentCase{"MirroredParent", {{0, 0}, 0, {1, 1}}, {{10, 10}, 180, {-1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, SetParentRefusesCyclesAndSameParentMovesToTheTop) {
  Node* a = root()->CreateChild("A");
  Node* b = a->CreateChild("B");
  Node* c = b->CreateChild("C");
  // Accepting this would close a loop A, B, C cut off from the root, and any walk up the parents
  // would never end. The refused call must leave both ends as they were.
  a->SetParent(c);  // into its own grandchild
  EXPECT_EQ(a->parent(), root());
  EXPECT_EQ(c->parent(), b);
  Node* d = a->CreateChild("D");
  EXPECT_EQ(b->SiblingIndex(), 0u);
  b->SetParent(a);
  EXPECT_EQ(b->SiblingIndex(), 1u) << "re-parenting to the same parent puts it last (on top)";
  EXPECT_EQ(d->SiblingIndex(), 0u);
}

TEST_F(SceneTest, FindByPathAndDeep) {
  Node* panel = root()->CreateChild("Panel");
  Node* top = panel->CreateChild("Top");
  Node* deepMask = top->CreateChild("Inner")->CreateChild("Mask");
  Node* mask = panel->CreateChild("Mask");
  panel->CreateChild("Bottom")->CreateChild("Mask");

  // Each path segment is looked up among direct children only, so "Mask" gives Panel's own child
  // and not the one inside Top. An empty segment matches nothing, which rules out the empty path,
  // a leading slash and a double one.
  struct Case {
    const char* path;
    Node* expected;
  } cases[] = {{"Top", top},     {"Top/Inner/Mask", deepMask}, {"Mask", mask}, {"Top/Missing", nullptr},
               {"Missing/Mask", nullptr}, {"", nullptr},             {"/Top", nullptr}, {"Top//Inner", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(panel->Find(c.path), c.expected) << c.path;

  // The search goes down through Top before it reaches Panel's second child, so the deeper Mask
  // wins over the nearer one.
  EXPECT_EQ(panel->FindDeep("Mask"), deepMask) << "depth first, in child order";
  EXPECT_EQ(panel->FindDeep("Nowhere"), nullptr);
  EXPECT_EQ(panel->CountDeep("Mask"), 3);
  EXPECT_EQ(panel->GetChild(1), mask);
  EXPECT_EQ(panel->GetChild(9), nullptr);
  // The path leaves out the root and starts at its child.
  EXPECT_EQ(deepMask->Path(), "Panel/Top/Inner/Mask");
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateAndWaitsForActivity) {
  Recorded(root(), "A");
  Node* sleeper = Recorded(root(), "Sleeper");
  // Switched off before any frame has run, so its Start is still owed when it is switched on
  // later.
  sleeper->SetActive(false);
  Step(2);
  EXPECT_EQ(journal_, (std::vector<std::string>{"Start:A", "Update:A", "Update:A"}));
  journal_.clear();
  sleeper->SetActive(true);
  Step();
  // Start:Sleeper comes ahead of Update:A although A was made first: the starts of a frame run
  // before its updates.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Start:Sleeper", "Update:A", "Update:Sleeper"}));
}

// Frame work inherited from a base between the class and Component still counts; a class with
// none (a plain picture) is left off the update list but keeps the rest of its life.
class StartsInBase : public Recorder {
 public:
  using Recorder::Recorder;
};
class OnlyDestroys : public Component {
 public:
  // Has to be set before the node is destroyed, because OnDestroy uses it unchecked.
  std::vector<std::string>* journal = nullptr;
  void OnDestroy() override { journal->push_back("OnDestroy:" + node()->name); }
};
// Checked by the compiler, so a class wrongly sorted breaks the build rather than a test.
// StartsInBase overrides nothing itself and must count through Recorder.
static_assert(HasFrameWork<Recorder>() && HasFrameWork<StartsInBase>());
static_assert(!HasFrameWork<OnlyDestroys>() && !HasFrameWork<Image>() && !HasFrameWork<Button>());

TEST_F(SceneTest, OnlyComponentsWithFrameWorkAreStartedAndUpdated) {
  root()->CreateChild("Inherited")->AddComponent<StartsInBase>(&journal_);
  Node* plain = root()->CreateChild("Plain");
  plain->AddComponent<OnlyDestroys>()->journal = &journal_;
  plain->AddComponent<Image>();
  Node* disabledTile = root()->CreateChild("Tile");
  disabledTile->AddComponent<Button>()->enabled = false;
  Step(2);
  EXPECT_EQ(journal_, (std::vector<std::string>{"Start:Inherited", "Update:Inherited", "Update:Inherited"}));
  journal_.clear();
  plain->Destroy();
  disabledTile->Destroy();
  Step();
  // Plain never appeared in the update entries, yet it is still told of its end, after the frame's
  // updates.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Update:Inherited", "OnDestroy:Plain"}));
}

// Makes a recorded node during its first Update.
class Spawner : public Component {
 public:
  explicit Spawner(std::vector<std::string>* j) : journal(j) {}
  std::vector<std::string>* journal;
  bool done = false;
  void Update(float) override {
    // Without the flag every further frame would add another Spawned node.
    if (done) return;
    done = true;
    node()->CreateChild("Spawned")->AddComponent<Recorder>(journal);
  }
};

// The first frame makes the node, the second both starts and updates it, so new work waits for the
// next frame instead of joining the update pass under way.
TEST_F(SceneTest, ComponentMadeDuringUpdateStartsOnTheNextFrame) {
  root()->CreateChild("S")->AddComponent<Spawner>(&journal_);
  Step();
  EXPECT_TRUE(journal_.empty()) << "no Start or Update in the frame it was made in";
  Step();
  EXPECT_EQ(journal_, (std::vector<std::string>{"Start:Spawned", "Update:Spawned"}));
}

// On its destruction makes one node inside the dying subtree and one outside it.
class MakesNodesOnDestroy : public Component {
 public:
  explicit MakesNodesOnDestroy(std::vector<std::string>* j) : journal(j) {}
  std::vector<std::string>* journal;
  // Changes the tree while the engine is destroying part of it. "Other" must still be in the tree
  // at this point, since the result of Find is used unchecked.
  void OnDestroy() override {
    node()->CreateChild("Orphan")->AddComponent<Recorder>(journal);
    Node* outside = Engine::Current().root()->CreateChild("Survivor");
    outside->AddComponent<Recorder>(journal);
    node()->Destroy();                  // already dying: nothing more
    Engine::Current().root()->Find("Other")->Destroy();  // a second batch in the same pass
  }
};

TEST_F(SceneTest, NodesMadeInOnDestroyOfADyingNodeAreHandled) {
  Node* dying = root()->CreateChild("Dying");
  // The component sits on the child, so Orphan appears two levels down in a subtree whose
  // destruction has already begun.
  dying->CreateChild("Kid")->AddComponent<MakesNodesOnDestroy>(&journal_);
  Recorded(root(), "Other");
  Step();
  journal_.clear();
  dying->Destroy();
  Step();
  EXPECT_NE(Index("OnDestroy:Orphan"), SIZE_MAX) << "the node made inside the dying subtree is told too";
  EXPECT_NE(Index("OnDestroy:Other"), SIZE_MAX);
  EXPECT_EQ(root()->Find("Dying"), nullptr);
  EXPECT_EQ(root()->Find("Other"), nullptr);
  ASSERT_NE(root()->Find("Survivor"), nullptr);
  journal_.clear();
  Step();
  // Survivor was made after that frame's updates, at its end, so its life begins with this one.
  // Nothing else in the tree writes to the journal any more.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Start:Survivor", "Update:Survivor"}));
}

TEST_F(SceneTest, DestroyChildrenKeepsTheParent) {
  Node* p = root()->CreateChild("P");
  Recorded(p, "A");
  Recorded(p, "B");
  p->DestroyChildren();
  Step();
  EXPECT_EQ(p->ChildCount(), 0u);
  EXPECT_EQ(root()->Find("P"), p);
  // rfind with position 0 is a starts-with test; it counts one OnDestroy for each of the two
  // children, whatever other entries there are.
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(), [](auto& s) { return s.rfind("OnDestroy", 0) == 0; }), 2);
}

}  // namespace
}  // namespace tr::test

namespace tr::test {
namespace {

// GetComponent answers as dynamic_cast does, whichever classes were asked about before.
class Shape : public Component {};
class Round : public Shape {};
// A sibling of Round: both answer to Shape, but neither may answer to the other.
class Square : public Shape {};

TEST_F(SceneTest, GetComponentFindsBaseAndDerivedClassesInOrder) {
  Node* a = engine().uiRoot()->CreateChild("A");
  Node* b = engine().uiRoot()->CreateChild("B");
  // Square is added first, so it is the one a query for the shared base must return. Node B gets a
  // bare Shape, which must not pass for either derived class.
  auto* square = a->AddComponent<Square>();
  auto* round = a->AddComponent<Round>();
  auto* plain = b->AddComponent<Shape>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
    EXPECT_EQ(a->GetComponent<Shape>(), square);
    EXPECT_EQ(a->GetComponent<Round>(), round);
    EXPECT_EQ(a->GetComponent<Square>(), square);
    EXPECT_EQ(b->GetComponent<Shape>(), plain);
    EXPECT_EQ(b->GetComponent<Round>(), nullptr);
    EXPECT_EQ(b->GetComponent<Square>(), nullptr);
    EXPECT_EQ(engine().uiRoot()->GetComponentInChildren<Round>(), round);
  }
}

}  // namespace
}  // namespace tr::test

namespace tr::test {
namespace {

// The world matrix as the layout defines it, computed from scratch up the chain.
Affine FreshWorld(const Node* n, Vec2* sizeOut = nullptr) {
  // Collected from the node up, then walked backwards, so the matrix, size and pivot of each
  // parent are ready before its child needs them.
  std::vector<const Node*> chain;
  for (const Node* p = n; p; p = p->parent()) chain.push_back(p);
  Affine world;
  Vec2 parentSize{kCanvasWidth, kCanvasHeight}, parentPivot{0.5f, 0.5f};
  bool first = true;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform& r = (*it)->rect;
    // With equal anchors the size is sizeDelta alone; otherwise it is a share of the parent plus
    // sizeDelta. Anchors from 0 to 1 with a sizeDelta of (-40, -100) under an 800 by 1200 parent
    // give 760 by 1100.
    const Vec2 size = r.anchorMin == r.anchorMax ? r.sizeDelta
                                                 : Vec2{parentSize.x * (r.anchorMax.x - r.anchorMin.x) + r.sizeDelta.x,
                                                        parentSize.y * (r.anchorMax.y - r.anchorMin.y) + r.sizeDelta.y};
    Vec2 p = r.anchoredPosition;
    if (!first) {
      // The anchor point lies between the two anchors in proportion to the pivot, and is then
      // measured from the parent's pivot. In a 300 by 200 parent with a centred pivot, anchor (0,
      // 1) and position (37, -21) give (-150 + 37, 100 - 21) = (-113, 79). The topmost node has no
      // parent to measure from and uses its position as it is.
      const Vec2 a{r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x, r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y};
      p = {-parentPivot.x * parentSize.x + parentSize.x * a.x + r.anchoredPosition.x,
           -parentPivot.y * parentSize.y + parentSize.y * a.y + r.anchoredPosition.y};
    }
    const Affine local = Affine::TRS({p.x, p.y, 0}, r.localEulerAngles, r.localScale);
    world = first ? local : world * local;
    first = false;
    parentSize = size;
    parentPivot = r.pivot;
  }
  // After the last turn of the loop parentSize is the size of n itself.
  if (sizeOut) *sizeOut = parentSize;
  return world;
}

// Stricter than comparing numbers: 0.0 and -0.0 differ here, and so does any rounding. FreshWorld
// therefore has to do its arithmetic in the same order as the engine; rearranging either one can
// fail these tests.
void ExpectSameBits(const Affine& a, const Affine& b, const char* when) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << when;
}

// Sizes and world matrices are kept between calls: every way a layout can change must show at
// once, to the bit, in the node and below it.
TEST_F(SceneTest, GeometryFollowsEveryChangeOfTheLayoutAtOnce) {
  Node* a = root()->CreateChild("A");
  a->rect.anchorMin = {0, 0};
  a->rect.anchorMax = {1, 1};  // stretched: its size comes from the root's
  a->rect.sizeDelta = {-40, -100};
  Node* b = a->CreateChild("B");
  b->rect.anchorMin = {0.2f, 0};
  b->rect.anchorMax = {0.8f, 0.5f};
  b->rect.pivot = {0, 1};
  Node* c = b->CreateChild("C");
  c->rect.anchorMin = c->rect.anchorMax = {1, 1};
  c->rect.anchoredPosition = {12, -7};
  Node* other = root()->CreateChild("Other");
  other->rect.anchoredPosition = {100, 200};
  other->rect.localEulerAngles = {0, 0, 30};

  auto check = [&](const char* when) {
    (void)c->WorldMatrix();  // fill the cache first, then change, then compare
    ExpectSameBits(c->WorldMatrix(), FreshWorld(c), when);
    Vec2 size;
    FreshWorld(b, &size);
    EXPECT_EQ(b->Size(), size) << when;
  };
  check("as made");
  const Vec2 bSize = b->Size();
  (void)c->WorldMatrix();
  // Neither A nor B is touched, yet both change: B spans 0.8 - 0.2 = 0.6 of A's width, so a root
  // 100 wider makes A 100 wider and B 60 wider.
  root()->rect.sizeDelta = {800, 1200};  // the top of the chain
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "root resized");
  EXPECT_NE(b->Size().x, bSize.x) << "a stretched size follows its parent's";
  (void)c->WorldMatrix();
  // The change is assigned straight to rect with no call to announce it, so the next read has to
  // notice it by itself, two levels further down.
  a->rect.localScale = {2, 0.5f, 1};
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "middle scaled");
  (void)c->WorldMatrix();
  b->rect.pivot = {0.5f, 0.5f};  // moves where the child's anchors are
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "parent pivot");
  (void)c->WorldMatrix();
  b->rect.localEulerAngles = {0, 180, 45};
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "parent turned and mirrored");
  (void)c->WorldMatrix();
  // The kept matrix was built through A and B; from here on it has to come from Other, which is
  // turned by 30 degrees.
  c->SetParent(other);
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "re-parented");
  (void)c->WorldMatrix();
  c->SetWorldPosition({-33, 44});
  // The target is met only within rounding, since it is converted into the turned parent's space
  // and back; the matrix must still match the resulting layout to the bit.
  EXPECT_NEAR(c->WorldPosition().x, -33, 1e-3);
  EXPECT_NEAR(c->WorldPosition().y, 44, 1e-3);
  ExpectSameBits(c->WorldMatrix(), FreshWorld(c), "placed in the world");
  other->rect.anchoredPosition.x += 1;
  EXPECT_NEAR(c->WorldPosition().x, -32, 1e-3) << "a moved parent carries the child";
}

// The engine asks every component's node each frame whether it is active and held; the answers
// are kept between changes, and every kind of change must be seen at once.
TEST_F(SceneTest, ActivityAndHoldsFollowEveryChangeOfTheTreeAtOnce) {
  // C's own switch is never touched in this test, so each change in its answer comes from an
  // ancestor.
  Node* a = root()->CreateChild("A");
  Node* b = a->CreateChild("B");
  Node* c = b->CreateChild("C");
  Node* off = root()->CreateChild("Off");
  off->SetActive(false);
  EXPECT_TRUE(c->ActiveInHierarchy());
  a->SetActive(false);
  EXPECT_FALSE(c->ActiveInHierarchy()) << "an ancestor switched off";
  a->SetActive(true);
  EXPECT_TRUE(c->ActiveInHierarchy());
  c->SetParent(off);
  EXPECT_FALSE(c->ActiveInHierarchy()) << "moved under an inactive node";
  c->SetParent(b);
  EXPECT_TRUE(c->ActiveInHierarchy());
  // Takes C along with it, so after the flush only A may still be asked.
  b->Destroy();
  engine().FlushDestroyed();
  EXPECT_TRUE(a->ActiveInHierarchy());

  Node* overlay = root()->CreateChild("Overlay");
  Node* inside = overlay->CreateChild("Inside");
  Node* timers = a->CreateChild("Timers");
  Node* under = timers->CreateChild("Under");
  EXPECT_FALSE(engine().Held(a)) << "no hold yet";
  // Timers lies under A, outside the overlay, so only this call keeps it running once A is held.
  engine().KeepAwake(timers);
  engine().HoldAllBut(overlay);
  EXPECT_TRUE(engine().Held(a));
  EXPECT_FALSE(engine().Held(inside)) << "the awake subtree runs on";
  EXPECT_FALSE(engine().Held(under)) << "a node kept awake, and what lies under it";
  // Made after the hold began, so the answer cannot come from a set of nodes fixed at that moment.
  Node* later = overlay->CreateChild("Later");
  EXPECT_FALSE(engine().Held(later)) << "made inside the awake subtree during the hold";
  inside->SetParent(a);
  EXPECT_TRUE(engine().Held(inside)) << "moved out of it";
  // A new hold replaces the awake subtree instead of adding to it: Inside, now under A, runs
  // again, while Later, still under the overlay, stops.
  engine().HoldAllBut(a);
  EXPECT_TRUE(engine().Held(later)) << "the awake subtree changed: the old one is held";
  EXPECT_FALSE(engine().Held(inside));
  // Null ends the hold for the whole tree.
  engine().HoldAllBut(nullptr);
  EXPECT_FALSE(engine().Held(later)) << "released";
  EXPECT_FALSE(engine().Held(under));
}

}  // namespace
}  // namespace tr::test
