// Script lines fed one by one to ScriptRunner::Execute on a small scene: the main panel with the
// nodes of the shipped layout, a menu whose buttons open and close panels (one closes its own panel), a
// pop-up, nested nodes with equal names and an inactive one. Whatever the lines, Execute must
// return "" or one error line and never crash. Waits and frame counts above half a second are
// skipped here so one input stays fast, except the absurd ones the runner has to refuse.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/ScriptRunner.h"
#include "platform/UI.h"

namespace {

constexpr float kStep = 1 / 60.f;
constexpr size_t kMaxLines = 64;
constexpr size_t kMaxLineLength = 4096;  // as ScriptRunner::Run
constexpr double kMaxWaitSeconds = 0.5;
constexpr double kMaxFrames = 30;

class RemoveGameMainPanel : public tr::Panel<RemoveGameMainPanel> {
 public:
  static constexpr std::string_view Name = "RemoveGameMainPanel";
};
class MenuPanel : public tr::Panel<MenuPanel> {
 public:
  static constexpr std::string_view Name = "MenuPanel";
};
class PopPanel : public tr::Panel<PopPanel> {
 public:
  static constexpr std::string_view Name = "PopPanel";
};

tr::Button* AddButton(tr::Node* parent, const char* name, std::function<void()> onClick) {
  tr::Node* n = parent->CreateChild(name);
  n->rect.sizeDelta = {200, 80};
  n->AddComponent<tr::Image>();
  auto* b = n->AddComponent<tr::Button>();
  if (onClick) b->AddListener(std::move(onClick));
  return b;
}

// The shipped main screen, parsed once: reading it anew for every input would cost most of the
// time of one run.
const nlohmann::json& MainLayout() {
  static const nlohmann::json layout = [] {
    std::ifstream in(std::filesystem::path(TILE_ASSET_DIR) / "layouts" / "removegamemainpanel.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
  }();
  FUZZ_CHECK(layout.is_object());
  return layout;
}

void BuildScene(tr::Engine& engine) {
  auto& panels = engine.panels();
  // As Resources::Instantiate would build it, from the layout already in memory.
  tr::Node* main = panels.Open<RemoveGameMainPanel>(tr::UILevel::Bg)->node();
  std::unique_ptr<tr::Node> tree = tr::BuildNodeTree(MainLayout());
  main->rect = tree->rect;
  while (tree->ChildCount() > 0) tree->GetChild(0)->SetParent(main, false);
  tr::AwakeTree(main);
  tr::Node* menu = panels.Open<MenuPanel>()->node();
  AddButton(menu, "Play_Button", [&panels] {
    tr::Node* pop = panels.Open<PopPanel>(tr::UILevel::Pop)->node();
    if (!pop->Find("Back_Button")) AddButton(pop, "Back_Button", [&panels] { panels.Close<PopPanel>(); });
  });
  AddButton(menu, "Close_Button", [&panels] { panels.Close<MenuPanel>(); });
  AddButton(menu, "Quit_Button", [&engine] { engine.RequestQuit(); });
  AddButton(menu->CreateChild("Left"), "Mask", nullptr);
  AddButton(menu->CreateChild("Right"), "Mask", nullptr)->interactable = false;
  tr::Node* hidden = menu->CreateChild("Hidden");
  AddButton(hidden, "Hidden_Button", nullptr);
  hidden->SetActive(false);
  menu->CreateChild("Label");
}

enum class Cost { Cheap, TooLong, Refused };
// A wait or frame count this harness does not want to spend time on is TooLong; one whose frame
// count does not fit the runner's counter must be Refused by the runner.
Cost CostOf(const std::string& line) {
  auto w = tr::SplitWords(line);
  if (w.size() != 2 || (w[0] != "wait" && w[0] != "frames")) return Cost::Cheap;
  const bool wait = w[0] == "wait";
  const double v = std::strtod(w[1].c_str(), nullptr);
  if (v <= (wait ? kMaxWaitSeconds : kMaxFrames)) return Cost::Cheap;
  if (v > (wait ? 1e18 : 1e19) || std::isnan(v)) return Cost::Refused;
  return Cost::TooLong;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  tr::Log::SetCapture(true);  // as the headless game: `state` reports the log
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tr::fuzz::ScratchDir assets("script-assets"), saves("script-saves");

  tr::Engine engine(tr::EngineConfig{.assetDir = assets.path(), .saveDir = saves.path()});
  BuildScene(engine);
  tr::ScriptRunner runner(engine, kStep);
  runner.AddCommand("noop", [](const std::vector<std::string>& args) {
    return args.empty() ? std::string() : std::string("noop takes no arguments");
  });
  runner.stateHook = [](nlohmann::json& s) { s["score"] = 7; };
  runner.screenshotHook = [](const std::string& file) { return file == "shot.png"; };

  std::istringstream in(std::string(tr::fuzz::AsText(data, size)));
  std::ostringstream out;
  std::string line;
  for (size_t n = 0; n < kMaxLines && !engine.quitRequested() && std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const Cost cost = CostOf(line);
    if (line.size() > kMaxLineLength || cost == Cost::TooLong) continue;
    const uint64_t frame = engine.frameCount();
    const std::string error = runner.Execute(line, out);
    FUZZ_CHECK(error.find('\n') == std::string::npos);  // one line, or nothing
    if (cost == Cost::Refused) FUZZ_CHECK(!error.empty() && engine.frameCount() == frame);
  }
  tr::Log::TakeCaptured();
  return 0;
}
