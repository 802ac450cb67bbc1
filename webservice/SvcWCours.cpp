/*
 * Serves the SOAP operations on courses: key checks, reads, creation, changes, deletion,
 * extraction, and conversion between grid slots and day values. DeclarerOperationsCours registers
 * the handlers in the operations table. A handler first checks the course key, which also makes
 * that course the current record, and then works on what Courant() returns. This current record is
 * the state the helpers share, so the key check has to come before a read or a change. Most
 * setters return early on an unchanged value, and a refusal by the model becomes an error with a
 * translated message.
 */
#include "webservice/SvcWCours.h"

#include "dataclient/SupTraitement.h"
#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/tables/SupTypologieCours.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/Soap.h"
#include "webservice/SvcWMatieres.h"

#include <cmath>
#include <functional>

namespace {
namespace cours_svcw {

// Passed to CleMessageSvcW by Cle, so the message keys of this port are built from this word and a
// cause.
constexpr const char* Mot = "Cours";
// Longest course type name accepted, counted on the text once its outer blanks are gone: 13
// characters pass, 14 are refused.
constexpr int32_t MaximumType = 13;
constexpr const char* FormatHeureLongue = "hh:nn:ss";
constexpr const char* FormatDateLongue = "dddd d mmmm yyyy";
// The course table's index on the subject alone.
constexpr int32_t IndexMatiere = 2;

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }
const EntiteSvcW& Entite() { return EntiteCoursSvcW(); }

// What the course changes take from the connected user's parameters: the
// option bytes of placing or removing one course or several, and the
// user's weeks.
uint8_t OptionTraitementUnCours() { return OptionsTraitementCoursUtilisateur(true); }
uint8_t OptionTraitementPlusieursCours() { return OptionsTraitementCoursUtilisateur(false); }
// PlacerCours takes two user placement options; both are fixed at 0 for the web service, while the
// treatment option still comes from the user's parameters.
constexpr uint8_t OptionPlacementUtilisateur = 0;
constexpr uint8_t OptionPlacementUtilisateur2 = 0;
TypeDomaineHebdomadaire SemainesUtilisateur() { return ParametresUtilisateur().Domaine; }
// The weeks a change applies to: the user's weeks minus the locked weeks
// (the treatment in progress has no week set of its own here).
TypeDomaineHebdomadaire SemainesTraitement() { return SemainesUtilisateur() - ParametresBase().DomaineVerrouillage; }
// Same weeks as SemainesTraitement: PlacerCours receives this set, the subject, duration and
// period changes use the other.
TypeDomaineHebdomadaire SemainesCourantes() { return SemainesUtilisateur() - ParametresBase().DomaineVerrouillage; }

// A reference to the shared current record, not a copy: selecting another course changes what it
// shows.
TypeCours& Courant() { return CoursCourant(); }

// Length of one slot as a fraction of a day. With 4 slots per hour it is 1 / 96, a quarter of an
// hour. A zero PlacesParHeure counts as 1, which avoids a division by zero.
double LongueurPlace() { return 1.0 / (static_cast<double>(PlacesParHeure ? PlacesParHeure : 1) * 24.0); }

// Pads to two digits, 7 giving "07". DureeEnPlace compares hour labels as text, and text order
// matches time order only when the widths are equal.
std::string DeuxChiffres(int v) { return (v < 10 ? "0" : "") + IntToStr(v); }

// The placement of lessons of the current course (ordinal of the wire's
// enumeration).
uint32_t PlacementSeancesCourant()
{
    // Two fields are folded into one ordinal. Mobile 0 gives 0, 2 or 3 for PlaceVariable 0, 1 or
    // 2; Mobile 1 gives 1, 3 or 4 for the same three values.
    const TypeCours& c = Courant();
    const int s = c.Mobile + (c.PlaceVariable == 2 ? 1 : 0);
    const bool variable = c.PlaceVariable != 0;
    // The sum alone is not enough: PlaceVariable 1 adds nothing to it, so the variable flag
    // separates ordinal 0 from 2 here and 1 from 3 below.
    if (s == 0)
        return variable ? 2 : 0;
    if (s == 1)
        return variable ? 3 : 1;
    // Reached from a sum of 2, for instance Mobile 1 with PlaceVariable 2.
    return 4;
}

// Genre 0 is a parent course, 1 a child and 2 a simple course, as the operations that call this
// show.
bool EstGenre(uint8_t genre) { return Courant().GenreCours == genre; }

// Applies a period change built for the current course alone.
bool AppliquerPeriode(TModificationDomaine& m, uint32_t cours)
{
    // The caller fills in the weeks and must have made the course current; the key, the place and
    // the single-course option byte are completed here, so that m describes a change of one
    // course.
    EnsembleAjouter(cours, m.Cours);
    m.PlaceCours = Courant().Place;
    m.OptionPlacement = OptionTraitementUnCours();
    if (!AppliquerModificationDomaine(m))
        return false;
    // The server names the courses it refused the change for.
    for (int32_t i = 1; i <= m.Refuses.Nombre; ++i)
        if (m.Refuses[i] == cours)
            return false;
    // Success needs both a true result from AppliquerModificationDomaine and the absence of the
    // course from m.Refuses, since a change can go through as a whole while naming refused
    // courses.
    return true;
}

// Deletes the set over weeks 1 to 52 minus the locked weeks; the set then
// holds the courses to report: none when the server left none untouched,
// else those still in the base.
void SupprimerEnsemble(TypeEnsembleTrie& ensemble)
{
    // The user has separate option bytes for one course and for several, so the choice depends on
    // the size of the set before the deletion.
    const uint8_t proteges = ensemble.Nombre == 1 ? OptionTraitementUnCours() : OptionTraitementPlusieursCours();
    int32_t nombre = 0;
    const TypeDomaineHebdomadaire semaines =
        TypeDomaineHebdomadaire::Intervalle(1, 52) - ParametresBase().DomaineVerrouillage;
    // A true result with nombre at 0 is the one outcome read as a complete deletion; any other
    // leads to the check of the keys below.
    const bool ok = SupprimerEnsembleCours(ensemble, nombre, semaines, false, proteges);
    TypeEnsembleTrie copie{};
    // The keys are copied before the set is emptied, because the same set carries the request in
    // and the report out. Without the copy there would be nothing left to test.
    EnsembleCopier(ensemble, copie);
    EnsembleReinitialiser(ensemble);
    if (!ok || nombre != 0)
        for (int32_t i = 1; i <= copie.Nombre; ++i)
            if (CleCoursValide(copie[i]))
                EnsembleAjouter(copie[i], ensemble);
    // The copy is local, so its contents are released here; the reported keys live in ensemble.
    EnsembleVider(copie);
}

// Readers of the current course for the array reads.
CleMatiere MatiereCourant() { return {Courant().Matiere}; }
// This reader and its neighbours take no key: they are handed to the port as callbacks and read
// whichever course is current when they are called.
DureeSvcW DureeCourant() { return {TSvcWCours::PlacesEnDuree(Courant().Duree)}; }
// The placement state goes along with the place, so an unplaced course reads as 0.0 whatever
// number its Place field holds.
DureeSvcW PlaceCourant() { return {TSvcWCours::PlaceEnDuree(Courant().Place, EtatPlace(Courant().EtatPlacement))}; }
PlacementSeancesSvcW PlacementCourant() { return {PlacementSeancesCourant()}; }
std::string DerniereModificationCourant()
{
    return NomTraitement(static_cast<uint32_t>(Courant().TraitementModification));
}
DateHeureSvcW DateModificationCourant() { return {Courant().DateModification}; }
bool ExtraitCourant() { return Courant().Extrait != 0; }

} // namespace cours_svcw
} // namespace

