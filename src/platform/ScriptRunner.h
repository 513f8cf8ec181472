// The headless script runner: one command a line, executed between fixed-step frames.
//
//   wait SECONDS | frames N | tap PATH | tap-at X Y | key K | state | screenshot FILE | # comment
//
// A PATH is an open panel's Name, "/", then a node name unique below that panel
// ("RemoveGameMainPanel/Start_Button"), or a full path of names below the panel. The game adds
// its own commands and the fields of `state` through the hooks. An error (unknown command, no
// such node, a node without a button) prints one line on stderr and ends the run with status 2.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tr {

class Engine;
class Node;

class ScriptRunner {
 public:
  // A command returns an empty string on success, or the error line.
  using Command = std::function<std::string(const std::vector<std::string>& args)>;
  ScriptRunner(Engine& engine, float step);

  void AddCommand(std::string name, Command command);
  // Adds the game's fields to a `state` object ("time", "panels", "log" are the runner's own).
  std::function<void(nlohmann::json&)> stateHook;
  std::function<bool(const std::string& file)> screenshotHook;
  // Runs one frame; the default steps the engine by the fixed step.
  std::function<void()> frameHook;

  // Reads commands until the end of `in` (or a quit request); returns the exit status.
  int Run(std::istream& in, std::ostream& out);
  // One command line; returns "" or the error.
  std::string Execute(const std::string& line, std::ostream& out);
  nlohmann::json State();
  Node* ResolvePath(const std::string& path, std::string* error) const;
  void RunFrames(long n);

 private:
  Engine& engine_;
  float step_;
  std::map<std::string, Command> commands_;
};

std::vector<std::string> SplitWords(const std::string& line);

}  // namespace tr
