// Relations of resources on the real road: made by this process's data
// client through the loopback data server, seen by a second client.
#include "model/settings/SupDroits.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupCours.h"

#include "messaging/BaseUtilisateurs.h"
#include "runtime/Octets.h"
#include "tests/support/SondeDonnees.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Resources 560 DUR, 1120 G1, 1680 TLE (25 students), 2240 SCI (a group of
// 3 rooms), 2800 S101; the diploma's marker; course 102, DURAND in it over
// the first half of the year.
struct GraineRelations {
    static loopback::Seed graine()
    {
        // Identifiers follow the order of the resource lines, 560 apart, so a resource inserted in
        // the middle would shift those after it and break the numbers the test uses.
        return qzmodele::graineDuTestAvec("resource kind=teacher code=DUR name=DURAND\n"
                                          "resource kind=grouping code=G1 name=\"Groupe 1\"\n"
                                          "resource kind=diploma code=TLE name=Terminale count=25\n"
                                          "resource kind=room code=SCI name=Sciences rooms=3\n"
                                          "resource kind=room code=S101 name=\"Salle 101\"\n"
                                          "resourcerelation a=TLE b=TLE\n"
                                          "course weeks=1-52\n"
                                          "courserelation resource=DUR course=102 weeks=1-26\n");
    }
};

struct GraineDemo {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};

using RelationsLoopback = qzmodele::ModeleLoopbackSur<GraineRelations>;
using RelationsLoopbackDemo = qzmodele::ModeleLoopbackSur<GraineDemo>;

// Builds the expected text of a network record: each integer becomes four bytes through PoserI32,
// the raw bytes of `suite` follow, and the whole is put in upper-case hexadecimal to compare with
// the probe's `reseau`.
std::string Hexa(std::initializer_list<int32_t> entiers, std::vector<uint8_t> suite = {})
{
    std::vector<uint8_t> o;
    for (int32_t e : entiers) {
        uint8_t b[4];
        PoserI32(b, e);
        o.insert(o.end(), b, b + 4);
    }
    o.insert(o.end(), suite.begin(), suite.end());
    return qztest::hexaMajuscules(o);
}

// Turns a network identifier into this client's record number by making that resource current, so
// the caller's position moves. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value; after a failed selection the number returned means nothing.
uint32_t Numero(int32_t identifiant)
{
    EXPECT_TRUE(SelectionnerRessource(identifiant)) << identifiant;
    return TableRessource().NumeroCourant();
}

// The other client's table holds these network records, and only them.
bool Tient(qztest::SondeDonnees& autre, const char* table, std::vector<std::string> attendus)
{
    // Both lists are sorted, so arrival order does not matter while duplicates still count: two
    // identical room relations must be there twice.
    std::sort(attendus.begin(), attendus.end());
    return autre.attendreTable(table, [&](const std::vector<qztest::EnregistrementSonde>& liste) {
        std::vector<std::string> la;
        for (const auto& e : liste)
            la.push_back(e.reseau);
        std::sort(la.begin(), la.end());
        return la == attendus;
    });
}

} // namespace

