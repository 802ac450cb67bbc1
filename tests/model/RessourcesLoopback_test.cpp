// Resources on the real road: a teacher and a room created and changed by
// this process's model reach a second data client with each change, and
// their deletion too.
#include "ModeleLoopback.h"

#include "dataclient/CodesTraitement.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupRessource.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks that resource edits made through this process's model travel to the loopback server and
// on to a second data client. The test creates a teacher and a room, runs a table of single-field
// changes, then tries a refused change, an unchanged one and the two deletions. The model calls
// take no record argument and work on the current resource, so each step first selects its record
// by identifier. Both sides are compared as whole network records, not field by field.
struct GraineDuTest {
    static loopback::Seed graine() { return qzmodele::graineDuTest(); }
};
using RessourcesLoopback = qzmodele::ModeleLoopbackSur<GraineDuTest>;

// The current resource as the network record, upper-case hex.
std::string reseauCourant()
{
    return qzmodele::reseauCourant(TableRessource());
}

} // namespace

TEST_F(RessourcesLoopback, ATeacherAndARoomChangedHereReachAnotherClientWithEachChange)
{
    // The seed's six resources must be loaded before anything is created, otherwise the test would
    // race the initial load.
    ASSERT_TRUE(qztest::attendreQue([] { return TableRessource().Nombre() == 6u; })) << "the placeholders";
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    // The other client holds the record as this one has it now.
    auto memeEnregistrement = [&](int32_t id) {
        // A failed ASSERT inside this lambda leaves only the lambda; the test body carries on with
        // its next statement.
        ASSERT_TRUE(TableRessource().SelectionnerSurIndex(id));
        // Taken once before the wait, so the other client is compared with a fixed string;
        // selecting the record first is what makes it the current one.
        const std::string ici = reseauCourant();
        EXPECT_TRUE(autre.attendreTable(".RES",
                                        [&](const std::vector<qztest::EnregistrementSonde>& t) {
                                            // A record that is absent or still holds its old
                                            // content gives false, so only an exact match of the
                                            // full record satisfies the wait.
                                            for (const auto& e : t)
                                                if (e.identifiant == id)
                                                    return e.reseau == ici;
                                            return false;
                                        }))
            << autre.journal();
    };

    ASSERT_TRUE(CreerRessource(GenreProfesseur, "ZOR", "ZORRO", "Diego", 0, 1, 0));
    // Read straight after the creation, while the new teacher is still current; creating the room
    // below moves the selection.
    const int32_t prof = TableRessource().IdentifiantCourant();
    ASSERT_GT(prof, 0);
    ASSERT_TRUE(CreerRessource(GenreSalle, "S9", "Salle 9", "", 0, 1, 24));
    const int32_t salle = TableRessource().IdentifiantCourant();
    ASSERT_GT(salle, 0);
    memeEnregistrement(prof);
    memeEnregistrement(salle);

    struct Cas {
        const char* quoi;
        int32_t ressource;
        std::function<bool()> changer;
        std::function<bool()> verifier; // on this client's record
    };
    // The rows build on each other: each change applies to the record as earlier rows left it. The
    // steps after the loop rely on the final values, the name "DE LA VEGA" and a ReferenceA of 2.
    const std::vector<Cas> cas = {
        {"name", prof, [] { return ModifierNomRessource("DE LA VEGA"); },
         [] { return RessourceCourant().Nom.Texte() == "DE LA VEGA"; }},
        {"e-mail", prof, [] { return ModifierEMailRessource("d@vega.es"); },
         [] { return RessourceCourant().EMail.Texte() == "d@vega.es"; }},
        {"quota", prof, [] { return ModifierQuotiteServiceRessource(90000); },
         [] { return RessourceCourant().ValeurC == 90000; }},
        {"hours per day", prof, [] { return ModifierMaxHeuresJourRessource(6); },
         [] { return RessourceCourant().MaxHeuresJour == 6; }},
        {"identifier", prof, [] { return ModifierIdentifiantRessource("P-ZOR"); },
         [] { return RessourceCourant().IdentifiantExterne.Texte() == "P-ZOR"; }},
        {"room code", salle, [] { return ModifierCodeRessource("S10"); },
         [] { return RessourceCourant().Code.Texte() == "S10"; }},
        {"capacity", salle, [] { return ModifierEffectifSaisiRessource(32); },
         [] { return RessourceCourant().EffectifSaisi == 32; }},
        {"number of rooms", salle, [] { return ModifierNombreSallesRessource(2); },
         [] { return RessourceCourant().ReferenceA == 2; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_TRUE(TableRessource().SelectionnerSurIndex(c.ressource));
        EXPECT_TRUE(c.changer());
        // Selected again so that the check reads the right record wherever the change left the
        // selection.
        ASSERT_TRUE(TableRessource().SelectionnerSurIndex(c.ressource));
        EXPECT_TRUE(c.verifier()) << "the server's order changed this client's table";
        memeEnregistrement(c.ressource);
    }

    // A change the server refuses (no room) changes nothing on either side.
    ASSERT_TRUE(TableRessource().SelectionnerSurIndex(salle));
    server->clearRequestLog();
    EXPECT_FALSE(ModifierNombreSallesRessource(0));
    // Exactly one request shows that the refusal came after asking the server, not from a local
    // check that sent nothing.
    EXPECT_EQ(server->requestLog().size(), 1u);
    ASSERT_TRUE(TableRessource().SelectionnerSurIndex(salle));
    // Still the 2 set by the last row of the table, not the refused 0.
    EXPECT_EQ(RessourceCourant().ReferenceA, 2);
    memeEnregistrement(salle);

    // An unchanged name sends nothing.
    server->clearRequestLog();
    // Selecting after the log was cleared means the empty log below covers the selection as well
    // as the rename.
    ASSERT_TRUE(TableRessource().SelectionnerSurIndex(prof));
    EXPECT_TRUE(ModifierNomRessource("DE LA VEGA"));
    EXPECT_TRUE(server->requestLog().empty());

    // Deleted here: gone there.
    for (int32_t id : {prof, salle}) {
        ASSERT_TRUE(TableRessource().SelectionnerSurIndex(id));
        EXPECT_FALSE(SupprimerRessource()) << "the deletion reports false; the record goes";
        // The failed selection is the proof of deletion on this side, since the return value above
        // does not tell.
        EXPECT_FALSE(TableRessource().SelectionnerSurIndex(id));
        EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RES", id)) << autre.journal();
    }
}
