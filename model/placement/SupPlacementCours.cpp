/*
 * Measures how far a course can be lengthened, scores the places it could take, and puts it on a
 * place or takes it off one. Evaluation fills the shared ValPlaces table, remembers in CoursEvalue
 * whose table it is, and stores the best place and its weeks in the course record. Placing reuses
 * that table when it belongs to the course being placed, otherwise it evaluates first. It then
 * takes conflicting courses off, which calls the placing routine again for each of them, splits
 * the course when only part of its weeks is concerned, writes the record and compacts. All of this
 * works on the current course of the course table, so code that walks or calls other routines must
 * go back to its course by number afterwards.
 */
#include "model/placement/SupPlacementCours.h"

#include "model/placement/SupContraintes.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/settings/SupDroits.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/frame/ServicesModele.h"
#include "model/placement/SupCompactageCours.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/placement/SupTraiterRessource.h"
#include "model/placement/SupValPlaces.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/MethodesMathematique.h"

#include <algorithm>
#include <memory>

namespace {

using D = TypeDomaineHebdomadaire;

namespace placementcours {

// An empty set meets nothing, so a course without weeks is never in conflict here.
bool SeRencontrent(const D& a, const D& b)
{
    return !(a * b).EstVide();
}

// True when no week of `d` lies outside `semaines`: {1..10} covers {3,4} but not {9..12}. An empty
// `d` is covered by any set.
bool Couvre(const D& semaines, const D& d)
{
    return (d - semaines).EstVide();
}

// The reasons that make a place unusable for a longer course: occupied,
// a full room group, a protected course.
constexpr uint32_t RaisonsBloquantes =
    (1u << RaisonOccupee) | (1u << RaisonGroupePleinEtat1) | (1u << RaisonGroupePleinEtat5) | (1u << RaisonCoursProtege);

// The free places before and after the current course, in its day, for its
// weeks. The rules are computed for a course of one place, so that a place
// reads as taken only for what lies on it.
void PlacesLibresAutour(bool occupation, int32_t& avant, int32_t& apres)
{
    // `c` refers to the live record: the length of 1 set below is what the calculation reads, and
    // it must be put back before anything else uses the course.
    TypeCours& c = CoursCourant();
    const D semaines = c.Domaine;
    const int32_t duree = c.Duree;
    c.Duree = 1;
    CalculerValPlaces(semaines, !occupation, false, TypeParametresPlacement{}, 0, false, true);
    c.Duree = duree;

    // With `occupation` the table's forbidden weeks decide. Otherwise only the blocking reasons
    // count, so a place refused for another reason still reads as free; without a diagnostics
    // object nothing is blocked.
    auto bloquee = [&](int32_t place) {
        if (occupation)
            return SeRencontrent(ValPlaces().Interdites(place), semaines);
        return Diagnostics() != nullptr && (Diagnostics()->Raisons(place, semaines) & RaisonsBloquantes) != 0;
    };
    // Integer division gives the first place of the day. With 10 places a day, a course of length
    // 2 at place 23 has its day starting at 20: places 22, 21, 20 are tried before it and 25 to 29
    // after it, each side stopping at the first blocked place.
    const int32_t p = static_cast<int32_t>(PlacesParJour);
    const int32_t debutJour = p > 0 ? c.Place / p * p : 0;
    avant = 0;
    for (int32_t q = c.Place - 1; q >= debutJour && !bloquee(q); --q)
        ++avant;
    apres = 0;
    for (int32_t q = c.Place + duree; q < debutJour + p && !bloquee(q); ++q)
        ++apres;
}

// One past the last valid place, stored as the place of a course that has none.
int32_t AucunePlace()
{
    return static_cast<int32_t>(NbPlaces);
}

} // namespace placementcours
} // namespace

