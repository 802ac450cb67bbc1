/*
 * Keeps one quota record per teacher, holding a value for each of the 52 weeks. The network form
 * names the teacher by identifier and the local form by record number, so the two conversions
 * translate that reference on the way in and out. Creation fills the work record from the
 * teacher's resource and, in CFA mode, from the statuses. Changing or deleting a teacher's quota
 * first selects it through the teacher index, because both act on the table's current record.
 */
#include "model/tables/SupQuotite.h"

#include "model/frame/ServicesModele.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupStatut.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Domaine.h"

#include <cstddef>
#include <cstring>

namespace {
namespace quotite {

// The teacher's identifier takes the first 4 bytes, so week 1 is at byte 4 and week 52 at byte
// 208, ending at 212.
constexpr int32_t DecalageValeurs = 4;

// Every layout: the teacher's identifier, then the 52 values.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* r = static_cast<const uint8_t*>(source);
    // A teacher who resolves to 0 makes the whole record refused, so loading never stores a quota
    // without a teacher.
    const uint32_t professeur = NumeroDeReference(SlotRessource, LireI32(r), 0);
    if (professeur == 0)
        return false;
    auto* q = static_cast<TypeQuotite*>(destination);
    q->Identifiant = identifiant;
    q->Professeur = professeur;
    for (int32_t s = 0; s < SemainesQuotite; ++s)
        q->Valeurs[s] = LireI32(r + DecalageValeurs + 4 * s);
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* q = static_cast<const TypeQuotite*>(source);
    auto* r = static_cast<uint8_t*>(destination);
    PoserI32(r, IdentifiantDeReference(SlotRessource, q->Professeur));
    for (int32_t s = 0; s < SemainesQuotite; ++s)
        PoserI32(r + DecalageValeurs + 4 * s, q->Valeurs[s]);
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".APP";
    d.Slot = SlotQuotite;
    d.TailleLocale = sizeof(TypeQuotite);
    // The order counts: SelectionnerQuotiteProfesseur searches index 1, and IndexIdentifiant names
    // the second entry. Uniqueness on the first holds each teacher to a single quota.
    d.Index = {
        {{{offsetof(TypeQuotite, Professeur), 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeQuotite, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The 216 and 420 byte layouts are longer than the 212 bytes VersLocal reads; the rest is
    // ignored.
    d.Dispositions = {
        {true, {2, 0, 108}, 216, VersLocal, nullptr},
        {true, {4, 0, 99}, 420, VersLocal, nullptr},
        {false, {}, TailleReseauQuotite, VersLocal, nullptr},
    };
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = CreerQuotitesParDefaut;
    return d;
}

bool LireStatut(uint32_t numero, TypeStatut& s)
{
    TTableModele& t = TableStatut();
    return t.Existe() && numero != 0 && XiLire(t.Handle(), numero, &s);
}

// The values of a quota: `valeur` on the weeks of `semaines`, 0 elsewhere.
void Repartir(TypeQuotite& q, const TypeDomaineHebdomadaire& semaines, int32_t valeur)
{
    // Weeks count from 1 in the domain and from 0 in the array, hence the + 1. Every element is
    // rewritten, so no earlier value survives.
    for (int32_t s = 0; s < SemainesQuotite; ++s)
        q.Valeurs[s] = semaines.Contient(s + 1) ? valeur : 0;
}

} // namespace quotite
} // namespace

QZ_DEFINIR_UNITE_TABLE(Quotite, TypeQuotite, quotite::Definir)

void InitialiserQuotite(uint32_t professeur)
{
    using namespace quotite;
    TableQuotite().Initialiser();
    TypeQuotite& q = QuotiteCourant();
    TypeRessource r{};
    const bool avecProfesseur = LireRessource(professeur, r);
    if (ParametresBase().ActivationCFA) {
        int32_t v = 0;
        TypeDomaineHebdomadaire semaines;
        TTableModele& statuts = TableStatut();
        if (statuts.Existe()) {
            // Looking for the default status can move the status table, so the caller's position
            // is stacked and restored; the fields needed are copied out before that.
            statuts.Empiler();
            if (ChercherStatutParDefaut()) {
                v = StatutCourant().Quotite;
                semaines = StatutCourant().Semaines;
            }
            statuts.Depiler();
        }
        int32_t n = TMethodesDomaine::NombreSemaines(semaines);
        TypeStatut statut{};
        if (avecProfesseur && LireStatut(static_cast<uint32_t>(r.ReferenceB), statut)) {
            v = r.ValeurC;
            n = TMethodesDomaine::NombreSemaines(statut.Semaines);
        }
        // A status without weeks would divide by zero: the value is kept.
        if (ApportProfesseurAnnuel && n > 0)
            v /= n;
        Repartir(q, semaines, v);
    } else {
        int32_t v = avecProfesseur ? r.ValeurC : ApportProfesseurParDefaut;
        // An annual amount is spread by integer division and the remainder is lost: 520 gives 10 a
        // week, 100 gives 1.
        if (ApportProfesseurAnnuel)
            v /= SemainesQuotite;
        Repartir(q, TypeDomaineHebdomadaire::Tout(), v);
    }
    q.Professeur = professeur;
}

bool CreerQuotite(uint32_t professeur)
{
    TTableModele& t = TableQuotite();
    if (!t.Existe())
        return false;
    TypeRessource r{};
    // The request carries the teacher's identifier, so an unreadable teacher stops the creation
    // before anything is sent.
    if (!LireRessource(professeur, r))
        return false;
    uint8_t requete[4];
    PoserI32(requete, r.Identifiant);
    return t.Creer(CM_CREER_QUOTITES_PROFESSEUR, requete, [&](void*) { InitialiserQuotite(professeur); });
}

bool SelectionnerQuotiteProfesseur(uint32_t professeur)
{
    TTableModele& t = TableQuotite();
    if (!t.Existe())
        return false;
    // The search key goes through the work record, and a failed search moves the table, so the
    // earlier position is noted to go back to.
    const uint32_t avant = t.NumeroCourant();
    QuotiteCourant().Professeur = professeur;
    XiChercher(t.Handle(), 1);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// Not a pure test: when it returns true, the quota found has become the current one.
bool QuotiteProfesseurCourantExiste()
{
    TTableModele& ressources = TableRessource();
    return ressources.Existe() && ressources.NumeroCourant() != 0 &&
           SelectionnerQuotiteProfesseur(ressources.NumeroCourant());
}

bool AffecterQuotiteProfesseur(int32_t valeur)
{
    TTableModele& ressources = TableRessource();
    TTableModele& t = TableQuotite();
    if (!t.Existe() || !ressources.Existe() || ressources.NumeroCourant() == 0)
        return false;
    // Taken before the change runs, so the steps inside rely on this number and not on the
    // resource table's position.
    const uint32_t professeur = ressources.NumeroCourant();
    uint8_t donnees[4];
    PoserI32(donnees, valeur);
    return ExecuterChangement(RequeteDuCourant(ressources, CM_AFFECTER_QUOTITES_DU_PROFESSEUR, donnees), [&] {
        IServicesModele& s = ServicesModele();
        if (!SelectionnerQuotiteProfesseur(professeur) && !CreerQuotite(professeur))
            return false;
        TypeRessource r{};
        LireRessource(professeur, r);
        TypeQuotite& q = QuotiteCourant();
        TypeDomaineHebdomadaire semaines;
        // The weeks already in use are kept: values 0, 5, 0, 5 followed by zeros keep weeks 2 and
        // 4.
        for (int32_t k = 0; k < SemainesQuotite; ++k)
            if (q.Valeurs[k] > 0)
                semaines.Inclure(k + 1);
        // Without this, a quota of zeros would have no week to receive the new amount and would
        // stay at zero.
        if (semaines.EstVide())
            semaines = TypeDomaineHebdomadaire::Tout();
        int32_t a = r.ValeurC;
        if (ApportProfesseurAnnuel)
            a /= ParametresBase().ActivationCFA ? 41 : SemainesQuotite;
        quotite::Repartir(q, semaines, a);
        if (!XiModifier(t.Handle()) || XiStatut() != 0)
            return false;
        // Reached only after a successful write, so a failed one marks nothing as modified.
        s.MarquerArticleModifie(1, t.NumeroTable());
        s.SignalerModificationSession();
        return true;
    });
}

bool SupprimerQuotiteCourante()
{
    return TableQuotite().SupprimerCourant(CM_SUPPRIMER_QUOTITES_PROFESSEUR);
}

bool SupprimerQuotiteProfesseur(uint32_t professeur)
{
    // Deletion works on the current record, so it runs only if the selection succeeded; a teacher
    // without a quota gives false.
    return SelectionnerQuotiteProfesseur(professeur) && SupprimerQuotiteCourante();
}

void CreerQuotitesParDefaut()
{
    TableQuotite().CreerParDefaut(CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT, {});
}
