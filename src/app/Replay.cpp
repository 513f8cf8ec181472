#include "app/Replay.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace tr {

Recorder::Recorder(Engine& engine, const std::string& file, uint64_t seed, const std::string& ads) : engine_(engine), out_(file) {
  if (!out_) {
    Log::Error("cannot write the recording '" + file + "'");
    return;
  }
  auto record = [&](const char* key) {
    auto loaded = engine.saves().Load(key);
    return loaded.status == SaveStore::Status::Ok ? loaded.value : nlohmann::json();
  };
  nlohmann::json header = {{"replay", 1}, {"seed", seed}, {"ads", ads}, {"save", record("LocalData")}, {"settings", record("Settings")}};
  out_ << header.dump() << "\n";
  SetPressObserver([this](Button* b) {
    out_ << nlohmann::json({{"f", engine_.frameCount() + 1}, {"press", IndexPath(b->node())}}).dump() << "\n";
  });
}

Recorder::~Recorder() {
  SetPressObserver(nullptr);
  if (out_) out_ << nlohmann::json({{"f", engine_.frameCount()}, {"end", true}}).dump() << std::endl;
}

void Recorder::BeforeFrame() {
  if (!out_) return;
  uint64_t f = engine_.frameCount() + 1;
  for (Vec2 t : engine_.input().taps) out_ << nlohmann::json({{"f", f}, {"tap", {t.x, t.y}}}).dump() << "\n";
  for (auto& k : engine_.input().keysDown) out_ << nlohmann::json({{"f", f}, {"key", k}}).dump() << "\n";
}

std::optional<Recording> LoadRecording(const std::string& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read the recording '" + file + "'";
    return std::nullopt;
  }
  Recording r;
  std::string line;
  int lineNo = 0;
  bool header = false;
  uint64_t lastFrame = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    auto fail = [&](const std::string& what) {
      *error = file + " line " + std::to_string(lineNo) + ": " + what;
      return std::nullopt;
    };
    if (!j.is_object()) return fail("not a JSON object");
    if (!header) {
      if (!j.contains("replay") || !j.contains("seed") || !j["seed"].is_number_unsigned()) return fail("not a recording header");
      r.seed = j["seed"].get<uint64_t>();
      if (j.contains("ads") && j["ads"].is_string()) r.ads = j["ads"].get<std::string>();
      r.save = j.value("save", nlohmann::json());
      r.settings = j.value("settings", nlohmann::json());
      header = true;
      continue;
    }
    if (!j.contains("f") || !j["f"].is_number_unsigned()) return fail("event without a frame");
    Recording::Event e;
    e.frame = j["f"].get<uint64_t>();
    if (e.frame < lastFrame) return fail("frames out of order");
    lastFrame = e.frame;
    if (j.contains("end")) {
      r.endFrame = e.frame;
      break;
    }
    if (j.contains("tap") && j["tap"].is_array() && j["tap"].size() == 2 && j["tap"][0].is_number() && j["tap"][1].is_number()) {
      e.kind = "tap";
      e.x = j["tap"][0].get<float>();
      e.y = j["tap"][1].get<float>();
    } else if (j.contains("key") && j["key"].is_string()) {
      e.kind = "key";
      e.text = j["key"].get<std::string>();
    } else if (j.contains("press") && j["press"].is_string()) {
      e.kind = "press";
      e.text = j["press"].get<std::string>();
    } else {
      return fail("unknown event");
    }
    r.events.push_back(e);
  }
  if (!header) {
    *error = file + ": empty recording";
    return std::nullopt;
  }
  if (!r.endFrame) r.endFrame = lastFrame;
  return r;
}

void RestoreSaves(Engine& engine, const Recording& recording) {
  if (recording.save.is_object()) engine.saves().Save("LocalData", recording.save);
  if (recording.settings.is_object()) engine.saves().Save("Settings", recording.settings);
}

void Replayer::BeforeFrame(Engine& engine) {
  uint64_t f = engine.frameCount() + 1;
  while (next_ < rec_.events.size() && rec_.events[next_].frame <= f) {
    const auto& e = rec_.events[next_++];
    if (e.frame < f) continue;
    if (e.kind == "tap") engine.input().taps.push_back({e.x, e.y});
    else if (e.kind == "key") engine.input().keysDown.push_back(e.text);
    else if (e.kind == "press") {
      Node* n = NodeAtIndexPath(engine.root(), e.text);
      PressButton(n ? n->GetComponent<Button>() : nullptr);
    }
  }
}

bool Replayer::finished(const Engine& engine) const { return engine.frameCount() >= rec_.endFrame; }

}  // namespace tr
