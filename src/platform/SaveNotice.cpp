/*
 * Shows or hides a banner by polling the save store's trouble text each frame and touching the
 * nodes only when that text changes.
 */
#include "platform/SaveNotice.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace tr {

void SaveNotice::Awake() {
  banner_ = node()->FindDeep("Banner");
  Node* reason = node()->FindDeep("Reason_Text");
  reason_ = reason ? reason->GetComponent<Text>() : nullptr;
  // Hidden to match the empty shown_: Update returns early while there is no trouble, so it would
  // not hide the banner itself.
  if (banner_) banner_->SetActive(false);
}

void SaveNotice::Update(float) {
  const std::string& trouble = Engine::Current().saves().trouble();
  if (trouble == shown_) return;
  shown_ = trouble;
  if (reason_) reason_->text = trouble;
  if (banner_) banner_->SetActive(!trouble.empty());
}

SaveNotice* AddSaveNotice(Engine& engine) {
  constexpr const char* kName = "SaveNotice";
  if (Node* there = engine.root()->Find(kName)) return there->GetComponent<SaveNotice>();
  Node* n = engine.resources().Instantiate("savenotice", engine.root());
  if (!n) {
    Log::Warning("no layout 'savenotice': a failed save is only in the log");
    return nullptr;
  }
  // The name is what the Find above looks for on a later call.
  n->name = kName;
  auto* notice = n->AddComponent<SaveNotice>();
  notice->Awake();
  return notice;
}

}  // namespace tr
