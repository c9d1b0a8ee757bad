/*
 * quit_flag.cpp - storage of the process-wide quit flag (see quit_flag.h).
 */
#include "foundation/quit_flag.h"

std::atomic<LONG> QuitFlag(0);
