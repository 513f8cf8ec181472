// Boots the game into an engine: registers the game's components and makes the start scene.
// Shared by the program, the bot and the tests, so all of them run the same game.
#pragma once

namespace tr {

class Engine;
class GameManager;

void RegisterGameComponents();
// Registers components, makes the GameManager (ads, data, tables); the main screen opens on
// the first frame.
GameManager* BootGame(Engine& engine);

}  // namespace tr