// ---- Conversions -----------------------------------------------------------------------

int32_t TSvcWCours::DureeEnPlaces(double duree)
{
    using namespace cours_svcw;
    // Needed only for the refusal message, which quotes one slot and a full day as the accepted
    // limits.
    const double l = LongueurPlace();
    // The duration in slots, a value within a hair of a half slot taken as
    // that half slot.
    double places = duree * static_cast<double>(PlacesParHeure ? PlacesParHeure : 1) * 24.0;
    // Division by 24 and by the slots leaves tiny errors: 2.4999999999 slots becomes 2.5 here, so
    // that the range test and the rounding see the intended half. An infinite value skips this
    // step and is refused next.
    if (std::isfinite(places) && std::fabs(places * 2 - std::round(places * 2)) < 1e-9)
        places = std::round(places * 2) / 2;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. With 40 slots a day, 40.4 passes and rounds to 40, while 40.5 is refused.
    if (!(places >= 0.5 && places < static_cast<double>(PlacesParJour) + 0.5))
        LeverErreurCleSvcW(Cle("DureeIncorrecte_SS"), {FormatDateTime(FormatHeureLongue, l),
                                                       FormatDateTime(FormatHeureLongue, PlacesParJour * l)});
    // Ties to the even number of slots.
    return static_cast<int32_t>(std::nearbyint(places));
}

