#include "platform/input_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murek::platform {
namespace {

constexpr InputStateBits kUp = BitOf(InputState::Up);
constexpr InputStateBits kButton1 = BitOf(InputState::Button1);

// Each row: what is held at a poll, what the engine does after it, and the set it leaves.
TEST(InputStateSetTest, PressesEnterReleasesLeaveAndConsumedStatesWaitForTheNextPress) {
  enum class Then { Nothing, ConsumeUp, PutUp };
  struct Row {
    std::string what;
    InputStateBits held;
    Then then;
    InputStateBits set;
  } const rows[] = {
      {"a press enters", kUp, Then::Nothing, kUp},
      {"held, it stays", kUp, Then::Nothing, kUp},
      {"consumed while held", kUp, Then::ConsumeUp, 0},
      {"it stays out while held", kUp | kButton1, Then::Nothing, kButton1},
      {"a release of both", 0, Then::Nothing, 0},
      {"pressed anew, in again", kUp, Then::ConsumeUp, 0},
      {"released", 0, Then::Nothing, 0},
      {"put in by the engine", 0, Then::PutUp, kUp},
      {"a put state stays while nothing is held", 0, Then::Nothing, kUp},
      {"and through the press of its key", kUp, Then::Nothing, kUp},
      {"until that key is released", 0, Then::Nothing, 0},
  };
  InputStateSet set;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    set.Update(row.held);
    if (row.then == Then::ConsumeUp) {
      EXPECT_TRUE(set.Consume(InputState::Up));
    }
    if (row.then == Then::PutUp) set.Put(InputState::Up);
    EXPECT_EQ(set.Bits(), row.set);
    EXPECT_EQ(set.Has(InputState::Up), (row.set & kUp) != 0);
  }
  EXPECT_FALSE(set.Consume(InputState::Up));
}

}  // namespace
}  // namespace murek::platform
