// A record without identifier (one made locally in exclusive mode and not
// yet known to the data server) is never named to the server: each change
// that names a record by its identifier sends nothing and fails when that
// identifier is 0, on the real road with the demo sample.
#include "ModeleLoopback.h"

#include "model/placement/SupCompactageCours.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"

#include "runtime/Octets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace identifiant_zero_loopback {

// Gives the fixture its seed: ModeleLoopbackSur calls the static graine() before each test, so
// each one starts from a freshly served sample.
struct GraineDemo {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};

// The first record of `t` for which `retenir` holds (the record current
// while it runs), 0 when none.
uint32_t Premier(TTableModele& t, const std::function<bool()>& retenir)
{
    // Zero can mean "none" because record numbers start at 1.
    uint32_t trouve = 0;
    t.Parcourir(0, 0, nullptr, [&] {
        if (retenir())
            trouve = t.NumeroCourant();
        // Returning true once a record is found ends the walk, which keeps the first match and not
        // a later one.
        return trouve != 0;
    });
    return trouve;
}

// Record `numero` of `t` loses its identifier here, as a record made in
// exclusive mode has none.
void SansIdentifiant(TTableModele& t, uint32_t numero)
{
    ASSERT_TRUE(t.AllerA(numero));
    // The identifier is the first four bytes of the local record, so writing 0 there removes it
    // and leaves the other fields alone.
    PoserI32(t.Travail(), 0);
    // Stores the changed work record in the table; otherwise the next AllerA would read the old
    // identifier back. Only the client's copy changes, the server still has the record under its
    // identifier.
    ASSERT_TRUE(XiModifier(t.Handle()));
}

} // namespace identifiant_zero_loopback
} // namespace

using IdentifiantZeroLoopback = qzmodele::ModeleLoopbackSur<identifiant_zero_loopback::GraineDemo>;

