#include "platform/Panel.h"

#include <algorithm>
#include <cctype>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace tr {

void UIPanel::CloseSelf() {
  if (auto* e = Engine::TryCurrent()) e->panels().Close(this);
}

Node* UIPanel::BindNode(std::string_view childName) {
  Node* n = node()->FindDeep(childName);
  if (!n) Log::Error(std::string(PanelName()) + ": layout has no node '" + std::string(childName) + "'");
  return n;
}

PanelManager::PanelManager(Node* uiRoot) : root_(uiRoot) {
  for (const char* name : {"Bg", "Common", "Pop", "Top"}) {
    Node* level = root_->CreateChild(name);
    level->rect.anchorMin = {0, 0};
    level->rect.anchorMax = {1, 1};
    level->rect.sizeDelta = {0, 0};
    levels_.push_back(level);
  }
}

Node* PanelManager::LevelRoot(UILevel level) const { return levels_[static_cast<size_t>(level)]; }

Node* PanelManager::Build(std::string_view name, UILevel level) {
  std::string asset(name);
  std::transform(asset.begin(), asset.end(), asset.begin(), [](unsigned char c) { return std::tolower(c); });
  Node* parent = LevelRoot(level);
  Node* n = nullptr;
  if (auto* e = Engine::TryCurrent()) n = e->resources().Instantiate(asset, parent);
  if (!n) {
    // A missing layout still gives a (blank) panel, so the game goes on.
    n = parent->CreateChild(std::string(name));
    n->rect.anchorMin = {0, 0};
    n->rect.anchorMax = {1, 1};
    n->rect.sizeDelta = {0, 0};
  }
  n->name = std::string(name);
  return n;
}

void PanelManager::Register(UIPanel* panel) {
  // Forget panels whose nodes were destroyed without Close (by a parent, or directly).
  std::erase_if(open_, [](auto& e) { return !e.second.get(); });
  open_.emplace_back(std::string(panel->PanelName()), NodeRef(panel->node()));
}

namespace {
UIPanel* PanelOf(const NodeRef& ref) {
  Node* node = ref.get();
  if (!node || node->IsDestroyPending()) return nullptr;
  for (auto& c : node->components())
    if (auto* p = Node::ComponentCast<UIPanel>(c.get())) return p;
  return nullptr;
}
}  // namespace

UIPanel* PanelManager::Find(std::string_view name) const {
  for (auto& [n, ref] : open_)
    if (n == name)
      if (auto* p = PanelOf(ref)) return p;
  return nullptr;
}

void PanelManager::Close(UIPanel* panel) {
  if (!panel) return;
  Node* node = panel->node();
  auto it = std::find_if(open_.begin(), open_.end(), [&](auto& e) { return e.second.get() == node; });
  if (it == open_.end()) return;
  open_.erase(it);
  panel->OnClose();
  node->Destroy();
}

void PanelManager::CloseAll() {
  auto panels = OpenPanels();
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) Close(*it);
}

std::vector<UIPanel*> PanelManager::OpenPanels() const {
  std::vector<UIPanel*> out;
  // Each entry's own node: a stale entry of a panel destroyed without Close must not list the
  // panel opened since under the same name a second time.
  for (auto& [n, ref] : open_)
    if (auto* p = PanelOf(ref)) out.push_back(p);
  return out;
}

}  // namespace tr