// Inverse of DureeEnPlaces for whole slots: at 4 slots per hour, 6 slots give 6 / 96 = 0.0625 day,
// which is 1 h 30.
double TSvcWCours::PlacesEnDuree(int32_t places) { return places * cours_svcw::LongueurPlace(); }

double TSvcWCours::PlaceEnDuree(int32_t place, bool placee)
{
    // Unplaced, a negative place and an empty grid share the answer 0.0. The test on PlacesParJour
    // also protects the remainder below from a zero divisor.
    if (!placee || place < 0 || PlacesParJour == 0)
        return 0.0;
    // The weekday comes from the working-day settings and not from a plain division, because the
    // grid numbers working days while the result counts calendar weekdays from Monday.
    const int jour = ParametresBase().JoursOuvresParametres.JourDeLaPlace(static_cast<uint32_t>(place));
    const uint32_t creneau = static_cast<uint32_t>(place) % PlacesParJour;
    int h = 0, m = 0;
    // The time is taken from the slot's start label, row 0 of LibellesHeures, so the result
    // follows the hours displayed. Weekday 2 with label 08:30 gives 1 + 8.5 / 24, about 1.3542.
    DecomposerLibelleHeure(std::string(LibellesHeures()[0][creneau].Libelle.Texte()), h, m);
    return (jour - 1) + (h + m / 60.0) / 24.0;
}

int32_t TSvcWCours::DureeEnPlace(double valeur)
{
    using namespace cours_svcw;
    // Exactly 0.0 means unplaced, and NbPlaces stands for that in place of a grid position.
    // ModifierPlaceCours makes the same exact test, so the two agree on what is an unplacing.
    if (valeur == 0.0)
        return static_cast<int32_t>(NbPlaces);
    // Whole minutes, a hair above so that a value read back lands on its own minute.
    const double minutesTotal = std::floor(valeur * 1440.0 + 1e-6);
    // Bounds the value to one week before the cast below, since converting an out-of-range double
    // to an integer is undefined. The negated form refuses NaN as well.
    if (!(minutesTotal >= 0 && minutesTotal < 7 * 1440.0) || PlacesParJour == 0)
        LeverErreurCleSvcW(Cle("MauvaisePlace"));
    const long long total = static_cast<long long>(minutesTotal);
    // 1.354167 days gives 1950 minutes: 1950 / 1440 + 1 is weekday 2, and the remainder yields 08
    // and 30 for the label.
    const int jour = static_cast<int>(total / 1440) + 1;
    const TJoursOuvres& jours = ParametresBase().JoursOuvresParametres;
    // A day off has no places in the grid, so it is refused before its rank is asked for.
    if (!jours.EstJourOuvreNumero(jour))
        LeverErreurCleSvcW(Cle("MauvaisePlace"));
    // Built with the separator the grid labels use, so that the text comparisons below set like
    // against like.
    const std::string libelle =
        DeuxChiffres(static_cast<int>(total / 60 % 24)) + SeparateurHeureLibelles() +
        DeuxChiffres(static_cast<int>(total % 60));
    const auto& libelles = LibellesHeures();
    // End label of the day's last slot; a time equal to it is already outside the day.
    const std::string finJournee(libelles[1][PlacesParJour - 1].Libelle.Texte());
    for (uint32_t i = 0; i < PlacesParJour; ++i) {
        const std::string debut(libelles[0][i].Libelle.Texte());
        // Slots are walked in time order. A label before this slot's start lies before the day or
        // in a gap between two slots, so no later slot can hold it and the search stops.
        if (CompareStr(libelle, debut) < 0 || CompareStr(libelle, finJournee) >= 0)
            break;
        // The end is excluded and the start included, so a time inside a slot is brought back to
        // that slot: with slots 08:00-08:15 and 08:15-08:30, 08:20 gives index 1. The place is the
        // day's rank times the slots per day, plus the index.
        if (CompareStr(libelle, std::string(libelles[1][i].Libelle.Texte())) < 0)
            return jours.RangJour(jour, 1) * static_cast<int32_t>(PlacesParJour) + static_cast<int32_t>(i);
    }
    // Reached when the time belongs to no slot of the day: too early, too late or in a gap.
    LeverErreurCleSvcW(Cle("MauvaisePlace"));
}