// The longest length the current course can take by growing on one side: before its start when
// `cote` is 1, after its end otherwise. A parent is limited by the tightest of its placed
// children. With no current course or nothing placed, the answer is the full day.
int32_t DureeMaximaleCours(uint8_t cote, bool occupation, const D& semaines)
{
    int32_t reponse = static_cast<int32_t>(PlacesParJour);
    // Working tables replace the shared ones during the measurement, so that the caller's
    // evaluation is not overwritten.
    TValPlaces table(static_cast<int32_t>(NbPlaces), 2);
    TValPlaces* tableAvant = RemplacerValPlaces(&table);
    std::unique_ptr<TDiagnostics> diagnostics;
    TDiagnostics* diagnosticsAvant = nullptr;
    // Reasons are read only when `occupation` is false, so diagnostics are set up only then.
    if (!occupation) {
        diagnostics = std::make_unique<TDiagnostics>(static_cast<int32_t>(NbPlaces));
        diagnosticsAvant = RemplacerDiagnostics(diagnostics.get());
    }

    auto examiner = [&] {
        const TypeCours& c = CoursCourant();
        if (!EtatPlace(c.EtatPlacement))
            return false;
        // A placed course outside the weeks asked for is not measured; its present length becomes
        // the limit.
        if (!placementcours::SeRencontrent(c.Domaine, semaines)) {
            reponse = std::min(reponse, c.Duree);
            return false;
        }
        int32_t avant = 0, apres = 0;
        placementcours::PlacesLibresAutour(occupation, avant, apres);
        // A course of length 2 with two free places before it and none after gives 4 for side 1
        // and 2 for the other side.
        reponse = std::min(reponse, CoursCourant().Duree + (cote == 1 ? avant : apres));
        return false;
    };
    if (TableCours().NumeroCourant() != 0) {
        if (CoursCourant().GenreCours == 0)
            ParcourirCoursFils(examiner, false);
        else
            examiner();
    }

    // The previous tables must be back before returning, because the ones installed above are
    // local and are destroyed here.
    if (!occupation)
        RemplacerDiagnostics(diagnosticsAvant);
    RemplacerValPlaces(tableAvant);
    return reponse;
}

// The first test that fails gives the code: 16 no table or course, 17 no right to modify, 15
// length outside 1..PlacesParJour, 4 protected, 2 not enough room. Past these, 1 or 0 tells
// whether `semaines` takes in all the weeks concerned. The course position is put back whatever
// the outcome.
int32_t TesterModificationDuree(uint32_t cours, int32_t duree, bool garderFin, const D& semaines, bool verifier)
{
    TTableModele& t = TableCours();
    if (!t.Existe())
        return 16;
    t.Empiler();
    int32_t code = 16;
    // Keeping the end means growing towards the start, hence side 1. The room is measured last
    // because it recalculates places, while the other tests are simple checks.
    if (!t.AllerA(cours))
        code = 16;
    else if (!DroitModifierCours())
        code = 17;
    else if (duree < 1 || duree > static_cast<int32_t>(PlacesParJour))
        code = 15;
    else if (CoursCourantProtege())
        code = 4;
    else if (DureeMaximaleCours(garderFin ? 1 : 0, !verifier, semaines) < duree)
        code = 2;
    else {
        const TypeCours& c = CoursCourant();
        // A course of kind 1 gives 1 whatever the weeks. An unplaced course of kind 2 is compared
        // over its potential weeks, other courses over the weeks they hold: a course on weeks
        // 1..10 gives 0 for weeks 1..6 and 1 for weeks 1..12.
        if (c.GenreCours == 1)
            code = 1;
        else if (c.GenreCours == 2 && !EtatPlace(c.EtatPlacement))
            code = c.PlaceVariable != 2 && placementcours::Couvre(semaines, c.DomainePotentiel) ? 1 : 0;
        else
            code = placementcours::Couvre(semaines, c.Domaine) ? 1 : 0;
    }
    t.Depiler();
    return code;
}

// When nonzero, courses in state 1 may be displaced unless bit 2 of `etatsFixes` is set, displaced
// courses get the 0x60 marks, and a moved mobile course exchanges weeks within the weeks given
// rather than outside the locked ones.
uint8_t PlacementInteractif = 0;

namespace {
namespace placementcours {

// The course of the last evaluation (its occupancy table is ValPlaces).
uint32_t CoursEvalue = 0;

// Holds compaction suspended for a scope, so that each early return resumes it. Reprendre may be
// called sooner; `actif_` ensures that resuming happens once.
struct TGardeSuspension {
    TGardeSuspension() { SuspendreCompactage(); }
    ~TGardeSuspension() { Reprendre(); }
    void Reprendre()
    {
        if (actif_)
            ReprendreCompactage();
        actif_ = false;
    }

private:
    bool actif_ = true;
};

} // namespace placementcours
} // namespace

