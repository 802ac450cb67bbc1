// The students' cached visibility: from the owner's preference, once per
// student, and its part of the user-parameter stream.
#include "model/preferences/SupVisibiliteEleve.h"

#include "model/settings/SupDroits.h"
#include "model/tables/SupEleve.h"
#include "model/preferences/SupPreferenceVisibilite.h"

#include "HarnaisTable.h"
#include "UtilisateursVisibilite.h"
#include "../dataclient/Support.h"

#include "messaging/BaseUtilisateurs.h"
#include "runtime/Octets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Users SPR (1), DUP (2) in group 10, LEC (4) in group 20, MAR (3) in no
// group, on server profile 7; DUP connected, so group 10 is shown and
// group 20 hidden.
class VisibiliteEleveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(utilisateursvisibilite::Peupler());
        CreerTablePreferencesVisibilite();
        CreerTableVisibilitesEleves();
        // The declaration gives the version and slot of the table, so it comes before the
        // creation.
        TableEleve().Declarer(Version(6, 0, 7), SlotEleve);
        CreerTableEleve();
        TServicesFactices s(true);
        // Needs the users and groups already in place: the default of a group depends on who is
        // connected. Group 10 is DUP's own and gets 1, group 20 gets 0.
        InitialiserPreferencesVisibilite();
    }
    void TearDown() override
    {
        // Releases in the reverse order of SetUp, the user base last.
        LibererTableEleve();
        LibererTableVisibilitesEleves();
        LibererTablePreferencesVisibilite();
        utilisateursvisibilite::Vider();
    }
    // A student as the server sends it, with its number and owner; current.
    static uint32_t Eleve(uint32_t numero, const char* proprietaire)
    {
        TypeEleve& e = EleveCourant();
        // The working record is reset first, so that no field of the student inserted before is
        // carried into this one.
        e = TypeEleve{};
        e.Identifiant = static_cast<int32_t>(numero) * TailleReseauEleve;
        // The key of the visibility entry, distinct from the record number returned: in the stream
        // test, student 7 is record 2.
        e.Numero = numero;
        e.Nom.Affecter("E" + std::to_string(numero));
        e.Proprietaire.Affecter(proprietaire);
        EXPECT_TRUE(XiInserer(TableEleve().Handle()));
        return TableEleve().NumeroCourant();
    }
    // Every entry as "number=visible".
    static std::vector<std::string> Entrees()
    {
        std::vector<std::string> r;
        TypeHandleXi t = TableVisibilitesEleves();
        // Follows index 1 and stops when a call fails or the status is no longer positive. The
        // expected lists rely on its ascending order of numbers.
        for (bool ok = XiPremier(t, 1); ok && XiStatut() > 0; ok = XiSuivant(t, 1)) {
            const auto& e = *static_cast<const TypeVisibiliteEleve*>(XiTravail(t));
            r.push_back(std::to_string(e.Numero) + "=" + std::to_string(e.Visible));
        }
        return r;
    }
    using Textes = std::vector<std::string>;
};

} // namespace

TEST_F(VisibiliteEleveTest, AStudentIsVisibleByItsOwnersPreference)
{
    TServicesFactices s(true);
    for (const auto& c : utilisateursvisibilite::CasProprietaires) {
        SCOPED_TRACE(c.proprietaire);
        Eleve(c.numero, c.proprietaire);
        // A missing entry reads as hidden, and reading creates nothing: the computation just below
        // still finds its work to do.
        EXPECT_EQ(VisibiliteEleveCourant(), 0) << "no entry yet";
        const int avant = s.Session;
        EXPECT_TRUE(CalculerVisibiliteEleve());
        // Creating an entry is told to the session once.
        EXPECT_EQ(s.Session, avant + 1);
        EXPECT_EQ(VisibiliteEleveCourant(), c.visible);
        EXPECT_FALSE(CalculerVisibiliteEleve()) << "computed once";
    }
    // Every student: those without entry get one, the others keep theirs.
    CreerTableVisibilitesEleves();
    // The entry table is empty again here. One student gets its entry alone, then the position
    // moves elsewhere, so the full pass has to fill the five missing entries and come back to
    // where it started.
    ASSERT_TRUE(TableEleve().AllerA(4));
    ASSERT_TRUE(CalculerVisibiliteEleve());
    ASSERT_TRUE(TableEleve().AllerA(2));
    CalculerVisibilitesEleves();
    EXPECT_EQ(TableEleve().NumeroCourant(), 2u) << "the student position is kept";
    EXPECT_EQ(Entrees(), (Textes{"1=1", "2=1", "3=1", "4=1", "5=0", "6=0"}));
}

TEST_F(VisibiliteEleveTest, TheStreamPartHasItsHeaderFrom3_1_99AndKeepsWhatStillExists)
{
    TServicesFactices s(true);
    Eleve(4, "LEC");
    CalculerVisibiliteEleve();
    Eleve(7, "DUP");
    CalculerVisibiliteEleve();
    MemoryStream flux;
    ASSERT_TRUE(EcrireVisibilitesEleves(flux));
    // An entry takes 8 bytes: the number on four, the visible byte and three zero bytes. Student 4
    // is hidden through group 20, student 7 shown through group 10.
    const std::vector<uint8_t> entrees = Entier32(4) + Octets({0, 0, 0, 0}) + Entier32(7) + Octets({1, 0, 0, 0});
    EXPECT_EQ(flux.Bytes(), Entier32(2) + Entier32(8) + entrees);

    // From 3.1.99 the part begins with its own count and record size, and the 0 given by the
    // caller has no effect. At 3.1.98 the entries stand alone, so the caller has to give the 2. A
    // record size of 12 is refused, but its 12 bytes are still stepped over.
    const struct {
        const char* quoi;
        TypeVersion version;
        int32_t nombre;
        std::vector<uint8_t> partie;
        bool lu;
        Textes apres;
    } cas[] = {
        {"current", Version(6, 0, 7), 0, Entier32(2) + Entier32(8) + entrees, true, {"4=0"}},
        {"3.1.99 has the header", Version(3, 1, 99), 0, Entier32(2) + Entier32(8) + entrees, true, {"4=0"}},
        {"before 3.1.99, the caller's count", Version(3, 1, 98), 2, entrees, true, {"4=0"}},
        {"records of 12 bytes", Version(6, 0, 7), 0, Entier32(1) + Entier32(12) + Entier32(4) + Octets({1, 0, 0, 0}) + Entier32(0), false, {}},
    };
    // Student 7 went: its entry is dropped on reading.
    ASSERT_TRUE(TableEleve().AllerA(2));
    // Record 2 is student 7, inserted second. Only student 4 remains, so the accepted parts all
    // yield the single entry 4=0.
    XiSupprimer(TableEleve().Handle());
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        CreerTableVisibilitesEleves();
        MemoryStream f;
        // The marker after the part shows where the reader stopped: a byte too few or too many
        // would change the value read back or shorten the read.
        const std::vector<uint8_t> octets = c.partie + Entier32(0x5A5A5A5A);
        f.Write(octets.data(), static_cast<int64_t>(octets.size()));
        f.SetPosition(0);
        EXPECT_EQ(LireVisibilitesEleves(f, c.nombre, c.version), c.lu);
        EXPECT_EQ(Entrees(), c.apres);
        uint8_t suite[4] = {};
        ASSERT_EQ(f.Read(suite, 4), 4);
        EXPECT_EQ(LireI32(suite), 0x5A5A5A5A) << "what follows the part is still read";
    }
}
