/*
 * Describes the calendar table to the generic table layer and creates calendars in it. The
 * definition gives the indexes, the two network layouts and a hook that runs after changes, while
 * creation goes through ExecuterChangement, which takes both the server request and the local
 * insertion. The local path builds the new calendar in the shared work record, so the table's
 * current position matters before and after each step.
 */
#include "model/tables/SupCalendrier.h"

#include "model/frame/ChangementModele.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/AppelsVersPreferences.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {
namespace calendrier {

constexpr int32_t Nom = offsetof(TypeCalendrier, Nom);
constexpr int32_t Semaines = offsetof(TypeCalendrier, Annee);
// The five week sets and the period data follow each other in the local
// record as in both network records.
constexpr int32_t TailleSemainesEtDonnees = 5 * 7 + TailleDonneesPeriodes;
// One block copy carries the week sets and the period data, so no padding or new field may come
// between them.
static_assert(offsetof(TypeCalendrier, DonneesPeriodes) == Semaines + 5 * 7);

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".CAL";
    d.Slot = SlotCalendrier;
    d.TailleLocale = sizeof(TypeCalendrier);
    d.Index = {
        {{{Nom, sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeCalendrier, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // Each layout is a name followed by one 100-byte block (5 * 7 + 65). The block starts after
    // the name's length byte and characters: 11 + 100 = 111 before, 31 + 100 = 131 now.
    d.Dispositions = {
        {true, {5, 0, 99}, 111, nullptr, nullptr,
         {ChampTexte(0, 10, Nom, 30), ChampOctets(11, TailleSemainesEtDonnees, Semaines)}},
        {false, {}, TailleReseauCalendrier, nullptr, nullptr,
         {ChampTexte(0, 30, Nom), ChampOctets(31, TailleSemainesEtDonnees, Semaines)}},
    };
    d.ChampNom = Nom;
    d.CapaciteNom = 30;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerCalendriersParDefaut;
    // A deleted calendar is no longer the user's.
    d.ApresModification = [](const uint8_t*, void*, uint8_t genre) {
        const uint32_t calendrier = CalendrierCourantUtilisateur();
        if (genre != 2 || calendrier == 0)
            return;
        // Only the success of the read counts: a user calendar that can still be read was not the
        // one deleted.
        std::vector<uint8_t> tampon(sizeof(TypeCalendrier));
        if (!XiLire(TableCalendrier().Handle(), calendrier, tampon.data()))
            SetCalendrierCourantUtilisateur(0);
    };
    return d;
}

} // namespace calendrier
} // namespace

QZ_DEFINIR_UNITE_TABLE(Calendrier, TypeCalendrier, calendrier::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Calendrier)

void InitialiserCalendrier()
{
    TableCalendrier().Initialiser();
    TypeCalendrier& c = CalendrierCourant();
    // Period p covers weeks p * 13 + 1 to p * 13 + 13, so p = 2 gives 27 to 39.
    c.Annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    for (int32_t p = 0; p < NombrePeriodesCalendrier; ++p)
        c.Periodes[p] = TypeDomaineHebdomadaire::Intervalle(p * 13 + 1, p * 13 + 13);
}

bool CreerCalendrier(const std::string& nom, uint32_t modele)
{
    TTableModele& t = TableCalendrier();
    if (!t.Existe())
        return false;
    TGardeTraitementModele garde(CM_CREER_CALENDRIER);
    IServicesModele& s = ServicesModele();
    const uint32_t avant = t.NumeroCourant();
    // The request: the model's identifier as parameter, the name. A record
    // of the server always has an identifier: 0 is no live record, and
    // nothing is sent. A request that went and failed leaves the calendar
    // current before current again.
    const int32_t identifiantModele = t.IdentifiantDe(modele);
    uint8_t requete[31];
    EcrireChaineCourte(nom, requete, 30);
    TChangementModele changement = RequeteCreation(t, CM_CREER_CALENDRIER, requete);
    changement.Parametre = identifiantModele;
    changement.Empiler = false;
    bool envoyee = false;
    // Records whether the request was let through, because the final restore depends on it.
    changement.Condition = [&] {
        envoyee = modele == 0 || identifiantModele != 0;
        return envoyee;
    };
    const bool ok = ExecuterChangement(changement, [&] {
        if (modele != 0) {
            if (!t.AllerA(modele)) {
                t.AllerA(avant);
                return false;
            }
        } else {
            InitialiserCalendrier();
        }
        TypeCalendrier& c = CalendrierCourant();
        // After AllerA the work record still holds the model's identifier and name; both are
        // replaced before insertion, and the weeks and period data stay as the copy.
        c.Identifiant = 0;
        c.Nom.Affecter(nom);
        if (!XiInserer(t.Handle()) || XiStatut() != 1) {
            t.AllerA(0);
            return false;
        }
        s.MarquerArticleModifie(0, t.NumeroTable());
        s.SignalerModificationSession();
        return true;
    });
    // A refused local insertion leaves envoyee false, so its AllerA(0) stands.
    if (!ok && envoyee)
        t.AllerA(avant);
    return ok;
}

// The result can be ignored: the unique name index refuses a second nameless calendar.
void CreerCalendriersParDefaut()
{
    TableCalendrier().CreerParDefaut(CM_CREER_CALENDRIERS_PAR_DEFAUT,
                                     [] { static_cast<void>(CreerCalendrier("", 0)); });
}
