// Build-time tool: writes the program's icon file from the logo drawing, so the repository
// holds no binary picture. Usage: fqmakeicon <output.ico>
#include <cstdio>

#include "uImages.h"

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 2) {
    std::fputs("usage: fqmakeicon <output.ico>\n", stderr);
    return 2;
  }
  if (!fq::app::WriteLogoIconFile(argv[1])) {
    std::fputs("fqmakeicon: cannot write the icon file\n", stderr);
    return 1;
  }
  return 0;
}