// ---- Operations ------------------------------------------------------------------------

bool TSvcWCours::CoursEstUnCoursPere(CleCours cours)
{
    // Besides refusing an unknown key, this selects the course that EstGenre then reads.
    VerifierCleCours(cours.Valeur);
    return cours_svcw::EstGenre(0);
}

bool TSvcWCours::CoursEstUnCoursFils(CleCours cours)
{
    VerifierCleCours(cours.Valeur);
    return cours_svcw::EstGenre(1);
}

bool TSvcWCours::CoursEstUnCoursSimple(CleCours cours)
{
    VerifierCleCours(cours.Valeur);
    return cours_svcw::EstGenre(2);
}

uint32_t TSvcWCours::NombreCoursSaufPere()
{
    // StatistiquesCours fills four counters in one call; the fourth is the answer and the other
    // three are dropped.
    int32_t visibles = 0, retenus = 0, extraits = 0, tous = 0;
    StatistiquesCours(visibles, retenus, extraits, tous);
    return static_cast<uint32_t>(tous);
}

ClesCours TSvcWCours::TousLesCoursEntre2Dates(DateSvcW date1, DateSvcW date2)
{
    // Times of day are cut off, so the two bounds are compared as whole dates.
    const TDateTime d1 = std::floor(date1.Valeur), d2 = std::floor(date2.Valeur);
    return {cours_svcw::Entite().Enumerer([d1, d2] { return CoursCourantEntreDeuxDates(d1, d2); })};
}

ClesCours TSvcWCours::CoursMatiere(CleMatiere matiere)
{
    using namespace cours_svcw;
    // The key is checked before the table, so an invalid subject is an error, while a valid one
    // without courses gives an empty list.
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    // Through the subject index: its courses alone are visited, in the
    // index's order among equal subjects, that of their record numbers.
    TTableModele& t = TableCours();
    std::vector<uint32_t> cles;
    if (!t.Existe())
        return {cles};
    TypeCours cle{};
    cle.Matiere = matiere.Valeur;
    // The 1 limits the comparison to the index's first field, the subject, which is why the rest
    // of the key can stay zero. The callback returns false to go on to the next course.
    t.Parcourir(IndexMatiere, 1, &cle, [&] {
        cles.push_back(t.NumeroCourant());
        return false;
    });
    return {cles};
}

std::vector<SemaineSvcW> TSvcWCours::DomaineCours(CleCours cours)
{
    VerifierCleCours(cours.Valeur);
    return DomaineEnSemainesSvcW(cours_svcw::Courant().Domaine);
}

std::vector<SemaineSvcW> TSvcWCours::DomainePotentielCours(CleCours cours)
{
    VerifierCleCours(cours.Valeur);
    return DomaineEnSemainesSvcW(cours_svcw::Courant().DomainePotentiel);
}

