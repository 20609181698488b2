#pragma once

// Lets the compiler check a printf-style format. mingw's printf is the
// C99 one, which the compiler knows as gnu_printf, not as Microsoft's.
#if defined(__MINGW_PRINTF_FORMAT)
#define VEK_PRINTF_FORMAT(string, first) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, string, first)))
#elif defined(__GNUC__)
#define VEK_PRINTF_FORMAT(string, first) __attribute__((format(printf, string, first)))
#else
#define VEK_PRINTF_FORMAT(string, first)
#endif
