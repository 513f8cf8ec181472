// The browser's ad network for the web build: the Ad Placement API client that talks to the page
// (web/ads.js defines window.tileAds there, beside the API's call queue). Only the WebAssembly
// build compiles it.
//
// The page's callbacks are queued as they come and handed to the ad layer by DeliverBrowserAdEvents
// at the start of the next pass, before the game steps: every callback arrives on the main thread
// from the frame loop, never inside a call to the client, and no game step runs between an ad's
// beforeAd and the hold it brings. (web/ads.js also silences the page's sound at once.)
#pragma once

namespace tr {

// Puts the browser's client behind the ad layer; before the game boots.
void InstallBrowserAds();
// Hands the page's queued callbacks to the ad layer; at the start of every pass.
void DeliverBrowserAdEvents();
// The game's first frame is on the screen: the network's script may be asked for now.
void BrowserAdsFirstFrame();

}  // namespace tr
