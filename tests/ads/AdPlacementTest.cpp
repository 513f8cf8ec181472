// The browser's network adapter (the Ad Placement API) behind the real mediation layer, against a
// fake client that answers as the API documents.
#include <fstream>

#include "AdsTestFixture.h"
#include "FakeAdPlacementClient.h"
#include "ads/AdPlacement.h"
#include "ads/AdPlacementClientFactory.h"

namespace adtest {
namespace {

constexpr const char* kPublisher = "ca-pub-1234567890123456";

// Runs the mediation layer on a browser client that the test drives by hand. UseWeb writes the
// configuration and starts an engine on it, WithBrowserClient installs a factory of fake clients,
// and Setup then chooses the network. The fakes write into the shared record, which is how a test
// sees calls and fires callbacks after the client has gone to its unit.
class AdPlacementTest : public AdsTest {
 protected:
  // The factory is global, so it is removed before the base class tears down; otherwise the next
  // test would start with a browser client.
  void TearDown() override {
    tr::SetAdPlacementClientFactory(nullptr);
    AdsTest::TearDown();
  }

  // An asset folder holding only ads.json with `web` as its web object.
  void UseWeb(const std::string& web) {
    auto assets = saveDir / "assets";
    std::filesystem::create_directories(assets);
    // The text of web is spliced in as it is and so has to be valid JSON. The temporary stream
    // closes at the end of the statement, so the file is fully written before the engine starts.
    std::ofstream(assets / "ads.json") << R"({"fillRate": 1, "loadDelaySeconds": 0.5, "web": )" << web << "}";
    StartEngine(assets, 1);
  }
  void WithBrowserClient() {
    // The factory captures a copy of the pointer, not the fixture. When a test replaces record,
    // clients of the earlier set-up go on writing to the old one, and WithBrowserClient has to run
    // again for the new one to be used.
    auto r = record;
    tr::SetAdPlacementClientFactory([r](const tr::WebAdsConfig&) { return std::make_unique<FakeAdPlacementClient>(r); });
  }
  // The game's set-up in a browser page with a publisher, then the request pass.
  void SetupPage(const std::string& web = std::string(R"({"client": ")") + kPublisher + "\"}") {
    UseWeb(web);
    // The factory has to be in place before Setup, which picks the network; the requests go out on
    // the frame after it.
    WithBrowserClient();
    tr::GameAdHelper::Setup(false);
    Frames(1);
  }
  // Throws when there is no unit or when it belongs to another network, so a wrong set-up fails
  // here instead of misleading a later check. The reference is valid only while the manager keeps
  // the unit.
  tr::AdPlacement& Unit() { return dynamic_cast<tr::AdPlacement&>(*Manager().adItems.at(0)); }
  // The reward placement made last, offered by the API.
  FakeBreak& OfferedReward() {
    FakeBreak* b = record->Last("reward");
    EXPECT_NE(b, nullptr);
    // Until the API offers the placement there is nothing to show; the offer is what makes the
    // reward video ready.
    b->Offer();
    EXPECT_TRUE(tr::GameAdHelper::IsRewardVideoReady());
    return *b;
  }

