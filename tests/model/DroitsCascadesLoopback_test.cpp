// A deletion that takes records of another kind with it needs that kind's
// deletion right too, checked before anything is sent: a partition and a
// diploma take their TD and options, a subject its courses. On the real
// road, for a user who may delete diplomas and subjects but neither TD and
// options nor courses.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

namespace {
namespace droits_cascades_loopback {

// Diplomas TLE (560, partition Langues with TD-A 1680) and PRE (1120, no
// TD); subjects MATHS (228, one course) and PHYS (456, none).
struct Graine {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=diploma code=TLE name=Terminale\n"
                                          "resource kind=diploma code=PRE name=Premiere\n"
                                          "partition diploma=560 name=Langues\n"
                                          "resource kind=td code=TDA name=TD-A partition=1\n"
                                          "subject code=MATHS label=Maths\n"
                                          "subject code=PHYS label=Physique\n"
                                          "course subject=228 weeks=1-52\n");
    }
};

bool DemandeEnvoyee(const loopback::Server& server, uint32_t code)
{
    for (const auto& r : server.requestLog())
        if (r.code == code)
            return true;
    return false;
}

} // namespace droits_cascades_loopback
} // namespace

using DroitsCascadesLoopback = qzmodele::ModeleLoopbackSur<droits_cascades_loopback::Graine>;

TEST_F(DroitsCascadesLoopback, ADeletionNeedsTheRightsOfWhatItTakesWithIt)
{
    using namespace droits_cascades_loopback;
    using qzmodele::Numero;
    const qzmodele::ConnecteSurProfil1 profil;
    // Here the groups lose the deletion of TD and options and of courses.
    for (TypeGroupeUtilisateurs& g : BaseUtilisateurs().Groupes.Donnees()) {
        g.DefinirDroit(16, false);
        g.DefinirDroit(25, false);
    }
    ASSERT_TRUE(DroitSupprimerDiplome() && DroitSupprimerMatiere());
    ASSERT_FALSE(DroitSupprimerTD() || DroitSupprimerCours());
    const uint32_t tle = Numero(TableRessource(), 560), pre = Numero(TableRessource(), 1120),
                   td = Numero(TableRessource(), 1680), maths = Numero(TableMatiere(), 228),
                   phys = Numero(TableMatiere(), 456);
    uint32_t langues = 0;
    TablePartition().Parcourir(0, 0, nullptr, [&] {
        if (PartitionCourant().Nom.Texte() == "Langues")
            langues = TablePartition().NumeroCourant();
        return langues != 0;
    });
    ASSERT_TRUE(tle && pre && td && maths && phys && langues);

    server->clearRequestLog();
    static_cast<void>(SupprimerPartitionNumero(langues));
    static_cast<void>(SupprimerRessourceNumero(tle));
    EXPECT_FALSE(SupprimerMatiereNumero(maths));
    TypeEnsembleTrie matieres{};
    EnsembleInitialiser(matieres);
    EnsembleAjouter(maths, matieres);
    EnsembleAjouter(phys, matieres);
    SupprimerMatieres(matieres);
    EXPECT_EQ(matieres.Nombre, 1) << "the subject with courses stays";
    EXPECT_TRUE(EnsembleContient(matieres, maths));
    EnsembleVider(matieres);

    EXPECT_FALSE(DemandeEnvoyee(*server, CM_SUPPRIMER_PARTITION));
    EXPECT_FALSE(DemandeEnvoyee(*server, CM_SUPPRIMER_RESSOURCE));
    EXPECT_FALSE(DemandeEnvoyee(*server, CM_SUPPRIMER_MATIERE));
    EXPECT_TRUE(DemandeEnvoyee(*server, CM_SUPPRIMER_TABLEAU_MATIERES)) << "the subject without courses goes";
    EXPECT_TRUE(server->store().find(SlotRessource, 560) && server->store().find(SlotRessource, 1680));
    EXPECT_TRUE(server->store().find(SlotMatiere, 228));
    EXPECT_FALSE(server->store().find(SlotMatiere, 456));
    EXPECT_EQ(Numero(TableRessource(), 1680), td) << "the TD is still here";

    // A diploma without TD or options needs no more than its own right.
    static_cast<void>(SupprimerRessourceNumero(pre));
    EXPECT_TRUE(DemandeEnvoyee(*server, CM_SUPPRIMER_RESSOURCE));
    EXPECT_FALSE(server->store().find(SlotRessource, 1120));
}