// Fills ValPlaces for the current course and, when `evaluer` is set, chooses its best place and
// stores the choice in the record. Without `evaluer` only the table and CoursEvalue change.
void EvaluerPlacesCoursCourant(bool diagnostics, bool evaluer, bool semainesTelles, const D& semaines,
                               const TypeParametresPlacement& parametres, uint8_t etatsFixes, bool ignorerFeries)
{
    using namespace placementcours;
    TTableModele& t = TableCours();
    const uint32_t numero = t.NumeroCourant();
    if (numero == 0)
        return;
    // A copy, because the walks over the children below change the current record.
    const TypeCours c = CoursCourant();
    CoursEvalue = numero;
    // Weeks are cut to the course's potential ones unless the caller wants them taken as they are.
    D w = semainesTelles ? semaines : semaines * c.DomainePotentiel;
    const int32_t ressources =
        CalculerValPlaces(w, diagnostics, evaluer, parametres, etatsFixes, ignorerFeries, semainesTelles);
    if (!evaluer)
        return;

    // `n` is the number of weeks the chosen place has to supply.
    int32_t n = 0;
    if (c.GenreCours == 0) {
        n = c.NombreSemaines;
        // `w` shrinks during the walk, so the children are compared with the weeks as they were at
        // the start.
        const D avant = w;
        ParcourirCoursFils(
            [&] {
                const TypeCours& f = CoursCourant();
                // A child that will not move keeps its weeks: they are deducted from the need and,
                // unless PlaceVariable is 2, withdrawn from the weeks on offer.
                const bool inchange = (f.OptionsCours & 4) != 0 ||
                                      (f.EtatPlacement == 1 && ((etatsFixes & 2) != 0 || !semainesTelles));
                if (inchange) {
                    n -= f.NombreSemaines;
                    if (f.PlaceVariable != 2)
                        w = w - f.Domaine;
                } else {
                    // Other children will be placed again, so only their weeks outside the
                    // evaluated period are deducted.
                    n -= TMethodesDomaine::NombreSemaines(f.Domaine - avant);
                }
                return false;
            },
            false);
        // A parent of 20 weeks with one unmoving child of 5 needs 15, but if only 12 possible
        // weeks remain, 12 are asked for.
        n = std::min(n, TMethodesDomaine::NombreSemaines(w * c.DomainePotentiel));
    } else if (!EtatPlace(c.EtatPlacement)) {
        n = std::min(c.NombreSemaines, TMethodesDomaine::NombreSemaines(w * c.DomainePotentiel));
    } else {
        // Weeks already placed outside `w` stay where they are: a course of 10 weeks on weeks
        // 1..10, evaluated for 1..6, needs 10 - 4 = 6.
        n = c.NombreSemaines - TMethodesDomaine::NombreSemaines(c.Domaine - w);
    }

    const D preferees = c.GenreCours == 1 ? c.Domaine : D{};
    TypeEnsembleTrie places{};
    EnsembleInitialiser(places);
    // The places in use now are handed to the choice. An unplaced parent has none of its own, so
    // those of its placed children that meet `w` stand for it.
    if (c.GenreCours == 0 && !EtatPlace(c.EtatPlacement)) {
        ParcourirCoursFils(
            [&] {
                const TypeCours& f = CoursCourant();
                if (EtatPlace(f.EtatPlacement) && SeRencontrent(f.Domaine, w))
                    EnsembleAjouter(static_cast<uint32_t>(f.Place), places);
                return false;
            },
            false);
    } else if (c.Place >= 0 && c.Place < AucunePlace()) {
        // The range test keeps the no-place value out of the set.
        EnsembleAjouter(static_cast<uint32_t>(c.Place), places);
    }
    const TypeChoixPlace choix = ChoisirPlace(ValPlaces(), w * c.DomainePotentiel, n, places, c.Duree, preferees);
    EnsembleVider(places);

    // The result belongs to the evaluated course, so that record must be current again before it
    // is written.
    if (!t.AllerA(numero))
        return;
    TypeCours& r = CoursCourant();
    r.PlaceMemorisee = choix.MeilleurePlace;
    r.DomaineMemorise = choix.MeilleuresSemaines;
    r.ValeurMemorisee = choix.MeilleurScore;
    if (c.GenreCours != 0) {
        using M = TMethodesMathematique;
        // The order starts from the gap between second and best score: 30 against 50 gives -20.
        // The bounded operations keep infinite scores from overflowing, and an infinite best score
        // is replaced rather than negated.
        int32_t ordre = 0;
        if (choix.SecondScore != M::MoinsInfini) {
            ordre = choix.SecondScore;
            M::AjouterBorne(ordre, choix.MeilleurScore == M::MoinsInfini ? M::PlusInfini : -choix.MeilleurScore);
        } else {
            // With no second choice the value depends on length and on the count returned by
            // CalculerValPlaces: length 2 and count 3 give -10 * (62 + 3) = -650. Saturation is
            // tested before the count is added.
            ordre = M::MultiplierBorne(-10, M::MultiplierBorne(31, c.Duree) == M::PlusInfini
                                                  ? M::PlusInfini
                                                  : 31 * c.Duree + ressources);
        }
        // The weight applies to the gap alone. The terms added next are unweighted: 4 sufficient
        // places add 10 * 16 = 160, and a course of 30 weeks adds 10 * 22 = 220.
        ordre = M::MultiplierBorne(ordre, parametres.Poids.P(1));
        M::AjouterBorne(ordre, M::MultiplierBorne(10, M::MultiplierBorne(choix.NombreSuffisantes,
                                                                         choix.NombreSuffisantes)));
        if (c.NombreSemaines < 52)
            M::AjouterBorne(ordre, 10 * (52 - c.NombreSemaines));
        r.OrdrePlacement = ordre;
    }
    XiModifier(t.Handle());
}