CleCours TSvcWCours::CreerCours(CleMatiere matiere, DureeSvcW duree)
{
    // The subject and then the duration are validated before the model is called, so a bad
    // argument is refused without creating anything.
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    const int32_t places = DureeEnPlaces(duree.Valeur);
    const TypeDomaineHebdomadaire annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    // The leading :: reaches the model's function; without it the name would resolve to this
    // class's own member. The course is created over weeks 1 to 52.
    if (!::CreerCours(matiere.Valeur, places, 52, annee, annee, false))
        LeverRefusModeleSvcW(cours_svcw::Cle("CreationImpossible_DS"),
                             {matiere.Valeur, FormatDateTime(cours_svcw::FormatHeureLongue, duree.Valeur)});
    // Relies on the creation leaving the new course as the table's current record.
    return {TableCours().NumeroCourant()};
}

void TSvcWCours::ModifierMatiereCours(CleCours cours, CleMatiere matiere)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    // An unchanged subject succeeds at once, without a call to the model.
    if (Courant().Matiere == matiere.Valeur)
        return;
    if (!::ModifierMatiereCours(matiere.Valeur, SemainesTraitement()))
        LeverRefusModeleSvcW(Cle("EchecModificationMatiere_D"), {cours.Valeur});
}

void TSvcWCours::ModifierDureeCours(CleCours cours, DureeSvcW duree)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    const int32_t places = DureeEnPlaces(duree.Valeur);
    // The comparison is made in slots, after rounding. At 4 slots per hour, 1 h 32 is 6.13 slots,
    // so it changes nothing on a course of 6 slots.
    if (Courant().Duree == places)
        return;
    if (!::ModifierDureeCours(places, true, false, SemainesTraitement()))
        LeverRefusModeleSvcW(Cle("EchecModificationDuree_D"), {cours.Valeur});
}

void TSvcWCours::ModifierTypeCours(CleCours cours, std::string type)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    const std::string_view nom = SansBlancsAutourSvcW(type);
    // The name is tested for emptiness and length before the lookup, because the lookup creates a
    // missing type and a refused name must not leave one behind.
    if (nom.empty())
        LeverRefusModeleSvcW(CleMessageSvcW("ModulesCursus", "EchecTypeVide"));
    if (static_cast<int32_t>(nom.size()) > MaximumType)
        LeverErreurCleSvcW(CleMessageSvcW("ModulesCursus", "TypeTropLong_D"), {MaximumType});
    bool cree = false;
    // Returns the type's record number, an existing one or a new one; 0 means that neither was
    // possible.
    const uint32_t typologie = TrouverOuCreerTypologieCours(std::string(nom), cree);
    if (typologie == 0)
        LeverRefusModeleSvcW(CleMessageSvcW("ModulesCursus", "EchecCreationType_S"), {type});
    // Creating the type may have moved the course table: the course is read again.
    if (!CleCoursValide(cours.Valeur))
        LeverRefusModeleSvcW(Cle("EchecAModifTypeCours_DS"), {cours.Valeur, type});
    if (Courant().TypologieCours == static_cast<int32_t>(typologie))
        return;
    // Unlike the subject and duration changes, the type is applied to weeks 1 to 52 without taking
    // out the locked weeks.
    if (!ModifierTypologieCours(typologie, TypeDomaineHebdomadaire::Intervalle(1, 52)))
        LeverRefusModeleSvcW(Cle("EchecAModifTypeCours_DS"), {cours.Valeur, type});
}

void TSvcWCours::ModifierPlaceCours(CleCours cours, DureeSvcW place)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    const int32_t nouvelle = DureeEnPlace(place.Valeur);
    const TypeCours& c = Courant();
    const bool placee = EtatPlace(c.EtatPlacement);
    const bool deplacer = place.Valeur != 0.0;
    // Nothing to do when a placed course is sent to its own place, or when an unplacing meets a
    // course that is already unplaced.
    if (deplacer ? (placee && c.Place == nouvelle) : (!placee || c.Place == nouvelle))
        return;
    // The state changes only when the course crosses between placed and unplaced: 3 on leaving the
    // grid, 2 on entering it. A move from one place to another keeps the present state.
    uint8_t etat = c.EtatPlacement;
    if (placee && !deplacer)
        etat = 3;
    else if (!placee && deplacer)
        etat = 2;
    // A copy of the weeks, because c refers to the current record and would follow any change made
    // to it during the placement.
    const TypeDomaineHebdomadaire semaines = c.Domaine;
    if (!PlacerCours(nouvelle, etat, semaines, 0, 0, OptionPlacementUtilisateur, OptionTraitementUnCours(),
                     OptionPlacementUtilisateur2, SemainesCourantes()))
        LeverRefusModeleSvcW(Cle("EchecModificationPlace_D"), {cours.Valeur});
}

