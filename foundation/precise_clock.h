/*
 * precise_clock.h - milliseconds with their fraction, for measuring spans
 * (the benchmark programs).
 */
#ifndef VANTRI_FOUNDATION_PRECISE_CLOCK_H
#define VANTRI_FOUNDATION_PRECISE_CLOCK_H

/* Milliseconds with their fraction since the process first called this
 * (performance counter): only differences mean anything. Any thread; cannot
 * fail. */
double SysPreciseMs(void);

#endif