void EvaluerCours(bool diagnostics, bool evaluer, bool semainesTelles, const D& semaines,
                  const TypePoidsPlacement& poids, uint8_t option, uint8_t etatsFixes, bool ignorerFeries)
{
    TypeParametresPlacement parametres;
    parametres.Option = option;
    parametres.Poids = poids;
    EvaluerPlacesCoursCourant(diagnostics, evaluer, semainesTelles, semaines, parametres, etatsFixes, ignorerFeries);
}

// The parent is evaluated before its children. Each evaluation replaces ValPlaces and CoursEvalue,
// so after a parent with children the table describes the last child visited.
void EvaluerCoursEtFils(bool ignorerFeries, uint8_t etatsFixes, uint8_t option, const D& semaines,
                        const TypePoidsPlacement& poids)
{
    if (TableCours().NumeroCourant() == 0)
        return;
    EvaluerCours(false, true, false, semaines, poids, option, etatsFixes, ignorerFeries);
    if (CoursCourant().GenreCours == 0)
        ParcourirCoursFils(
            [&] {
                EvaluerCours(false, true, false, semaines, poids, option, etatsFixes, ignorerFeries);
                return false;
            },
            false);
}

namespace {
namespace placementcours {

// Takes the current course off its place over `semaines` for the course
// `deplacant` (record number).
void DeposerCours(uint32_t deplacant, const D& semaines, TypeEnsembleTrie& deplaces, const D& semainesAvant,
                  uint8_t option, uint8_t etatsFixes, bool ignorerFeries)
{
    TTableModele& t = TableCours();
    const uint32_t numero = t.NumeroCourant();
    const TypeCours& c = CoursCourant();
    // With PlaceVariable 0 and option 0 the course leaves its place for all its weeks but the
    // locked ones: placed on 1..10 with 1..3 locked, a conflict in week 5 frees 4..10. Otherwise
    // only the conflicting weeks are freed.
    const D w = c.PlaceVariable == 0 && option == 0 ? c.Domaine - ParametresBase().DomaineVerrouillage : semaines;
    static_cast<void>(PoserCoursCourant(3, semainesAvant, TypePoidsPlacement{}, option, etatsFixes, ignorerFeries, w,
                                        AucunePlace(), nullptr, false));
    // The removal may split the course and leave another record current; that one is noted for the
    // later compaction.
    const uint32_t depose = t.NumeroCourant();
    EnsembleAjouter(depose != 0 ? depose : numero, deplaces);
    if (PlacementInteractif != 0 && depose != deplacant && depose != 0) {
        CoursCourant().IndicateurFiche |= 0x60;
        EcrireCoursCourant();
    }
}

} // namespace placementcours
} // namespace

