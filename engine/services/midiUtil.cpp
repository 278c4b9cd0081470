#include "engine/services/midiUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/main_u.h"
#include "platform/files.h"

namespace murek {
namespace {

// The file checks' boxes: no icon and no owner window, as the player's own.
void ShowCheckBox(const char* caption, const char* text) {
  Mainform->Platform().Boxes.ShowUnowned(caption, text, platform::BoxIcon::None,
                                         platform::BoxButtons::Ok);
}

}  // namespace

TMidiStream::TMidiStream(platform::MidiPort& port) : port_(port) {}

TMidiStream::~TMidiStream() { Close(); }

std::uint32_t TMidiStream::GetNumDevs() const {
  return DeviceNames ? static_cast<std::uint32_t>(DeviceNames().size()) : 0;
}

bool TMidiStream::GetDeviceCaps(std::uint32_t device, TMidiOutCaps& caps) const {
  constexpr std::size_t kNameLength = 31;
  if (!DeviceNames) return false;
  const std::vector<std::string> names = DeviceNames();
  if (device >= names.size()) return false;
  const std::string_view name = names[device];
  caps.Name = name.substr(0, std::min(name.find('\0'), kNameLength));
  return true;
}

bool TMidiStream::OpenFile(const std::string& Path) {
  if (Loaded) Close();
  if (!OpenStream()) return false;
  bool checked = false;
  try {
    checked = LoadMidiFile(Path);
  } catch (...) {
    CloseStream();
    throw;
  }
  if (!checked) {
    Loaded = false;
    CloseStream();
    return false;
  }
  Cue();
  Loaded = true;
  return true;
}

bool TMidiStream::OpenStream() {
  platform::MidiDevice* const device = port_.Device(DeviceID);
  if (device == nullptr) {
    ReportError(platform::MidiError::BadDevice);
    return false;
  }
  // A stream left open by an earlier failure goes first.
  if (stream_) CloseStream();
  stream_ = std::make_unique<platform::MidiStream>(
      *device, device->Pacer(), [this](std::uint64_t buffer) { MidiStreamCallback(buffer); });
  StreamOpen = true;
  return true;
}

bool TMidiStream::LoadMidiFile(const std::string& Path) {
  std::string why;
  // Read where it is kept: a file near the size bound must not be held twice.
  const std::string native = Mainform->Files().Resolve(Path);
  switch (platform::ReadWholeFile(native, MidiData, &why)) {
    case platform::ReadStatus::Ok:
      break;
    case platform::ReadStatus::Missing:
      throw platform::FileError(platform::CannotOpenText(native, ENOENT), ENOENT,
                                platform::FileAction::Read, native);
    case platform::ReadStatus::Unreadable:
      throw platform::FileError(why);
  }
  return CheckMidiData();
}

bool TMidiStream::CheckMidiData() {
  MidiCursor cursor{MidiData};
  TMidiChunkInfo read;
  const MidiChunksRead chunks = GetMidiChunks(cursor, read);
  if (!chunks.Header) {
    ShowCheckBox("Error : GetHeaderChunk",
                 "スタンダード・ミディ・フォーマットのファイルではありません");
  }
  if (!chunks.Track) {
    ShowCheckBox("Error : GetTrackChunk", "正しいMIDIフォーマットのファイルではありません");
  }
  const bool format = CheckMidiFormat(read.Format);
  if (!format) ShowCheckBox("Error : CheckMidiFormat", "フォーマット０ではありません");
  const bool length = CheckMidiFileLength(MidiData.size(), read.HeaderLength, read.TrackLength);
  if (!length) {
    ShowCheckBox("Error : CheckMidiFileLength", "ファイルサイズがフォーマットと異なります");
  }
  if (!chunks.Header || !chunks.Track || !format || !length) {
    FreeMidiData();
    return false;
  }
  ChunkInfo = read;
  MidiDivision = read.Division;
  MidiFormat = read.Format;
  MidiTracks = read.Tracks;
  const std::lock_guard lock(Lock);
  Track = MidiTrackFiller(MidiData, cursor.Pos, read.TrackLength, read.Division);
  return true;
}

void TMidiStream::Cue() {
  {
    const std::lock_guard lock(Lock);
    Track.Cue();
    State = kStateCued;
  }
  SetStreamTempo();
  SetStreamTimeDiv();
  platform::MidiError error = platform::MidiError::None;
  {
    const std::lock_guard lock(Lock);
    error = FillBuffer();
  }
  if (error != platform::MidiError::None) ReportError(error);
}

void TMidiStream::SetStreamTempo() {
  const platform::MidiError error = stream_->SetTempo(Track.Tempo);
  if (error != platform::MidiError::None) ReportError(error);
}

void TMidiStream::SetStreamTimeDiv() {
  const platform::MidiError error = stream_->SetTimeDivision(MidiDivision);
  if (error != platform::MidiError::None) ReportError(error);
}

// Under Lock.
platform::MidiError TMidiStream::FillBuffer() {
  const std::size_t bytes = Track.Fill(EventBuffer);
  // A track without a single event would only queue empty buffers, one after another.
  if (bytes == 0) return platform::MidiError::None;
  return stream_->Out(std::span(EventBuffer).first(bytes), QueuedBuffer);
}

void TMidiStream::MidiStreamCallback(std::uint64_t buffer) {
  const std::lock_guard lock(Lock);
  if (State == kStateClosing || buffer != QueuedBuffer) return;
  QueuedBuffer = 0;
  // The filler writes only what the stream takes; the error channel is the GUI thread's.
  FillBuffer();
}

void TMidiStream::Play() {
  if (!Loaded) {
    Playing = false;
    return;
  }
  {
    const std::lock_guard lock(Lock);
    State = kStatePlaying;
  }
  stream_->Restart();
  Playing = true;
}

void TMidiStream::Pause() {
  if (!Loaded || !Playing) return;
  {
    const std::lock_guard lock(Lock);
    State = kStatePaused;
  }
  stream_->Pause();
}

void TMidiStream::Reset() {
  if (stream_) {
    const std::lock_guard lock(Lock);
    stream_->Reset();
    QueuedBuffer = 0;
  }
  Playing = false;
}

void TMidiStream::Stop() {
  if (!Loaded || !Playing) return;
  Reset();
  Cue();
  Loaded = true;
}

void TMidiStream::Close() {
  Reset();
  CloseStream();
  FreeMidiData();
}

void TMidiStream::CloseStream() {
  {
    const std::lock_guard lock(Lock);
    State = kStateClosing;
  }
  // Without the lock: closing waits for a refill under way, which takes it.
  stream_.reset();
  StreamOpen = false;
}

void TMidiStream::FreeMidiData() {
  {
    const std::lock_guard lock(Lock);
    Track = MidiTrackFiller();
  }
  MidiData.clear();
  MidiData.shrink_to_fit();
  MidiFormat = MidiTracks = MidiDivision = 0;
  Loaded = false;
}

void TMidiStream::ReportError(platform::MidiError error) {
  Mainform->ErrorText = platform::MidiErrorText(error);
  Loaded = false;
  Playing = false;
}

}  // namespace murek