void TSvcWCours::ModifierPlacementSeancesCours(CleCours cours, PlacementSeancesSvcW placement)
{
    VerifierCleCours(cours.Valeur);
    bool variable = false;
    uint8_t mode = 0;
    // The ordinal is first split into a variable flag and a mode. An ordinal that cannot be split
    // is refused without calling the model, under the same message as a refusal by the model.
    if (!ModeDuPlacementSeances(placement.Valeur, variable, mode) || !ModifierPlacementSeances(variable, mode))
        LeverRefusModeleSvcW(cours_svcw::Cle("EchecModificationPlacementSeances_D"), {cours.Valeur});
}

void TSvcWCours::ModifierDomaineCours(CleCours cours, std::vector<SemaineSvcW> domaine)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    const TypeDomaineHebdomadaire nouveau = SemainesEnDomaineSvcW(domaine);
    const TypeCours& c = Courant();
    if (nouveau == c.Domaine)
        return;
    TModificationDomaine m;
    // A mobile course that is not placed has only its number of weeks changed; otherwise the
    // change is expressed as weeks removed and weeks added.
    if (c.Mobile != 0 && !EtatPlace(c.EtatPlacement))
        m.NouveauNombreSemaines = TMethodesDomaine::NombreSemaines(nouveau);
    else {
        // Here * is intersection and - is difference. With weeks 1-10, new weeks 5-12, week 2
        // locked and the user on 1-52, weeks 1, 3 and 4 are removed and 11 and 12 added. Week 2
        // stays because it is locked.
        m.SemainesRetirees = (c.Domaine * SemainesTraitement()) - ParametresBase().DomaineVerrouillage - nouveau;
        m.SemainesAjoutees = nouveau - c.Domaine;
    }
    if (!AppliquerPeriode(m, cours.Valeur))
        LeverRefusModeleSvcW(Cle("EchecModificationDomaine_D"), {cours.Valeur});
}

void TSvcWCours::ModifierDomainePotentielCours(CleCours cours, std::vector<SemaineSvcW> domaine)
{
    using namespace cours_svcw;
    VerifierCleCours(cours.Valeur);
    // Potential weeks can be changed on mobile courses only. The refusal is assembled by hand
    // because it joins three translated lines: the failure, its reason and the general server
    // error.
    if (Courant().Mobile == 0)
        throw ERemotableException(Format(TraduireCleTexte(Cle("EchecModificationDomainePotentiel_D")), {cours.Valeur}) +
                                  "\r\n" + TraduireCleTexte(Cle("EchecModificationDomainePotentielCoursNonMobile")) +
                                  "\r\n" + TraduireCleTexte("SupSvcWImplementationsErreurServeur"));
    const TypeDomaineHebdomadaire nouveau = SemainesEnDomaineSvcW(domaine);
    const TypeCours& c = Courant();
    if (nouveau == c.DomainePotentiel)
        return;
    TModificationDomaine m;
    // Same calculation as in ModifierDomaineCours, on the potential weeks: locked weeks and weeks
    // outside the user's are not removed.
    m.SemainesPotentiellesRetirees =
        (c.DomainePotentiel * SemainesTraitement()) - ParametresBase().DomaineVerrouillage - nouveau;
    m.SemainesPotentiellesAjoutees = nouveau - c.DomainePotentiel;
    if (!AppliquerPeriode(m, cours.Valeur))
        LeverRefusModeleSvcW(Cle("EchecModificationDomainePotentiel_D"), {cours.Valeur});
}

DateSvcW TSvcWCours::SemaineEnDate(SemaineSvcW semaine)
{
    if (semaine.Valeur < 1 || semaine.Valeur > 52)
        LeverErreurCleSvcW(cours_svcw::Cle("SemaineHorsLimites_D"), {52});
    // Week 1 starts on PremiereDate itself, and week 3 is 14 days later.
    return {ParametresBase().PremiereDate + (semaine.Valeur - 1) * 7.0};
}

