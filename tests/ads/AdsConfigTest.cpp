// Settings of the stand-in network: the shipped file, broken files and the --ads override.
#include <fstream>

#include "AdsTestFixture.h"

namespace adtest {
namespace {

// Checks how ad settings are read from ads.json, and how bad input falls back to the values of a
// default-built tr::AdsConfig. A test picks an asset folder through UseAssets, which restarts the
// engine on it, then calls tr::LoadAdsConfig and compares the result field by field; Lines() gives
// the log written meanwhile, so complaints can be counted. UseAssets has to come before the load
// it is meant to affect. Two plain tests need no engine and run tables of values through the
// identifier check and the override parser.
class AdsConfigTest : public AdsTest {
 protected:
  // An asset folder holding only ads.json with `text` (none when `text` is null).
  void UseAssets(const char* text) {
    // Lies inside saveDir, so the fixture's TearDown deletes it too.
    assets = saveDir / "assets";
    std::filesystem::create_directories(assets);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine starts.
    if (text) std::ofstream(assets / "ads.json") << text;
    StartEngine(assets, 1);
  }
  std::vector<std::string> Lines() { return LinesFrom(0); }
  std::filesystem::path assets;
};

TEST_F(AdsConfigTest, ShippedFileMatchesTheBuiltInValues) {
  tr::AdsConfig loaded = tr::LoadAdsConfig();
  EXPECT_TRUE(Lines().empty());
  tr::AdsConfig builtIn;
  EXPECT_EQ(loaded.appId, builtIn.appId);
  EXPECT_EQ(loaded.bannerId, builtIn.bannerId);
  EXPECT_EQ(loaded.interstitialId, builtIn.interstitialId);
  EXPECT_EQ(loaded.videoId, builtIn.videoId);
  EXPECT_EQ(loaded.rewardInterstitialId, builtIn.rewardInterstitialId);
  EXPECT_FLOAT_EQ(loaded.fillRate, builtIn.fillRate);
  EXPECT_EQ(loaded.failureMessage, "No fill");
  for (const auto* id : {&builtIn.appId, &builtIn.bannerId, &builtIn.interstitialId, &builtIn.videoId,
                         &builtIn.rewardInterstitialId})
    EXPECT_TRUE(tr::IsAdUnitId(*id)) << *id;
}

TEST_F(AdsConfigTest, MissingOrBrokenFileGivesTheBuiltInValuesAndOneLine) {
  // The cast is needed because a braced list must deduce one element type, and a bare nullptr
  // would conflict with the string literals.
  for (const char* text : {static_cast<const char*>(nullptr), "{\"fillRate\": 0.5", "[1, 2]", ""}) {
    UseAssets(text);
    tr::AdsConfig c = tr::LoadAdsConfig();
    EXPECT_EQ(c.bannerId, tr::AdsConfig{}.bannerId);
    EXPECT_FLOAT_EQ(c.fillRate, tr::AdsConfig{}.fillRate);
    EXPECT_EQ(Lines().size(), 1u) << (text ? text : "(no file)");
    // Empties the folder between passes, so the null case has no leftover ads.json wherever it
    // stands in the list.
    std::filesystem::remove_all(assets);
  }
}

TEST_F(AdsConfigTest, DeeplyNestedFileIsRefused) {
  // The brackets balance, so depth is what gets this text refused, and the fillRate ahead of them
  // must be dropped as well.
  const std::string text = R"({"fillRate": 0.5, "extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  UseAssets(text.c_str());
  tr::AdsConfig c = tr::LoadAdsConfig();
  EXPECT_FLOAT_EQ(c.fillRate, tr::AdsConfig{}.fillRate) << "nothing of it is used";
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("nested deeper than 64 levels"), std::string::npos) << lines[0];
}

// Good and bad fields are mixed on purpose: a bad one falls back alone, while its neighbours, even
// within the same nested object, are still taken.
TEST_F(AdsConfigTest, BadFieldsKeepTheirBuiltInValuesAndAreNamed) {
  UseAssets(R"({"fillRate": 2, "loadDelaySeconds": 3.5, "failureMessage": "Network error",
                "adUnits": {"banner": "ca-app-pub-1/2", "rewardedVideo": "ca-app-pub-1111222233334444/5555666677"},
                "rewardSeconds": "long", "reward": {"type": "gems", "amount": -1}})");
  tr::AdsConfig c = tr::LoadAdsConfig();
  tr::AdsConfig builtIn;
  EXPECT_FLOAT_EQ(c.fillRate, builtIn.fillRate);
  EXPECT_FLOAT_EQ(c.loadDelay, 3.5f);
  EXPECT_EQ(c.failureMessage, "Network error");
  EXPECT_EQ(c.bannerId, builtIn.bannerId);
  EXPECT_EQ(c.videoId, "ca-app-pub-1111222233334444/5555666677");
  EXPECT_FLOAT_EQ(c.rewardSeconds, builtIn.rewardSeconds);
  EXPECT_EQ(c.rewardType, "gems");
  EXPECT_EQ(c.rewardAmount, builtIn.rewardAmount);
  auto lines = Lines();
  // Four bad fields share a single log line.
  ASSERT_EQ(lines.size(), 1u);
  for (const char* field : {"fillRate", "adUnits.banner", "rewardSeconds", "reward.amount"})
    EXPECT_NE(lines[0].find(field), std::string::npos) << field;
  EXPECT_EQ(lines[0].find("loadDelaySeconds"), std::string::npos);
}

