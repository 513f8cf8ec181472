// The floor for the game's start-up figure: a bare SDL2 program that opens the colour emoji font,
// draws 24 glyphs and a line of text into a 720 x 1280 picture and writes it as a PNG.
//   hyperfine -N 'build/bench/bare_startup /tmp/bare.png'
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "bare.png";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  TTF_Font* emoji = TTF_OpenFont("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 109);
  TTF_Font* text = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 32);
  if (!emoji || !text) return 1;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 120, 180, 230));
  const char* glyphs[] = {"🐶", "🐱", "🐰", "🐼", "🐸", "🐷", "🦊", "🐨", "🦁", "🐮", "🐧", "🐤",
                          "🦄", "🐙", "🐳", "🐞", "🐵", "🐢", "👹", "💀", "👸", "⚙️", "❤️", "🧹"};
  for (int i = 0; i < 24; ++i) {
    SDL_Surface* g = TTF_RenderUTF8_Blended(emoji, glyphs[i], SDL_Color{255, 255, 255, 255});
    if (!g) continue;
    SDL_Rect at{40 + (i % 4) * 160, 80 + (i / 4) * 160, 128, 128};
    SDL_BlitScaled(g, nullptr, canvas, &at);
    SDL_FreeSurface(g);
  }
  SDL_Surface* line = TTF_RenderUTF8_Blended(text, "Tile Rescue: the princess waits", SDL_Color{40, 24, 16, 255});
  if (line) {
    SDL_Rect at{60, 1100, line->w, line->h};
    SDL_BlitSurface(line, nullptr, canvas, &at);
    SDL_FreeSurface(line);
  }
  const int rc = IMG_SavePNG(canvas, out);
  SDL_FreeSurface(canvas);
  TTF_CloseFont(text);
  TTF_CloseFont(emoji);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  if (rc != 0) std::fprintf(stderr, "cannot write %s\n", out);
  return rc == 0 ? 0 : 1;
}
