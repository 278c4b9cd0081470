// Runs the real engine on a temporary program folder, headless: the offscreen Qt platform,
// a manual clock, recording sound outputs, scripted message boxes and a scripted font maker.
// Tests drive ticks one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/main_u.h"
#include "support/doubles.h"
#include "support/midi_doubles.h"
#include "support/script_text.h"
#include "support/test_support.h"

namespace murek::test {

// The coverage (0-15) at (x, y) of the harness's font and custom-glyph sheets: a pattern
// that differs from cell to cell.
std::uint8_t CoverageAt(int x, int y);
// Width of the harness's wait icon strips (eight frames).
inline constexpr int kIconStripWidth = 160;

class EngineHarness {
 public:
  // Lays out a program folder with everything start-up needs: the font maker, the font
  // sheet and custom glyphs, the system pictures and waves and a START script that ends
  // at once. The folder is a temporary one, or its subfolder `folderName` (UTF-8) when given.
  explicit EngineHarness(std::string_view folderName = {});
  ~EngineHarness();

  // Native path of `relative` in the program folder.
  std::string Native(std::string_view relative) const { return folder_ + std::string(relative); }
  // The system's spelling of `relative` in the program folder.
  std::string System(std::string_view relative) const;
  // How the engine names the file `relative` (as on disk) to the player.
  std::string Shown(std::string_view relative) const;
  void WriteProgramFile(std::string_view relative, std::string_view bytes) const;
  void RemoveProgramFile(std::string_view relative) const;

  // Creates the main window and runs its start-up, showing the window after it when the
  // start-up did not, as the program does.
  TMainform& Create();
  // As Create, then the event loop's first turn, which paints the window.
  TMainform& Start();
  // As Start, then the game's data folder "murek\" with its save folder, as the dialogs and
  // menus need them.
  TMainform& StartInGameFolder();
  TMainform& Form() { return *form_; }
  // Destroys the main window, which runs its shut-down.
  void Close() { form_.reset(); }
  // Moves the clock on by `milliseconds` and makes one call of the idle handler.
  void Tick(std::uint32_t milliseconds = 17);
  // Ticks until the loop stops or `limit` ticks have run; returns the ticks run.
  int RunUntilStopped(int limit = 1000);

  // Its local time is 2026/12/14 9:05:07.
  ManualClock clock{1000};
  test::ScriptedMessageBoxes boxes;
  RecordingWaveOutput waves;
  RecordingMediaPlayer media;
  // One MIDI device, on a pacer that moves only when a test runs it.
  SteppedMidiPacer midiPacer;
  RecordingMidiDevice midi{midiPacer};
  ListedMidiPort midiPort{{&midi}};
  ScriptedJoystick joystick;
  RecordingPointer pointer;
  // The programs started, with their arguments joined by blanks.
  std::vector<std::string> programsRun;
  // The addresses handed to the desktop's opener, in order.
  std::vector<std::string> urlsOpened;
  // The native paths of the files handed to the desktop's opener, in order.
  std::vector<std::string> filesOpened;
  // Ends the openers still running, as the event loop tells of their ends: `opened` false
  // when they found no program for their files. Returns how many there were.
  std::size_t EndOpeners(bool opened);
  // Drives a modal dialog of the engine while it is shown; a dialog still open afterwards is
  // closed as its close box closes it (and hidden should it refuse).
  std::function<void(QDialog&)> whileDialogShown;
  // What the scripted font maker does when started.
  std::function<int()> fontMaker = [] { return 0; };

 private:
  TempDir temp_;
  std::string folder_;  // the program folder, ending in '/'
  std::unique_ptr<TMainform> form_;
  std::vector<std::function<void(bool opened)>> openers_;
};

}  // namespace murek::test
