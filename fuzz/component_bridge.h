// The component's side of the fuzz host: its four exports, linked in rather than loaded, and
// its own name tables, from which the host builds names that are right or almost right.
// Everything else the host does goes through the objects' tables by slot number.
#pragma once

#include <string>

namespace orvane::fuzz {

long CreateObject(const char16_t* className, void** slot);
long DestroyObject(void** slot);
const char16_t* ClassNames();
int SetCapabilities(int capabilities);

// A property's (or method's) name under an alias; empty outside the tables.
std::u16string PropertyNameOf(long number, long alias);
std::u16string MethodNameOf(long number, long alias);

}  // namespace orvane::fuzz
