// Values kept for testing: reset with the base parameters and carried, 20
// bytes, in the preferences block of the timetable base's stream. The
// program gives them no meaning; it only resets, writes and reads them.
#pragma once

#include <cstdint>

class Stream;

extern int64_t ValeurTest1;
extern int64_t ValeurTest2;
extern int16_t ValeurTest3;
extern int16_t ValeurTest4;
extern int16_t ValeurTest5;   // reset only, never written
// Extra consistency checks of the timetable model; never set by the program.
extern bool TestsActifs;

// Sets the five values to zero.
void ReinitialiserValeursTest();
// Writes ValeurTest1 (8 bytes), ValeurTest2 (8), ValeurTest3 (2) and
// ValeurTest4 (2), little-endian: 20 bytes. EWriteError when the stream takes
// fewer bytes.
void EcrireValeursTest(Stream& flux);
// Reads the same 20 bytes back. EReadError when fewer are left; the values
// are then left as they were.
void LireValeursTest(Stream& flux);

void SupTestsInitialiserModule();