// Takes off the courses that share a resource with the current one and overlap the given places
// and weeks. An immovable course among them makes it return false before anything has been
// changed.
bool DeposerCoursGenants(int32_t place, int32_t duree, const D& semaines, TypeEnsembleTrie& deplaces,
                         const D& semainesAvant, uint8_t option, uint8_t etatsFixes, bool ignorerFeries)
{
    using namespace placementcours;
    const uint32_t deplacant = TableCours().NumeroCourant();
    bool echec = false;
    // The courses to take off, gathered first: a displacement changes the
    // relations the walks go through.
    std::vector<std::pair<uint32_t, D>> genants;
    auto cours = [&] {
        // Occurrences of a group of several rooms are passed over; sharing such a group is not
        // treated here as a conflict with one course.
        if (GroupeDeSallesEnCours)
            return false;
        const TypeCours& c = CoursCourant();
        const uint32_t numero = TableCours().NumeroCourant();
        // Only weeks in which the other course actually uses this resource count.
        const D w = c.Domaine * semaines * RelationCoursCourant().SemainesRelation;
        // Courses that merely touch do not overlap: for place 10 and length 2, a course starting
        // at 12 or ending before 10 is left alone.
        if (c.GenreCours == 0 || !EtatPlace(c.EtatPlacement) || c.Place + c.Duree <= place ||
            place + duree <= c.Place || w.EstVide() || numero == deplacant)
            return false;
        // A conflict in a locked week, or with a state 1 course that may not be displaced, refuses
        // the whole operation.
        if (SeRencontrent(w, ParametresBase().DomaineVerrouillage) ||
            (c.EtatPlacement == 1 && (PlacementInteractif == 0 || (etatsFixes & 2) != 0))) {
            echec = true;
            return true;
        }
        // A course met through several shared resources is kept once, with its weeks added
        // together, so that it is taken off once.
        for (auto& g : genants)
            if (g.first == numero) {
                g.second = g.second + w;
                return false;
            }
        genants.emplace_back(numero, w);
        return false;
    };
    ParcourirRessourcesDuCours(
        [&] {
            return TraiterRessource(true, false, [&] {
                return ParcourirCoursDeRessource(cours, false, semaines, false, false);
            });
        },
        false, semaines, false);
    if (echec)
        return false;
    TTableModele& t = TableCours();
    t.Empiler();
    // An earlier removal compacts courses, so a gathered number may no longer exist; it is then
    // skipped.
    for (const auto& [numero, w] : genants)
        if (t.AllerA(numero))
            DeposerCours(deplacant, w, deplaces, semainesAvant, option, etatsFixes, ignorerFeries);
    t.Depiler();
    return true;
}

