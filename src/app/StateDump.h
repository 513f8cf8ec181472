// The game's fields of the script runner's `state` line, and its `tap-piece` command.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tr {

class ScriptRunner;

void AddGameState(nlohmann::json& state);
// tap-piece board|hard|held|slot INDEX: presses that piece's own button, as a player's tap.
std::string TapPiece(const std::vector<std::string>& args);
void AddGameCommands(ScriptRunner& runner);

}  // namespace tr
