// The game screen and the tiles built ahead (SparePlan, as the browser keeps them) play the same
// games as trees built at their moment: the same states frame by frame, the same statistics.
#include <functional>

#include "GameFixture.h"
#include "app/Bot.h"
#include "platform/Resources.h"
#include "screens/SparePlan.h"

namespace tr::test {
namespace {

// Plays the same bot games twice, once with trees built when needed and once from spares, and
// compares the two records. Play fills a Played while its engine lives, and the record outlives
// that engine. Seed and bot settings are the same in both runs, so a difference points to the
// spares.
struct Played {
  std::vector<std::string> states;  // the game's state every 20 frames
  BotStats stats;
  size_t sparesMade = 0;
};

Played Play(bool spares) {
  Log::SetEcho(false);
  auto dir = FreshDir("spares");
  EngineConfig config;
  config.assetDir = TILE_ASSET_DIR;
  config.saveDir = dir;
  config.seed = 5;
  Played out;
  {
    // The inner scope ends the engine before its save folder is removed.
    Engine engine(config);
    BootGame(engine);
    Resources& res = engine.resources();
    if (spares) PlanSpares(res);
    Bot bot(engine, 4);
    // An upper bound in case the bot never finishes: 4 x 60 x 60 x 10 = 144000 frames, at 60 a
    // second 40 simulated minutes, or 10 for each attempt.
    for (uint64_t frame = 0; !bot.done() && frame < 4ull * 60 * 60 * 10; ++frame) {
      if (spares) {
        // Counted around the refill alone, because the frame that follows may take spares and
        // would hide how many were made.
        const size_t before = res.SpareCount("pieceitem") + res.SpareCount("removegamepanel");
        while (res.MakeSpare()) {}
        out.sparesMade += res.SpareCount("pieceitem") + res.SpareCount("removegamepanel") - before;
      }
      bot.BeforeFrame();
      engine.Frame(1.0f / 60.0f);
      bot.AfterFrame();
      if (frame % 20 == 0) {
        nlohmann::json state;
        AddGameState(state);
        out.states.push_back(state.dump());
      }
    }
    out.stats = bot.stats();
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(SpareTreesTest, GamesFromSparesAreTheGamesFromFreshTrees) {
  const Played fresh = Play(false);
  const Played spared = Play(true);
  // Guards against two runs that agree only because neither played.
  ASSERT_EQ(fresh.stats.attempts, 4);
  // 4 x 18 = 72 is one level-1 board of tiles for each attempt.
  EXPECT_GT(spared.sparesMade, 4u * 18) << "spares were made again as the boards took them";
  EXPECT_EQ(spared.stats.attempts, fresh.stats.attempts);
  EXPECT_EQ(spared.stats.level1Wins, fresh.stats.level1Wins);
  EXPECT_EQ(spared.stats.battles, fresh.stats.battles);
  EXPECT_EQ(spared.stats.petsAtBattleStart, fresh.stats.petsAtBattleStart);
  EXPECT_EQ(spared.stats.simulatedSeconds, fresh.stats.simulatedSeconds);
  EXPECT_EQ(spared.stats.invariantFailures, 0);
  ASSERT_EQ(spared.states.size(), fresh.states.size());
  // Stops at the first difference, since later states would mostly repeat it.
  for (size_t i = 0; i < fresh.states.size(); ++i) ASSERT_EQ(spared.states[i], fresh.states[i]) << "state " << i;
}

}  // namespace
}  // namespace tr::test
