#pragma once

// Marks a function that never allocates, locks or blocks. Under clang it is
// [[clang::nonblocking]]: RealtimeSanitizer treats the function as a real-time context, and
// -Wfunction-effects checks at compile time that nothing it calls may block. Other compilers see
// nothing.
#if defined(__clang__) && __clang_major__ >= 20
#define QUORIN47_NONBLOCKING [[clang::nonblocking]]
#else
#define QUORIN47_NONBLOCKING
#endif
