/*
 * Loads assets by name from one directory and turns layout JSON into live node trees. A layout is
 * parsed once and cached as a Template; its first build compiles the JSON into a plan, and later
 * instances come from that plan. Instantiate attaches a finished tree to its parent before waking
 * the components, and prefers a spare that MakeSpare built ahead of time. Plans point into the
 * template's JSON, so that JSON must stay alive and unchanged. Pictures, tunes and text go through
 * the same name check as layouts.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Synth.h"

namespace tr {

namespace {
constexpr std::string_view kScheme = "resources://";
constexpr int kMaxDepth = 32;     // deeper layouts are refused: no stack exhaustion on bad files
// Counted over the whole layout, not per level.
constexpr size_t kMaxNodes = 5000;

constexpr size_t kMaxComponents = 64;  // per node; real layouts use a handful
constexpr double kMaxCoord = 1e7;      // beyond any layout; keeps the geometry finite

// A layout number: finite and of a sane size (a double outside the float range is refused, not
// turned into infinity).
bool IsCoord(const nlohmann::json& v) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && std::fabs(d) <= kMaxCoord;
}
float Coord(const nlohmann::json& v) { return static_cast<float>(v.get<double>()); }

Vec2 ReadVec2(const nlohmann::json& v, Vec2 fallback) {
  // A malformed value leaves the whole vector at its fallback; it is never half applied.
  if (v.is_array() && v.size() == 2 && IsCoord(v[0]) && IsCoord(v[1])) return {Coord(v[0]), Coord(v[1])};
  return fallback;
}
Vec3 ReadVec3(const nlohmann::json& v, Vec3 fallback) {
  // A lone number fills all three axes, so a scale of 2 becomes {2, 2, 2}. A pair keeps the
  // fallback's z, so a scale of [2, 3] becomes {2, 3, 1}.
  if (IsCoord(v)) {
    float s = Coord(v);
    return {s, s, s};
  }
  if (v.is_array() && v.size() == 3 && IsCoord(v[0]) && IsCoord(v[1]) && IsCoord(v[2]))
    return {Coord(v[0]), Coord(v[1]), Coord(v[2])};
  if (v.is_array() && v.size() == 2 && IsCoord(v[0]) && IsCoord(v[1])) return {Coord(v[0]), Coord(v[1]), fallback.z};
  return fallback;
}

// The member `key` of an object, or null. (A const json's operator[] makes a std::string of the
// key on every look-up; find compares in place, and layouts are read for every node made.)
const nlohmann::json* Member(const nlohmann::json& j, std::string_view key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Reads the layout JSON once into what building a node needs, in the order it is needed; every
// later instance is built from this without looking a key up again.
std::unique_ptr<LayoutNode> Plan(const nlohmann::json& j, int depth, size_t& count) {
  // The count is shared by the whole recursion and may pass the limit, which is how MakePlan
  // learns that nodes were dropped. A node that is too deep is refused before it is counted.
  if (!j.is_object() || depth > kMaxDepth || ++count > kMaxNodes) return nullptr;
  auto plan = std::make_unique<LayoutNode>();
  const nlohmann::json* name = Member(j, "name");
  plan->name = name && name->is_string() ? name->get<std::string>() : "Node";
  if (const auto* active = Member(j, "active"); active && active->is_boolean()) {
    // Kept apart from the value so that Build calls SetActive only when the layout states it.
    plan->setsActive = true;
    plan->active = active->get<bool>();
  }
  RectTransform& r = plan->rect;
  // (json::value would throw on a "stretch" that is not a boolean.)
  if (const auto* stretch = Member(j, "stretch"); stretch && stretch->is_boolean() && stretch->get<bool>()) {
    // Applied before "rect", whose members can then adjust it: stretch with a size of [-20, -20]
    // keeps the anchors at the parent's edges and, with the centred pivot, insets the node by 10
    // on each side.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
  }
  if (const auto* rj = Member(j, "rect"); rj && rj->is_object()) {
    if (const auto* v = Member(*rj, "anchorMin")) r.anchorMin = ReadVec2(*v, r.anchorMin);
    if (const auto* v = Member(*rj, "anchorMax")) r.anchorMax = ReadVec2(*v, r.anchorMax);
    if (const auto* v = Member(*rj, "pivot")) r.pivot = ReadVec2(*v, r.pivot);
    if (const auto* v = Member(*rj, "size")) r.sizeDelta = ReadVec2(*v, r.sizeDelta);
    if (const auto* v = Member(*rj, "pos")) r.anchoredPosition = ReadVec2(*v, r.anchoredPosition);
    if (const auto* v = Member(*rj, "rot")) r.localEulerAngles = ReadVec3(*v, r.localEulerAngles);
    if (const auto* v = Member(*rj, "scale")) r.localScale = ReadVec3(*v, r.localScale);
  }
  if (const auto* components = Member(j, "components"); components && components->is_array()) {
    const auto& list = *components;
    // The full length is kept, beyond what is read, so that Build can report the excess.
    plan->listedComponents = list.size();
    for (size_t i = 0; i < list.size() && i < kMaxComponents; ++i) {
      const auto& cj = list[i];
      const nlohmann::json* typeField = cj.is_object() ? Member(cj, "type") : nullptr;
      if (!typeField || !typeField->is_string()) continue;
      LayoutNode::Part part;
      part.type = typeField->get<std::string>();
      // Keys come sorted; "alpha" must land after "color", which would reset it.
      const nlohmann::json* alpha = nullptr;
      // The values are stored as pointers into the JSON, not as copies, so the JSON must outlive
      // the plan.
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "alpha") alpha = &*it;
        else if (key != "type") part.properties.emplace_back(key, &*it);
      }
      if (alpha) part.properties.emplace_back("alpha", alpha);
      plan->parts.push_back(std::move(part));
    }
  }
  // A refused child is skipped together with its subtree; its siblings are still tried.
  if (const auto* children = Member(j, "children"); children && children->is_array())
    for (const auto& cj : *children)
      if (auto child = Plan(cj, depth + 1, count)) plan->children.push_back(std::move(*child));
  return plan;
}

std::unique_ptr<Node> Build(const LayoutNode& plan) {
  auto node = std::make_unique<Node>(plan.name);
  if (plan.setsActive) node->SetActive(plan.active);
  node->rect = plan.rect;
  if (plan.listedComponents > kMaxComponents)
    Log::Error("layout node '" + node->name + "' lists " + std::to_string(plan.listedComponents) +
               " components; only the first " + std::to_string(kMaxComponents) + " are read");
  for (const auto& part : plan.parts) {
    // The factory found is remembered in the plan, so later instances skip the registry. A type
    // that was not found is looked up again on the next build.
    if (!part.factory) part.factory = ComponentRegistry::Find(part.type);
    Component* c = part.factory ? node->AddComponentMadeBy(*part.factory) : nullptr;
    if (!c) {
      Log::Warning("layout node '" + node->name + "': unknown component type '" + part.type + "'");
      continue;
    }
    // Runs in the planned order, which puts "alpha" last.
    for (const auto& [key, value] : part.properties) c->SetProperty(key, *value);
  }
  for (const auto& child : plan.children) node->AddChild(Build(child));
  return node;
}

std::unique_ptr<Node> BuildPlanned(const LayoutPlan& plan) {
  // The root is null when the layout is not an object or starts too deep; the caller then gets no
  // node.
  auto n = plan.root ? Build(*plan.root) : nullptr;
  if (plan.nodesLeftOut) Log::Error("layout has more than 5000 nodes; the rest is left out");
  return n;
}

// The starting depth counts towards the limit: from 30, only levels 30, 31 and 32 are planned.
LayoutPlan MakePlan(const nlohmann::json& layout, int depth) {
  LayoutPlan plan;
  size_t count = 0;
  plan.root = Plan(layout, depth, count);
  // Exactly 5000 nodes is still complete; the refused 5001st is what pushes the count over.
  plan.nodesLeftOut = count > kMaxNodes;
  return plan;
}
}  // namespace

// The plan is temporary here, so each call reads the JSON afresh; templates keep theirs.
std::unique_ptr<Node> BuildNodeTree(const nlohmann::json& layout, int depth) { return BuildPlanned(MakePlan(layout, depth)); }

void AwakeTree(Node* root) {
  // Collect first: Awake may create nodes (they get their own Awake from their creator). The
  // lists borrow the last call's storage (an Awake that instantiates finds it taken and makes its
  // own), so a tile or a bullet made in a frame allocates none.
  thread_local std::vector<Component*> spareComps;
  thread_local std::vector<Node*> spareStack;
  std::vector<Component*> comps = std::move(spareComps);
  std::vector<Node*> stack = std::move(spareStack);
  comps.clear();
  stack.clear();
  stack.push_back(root);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->components()) comps.push_back(c.get());
    // Pushed in reverse so that the first child is popped first: a node's components wake before
    // those of its children, and one child's whole subtree before the next child.
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(it->get());
  }
  // An Awake may destroy the root. The reference then comes back empty and the loop stops before
  // using component pointers that went with it.
  NodeRef keep(root);
  for (auto* c : comps) {
    if (!keep.get()) break;
    c->Awake();
  }
  // Only the capacity is handed back, so no stale component pointers stay in the spare list.
  comps.clear();
  spareComps = std::move(comps);
  spareStack = std::move(stack);
}

Template::Template() = default;
Template::~Template() = default;

Resources::Resources(std::filesystem::path assetDir) : dir_(std::move(assetDir)) {}

void Resources::Init() {
  // The flag is set whatever the load gives, so the manifest is read at most once.
  if (initialised_) return;
  initialised_ = true;
  art_.Load(dir_ / "art.json");
}

std::optional<std::string> Resources::Normalise(std::string_view name) {
  if (name.substr(0, kScheme.size()) == kScheme) name.remove_prefix(kScheme.size());
  if (name.empty() || name.size() > 256) return std::nullopt;
  if (name.front() == '/' || name.back() == '/') return std::nullopt;
  for (char c : name)
    if (c == '\\' || c == '\0' || c == ':' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  // Every part must be a plain name: no "." or ".." steps.
  size_t start = 0;
  // Running up to and including the end lets the last part be checked as well. A doubled slash, as
  // in "a//b", shows up as an empty part and is refused.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(name);
}

std::optional<std::filesystem::path> Resources::Resolve(const std::string& relative) const {
  // The weakly canonical form also accepts a path that does not exist, so a result here does not
  // mean that the file is there.
  std::filesystem::path p = dir_ / relative;
  std::error_code ec, baseEc;
  auto canon = std::filesystem::weakly_canonical(p, ec);
  auto base = std::filesystem::weakly_canonical(dir_, baseEc);
  if (ec || baseEc) return std::nullopt;
  // A symlink inside assets/ must not lead out of it either.
  auto rel = canon.lexically_relative(base);
  // Compared part by part, not as text: with a base of "/x/assets", "/x/assets2/a" gives
  // "../assets2/a" and is refused, though the strings share a prefix.
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return canon;
}

static std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Only a file that cannot be opened gives nothing; an empty one gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const Template* Resources::LoadTemplate(std::string_view name) {
  // Two caches work together: this one is keyed by the name as the caller wrote it and skips
  // normalising, while templates_ is keyed by the normalised name and owns the templates.
  if (auto it = asked_.find(name); it != asked_.end()) return it->second;
  auto norm = Normalise(name);
  if (!norm) {
    Log::Error("refused resource name '" + std::string(name) + "'");
    return nullptr;
  }
  if (auto it = templates_.find(*norm); it != templates_.end()) {
    // Only successes are stored under the caller's spelling; a known failure is answered from
    // templates_.
    if (it->second) asked_.emplace(std::string(name), it->second.get());
    return it->second.get();
  }
  auto path = Resolve("layouts/" + *norm + ".json");
  auto text = path ? ReadFile(*path) : std::nullopt;
  if (!text) {
    Log::Error("template '" + *norm + "' not found");
    // The null entry remembers the failure, so a missing layout is read and logged once, not on
    // every request.
    templates_[*norm] = nullptr;
    return nullptr;
  }
  std::string why;
  auto j = ParseJsonText(*text, &why);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("template '" + *norm + "' " + (j.is_discarded() ? why : std::string("is not a JSON object")));
    templates_[*norm] = nullptr;
    return nullptr;
  }
  auto t = std::make_unique<Template>();
  t->name = *norm;
  // The JSON reaches its lasting place before PlanTemplate takes pointers into it; moving or
  // editing it after that would break the plan.
  t->root = std::move(j);
  auto* raw = t.get();
  templates_[*norm] = std::move(t);
  asked_.emplace(std::string(name), raw);
  return raw;
}

void Resources::PlanTemplate(const Template* tpl) {
  // Made on first need and then kept, for direct instances and spares alike.
  if (tpl && !tpl->plan) tpl->plan = std::make_shared<LayoutPlan>(MakePlan(tpl->root, 0));
}

Node* Resources::Instantiate(const Template* tpl, Node* parent) {
  if (!tpl || !parent) return nullptr;
  if (!tpl->spares.empty()) {
    Node* n = parent->AddChild(std::move(tpl->spares.back()));
    // The emptied slot must go before AwakeTree runs, because an Awake may instantiate this same
    // template and would take the null left there.
    tpl->spares.pop_back();
    // Needed on this path only: MakeSpare builds under Node::UntrackedBuild, the path below does
    // not.
    n->TrackComponents();
    AwakeTree(n);
    return n;
  }
  PlanTemplate(tpl);
  auto tree = BuildPlanned(*tpl->plan);
  if (!tree) return nullptr;
  Node* n = parent->AddChild(std::move(tree));
  // Waking comes after attaching, so an Awake already finds its node under the parent.
  AwakeTree(n);
  return n;
}

void Resources::KeepSpares(std::string_view templateName, size_t count) {
  const Template* tpl = LoadTemplate(templateName);
  if (!tpl) return;
  // Only sets the target; the trees are built later, one for each successful MakeSpare call.
  tpl->sparesWanted = count;
  // Lowering the target destroys the surplus at once: with three held and a count of 1, two go.
  if (tpl->spares.size() > count) tpl->spares.resize(count);
  // A template is listed once however often its count changes.
  if (std::find(spareKinds_.begin(), spareKinds_.end(), tpl) == spareKinds_.end()) spareKinds_.push_back(tpl);
}

// Builds at most one tree per call, so the cost can be spread over time, and returns true when it
// did. Kinds are filled in the order they were first requested, the first one completely before
// the next.
bool Resources::MakeSpare() {
  for (const Template* tpl : spareKinds_) {
    if (tpl->spares.size() >= tpl->sparesWanted) continue;
    PlanTemplate(tpl);
    Node::UntrackedBuild untracked;
    auto tree = BuildPlanned(*tpl->plan);
    if (!tree) {
      // Without this SparesMissing would stay true for good.
      tpl->sparesWanted = 0;  // an empty layout: nothing to keep
      continue;
    }
    tpl->spares.push_back(std::move(tree));
    return true;
  }
  return false;
}

bool Resources::SparesMissing() const {
  return std::any_of(spareKinds_.begin(), spareKinds_.end(), [](const Template* t) { return t->spares.size() < t->sparesWanted; });
}

size_t Resources::SpareCount(std::string_view templateName) {
  // Goes through the normal load, so asking about an unknown name can read the disk and log an
  // error.
  const Template* tpl = LoadTemplate(templateName);
  return tpl ? tpl->spares.size() : 0;
}

Node* Resources::Instantiate(std::string_view templateName, Node* parent) {
  return Instantiate(LoadTemplate(templateName), parent);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto norm = Normalise(name);
  if (!norm) {
    Log::Error("refused resource name '" + std::string(name) + "'");
    return std::nullopt;
  }
  // Text is not cached: each call reads the file again, and a missing one gives nothing without a
  // log entry.
  auto path = Resolve(*norm + ".json");
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

std::string Resources::LoadSprite(std::string_view name) {
  if (auto it = spriteNames_.find(name); it != spriteNames_.end()) return it->second;
  auto norm = Normalise(name);
  if (!norm) {
    Log::Error("refused picture name '" + std::string(name) + "'");
    return "";
  }
  if (!art_.Find(*norm) && !missingSprites_.count(*norm)) {
    // Keyed by the normalised name, so different spellings of one picture share a single warning.
    // The name is returned even when the manifest lacks it.
    missingSprites_[*norm] = true;
    Log::Warning("picture '" + *norm + "' is not in the art manifest");
  }
  spriteNames_.emplace(std::string(name), *norm);
  return *norm;
}

std::shared_ptr<AudioClip> Resources::LoadAudio(std::string_view name) {
  auto norm = Normalise(name);
  if (!norm) return nullptr;
  if (auto it = audio_.find(*norm); it != audio_.end()) return it->second;
  std::string file = *norm;
  // Only the last part picks the file, so "bgm/menu" reads music/menu.json. The cache keeps the
  // full name, so "a/menu" and "b/menu" become separate clips of the same tune.
  if (auto slash = file.rfind('/'); slash != std::string::npos) file = file.substr(slash + 1);
  std::shared_ptr<AudioClip> clip;
  auto path = Resolve("music/" + file + ".json");
  auto text = path ? ReadFile(*path) : std::nullopt;
  if (!text) {
    Log::Warning("audio clip '" + *norm + "' not found; it stays silent");
  } else {
    std::string error;
    auto j = ParseJsonText(*text, &error);
    // The parser and LoadTune report into the same string, so the warning below serves both
    // failures.
    clip = j.is_discarded() ? nullptr : LoadTune(j, &error);
    if (!clip) Log::Warning("audio clip '" + *norm + "' is malformed (" + error + "); it stays silent");
    else clip->name = *norm;
  }
  // A null clip is cached too, so a missing or malformed tune is tried and warned about once.
  audio_[*norm] = clip;
  return clip;
}

// These forwarders look up the current engine on every call, so they need one to be running and
// follow it if it changes.
const Template* ResLoader::LoadTemplate(std::string_view name) const { return Engine::Current().resources().LoadTemplate(name); }
Node* ResLoader::Instantiate(std::string_view name, Node* parent) const { return Engine::Current().resources().Instantiate(name, parent); }
std::string ResLoader::LoadSprite(std::string_view name) const { return Engine::Current().resources().LoadSprite(name); }
std::shared_ptr<AudioClip> ResLoader::LoadAudio(std::string_view name) const { return Engine::Current().resources().LoadAudio(name); }
std::optional<std::string> ResLoader::LoadText(std::string_view name) const { return Engine::Current().resources().LoadText(name); }

}  // namespace tr
