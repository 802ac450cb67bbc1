// Teacher quotas and the subjects resources teach on the real road: one
// data client's changes reach a second data client, in a process of its
// own, through the loopback data server.
#include "ModeleLoopback.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationRessourceMatiere.h"
#include "model/tables/SupRessource.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The seed carries one record for each role in the test: a teacher, a diploma that is a resource
// but no teacher, and two subjects. The quota of 5200 divides evenly by 52 weeks, so the weekly
// value can be checked as exactly 100.
struct GraineProfesseurs {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=teacher code=DUR name=DURAND quota=5200\n"
                                          "resource kind=diploma code=BTS name=BTS\n"
                                          "subject code=MATHS label=Math\xE9matiques\n"
                                          "subject code=ANG label=Anglais\n");
    }
};
using QuotitesLoopback = qzmodele::ModeleLoopbackSur<GraineProfesseurs>;

using qzmodele::reseauCourant;

// Returns the local record number, not the network identifier, of the resource with this code, or
// 0 when none matches; callers must test for 0 before using it.
uint32_t ressource(const std::string& code)
{
    uint32_t trouve = 0;
    TableRessource().Parcourir(3, 0, nullptr, [&] {
        if (std::string(RessourceCourant().Code.Texte()) == code)
            trouve = TableRessource().NumeroCourant();
        // The callback's result tells the walk whether to stop, so the first match ends it.
        return trouve != 0;
    });
    return trouve;
}

// Same contract as `ressource`, on the subject table: a local record number, 0 when the code is
// absent.
uint32_t matiere(const std::string& code)
{
    uint32_t trouve = 0;
    TableMatiere().Parcourir(4, 0, nullptr, [&] {
        if (std::string(MatiereCourant().Code.Texte()) == code)
            trouve = TableMatiere().NumeroCourant();
        return trouve != 0;
    });
    return trouve;
}

} // namespace

TEST_F(QuotitesLoopback, AQuotaAndTheSubjectsOfATeacherReachASecondClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    const uint32_t durand = ressource("DUR"), bts = ressource("BTS");
    ASSERT_NE(durand, 0u);
    ASSERT_NE(bts, 0u);

    // The quota: the server spreads the teacher's 5200 over 52 weeks.
    ASSERT_TRUE(CreerQuotite(durand));
    // The new quota is still the current record here. Its identifier is kept because the second
    // client looks records up by it, while `durand` is a record number of this client.
    const int32_t quota = TableQuotite().IdentifiantCourant();
    ASSERT_GT(quota, 0);
    EXPECT_EQ(QuotiteCourant().Professeur, durand);
    // Indexes 0 and 51 are the first and last weeks, each 5200 / 52 = 100.
    EXPECT_EQ(QuotiteCourant().Valeurs[0], 100);
    EXPECT_EQ(QuotiteCourant().Valeurs[51], 100);
    const auto la = autre.attendreIdentifiant(".APP", quota);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->reseau, reseauCourant(TableQuotite()));
    EXPECT_FALSE(CreerQuotite(durand)) << "the server refuses a second quota of the teacher";

    // Two subjects taught, one carried by the diploma.
    const uint32_t m1 = matiere("MATHS"), m2 = matiere("ANG");
    ASSERT_NE(m1, 0u);
    ASSERT_NE(m2, 0u);
    ASSERT_TRUE(CreerRelationRessourceMatiere(durand, m1, GenreProfesseur));
    ASSERT_TRUE(CreerRelationRessourceMatiere(durand, m2, GenreProfesseur));
    ASSERT_TRUE(CreerRelationRessourceMatiere(bts, m1, GenreDiplome));
    // Read before the refused creations below, so this is the identifier of the diploma's
    // relation.
    const int32_t relation = TableRelationRessourceMatiere().IdentifiantCourant();
    EXPECT_FALSE(CreerRelationRessourceMatiere(bts, m1, GenreDiplome)) << "held already";
    // The diploma has no relation with `m2` yet, so a duplicate cannot explain this refusal; only
    // the kind is wrong.
    EXPECT_FALSE(CreerRelationRessourceMatiere(bts, m2, GenreProfesseur)) << "a diploma is no teacher";
    // Two relations of the teacher plus one of the diploma make 3; a refused creation that got
    // through would raise the count.
    ASSERT_TRUE(autre.attendreTable(".RRM", [](const auto& r) { return r.size() == 3; })) << autre.journal();
    const auto relationLa = autre.attendreIdentifiant(".RRM", relation);
    ASSERT_TRUE(relationLa);
    EXPECT_EQ(relationLa->reseau, reseauCourant(TableRelationRessourceMatiere()));

    // The teacher's subjects go as a set; the diploma's relation stays.
    TypeEnsembleTrie matieres{};
    EnsembleInitialiser(matieres);
    EnsembleAjouter(m1, matieres);
    EnsembleAjouter(m2, matieres);
    EXPECT_TRUE(SupprimerRelationsTableauMatieresRessource(matieres, durand));
    // The call takes out of the set what it has deleted, so the count must be read before the set
    // is emptied below.
    EXPECT_EQ(matieres.Nombre, 0) << "nothing left undone";
    EnsembleVider(matieres);
    EXPECT_EQ(TableRelationRessourceMatiere().Nombre(), 1u) << "the orders came back before the answer";
    EXPECT_TRUE(RessourceEnRelationAvecMatiere(GenreDiplome, bts, m1));
    // The local count is checked at once, but the other process has to be waited for.
    ASSERT_TRUE(autre.attendreTable(".RRM", [](const auto& r) { return r.size() == 1; })) << autre.journal();

    ASSERT_TRUE(SupprimerQuotiteProfesseur(durand));
    EXPECT_EQ(TableQuotite().Nombre(), 0u);
    // The deletion was asked for by teacher; the second client confirms it by the identifier saved
    // earlier.
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".APP", quota)) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
