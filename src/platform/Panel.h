// Panel manager: screens opened by type, at a level, with optional panel data.
//
// Open<T>() builds the panel from its layout (the lowercased T::Name, e.g. "removegamepanel"),
// adds the T component, runs OnInit(data) then OnOpen(data) and returns; a panel that is already
// open is returned as it is (not opened twice). Close destroys the panel's node. Panels of a
// higher level draw over lower ones; within a level the latest opened is on top.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tr {

struct PanelData {
  virtual ~PanelData() = default;
};

enum class UILevel { Bg = 0, Common = 1, Pop = 2, Top = 3 };

class UIPanel : public Component {
 public:
  virtual std::string_view PanelName() const = 0;
  virtual void OnInit(std::shared_ptr<PanelData> /*data*/) {}
  virtual void OnOpen(std::shared_ptr<PanelData> /*data*/) {}
  virtual void OnClose() {}
  void CloseSelf();

  // The unique descendant named `childName` and its component T; logs an error and returns null
  // when there is none, so a broken layout degrades instead of crashing.
  template <class T>
  T* Bind(std::string_view childName) {
    Node* n = BindNode(childName);
    if (!n) return nullptr;
    T* c = n->GetComponent<T>();
    if (!c) Log::Error(std::string(PanelName()) + ": node '" + std::string(childName) + "' lacks the expected component");
    return c;
  }
  Node* BindNode(std::string_view childName);
};

// Convenience: `struct MyPanel : Panel<MyPanel> { static constexpr std::string_view Name = ...; }`.
template <class Self>
class Panel : public UIPanel {
 public:
  std::string_view PanelName() const override { return Self::Name; }
};

class PanelManager {
 public:
  explicit PanelManager(Node* uiRoot);

  template <class T>
  T* Open(UILevel level = UILevel::Common, std::shared_ptr<PanelData> data = nullptr) {
    if (auto* p = Find(T::Name)) return dynamic_cast<T*>(p);
    Node* n = Build(T::Name, level);
    T* panel = n->AddComponent<T>();
    Register(panel);
    panel->OnInit(data);
    panel->OnOpen(data);
    return panel;
  }
  template <class T>
  T* Get() const {
    return dynamic_cast<T*>(Find(T::Name));
  }
  template <class T>
  void Close() {
    Close(Find(T::Name));
  }
  void Close(UIPanel* panel);
  void CloseAll();
  UIPanel* Find(std::string_view name) const;
  // Open panels in opening order.
  std::vector<UIPanel*> OpenPanels() const;
  Node* LevelRoot(UILevel level) const;

 private:
  Node* Build(std::string_view name, UILevel level);
  void Register(UIPanel* panel);
  Node* root_;
  std::vector<Node*> levels_;
  std::vector<std::pair<std::string, NodeRef>> open_;
};

}  // namespace tr
