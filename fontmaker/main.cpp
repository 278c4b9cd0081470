// The font maker the engine starts as "font/tovanik.bin /start" when "font/font.bmp" is
// missing or cannot be read as a sheet. It builds the sheet on every start, with or without
// "/start", since there is nothing to ask the player; other arguments are ignored.
#include <cstdio>
#include <exception>

#include "fontmaker/font_sheet.h"
#include "platform/paths.h"

int main() {
  try {
    const auto folder = murek::platform::CurrentProgramFolder();
    murek::fontmaker::MakeFontFile(folder.native + "font.bmp");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovanik: %s\n", error.what());
    return 1;
  }
}
