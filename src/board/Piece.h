// The view of one board piece: places its node from the record's grid coordinates, shows its
// picture, masks itself while a higher piece covers it (the board as the PlayField holds it), and
// reports a tap to the game core through a message.
#pragma once
#include "platform/Component.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "vocabulary/PieceItem.h"

namespace tr {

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

  void Awake() override;
  void Start() override;
  // A tile on its way (to the tray, or lying in it) catches no tap: one meant for the free tile
  // under its flight goes to that one.
  void Update(float dt) override;
  void OnDestroy() override;

  void InitPos();
  void RemoveMask();
  void OnClickButton();
  void UseProp();

 private:
  ResLoader loader_;
  Image* hitArea_ = nullptr;  // the tile's own picture, where a tap lands
};

}  // namespace tr
