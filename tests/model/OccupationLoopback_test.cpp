// The occupation figures on the real road: computed after the base is read
// from the loopback data server, and again for a teacher whose course the
// server changes.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/placement/SupMAJRessource.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupTauxOccupation.h"

#include <gtest/gtest.h>

namespace {

// The test base and a teacher OCC with one hour on Monday in weeks 1 to
// 10 (the first course, identifier 102).
struct GraineOccupation {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=teacher code=OCC name=OCCUP firstname=Paul\n"
                                          "course place=0 state=1 duration=2 weeks=1-10 potential=1-10\n"
                                          "courserelation resource=OCC course=102 weeks=1-10\n");
    }
};

class OccupationLoopback : public qzmodele::ModeleLoopbackSur<GraineOccupation> {
protected:
    void SetUp() override
    {
        qzmodele::ModeleLoopbackSur<GraineOccupation>::SetUp();
        // The figures as the program has them once first needed.
        CalculerTauxOccupation();
        InstallerRecalculOccupation();
        ASSERT_TRUE(ParcourirRessourcesDuGenre(GenreProfesseur, [this] {
            return RessourceCourant().Code.Texte() == "OCC" && (occ = TableRessource().NumeroCourant()) != 0;
        }));
    }
    void TearDown() override
    {
        FinaliserSupTauxOccupation();
        DefinirRecalculRessource({});
        ViderMiseAJour();
        qzmodele::ModeleLoopbackSur<GraineOccupation>::TearDown();
    }
    TypeRessource Occ()
    {
        TypeRessource r{};
        XiLire(TableRessource().Handle(), occ, &r);
        return r;
    }
    uint32_t occ = 0;
};

} // namespace

TEST_F(OccupationLoopback, AfterALoadTheFiguresAreThereAndAPushedChangeUpdatesThem)
{
    EXPECT_EQ(Occ().OccupationAnnuelle, 10 * 60);
    EXPECT_EQ(Occ().OccupationSeconde, 10 * 60);

    // The teacher's weeks in the course become 1 to 5: the server's order
    // marks the teacher; the figures follow when they are about to be shown.
    const uint32_t cours = qzmodele::Numero(TableCours(), 102);
    ASSERT_NE(cours, 0u);
    ASSERT_TRUE(AllerARelationCoursRessource(cours, occ, 1));
    // The rights of the connected user: ABC is in the administration group
    // of profile 1.
    const qzmodele::ConnecteSurProfil1 profil;
    ASSERT_TRUE(DroitModifierCours());
    ASSERT_TRUE(ModifierDomaineRelationCours(TypeDomaineHebdomadaire::Intervalle(1, 5)));
    ASSERT_TRUE(TableRessource().AllerA(occ));
    EXPECT_TRUE(RessourceCouranteAMettreAJour());
    EXPECT_EQ(Occ().OccupationAnnuelle, 10 * 60) << "not computed before it is shown";
    MettreAJourRessourceCourante();
    EXPECT_EQ(Occ().OccupationAnnuelle, 5 * 60);
    EXPECT_FALSE(RessourceCouranteAMettreAJour());

    // Read again from the server, the figures are computed anew.
    ASSERT_NO_FATAL_FAILURE(recharger());
    CalculerTauxOccupation();
    EXPECT_EQ(Occ().OccupationAnnuelle, 5 * 60);
}

// On the real road the figures wait for their first need after the
// reading; the server's order of a change finds them computed first, so
// that the change shows only once the teacher is computed again.
TEST_F(OccupationLoopback, TheFiguresWaitingSinceTheLoadAreComputedBeforeAPushedChange)
{
    InitialiserSupTauxOccupation();
    ASSERT_TRUE(TableRessource().AllerA(occ));
    RessourceCourant().OccupationAnnuelle = 0;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    PreparerTauxOccupation();

    const uint32_t cours = qzmodele::Numero(TableCours(), 102);
    ASSERT_NE(cours, 0u);
    ASSERT_TRUE(AllerARelationCoursRessource(cours, occ, 1));
    const qzmodele::ConnecteSurProfil1 profil;
    ASSERT_TRUE(ModifierDomaineRelationCours(TypeDomaineHebdomadaire::Intervalle(1, 5)));
    EXPECT_FALSE(TauxOccupationEnAttente());
    EXPECT_EQ(Occ().OccupationAnnuelle, 10 * 60) << "computed on the base of before the change";
    ASSERT_TRUE(TableRessource().AllerA(occ));
    MettreAJourTauxOccupationCourant();
    EXPECT_EQ(Occ().OccupationAnnuelle, 5 * 60);
}
