/*
 * quit_flag.h - the process-wide quit flag. The application object sets it
 * after the main window has closed; every worker loop (log writer,
 * dispatchers, connection and send threads) and every stanza builder tests
 * it. Written once by the UI thread, read by all threads (an atomic, so the
 * write is seen by every thread without a lock).
 */
#ifndef VANTRI_FOUNDATION_QUIT_FLAG_H
#define VANTRI_FOUNDATION_QUIT_FLAG_H

#include <winsock2.h>
#include <windows.h>

#include <atomic>

/* Non-zero once the process is shutting down. */
extern std::atomic<LONG> QuitFlag;

#endif