// Gives the current course state `etat` at `place` for the weeks given, or takes it off when
// `etat` is not a placed state. The course left current may be a split part or a child rather than
// the one it started with.
bool PoserCoursCourant(uint8_t etat, const D& semainesAvant, const TypePoidsPlacement& poids, uint8_t option,
                       uint8_t etatsFixes, bool ignorerFeries, const D& semainesDonnees, int32_t place,
                       TResultPoserCoursCourant* resultat, bool deplacer)
{
    using namespace placementcours;
    TTableModele& t = TableCours();
    uint32_t numero = t.NumeroCourant();
    if (numero == 0 || !t.AllerA(numero))
        return false;
    TypeCours c = CoursCourant();
    const bool placer = EtatPlace(etat);
    // 0 leaves an unplaced course unplaced, 1 places, 2 takes off, 3 moves a placed course. An
    // unplaced parent being taken off counts as 2, because its children may still be placed.
    int32_t mode = (placer ? 1 : 0) + (EtatPlace(c.EtatPlacement) ? 2 : 0);
    if (c.GenreCours == 0 && !placer && !EtatPlace(c.EtatPlacement))
        mode = 2;
    // Surplus weeks are dropped from the end: 20 weeks given to a course of 12 keep the first 12.
    D w = semainesDonnees;
    if ((mode == 1 || mode == 3) && TMethodesDomaine::NombreSemaines(w) > c.NombreSemaines)
        w = PremieresSemainesDe(w, c.NombreSemaines);

    TypeEnsembleTrie deplaces{};
    EnsembleInitialiser(deplaces);
    // Frees the set on every return path.
    struct Liberer {
        TypeEnsembleTrie& e;
        ~Liberer() { EnsembleVider(e); }
    } liberer{deplaces};

    const bool seulementEtat = mode == 0 && c.GenreCours != 0;
    if (seulementEtat && c.EtatPlacement == etat)
        return false;
    if (!seulementEtat) {
        // Taking off can only concern weeks the course holds; placing can only use its potential
        // weeks.
        w = w * (mode == 2 ? c.Domaine : c.DomainePotentiel);
        if (w.EstVide())
            return false;

        if (c.GenreCours == 0) {
            const D avant = semainesAvant * c.DomainePotentiel;
            // Children are listed first and changed after the walk, since writing and compacting
            // alter what the walk goes through.
            std::vector<uint32_t> aDeposer;
            ParcourirCoursFils(
                [&] {
                    const TypeCours& f = CoursCourant();
                    const bool garde = f.EtatPlacement == 1 && ((etatsFixes & 2) != 0 || PlacementInteractif == 0);
                    if (EtatPlace(f.EtatPlacement) && SeRencontrent(f.Domaine, avant) && !garde)
                        aDeposer.push_back(t.NumeroCourant());
                    return false;
                },
                false);
            for (uint32_t f : aDeposer)
                if (t.AllerA(f)) {
                    TypeCours& k = CoursCourant();
                    k.EtatPlacement = 3;
                    k.Place = AucunePlace();
                    EcrireCoursCourant();
                }
            t.AllerA(numero);
            // Compaction may merge the freed children, so the course is read again and may no
            // longer be a parent.
            static_cast<void>(CompacterCours());
            if (!t.AllerA(numero))
                return false;
            c = CoursCourant();
            if (c.GenreCours == 0) {
                std::vector<uint32_t> fils;
                ParcourirCoursFils(
                    [&] {
                        const TypeCours& f = CoursCourant();
                        if (!EtatPlace(f.EtatPlacement) && SeRencontrent(f.DomainePotentiel, w))
                            fils.push_back(t.NumeroCourant());
                        return false;
                    },
                    false);
                if (fils.empty())
                    return false;
                // The weeks are shared out among several children by placing each in turn. Mobile
                // children take the first weeks still free: for weeks 1..10, children of 6 and 4
                // weeks receive 1..6 and 7..10. The others keep to their own weeks.
                if (fils.size() > 1) {
                    D libres = w;
                    for (uint32_t f : fils) {
                        if (!t.AllerA(f))
                            continue;
                        const TypeCours& k = CoursCourant();
                        D semainesFils;
                        if (k.Mobile != 0) {
                            if (libres.EstVide())
                                break;
                            semainesFils = PremieresSemainesDe(libres, k.NombreSemaines);
                            libres = libres - semainesFils;
                        } else {
                            semainesFils = w * k.Domaine;
                        }
                        static_cast<void>(PoserCoursCourant(etat, semainesAvant, poids, option, etatsFixes,
                                                            ignorerFeries, semainesFils, place, nullptr, deplacer));
                    }
                    t.AllerA(numero);
                    return false;
                }
                if (!t.AllerA(fils.front()))
                    return false;
                // With a single candidate child, the rest of the routine works on that child
                // instead of the parent.
                numero = fils.front();
                c = CoursCourant();
            }
        }
    }

    // Compaction stays suspended while records are split and rewritten, otherwise parts could be
    // merged again before their new place is written.
    TGardeSuspension suspension;
    if (!seulementEtat) {
        if (placer) {
            // Conflicting courses may be taken off if the caller asks for it, or if the table
            // already held for this course showed the place as forbidden. A conflict first found
            // by the evaluation made here refuses the placing.
            bool occupee = deplacer;
            if (!occupee && CoursEvalue == numero)
                occupee = SeRencontrent(w, ValPlaces().SemainesInterdites(place));
            if (CoursEvalue != numero) {
                EvaluerCoursEtFils(ignorerFeries, etatsFixes, option, semainesAvant, poids);
                t.AllerA(numero);
            }
            const D interdites = w * ValPlaces().Interdites(place);
            if (!interdites.EstVide()) {
                if (!occupee)
                    return false;
                if (!DeposerCoursGenants(place, c.Duree, interdites, deplaces, semainesAvant, option, etatsFixes,
                                         ignorerFeries))
                    return false;
                t.AllerA(numero);
            }
        }

        // Removing other courses may have changed this record, so it is read again.
        c = CoursCourant();
        D x = w;
        int32_t m = TMethodesDomaine::NombreSemaines(w);
        if (placer && c.Mobile != 0 && EtatPlace(c.EtatPlacement)) {
            const D tt = PlacementInteractif != 0 ? semainesAvant * c.DomainePotentiel
                                                  : c.DomainePotentiel - ParametresBase().DomaineVerrouillage;
            // A moved mobile course may gain weeks it did not hold and gives up as many. Held on
            // 1..10, potential 1..20, nothing locked, moved to 9..12: `k` is 2, `x` is
            // {1,2,9..20}, and `m` counts 1, 2, 9 and 10, that is 4, the size of the target.
            const int32_t k = TMethodesDomaine::NombreSemaines(w) - TMethodesDomaine::NombreSemaines(w * c.Domaine);
            x = w + (tt - c.Domaine) + PremieresSemainesDe(tt * (c.Domaine - w), k);
            m = TMethodesDomaine::NombreSemaines(x * c.Domaine);
        }
        if (m > 0) {
            TypeResultatFractionnement r;
            // When the split yields another record, that part is the one placed from here on, and
            // `resultat` is filled only in this case.
            if (FractionnerCours(x, m, semainesAvant, r) && r.Cours != 0 &&
                static_cast<uint32_t>(r.Cours) != numero) {
                if (resultat != nullptr) {
                    resultat->CoursConserve = r.Cours;
                    resultat->CoursSepare = r.Second;
                }
                numero = static_cast<uint32_t>(r.Cours);
            }
            if (!t.AllerA(numero))
                return false;
            c = CoursCourant();
            // The part may hold fewer weeks than the whole, so the target is cut to it again.
            w = w * (mode == 2 ? c.Domaine : c.DomainePotentiel);
        }
    }

    TypeCours& r = CoursCourant();
    const int32_t placeAvant = r.Place;
    const D domaineAvant = r.Domaine;
    if (!seulementEtat) {
        // A mobile course taken off loses its weeks and can be placed in others; a fixed-week
        // course keeps its own.
        if (placer || r.Mobile == 0)
            r.Domaine = w;
        else if (r.Mobile != 0)
            r.Domaine = D{};
    }
    r.EtatPlacement = etat;
    r.Place = place;
    r.IndicateurCompactage = 0;
    EcrireCoursCourant();
    // Placing or taking off a child can change its parent's state; a move leaves the child placed,
    // so the parent is not recalculated.
    if (r.GenreCours == 1 && mode != 3) {
        t.Empiler();
        if (AllerAuCoursParent())
            RecalculerEtatCoursParent();
        t.Depiler();
        t.AllerA(numero);
    }
    TypeCours& e = CoursCourant();
    // The 0x20 mark is set when the place changed, or when a placed course changed weeks, and
    // cleared otherwise.
    const bool deplace = e.Place != placeAvant || (EtatPlace(e.EtatPlacement) && e.Domaine != domaineAvant);
    e.IndicateurFiche = static_cast<uint8_t>(deplace ? e.IndicateurFiche | 0x20 : e.IndicateurFiche & ~0x20);
    EcrireCoursCourant();

    // The weeks this child took or released alter what the children can use, so their potential
    // weeks are worked out again.
    if (e.GenreCours == 1 && e.Mobile != 0 && mode != 0 && e.PlaceVariable != 2) {
        RecalculerPotentielFils();
        t.AllerA(numero);
    }

    // Compaction must be active again before the calls below; the guard's destructor then does
    // nothing more.
    suspension.Reprendre();
    static_cast<void>(CompacterCours());
    // The set is indexed from 1. Displaced courses are compacted too, unless an earlier merge has
    // removed them.
    for (int32_t i = 1; i <= deplaces.Nombre; ++i)
        if (deplaces[i] != numero && t.AllerA(deplaces[i]))
            static_cast<void>(CompacterCours());
    t.AllerA(numero);
    return true;
}

// The first `n` weeks of `d`. Zero or less gives an empty set; the test also keeps a negative
// count from becoming a huge unsigned one.
TypeDomaineHebdomadaire PremieresSemainesDe(const TypeDomaineHebdomadaire& d, int32_t n)
{
    TypeDomaineHebdomadaire r;
    if (n > 0)
        TMethodesDomaine::PremieresSemaines(d, static_cast<uint32_t>(n), r);
    return r;
}
