// message_box TITLE TEXT: the message box SDL draws for TITLE and TEXT laid
// out as the launcher lays out its reason, for a test to hold the
// launcher's box against. Status 0 once it is closed.
#include <SDL.h>

#include <cstdio>

#include "launcher/box_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: message_box TITLE TEXT\n", stderr);
    return 2;
  }
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[1], launcher::box_text(argv[2]).c_str(), nullptr) != 0) {
    std::fprintf(stderr, "message_box: %s\n", SDL_GetError());
    return 1;
  }
  return 0;
}
