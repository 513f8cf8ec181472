// Recordings of a run: the seed, the ad setting, the saved records the run started from, and every
// input with the frame it belongs to. Played back headless, a recording reaches the same state,
// so a bug report is one small file.
//
// The file is JSON lines: a header {"replay":1,"seed":S,"ads":A,"save":{...},"settings":{...}},
// then {"f":F,"tap":[x,y]} / {"f":F,"key":"k"} (input of frame F), {"f":F,"press":"1/1/0/4"}
// (a button pressed just before frame F, addressed by its index path), and last {"f":F,"end":true}.
//
// A recording is at most kMaxRecordingFrames long and kMaxRecordingBytes large: the recorder
// stops there (with a log line) and the reader refuses anything beyond, so no file can make a
// replay run for ever or take the memory of the machine.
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

// Ten hours of play at 60 frames a second.
constexpr uint64_t kMaxRecordingFrames = 10ull * 60 * 60 * 60;
// Ten hours of the bot's play write about 4 MB, ten hours of ten taps a second about 13 MB.
constexpr uint64_t kMaxRecordingBytes = 64ull << 20;

class Recorder {
 public:
  // Opens the file and writes the header; the save records are read from the engine's store.
  Recorder(Engine& engine, const std::string& file, uint64_t seed, const std::string& ads);
  ~Recorder();
  // False once a write has failed (the file cannot be trusted then).
  bool ok() const { return !failed_; }
  // Records the frame's input; call right before engine.Frame.
  void BeforeFrame();
  // Writes the last line and closes the file. False, with *error, when any write or the close
  // failed (a full disk): the incomplete file is then removed.
  bool Finish(std::string* error);

 private:
  void Write(const nlohmann::json& line);
  void Stop(const std::string& why);

  Engine& engine_;
  std::string file_;
  std::ofstream out_;
  uint64_t bytes_ = 0;
  bool failed_ = false;
  bool stopped_ = false;  // at a limit: the rest of the run is not recorded
  uint64_t stopFrame_ = 0;  // where the recording then ends
  bool finished_ = false;
};

struct Recording {
  uint64_t seed = 0;
  std::string ads;
  nlohmann::json save;      // "LocalData" record or null
  nlohmann::json settings;  // "Settings" record or null
  nlohmann::json game;      // "GameInProgress" record (the game the run went on with) or null
  struct Event {
    enum class Kind : uint8_t { Tap, Key, Press };
    uint64_t frame = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;
    std::string text;  // the key, or the button's index path
  };
  std::vector<Event> events;
  uint64_t endFrame = 0;
};

// Null and a message when the file cannot be used.
std::optional<Recording> LoadRecording(const std::string& file, std::string* error);
// The same for a recording already in memory; `name` is the file named in the messages.
std::optional<Recording> ParseRecording(std::string_view text, const std::string& name, std::string* error);
// Writes the recording's saved records into the engine's (empty) save folder. False when one
// could not be written: the replay would not start where the recording did.
bool RestoreSaves(Engine& engine, const Recording& recording);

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
