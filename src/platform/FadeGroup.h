// Fades a whole subtree together: every Image and Text below its node (itself included) is drawn
// at its own alpha times the group's. The members are the ones that exist at the first SetAlpha.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/NodeRef.h"

namespace tr {

class Image;
class Text;

class FadeGroup : public Component {
 public:
  void SetAlpha(float alpha);
  float alpha() const { return alpha_; }

 private:
  struct Member {
    NodeRef node;
    Image* image = nullptr;
    Text* text = nullptr;
    float base = 1;
  };
  void Collect(Node* n);
  std::vector<Member> members_;
  bool collected_ = false;
  float alpha_ = 1;
};

}  // namespace tr
