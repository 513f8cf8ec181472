/*
 * Keeps one node of the board in step with its shared PieceItem record. Awake finds the components
 * and subscribes to the bus; Start places the node and hooks the button, so the record must be set
 * by the time Start runs. A refresh message then runs RemoveMask, which tests the record against
 * the PlayField's lists and writes the result to CanMove, the mask and the button. A tap goes out
 * as a message carrying the record, and CanOnClick closes the piece to further taps.
 */
#include "board/Piece.h"

#include "board/CoverIndex.h"
#include "board/TileFeel.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

void Piece::Awake() {
  Node* n = node();
  if (Node* img = n->FindDeep("Piece_Image")) Piece_Image = img->GetComponent<Image>();
  if (Node* mask = n->FindDeep("Piece_Mash")) Piece_Mash = mask->GetComponent<Image>();
  hitArea_ = n->GetComponent<Image>();
  Piece_Button = n->GetComponent<Button>();
  if (!Piece_Button)
    if (Node* b = n->FindDeep("Piece_Button")) Piece_Button = b->GetComponent<Button>();
  if (Piece_Button) Piece_Button->clickHooked = false;  // a tap sounds through its message
  auto& bus = Engine::Current().bus();
  // Every piece answers the same send: they share one index of the board, made for that send.
  bus.Subscribe<RemoveGameRefreshPieceItem>(n, [this, &bus](const RemoveGameRefreshPieceItem&) {
    RemoveMask(&CoverIndex::ForSend(PlayField::Current(), bus.sendSerial()));
  });
  bus.Subscribe<RemoveGameUseShuffleProp>(n, [this](const RemoveGameUseShuffleProp&) { UseProp(); });
}

void Piece::Start() {
  InitPos();
  if (Piece_Button) {
    Piece_Button->AddListener([this] { OnClickButton(); });
    // Its button is disabled only while a higher tile covers it: the tap is answered all the same.
    Piece_Button->AddRefusedListener([this] {
      if (PieceItem && !PieceItem->CanMove) TileFeel::Blocked(node());
    });
  }
  if (PieceItem) {
    x = PieceItem->x;
    y = PieceItem->y;
    z = PieceItem->z;
  }
}

// With the default pitches a level-1 piece at (1, 1) lies at (115.5, 155) on layer 1 and at
// (115.5, 116.25) on layer 2. Even layers of level 2 shift by half a pitch on both axes, over the
// corner where four odd-layer cells meet. A hard stack ignores x and y and steps 7 units per
// layer: layer 3 on the left gives 21 - 231 = -210.
std::optional<Vec2> Piece::PlaceOf(const tr::PieceItem& r, float X, float Y) {
  const float fx = static_cast<float>(r.x), fy = static_cast<float>(r.y);
  switch (r.PieceType) {
    case PieceType::Level_1:
      if (r.Level != 1) return std::nullopt;
      return r.z % 2 != 0 ? Vec2{X * 1.5f * fx, Y * 2 * fy} : Vec2{X * 1.5f * fx, Y * 2 * fy - 0.5f * Y};
    case PieceType::Level_2_Normal: return r.z % 2 != 0 ? Vec2{X * fx, Y * fy} : Vec2{X * fx - 0.5f * X, Y * fy - 0.5f * Y};
    case PieceType::Level_2_LeftHard: return Vec2{static_cast<float>(7 * r.z) - 3 * X, 0};
    case PieceType::Level_2_RightHard: return Vec2{3 * X - static_cast<float>(7 * r.z), 0};
  }
  return std::nullopt;
}

void Piece::InitPos() {
  if (!PieceItem) return;
  const auto& r = *PieceItem;
  if (!KeepPlace)
    if (auto place = PlaceOf(r, PieceDisX, PieceDisY)) node()->rect.anchoredPosition = *place;
  if (Piece_Image) Piece_Image->sprite = loader_.LoadSprite("resources://Game/RemoveGame/" + std::to_string(r.Image_Type));
}

// Starts from the covered state and lifts it only at the end, so a type the switch does not know
// stays masked and locked.
void Piece::RemoveMask(const CoverIndex* index) {
  if (!PieceItem) return;
  if (Piece_Mash) Piece_Mash->enabled = true;
  PieceItem->CanMove = false;
  if (Piece_Button) Piece_Button->enabled = false;
  static const std::vector<PieceItemPtr> kNone;
  const PlayField* field = PlayField::Current();
  const auto& board = field ? field->PieceItemList : kNone;
  const auto& stacks = field ? field->HardItemList : kNone;
  const auto& me = *PieceItem;
  bool covered = false;
  bool buried = false;
  switch (me.PieceType) {
    case PieceType::Level_1:
    case PieceType::Level_2_Normal:
    case PieceType::Level_2_LeftHard:
    case PieceType::Level_2_RightHard: break;
    default: return;
  }
  if (index && index->usable()) {
    covered = index->Covered(me);
    buried = covered && index->Buried(me);
  } else {
    covered = ScanCovered(me, board, stacks);
    buried = covered && ScanBuried(me, board);
  }
  // Set before the early return, so a piece that is still covered but no longer hidden is drawn
  // again.
  node()->SetCulled(buried);
  if (covered) return;
  if (Piece_Mash) Piece_Mash->enabled = false;
  PieceItem->CanMove = true;
  if (Piece_Button) Piece_Button->enabled = true;
}

