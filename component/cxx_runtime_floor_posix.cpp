// The Linux library must load with the libstdc++ of GCC 5 (symbol version GLIBCXX_3.4.21).
// This compiler's headers call a few helpers that only a newer libstdc++ exports, wherever
// the code allocates an array of elements wider than a byte. The library carries its own
// definitions of those, hidden, so that its references bind here and never to the newer
// version. The floor test (tests/binary) names any helper that still reaches libstdc++.
#include <new>

// The definition lives in namespace std, which the library's headers give default
// visibility: the directive keeps it out of the library's dynamic symbols all the same.
__asm__(".hidden _ZSt28__throw_bad_array_new_lengthv");

namespace std {

// An array too long to count in bytes cannot be allocated: the same failure as any other
// allocation that cannot be served (GLIBCXX_3.4.29).
[[noreturn]] void __throw_bad_array_new_length() { throw bad_alloc(); }

}  // namespace std
