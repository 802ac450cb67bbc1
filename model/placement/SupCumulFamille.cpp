/*
 * Keeps in memory the hours of resources cumulated per subject family and sub-family, by week and
 * by month, and answers queries on them. CumulerCoursFamilles adds a course's hours to the record
 * of the sub-family its subject belongs to, for the families listed by
 * InitialiserFamillesACumuler; T1 hours of a CFA family also go, converted, to a family record
 * whose sub-family is 0. The query functions find the family and sub-family by label, then read
 * the level 1 record of the current resource. Clearing the table also empties the family list, so
 * the list must be filled again before courses are cumulated.
 */
#include "model/placement/SupCumulFamille.h"

#include "datastore/Xi.h"
#include "model/tables/SupFamille.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupStatut.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

QZ_DEFINIR_CLASSE_FABRIQUE(TFixedArrayOfValeurMensuelleQZ, TFixedArrayOfValeurMensuelle,
                           new TFixedArrayOfValeurMensuelleQZ())

void TFixedArrayOfValeurMensuelleQZ::RepartirSurMoisPlace(int32_t valeur, const TypeDomaineHebdomadaire& semaines,
                                                          bool nonPlace, int jour)
{
    // An unplaced course has no day, which is passed on as -1; a placed one gives its day's index.
    // The months are worked out from the base's first date.
    RepartirSurMois(valeur, semaines, nonPlace ? -1 : TJourQZ::IndiceJour(jour), ParametresBase().PremiereDate);
}

