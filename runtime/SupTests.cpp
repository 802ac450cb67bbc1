/*
 * Holds five global test values and moves the first four through a Stream as one 20-byte record.
 * EcrireValeursTest and LireValeursTest share the offsets 0, 8, 16 and 18, filled by Poser and
 * read by Prendre, so the two must change together.
 */
#include "runtime/SupTests.h"

#include "runtime/ChainesRessources.h"
#include "runtime/Stream.h"
#include "runtime/TracerModule.h"

int64_t ValeurTest1 = 0;
int64_t ValeurTest2 = 0;
int16_t ValeurTest3 = 0;
int16_t ValeurTest4 = 0;
int16_t ValeurTest5 = 0;
bool TestsActifs = false;

namespace {

constexpr int kTaille = 20;

// Lowest byte first whatever the machine's byte order: v = 0x0102 with n = 2 stores 02, then 01.
void Poser(uint8_t* p, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t Prendre(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

} // namespace

void ReinitialiserValeursTest()
{
    ValeurTest1 = 0;
    ValeurTest2 = 0;
    ValeurTest3 = 0;
    ValeurTest4 = 0;
    ValeurTest5 = 0;
}

void EcrireValeursTest(Stream& flux)
{
    uint8_t octets[kTaille];
    Poser(octets, static_cast<uint64_t>(ValeurTest1), 8);
    Poser(octets + 8, static_cast<uint64_t>(ValeurTest2), 8);
    Poser(octets + 16, static_cast<uint16_t>(ValeurTest3), 2);
    Poser(octets + 18, static_cast<uint16_t>(ValeurTest4), 2);
    if (flux.Write(octets, kTaille) != kTaille)
        throw EWriteError(LoadResString(SWriteError));
}

void LireValeursTest(Stream& flux)
{
    uint8_t octets[kTaille];
    if (flux.Read(octets, kTaille) != kTaille)
        throw EReadError(LoadResString(SReadError));
    ValeurTest1 = static_cast<int64_t>(Prendre(octets, 8));
    ValeurTest2 = static_cast<int64_t>(Prendre(octets + 8, 8));
    // A stored -1 is FF FF; Prendre gives 65535 and the cast to int16_t makes it -1 again.
    ValeurTest3 = static_cast<int16_t>(Prendre(octets + 16, 2));
    ValeurTest4 = static_cast<int16_t>(Prendre(octets + 18, 2));
}

void SupTestsInitialiserModule()
{
    TracerModule("Initialisation du module SupTests.");
    TestsActifs = false;
    ReinitialiserValeursTest();
}
