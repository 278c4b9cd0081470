// TMidiStream, the MIDI player, of which the main window owns one (TMainform::MidiPlayer): one
// format-0 Standard MIDI File looped as background music on a stream of the platform's MIDI port.
// GUI thread, but for the refill of the buffer when the stream has played it, which runs on
// the port's pacer thread; Lock keeps the two apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/midi_file.h"
#include "platform/midi_stream.h"

namespace murek {

// What the MIDI menu reads of an output device.
struct TMidiOutCaps {
  std::string Name;  // at most 31 bytes, as a device caption holds
};

class TMidiStream {
 public:
  explicit TMidiStream(platform::MidiPort& port);
  ~TMidiStream();
  TMidiStream(const TMidiStream&) = delete;
  TMidiStream& operator=(const TMidiStream&) = delete;

  // Opens a stream on DeviceID, loads the file at the system path `Path` and cues it, paused.
  // False, with nothing loaded, when the stream does not open (the reason in
  // TMainform::ErrorText) or the file is not one the player takes (a box has said why);
  // throws platform::FileError when the file cannot be read.
  bool OpenFile(const std::string& Path);
  void Play();
  void Pause();
  // Silences, rewinds and cues again from the first event.
  void Stop();
  // Silences, closes the stream and drops the file.
  void Close();
  // The MIDI output devices of the system, as DeviceNames lists them.
  std::uint32_t GetNumDevs() const;
  // The capabilities of the output device numbered from 0; false for none so numbered.
  bool GetDeviceCaps(std::uint32_t device, TMidiOutCaps& caps) const;
  // The names of the system's output devices, device 0 first.
  std::function<std::vector<std::string>()> DeviceNames;

  bool LoopMode = false;         // playback loops whatever it holds
  int DeviceID = 0;              // output device the next OpenFile opens
  std::uint16_t MidiFormat = 0;  // of the loaded file; 0 while none is loaded
  std::uint16_t MidiTracks = 0;
  std::uint16_t MidiDivision = 0;
  std::uint32_t NumDevs = 0;  // MIDI output devices of the system

  TMidiChunkInfo ChunkInfo;
  std::vector<std::uint8_t> MidiData;  // the whole file
  // Where the filling stands in MidiData's track: TrackStart, ReadPos, PendingDelta,
  // RunningStatus and Tempo.
  MidiTrackFiller Track;
  std::array<std::uint8_t, kMidiEventBufferSize> EventBuffer{};
  bool StreamOpen = false;  // opened and not yet closed
  bool Loaded = false;      // a checked file is in memory and cued
  bool Playing = false;     // started successfully and not reset since
  // Where the player stands, for the refill on the stream's thread.
  static constexpr int kStateCued = 0;
  static constexpr int kStatePlaying = 1;
  static constexpr int kStatePaused = 2;
  static constexpr int kStateClosing = 3;  // the refill stops
  int State = kStateCued;

 private:
  bool OpenStream();
  bool LoadMidiFile(const std::string& Path);
  bool CheckMidiData();
  void Cue();
  void SetStreamTempo();
  void SetStreamTimeDiv();
  platform::MidiError FillBuffer();
  void CloseStream();
  void FreeMidiData();
  void Reset();
  void ReportError(platform::MidiError error);
  // The stream has played the buffer numbered so: the pacer's thread.
  void MidiStreamCallback(std::uint64_t buffer);

  platform::MidiPort& port_;
  std::unique_ptr<platform::MidiStream> stream_;
  // Over the filling, the track position, State and QueuedBuffer.
  std::mutex Lock;
  // The buffer the stream holds now; 0 when it holds none, so that a report of a buffer
  // dropped by a reset or a new cue refills nothing.
  std::uint64_t QueuedBuffer = 0;
};

}  // namespace murek
