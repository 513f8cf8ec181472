/*
 * Plays the tile effects as tweens that set scale, rotation and colour from elapsed time. The
 * callbacks hold a NodeRef and look the node up again, since a tile can go while its tween runs.
 * Pick ends in Bounce; Triple makes ghost copies, draws them together and lets the first one set
 * off Burst, which adds particles, a ring and the combo label. The combo count and the last label
 * are static and so shared by all calls.
 */
#include "board/TileFeel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Piece.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/ParticleBurst.h"
#include "platform/Resources.h"
#include "platform/RisingText.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "sound/SoundEffects.h"

namespace tr::TileFeel {

namespace {
constexpr float kTau = 6.2831853f;
constexpr float kLift = 0.2f;           // the swell of a lifted tile
constexpr float kRise = 0.12f;          // share of the flight spent rising
constexpr float kBounceSeconds = 0.24f;
constexpr float kSquash = 0.13f;
constexpr float kWiggleSeconds = 0.36f;
constexpr float kWiggleDegrees = 10;
constexpr Color kBlush{1, 0.5f, 0.45f, 1};

void Bounce(Node* tile) {
  if (!tile) return;
  NodeRef ref(tile);
  // Flattened on impact, then a damped wobble back to its size.
  DOCustom(tile, kBounceSeconds, [ref](float u) {
    Node* n = ref.get();
    if (!n) return;
    // One full sine wave fading to zero. At u = 0.25, a is 0.75, so the tile is about 1.10 wide
    // and 0.90 high; at u = 1 it is back at scale 1.
    const float a = std::sin(kTau * u) * (1 - u);
    n->rect.localScale = {1 + kSquash * a, 1 - kSquash * a, 1};
  })->SetEase(Ease::Linear);
}

struct Combo {
  const Engine* engine = nullptr;
  double last = 0;
  int count = 0;
};

// The window runs from the last triple, not the first: triples at 10, 12.5 and 15 seconds count 1,
// 2, 3, and one at 18.5 starts again at 1.
int CountCombo() {
  static Combo combo;
  Engine& e = Engine::Current();
  // A clock that went back is another engine's, one made where the last one was.
  if (combo.engine != &e || e.time() < combo.last || e.time() - combo.last > kComboSeconds) combo = {&e, e.time(), 0};
  combo.last = e.time();
  return ++combo.count;
}

// The length of the matrix's first column is the horizontal scale whatever the rotation: scale 2
// turned by 90 degrees gives (0, 2), so 2. Callers use it for both axes.
float WorldScale(const Node* n) {
  const Affine w = n->WorldMatrix();
  return std::hypot(w.m[0][0], w.m[1][0]);
}

// A copy of the tile as it looks, in the effect area (which may be scaled).
Node* Ghost(Node* area, Node* tile) {
  Node* g = area->CreateChild("TripleGhost");
  g->rect.sizeDelta = tile->Size();
  g->SetWorldPosition(tile->WorldPosition());
  // Cancels the area's own scale: a tile drawn at 1.5 in an area drawn at 0.75 needs a local scale
  // of 2. The lower bound avoids a division by zero.
  const float k = WorldScale(tile) / std::max(1e-3f, WorldScale(area));
  g->rect.localScale = {k, k, 1};
  auto* back = g->AddComponent<Image>();
  back->sprite = "Ui/Tile";
  // The ghost must not catch taps meant for the tiles beneath it.
  back->raycastTarget = false;
  if (auto* piece = tile->GetComponent<Piece>(); piece && piece->Piece_Image) {
    Node* pic = g->CreateChild("Picture");
    pic->rect = piece->Piece_Image->node()->rect;
    auto* img = pic->AddComponent<Image>();
    img->sprite = piece->Piece_Image->sprite;
    img->preserveAspect = true;
    img->raycastTarget = false;
  }
  return g;
}

}  // namespace

// The ring is returned still, at 0.3 of its 100 units; the caller has to animate and destroy it,
// as Burst does.
Node* Ring(Node* area, Vec2 at) {
  Node* ring = area->CreateChild("TripleRing");
  ring->rect.sizeDelta = {100, 100};
  ring->SetWorldPosition(at);
  ring->rect.localScale = {kRingFrom, kRingFrom, 1};
  auto* img = ring->AddComponent<Image>();
  img->sprite = "Ui/Ring";
  img->color = Color{1, 0.95f, 0.7f, 0.9f};
  img->raycastTarget = false;
  return ring;
}

Node* ComboLabel(Node* area, Vec2 at, int combo) {
  Node* label = RisingText::Spawn(area, at, "Combo x" + std::to_string(combo), 46, Color{1, 0.86f, 0.3f, 1},
                                  Color{0.45f, 0.16f, 0.05f, 1});
  if (!label) return nullptr;
  auto* rising = label->GetComponent<RisingText>();
  rising->life = 1.0f;
  rising->rise = 70;
  return label;
}

namespace {

void Burst(Node* area, Vec2 at, const std::string& picture, int combo) {
  BurstStyle style;
  style.count = 24;
  style.sprites = {"Ui/Circle", "Ui/Star", "Ui/Diamond"};
  style.colors = {Color{1, 1, 1, 1}, Color{1, 0.85f, 0.35f, 1}};
  // Each main colour goes in twice beside one white and one gold: three colours give 8 entries, 6
  // of them the picture's. A picture without an art entry keeps just the first two.
  if (const ArtEntry* art = Engine::Current().resources().art().Find(picture))
    for (const Color& c : art->MainColours()) style.colors.insert(style.colors.end(), 2, c);  // mostly the picture's
  style.speedMin = 260;
  style.speedMax = 660;
  style.sizeMin = 11;
  style.sizeMax = 24;
  style.lifeMin = 0.5f;
  style.lifeMax = 0.75f;
  style.gravity = 650;
  style.drag = 1.6f;
  ParticleBurst::Spawn(area, at, style);

  // A ring that flashes out from the burst.
  Node* ring = Ring(area, at);
  auto* img = ring->GetComponent<Image>();
  DOScale(ring, kRingTo, 0.3f);
  NodeRef ringRef(ring);
  // Scale and fade both last 0.3 seconds, so the ring is removed when it is fully grown and fully
  // transparent.
  DOColor(img, Color{1, 0.95f, 0.7f, 0}, 0.3f)->OnComplete([ringRef] {
    if (Node* n = ringRef.get()) n->Destroy();
  });

  // One combo count at a time: the next replaces the one still rising ("x3" over "x4" read as neither).
  static NodeRef lastCombo;
  if (combo > 1) {
    if (Node* old = lastCombo.get(); old && !old->IsDestroyPending()) old->Destroy();
    if (Node* label = ComboLabel(area, at + Vec2{0, 64}, combo)) lastCombo = label;
  }
  SoundEffects::Play("pop");
}
}  // namespace

// Call it before the move, as it reads the scale under the old parent. A tile drawn at 1.2 with
// local scale 1, going to a parent drawn at 0.8, gives 1.5. A target scale near zero gives 1
// instead of a huge ratio.
float ScaleIn(const Node* tile, const Node* newParent) {
  if (!tile || !newParent) return 1;
  const float there = WorldScale(newParent) * tile->rect.localScale.x;
  return there > 1e-4f ? WorldScale(tile) / there : 1;
}

// A ratio within 0.001 of 1 starts no tween. The end scale is 1, whatever local scale the tile
// had. The tween itself is linear because Evaluate already applies the curve; another ease would
// bend it twice.
void Settle(Node* tile, float fromScale, float seconds) {
  if (!tile || std::fabs(fromScale - 1) < 1e-3f) return;
  NodeRef ref(tile);
  DOCustom(tile, seconds, [ref, fromScale](float t) {
    if (Node* n = ref.get()) {
      const float s = fromScale + (1 - fromScale) * Evaluate(Ease::InOutQuad, t);
      n->rect.localScale = {s, s, 1};
    }
  })->SetEase(Ease::Linear);
}

void Pick(Node* tile, float flightSeconds, float fromScale) {
  if (!tile) return;
  // Lifted, not pushed in: no pressed shade on a tile that rises.
  if (auto* b = tile->GetComponent<Button>()) b->pressedFrame = 0;
  NodeRef ref(tile);
  DOCustom(tile, flightSeconds, [ref, fromScale](float t) {
    Node* n = ref.get();
    if (!n) return;
    // The lift reaches 1 at t = 0.12 from both sides, so there is no jump, and returns to 0 at the
    // end. From 1.5, the base at that peak is about 1.486 and the tile is drawn at about 1.78. The
    // end scale of 1 is where Bounce starts.
    const float lift = t < kRise ? Evaluate(Ease::OutQuad, t / kRise) : 1 - Evaluate(Ease::InOutQuad, (t - kRise) / (1 - kRise));
    const float base = fromScale + (1 - fromScale) * Evaluate(Ease::InOutQuad, t);
    const float s = base * (1 + kLift * lift);
    n->rect.localScale = {s, s, 1};
  })->SetEase(Ease::Linear)->OnComplete([ref] { Bounce(ref.get()); });
}

void Blocked(Node* tile) {
  if (!tile) return;
  NodeRef ref(tile);
  // The tile blushes red for a moment, then is exactly the colour it was.
  Image* face = tile->GetComponent<Image>();
  const Color was = face ? face->color : Color{};
  DOCustom(tile, kWiggleSeconds, [ref, face, was](float u) {
    Node* n = ref.get();
    if (!n) return;
    // Three swings that die out: the first peaks near 9.2 degrees and the angle is back at zero
    // when u is 1. The blush below starts at full strength and is down to a quarter halfway
    // through.
    n->rect.localEulerAngles.z = kWiggleDegrees * std::sin(3 * kTau * u) * (1 - u);
    if (face) face->color = Lerp(was, kBlush, (1 - u) * (1 - u));
  })->SetEase(Ease::Linear);
  SoundEffects::Play("blocked");
}

// The combo is counted before the checks, so a triple with no area or no live tiles still counts
// and returns its number.
int Triple(Node* area, const std::vector<NodeRef>& tiles) {
  const int combo = CountCombo();
  std::vector<Node*> live;
  Vec2 centre;
  for (const NodeRef& r : tiles)
    if (Node* n = r.get()) {
      live.push_back(n);
      centre = centre + n->WorldPosition();
    }
  if (!area || live.empty()) return combo;
  // The average of the live tiles only: (0, 0), (100, 0) and (200, 60) meet at (100, 20).
  centre = centre * (1.f / static_cast<float>(live.size()));
  std::string picture;
  if (auto* piece = live.front()->GetComponent<Piece>(); piece && piece->Piece_Image) picture = piece->Piece_Image->sprite;
  NodeRef areaRef(area);
  for (size_t i = 0; i < live.size(); ++i) {
    Node* g = Ghost(area, live[i]);
    NodeRef ghost(g);
    DOScale(g, g->rect.localScale.x * 0.8f, kGatherSeconds)->SetEase(Ease::InQuad);
    auto move = DOMove(g, centre, kGatherSeconds);
    move->SetEase(Ease::InQuad);
    // Just the first ghost carries the burst, so a triple bursts once. What it needs is captured
    // by value, since it runs after this call has returned, and the area is looked up again in
    // case it has gone.
    if (i == 0)
      move->OnComplete([ghost, areaRef, centre, picture, combo] {
        if (Node* g0 = ghost.get()) g0->Destroy();
        if (Node* a = areaRef.get()) Burst(a, centre, picture, combo);
      });
    else
      move->OnComplete([ghost] {
        if (Node* gi = ghost.get()) gi->Destroy();
      });
  }
  return combo;
}

}  // namespace tr::TileFeel
