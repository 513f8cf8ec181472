#include "screens/WarmUpPlan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/RemoveGamePet.h"
#include "board/TileFeel.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Frontend.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/RisingText.h"
#include "platform/UI.h"
#include "platform/WarmUp.h"

namespace tr {

namespace {

constexpr int kPictures = 18;    // the piece and pet pictures 0..17
constexpr int kPrincesses = 4;   // the captive princesses' pictures 0..3
constexpr int kPetLevels = 4;    // pets seen in a game: level 1 to 4 (a level-2 clear, a merge)
constexpr float kTileLift = 1.2f;  // a picked tile's swell on its way to the tray (TileFeel)
constexpr float kBulletGrowth = 3;  // a shot's growth as it hits (Bullet)

// The layout with only what is drawn: its Image and Text components. No game component (and so
// no rule, no message handler) comes to life in a stand-in.
nlohmann::json LooksOnly(const nlohmann::json& layout) {
  nlohmann::json out = layout;
  if (!out.is_object()) return out;
  if (auto it = out.find("components"); it != out.end() && it->is_array()) {
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& c : *it)
      if (c.is_object())
        if (auto type = c.find("type"); type != c.end() && type->is_string() && (*type == "Image" || *type == "Text"))
          kept.push_back(c);
    *it = std::move(kept);
  }
  if (auto it = out.find("children"); it != out.end() && it->is_array())
    for (auto& child : *it) child = LooksOnly(child);
  return out;
}

// The canvas the stand-ins hang from while their steps last (each step keeps it alive).
struct Stage {
  Node canvas{"WarmUpCanvas"};
  Stage() { canvas.rect.sizeDelta = {kCanvasWidth, kCanvasHeight}; }
};

// Every step holds the planner (and so the stage): both go with the last step.
class Planner : public std::enable_shared_from_this<Planner> {
 public:
  Planner(WarmUp& w, Renderer& r) : w_(w), r_(r) {}

  // Steps that read the layout, plan its instances and put its stand-in under `parent` (the
  // stage's canvas when null), then its nodes' steps; `then` runs on the stand-in once it is there.
  void Screen(std::string name, std::string parentPath = "", std::function<void(Node*)> then = nullptr) {
    // The plan its instances are built from, a step of its own.
    w_.Add([name] { Engine::Current().resources().PlanTemplate(Engine::Current().resources().LoadTemplate(name)); });
    w_.Add([self = shared_from_this(), name = std::move(name), parentPath = std::move(parentPath), then = std::move(then)] {
      Node* parent = parentPath.empty() ? &self->stage_.canvas : self->stage_.canvas.Find(parentPath);
      const Template* tpl = Engine::Current().resources().LoadTemplate(name);
      if (!parent || !tpl) return;
      Node* standIn = parent->AddChild(BuildNodeTree(LooksOnly(tpl->root)));
      if (!standIn) return;
      self->Tree(standIn);
      if (then) then(standIn);
    });
  }

  // One step per drawn node of the subtree, parents first.
  void Tree(Node* root) {
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (!n->activeSelf()) continue;
      if (n->GetComponent<Image>() || n->GetComponent<Text>()) Prepare(n);
      for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(it->get());
    }
  }

  // The node as it stands when the step runs.
  void Prepare(Node* n) {
    w_.Add([self = shared_from_this(), ref = NodeRef(n)] {
      if (Node* node = ref.get()) self->r_.Prepare(*node);
    });
  }

  // The node with another picture, and `scaled` (the node itself when null) at another scale,
  // for as long as the step lasts.
  void Variant(Node* n, std::string sprite, float scale, Node* scaled = nullptr) {
    w_.Add([self = shared_from_this(), ref = NodeRef(n), scaledRef = NodeRef(scaled ? scaled : n), sprite = std::move(sprite), scale] {
      Node* node = ref.get();
      Node* s = scaledRef.get();
      Image* image = node ? node->GetComponent<Image>() : nullptr;
      if (!image || !s) return;
      const std::string was = image->sprite;
      const Vec3 wasScale = s->rect.localScale;
      image->sprite = sprite;
      s->rect.localScale = {scale, scale, 1};
      self->r_.Prepare(*node);
      image->sprite = was;
      s->rect.localScale = wasScale;
    });
  }