TEST_F(IdentifiantZeroLoopback, ARecordWithoutIdentifierIsNeverNamedToTheServer)
{
    using namespace identifiant_zero_loopback;
    // Gives the connected user his rights for the whole test, so that a change is not refused
    // merely because nobody is connected.
    const qzmodele::ConnecteSurProfil1 profil;
    TTableModele &ressources = TableRessource(), &cours = TableCours();
    // Finds the first resource of a kind and passes over the empty ones, which would not be a fair
    // subject for a change.
    const auto deGenre = [&](uint8_t genre) {
        return Premier(ressources, [&] { return RessourceCourant().Genre == genre && !EstRessourceVide(); });
    };
    // The record numbers are all looked up before any identifier is removed. They remain usable
    // through the loop because each change is expected to fail and so to delete nothing.
    const uint32_t partition = Premier(TablePartition(), [] { return PartitionCourant().Nom.Longueur > 0; }),
                   eleve = Premier(TableEleve(), [] { return true; }),
                   inscription = Premier(TableRelationRessourceEleve(), [] { return true; }),
                   relation = Premier(TableRelationCours(), [] { return true; }),
                   simple = Premier(cours, [] { return CoursCourant().GenreCours == 2; }),
                   apport = Premier(TableApportMatiere(), [] { return true; }),
                   professeur = deGenre(GenreProfesseur), diplome = deGenre(GenreDiplome), td = deGenre(GenreTD),
                   salle = deGenre(GenreSalle);
    // A 0 here means that the sample has no such record; the test stops, since its cases would
    // have nothing to work on.
    ASSERT_TRUE(partition && eleve && inscription && relation && simple && apport && professeur && diplome && td &&
                salle);

    const auto tout = TypeDomaineHebdomadaire::Tout();
    // Each case names a record by table and number, and a change that returns true on success.
    // SupprimerCoursCourant returns a code instead, so its case compares it with 0 to fit the same
    // form.
    const struct {
        const char* nom;
        TTableModele& table;
        uint32_t numero;
        std::function<bool()> changer; // the record current
    } cas[] = {
        {"SupprimerPartitionCourante", TablePartition(), partition, [] { return SupprimerPartitionCourante(); }},
        {"ModifierNomPartition", TablePartition(), partition, [] { return ModifierNomPartition("Autre nom"); }},
        {"SupprimerEleve", TableEleve(), eleve, [] { return SupprimerEleve(0); }},
        {"SupprimerRelationRessourceEleve", TableRelationRessourceEleve(), inscription,
         [] { return SupprimerRelationRessourceEleve(0, 0); }},
        {"RetirerRelationCours", TableRelationCours(), relation, [] { return RetirerRelationCours(false); }},
        {"ModifierDomaineRelationCours", TableRelationCours(), relation,
         [] { return ModifierDomaineRelationCours(TypeDomaineHebdomadaire::Intervalle(1, 10)); }},
        {"ModifierApportMatiere", TableApportMatiere(), apport, [] { return ModifierApportMatiere(); }},
        {"RetirerRelationsCoursCourant", cours, simple, [] { return RetirerRelationsCoursCourant(false); }},
        {"SupprimerCoursCourant", cours, simple, [&] { return SupprimerCoursCourant(tout, true, 0, false) == 0; }},
        {"CompacterCours", cours, simple, [] { return CompacterCours(); }},
        {"ModifierMobiliteCours", cours, simple, [] { return ModifierMobiliteCours(1); }},
        {"ModifierPlaceVariableCours", cours, simple, [] { return ModifierPlaceVariableCours(true); }},
        {"AjouterRessourceAuCoursCourant", cours, simple,
         [&] { return AjouterRessourceAuCoursCourant(salle, tout, false); }},
        {"SupprimerProtectionsCours", cours, simple, [&] { return SupprimerProtectionsCours(simple); }},
        {"SupprimerRelationsParenteDuCours", cours, simple, [&] { return SupprimerRelationsParenteDuCours(simple); }},
        {"AffecterQuotiteProfesseur", ressources, professeur, [] { return AffecterQuotiteProfesseur(1000); }},
        {"ModifierDomaineModifieRessource", ressources, professeur,
         [] { return ModifierDomaineModifieRessource(0, TypeDomaineHebdomadaire::Intervalle(1, 2)); }},
        {"ModifierNomRelationsRessource", ressources, professeur, [] { return ModifierNomRelationsRessource(); }},
        {"SupprimerRelationsDeRessource", ressources, diplome,
         [&] { return SupprimerRelationsDeRessource(diplome, false); }},
        {"SupprimerLibelleClasse", ressources, diplome, [&] { return SupprimerLibelleClasse(diplome); }},
        {"SupprimerLiensPartieDeRessource", ressources, td, [&] { return SupprimerLiensPartieDeRessource(td, true); }},
        {"SupprimerProtectionsRessource", ressources, salle, [&] { return SupprimerProtectionsRessource(salle); }},
        {"AffecterGroupeASalle", ressources, salle, [] { return AffecterGroupeASalle(0); }},
    };
    // Several cases share one record, such as the course `simple`, whose identifier is already 0
    // from the second of them on. Setting it again keeps each case independent of the order of the
    // list.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // A failed ASSERT inside the helper leaves only the helper; this wrapper ends the test as
        // well, so that no change runs on a record that still has its identifier.
        ASSERT_NO_FATAL_FAILURE(SansIdentifiant(c.table, c.numero));
        // Emptied just before the change, so that the requests of the login, the loading and the
        // earlier cases are not counted against this one.
        server->clearRequestLog();
        // Makes the record current again, as the changes that take no record number work on the
        // current one.
        ASSERT_TRUE(c.table.AllerA(c.numero));
        // The refusal alone is not enough: a change could send its request and then return false,
        // which the log below would show.
        EXPECT_FALSE(c.changer());
        // Each request found is reported with its code and parameter as a non-fatal failure, so
        // the remaining cases still run.
        for (const auto& r : server->requestLog())
            ADD_FAILURE() << "sent 0x" << std::hex << r.code << " with parameter " << std::dec << r.value;
    }
}
