/*
 * Records a run's input to a text file of one JSON object per line, and reads it back to drive the
 * same run again. The first line holds the seed, the ads setting and the saves; the lines after it
 * hold taps, keys and button presses with their frame, and an end line gives the length. Recorder
 * and Replayer both number an event frameCount() + 1, the frame about to run, so both BeforeFrame
 * methods have to be called ahead of Engine::Frame.
 */
#include "app/Replay.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Engine.h"
#include "platform/FileWrite.h"
#include "platform/Input.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace tr {

// The header takes the saves as they are now, so construct this before the game can change them.
// The engine is held by reference and must outlive the recorder.
Recorder::Recorder(Engine& engine, const std::string& file, uint64_t seed, const std::string& ads)
    : engine_(engine), file_(file), out_(file, std::ios::binary | std::ios::trunc) {
  if (!out_) {
    failed_ = true;
    Log::Error("cannot write the recording '" + file + "' (" + std::strerror(errno) + ")");
    return;
  }
  // A save that does not load becomes JSON null, which RestoreSaves later passes over.
  auto record = [&](const char* key) {
    auto loaded = engine.saves().Load(key);
    return loaded.status == SaveStore::Status::Ok ? loaded.value : nlohmann::json();
  };
  Write({{"replay", 1}, {"seed", seed}, {"ads", ads}, {"save", record("LocalData")}, {"settings", record("Settings")},
         {"game", record("GameInProgress")}});
  // A press is kept as the button's index path in the node tree, which Replayer looks up again
  // from the root. The observer captures this, so the recorder must stay in place until Finish
  // unhooks it.
  SetPressObserver([this](Button* b) { Write({{"f", engine_.frameCount() + 1}, {"press", IndexPath(b->node())}}); });
}

// A destructor has no caller to hand the message to, so it goes to the log.
Recorder::~Recorder() {
  std::string error;
  if (!finished_ && !Finish(&error)) Log::Error(error);
}

void Recorder::Write(const nlohmann::json& line) {
  if (failed_ || stopped_) return;
  std::string text = line.dump() + "\n";
  // The end line must still fit.
  if (bytes_ + text.size() > kMaxRecordingBytes - 64) {
    Stop("its size limit of " + std::to_string(kMaxRecordingBytes >> 20) + " MiB");
    return;
  }
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  bytes_ += text.size();
  // The stream buffers, so a full disk may show up here only some lines later, or not before the
  // close in Finish.
  if (!out_) failed_ = true;
}

// Stopping is not a failure: failed_ stays false, so Finish keeps the file.
void Recorder::Stop(const std::string& why) {
  stopped_ = true;
  stopFrame_ = engine_.frameCount();
  Log::Warning("recording '" + file_ + "' stopped at frame " + std::to_string(engine_.frameCount()) + ", " + why +
               "; the rest of the run is not recorded");
}

void Recorder::BeforeFrame() {
  if (failed_ || stopped_) return;
  uint64_t f = engine_.frameCount() + 1;
  // With f one past the limit, the frame Stop notes is the limit itself, which ParseRecording
  // still accepts.
  if (f > kMaxRecordingFrames) {
    Stop("its length limit of " + std::to_string(kMaxRecordingFrames) + " frames (ten hours)");
    return;
  }
  for (Vec2 t : engine_.input().taps) Write({{"f", f}, {"tap", {t.x, t.y}}});
  for (auto& k : engine_.input().keysDown) Write({{"f", f}, {"key", k}});
}

// Only the first call does the work; a later one, such as after an explicit Finish, repeats the
// result and leaves *error alone.
bool Recorder::Finish(std::string* error) {
  if (finished_) return !failed_;
  finished_ = true;
  SetPressObserver(nullptr);
  if (out_.is_open()) {
    if (!failed_) {
      const bool stopped = std::exchange(stopped_, false);  // the end line is always written
      // A run stopped at frame 500 that went on to 900 ends at 500 here, so its replay does not
      // play 400 frames without their input.
      Write({{"f", stopped ? stopFrame_ : engine_.frameCount()}, {"end", true}});
    }
    // Closing flushes what is still buffered, so the stream has to be tested once more afterwards.
    out_.close();
    if (!out_) failed_ = true;
  }
  if (failed_) {
    // Half a recording would replay as a different run: better none.
    const bool removed = RemoveIfPlainFile(file_);
    *error = "writing the recording '" + file_ + "' failed (is the disk full?); " +
             (removed ? "the incomplete file is removed" : "the file is incomplete");
  }
  return !failed_;
}

std::optional<Recording> LoadRecording(const std::string& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read the recording '" + file + "'";
    return std::nullopt;
  }
  // Read in pieces up to one byte past the limit, so a huge file is never held whole.
  std::string text;
  char chunk[65536];
  // The last piece is usually short, which makes read fail though bytes arrived; gcount keeps that
  // piece.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxRecordingBytes) {
      *error = file + ": larger than the limit of " + std::to_string(kMaxRecordingBytes >> 20) + " MiB for a recording";
      return std::nullopt;
    }
  }
  // Reaching the end also sets the fail bit, so only bad tells a real read error.
  if (in.bad()) {
    *error = "cannot read the recording '" + file + "'";
    return std::nullopt;
  }
  return ParseRecording(text, file, error);
}

