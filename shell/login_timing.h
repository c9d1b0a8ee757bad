/*
 * login_timing.h - the timing log of a login: from Enter on the logon dialog
 * to the main window painted, each step written to the client's log as
 * "login timing: <step> +<ms> ms" (milliseconds since Enter), so that where a
 * person's wait goes can be read from any client's log. Used by the logon
 * dialog, the logon's engine callbacks (connection thread), the application
 * object and the main window.
 */
#ifndef VANTRI_SHELL_LOGIN_TIMING_H
#define VANTRI_SHELL_LOGIN_TIMING_H

// Starts the clock (Enter pressed); a login after an earlier one starts it
// again. Any thread; cannot fail.
void LoginTimingStart(void);

// Logs step with the milliseconds since the start, while a login is timed
// (between LoginTimingStart and LoginTimingEnd); nothing otherwise. Any
// thread; a failed log write is the log's own affair.
void LoginTimingMark(const char* step);

// Logs step as the last one and stops the clock: later marks write nothing
// (a reconnection's login is not the person's wait).
void LoginTimingEnd(const char* step);

#endif
