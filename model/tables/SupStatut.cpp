/*
 * Describes the status table to the generic table frame and works out volumes from its current
 * record. Definir supplies the indexes, the network layouts with their converters, and the creator
 * of default rows. The functions share one work record, StatutCourant(): the current record
 * decides what the volume functions read, and a search writes its key there too. Choosing a
 * default by ratio runs from a walk over the statuses, to a record number, to clearing the old
 * default byte and writing the new one.
 */
#include "model/tables/SupStatut.h"

#include "model/SupPreferences.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {
namespace statut {

constexpr int32_t Nom = offsetof(TypeStatut, Nom);

// T3 is absent here, so the fixed T2 part sits at 40 and the default byte at 44; the current
// layout puts T3 at 40 and moves both up by 4 bytes.
const std::vector<TChampReseau> ChampsAnciens = {
    ChampTexte(0, 30, Nom),
    ChampEntier(32, 4, offsetof(TypeStatut, Quotite)),
    ChampEntier(36, 4, offsetof(TypeStatut, T1)),
    ChampEntier(40, 4, offsetof(TypeStatut, T2Forfait)),
    ChampOctet(44, offsetof(TypeStatut, Defaut)),
};
const std::vector<TChampReseau> ChampsCourants = {
    ChampTexte(0, 30, Nom),
    ChampEntier(32, 4, offsetof(TypeStatut, Quotite)),
    ChampEntier(36, 4, offsetof(TypeStatut, T1)),
    ChampEntier(40, 4, offsetof(TypeStatut, T3)),
    ChampEntier(44, 4, offsetof(TypeStatut, T2Forfait)),
    ChampOctet(48, offsetof(TypeStatut, Defaut)),
    ChampEntier(52, 4, offsetof(TypeStatut, QuotiteHebdomadaire)),
    ChampEntier(56, 4, offsetof(TypeStatut, MaxT1Semaine)),
    ChampEntier(60, 4, offsetof(TypeStatut, MaxT1Cycle)),
    ChampOctets(64, 7, offsetof(TypeStatut, Semaines)),
};

bool VersLocalAncien(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    auto* s = static_cast<TypeStatut*>(destination);
    // The size stays 48 for the 68-byte layout too: both old layouts share this converter, and the
    // fields it lists end at offset 44.
    if (!ChampsVersLocal(ChampsAnciens, static_cast<const uint8_t*>(source), 48, destination, sizeof *s))
        return false;
    // The identifier is in neither field list; it arrives as a separate argument.
    s->Identifiant = identifiant;
    s->T3 = 0;
    s->QuotiteHebdomadaire = QuotiteHebdomadaireStatutDefaut;
    s->Semaines = SemainesStatutDefaut();
    s->MaxT1Semaine = AncienMaxT1Semaine;
    s->MaxT1Cycle = AncienMaxT1Cycle;
    return true;
}

bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    auto* s = static_cast<TypeStatut*>(destination);
    if (!ChampsVersLocal(ChampsCourants, static_cast<const uint8_t*>(source), TailleReseauStatut, destination,
                         sizeof *s))
        return false;
    s->Identifiant = identifiant;
    if (s->Semaines.EstVide())
        s->Semaines = SemainesStatutDefaut();
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".STP";
    d.Slot = SlotStatut;
    d.TailleLocale = sizeof(TypeStatut);
    // Position in this list is the index number, counted from 1: IndexIdentifiant is 1 and
    // ChercherStatutParDefaut searches number 3. The default byte's index is not unique, as
    // several records may hold 0, so DefinirStatutParDefaut has to clear the old default itself.
    d.Index = {
        {{{offsetof(TypeStatut, Identifiant), 4, ComparerEntiers32}}, false},
        {{{Nom, sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeStatut, Defaut), 1, ComparerOctets}}, false},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {
        {true, {3, 1, 6}, 48, VersLocalAncien, nullptr, ChampsAnciens},
        {true, {5, 0, 3}, 68, VersLocalAncien, nullptr, ChampsAnciens},
        {false, {}, TailleReseauStatut, VersLocalCourant, nullptr, ChampsCourants},
    };
    d.PileUnite = true;
    d.ChampNom = Nom;
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerStatutsParDefaut;
    return d;
}

struct StatutParDefaut {
    const char* nom;
    int32_t quotite, t1, t2Forfait;
};
constexpr StatutParDefaut StatutsParDefaut[] = {
    {"PEG", 143500, 84000, 18450},
    {"PETT", 143500, 84000, 18450},
    {"PEPTP \xE9lectricit\xE9", 143500, 88200, 18450},
    {"PEPTP autre", 143500, 92400, 18450},
    {"Formateur EPS", 143500, 92400, 18450},
    {"Educateur sportif", 143500, 92400, 18450},
};

} // namespace statut
} // namespace

QZ_DEFINIR_UNITE_TABLE(Statut, TypeStatut, statut::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Statut)

TypeDomaineHebdomadaire SemainesStatutDefaut()
{
    return TypeDomaineHebdomadaire::Intervalle(1, 41);
}

void InitialiserStatut()
{
    TableStatut().Initialiser();
    TypeStatut& s = StatutCourant();
    s.QuotiteHebdomadaire = QuotiteHebdomadaireStatutDefaut;
    s.Semaines = SemainesStatutDefaut();
}

