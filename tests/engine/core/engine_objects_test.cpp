// The engine objects start in the state the engine relies on before the first reset.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/enzan_u.h"
#include "engine/core/loop_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "engine/services/midiUtil.h"
#include "support/midi_doubles.h"

namespace murek {
namespace {

// The flags the evaluator and the conditions are handed; the form holds them in the engine.
struct Flags {
  MesFlags message{};
  std::array<int, FlagStore::kFlagCount + 1> numbers{};
  std::array<std::string, FlagStore::kFlagCount + 1> strings;
  FlagStore Store() { return {message, numbers, strings}; }
};

struct Objects {
  Flags flags;
  TQSN qsn;
  TLOOP loop{flags.Store()};
  TENZAN enzan{flags.Store()};
  TSELECTY selecty;
  TZDR zdr;
  TJFM jfm;
  TKOTO koto;
  test::SteppedMidiPacer midiPacer;
  test::ListedMidiPort midiPort{{}};
  TMidiStream midi{midiPort};
};

TEST(EngineObjects, NumbersAndTextsStartAsTheEngineExpects) {
  const Objects o;
  const struct {
    const char* field;
    long long actual;
    long long expected;
  } numbers[] = {
      {"TQSN::SeenState", o.qsn.SeenState, -1},
      {"TSELECTY::NumberCount", o.selecty.NumberCount, 1},
      {"TZDR::ShownPage", o.zdr.ShownPage, 1},
      {"TZDR::WindowWidth", o.zdr.WindowWidth, 100},
      {"TZDR::WindowHeight", o.zdr.WindowHeight, 100},
      {"TKOTO::ColorR", o.koto.ColorR, 255},
      {"TKOTO::ColorG", o.koto.ColorG, 255},
      {"TKOTO::ColorB", o.koto.ColorB, 255},
      {"TKOTO::CursorX", o.koto.CursorX, 20},
      {"TMidiStream::Tempo", o.midi.Track.Tempo, 500000},
      {"TMidiStream::RunningStatus", o.midi.Track.RunningStatus, 0x80},
      {"TMidiStream::DeviceID", o.midi.DeviceID, 0},
      {"TMidiStream::MidiDivision", o.midi.MidiDivision, 0},
      {"TMidiStream::EventBuffer", static_cast<long long>(o.midi.EventBuffer.size()), 10000},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.actual, c.expected);
  }
  const struct {
    const char* field;
    const std::string& actual;
  } nothing[] = {
      {"TQSN::FileName", o.qsn.FileName},     {"TQSN::LabelName", o.qsn.LabelName},
      {"TZDR::FileName", o.zdr.FileName},     {"TZDR::LabelName", o.zdr.LabelName},
      {"TJFM::LoadedName", o.jfm.LoadedName},
  };
  for (const auto& c : nothing) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.actual, "NASI");
  }
}

TEST(EngineObjects, PicturesMadeAtCreationHaveTheirSizes) {
  const Objects o;
  const struct {
    const char* field;
    const Picture24& picture;
    int width;
    int height;
  } pictures[] = {
      {"TZDR::PageA", o.zdr.PageA, 640, 480},
      {"TZDR::PageB", o.zdr.PageB, 640, 480},
      {"TZDR::WindowScreen", o.zdr.WindowScreen, 640, 480},
      {"TZDR::WindowGraphic", o.zdr.WindowGraphic, 1280, 480},
      {"TZDR::StockPage", o.zdr.StockPage, 640, 480},
      {"TJFM::WorkBitmap", o.jfm.WorkBitmap, 640, 480},
      {"TJFM::SelAlpha", o.jfm.SelAlpha, 280, 40},
      // Filled only by loading.
      {"TZDR::SeenMark", o.zdr.SeenMark, 0, 0},
      {"TJFM::LoadBuffer", o.jfm.LoadBuffer, 0, 0},
  };
  for (const auto& c : pictures) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.picture.Width(), c.width);
    EXPECT_EQ(c.picture.Height(), c.height);
  }
  EXPECT_TRUE(o.zdr.FontBitmap.Empty());
}

TEST(EngineObjects, BlockStackAndChoiceEntriesStartEmpty) {
  const Objects o;
  for (int k = 1; k <= TLOOP::kBlockCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(o.loop.Blocks[k].Kind, -1);
    EXPECT_EQ(o.loop.Blocks[k].Line, -1);
  }
  for (int n = 1; n <= TSELECTY::kEntryCount; ++n) {
    SCOPED_TRACE(n);
    const TChoiceEntry& entry = o.selecty.Entries[n];
    EXPECT_EQ(entry.Caption, "NASI");
    EXPECT_EQ(entry.Value, -1);
    EXPECT_EQ(entry.SeenFlag, -1);
    EXPECT_EQ(entry.MaxChars, -1);
    for (int slot = 1; slot <= TChoiceEntry::kKeywordSlots; ++slot) {
      EXPECT_EQ(entry.Keywords[slot], "NASI") << "slot " << slot;
    }
  }
}

TEST(EngineObjects, CommandNumbersArePositionsInTheTables) {
  const struct {
    std::string_view keyword;
    std::string_view expected;
  } commands[] = {
      {TQSN::CommandTable[1].keyword, "//"},
      {TQSN::CommandTable[13].keyword, "$"},
      {TQSN::CommandTable[16].keyword, "}"},
      {TQSN::CommandTable[29].keyword, "SLIDE_KEY_CHK"},
      {TZDR::CommandTable[9].keyword, "}"},
      {TZDR::CommandTable[33].keyword, "@TURN"},
      {TZDR::CommandTable[56].keyword, "@EX_$_OUT"},
      {TZDR::CommandTable[67].keyword, "@WAIT2"},
      {TZDR::CommandTable[72].keyword, "@BGM_MIDI_STOP"},
  };
  for (const auto& c : commands) EXPECT_EQ(c.keyword, c.expected);
  EXPECT_EQ(ChoiceDigits[9].first, "9");
  EXPECT_EQ(ChoiceDigits[9].second, "\x82\x58");  // full-width 9 in CP932
}

}  // namespace
}  // namespace murek
