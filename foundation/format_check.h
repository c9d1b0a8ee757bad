/*
 * format_check.h - the compiler's check of printf-style calls. Every
 * function of the library that takes a printf format carries
 * SYS_PRINTF_FORMAT, so a wrong argument type or count is a compile-time
 * warning instead of a garbled log line or a crash.
 *
 * The texts are formatted by mingw's own printf (__USE_MINGW_ANSI_STDIO),
 * which __MINGW_PRINTF_FORMAT names: C99 forms such as %lld, %llX and %zu;
 * the Microsoft form %I64X is not checked and is not to be used.
 */
#ifndef VANTRI_FOUNDATION_FORMAT_CHECK_H
#define VANTRI_FOUNDATION_FORMAT_CHECK_H

#include <stdio.h>

/* formatIndex: 1-based position of the format; firstArgument: position of the
 * first value (0 for a va_list function). */
#define SYS_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))

#endif
