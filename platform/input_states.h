// The state set of the old input component, in place of its DXInput: six states that a poll
// lets in on a binding's press and out on its release, and that the engine consumes.
#pragma once

#include <cstdint>

namespace murek::platform {

enum class InputState : std::uint8_t { Up, Down, Left, Right, Button1, Button2 };

// States as bits, bit n for state n.
using InputStateBits = std::uint8_t;
constexpr InputStateBits BitOf(InputState state) {
  return static_cast<InputStateBits>(1u << static_cast<unsigned>(state));
}

class InputStateSet {
 public:
  // `held`: the states one of whose bindings is down now. A state enters the set when its
  // bindings went down since the last update and leaves it when they went up; a consumed
  // state stays out while they are held. `repeated`: held states whose binding only came
  // back as the key's own repeat, which is no new press even when the last update saw the
  // binding up.
  void Update(InputStateBits held, InputStateBits repeated = 0) {
    const InputStateBits pressed = held & ~held_ & ~repeated;
    const InputStateBits released = held_ & ~held;
    states_ = (states_ | pressed) & ~released;
    held_ = held;
  }
  bool Has(InputState state) const { return (states_ & BitOf(state)) != 0; }
  // Takes the state out; true when it was in.
  bool Consume(InputState state) {
    const bool had = Has(state);
    states_ &= static_cast<InputStateBits>(~BitOf(state));
    return had;
  }
  // Puts the state in, as the engine's own request; it stays until consumed or released.
  void Put(InputState state) { states_ |= BitOf(state); }
  InputStateBits Bits() const { return states_; }

 private:
  InputStateBits states_ = 0;
  InputStateBits held_ = 0;
};

}  // namespace murek::platform