TEST(AdsConfigIds, OnlyTheNetworkFormIsAnIdentifier) {
  struct Case {
    const char* id;
    bool ok;
  };
  // The accepted form has 16 digits, a slash and 10 digits. The refused ones have 15 or 17 digits,
  // 9 after the slash, a tilde, a letter, a further part, no text or another prefix.
  for (auto c : {Case{"ca-app-pub-7305918246153027/2841739056", true}, Case{"ca-app-pub-730591824615302/2841739056", false},
                 Case{"ca-app-pub-7305918246153027/284173905", false}, Case{"ca-app-pub-73059182461530271/2841739056", false},
                 Case{"ca-app-pub-7305918246153027~2841739056", false}, Case{"ca-app-pub-730591824615302a/2841739056", false},
                 Case{"ca-app-pub-7305918246153027/2841739056/1", false}, Case{"", false},
                 Case{"xx-app-pub-7305918246153027/2841739056", false}})
    EXPECT_EQ(tr::IsAdUnitId(c.id), c.ok) << c.id;
}

TEST(AdsConfigOverride, AcceptsAlwaysNeverOrARate) {
  struct Case {
    const char* value;
    bool ok;
    float rate;
  };
  for (auto c : {Case{"always", true, 1}, Case{"never", true, 0}, Case{"0.25", true, 0.25f}, Case{"1", true, 1},
                 Case{"0", true, 0}, Case{"1.5", false, 0.9f}, Case{"-0.1", false, 0.9f}, Case{"abc", false, 0.9f},
                 Case{"0.5x", false, 0.9f}, Case{"", false, 0.9f}, Case{"nan", false, 0.9f}, Case{"Always", false, 0.9f}}) {
    tr::AdsConfig config;
    // Starts from a rate that no accepted case yields, so a refused value such as "1.5" shows as
    // an untouched 0.9.
    config.fillRate = 0.9f;
    EXPECT_EQ(tr::ApplyAdsOverride(c.value, config), c.ok) << c.value;
    EXPECT_FLOAT_EQ(config.fillRate, c.rate) << c.value;
  }
}

TEST_F(AdsConfigTest, RememberedOverrideAppliesToEveryLaterLoad) {
  EXPECT_TRUE(tr::SetAdsOverride("never"));
  EXPECT_FALSE(tr::SetAdsOverride("sometimes"));  // refused, the earlier one stays
  EXPECT_FLOAT_EQ(tr::LoadAdsConfig().fillRate, 0);
  // The override outlives the engine restart and also applies when there is no file to read.
  UseAssets(nullptr);
  EXPECT_FLOAT_EQ(tr::LoadAdsConfig().fillRate, 0);
  tr::ClearAdsOverride();
  EXPECT_FLOAT_EQ(tr::LoadAdsConfig().fillRate, tr::AdsConfig{}.fillRate);
}

}  // namespace
}  // namespace adtest
