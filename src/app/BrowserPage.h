// What the page around the browser build (web/page.js) asks of the game: to hold it while a
// phone lies on its side, and what the game shows, for the page's notices (a new version, the
// home-screen offer), which come only on the main screen.
#pragma once

namespace tr {

// Whether the page holds the game: time stands still and the sound pauses, as when it is hidden.
bool PageHoldsGame();

}  // namespace tr