  std::shared_ptr<PlacementRecord> record = std::make_shared<PlacementRecord>();
};

TEST_F(AdPlacementTest, TheNetworkIsTheBrowsersOnlyWithAClientAndAPublisher) {
  const std::string noPublisher =
      "No publisher id for the browser's ad network (web.client in assets/ads.json): no ad script is loaded, "
      "and the stand-in network serves the ads";
  // The browser network needs both halves, a client and a publisher id. With a client but no id
  // the AdMob unit is used and one line says why; without a client the publisher id is ignored and
  // no line is written.
  struct Case {
    const char* what;
    bool client;
    std::string web;
    tr::AdType network;
    size_t noPublisherLines;
  } cases[] = {
      {"the browser, a publisher", true, std::string(R"({"client": ")") + kPublisher + "\"}", tr::AdType::adplacement, 0},
      {"the browser, no publisher", true, R"({"client": ""})", tr::AdType::admob, 1},
      {"the browser, no web object", true, "{}", tr::AdType::admob, 1},
      {"the desktop, a publisher", false, std::string(R"({"client": ")") + kPublisher + "\"}", tr::AdType::admob, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh record and a restarted engine, because the expected counts are per
    // case: the line is due once in the second row and again just once in the third.
    record = std::make_shared<PlacementRecord>();
    UseWeb(c.web);
    if (c.client) WithBrowserClient();
    else tr::SetAdPlacementClientFactory(nullptr);
    tr::GameAdHelper::Setup(false);
    Frames(1);
    ASSERT_EQ(Manager().adItems.size(), 1u);
    EXPECT_EQ(Manager().adItems[0]->itemType, c.network);
    EXPECT_EQ(Count(noPublisher), c.noPublisherLines);
    EXPECT_EQ(record->scripts.size(), c.network == tr::AdType::adplacement ? 1u : 0u) << "no script without the network";
    if (c.network == tr::AdType::adplacement) {
      EXPECT_NE(Find("CreateEmptyAdGameObj tag : adplacement-ads"), npos);
      EXPECT_EQ(record->scripts[0].client, kPublisher);
      EXPECT_TRUE(record->scripts[0].test) << "test ads unless the file says otherwise";
    }
  }
}

TEST_F(AdPlacementTest, APublisherIdOfAnyOtherFormIsRefusedWithALine) {
  // Each entry misses the form in its own way: no "ca-" in front, other characters after the
  // digits, 21 digits, a leading space, or no digits after the prefix.
  for (const char* client : {"pub-1234567890123456", "ca-pub-1234567890123456\" onload=\"alert(1)",
                             "ca-pub-123456789012345678901", "ca-pub-1234567890123456&test=on",
                             "ca-pub-1234567890123456/../x", " ca-pub-1234567890123456", "ca-pub-"}) {
    SCOPED_TRACE(client);
    record = std::make_shared<PlacementRecord>();
    // The id is written by the JSON library, which escapes the quotes in the second entry. The
    // file therefore parses, and it is the check of the id that refuses it.
    SetupPage(nlohmann::json{{"client", client}}.dump());
    EXPECT_EQ(Manager().adItems.at(0)->itemType, tr::AdType::admob) << "the stand-in serves";
    EXPECT_TRUE(record->scripts.empty()) << "no script is asked for";
    bool named = false;
    // Searches the whole log for a fragment, so the test does not depend on the wording around it
    // or on where the line appears.
    for (auto& line : LinesFrom(0)) named |= line.find("bad web.client") != std::string::npos;
    EXPECT_TRUE(named);
  }
}

TEST_F(AdPlacementTest, StartUpConfiguresOnceThenPlacesTheRewardAndSaysTheBannerIsMissing) {
  SetupPage(std::string(R"({"client": ")") + kPublisher + R"(", "test": false})");
  ASSERT_EQ(record->scripts.size(), 1u);
  EXPECT_FALSE(record->scripts[0].test);
  ASSERT_EQ(record->configs.size(), 1u);
  EXPECT_EQ(record->configs[0].preloadAdBreaks, std::optional<bool>(true));
  EXPECT_EQ(record->configs[0].sound, std::optional<bool>(true));
  // The script, then the configuration, then the reward placement of the request pass.
  EXPECT_EQ(record->calls, (std::vector<std::string>{"LoadScript", "AdConfig", "AdBreak reward props"}));
  // The missing banner is reported once and is not treated as a failed load that would be retried.
  EXPECT_EQ(Count("The Ad Placement API has no banner: the banner stays not loaded"), 1u);
  EXPECT_FALSE(Unit().bannerLoaded);
  EXPECT_FALSE(Unit().IsRequestBanner());
  EXPECT_FALSE(Unit().videoLoaded) << "nothing is loaded before the API offers it";
  Unit().SetPlacement();  // a second initialisation asks for nothing more
  EXPECT_EQ(record->scripts.size(), 1u);
  EXPECT_EQ(record->configs.size(), 1u);
}

TEST_F(AdPlacementTest, TheApiHearsTheGameGoSilentAndLoudAgainOnlyWhenItChanges) {
  SetupPage();
  tr::GameAdHelper::SetMuted(false);  // as at start-up: it knows already
  EXPECT_EQ(record->configs.size(), 1u);
  tr::GameAdHelper::SetMuted(true);
  // The repeated call changes nothing and must send nothing, so the count goes from one
  // configuration to two, not three.
  tr::GameAdHelper::SetMuted(true);
  ASSERT_EQ(record->configs.size(), 2u);
  EXPECT_EQ(record->configs[1].sound, std::optional<bool>(false));
  // An optional tests true when it holds a value, so this checks that the field was left out, not
  // that it was sent as false. A later configuration carries only the sound.
  EXPECT_FALSE(record->configs[1].preloadAdBreaks) << "counted on the first call only";
  EXPECT_FALSE(record->configs[1].onReady);
  tr::GameAdHelper::SetMuted(false);
  ASSERT_EQ(record->configs.size(), 3u);
  EXPECT_EQ(record->configs[2].sound, std::optional<bool>(true));
  EXPECT_FALSE(Manager().GetMuted());
}

// Fires the callbacks in the order of a watched ad: beforeAd holds the game, adViewed grants the
// reward, afterAd lets the game go on and Done ends the placement, which asks for the next one.
TEST_F(AdPlacementTest, AViewedRewardHoldsTheGameGrantsTheRewardAndPlacesTheNext) {
  SetupPage();
  FakeBreak& ad = OfferedReward();
  EXPECT_NE(Find("Video Loaded: adplacement"), npos);
  int rewards = 0;
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  EXPECT_TRUE(ad.showCalled);
  EXPECT_FALSE(tr::GameAdHelper::IsRewardVideoReady()) << "an offer is shown once";

  ad.options.beforeAd();
  EXPECT_TRUE(engine->holding());
  // The unit's own node is exempt from the hold, so its routines can go on while the rest of the
  // game stands still.
  EXPECT_FALSE(engine->Held(Unit().parentGameObj.get()));
  EXPECT_NE(Find("Video Open: adplacement"), npos);
  ad.options.adViewed();
  EXPECT_EQ(rewards, 1);
  ad.options.afterAd();
  EXPECT_FALSE(engine->holding()) << "the game goes on after the ad";
  size_t mark = Mark();
  // The final status "viewed" only closes the placement. The reward was granted at adViewed and
  // must not be granted a second time, so the count below is still 1.
  ad.Done("viewed");
  EXPECT_EQ(LinesFrom(mark).at(0), "adBreakDone : reward props viewed");
  EXPECT_NE(Find("Video Closed: adplacement", mark), npos);
  EXPECT_EQ(record->Count("reward"), 2u) << "the next video is asked for at once";
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(Unit().videoReqFail, 0);
}

TEST_F(AdPlacementTest, ADismissedRewardGrantsNothing) {
  SetupPage();
  FakeBreak& ad = OfferedReward();
  int rewards = 0;
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  // Plays the ad as dismissed rather than viewed. The game has to be released and the next
  // placement requested just as after a watched ad; only the reward is left out.
  ad.Watch(false);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Count("Video Completed: adplacement"), 0u);
  EXPECT_NE(Find("adDismissed : reward props, no reward"), npos);
  EXPECT_FALSE(engine->holding());
  EXPECT_EQ(record->Count("reward"), 2u);
  // A late adViewed of that ended placement grants nothing either.
  ad.options.adViewed();
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdPlacementTest, EveryStatusWithoutAnOfferIsALoadFailureThatBacksOff) {
  // The status is carried into the failure message but does not change the handling: each one
  // counts as a failed load with a first wait of 20 s.
  for (const char* status : {"notReady", "noAdPreloaded", "frequencyCapped", "timeout", "error", "other", "invalid"}) {
    SCOPED_TRACE(status);
    record = std::make_shared<PlacementRecord>();
    SetupPage();
    size_t mark = Mark();
    record->Last("reward")->Done(status);
    EXPECT_EQ(LinesFrom(mark), (std::vector<std::string>{"adBreakDone : reward props " + std::string(status),
                                                         "Video Failed: adplacement msg:" + std::string(status),
                                                         "videoIntervalRetry: 20", "videoReqFail: 1",
                                                         "adplacement event :video_loaded_failed"}));
    int rewards = 0;
    // With no offer to show, the request is dropped along with its callback, so the retry that
    // follows does not bring a late reward.
    tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
    EXPECT_FALSE(record->Last("reward")->showCalled);
    // At 19.5 s the 20 s wait is not over and the count is still 1; one second later, at 20.5 s,
    // the retry has been placed.
    RunFor(19.5);
    EXPECT_EQ(record->Count("reward"), 1u);
    RunFor(1);
    EXPECT_EQ(record->Count("reward"), 2u) << "retried after the back-off";
    EXPECT_EQ(rewards, 0);
  }
}

TEST_F(AdPlacementTest, SixFailuresInARowGiveTheVideoUpUntilThePlayerAsks) {
  SetupPage();
  std::vector<double> waits;
  for (int i = 0; i < 5; ++i) {
    record->Last("reward")->Done("noAdPreloaded");
    const double failedAt = engine->time();
    const size_t before = record->Count("reward");
    double placedAt = -1;
    // Runs past the longest wait of 90 s and keeps only the first moment at which the count has
    // grown, which is when the retry was placed.
    RunFor(95, [&] {
      if (placedAt < 0 && record->Count("reward") > before) placedAt = engine->time();
    });
    ASSERT_GT(placedAt, 0) << "failure " << i + 1 << " is retried";
    waits.push_back(placedAt - failedAt);
  }
  // The wait doubles from 20 s to 40 s and 80 s; the next doubling would give 160 s but is held at
  // 90 s, where it stays.
  const double expected[] = {20, 40, 80, 90, 90};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(waits[i], expected[i], 0.05) << "after failure " << i + 1;
  record->Last("reward")->Done("noAdPreloaded");
  // One second more than the longest wait, so a seventh attempt would have shown up. The first
  // placement and five retries make the 6 counted below.
  RunFor(91);
  EXPECT_NE(Find("videoReqFail : 6"), npos);
  EXPECT_NE(Find("abandon video req !"), npos);
  EXPECT_EQ(record->Count("reward"), 6u);
  // Giving up is not final: an explicit renewal places a request at once, without waiting for a
  // timer.
  tr::GameAdHelper::RenewRewardVideo();  // the reward screen opens
  EXPECT_EQ(record->Count("reward"), 7u);
}

TEST_F(AdPlacementTest, AnOfferThatLapsesIsAskedForAgainWithoutAFailure) {
  SetupPage(std::string(R"({"client": ")") + kPublisher + "\"}");
  // The interstitial becomes available only once the API has reported that it is ready, and this
  // test needs it next to an open reward offer.
  record->Ready();
  Frames(2);
  FakeBreak& offer = OfferedReward();
  EXPECT_TRUE(Unit().IsInterstitalLoaded());
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  ASSERT_EQ(record->Count("next"), 1u);
  EXPECT_FALSE(tr::GameAdHelper::IsRewardVideoReady()) << "the interstitial supersedes the offer";
  // The same callback that reports failures ends this placement, but an offer had already been
  // made, so it counts as lapsed: no failure is added and no back-off starts.
  offer.Done("ignored");  // the API drops the prompt for the later placement
  EXPECT_EQ(Unit().videoReqFail, 0);
  // A reward request made now would be a later placement than the interstitial and could displace
  // it in turn, so it waits for that one to end.
  EXPECT_EQ(record->Count("reward"), 1u) << "not while the interstitial placement is under way";
  // This status is the interstitial's failure, not the video's. It frees the unit to ask for the
  // reward again while the video's failure count stays at 0.
  record->Last("next")->Done("frequencyCapped");
  EXPECT_EQ(record->Count("reward"), 2u);
  EXPECT_EQ(Unit().videoReqFail, 0);
}

TEST_F(AdPlacementTest, InterstitialsAreNextPlacementsBetweenGamesOnceTheApiIsReady) {
  SetupPage();
  EXPECT_FALSE(Unit().interstitialLoaded);
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  EXPECT_EQ(record->Count("next"), 0u) << "nothing before the API is ready";
  record->Ready();
  EXPECT_NE(Find("Ad Placement API Init Complete"), npos);
  Frames(1);
  // Loaded means here that a break may be asked for. No "next" placement exists until the game
  // reaches a break and calls ShowInterstitialBetweenGames.
  EXPECT_TRUE(Unit().interstitialLoaded);
  EXPECT_NE(Find("Interstitial Loaded: adplacement"), npos);

  tr::GameAdHelper::ShowInterstitialBetweenGames();
  FakeBreak* next = record->Last("next");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->options.name, "between-games");
  EXPECT_FALSE(next->options.beforeReward) << "no reward callbacks on an interstitial";
  // The first placement has not reported Done yet, so a second request is ignored instead of being
  // queued.
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  EXPECT_EQ(record->Count("next"), 1u) << "one at a time";
  next->options.beforeAd();
  EXPECT_TRUE(engine->holding());
  EXPECT_NE(Find("Interstitial Open: adplacement"), npos);
  next->options.afterAd();
  EXPECT_FALSE(engine->holding());
  // Done ends the placement and, a frame later, the interstitial counts as loaded again without
  // any request in between.
  next->Done("viewed");
  EXPECT_NE(Find("adplacement event :interstitial_closed"), npos);
  Frames(1);
  EXPECT_TRUE(Unit().IsInterstitalLoaded()) << "the next break can show one again";

  // A break that shows nothing counts as a failure, with the API's status as its message.
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  record->Last("next")->Done("frequencyCapped");
  EXPECT_NE(Find("Interstitial Failed: adplacement msg:frequencyCapped"), npos);
  EXPECT_NE(Find("interstitialIntervalRetry: 20"), npos);
  EXPECT_FALSE(Unit().IsInterstitalLoaded());
  // Past the 20 s back-off the unit makes itself available again and its failure count returns to
  // 0, although no new placement was made.
  RunFor(21);
  EXPECT_TRUE(Unit().IsInterstitalLoaded());
  EXPECT_EQ(Unit().intiReqFail, 0);
}

TEST_F(AdPlacementTest, FormatsTurnedOffAreNeverPlaced) {
  SetupPage(std::string(R"({"client": ")") + kPublisher +
            R"(", "formats": {"rewardedVideo": false, "interstitial": false}})");
  record->Ready();
  Frames(2);
  // Both formats are asked for after the API is ready, so the empty list of breaks comes from the
  // settings and not from a start-up that is still incomplete.
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  tr::GameAdHelper::ShowRewardVideo([] {});
  EXPECT_TRUE(record->breaks.empty());
  EXPECT_FALSE(Unit().videoLoaded);
  EXPECT_FALSE(Unit().interstitialLoaded);
  // Written once in the whole run: the later show request does not repeat it.
  EXPECT_EQ(Count("The Ad Placement API serves no rewarded video here (web.formats in assets/ads.json)"), 1u);
}

TEST_F(AdPlacementTest, AUnitGoneMidAdReleasesTheGameAndHearsNothingMore) {
  SetupPage();
  FakeBreak& ad = OfferedReward();
  int rewards = 0;
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  ad.options.beforeAd();
  ASSERT_TRUE(engine->holding());
  // Removes the unit while its ad holds the game. The hold has to end with the unit, because
  // nobody would be left to release it when the ad finishes.
  Manager().adItems.clear();
  EXPECT_FALSE(engine->holding());
  // The record still owns the placement and its callbacks, which outlive the unit. Called now,
  // they must notice that it is gone and do nothing instead of reaching into it.
  ad.options.adViewed();
  ad.options.afterAd();
  ad.Done("viewed");
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdPlacementTest, TheStandInShowsNothingBetweenGames) {
  SetupScripted();
  Frames(1);
  // The interstitial is loaded, so the missing show is down to the AdMob unit taking no part in
  // breaks between games, not to a lack of ads.
  script->interstitial->Load();
  size_t mark = Mark();
  tr::GameAdHelper::ShowInterstitialBetweenGames();
  EXPECT_EQ(CallIndex("Interstitial.Show"), npos);
  EXPECT_TRUE(LinesFrom(mark).empty());
}

TEST(AdPlacementConfig, TheWebObjectIsReadFieldByField) {
  std::string problem;
  tr::AdsConfig c = tr::ParseAdsConfig(R"({"web": {"client": "ca-pub-0000000000000001", "test": false,
                                           "formats": {"interstitial": false}}})", &problem);
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(c.web.client, "ca-pub-0000000000000001");
  EXPECT_FALSE(c.web.test);
  // The formats object names only the interstitial, and the field it leaves out keeps its default
  // of true.
  EXPECT_TRUE(c.web.rewardedVideo);
  EXPECT_FALSE(c.web.interstitial);

  // A value of the wrong type falls back to that field's default and is named in the problem text.
  // Reading goes on after it, which is why one pass reports three fields.
  c = tr::ParseAdsConfig(R"({"web": {"client": 7, "test": "yes", "formats": []}})", &problem);
  EXPECT_EQ(c.web.client, "");
  EXPECT_TRUE(c.web.test);
  for (const char* field : {"web.client", "web.test", "web.formats"}) EXPECT_NE(problem.find(field), std::string::npos) << field;
  // When web is not an object at all, none of its fields is read, even if the value itself would
  // be a valid publisher id.
  c = tr::ParseAdsConfig(R"({"web": "ca-pub-0000000000000001"})", &problem);
  EXPECT_EQ(c.web.client, "");
  EXPECT_NE(problem.find("bad web"), std::string::npos);

  // The number of digits is not fixed at 16: nine digits and even a single one are accepted.
  for (const char* id : {"ca-pub-1234567890123456", "ca-pub-123456789", "ca-pub-0"})
    EXPECT_TRUE(tr::IsPublisherId(id)) << id;
  // The prefix is matched with its case, "ca-app-pub-" belongs to ad unit ids and does not count,
  // and 21 digits are too many. The last entry has Arabic-Indic digits after the prefix, since
  // only the ASCII digits 0 to 9 are accepted.
  for (const char* id : {"", "ca-pub-", "ca-pub-123456789012345x", "CA-PUB-1234567890123456", "ca-app-pub-1234567890123456",
                         "ca-pub-123456789012345678901", "ca-pub-\u0661\u0662"})
    EXPECT_FALSE(tr::IsPublisherId(id)) << id;
}

}  // namespace
}  // namespace adtest
