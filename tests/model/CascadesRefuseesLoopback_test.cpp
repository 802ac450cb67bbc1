// The deletions that other deletions cascade to (the part links of a
// resource, the protections of a course or a room, the contributions of a
// subject or an element), on the real road: their result is the data
// server's answer, a refusal included.
#include "ModeleLoopback.h"

#include "model/tables/DependancesRessource.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRessource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A diploma (560) divided by S1 (TD-A, 1120) and S2 (TD-B, 1680), a subject
// (228), a curriculum (52), a module (52) and a course (the last one).
struct GraineCascades {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=diploma code=BTS name=BTS count=24\n"
                                          "partition diploma=560 name=S1\n"
                                          "partition diploma=560 name=S2\n"
                                          "resource kind=td code=TDA name=TD-A partition=1\n"
                                          "resource kind=td code=TDB name=TD-B partition=2\n"
                                          "subject code=MATHS label=Maths\n"
                                          "curriculum label=\"CAP Cuisine\" code=CAP\n"
                                          "module label=Hygiene code=HYG\n"
                                          "course kind=2 weeks=1-20\n");
    }
};
using CascadesRefuseesLoopback = qzmodele::ModeleLoopbackSur<GraineCascades>;

using qzmodele::Numero;

bool Envoyee(const loopback::Server& server, uint32_t code)
{
    for (const auto& r : server.requestLog())
        if (r.code == code)
            return true;
    return false;
}

} // namespace

TEST_F(CascadesRefuseesLoopback, TheResultIsTheServersAnswerARefusalIncluded)
{
    const qzmodele::ConnecteSurProfil1 profil;
    ASSERT_TRUE(DroitModifierTD());
    const uint32_t tdA = Numero(TableRessource(), 1120), tdB = Numero(TableRessource(), 1680),
                   maths = Numero(TableMatiere(), 228), module = Numero(TableModule(), 52),
                   cours = TableCours().Nombre();
    ASSERT_TRUE(tdA && tdB && maths && module && cours);

    const struct {
        const char* nom;
        uint32_t code;
        std::function<bool()> supprimer;
    } cas[] = {
        {"SupprimerLienPartie", CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES,
         [&] { return SupprimerLienPartie(tdA, tdB, true); }},
        {"SupprimerLiensPartieDeRessource", CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE,
         [&] { return SupprimerLiensPartieDeRessource(tdA, true); }},
        {"SupprimerProtectionsCours", CM_SUPPRIMER_PROTECTIONS_DU_COURS,
         [&] { return SupprimerProtectionsCours(cours); }},
        {"SupprimerProtectionsRessource", CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE,
         [&] { return SupprimerProtectionsRessource(tdA); }},
        {"SupprimerAccesLimitesRessource", CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE,
         [&] { return SupprimerAccesLimitesRessource(tdB); }},
        {"SupprimerApportsDeMatiere", CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE,
         [&] { return SupprimerApportsDeMatiere(maths); }},
        {"SupprimerApportsMatiereElement", CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE,
         [&] { return SupprimerApportsMatiereElement(module, GenreApportModule); }},
    };
    // The store applies each; then a server that refuses every request.
    for (const bool accepte : {true, false}) {
        if (!accepte)
            server->setRequestHandler([](const loopback::Request&) { return loopback::RequestResult{}; });
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(c.nom) + (accepte ? ", accepted" : ", refused"));
            server->clearRequestLog();
            EXPECT_EQ(c.supprimer(), accepte);
            EXPECT_TRUE(Envoyee(*server, c.code)) << "asked of the server";
        }
    }
}