TEST_F(RelationsLoopback, ResourceAndCourseRelationsMadeHereReachASecondClient)
{
    const qzmodele::ConnecteSurProfil1 profil;
    qztest::SondeDonnees autre;
    // The second client starts before any change is made, so what it is later seen to hold beyond
    // the seed had to reach it from this client's work.
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    ASSERT_EQ(TableRelationRessource().Nombre(), 1u) << "the diploma's marker, loaded";
    ASSERT_EQ(TableRelationCours().Nombre(), 1u);
    // The last call leaves SCI current. Its computed count is 0, which is how the check after the
    // creation tells that the position did not move to G1, whose count becomes 25.
    const uint32_t dur = Numero(560), g1 = Numero(1120), tle = Numero(1680), sci = Numero(2240);
    ASSERT_TRUE(SelectionnerCours(102));
    const uint32_t cours = TableCours().NumeroCourant();

    // A grouping gathers the diploma; the server counts its students.
    ASSERT_TRUE(CreerRelationRessource(g1, tle));
    EXPECT_EQ(RelationRessourceCourant().A, g1);
    EXPECT_EQ(RelationRessourceCourant().NomB.Texte(), "Terminale");
    EXPECT_EQ(RessourceCourant().EffectifCalcule, 0) << "the resource position is kept";
    TableRessource().AllerA(g1);
    EXPECT_EQ(RessourceCourant().EffectifCalcule, 25);
    EXPECT_FALSE(CreerRelationRessource(g1, tle)) << "refused by the server: the pair exists";
    // A relation record is the holder's identifier, the member's, then four zero bytes: 1680 twice
    // for the diploma's marker, 1120 then 1680 for G1 holding TLE.
    EXPECT_TRUE(Tient(autre, ".RLR", {Hexa({1680, 1680}, {0, 0, 0, 0}), Hexa({1120, 1680}, {0, 0, 0, 0})}))
        << autre.journal();

    // The room group twice, the teacher a second time refused.
    const auto annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    ASSERT_TRUE(AjouterRessourceAuCours(cours, sci, annee));
    const int32_t premiere = RelationCoursCourant().IdentifiantRelation;
    ASSERT_TRUE(AjouterRessourceAuCours(cours, sci, annee));
    EXPECT_NE(RelationCoursCourant().IdentifiantRelation, premiere);
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(sci, cours), 2);
    // The teacher is already in the course for weeks 1-26; asking for 1-52 does not make it
    // another relation, whereas the room group was accepted twice with the same weeks.
    EXPECT_FALSE(AjouterRessourceAuCours(cours, dur, annee));
    // Week n is bit n % 8 of byte n / 8, lowest bit first, and bit 0 stays clear. 0xFE holds weeks
    // 1-7, the five 0xFF weeks 8-47 and 0x1F weeks 48-52.
    const std::vector<uint8_t> tout = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0};
    // Weeks 1-26: 0xFE gives 1-7, two 0xFF give 8-23, and 0x07 gives 24, 25 and 26.
    const std::vector<uint8_t> semestre = {0xFE, 0xFF, 0xFF, 0x07, 0, 0, 0, 0};
    EXPECT_TRUE(Tient(autre, ".RLC", {Hexa({560, 102}, semestre), Hexa({2240, 102}, tout), Hexa({2240, 102}, tout)}))
        << autre.journal();

    // The diploma's long label.
    TableRessource().AllerA(tle);
    ASSERT_TRUE(AffecterLibelleClasse(tle, "Terminale g\xE9n\xE9rale"));
    EXPECT_EQ(LibelleClasseRessourceCourante(), "Terminale g\xE9n\xE9rale");
    // The label travels as a 76-byte block: a length byte, here 18, the text with one byte per
    // accented letter, then zeros to the end.
    std::vector<uint8_t> libelle(76, 0);
    const std::string texte = "Terminale g\xE9n\xE9rale";
    libelle[0] = static_cast<uint8_t>(texte.size());
    std::copy(texte.begin(), texte.end(), libelle.begin() + 1);
    EXPECT_TRUE(Tient(autre, ".LCL", {Hexa({1680}, libelle)})) << autre.journal();

    // Removals travel too.
    ASSERT_TRUE(AllerARelationCoursRessource(cours, dur, 1));
    // The removal names no relation, so the move just above decides which one goes.
    ASSERT_TRUE(RetirerRelationCours(false));
    ASSERT_TRUE(RelationRessourceExiste(g1, tle));
    // The result is dropped on purpose; the checks that follow look at the effect, here and at the
    // second client.
    static_cast<void>(SupprimerRelationRessource());
    EXPECT_FALSE(RelationRessourceExiste(g1, tle));
    TableRessource().AllerA(g1);
    EXPECT_EQ(RessourceCourant().EffectifCalcule, 0);
    EXPECT_TRUE(Tient(autre, ".RLC", {Hexa({2240, 102}, tout), Hexa({2240, 102}, tout)})) << autre.journal();
    EXPECT_TRUE(Tient(autre, ".RLR", {Hexa({1680, 1680}, {0, 0, 0, 0})})) << autre.journal();
}

TEST_F(RelationsLoopbackDemo, TheSampleRelatesItsResourcesAndCourses)
{
    EXPECT_EQ(TableRelationRessource().Nombre(), 24u) << "18 markers, 3 grouping members, 3 rooms of a group";
    EXPECT_EQ(TableRelationCours().Nombre(), 68u);
    EXPECT_EQ(TableLibelleClasse().Nombre(), 4u);
    const uint32_t sec = Numero(7 * 560), a2 = Numero(9 * 560), b2 = Numero(10 * 560);
    std::vector<uint32_t> membres;
    // The visitor's comma expression records the member and then yields false, which lets the
    // visit go on to the next one.
    ParcourirMembresRegroupement(sec, [&] { return membres.push_back(RelationRessourceCourant().B), false; });
    std::sort(membres.begin(), membres.end());
    EXPECT_EQ(membres, (std::vector<uint32_t>{a2, b2}));
    ASSERT_TRUE(SelectionnerRelationMarqueur(a2));
    EXPECT_EQ(RelationRessourceCourant().NomA.Texte(), "Seconde A");
    TableRessource().AllerA(a2);
    EXPECT_EQ(LibelleClasseRessourceCourante(), "Seconde g\xE9n\xE9rale et technologique A");
    ASSERT_TRUE(SelectionnerCours(5 * 102));
    std::vector<uint8_t> genres;
    ParcourirRelationsDuCours(TableCours().NumeroCourant(), [&] {
        EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(1, 26));
        return genres.push_back(RelationCoursCourant().GenreRessourceRelation), false;
    });
    // This list is not sorted first, so the order of the visit is checked too: teacher, diploma,
    // room.
    EXPECT_EQ(genres, (std::vector<uint8_t>{GenreProfesseur, GenreDiplome, GenreSalle}));
}