namespace {

using CleCumul = std::tuple<uint8_t, uint32_t, uint32_t, uint32_t>;

// The key order (level, resource, family, sub-family) keeps the records of one resource side by
// side, which ReinitialiserCumulsRessource relies on. Records are held by pointer, so their
// addresses survive later insertions.
std::map<CleCumul, std::unique_ptr<TypeCumulFamille>>& Cumuls()
{
    static std::map<CleCumul, std::unique_ptr<TypeCumulFamille>> m;
    return m;
}

// Record numbers of the families to cumulate. While the list is empty, CumulerCoursFamilles adds
// nothing.
std::vector<uint32_t>& Familles()
{
    static std::vector<uint32_t> f;
    return f;
}

int32_t ajouter(int32_t a, int32_t b)
{
    // Adding as unsigned makes an overflow wrap around instead of being undefined behaviour:
    // INT32_MAX + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

TypeCumulFamille* Chercher(uint8_t niveau, uint32_t ressource, uint32_t famille, uint32_t sousFamille)
{
    auto it = Cumuls().find({niveau, ressource, famille, sousFamille});
    return it == Cumuls().end() ? nullptr : it->second.get();
}

TypeCumulFamille& Inserer(uint8_t niveau, uint32_t ressource, uint32_t famille, uint32_t sousFamille)
{
    auto& r = Cumuls()[{niveau, ressource, famille, sousFamille}];
    // A record already under this key would be destroyed and its totals lost, so callers insert
    // only after Chercher has found nothing.
    r = std::make_unique<TypeCumulFamille>();
    r->Niveau = niveau;
    r->Ressource = ressource;
    r->Famille = famille;
    r->SousFamille = sousFamille;
    return *r;
}

int32_t Arrondi(double v)
{
    // Rounding to the nearest, halves to even (the default rounding mode).
    const double r = std::nearbyint(v);
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined. 2.5 gives 2, 3.5 gives 4.
    return static_cast<int32_t>(std::clamp(r, double{INT32_MIN}, double{INT32_MAX}));
}

// The record number of the subject family of that label; 0 when none. The
// family position is kept.
uint32_t FamilleDeLibelle(const std::string& libelle)
{
    TTableModele& t = TableFamille();
    if (!t.Existe())
        return 0;
    t.Empiler();
    const uint32_t n = ChercherFamilleParLibelle(libelle, GenreFamilleMatiere) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

// The record number of the sub-family of that label in `famille`; 0 when
// none. The position is kept.
uint32_t SousFamilleDeLibelle(uint32_t famille, const std::string& libelle)
{
    TTableModele& t = TableSousFamille();
    if (famille == 0 || !t.Existe())
        return 0;
    t.Empiler();
    // The search key is written into the current record itself, hence between Empiler and Depiler.
    // The label is cut to 13 characters, so longer labels that differ only after that point find
    // the same sub-family.
    TypeSousFamille& s = SousFamilleCourant();
    s.Famille = famille;
    s.Nom.Affecter(libelle.substr(0, 13));
    XiChercher(t.Handle(), 1);
    const uint32_t n = XiStatut() == 1 ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

const TypeCumulFamille* CumulSousFamille(const std::string& famille, const std::string& sousFamille)
{
    // An unknown family gives 0, which makes the sub-family 0 as well. Returning nullptr here
    // matters because sub-family 0 is the key of the family's converted hours, which would
    // otherwise be read as a heading's.
    const uint32_t f = FamilleDeLibelle(famille);
    const uint32_t sf = SousFamilleDeLibelle(f, sousFamille);
    if (f == 0 || sf == 0)
        return nullptr;
    return Chercher(1, TableRessource().NumeroCourant(), f, sf);
}

std::unique_ptr<TFixedArrayOfValeurHebdomadaire> SurSemaines(const TFixedArrayOfValeurHebdomadaire* source,
                                                             const TypeDomaineHebdomadaire& semaines)
{
    // The caller gets a new array of its own even without a source, so it can dereference the
    // result without testing it.
    auto a = std::make_unique<TFixedArrayOfValeurHebdomadaire>();
    if (source)
        a->AjouterSurDomaine(*source, semaines);
    return a;
}

std::unique_ptr<TFixedArrayOfValeurMensuelle> SurMois(const TFixedArrayOfValeurMensuelle* source,
                                                      TypeEnsembleMois masque)
{
    auto a = std::make_unique<TFixedArrayOfValeurMensuelle>();
    if (source)
        a->AjouterMois(*source, masque);
    return a;
}

// The subject's coefficient / 10000 (0 when the subject cannot be read)
// and the ratio of the teacher's status (0 without a status); the larger.
double CoefficientConversionT1(uint32_t ressource, uint32_t matiere)
{
    double c1 = 0;
    TTableModele& m = TableMatiere();
    if (m.Existe() && matiere != 0) {
        // The subject and the resource are read into local records by number. A coefficient of
        // 12500 gives 1.25; if the status ratio is 1.5, the function returns 1.5.
        TypeMatiere lu{};
        if (XiLire(m.Handle(), matiere, &lu))
            c1 = lu.Coefficient / 10000.0;
    }
    double c2 = 0;
    TTableModele& r = TableRessource();
    TTableModele& s = TableStatut();
    if (r.Existe() && s.Existe() && ressource != 0) {
        TypeRessource lu{};
        // ReferenceB is used as the status record number; zero or a negative value counts as no
        // status and leaves the ratio at 0.
        if (XiLire(r.Handle(), ressource, &lu) && lu.ReferenceB > 0) {
            s.Empiler();
            if (s.AllerA(static_cast<uint32_t>(lu.ReferenceB)))
                c2 = RapportT2T1Statut();
            s.Depiler();
        }
    }
    return std::max(c1, c2);
}

} // namespace

void CreerTableCumuls()
{
    // Starting a table means emptying it, family list included: call InitialiserFamillesACumuler
    // after this, not before.
    LibererTableCumuls();
}

void LibererTableCumuls()
{
    Cumuls().clear();
    Familles().clear();
}

int32_t NombreCumuls()
{
    return static_cast<int32_t>(Cumuls().size());
}

const TypeCumulFamille* ChercherCumul(uint8_t niveau, uint32_t ressource, uint32_t famille, uint32_t sousFamille)
{
    return Chercher(niveau, ressource, famille, sousFamille);
}

void InitialiserFamillesACumuler()
{
    // The list is a snapshot of the families that pass EstFamilleCFA at this moment; later changes
    // to the families need another call.
    Familles().clear();
    ParcourirFamilles([] {
        if (!EstFamilleCFA())
            return false;
        Familles().push_back(TableFamille().NumeroCourant());
        return true;
    });
}

const std::vector<uint32_t>& FamillesACumuler()
{
    return Familles();
}

void ReinitialiserCumulsRessource()
{
    const uint32_t ressource = TableRessource().NumeroCourant();
    auto& m = Cumuls();
    // Starts at the lowest possible key of the resource at level 1 and stops at the first record
    // of another resource or level. Records are zeroed, not erased, so pointers to them stay valid
    // and later courses add to them. Other levels are left alone.
    for (auto it = m.lower_bound({1, ressource, 0, 0}); it != m.end(); ++it) {
        TypeCumulFamille& c = *it->second;
        if (c.Niveau != 1 || c.Ressource != ressource)
            break;
        c.TA = c.WA = c.TB = c.WB = 0;
        for (int32_t w = 1; w <= 52; ++w) {
            c.Hebdomadaire1.SetValeur(w, 0);
            c.Hebdomadaire2.SetValeur(w, 0);
        }
        for (int32_t mois = 1; mois <= NombreMoisValeur; ++mois) {
            c.Mensuel1.SetValeur(mois, 0);
            c.Mensuel2.SetValeur(mois, 0);
        }
    }
}

// Adds one course's figures for a resource at a level. A course whose subject has no relation in a
// listed family leaves that family unchanged. Calling it twice for the same course counts the
// course twice, so reset the resource's cumulations before recomputing them.
void CumulerCoursFamilles(uint8_t niveau, uint32_t ressource, uint32_t matiere,
                          const TFixedArrayOfValeurHebdomadaire& hebdo1, const TFixedArrayOfValeurHebdomadaire& hebdo2,
                          const TFixedArrayOfValeurMensuelle& mensuel1, const TFixedArrayOfValeurMensuelle& mensuel2,
                          int32_t ta, int32_t wa, int32_t tb, int32_t wb)
{
    TTableModele& familles = TableFamille();
    TTableModele& relations = TableRelationFamille();
    if (!familles.Existe() || !relations.Existe())
        return;
    const TypeDomaineHebdomadaire toutes = TypeDomaineHebdomadaire::Tout();
    // The loop moves the family position, and the EstFamilleCFA test below depends on it. Skipped
    // families use continue rather than return, so that Depiler is reached.
    familles.Empiler();
    for (const uint32_t f : Familles()) {
        if (!familles.AllerA(f) || FamilleCourant().Genre != GenreFamilleMatiere)
            continue;
        // The subject's relation in the family: the first key not below
        // (subject, family).
        TypeRelationFamille cle{};
        cle.Element = matiere;
        cle.Famille = f;
        TypeCurseurXi curseur;
        XiOuvrirCurseur(curseur, relations.Handle(), 1, &cle);
        TypeRelationFamille rel{};
        // The cursor may stop on a later key: with no relation for (12, 3) it can return (12, 5)
        // or (13, 1). Comparing both fields stops the hours from going to a wrong sub-family.
        if (!XiCurseurSuivant(curseur, &rel) || rel.Element != matiere || rel.Famille != f)
            continue;
        const uint32_t sf = rel.SousFamille;
        if (TypeCumulFamille* c = Chercher(niveau, ressource, f, sf)) {
            c->Hebdomadaire1.AjouterSurDomaine(hebdo1, toutes);
            c->Hebdomadaire2.AjouterSurDomaine(hebdo2, toutes);
            c->Mensuel1.AjouterMois(mensuel1, TousLesMois);
            c->Mensuel2.AjouterMois(mensuel2, TousLesMois);
            c->TA = ajouter(c->TA, ta);
            c->WA = ajouter(c->WA, wa);
            c->TB = ajouter(c->TB, tb);
            c->WB = ajouter(c->WB, wb);
        } else {
            // The first course under this key sets the record; the following ones take the branch
            // above and add to it.
            TypeCumulFamille& n = Inserer(niveau, ressource, f, sf);
            n.Hebdomadaire1.Assigner(hebdo1);
            n.Hebdomadaire2.Assigner(hebdo2);
            n.Mensuel1.Assigner(mensuel1);
            n.Mensuel2.Assigner(mensuel2);
            n.TA = ta;
            n.WA = wa;
            n.TB = tb;
            n.WB = wb;
        }
        // Conversion starts from the second series, hebdo2 and mensuel2, while the result is
        // stored in the first series of the family record.
        if (EstFamilleCFA() && NomSousFamille(sf) == "T1")
            CumulerFamille(niveau, ressource, f, CoefficientConversionT1(ressource, matiere), hebdo2, mensuel2);
    }
    familles.Depiler();
}

// Adds hours multiplied by the coefficient to the family record, the one with sub-family 0. Its
// second series and its four totals are not touched here.
void CumulerFamille(uint8_t niveau, uint32_t ressource, uint32_t famille, double coefficient,
                    const TFixedArrayOfValeurHebdomadaire& hebdo, const TFixedArrayOfValeurMensuelle& mensuel)
{
    TFixedArrayOfValeurHebdomadaire semaines;
    TFixedArrayOfValeurMensuelle mois;
    // Rounding is done per call, before adding. Two courses of 30 minutes at 1.25 give 38 + 38 =
    // 76, where a single one of 60 gives 75. Weeks and months are rounded separately, so their
    // sums can differ slightly.
    for (int32_t w = 1; w <= 52; ++w)
        semaines.SetValeur(w, Arrondi(hebdo.GetValeur(w) * coefficient));
    for (int32_t m = 1; m <= NombreMoisValeur; ++m)
        mois.SetValeur(m, Arrondi(mensuel.GetValeur(m) * coefficient));
    if (TypeCumulFamille* c = Chercher(niveau, ressource, famille, 0)) {
        c->Hebdomadaire1.AjouterSurDomaine(semaines, TypeDomaineHebdomadaire::Tout());
        c->Mensuel1.AjouterMois(mois, TousLesMois);
    } else {
        TypeCumulFamille& n = Inserer(niveau, ressource, famille, 0);
        n.Hebdomadaire1.Assigner(semaines);
        n.Mensuel1.Assigner(mois);
    }
}

std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireFamille(uint8_t niveau,
                                                                           const TypeDomaineHebdomadaire& semaines,
                                                                           const std::string& famille)
{
    const uint32_t f = FamilleDeLibelle(famille);
    // Level is chosen by the caller, but the resource is the current one of the table: select it
    // first. An unknown family or a missing record gives an array with nothing added.
    const TypeCumulFamille* c = f ? Chercher(niveau, TableRessource().NumeroCourant(), f, 0) : nullptr;
    return SurSemaines(c ? &c->Hebdomadaire1 : nullptr, semaines);
}

std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelFamille(uint8_t niveau, TypeEnsembleMois masque,
                                                                  const std::string& famille)
{
    const uint32_t f = FamilleDeLibelle(famille);
    const TypeCumulFamille* c = f ? Chercher(niveau, TableRessource().NumeroCourant(), f, 0) : nullptr;
    return SurMois(c ? &c->Mensuel1 : nullptr, masque);
}

std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireSousFamille(const TypeDomaineHebdomadaire& semaines,
                                                                               const std::string& famille,
                                                                               const std::string& sousFamille)
{
    const TypeCumulFamille* c = CumulSousFamille(famille, sousFamille);
    return SurSemaines(c ? &c->Hebdomadaire1 : nullptr, semaines);
}

std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireSousFamille2(const TypeDomaineHebdomadaire& semaines,
                                                                                const std::string& famille,
                                                                                const std::string& sousFamille)
{
    // Same lookup as CumulHebdomadaireSousFamille, but reads the second weekly series, the one
    // that T1 conversion starts from.
    const TypeCumulFamille* c = CumulSousFamille(famille, sousFamille);
    return SurSemaines(c ? &c->Hebdomadaire2 : nullptr, semaines);
}

std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelSousFamille(TypeEnsembleMois masque,
                                                                      const std::string& famille,
                                                                      const std::string& sousFamille)
{
    const TypeCumulFamille* c = CumulSousFamille(famille, sousFamille);
    return SurMois(c ? &c->Mensuel1 : nullptr, masque);
}

std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelSousFamille2(TypeEnsembleMois masque,
                                                                       const std::string& famille,
                                                                       const std::string& sousFamille)
{
    // Reads the second monthly series; `masque` limits which months are added to the result.
    const TypeCumulFamille* c = CumulSousFamille(famille, sousFamille);
    return SurMois(c ? &c->Mensuel2 : nullptr, masque);
}

void InitialiserSupCumulFamille()
{
    TracerModule("Initialisation du module SupCumulFamille.");
    // Leaves both the records and the family list empty, so queries find no record until courses
    // have been cumulated.
    LibererTableCumuls();
}

void FinaliserSupCumulFamille()
{
    TracerModule("Finalisation du module SupCumulFamille.");
    LibererTableCumuls();
}
