// A recording as --replay reads it: JSON lines through ParseRecording. Whatever the bytes, the
// reader must not crash and must say why it refuses a file; a recording it accepts must stay in
// the limits a replay relies on (frames in order, none past the end, the end within ten hours),
// and written out again as a recorder writes it, must read back the same.
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/Replay.h"
#include "platform/Log.h"

namespace {

using nlohmann::json;
using Kind = tr::Recording::Event::Kind;

std::string Write(const tr::Recording& r) {
  std::string text = json({{"replay", 1}, {"seed", r.seed}, {"ads", r.ads}, {"save", r.save}, {"settings", r.settings}}).dump() + "\n";
  for (const auto& e : r.events) {
    json line = {{"f", e.frame}};
    if (e.kind == Kind::Tap) line["tap"] = {e.x, e.y};
    else if (e.kind == Kind::Key) line["key"] = e.text;
    else line["press"] = e.text;
    text += line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  }
  return text + json({{"f", r.endFrame}, {"end", true}}).dump() + "\n";
}

bool SameEvents(const tr::Recording& a, const tr::Recording& b) {
  if (a.events.size() != b.events.size() || a.endFrame != b.endFrame || a.seed != b.seed) return false;
  for (size_t i = 0; i < a.events.size(); ++i) {
    const auto &x = a.events[i], &y = b.events[i];
    if (x.frame != y.frame || x.kind != y.kind || x.text != y.text) return false;
    if (x.kind == Kind::Tap && !(x.x == y.x && x.y == y.y)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto rec = tr::ParseRecording(tr::fuzz::AsText(data, size), "fuzz.rec", &error);
  if (!rec) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(rec->endFrame <= tr::kMaxRecordingFrames);
  uint64_t last = 0;
  for (const auto& e : rec->events) {
    FUZZ_CHECK(e.frame >= last && e.frame <= rec->endFrame);
    last = e.frame;
  }
  // A tap's coordinates print back only when they fit a float, as the recorder's always do.
  for (const auto& e : rec->events)
    if (e.kind == Kind::Tap && !(std::isfinite(e.x) && std::isfinite(e.y))) return 0;
  const auto again = tr::ParseRecording(Write(*rec), "again.rec", &error);
  FUZZ_CHECK(again);
  FUZZ_CHECK(SameEvents(*rec, *again));
  FUZZ_CHECK(again->save == rec->save && again->settings == rec->settings);
  return 0;
}
