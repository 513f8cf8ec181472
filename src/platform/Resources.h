// Resource loader. Names are "resources://Folder/Name" paths or bare asset names ("pieceitem");
// both resolve inside the assets folder only (a name with "..", a leading "/", a backslash or a
// NUL is refused).
//   templates  -> assets/layouts/<name>.json
//   text       -> assets/<name>.json (tables: "Config/LevelConfig")
//   audio      -> assets/music/<last part of the name>.json, note data for the synthesiser
//   pictures   -> entries of assets/art.json
// Everything is cached after its first load.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Art.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/NodeRef.h"
#include "platform/RectTransform.h"

namespace tr {

class Node;

// A layout read once: each node's name, activity, layout and components with the properties to
// set, in order (the values stay in the template's JSON).
struct LayoutNode {
  struct Part {
    std::string type;
    std::vector<std::pair<std::string, const nlohmann::json*>> properties;
    // The type's factory, looked up at the first build that finds it (every instance after
    // that is made without a look-up by name).
    mutable const ComponentRegistry::Factory* factory = nullptr;
  };
  std::string name;
  bool setsActive = false, active = true;
  RectTransform rect;
  size_t listedComponents = 0;
  std::vector<Part> parts;
  std::vector<LayoutNode> children;
};
struct LayoutPlan {
  std::unique_ptr<LayoutNode> root;
  bool nodesLeftOut = false;  // the layout had more nodes than are built
};

struct Template {
  Template();
  ~Template();  // (where Node is known: the spares are trees)
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;
  std::string name;
  nlohmann::json root;
  // Made from `root` at the first instance (so `root` must not change after that).
  mutable std::shared_ptr<LayoutPlan> plan;
  // Instances built ahead, not yet awake and unknown to the engine (Resources::MakeSpare), and
  // how many are wanted.
  mutable std::vector<std::unique_ptr<Node>> spares;
  mutable size_t sparesWanted = 0;
};

class Resources {
 public:
  explicit Resources(std::filesystem::path assetDir);
  // One-time initialisation: reads the art manifest.
  void Init();
  bool initialised() const { return initialised_; }

  // "resources://Game/RemoveGame/3" -> "Game/RemoveGame/3"; nullopt for a name that could leave
  // the assets folder.
  static std::optional<std::string> Normalise(std::string_view name);

  const Template* LoadTemplate(std::string_view name);
  // Builds the template's node tree under `parent` and runs Awake on its components. Null
  // without a template or without a parent (there are no loose nodes).
  Node* Instantiate(const Template* tpl, Node* parent);
  Node* Instantiate(std::string_view templateName, Node* parent);
  // Makes the plan an instance is built from now (otherwise the first Instantiate does).
  void PlanTemplate(const Template* tpl);

  // Spare instances: trees of a template built ahead of the moment that needs them, kept off
  // the scene. Building runs only constructors and layout properties (no Awake, no Start, no
  // engine list), so a spare made early changes nothing; Instantiate takes one when there is
  // one (then hands its components to the engine and runs Awake, as for a fresh tree), which
  // is the same tree a fresh build gives. `count` is how many to keep at hand.
  void KeepSpares(std::string_view templateName, size_t count);
  // Builds one spare that is wanted and missing; false when none is missing.
  bool MakeSpare();
  bool SparesMissing() const;
  size_t SpareCount(std::string_view templateName);
  std::optional<std::string> LoadText(std::string_view name);
  // The picture name to put into an Image; logs once and returns the name anyway when the
  // manifest has no such picture (the renderer then draws a placeholder).
  std::string LoadSprite(std::string_view name);
  std::shared_ptr<AudioClip> LoadAudio(std::string_view name);

  const ArtManifest& art() const { return art_; }
  const std::filesystem::path& assetDir() const { return dir_; }

 private:
  std::optional<std::filesystem::path> Resolve(const std::string& relative) const;
  std::filesystem::path dir_;
  bool initialised_ = false;
  ArtManifest art_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  // Templates by the name they were asked for as it came ("resources://Effect/X" or "x"): a
  // name asked for again is not checked and normalised again.
  std::map<std::string, const Template*, std::less<>> asked_;
  std::vector<const Template*> spareKinds_;  // templates with spares wanted
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> audio_;
  std::map<std::string, bool, std::less<>> missingSprites_;
  // Picture names as asked for ("resources://Game/RemoveGame/3") and what they normalise to:
  // a tile asks at every start and every shuffle.
  std::map<std::string, std::string, std::less<>> spriteNames_;
};

// Builds a node tree from layout JSON (also used by tests and the fuzzer). Throws nothing: bad
// fields are skipped with a log line. Awake is not run here.
std::unique_ptr<Node> BuildNodeTree(const nlohmann::json& layout, int depth = 0);
// Runs Awake on every component of the subtree, parents first.
void AwakeTree(Node* root);

// The per-owner loader handle that screens and components keep; it forwards to the engine's
// Resources.
class ResLoader {
 public:
  const Template* LoadTemplate(std::string_view name) const;
  Node* Instantiate(std::string_view templateName, Node* parent) const;
  std::string LoadSprite(std::string_view name) const;
  std::shared_ptr<AudioClip> LoadAudio(std::string_view name) const;
  std::optional<std::string> LoadText(std::string_view name) const;
};

}  // namespace tr
