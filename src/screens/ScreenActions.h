// Small actions that several screens share.
#pragma once

namespace tr {

class Image;
class ResLoader;

// Shows the captive princess of the saved record in `image`; hides it once all are free.
void ShowCaptivePrincess(Image* image, const ResLoader& loader);
// Closes every screen (the game screen too) and opens the main screen anew.
void ReturnToMainScreen();

}  // namespace tr
