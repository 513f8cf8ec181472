// The view of one board piece: places its node from the record's grid coordinates, shows its
// picture, masks itself while a higher piece covers it (the board as the PlayField holds it), and
// reports a tap to the game core through a message.
#pragma once
#include <optional>

#include "platform/Component.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include <vector>

#include "vocabulary/PieceItem.h"

namespace tr {

class CoverIndex;

class Piece : public Component {
 public:
  PieceItemPtr PieceItem;
  int32_t x = 0, y = 0, z = 0;
  float PieceDisX = 77;
  float PieceDisY = 77.5f;
  Image* Piece_Image = nullptr;
  Button* Piece_Button = nullptr;
  Image* Piece_Mash = nullptr;
  // Set when the piece goes with the whole board (the clean-up after a game or before level 2):
  // it then leaves without its sparkle, which would play over the next board.
  bool Swept = false;
  // Set by whoever puts a piece straight into the slot bar or the holding row (a resumed game):
  // its first frame then shows the picture but keeps the node where it was put.
  bool KeepPlace = false;

  // Where a piece of this record lies in its area (the board or the hard stacks), by its type;
  // none for a type without a place of its own (a level-1 piece of another level).
  static std::optional<Vec2> PlaceOf(const tr::PieceItem& record, float pitchX = 77, float pitchY = 77.5f);

  void Awake() override;
  void Start() override;
  // A tile on its way (to the tray, or lying in it) catches no tap: one meant for the free tile
  // under its flight goes to that one. (Asked when a tap lands, not kept up every frame.)
  bool TakesTaps() const override;
  void OnDestroy() override;

  void InitPos();
  // The cover test. With an index of the board (one per refresh) it looks the neighbours up
  // instead of scanning the lists; the answer is the same.
  void RemoveMask(const CoverIndex* index = nullptr);
  void OnClickButton();
  void UseProp();

  // The cover test by scanning the lists, as the rules state it: whether a higher piece covers
  // `me`, and (for a covered level-2 piece) whether it is hidden altogether.
  static bool ScanCovered(const tr::PieceItem& me, const std::vector<PieceItemPtr>& board,
                          const std::vector<PieceItemPtr>& stacks);
  static bool ScanBuried(const tr::PieceItem& me, const std::vector<PieceItemPtr>& board);

 private:
  ResLoader loader_;
  Image* hitArea_ = nullptr;  // the tile's own picture, where a tap lands
};

}  // namespace tr
