/*
 * app_main.cpp - the program entry of a program built on the layer: a
 * program that defines no WinMain of its own gets this one, which runs the
 * application object (AfxWinMain) with the command line after the program
 * name.
 */
#include "classlib/app.h"

// The command line without the program's own (possibly quoted) name.
static LPWSTR ArgumentsAfterProgramName(LPWSTR line)
{
    if (*line == L'"') {
        line++;
        while (*line != 0 && *line != L'"')
            line++;
        if (*line == L'"')
            line++;
    } else {
        while (*line > L' ')
            line++;
    }
    while (*line != 0 && *line <= L' ')
        line++;
    return line;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int cmdShow)
{
    return AfxWinMain(instance, ArgumentsAfterProgramName(::GetCommandLineW()), cmdShow);
}