bool CreerStatut(const std::string& nom, int32_t quotite, int32_t t1, int32_t t2Forfait)
{
    // The name takes a length byte and up to 30 characters, offsets 0 to 30; zeroing the buffer
    // gives byte 31 and the unused end of the name a fixed value.
    uint8_t requete[44] = {};
    EcrireChaineCourte(nom, requete, 30);
    PoserI32(requete + 32, quotite);
    PoserI32(requete + 36, t1);
    PoserI32(requete + 40, t2Forfait);
    return TableStatut().Creer(
        CM_CREER_STATUT_PROFESSEUR, requete,
        [&](void*) {
            // Runs before the fields are set because it resets the whole work record; T3, the
            // default byte and both T1 maxima therefore stay 0.
            InitialiserStatut();
            TypeStatut& s = StatutCourant();
            s.Nom.Affecter(nom);
            s.Quotite = quotite;
            s.T1 = t1;
            s.T2Forfait = t2Forfait;
        },
        true);
}

void CreerStatutsParDefaut()
{
    for (const auto& s : statut::StatutsParDefaut)
        static_cast<void>(CreerStatut(s.nom, s.quotite, s.t1, s.t2Forfait));
    // CreerStatut leaves the default byte at 0, so a new table has no default yet. PEG and PETT
    // both give 41050 / 84000, that is 4886.9 against 4887, and the earlier record wins the tie.
    if (!ChercherStatutParDefaut())
        DefinirStatutParDefautSelonRapport(4887.0);
}

bool ModifierDefautStatutCourant(uint8_t valeur)
{
    return TableStatut().Modifier(CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR, std::span<const uint8_t>(&valeur, 1),
                                  [valeur](void* travail) {
                                      static_cast<TypeStatut*>(travail)->Defaut = valeur;
                                      return true;
                                  });
}

bool ModifierDefautStatut(uint32_t numero, uint8_t valeur)
{
    TTableModele& t = TableStatut();
    t.Empiler();
    const bool resultat = t.AllerA(numero) && ModifierDefautStatutCourant(valeur);
    t.Depiler();
    return resultat;
}

bool ChercherStatutParDefaut()
{
    TTableModele& t = TableStatut();
    if (!t.Existe())
        return false;
    // The search key is written into the work record, so the position is noted first and reloaded
    // when nothing is found.
    const uint32_t avant = t.NumeroCourant();
    StatutCourant().Defaut = 1;
    XiChercher(t.Handle(), 3);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

bool DefinirStatutParDefaut(uint32_t numero)
{
    // Refused before the old default is cleared: a ratio search that finds nothing passes 0, and
    // the existing default must survive it.
    if (numero == 0)
        return false;
    TTableModele& t = TableStatut();
    t.Empiler();
    // This search moves the current record to the old default, which is why the position is
    // stacked around it.
    if (ChercherStatutParDefaut())
        static_cast<void>(ModifierDefautStatutCourant(0));
    const bool resultat = ModifierDefautStatut(numero, 1);
    t.Depiler();
    return resultat;
}

bool ParcourirStatuts(const std::function<bool()>& routine)
{
    TTableModele& t = TableStatut();
    if (!t.Existe())
        return false;
    t.Parcourir(0, 0, nullptr, routine);
    return true;
}

uint32_t ChercherStatutSelonRapport(double cible)
{
    // Starting from the target itself means a status must lie strictly closer than that. For 4887,
    // a status with T1 at 0 has ratio 0 and distance 4887, so it is not chosen.
    double meilleure = cible;
    uint32_t trouve = 0;
    ParcourirStatuts([&] {
        const double d = std::fabs(RapportT2T1Statut() * 10000 - cible);
        if (d < meilleure) {
            meilleure = d;
            trouve = TableStatut().NumeroCourant();
        }
        // An exact match ends the walk, since no later status can be nearer.
        return d == 0;
    });
    return trouve;
}

void DefinirStatutParDefautSelonRapport(double cible)
{
    static_cast<void>(DefinirStatutParDefaut(ChercherStatutSelonRapport(cible)));
}

namespace {
namespace statut {

// The current status; a zeroed one when the table does not exist.
const TypeStatut& Courant()
{
    static const TypeStatut aucun{};
    return TableStatut().Existe() ? StatutCourant() : aucun;
}

} // namespace statut
} // namespace

int32_t T2RestantStatut()
{
    const TypeStatut& s = statut::Courant();
    return s.Quotite - s.T1 - s.T2Forfait - s.T3;
}

double RapportT2T1Statut()
{
    const TypeStatut& s = statut::Courant();
    // The test on T1 prevents a division by zero and gives 0 for a negative T1 as well.
    return s.T1 <= 0 ? 0.0 : static_cast<double>(T2RestantStatut()) / s.T1;
}

int32_t T2DuStatutPourT1(int32_t volumeT1)
{
    // With a ratio of 41050 / 84000, a T1 of 10000 gives 4886.9, rounded to 4887. The clamp comes
    // before the cast because converting an out-of-range double to int32_t is undefined.
    const double v = std::nearbyint(volumeT1 * RapportT2T1Statut());
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}