std::optional<Recording> ParseRecording(std::string_view text, const std::string& file, std::string* error) {
  Recording r;
  int lineNo = 0;
  bool header = false;
  uint64_t lastFrame = 0;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Without the npos case a last line with no newline would never be removed, as npos + 1 wraps
    // to 0, and the loop would not end.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Blank lines count too, so the number in a message matches the file.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fail = [&](const std::string& what) {
      *error = file + " line " + std::to_string(lineNo) + ": " + what;
      return std::nullopt;
    };
    std::string why;
    // One level more than a save may have: the header holds the saves.
    auto j = ParseJsonText(line, &why, kMaxJsonDepth + 1);
    if (j.is_discarded()) return fail(why);
    if (!j.is_object()) return fail("not a JSON object");
    if (!header) {
      if (!j.contains("replay") || !j.contains("seed") || !j["seed"].is_number_unsigned()) return fail("not a recording header");
      r.seed = j["seed"].get<uint64_t>();
      if (j.contains("ads") && j["ads"].is_string()) r.ads = j["ads"].get<std::string>();
      if (auto it = j.find("save"); it != j.end()) r.save = std::move(*it);
      if (auto it = j.find("settings"); it != j.end()) r.settings = std::move(*it);
      if (auto it = j.find("game"); it != j.end()) r.game = std::move(*it);
      header = true;
      continue;
    }
    if (!j.contains("f") || !j["f"].is_number_unsigned()) return fail("event without a frame");
    Recording::Event e;
    e.frame = j["f"].get<uint64_t>();
    if (e.frame > kMaxRecordingFrames)
      return fail("frame " + std::to_string(e.frame) + " is past the limit of " + std::to_string(kMaxRecordingFrames) +
                  " frames (ten hours)");
    // Replayer only moves forward through the events, so they must be in order. Frames 5, 5, 7
    // pass; 7, 5 does not.
    if (e.frame < lastFrame) return fail("frames out of order");
    lastFrame = e.frame;
    if (j.contains("end")) {
      r.endFrame = e.frame;
      // Whatever follows the end line is ignored.
      break;
    }
    if (j.contains("tap") && j["tap"].is_array() && j["tap"].size() == 2 && j["tap"][0].is_number() && j["tap"][1].is_number()) {
      e.kind = Recording::Event::Kind::Tap;
      e.x = j["tap"][0].get<float>();
      e.y = j["tap"][1].get<float>();
    } else if (j.contains("key") && j["key"].is_string()) {
      e.kind = Recording::Event::Kind::Key;
      e.text = j["key"].get<std::string>();
    } else if (j.contains("press") && j["press"].is_string()) {
      e.kind = Recording::Event::Kind::Press;
      e.text = j["press"].get<std::string>();
    } else {
      return fail("unknown event");
    }
    r.events.push_back(std::move(e));
  }
  if (!header) {
    *error = file + ": empty recording";
    return std::nullopt;
  }
  // With no end line, as after a run cut short, the replay ends at the last event's frame, or at 0
  // if there was none.
  if (!r.endFrame) r.endFrame = lastFrame;
  return r;
}

bool RestoreSaves(Engine& engine, const Recording& recording) {
  bool ok = true;
  // Save stands before ok in the && so that one failed save does not keep the next from being
  // written.
  if (recording.save.is_object()) ok = engine.saves().Save("LocalData", recording.save) && ok;
  if (recording.settings.is_object()) ok = engine.saves().Save("Settings", recording.settings) && ok;
  if (recording.game.is_object()) ok = engine.saves().Save("GameInProgress", recording.game) && ok;
  return ok;
}

void Replayer::BeforeFrame(Engine& engine) {
  using Kind = Recording::Event::Kind;
  uint64_t f = engine.frameCount() + 1;
  while (next_ < rec_.events.size() && rec_.events[next_].frame <= f) {
    const auto& e = rec_.events[next_++];
    // Events for frames already past are dropped, not played late. With frameCount() at 9, one for
    // frame 9 is skipped, one for 10 is delivered and one for 12 waits.
    if (e.frame < f) continue;
    if (e.kind == Kind::Tap) engine.input().taps.push_back({e.x, e.y});
    else if (e.kind == Kind::Key) engine.input().keysDown.push_back(e.text);
    else if (e.kind == Kind::Press) {
      // Taps and keys are queued for the frame, but a press acts at once. If the path finds no
      // node or no button, PressButton gets null.
      Node* n = NodeAtIndexPath(engine.root(), e.text);
      PressButton(n ? n->GetComponent<Button>() : nullptr);
    }
  }
}

// The end frame itself is played: with endFrame 120 this turns true once 120 frames are counted.
bool Replayer::finished(const Engine& engine) const { return engine.frameCount() >= rec_.endFrame; }

}  // namespace tr
