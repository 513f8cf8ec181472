#include "screens/DesktopControls.h"

#include <algorithm>
#include <utility>

#include "board/Piece.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace tr {

namespace {
// Presses a button of an open panel as a tap would. (Inside the frame: a recording keeps the key
// that caused it, not this press.)
bool Click(UIPanel* panel, const char* name) {
  Node* n = panel ? panel->node()->FindDeep(name) : nullptr;
  return PressButton(n ? n->GetComponent<Button>() : nullptr);
}

constexpr std::pair<const char*, const char*> kDialogs[] = {
    {"RewardedVideoPanel", "Close_Button"}, {"HintPanel", "OK_Button"},          {"GetPropPanel", "NO_Button"},
    {"RemoveGameSettingPanel", "Close_Button"}, {"RemoveGameWinPanel", nullptr}, {"RemoveGameOverPanel", nullptr},
    {"RemoveGamePanel", "Setting_Button"},  {"RemoveGameMainPanel", "Setting_Button"},
};
}  // namespace

bool DesktopControls::Back() {
  auto& panels = Engine::Current().panels();
  // The topmost first: the top level, then the latest opened.
  auto open = panels.OpenPanels();
  std::reverse(open.begin(), open.end());
  std::stable_sort(open.begin(), open.end(), [](UIPanel* a, UIPanel* b) {
    return a->node()->parent()->SiblingIndex() > b->node()->parent()->SiblingIndex();
  });
  for (UIPanel* p : open) {
    for (auto& [name, button] : kDialogs)
      if (p->PanelName() == name) {
        if (!button) return false;  // a result screen waits for its own choice
        return Click(p, button);
      }
  }
  return false;
}

void DesktopControls::Update(float) {
  auto& in = Engine::Current().input();
  if (in.GetKeyDown("escape") || in.GetKeyDown("ac back")) Back();
  Hover();
}

void DesktopControls::Hover() {
  auto& in = Engine::Current().input();
  Node* now = nullptr;
  if (in.pointer) {
    Button* b = ButtonAt(Engine::Current().root(), *in.pointer);
    if (b && b->node()->GetComponent<Piece>()) now = b->node();
  }
  if (now == hovered_.get()) return;
  auto tint = [](Node* piece, Color c) {
    if (auto* img = piece ? piece->GetComponent<Image>() : nullptr) img->color = c;
  };
  tint(hovered_.get(), Color{1, 1, 1, 1});
  tint(now, Color{1.f, 0.93f, 0.62f, 1});
  hovered_ = now;
}

}  // namespace tr