SemaineSvcW TSvcWCours::DateEnSemaine(DateSvcW date)
{
    using namespace cours_svcw;
    const TDateTime f = ParametresBase().PremiereDate;
    // 364 days are the 52 weeks of the base. The upper bound is excluded, so the message gives day
    // 363 as the last accepted date; the negated test refuses NaN too.
    if (!(date.Valeur >= f && date.Valeur < f + 364))
        LeverErreurCleSvcW(Cle("DateHorsLimites_SS"),
                           {FormatDateTime(FormatDateLongue, f), FormatDateTime(FormatDateLongue, f + 363)});
    // Day 13 after the first date gives floor(13 / 7) + 1 = 2, and day 363 gives 52. A time of day
    // does not change the week.
    return {static_cast<uint32_t>(std::floor((date.Valeur - f) / 7)) + 1};
}

std::string TSvcWCours::LibelleTypeCours()
{
    const int32_t numero = cours_svcw::Courant().TypologieCours;
    TTableModele& t = TableTypologieCours();
    TypeTypologieCours typologie{};
    // The record is read only to confirm that the type still exists; its content is not used. A
    // course without a type, or whose type is gone, gets an empty label.
    if (numero <= 0 || !t.Existe() || !XiLire(t.Handle(), static_cast<uint32_t>(numero), &typologie))
        return {};
    std::string nom;
    NomTypologieCours(static_cast<uint32_t>(numero), nom);
    // The built-in names are matched exactly, case included; a name that differs in any letter is
    // returned as stored.
    if (nom == "Cours")
        return TraduireCleTexte("SupAffTypologieCoursParDefaut");
    if (nom == "TD")
        return TraduireCleTexte("SupTypologieCoursTD");
    if (nom == "TP")
        return TraduireCleTexte("SupTypologieCoursTP");
    if (nom == "Option")
        return TraduireCleTexte("SupTypologieCoursOption");
    if (nom == "Aucun")
        return TraduireCleTexte("SupConstAucun1");
    return nom;
}

// ---- Declaration -----------------------------------------------------------------------

