// Whether the code is built with AddressSanitizer: QZ_ASAN is 1 with it, 0
// without. GCC says so by __SANITIZE_ADDRESS__; clang, up to version 14 at
// least, only through __has_feature. A check that asks only the first is
// left out of a clang build without a word: every file that asks includes
// this one.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ASAN 1
#endif
#endif
#ifndef QZ_ASAN
#define QZ_ASAN 0
#endif
