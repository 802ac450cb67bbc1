// Subject contributions and contributions per period on the real road: made
// through this data client, applied by the loopback data server, and seen
// by a second client in a process of its own.
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCalendrier.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationApportPeriode.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"

#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

namespace {

// The test's seed with two subjects (228, 456), a curriculum (52) holding
// a module (52), and a diploma (560).
struct GraineApports {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("subject code=MATHS label=Maths\n"
                                          "subject code=ANG label=Anglais\n"
                                          "curriculum label=\"CAP Cuisine\" code=CAP\n"
                                          "module label=Hygiene code=HYG\n"
                                          "curriculum-module curriculum=CAP module=HYG\n"
                                          "resource kind=diploma code=CAP1 name=\"CAP 1\"\n");
    }
};

using ApportsLoopback = qzmodele::ModeleLoopbackSur<GraineApports>;

using qzmodele::reseauCourant;

using qzmodele::Numero;

} // namespace

TEST_F(ApportsLoopback, AContributionMadeHereReachesASecondClient)
{
    // The rights on curricula of ABC's group on the planning served, as the
    // program's shell sets them after the login.
    const qzmodele::ConnecteSurProfil1 profil;
    ASSERT_TRUE(DroitModifierCursus());
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    // "TD" (84) and "Option" (140) come with the default course types.
    ASSERT_TRUE(qztest::attendreQue([] { return TableTypologieCours().Nombre() == 5; }));
    const uint32_t maths = Numero(TableMatiere(), 228), cap = Numero(TableCursus(), 52),
                   hygiene = Numero(TableModule(), 52), td = Numero(TableTypologieCours(), 84),
                   option = Numero(TableTypologieCours(), 140), diplome = Numero(TableRessource(), 560);
    ASSERT_TRUE(maths && cap && hygiene && td && option && diplome);

    // 3 h, then 2 h more: one contribution of 5 h, here and there.
    ASSERT_TRUE(AjouterApportMatiere(300, maths, cap, td, GenreApportCursus));
    const int32_t apport = TableApportMatiere().IdentifiantCourant();
    ASSERT_GT(apport, 0);
    const auto la = autre.attendreIdentifiant(".PAM", apport);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->reseau, reseauCourant(TableApportMatiere()));
    ASSERT_TRUE(AjouterApportMatiere(200, maths, cap, td, GenreApportCursus));
    EXPECT_EQ(TableApportMatiere().IdentifiantCourant(), apport);
    EXPECT_EQ(ApportMatiereCourant().Duree, 500);
    EXPECT_EQ(TableApportMatiere().Nombre(), 1u);
    const std::string cinqHeures = reseauCourant(TableApportMatiere());
    EXPECT_TRUE(autre.attendreTable(".PAM", [&](const std::vector<qztest::EnregistrementSonde>& r) {
        return r.size() == 1 && r[0].reseau == cinqHeures;
    })) << autre.journal();

    // The curriculum's pair refused to its module by the server.
    EXPECT_FALSE(AjouterApportMatiere(100, maths, hygiene, td, GenreApportModule));
    EXPECT_EQ(server->store().records(SlotApportMatiere).size(), 1u);

    // A period relation ticked, then taken away with the contribution's
    // change of course type to another kind.
    ASSERT_TRUE(CocherApportPeriode(diplome, Numero(TableApportMatiere(), apport), true));
    const int32_t relation = TableApportPeriode().IdentifiantCourant();
    ASSERT_TRUE(autre.attendreIdentifiant(".RAP", relation)) << autre.journal();
    ASSERT_TRUE(SelectionnerApportMatiere(apport));
    ApportMatiereCourant().Typologie = option;
    ASSERT_TRUE(ModifierApportMatiere());
    EXPECT_EQ(TableApportPeriode().Nombre(), 0u);
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RAP", relation)) << autre.journal();
    ASSERT_TRUE(SelectionnerApportMatiere(apport));
    EXPECT_EQ(ApportMatiereCourant().Typologie, option);

    // Deleted here, gone there.
    EXPECT_TRUE(SupprimerApportMatiere());
    EXPECT_EQ(TableApportMatiere().Nombre(), 0u);
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".PAM", apport)) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0);
}

namespace {

struct GraineDemo {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};
using ApportsLoopbackDemo = qzmodele::ModeleLoopbackSur<GraineDemo>;

} // namespace

// The sample's contributions load: CAP Cuisine receives its own 7 h and
// those of its hygiene and culinary modules; its diploma's period
// relations name the semester calendar or none.
TEST_F(ApportsLoopbackDemo, TheSampleContributionsLoad)
{
    ASSERT_EQ(TableApportMatiere().Nombre(), 4u);
    ASSERT_EQ(TableApportPeriode().Nombre(), 2u);
    ASSERT_TRUE(SelectionnerCursus(52));
    EXPECT_EQ(DureeApportsCursus(), 1500);
    ASSERT_TRUE(SelectionnerApportPeriode(20));
    EXPECT_EQ(IdentifiantDeReference(SlotCalendrier, ApportPeriodeCourant().Calendrier), 262);
    EXPECT_EQ(ApportPeriodeCourant().Periode, 1);
    EXPECT_EQ(IdentifiantDeReference(SlotApportMatiere, ApportPeriodeCourant().Apport), 20);
}
