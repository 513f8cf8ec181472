// The game's fields of the script runner's `state` line, and its `tap-piece` command.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tr {

class Node;
class ScriptRunner;

void AddGameState(nlohmann::json& state);
// tap-piece board|hard|held|slot INDEX: presses that piece's own button, as a player's tap.
std::string TapPiece(const std::vector<std::string>& args);
// The piece view tap-piece presses (board|hard|held|slot INDEX); null and *error when there is none.
Node* FindPieceNode(const std::vector<std::string>& args, std::string* error);
void AddGameCommands(ScriptRunner& runner);

}  // namespace tr