bool Piece::ScanCovered(const tr::PieceItem& me, const std::vector<PieceItemPtr>& board, const std::vector<PieceItemPtr>& stacks) {
  bool covered = false;
  switch (me.PieceType) {
    case PieceType::Level_1:
      for (auto& o : board)
        if (o.get() != &me && o->x == me.x && o->y == me.y && o->z > me.z) {
          covered = true;
          break;
        }
      break;
    case PieceType::Level_2_Normal:
      for (auto& o : board) {
        // Only layers of the other parity count, at whatever height above. An even piece at (2, 2)
        // is covered by odd ones with x and y of 1 or 2, an odd piece there by even ones with x
        // and y of 2 or 3.
        if (o.get() == &me || o->z <= me.z || (o->z % 2 == 0) == (me.z % 2 == 0)) continue;
        bool even = me.z % 2 == 0;
        int dx = o->x - me.x, dy = o->y - me.y;
        bool over = even ? (dx == 0 || dx == -1) && (dy == 0 || dy == -1) : (dx == 0 || dx == 1) && (dy == 0 || dy == 1);
        if (over) {
          covered = true;
          break;
        }
      }
      break;
    case PieceType::Level_2_LeftHard:
    case PieceType::Level_2_RightHard:
      for (auto& o : stacks)
        if (o.get() != &me && o->PieceType == me.PieceType && o->z > me.z) {
          covered = true;
          break;
        }
      break;
    default: break;
  }
  return covered;
}

// A level-2 piece under a full 2 x 2 block of the layer right above, or under a piece in the same
// spot two layers up, cannot be seen at all: it is not drawn until that changes.
bool Piece::ScanBuried(const tr::PieceItem& me, const std::vector<PieceItemPtr>& board) {
  bool buried = false;
  if (me.PieceType == tr::PieceType::Level_2_Normal) {
    // One bit per quarter. For an even piece at (2, 2), dx0 = -1 turns the neighbours (1, 1), (1,
    // 2), (2, 1) and (2, 2) into bits 0 to 3, together 0xF. Two records in one cell set the same
    // bit and cannot pass for two quarters.
    int quarters = 0;
    const int dx0 = me.z % 2 == 0 ? -1 : 0;
    for (auto& o : board) {
      if (o->z == me.z + 2 && o->x == me.x && o->y == me.y) {
        buried = true;
        break;
      }
      if (o->z == me.z + 1) {
        int dx = o->x - me.x - dx0, dy = o->y - me.y - dx0;
        if (dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1) quarters |= 1 << (dx * 2 + dy);
      }
    }
    buried = buried || quarters == 0xF;
  }
  return buried;
}

bool Piece::TakesTaps() const { return !hitArea_ || !PieceItem || PieceItem->CanOnClick; }

void Piece::OnClickButton() {
  if (!PieceItem || !PieceItem->CanOnClick) return;
  Engine::Current().bus().Send(RemoveGameMovePieceItem{PieceItem, NodeRef(node())});
  PieceItem->CanOnClick = false;
}

// Ten turns in 0.5 seconds, while the tile shrinks for 0.25 and grows back for 0.25. The picture
// is swapped at the smallest size, so the record must hold its new Image_Type by then.
void Piece::UseProp() {
  DORotate(node(), {0, 0, 3600}, 0.5f, RotateMode::FastBeyond360);
  NodeRef self(node());
  DOScale(node(), 0.1f, 0.25f)->OnComplete([this, self] {
    // The tween can outlast the piece, so the node reference is tested before a member is touched.
    if (!self.get()) return;
    if (Piece_Image && PieceItem)
      Piece_Image->sprite = loader_.LoadSprite("resources://Game/RemoveGame/" + std::to_string(PieceItem->Image_Type));
    // This runs from a tween, not from a refresh send, so it passes no index and scans the lists.
    RemoveMask();
    DOScale(node(), 1.f, 0.25f);
  });
}

// The sparkle hangs under the effect area, not under the node that is going. The area's ancestors
// are checked first, so nothing new is made in a tree about to be destroyed.
void Piece::OnDestroy() {
  if (Swept) return;
  const PlayField* field = PlayField::Current();
  Node* fxArea = field ? field->EffectArea.get() : nullptr;
  for (Node* n = fxArea; n; n = n->parent())
    if (n->IsDestroyPending()) return;  // the whole screen is closing
  if (!fxArea) return;
  if (Node* fx = loader_.Instantiate("resources://Effect/DisappearEffect", fxArea)) fx->SetWorldPosition(node()->WorldPosition());
}

}  // namespace tr
