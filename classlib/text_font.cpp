/*
 * text_font.cpp - fonts for text that may hold Chinese (see text_font.h).
 */
#include "classlib/text_font.h"

BYTE ChineseTextCharset(BYTE wanted)
{
    return ::GetACP() == 936 ? wanted : (BYTE)GB2312_CHARSET;
}

LPCWSTR ChineseTextFace(LPCWSTR face)
{
    return face != NULL && lstrcmpW(face, L"\x5B8B\x4F53") == 0 ? L"SimSun" : face; // "宋体"
}
