// The coroutine library types under one name, qr::coroutine_handle and friends, whichever header
// the standard library has. Older libc++ (13, as emscripten ships it) has only the Coroutines TS
// header, whose types live in std::experimental; the compiler finds them there too.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace qr {
using std::coroutine_handle;
using std::coroutine_traits;
using std::suspend_always;
using std::suspend_never;
}  // namespace qr
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace qr {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace qr
#else
#error "this standard library has no coroutine header"
#endif
