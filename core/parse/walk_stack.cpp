// The walkers' stack past its inline frames: out of line, so that the rare
// deep path costs the walkers' units neither code nor compile time.
#include "parse/walk_stack.h"

namespace telvane::parsing {

bool ByteStack::spill(uint8_t f) { return spill_.push_back(f); }
void ByteStack::unspill() { spill_.pop_back(); }
uint8_t ByteStack::spilled_top() const { return spill_.back(); }

} // namespace telvane::parsing
