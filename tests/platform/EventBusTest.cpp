/*
 * Checks in what order a message bus calls its handlers and how long a handler lives. Sending is
 * synchronous: a Send made inside a handler runs to its end before the outer one goes on. A
 * handler can be tied to an owner node; it goes when that node is removed at the end of the frame,
 * not when Destroy marks it. Handlers write to a log or to counters, which the tests then compare.
 */
#include "PlatformTestSupport.h"
#include "platform/EventBus.h"
#include "platform/Node.h"

namespace tr::test {
namespace {

struct Ping {
  int n = 0;
};
struct Pong {};

class EventBusTest : public PlatformTest {
 protected:
  EventBus& bus() { return engine().bus(); }
  // Handlers append here as they run, so its contents show the order of calls. Each test gets a
  // new fixture and so starts with an empty log.
  std::vector<std::string> log_;
};

TEST_F(EventBusTest, SendFromHandlerIsDeliveredInFullBeforeTheOuterSendGoesOn) {
  Node* a = root()->CreateChild("A");
  Node* b = root()->CreateChild("B");
  bus().Subscribe<Ping>(a, [&](const Ping& p) {
    log_.push_back("A" + std::to_string(p.n));
    // The nested Ping{2} reaches this handler again; the test on n keeps it from sending without
    // end.
    if (p.n == 1) {
      bus().Send(Pong{});
      bus().Send(Ping{2});  // the same type, nested
    }
  });
  bus().Subscribe<Ping>(b, [&](const Ping& p) { log_.push_back("B" + std::to_string(p.n)); });
  bus().Subscribe<Pong>(b, [&](const Pong&) { log_.push_back("Pong"); });

  bus().Send(Ping{1});
  // A1 sends Pong, then Ping{2}, which gives A2 and B2. The outer send gets to B after that, hence
  // B1 last.
  EXPECT_EQ(log_, (std::vector<std::string>{"A1", "Pong", "A2", "B2", "B1"}));
}

TEST_F(EventBusTest, HandlerMadeDuringASendMissesThatSendButGetsLaterOnesAtOnce) {
  Node* spawner = root()->CreateChild("Spawner");
  bool spawned = false;
  bus().Subscribe<Ping>(spawner, [&](const Ping& p) {
    log_.push_back("spawner" + std::to_string(p.n));
    // Ping{2} and Ping{3} come back to this handler. Without the flag each call would make another
    // child and send Ping{2} again, with no end.
    if (spawned) return;
    spawned = true;
    // A node made inside the handler registers at once ...
    Node* child = root()->CreateChild("Child");
    bus().Subscribe<Ping>(child, [&](const Ping& q) { log_.push_back("child" + std::to_string(q.n)); });
    bus().Subscribe<Pong>(child, [&](const Pong&) { log_.push_back("childPong"); });
    // ... and is reached by what the same outer handler sends next.
    bus().Send(Pong{});
    bus().Send(Ping{2});
  });

  bus().Send(Ping{1});
  EXPECT_EQ(log_, (std::vector<std::string>{"spawner1", "childPong", "spawner2", "child2"}))
      << "the new handler must not get the message that was being sent when it was made";

  log_.clear();
  bus().Send(Ping{3});
  EXPECT_EQ(log_, (std::vector<std::string>{"spawner3", "child3"}));
}

TEST_F(EventBusTest, OwnerKeepsItsHandlersUntilTheEndOfTheFrameItWasDestroyedIn) {
  Node* owner = root()->CreateChild("Owner");
  Node* child = owner->CreateChild("Child");
  int ownerCalls = 0, childCalls = 0, freeCalls = 0;
  bus().Subscribe<Ping>(owner, [&](const Ping&) { ++ownerCalls; });
  bus().Subscribe<Ping>(child, [&](const Ping&) { ++childCalls; });
  bus().Subscribe<Ping>(nullptr, [&](const Ping&) { ++freeCalls; });  // no owner: lives on

  owner->Destroy();
  bus().Send(Ping{});
  EXPECT_EQ(ownerCalls, 1) << "a node marked for destruction is alive until the end of the frame";
  EXPECT_EQ(childCalls, 1);
  EXPECT_EQ(bus().HandlerCount<Ping>(), 3u);

  // The step removes owner and its child, and their two handlers with them, so of three only the
  // ownerless one is left.
  Step();
  bus().Send(Ping{});
  EXPECT_EQ(ownerCalls, 1);
  EXPECT_EQ(childCalls, 1) << "the children's handlers go with the destroyed subtree";
  EXPECT_EQ(freeCalls, 2);
  EXPECT_EQ(bus().HandlerCount<Ping>(), 1u);
}

TEST_F(EventBusTest, MessageWithoutHandlerIsDropped) {
  bus().Send(Ping{1});
  bus().Send(Pong{});
  EXPECT_EQ(bus().HandlerCount<Ping>(), 0u);

  std::vector<int> got;
  bus().Subscribe<Ping>(root(), [&](const Ping& p) { got.push_back(p.n); });
  // Gives a bus that had queued Ping{1} a frame in which to deliver it; got would then hold 1 as
  // well.
  Step();
  bus().Send(Ping{2});
  EXPECT_EQ(got, std::vector<int>{2}) << "nothing is queued for handlers that come later";

  // A handler whose owner is gone counts as no handler.
  Node* n = root()->CreateChild("Gone");
  bus().Subscribe<Pong>(n, [&](const Pong&) { got.push_back(-1); });
  n->Destroy();
  Step();
  EXPECT_EQ(bus().HandlerCount<Pong>(), 0u);
  bus().Send(Pong{});
  EXPECT_EQ(got, std::vector<int>{2});
}

TEST_F(EventBusTest, HandlerMayDestroyItsOwnOwnerEvenAtOnce) {
  Node* self = root()->CreateChild("Self");
  Node* other = root()->CreateChild("Other");
  auto shared = std::make_shared<int>(0);
  int selfCalls = 0, otherCalls = 0;
  // The captured shared_ptr lives in the handler's own closure. If the bus freed the handler
  // together with its owner, the increment after the flush would touch freed memory, so a running
  // handler must outlive its owner's removal.
  bus().Subscribe<Ping>(self, [&, shared](const Ping& p) {
    ++selfCalls;
    self->Destroy();
    if (p.n == 1) engine().FlushDestroyed();  // the owner dies while its handler runs
    ++*shared;                                // the handler's own state is still there
  });
  bus().Subscribe<Ping>(other, [&](const Ping&) { ++otherCalls; });

  bus().Send(Ping{1});
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 1) << "the other handlers of the send still run";
  EXPECT_EQ(*shared, 1);
  bus().Send(Ping{2});
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 2);
}

TEST_F(EventBusTest, HandlersSeeTheMessageAsSentEvenIfTheSenderChangesItsCopy) {
  Ping source{1};
  std::vector<int> got;
  bus().Subscribe<Ping>(root(), [&](const Ping& p) {
    got.push_back(p.n);
    source.n = 99;  // the sender's variable, not the message
  });
  bus().Subscribe<Ping>(root(), [&](const Ping& p) { got.push_back(p.n); });
  // Were the sender's variable itself handed on, the first handler's write of 99 would reach the
  // second and got would be {1, 99}.
  bus().Send(source);
  EXPECT_EQ(got, (std::vector<int>{1, 1}));
}

TEST_F(EventBusTest, ClearingTheBusInsideAHandlerEndsTheSend) {
  int calls = 0;
  bus().Subscribe<Ping>(root(), [&](const Ping&) {
    ++calls;
    bus().Clear();
  });
  bus().Subscribe<Ping>(root(), [&](const Ping&) { ++calls; });
  bus().Send(Ping{});
  // Unlike the removal of one owner, Clear also stops the handler that the running send had still
  // to reach.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bus().HandlerCount<Ping>(), 0u);
}

}  // namespace
}  // namespace tr::test
