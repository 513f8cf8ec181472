// RectTransform, the layout of a node in its parent's rectangle: a header of its own, so that
// what describes layouts (the layout plans, hit tests) does not pull in the scene tree.
#pragma once
#include "platform/Math.h"

namespace tr {

// Layout of a node inside its parent's rectangle, in UI units (y up). With equal anchors the
// rectangle has size `sizeDelta` and its pivot sits at the anchor point + `anchoredPosition`;
// with stretched anchors the size is the anchored span + `sizeDelta`.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition;
  Vec3 localEulerAngles;  // degrees
  Vec3 localScale{1, 1, 1};
};

}  // namespace tr
