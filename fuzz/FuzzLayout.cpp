// Layout files, read the way the game instantiates a template: JSON text, BuildNodeTree, then the
// tree goes under the canvas, Awake runs and a few frames pass. A layout of any shape must give a
// bounded tree (depth and node count capped, geometry finite) or nothing, and never crash.
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/Engine.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace {

constexpr int kMaxDepth = 32;
constexpr size_t kMaxNodes = 5000;

bool Finite(tr::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(tr::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Walk(const tr::Node* n, int depth, size_t& count) {
  ++count;
  FUZZ_CHECK(depth <= kMaxDepth);
  const tr::RectTransform& r = n->rect;
  FUZZ_CHECK(Finite(r.anchorMin) && Finite(r.anchorMax) && Finite(r.pivot) && Finite(r.sizeDelta));
  FUZZ_CHECK(Finite(r.anchoredPosition) && Finite(r.localEulerAngles) && Finite(r.localScale));
  for (const auto& c : n->children()) {
    FUZZ_CHECK(c && c->parent() == n);
    Walk(c.get(), depth + 1, count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tr::fuzz::ScratchDir assets("layout-assets"), saves("layout-saves");
  // As Resources::LoadTemplate reads a layout file.
  const nlohmann::json layout = tr::ParseJsonText(tr::fuzz::AsText(data, size));
  if (layout.is_discarded()) return 0;

  tr::Engine engine(tr::EngineConfig{.assetDir = assets.path(), .saveDir = saves.path()});
  std::unique_ptr<tr::Node> tree = tr::BuildNodeTree(layout);
  if (!layout.is_object()) FUZZ_CHECK(!tree);
  if (!tree) return 0;
  size_t count = 0;
  Walk(tree.get(), 0, count);
  FUZZ_CHECK(count <= kMaxNodes);

  // What Resources::Instantiate does with it, then the frames that follow.
  tr::Node* root = engine.uiRoot()->AddChild(std::move(tree));
  tr::AwakeTree(root);
  for (int i = 0; i < 3; ++i) engine.Frame(1 / 60.f);
  root->Destroy();
  engine.Frame(1 / 60.f);
  return 0;
}
