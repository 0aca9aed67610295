// make_pictures OUTDIR: writes the two demo pictures, "Q'Varen.Cel" and
// "texture.PCX", into OUTDIR (made if missing).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "tools/designs/designs.h"
#include "tools/formats/cel_file.h"
#include "tools/formats/pcx_file.h"

// Builds both pictures in memory and writes them one after the other, exiting with 2 for a wrong
// argument count, 1 when the folder or a picture fails, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUTDIR\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  // The error_code overload reports failure without throwing, as this call stands outside the try;
  // a folder that already exists sets no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make_pictures: cannot create folder %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  try {
    pictures::write_cel(folder / "Q'Varen.Cel", pictures::make_spinner_picture());
    // If this throws, the CEL written just before stays in the folder.
    pictures::write_pcx(folder / "texture.PCX", pictures::make_texture_picture());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_pictures: %s\n", failure.what());
    return 1;
  }
  return 0;
}