  // A node that code makes at its moment (`make` under the area at `areaPath`), made still (no
  // component but its pictures and texts runs) and prepared at each of `scales` with the area
  // scaled to `areaScale` (the area's own scale as the moment finds it).
  void Made(std::string areaPath, float areaScale, std::function<Node*(Node*)> make, std::vector<float> scales) {
    w_.Add([self = shared_from_this(), areaPath = std::move(areaPath), areaScale, make = std::move(make), scales = std::move(scales)] {
      Node* area = self->stage_.canvas.Find(areaPath);
      if (!area || !(area->rect.localScale.x > 0)) return;
      Node* made = make(area);
      if (!made) return;
      for (const auto& c : made->components())
        if (!dynamic_cast<Image*>(c.get()) && !dynamic_cast<Text*>(c.get())) c->enabled = false;
      for (float s : scales) self->ScaledTree(made, s * areaScale / area->rect.localScale.x);
    });
  }

  // The whole subtree with its root at another scale (an effect as its animation grows it).
  void ScaledTree(Node* root, float scale) {
    w_.Add([self = shared_from_this(), ref = NodeRef(root), scale] {
      Node* node = ref.get();
      if (!node) return;
      const Vec3 was = node->rect.localScale;
      node->rect.localScale = {scale, scale, 1};
      std::vector<Node*> stack{node};
      while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf()) continue;
        if (n->GetComponent<Image>() || n->GetComponent<Text>()) self->r_.Prepare(*n);
        for (auto& c : n->children()) stack.push_back(c.get());
      }
      node->rect.localScale = was;
    });
  }

  WarmUp& w_;
  Renderer& r_;
  Stage stage_;
};

std::string Sprite(const std::string& resource) { return Engine::Current().resources().LoadSprite(resource); }

float Number(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.is_object() ? j.find(key) : j.end();
  return j.is_object() && it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// The arena's two layouts (puzzle, battle) as the game screen's BattleStage reads them: the
// battle area's scale and the boss's size.
struct ArenaLayouts {
  float puzzleScale = 1, battleScale = 1, puzzleBoss = 0, battleBoss = 0;
};

ArenaLayouts FindArena(const nlohmann::json& layout) {
  ArenaLayouts a;
  std::vector<const nlohmann::json*> stack{&layout};
  while (!stack.empty()) {
    const nlohmann::json* n = stack.back();
    stack.pop_back();
    if (!n->is_object()) continue;
    if (auto cs = n->find("components"); cs != n->end() && cs->is_array())
      for (const auto& c : *cs)
        if (c.is_object() && c.value("type", "") == "BattleStage") {
          const auto puzzle = c.value("puzzle", nlohmann::json::object()), battle = c.value("battle", nlohmann::json::object());
          a.puzzleScale = Number(puzzle, "scale", 1);
          a.battleScale = Number(battle, "scale", 1);
          a.puzzleBoss = Number(puzzle, "boss", 0);
          a.battleBoss = Number(battle, "boss", 0);
        }
    if (auto ch = n->find("children"); ch != n->end() && ch->is_array())
      for (const auto& c : *ch) stack.push_back(&c);
  }
  return a;
}

// The scales an effect's own animation takes it through, largest first, a third of an octave apart
// down to its smallest, and the smallest itself: the steps at which a growing text gets a texture
// of its own (the atlas's pictures, a whole octave apart, are all met on the way). The smallest is
// where most effects come to rest (a label after its pop), and at its own size a text is made at
// exactly that size, off the steps.
std::vector<float> ScalesBetween(float lo, float hi) {
  std::vector<float> out;
  const float step = std::exp2(-1.f / 3);
  for (float s = hi; s >= lo * 0.99f && out.size() < 12; s *= step) out.push_back(s);
  if (out.empty() || out.back() > lo * 1.01f) out.push_back(lo);
  return out;
}

std::vector<float> AnimatedScales(const nlohmann::json& layout) {
  float lo = 1, hi = 1;
  if (auto rect = layout.find("rect"); rect != layout.end() && rect->is_object()) lo = hi = Number(*rect, "scale", 1);
  if (auto cs = layout.find("components"); cs != layout.end() && cs->is_array())
    for (const auto& c : *cs)
      if (c.is_object() && c.value("type", "") == "Animation" && c.contains("keys") && c["keys"].is_array())
        for (const auto& k : c["keys"]) {
          const float s = Number(k, "scale", -1);
          if (s > 0) {
            lo = std::min(lo, s);
            hi = std::max(hi, s);
          }
        }
  return ScalesBetween(lo, hi);
}

// One step a block of the tune, until it is ready to stream.
void ReadyTune(WarmUp& warmUp, std::shared_ptr<AudioClip> tune) {
  warmUp.Add([&warmUp, tune = std::move(tune)]() mutable {
    if (!tune->ReadyStream(1)) ReadyTune(warmUp, std::move(tune));
  });
}

}  // namespace

