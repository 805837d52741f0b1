// The program's one recurring task, and the routines the window's events run.
#pragma once
#include "app/layout.h"

struct MemoryStatusRecord;

// Fills a zeroed record from the system, binding the function by name at the
// first call (a fatal error when no system library exports it).
void TakeMemorySample(MemoryStatusRecord* sample);

// Takes one memory sample and shows it: the seven captions, then the gauge.
void RefreshDisplay();

// Runs a routine bound to an event in the layout.
void RunRoutine(Routine routine);

// Releases the system library that exports the memory function, if the
// function has been bound. Part of every clean-up before the process ends.
void ReleaseMemoryStatusFunction();
