// Resources created on the real road bring the records the data server
// creates with them (label, a diploma's unnamed partition, the marker
// relation, an option's relation from its diploma), in this client, where the
// new resource is extracted, and in a second one; a new diploma joins a
// grouping and its courses, and takes weeks in a course up to none.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/placement/SupComposanteGroupe.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupCours.h"
#include "runtime/Octets.h"

#include "../support/SondeDonnees.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Resource 560: the grouping G1 with its marker, in course 102 (weeks 1 to
// 52); course 204 over weeks 1 to 26.
struct GraineRegroupement {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=grouping code=G1 name=\"Groupe 1\"\n"
                                          "resourcerelation a=G1 b=G1\n"
                                          "course weeks=1-52\n"
                                          "course weeks=1-26\n"
                                          "courserelation resource=G1 course=102 weeks=1-52\n");
    }
};
using CreationDependancesLoopback = qzmodele::ModeleLoopbackSur<GraineRegroupement>;

// Identifiers as the network record writes them, upper-case hex.
std::string Hexa(std::initializer_list<int32_t> entiers)
{
    std::vector<uint8_t> o;
    for (int32_t e : entiers) {
        uint8_t b[4];
        PoserI32(b, e);
        o.insert(o.end(), b, b + 4);
    }
    return qztest::hexaMajuscules(o);
}

// The other client's table holds a record whose network image starts with
// `debut`, or holds none with `present` false.
bool Tient(qztest::SondeDonnees& autre, const char* table, const std::string& debut, bool present = true)
{
    return autre.attendreTable(table, [&](const std::vector<qztest::EnregistrementSonde>& t) {
        return std::any_of(t.begin(), t.end(), [&](const auto& e) { return e.reseau.rfind(debut, 0) == 0; }) ==
               present;
    });
}

bool Extrait(uint32_t ressource)
{
    return SelectionnerRelationMarqueur(ressource) && RelationRessourceCourant().Extrait == 1;
}

} // namespace

TEST_F(CreationDependancesLoopback, ADiplomaAndItsOptionBringTheirRecordsHereAndToASecondClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;

    ASSERT_TRUE(CreerRessource(GenreDiplome, "TS", "Terminale S", "", 0, 1, 30));
    const uint32_t diplome = TableRessource().NumeroCourant();
    const int32_t d = TableRessource().IdentifiantCourant();
    EXPECT_TRUE(ChercherLibelleClasseRessourceCourante()) << "an empty class label";
    EXPECT_EQ(LibelleClasseRessourceCourante(), "");
    const uint32_t sansNom = PartitionSansNomDeRessource(diplome);
    ASSERT_NE(sansNom, 0u) << "its unnamed partition";
    EXPECT_TRUE(Extrait(diplome)) << "its marker, extracted by its creation";
    EXPECT_TRUE(Tient(autre, ".LCL", Hexa({d}))) << autre.journal();
    EXPECT_TRUE(Tient(autre, ".RLR", Hexa({d, d}))) << autre.journal();
    ASSERT_TRUE(TablePartition().AllerA(sansNom));
    const int32_t numero = PartitionCourant().Numero;
    EXPECT_TRUE(Tient(autre, ".PRT", std::string(64, '0') + Hexa({numero, d, 0xFFFF}))) << autre.journal();

    // An option of the unnamed partition: held by the diploma here and there.
    ASSERT_TRUE(CreerRessource(GenreOption, "OPT", "Latin", "", sansNom, 1, 0));
    const uint32_t option = TableRessource().NumeroCourant();
    const int32_t o = TableRessource().IdentifiantCourant();
    EXPECT_TRUE(RelationRessourceExiste(diplome, option));
    EXPECT_TRUE(RelationRessourceExiste(option, option));
    EXPECT_TRUE(Tient(autre, ".RLR", Hexa({d, o}))) << autre.journal();
    EXPECT_TRUE(Tient(autre, ".RLR", Hexa({o, o}))) << autre.journal();
}

TEST_F(CreationDependancesLoopback, ANewDiplomaJoinsAGroupingAndTakesWeeksInACourse)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    ASSERT_TRUE(SelectionnerRessource(560));
    const uint32_t g1 = TableRessource().NumeroCourant();
    ASSERT_TRUE(SelectionnerCours(102));
    const uint32_t c102 = TableCours().NumeroCourant();
    ASSERT_TRUE(SelectionnerCours(204));
    const uint32_t c204 = TableCours().NumeroCourant();

    ASSERT_TRUE(CreerRessource(GenreRegroupement, "G2", "Groupe 2", "", 0, 1, 0));
    const uint32_t g2 = TableRessource().NumeroCourant();
    EXPECT_TRUE(Extrait(g2)) << "a new grouping's marker";
    ASSERT_TRUE(CreerRessource(GenreDiplome, "TS", "Terminale S", "", 0, 1, 30));
    const uint32_t diplome = TableRessource().NumeroCourant();
    const int32_t d = TableRessource().IdentifiantCourant();

    // The grouping takes the diploma, which joins the grouping's course.
    ASSERT_TRUE(AjouterComposanteAuGroupe(diplome, g1));
    EXPECT_TRUE(RelationRessourceExiste(g1, diplome));
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(diplome, c102), 1);
    ASSERT_TRUE(TableRessource().AllerA(g1));
    EXPECT_EQ(RessourceCourant().EffectifCalcule, 30);
    EXPECT_TRUE(Tient(autre, ".RLR", Hexa({560, d}))) << autre.journal();
    EXPECT_TRUE(Tient(autre, ".RLC", Hexa({d, 102}))) << autre.journal();
    // Refused: twice, the wrong way round, a grouping into itself.
    server->clearRequestLog();
    EXPECT_FALSE(AjouterComposanteAuGroupe(diplome, g1));
    EXPECT_FALSE(AjouterComposanteAuGroupe(g2, diplome));
    EXPECT_FALSE(AjouterComposanteAuGroupe(g2, g2));
    EXPECT_EQ(server->requestLog().size(), 3u) << "each asked and refused by the server";

    // Weeks in a course: added, changed, then none, which takes the
    // diploma out of the course.
    ASSERT_TRUE(AjouterRessourceAuCours(c204, diplome, TypeDomaineHebdomadaire::Intervalle(1, 10)));
    ASSERT_TRUE(AllerARelationCoursRessource(c204, diplome, 1));
    EXPECT_TRUE(ModifierDomaineRelationCours(TypeDomaineHebdomadaire::Intervalle(5, 6)));
    ASSERT_TRUE(AllerARelationCoursRessource(c204, diplome, 1));
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(5, 6));
    EXPECT_TRUE(Tient(autre, ".RLC", Hexa({d, 204}))) << autre.journal();
    EXPECT_TRUE(ModifierDomaineRelationCours(TypeDomaineHebdomadaire{})) << "an empty set is a removal";
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(diplome, c204), 0);
    EXPECT_TRUE(Tient(autre, ".RLC", Hexa({d, 204}), false)) << autre.journal();
}
