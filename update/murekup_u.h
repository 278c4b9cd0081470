// Tmurekup: the update tool's window (form murekup). It reads the update's description at
// creation, finds the installed game through the registry, and copies the update's files into
// it, serving its buttons between two files. GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/message_boxes.h"
#include "platform/paths.h"
#include "update/update_files.h"
#include "update/update_list.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace murek {

// What the tool reaches outside itself; tests hand in doubles.
struct UpdatePlatform {
  platform::ProgramFolder Folder;  // the tool's own folder
  platform::MessageBoxes& Boxes;
  // Starts the program at a native path without arguments in a native working folder;
  // throws platform::FileError when it cannot.
  std::function<void(const std::string& program, const std::string& workingFolder)> StartProgram;
  // Hands a document at a native path to the desktop's opener and returns at once; the
  // callback runs later from the event loop, false when no program opened it.
  std::function<void(const std::string& nativePath, std::function<void(bool opened)> done)>
      OpenDocument;
  // Serves the window's waiting events (its buttons, repainting) between two files.
  std::function<void()> ProcessMessages;
  // Whether the program has been asked to end (platform::CloseSignals::Requested), asked
  // between two pieces of a file being copied.
  std::function<bool()> CloseRequested = [] { return false; };
};

class Tmurekup : public QWidget {
 public:
  static constexpr int kClientWidth = 434;
  static constexpr int kClientHeight = 200;

  explicit Tmurekup(UpdatePlatform platform);
  ~Tmurekup() override;

  // Reads the description and looks for the installed game (the form's creation).
  void FormCreate();
  // True when the list was missing: the program ends instead of showing the window.
  bool TerminateRequested() const { return terminateRequested_; }

  void Button1Click();
  void Button3Click();
  void BitBtn1Click();
  void Button2Click();
  // Asked to end by a signal: a box open is withdrawn, a run in progress stops, the file under
  // way left as it was, and the window closes.
  void CloseOnSignal();

  QLabel* Label1;
  QLineEdit* Edit1;
  QPlainTextEdit* memo1;
  QPushButton* BitBtn1;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;
  QProgressBar* Gauge;

  std::vector<std::string> FileList;
  int AbortRequested = 0;

  update::UpdateSettings Settings;  // UpdateTitle, UpdateVersion, UpdateRegKey, UpdateScript
  std::string UpdateSourceDir;
  std::string UpdateInstallPath;
  int UpdateInstalled = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The update, from the question to the offer to start the engine; throws when a copy fails.
  void RunUpdate();
  void CopyAllFiles();
  void CopyOneFile(std::string_view line);
  void EnterBusyState();
  void LeaveBusyState();
  void Log(std::string_view line);
  // Beeps with `beep`, then asks a Yes/No question; true for Yes.
  bool Ask(platform::BoxIcon beep, std::string_view text);

  UpdatePlatform platform_;
  platform::PathResolver toolFiles_;
  std::optional<update::UpdateFolders> folders_;
  bool terminateRequested_ = false;
  bool busy_ = false;
  // Set when the window closes during a run, or a signal stops the file under way: the run
  // stops before its next file.
  bool closing_ = false;
};

}  // namespace murek
