/*
 * Drives the engine from a text script and stops at the first command that fails. Run takes one
 * length-limited line at a time and passes it to Execute, which handles the built-in commands
 * itself and looks up other names in commands_. Errors travel as strings, empty for success, and
 * only Run turns one into a message and an exit status. Whatever needs engine time goes through
 * RunFrames, so frameHook replaces the stepping for wait, frames, tap-at and key alike.
 */
#include "platform/ScriptRunner.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace tr {

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

namespace {
// The whole word must be a finite number: stod stops quietly at the "s" of "5s", which the length
// check catches, and it accepts "inf" and "nan". On false, out may already have been overwritten.
bool ParseNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
// A frame count that lround can return: beyond the range of long it gives LONG_MIN, and the
// command would pass without running a single frame.
bool FitsFrameCount(double frames) { return frames < static_cast<double>(std::numeric_limits<long>::max()); }
}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, float step) : engine_(engine), step_(step) {}

void ScriptRunner::AddCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

// A quit request cuts the count short, and the calling command still reports success.
void ScriptRunner::RunFrames(long n) {
  for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
    if (frameHook) frameHook();
    else engine_.Frame(step_);
  }
}

// error is written without a null check, so callers must pass a string.
Node* ScriptRunner::ResolvePath(const std::string& path, std::string* error) const {
  size_t slash = path.find('/');
  std::string panelName = path.substr(0, slash);
  UIPanel* panel = engine_.panels().Find(panelName);
  if (!panel) {
    *error = "no open panel '" + panelName + "' (in '" + path + "')";
    return nullptr;
  }
  if (slash == std::string::npos) return panel->node();
  std::string rest = path.substr(slash + 1);
  Node* root = panel->node();
  // "P/A/B" is looked up as the path "A/B" below P, while "P/B" searches all depths and must match
  // exactly once.
  if (rest.find('/') != std::string::npos) {
    if (Node* n = root->Find(rest)) return n;
    *error = "no node '" + path + "'";
    return nullptr;
  }
  int count = root->CountDeep(rest);
  if (count == 0) {
    *error = "no node '" + path + "'";
    return nullptr;
  }
  if (count > 1) {
    *error = "node name '" + rest + "' is not unique in panel '" + panelName + "'; give the full path";
    return nullptr;
  }
  return root->FindDeep(rest);
}

nlohmann::json ScriptRunner::State() {
  nlohmann::json s;
  s["time"] = std::round(engine_.time() * 1000.0) / 1000.0;
  s["frame"] = engine_.frameCount();
  nlohmann::json panels = nlohmann::json::array();
  for (auto* p : engine_.panels().OpenPanels()) panels.push_back(std::string(p->PanelName()));
  s["panels"] = panels;
  // The hook can overwrite the fields set above, but a "log" it sets is replaced below.
  if (stateHook) stateHook(s);
  s["log"] = Log::TakeCaptured();
  return s;
}

std::string ScriptRunner::Execute(const std::string& raw, std::ostream& out) {
  std::string line = raw;
  if (auto hash = line.find('#'); hash == 0) return "";
  auto w = SplitWords(line);
  if (w.empty() || w[0][0] == '#') return "";  // blank, or a comment (also an indented one)
  const std::string& cmd = w[0];
  // Extra words fail as well as missing ones. Test this before reading w[1] or w[2].
  auto need = [&](size_t n) { return w.size() == n + 1; };
  if (cmd == "wait") {
    double s;
    if (!need(1) || !ParseNumber(w[1], s) || s < 0 || !FitsFrameCount(s / step_))
      return "wait needs a number of seconds: '" + line + "'";
    // Rounds to the nearest frame: with a step of 1/60, 0.5 seconds runs 30 frames and 0.005 runs
    // none.
    RunFrames(std::lround(s / step_));
    return "";
  }
  if (cmd == "frames") {
    double n;
    if (!need(1) || !ParseNumber(w[1], n) || n < 0 || !FitsFrameCount(n)) return "frames needs a count: '" + line + "'";
    RunFrames(std::lround(n));
    return "";
  }
  if (cmd == "tap") {
    if (!need(1)) return "tap needs a node path: '" + line + "'";
    std::string err;
    Node* n = ResolvePath(w[1], &err);
    if (!n) return err;
    auto* b = n->GetComponent<Button>();
    if (!b) return "node '" + w[1] + "' has no button";
    PressButton(b);  // inactive or non-interactable: nothing, as for a player
    return "";
  }
  if (cmd == "tap-at") {
    double x, y;
    if (!need(2) || !ParseNumber(w[1], x) || !ParseNumber(w[2], y)) return "tap-at needs X Y: '" + line + "'";
    // Queued before the frame runs, so that frame can see the tap.
    engine_.input().taps.push_back({static_cast<float>(x), static_cast<float>(y)});
    RunFrames(1);
    return "";
  }
  if (cmd == "key") {
    if (!need(1)) return "key needs a key name: '" + line + "'";
    std::string k = w[1];
    for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    engine_.input().keysDown.push_back(k);
    RunFrames(1);
    return "";
  }
  if (cmd == "state") {
    if (!need(0)) return "state takes no arguments";
    // Invalid UTF-8 is replaced because dump would otherwise throw. The object stays on one line,
    // and endl flushes it to a waiting reader.
    out << State().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return "";
  }
  if (cmd == "screenshot") {
    if (!need(1)) return "screenshot needs a file: '" + line + "'";
    if (!screenshotHook || !screenshotHook(w[1])) return "screenshot to '" + w[1] + "' failed";
    return "";
  }
  // Looked up last, so an added command cannot override a built-in one.
  if (auto it = commands_.find(cmd); it != commands_.end()) return it->second(std::vector<std::string>(w.begin() + 1, w.end()));
  return "unknown command '" + cmd + "'";
}

namespace {
constexpr size_t kMaxScriptLine = 4096;

enum class LineRead { Line, End, TooLong };

// One line of at most kMaxScriptLine characters. What is longer is refused as soon as it is: a
// line without end (/dev/zero) is never held whole.
LineRead ReadScriptLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    // Kept as int so that a 0xFF byte is not mistaken for the end of input.
    const int c = buf->sbumpc();
    // A last line without a newline still counts; the next call then returns End.
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
    if (c == '\n') return LineRead::Line;
    // Tested after the newline, so exactly 4096 characters pass and the 4097th is refused.
    if (line.size() == kMaxScriptLine) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}
}  // namespace

int ScriptRunner::Run(std::istream& in, std::ostream& out) {
  std::string line;
  int lineNo = 0;
  while (!engine_.quitRequested()) {
    const LineRead read = ReadScriptLine(in, line);
    if (read == LineRead::End) break;
    // Blank and comment lines count too, so the number in an error matches the script.
    ++lineNo;
    if (read == LineRead::TooLong) {
      std::cerr << "script line " << lineNo << ": line too long (more than " << kMaxScriptLine << " characters)"
                << std::endl;
      return 2;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string err = Execute(line, out);
    if (!err.empty()) {
      std::cerr << "script line " << lineNo << ": " << err << std::endl;
      return 2;
    }
  }
  return 0;
}

}  // namespace tr
