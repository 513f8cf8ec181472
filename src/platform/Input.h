// Input gathered by the front end (or a script) for one frame.
#pragma once
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Node.h"

namespace tr {

class Node;
class Button;

struct Input {
  std::vector<Vec2> taps;              // canvas units, this frame
  std::vector<std::string> keysDown;   // lowercase key names ("k", "escape", "f11", "return")
  std::optional<Vec2> pointer;         // mouse position, for hover
  bool altHeld = false;

  bool GetKeyDown(std::string_view key) const {
    return std::find(keysDown.begin(), keysDown.end(), key) != keysDown.end();
  }
  void ClearFrame() {
    taps.clear();
    keysDown.clear();
  }
};

// While on a node, taps find the node and its subtree where they stand at `rest`, not where an
// entrance animation has them now: a dialog that pops in takes a tap on a button at the button's
// own place from the first frame, and a shrunken neighbour never gets it.
class TapsAtRest : public Component {
 public:
  RectTransform rest;
};

// Topmost raycast target under the point (in draw order, last drawn first) among active nodes.
Node* RaycastTop(Node* root, Vec2 canvasPoint);
// The button a tap at this point would press: the nearest enabled Button at or above the topmost
// raycast target. Null when nothing takes the tap.
Button* ButtonAt(Node* root, Vec2 canvasPoint);
// The nearest button at or above the topmost raycast target, enabled or not.
Button* NearestButtonAt(Node* root, Vec2 canvasPoint);
// Presses a button as a player's tap does: nothing unless its node is active in the hierarchy,
// the button is enabled and interactable. A disabled button (on an active node) refuses the
// press: its refusal listeners run, and the result is false as for any press that did nothing.
bool PressButton(Button* button);
// Called for every press made between frames (scripts, the bot), before the button acts;
// recordings use it. One observer at a time; empty to remove.
void SetPressObserver(std::function<void(Button*)> observer);
// Index path of a node from the root ("1/1/0/4"), and back; replays address buttons by it.
std::string IndexPath(const Node* node);
Node* NodeAtIndexPath(Node* root, const std::string& path);

}  // namespace tr