void PlanWarmUp(WarmUp& warmUp, Renderer& renderer) {
  auto p = std::make_shared<Planner>(warmUp, renderer);
  Resources& res = Engine::Current().resources();
  const Template* game = res.LoadTemplate("removegamepanel");
  const ArenaLayouts arena = game ? FindArena(game->root) : ArenaLayouts{};

  // Play, first its costliest part: the game's tune, read ahead and readied to stream (its peak
  // found) a second of it a step, where there is a sound device to play it; a slow phone whose
  // player taps Play within seconds has had time for this at least.
  warmUp.Add([&warmUp] {
    if (!Engine::Current().audioDevice()) return;
    if (auto tune = Engine::Current().resources().LoadAudio("resources://AudioClip/Quenfirth")) ReadyTune(warmUp, std::move(tune));
  });
  // Then the game screen (and the first-run hint over it), then every picture on a tile wherever
  // a tile goes, lifted on its way too; the bosses at the arena's two sizes (the boss's node is
  // sized, not scaled: the same on screen).
  p->Screen("removegamepanel", "", [p, arena](Node* screen) {
    for (const char* area : {"MainArea", "HardArea", "RemoveArea", "PropRemoveArea"})
      p->Screen("pieceitem", screen->name + "/" + area, [p, area](Node* tile) {
        Node* picture = tile->FindDeep("Piece_Image");
        if (!picture) return;
        for (int k = 0; k < kPictures; ++k) {
          const std::string sprite = Sprite("resources://Game/RemoveGame/" + std::to_string(k));
          p->Variant(picture, sprite, 1, tile);
          if (std::string_view(area) == "MainArea") p->Variant(picture, sprite, kTileLift, tile);
        }
      });
    if (Node* boss = screen->FindDeep("Boss"); boss && boss->rect.sizeDelta.x > 0)
      for (float size : {arena.puzzleBoss, arena.battleBoss})
        for (const char* picture : {"resources://Game/Boss/Boss1", "resources://Game/Boss/Boss2"})
          if (size > 0) p->Variant(boss, Sprite(picture), size / boss->rect.sizeDelta.x);
  });
  p->Screen("hintpanel");

  // A triple: its pet at every level's size, in the arena as the puzzle and as the battle lay it
  // out; the effects at the sizes their animations pass through; then the battle's shots and
  // bars, and the banner of a beaten boss.
  p->Screen("removegamepet", "RemoveGamePanel/BattleArea", [p, arena](Node* pet) {
    Node* picture = pet->FindDeep("Pet_Image");
    Node* area = pet->parent();
    if (!picture || !area || !(area->rect.localScale.x > 0)) return;
    for (float areaScale : {arena.puzzleScale, arena.battleScale})
      for (int level = 1; level <= kPetLevels; ++level)
        for (int k = 0; k < kPictures; ++k) {
          // The arena's scale of that layout goes onto the pet: the same size on screen.
          const float scale = RemoveGamePet::SizeOf(level) * areaScale / area->rect.localScale.x;
          p->Variant(picture, Sprite("resources://Game/RemoveGame/" + std::to_string(k)), scale, pet);
        }
  });
  // A triple's ring and its combo counts (a run of triples rarely goes past x6), as they grow
  // and pop, in the overlay as both layouts scale it.
  const std::vector<float> ring = ScalesBetween(TileFeel::kRingFrom, TileFeel::kRingTo), pop = ScalesBetween(1, RisingText::kPop);
  for (float areaScale : {arena.puzzleScale, arena.battleScale}) {
    p->Made("RemoveGamePanel/EffectArea", areaScale, [](Node* area) { return TileFeel::Ring(area, {0, 0}); }, ring);
    for (int combo = 2; combo <= 6; ++combo)
      p->Made("RemoveGamePanel/EffectArea", areaScale, [combo](Node* area) { return TileFeel::ComboLabel(area, {0, 0}, combo); }, pop);
  }
  for (const char* effect : {"DisappearEffect", "CommonEffect", "EnergyEffect", "LvUPEffect", "DieEffect"}) {
    const std::string name = std::string("resources://Effect/") + effect;
    const Template* tpl = res.LoadTemplate(name);
    if (!tpl) continue;
    const std::vector<float> scales = AnimatedScales(tpl->root);
    // The overlay scales with the arena: the sizes on screen of both its layouts.
    p->Screen(name, "RemoveGamePanel/EffectArea", [p, scales, arena](Node* fx) {
      Node* area = fx->parent();
      if (!area || !(area->rect.localScale.x > 0)) return;
      for (float areaScale : {arena.puzzleScale, arena.battleScale})
        for (float s : scales) p->ScaledTree(fx, s * areaScale / area->rect.localScale.x);
    });
    // A won puzzle's level-up plays over the board.
    if (std::string_view(effect) == "LvUPEffect")
      p->Screen(name, "RemoveGamePanel/MainArea", [p, scales](Node* fx) {
        for (float s : scales) p->ScaledTree(fx, s);
      });
  }
  p->Screen("petbullet", "RemoveGamePanel/EffectArea", [p](Node* shot) {
    p->Variant(shot, Sprite("resources://Bullet/0"), 1);
    p->Variant(shot, Sprite("resources://Bullet/1"), kBulletGrowth);
  });
  p->Screen("unithpbar", "RemoveGamePanel");
  // The banner of a beaten boss (as its layout says, on the way to level 2) pops in from a third
  // of its size.
  p->Screen("bossdefeatbanner", "RemoveGamePanel", [p](Node* banner) {
    for (float s : ScalesBetween(0.3f, 1.1f)) p->ScaledTree(banner, s);
  });

  // The result screens, with every princess who may be the one held.
  for (const char* result : {"removegameoverpanel", "removegamewinpanel"})
    p->Screen(result, "", [p](Node* screen) {
      Node* princess = screen->FindDeep("Princess_Cry");
      if (!princess) return;
      for (int k = 0; k < kPrincesses; ++k)
        p->Variant(princess, Sprite("resources://Game/Princess_Cry/" + std::to_string(k)), princess->rect.localScale.x);
    });

  // Pictures drawn at sizes that vary from one moment to the next: a triple's burst of
  // particles (shrinking as they fade), the sparkles of a landing, the units' shadows.
  for (const char* picture : {"Ui/Circle", "Ui/Star", "Ui/Diamond", "Effect/Sparkle", "Ui/Shadow"})
    warmUp.Add([&renderer, picture] { renderer.PreparePicture(picture); });

  // The dialogs a player may open at any time.
  for (const char* dialog : {"getproppanel", "rewardedvideopanel", "removegamesettingpanel"}) p->Screen(dialog);
}

}  // namespace tr