void DeclarerOperationsCours(TableOperationsSoap& table, size_t port)
{
    using namespace cours_svcw;
    using S = TypeScalaireSoap;
    using T = TSvcWCours;
    PortEntiteSvcW<S::CleCours> p(table, port, Entite(), {"Cours", "Cours", false});
    // The message keys the rows below do not derive themselves.
    for (const char* cause :
         {"UnCoursInvalide", "DeuxCoursInvalides", "TroisCoursInvalides", "SemaineHorsLimites_D", "DateHorsLimites_SS",
          "DureeIncorrecte_SS", "MauvaisePlace", "CreationImpossible_DS", "EchecModificationMatiere_D",
          "EchecModificationDuree_D", "EchecAModifTypeCours_DS", "EchecModificationPlace_D",
          "EchecModificationPlacementSeances_D", "EchecModificationDomaine_D", "EchecModificationDomainePotentiel_D",
          "EchecModificationDomainePotentielCoursNonMobile"})
        p.CleMessage(cause);
    // The registered handlers run after this function has returned, so they hold this pointer by
    // value and not the local p.
    const EntiteSvcW* e = &p.Entite();
    using Cles = ClesCours;
    // Builds one filter operation per predicate. The predicate takes no key because Restreindre
    // makes each course current before asking it.
    auto restreindre = [&p, e](const char* nom, bool (*garder)()) {
        p.Fonction(nom, {"ATableau"}, std::function<Cles(Cles)>([e, garder](Cles c) {
                       return Cles{e->Restreindre(c.Valeurs, garder)};
                   }));
    };

    // Keys, counts and lists.
    p.Validite().Filtres();
    p.Operation("CoursEstUnCoursPere", {"ACours"}, &T::CoursEstUnCoursPere);
    p.Operation("CoursEstUnCoursFils", {"ACours"}, &T::CoursEstUnCoursFils);
    p.Operation("CoursEstUnCoursSimple", {"ACours"}, &T::CoursEstUnCoursSimple);
    restreindre("RestreindreTableauDeCoursAuxCoursPeres", [] { return EstGenre(0); });
    restreindre("RestreindreTableauDeCoursAuxCoursFils", [] { return EstGenre(1); });
    restreindre("RestreindreTableauDeCoursAuxCoursSimples", [] { return EstGenre(2); });
    restreindre("RestreindreTableauDeCoursAuxCoursExtraits", ExtraitCourant);
    p.Compte();
    p.Operation("NombreCoursSaufPere", {}, &T::NombreCoursSaufPere);
    p.Enumeration();
    p.Operation("TousLesCoursEntre2Dates", {"ADate1", "ADate2"}, &T::TousLesCoursEntre2Dates);
    p.Operation("CoursMatiere", {"AMatiere"}, &T::CoursMatiere);
    p.Tris({{"Cle", 0}});

    // Reads.
    p.ChampLecture({"Matiere", "Matieres"}, {}, MatiereCourant);
    p.ChampLecture({"Duree", "Durees"}, {}, DureeCourant);
    p.ChampLecture({"Type", "Types"}, {}, &T::LibelleTypeCours);
    p.ChampLecture({"Place", "Places"}, {}, PlaceCourant);
    p.ChampLecture({"PlacementSeances", "PlacementsSeances"}, {}, PlacementCourant);
    p.ChampLecture({"DerniereModification", "DernieresModifications"}, {}, DerniereModificationCourant);
    p.ChampLecture({"DateDerniereModification", "DatesDernieresModifications"}, {}, DateModificationCourant);
    p.Operation("DomaineCours", {"ACours"}, &T::DomaineCours);
    p.Operation("DomainePotentielCours", {"ACours"}, &T::DomainePotentielCours);
    p.Fonction("CoursEstExtrait", {"ACours"}, std::function<bool(CleCours)>([e](CleCours c) {
                   // Must precede the read: ExtraitCourant looks at the current course and would
                   // otherwise answer for another one.
                   e->VerifierCle(c.Valeur);
                   return ExtraitCourant();
               }));

    // Changes.
    p.Operation("CreerCours", {"AMatiere", "ADuree"}, &T::CreerCours);
    p.Suppression(true, SupprimerEnsemble);
    p.Operation("ModifierMatiereCours", {"ACours", "AMatiere"}, &T::ModifierMatiereCours);
    p.Operation("ModifierDureeCours", {"ACours", "ADuree"}, &T::ModifierDureeCours);
    p.Operation("ModifierTypeCours", {"ACours", "AType"}, &T::ModifierTypeCours);
    p.Operation("ModifierPlaceCours", {"ACours", "APlace"}, &T::ModifierPlaceCours);
    p.Operation("ModifierPlacementSeancesCours", {"ACours", "APlacementSeances"}, &T::ModifierPlacementSeancesCours);
    p.Operation("ModifierDomaineCours", {"ACours", "ADomaine"}, &T::ModifierDomaineCours);
    p.Operation("ModifierDomainePotentielCours", {"ACours", "ADomaine"}, &T::ModifierDomainePotentielCours);
    // ExtraireCours receives no key and acts on the current course. Changer selects each course
    // first, so the two handlers below ignore the key they are given.
    auto extraire = [](bool oui) { ExtraireCours(oui, false); };
    p.Fonction("ExtraireCours", {"ACours", "AEstExtrait"},
               std::function<void(CleCours, bool)>([e, extraire](CleCours c, bool oui) {
                   e->Changer({c.Valeur}, [&](uint32_t) { extraire(oui); });
               }));
    p.Fonction("ExtraireTableauDeCours", {"ATableau", "ASontExtraits"},
               std::function<void(Cles, bool)>([e, extraire](Cles c, bool oui) {
                   // The array form differs from the single one only in passing the caller's whole
                   // list to Changer.
                   e->Changer(c.Valeurs, [&](uint32_t) { extraire(oui); });
               }));

    // Weeks and dates.
    p.Operation("SemaineEnDate", {"ASemaine"}, &T::SemaineEnDate);
    p.Operation("DateEnSemaine", {"ADate"}, &T::DateEnSemaine);
}
