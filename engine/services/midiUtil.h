// The MIDI player, of which the main window owns one (TMainform::MidiPlayer). Playback is
// not built yet: OpenFile only checks that the file is there, nothing plays, Pause and Stop
// do nothing, and only DeviceID (the
// device chosen in the MIDI menu) and NumDevs are in use. The other fields are laid out for
// looping one format-0 Standard MIDI File as background music.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/midi_file.h"

namespace murek {

class TMidiStream {
 public:
  // True when the file at the system path `Path` is there; otherwise false, with the path
  // and why in TMainform::ErrorText.
  bool OpenFile(const std::string& Path);
  void Play();
  void Pause();
  void Stop();

  static constexpr std::size_t kEventBufferSize = 10000;
  static constexpr std::size_t kEventStartLimit = 9988;  // no event begins at or after this
  static constexpr std::uint32_t kCueTempo = 500000;     // microseconds per quarter note
  static constexpr std::uint8_t kCueRunningStatus = 0x80;

  // What the stream needs to know of EventBuffer, which holds the header's data.
  struct BufferHeaderInfo {
    std::uint32_t BufferLength = 0;
    std::uint32_t BytesRecorded = 0;  // bytes of events in the buffer
    std::uint32_t Flags = 0;
  };

  bool LoopMode = false;         // playback loops whatever it holds
  int DeviceID = 0;              // output device the next OpenFile opens
  std::uint16_t MidiFormat = 0;  // of the loaded file; 0 while none is loaded
  std::uint16_t MidiTracks = 0;
  std::uint16_t MidiDivision = 0;
  std::uint32_t Tempo = kCueTempo;  // microseconds per quarter note
  std::uint32_t NumDevs = 0;        // MIDI output devices of the system

  TMidiChunkInfo ChunkInfo;
  std::vector<std::uint8_t> MidiData;              // the whole file
  std::size_t TrackStart = 0;                      // offset in MidiData of the first track event
  std::size_t ReadPos = 0;                         // offset in MidiData of the next track byte
  std::uint32_t PendingDelta = 0;                  // ticks the next stream event waits
  std::uint8_t RunningStatus = kCueRunningStatus;  // last channel status byte
  std::array<std::uint8_t, kEventBufferSize> EventBuffer{};
  BufferHeaderInfo BufferHeader;
  bool StreamOpen = false;  // opened and not yet closed
  bool Loaded = false;      // a checked file is in memory and cued
  bool Playing = false;     // started successfully and not reset since
  int State = 0;            // 0 cued, 1 playing, 2 paused, 3 closing (the callback refills no more)
};

}  // namespace murek
