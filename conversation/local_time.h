/*
 * local_time.h - a time in seconds since 1970 as local calendar time, for the
 * chat window's and the message manager's date lines and headers. Any
 * thread.
 */
#ifndef VANTRI_CONVERSATION_LOCAL_TIME_H
#define VANTRI_CONVERSATION_LOCAL_TIME_H

struct tm;

// Fills *out with the local calendar time of t (seconds since 1970); false,
// with *out unspecified, when t cannot be converted (out of range).
bool ConversationLocalTime(long long t, struct tm* out);

#endif
