// Recordings of a run: the seed, the ad setting, the saved records the run started from, and every
// input with the frame it belongs to. Played back headless, a recording reaches the same state,
// so a bug report is one small file.
//
// The file is JSON lines: a header {"replay":1,"seed":S,"ads":A,"save":{...},"settings":{...}},
// then {"f":F,"tap":[x,y]} / {"f":F,"key":"k"} (input of frame F), {"f":F,"press":"1/1/0/4"}
// (a button pressed just before frame F, addressed by its index path), and last {"f":F,"end":true}.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tr {

class Engine;

class Recorder {
 public:
  // Opens the file and writes the header; the save records are read from the engine's store.
  Recorder(Engine& engine, const std::string& file, uint64_t seed, const std::string& ads);
  ~Recorder();
  bool ok() const { return out_.good(); }
  // Records the frame's input; call right before engine.Frame.
  void BeforeFrame();

 private:
  Engine& engine_;
  std::ofstream out_;
};

struct Recording {
  uint64_t seed = 0;
  std::string ads;
  nlohmann::json save;      // "LocalData" record or null
  nlohmann::json settings;  // "Settings" record or null
  struct Event {
    uint64_t frame = 0;
    std::string kind;  // tap, key, press
    float x = 0, y = 0;
    std::string text;
  };
  std::vector<Event> events;
  uint64_t endFrame = 0;
};

// Null and a message when the file cannot be used.
std::optional<Recording> LoadRecording(const std::string& file, std::string* error);
// Writes the recording's saved records into the engine's (empty) save folder.
void RestoreSaves(Engine& engine, const Recording& recording);

class Replayer {
 public:
  explicit Replayer(const Recording& recording) : rec_(recording) {}
  // Applies the inputs that belong to the next frame; call right before engine.Frame.
  void BeforeFrame(Engine& engine);
  bool finished(const Engine& engine) const;

 private:
  const Recording& rec_;
  size_t next_ = 0;
};

}  // namespace tr
