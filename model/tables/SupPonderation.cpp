/*
 * Keeps the table of weightings, each a single unsigned value, unique in the table. Old bases may
 * hold their values on another scale; this is detected on one particular record while loading, and
 * the two flags carry the finding to the records converted after it. Searching for the unit
 * weighting goes through the value index and uses the work record as its key.
 */
#include "model/tables/SupPonderation.h"

#include "runtime/Comparai.h"
#include "runtime/Octets.h"

#include <cstddef>

namespace {
namespace ponderation {

constexpr int32_t Valeur = offsetof(TypePonderation, Valeur);

// The scale of an old base, found on its record of identifier 4.
bool diviserPar36 = false;
bool multiplierPar36 = false;

// The record of identifier 4 reveals the scale and is itself converted with it: 1296000 / 36 and
// 1000 * 36 both give 36000. Any other value there sets no flag, and values are then taken as they
// are. The flags outlast the call, so the order in which records arrive matters.
bool VersLocalAncien(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    auto* p = static_cast<TypePonderation*>(destination);
    uint32_t v = LireU32(static_cast<const uint8_t*>(source));
    if (identifiant == 4) {
        if (v == 1296000)
            diviserPar36 = true;
        if (v == 1000)
            multiplierPar36 = true;
    }
    if (diviserPar36)
        v /= 36;
    else if (multiplierPar36)
        v *= 36;
    p->Identifiant = identifiant;
    p->Valeur = v;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".PON";
    d.Slot = SlotPonderation;
    d.TailleLocale = sizeof(TypePonderation);
    // The value is index 1, which ChercherPonderationUnite searches; the identifier is therefore
    // index 2 here, and IndexIdentifiant must follow any reordering.
    d.Index = {
        {{{Valeur, 4, ComparerCardinaux}}, true},
        {{{offsetof(TypePonderation, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    const std::vector<TChampReseau> champs = {ChampCardinal(0, 4, Valeur)};
    d.Dispositions = {
        {true, {3, 0, 20}, TailleReseauPonderation, VersLocalAncien, nullptr, champs},
        {true, {3, 0, 21}, TailleReseauPonderation, VersLocalAncien, nullptr, champs},
        {false, {}, TailleReseauPonderation, nullptr, nullptr, champs},
    };
    d.PileUnite = true;
    // Clears the scale found earlier, which would otherwise be applied to the records of the next
    // base as well.
    d.AuDeclarer = [] {
        diviserPar36 = false;
        multiplierPar36 = false;
    };
    d.CreationsParDefaut = CreerPonderationsParDefaut;
    return d;
}

} // namespace ponderation
} // namespace

QZ_DEFINIR_UNITE_TABLE(Ponderation, TypePonderation, ponderation::Definir)

void InitialiserPonderation()
{
    TablePonderation().Initialiser();
    PonderationCourant().Valeur = PonderationValeurUnite;
}

bool CreerPonderation(uint32_t valeur)
{
    uint8_t requete[TailleReseauPonderation];
    PoserU32(requete, valeur);
    // The callback ignores the pointer it is given and fills the same table's work record through
    // PonderationCourant, replacing the unit value set by the initialisation.
    return TablePonderation().Creer(CM_CREER_PONDERATION, requete, [&](void*) {
        InitialiserPonderation();
        PonderationCourant().Valeur = valeur;
    });
}

void CreerPonderationsParDefaut()
{
    TablePonderation().CreerParDefaut(CM_CREER_PONDERATIONS_PAR_DEFAUT, [] {
        // The defaults are created only in an empty table. 36000 is listed twice, but values are
        // unique, so the second attempt adds no record and its result is ignored.
        if (TablePonderation().Nombre() != 0)
            return;
        for (uint32_t v : {36000u, 0u, 9000u, 12000u, 18000u, 24000u, 27000u, 36000u, 45000u, 48000u, 54000u, 60000u,
                           63000u, 72000u})
            static_cast<void>(CreerPonderation(v));
    });
}

bool ChercherPonderationUnite()
{
    TTableModele& t = TablePonderation();
    if (!t.Existe())
        return false;
    // The search overwrites the value in the work record, so the former record is selected again
    // when there is no unit weighting; on success the unit weighting stays current.
    const uint32_t avant = t.NumeroCourant();
    PonderationCourant().Valeur = PonderationValeurUnite;
    XiChercher(t.Handle(), 1);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

uint32_t PonderationUnite()
{
    TTableModele& t = TablePonderation();
    if (!t.Existe())
        return 0;
    // Unlike the search it relies on, this keeps the caller's position in both cases and answers 0
    // when there is no unit weighting.
    t.Empiler();
    const uint32_t n = ChercherPonderationUnite() ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}
