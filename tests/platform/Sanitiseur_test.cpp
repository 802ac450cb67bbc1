// The sanitizer run of the tests finds a read through the address of a
// local of a function that has returned (scripts/test and the test main ask
// AddressSanitizer for it; it is off by default).
#include "platform/AddressSanitizer.h"

#include <gtest/gtest.h>

#if QZ_ASAN
// Only a build with AddressSanitizer holds this test (scripts/test makes one).
namespace {

[[gnu::noinline]] int* AdresseLocale(int valeur)
{
    int locale = valeur;
    int* volatile adresse = &locale;
    return adresse;
}

[[gnu::noinline]] int LireApresRetour()
{
    int* p = AdresseLocale(42);
    return *p;
}

} // namespace

TEST(Sanitiseur, LectureApresRetourDeFonctionDetectee)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::printf("%d\n", LireApresRetour()), "stack-use-after-return");
}
#endif
