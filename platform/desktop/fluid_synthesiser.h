// FluidSynth on a General MIDI soundfont, rendered by whoever plays its samples. Its streams
// run on its own sample clock: each event reaches the synthesiser just before the step of
// frames nearest its time, so notes keep their rhythm whatever the audio block. Messages come
// on the rendering thread (the pacer's), SetActive and Silence on the GUI thread; FluidSynth
// guards its own state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/midi_stream.h"
#include "platform/midi_wire.h"

namespace murek::platform {

// FluidSynth's own messages, which it gives through this once a synthesiser opens: each goes
// to stderr at most once a piece, for a piece it cannot keep up with repeats the same few
// without end. A new piece (a stream starting to play) may say them again. Any thread.
void SynthesiserLog(int level, const char* message);
void SynthesiserLogNewPiece();

class FluidSynthesiser final : public MidiDevice {
 public:
  // nullptr, with a line on stderr, when the soundfont at the native path does not load.
  static std::unique_ptr<FluidSynthesiser> Open(const std::string& soundFont, int sampleRate);
  ~FluidSynthesiser() override;
  FluidSynthesiser(const FluidSynthesiser&) = delete;
  FluidSynthesiser& operator=(const FluidSynthesiser&) = delete;

  MidiPacer& Pacer() override { return pacer_; }
  // Both kinds of message are read as the bytes a device on a MIDI cable gets, so a long
  // message that holds channel messages (a file's escape) plays them, and one in pieces
  // arrives whole.
  void ShortMessage(std::uint32_t message) override;
  void LongMessage(std::span<const std::uint8_t> message) override;
  // Also forgets a message half received.
  void Silence() override;
  // Tells `OnActive`, when set.
  void SetActive(bool active) override;

  // Renders the next left.size() frames into `left` and `right` (of one size), sending the
  // streams' events on the way. The rendering thread's.
  void Render(std::span<float> left, std::span<float> right);

  std::function<void(bool active)> OnActive;

 private:
  struct Synth;
  FluidSynthesiser(std::unique_ptr<Synth> synth, int sampleRate);
  void Read(std::span<const std::uint8_t> bytes);
  void Play(std::uint32_t message);
  void SysEx(std::span<const std::uint8_t> message);

  const std::unique_ptr<Synth> synth_;
  RenderedMidiPacer pacer_;
  // Streams on the pacer's thread, and Silence on the GUI thread, share the reader.
  std::mutex wireLock_;
  MidiWireReader wire_;
};

}  // namespace murek::platform
