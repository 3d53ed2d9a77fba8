#include "host/platform/connection.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/platform/abi.h"

namespace orvane::host {
namespace {

// More slots than the connection interface has, so that any slot the component might
// reach lands in a trap.
constexpr int kConnectionSlots = 64;

using TrapSlot = void(HOST_METHOD*)(void* self);

// The trap never returns, so the arguments a slot really takes are of no concern.
template <int Slot>
void HOST_METHOD Trap(void*) {
  std::fprintf(stderr, "orvane-host: the component called slot %d of the host's connection\n",
               Slot);
  std::abort();
}

template <int... Slots>
constexpr auto MakeTraps(std::integer_sequence<int, Slots...>) {
  struct Traps {
    TrapSlot slots[sizeof...(Slots)];
  };
  return Traps{{&Trap<Slots>...}};
}

constexpr auto kTraps = MakeTraps(std::make_integer_sequence<int, kConnectionSlots>());

}  // namespace

FailingConnection::FailingConnection() : table_(kTraps.slots) {}

}  // namespace orvane::host
