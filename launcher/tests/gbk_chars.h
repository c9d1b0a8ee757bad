// GBK bytes of the Chinese characters the launcher tests pass around (the
// sources are UTF-8, the programs read and write code page 936).
#ifndef VANTRI_LAUNCHER_TESTS_GBK_CHARS_H
#define VANTRI_LAUNCHER_TESTS_GBK_CHARS_H

#define GBK_ZHANG "\xD5\xC5" // 张
#define GBK_SAN "\xC8\xFD"   // 三
#define GBK_ER "\xB6\xFE"    // 二
// A GBK character whose trail byte is a backslash.
#define GBK_TRAIL_5C "\x81\x5C"

#endif
