/*
 * Changes how the lessons of a course are spread over its weeks, and splits a course in two,
 * working on the current record of the course table. GenreCours separates parents (0), children
 * (1) and simple courses (2); what is set on a parent is carried down to its children. The
 * requested changes test their conditions, build a request and pass it to ExecuterChangement with
 * the local work. ModifierPlacementSeances chains the place and mobility changes, while
 * FractionnerCours relies on CreerCoursFils and ReduireCoursCourant. Visiting other courses moves
 * the current record, so numbers and copies are taken beforehand and AllerA returns to them.
 */
#include "model/placement/SupFractionnementCours.h"

#include "model/frame/ServicesModele.h"
#include "model/placement/SupCompactageCours.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteCours.h"
#include "model/settings/SupDroits.h"
#include "model/placement/SupEvalRess.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMemoCours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Octets.h"

#include <array>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

namespace fractionnementcours {

bool CoursExiste()
{
    // A current number of 0 means that no course is selected; the table itself is tested first.
    return TableCours().Existe() && TableCours().NumeroCourant() != 0;
}

// Two children in a placed state whose weeks meet.
bool DeuxFilsPlacesPartagentUneSemaine()
{
    D vus;
    bool partage = false;
    ParcourirCoursFils(
        [&] {
            const TypeCours& f = CoursCourant();
            if (!EtatPlace(f.EtatPlacement))
                return false;
            // The test comes before the child's weeks join `vus`, otherwise each child would meet
            // itself. With children on weeks 1-3, 4-6 and 6-8, the third meets the gathered 1-6 on
            // week 6.
            partage = !(vus * f.Domaine).EstVide();
            vus = vus + f.Domaine;
            return partage;
        },
        false);
    return partage;
}

// Courses in state 0 are examined again as unplaced (state 3, no place).
void ReexaminerNonPlaces(const std::vector<uint32_t>& cours)
{
    TTableModele& t = TableCours();
    const D annee = D::Intervalle(1, 52);
    // The loop moves the current course, so the callers go back to their own afterwards.
    for (uint32_t n : cours)
        if (t.AllerA(n) && CoursCourant().EtatPlacement == 0)
            static_cast<void>(PoserCoursCourant(3, annee, TypePoidsPlacement{}, 0, 0, false, annee,
                                                static_cast<int32_t>(NbPlaces), nullptr, false));
}

// The week sets of a child or simple course that becomes mobile or fixed;
// an unplaced one becoming fixed takes its weeks from `libres` (used up).
void AffecterSemaines(TypeCours& c, bool mobile, D& libres)
{
    const bool place = EtatPlace(c.EtatPlacement);
    if (mobile) {
        // An unplaced course keeps its potential weeks but holds none yet; a placed one keeps both
        // sets as they are.
        if (!place)
            c.Domaine = D{};
    } else if (place) {
        // A fixed course has no other week to go to, so its potential weeks shrink to those it
        // occupies.
        c.DomainePotentiel = c.Domaine;
    } else {
        c.Domaine = PremieresSemainesDe(libres, c.NombreSemaines);
        c.DomainePotentiel = c.Domaine;
        // Weeks taken here are withdrawn from `libres`, so that the next unplaced sibling handled
        // with the same set cannot receive them too.
        libres = libres - c.Domaine;
    }
    c.Mobile = mobile ? 1 : 0;
}

// A request about the current course.
TChangementModele RequeteDuCours(uint32_t code, std::span<const uint8_t> donnees)
{
    return RequeteDuCourant(TableCours(), code, donnees);
}

} // namespace fractionnementcours
} // namespace

bool PlaceVariableCours()
{
    // Both 1 (variable place) and 2 (cumulable lessons) answer true.
    return CoursCourant().PlaceVariable != 0;
}

uint8_t ModeSeancesCours()
{
    const TypeCours& c = CoursCourant();
    // Mode 0 is fixed, 1 mobile, 2 mobile and cumulable: Mobile 1 with PlaceVariable 2 gives 1 + 1
    // = 2, and with PlaceVariable 1 gives 1.
    return static_cast<uint8_t>(c.Mobile + (c.PlaceVariable == 2 ? 1 : 0));
}

// Numbers the five valid pairs: 0 and 1 for modes 0 and 1 without variable place, 2 to 4 for modes
// 0 to 2 with it. Mode 2 without variable place has no number and gives -1.
int32_t OrdinalPlacementSeances(bool placeVariable, uint8_t mode)
{
    if (mode > 2 || (!placeVariable && mode == 2))
        return -1;
    return placeVariable ? 2 + mode : mode;
}

// Inverse of OrdinalPlacementSeances: ordinal 3 gives variable place and mode 3 - 2 = 1. Above 4
// it returns false and leaves both outputs untouched.
bool ModeDuPlacementSeances(uint32_t ordinal, bool& placeVariable, uint8_t& mode)
{
    if (ordinal > 4)
        return false;
    placeVariable = ordinal >= 2;
    mode = static_cast<uint8_t>(placeVariable ? ordinal - 2 : ordinal);
    return true;
}

// Returns a mask in which bit n stands for mode n, leaving out the mode the course already has; 0
// means that no change of mode is open.
uint8_t ModesSeancesPossibles()
{
    using namespace fractionnementcours;
    if (!CoursExiste())
        return 0;
    const TypeCours c = CoursCourant();
    const int32_t potentielles = TMethodesDomaine::NombreSemaines(c.DomainePotentiel);
    // Mode 2 needs a variable place, so its bit is offered when PlaceVariable is not 0.
    uint8_t modes = c.PlaceVariable == 0 ? 0b011 : 0b111;
    // Lessons leaving the cumulable state need a week each: there must be at least NombreSemaines
    // potential weeks, and no two placed children may share one.
    if (c.PlaceVariable == 2 && (potentielles < c.NombreSemaines || DeuxFilsPlacesPartagentUneSemaine()))
        modes = 0;
    if (c.Mobile != 0) {
        // Fixing a mobile course needs exactly as many potential weeks as lessons: 10 lessons with
        // 12 potential weeks lose bit 0, since nothing says which 10 to keep.
        if (potentielles != c.NombreSemaines)
            modes &= static_cast<uint8_t>(~1u);
        if (c.GenreCours == 0 && !EtatPlace(c.EtatPlacement) &&
            (c.PlaceVariable == 2 || NombreCoursFilsHorsDomaine() > 1))
            modes &= static_cast<uint8_t>(~1u);
    }
    const uint8_t mode = ModeSeancesCours();
    // ModifierMobiliteCours tests this mask, so a request for the mode already in place is refused
    // there. The bound keeps the shift within the eight bits of the mask.
    if (mode < 8)
        modes &= static_cast<uint8_t>(~(1u << mode));
    return modes;
}

// Tells whether a pair can be reached from the current state, without comparing it with that
// state; ModifierPlacementSeances does that comparison itself.
bool PlacementSeancesPossible(bool placeVariable, uint8_t mode)
{
    using namespace fractionnementcours;
    if (!CoursExiste())
        return false;
    if (mode == 2)
        return placeVariable;
    const TypeCours c = CoursCourant();
    // Going back from a variable place to a common one is open to simple courses, not to a parent
    // or a child.
    if (!placeVariable && c.PlaceVariable != 0 && c.GenreCours != 2)
        return false;
    if (c.PlaceVariable == 2)
        return TMethodesDomaine::NombreSemaines(c.DomainePotentiel) >= c.NombreSemaines &&
               !DeuxFilsPlacesPartagentUneSemaine();
    return true;
}

bool ModifierPlacementSeances(bool placeVariable, uint8_t mode)
{
    if (!fractionnementcours::CoursExiste() || !DroitModifierCours())
        return false;
    // A child is refused because its mode and place follow its parent's, which writes them into
    // its children.
    if (CoursCourant().GenreCours == 1 || (PlaceVariableCours() == placeVariable && ModeSeancesCours() == mode) ||
        !PlacementSeancesPossible(placeVariable, mode))
        return false;
    const std::array<uint8_t, 2> bloc{static_cast<uint8_t>(placeVariable ? 1 : 0), mode};
    return ExecuterChangement(fractionnementcours::RequeteDuCours(CM_MODIFIER_STATUT_PLACE_COURS, bloc), [&] {
        // Leaving cumulable lessons the mode changes first, otherwise the
        // variable place; each only when it is not already the one asked.
        TTableModele& t = TableCours();
        const uint32_t numero = t.NumeroCourant();
        bool ok = true;
        // The state is read again when the step runs, because the other step may have settled it.
        // From cumulable to mode 1 with variable place, the mobility change already brings
        // PlaceVariable from 2 to 1, and nothing is left to do here.
        const auto variable = [&] {
            if (t.AllerA(numero) && PlaceVariableCours() != placeVariable)
                ok = ModifierPlaceVariableCours(placeVariable) && ok;
        };
        const auto mobilite = [&] {
            if (t.AllerA(numero) && ModeSeancesCours() != mode)
                ok = ModifierMobiliteCours(mode) && ok;
        };
        // The order follows what each change accepts. From PlaceVariable 0, mode 2 is not in the
        // mask until the place is variable. From PlaceVariable 2, dropping the variable place
        // directly requires mode 0 to be possible, whereas the mobility change first brings it to
        // 1, after which that condition no longer applies.
        if (CoursCourant().PlaceVariable == 2) {
            mobilite();
            variable();
        } else {
            variable();
            mobilite();
        }
        t.AllerA(numero);
        return ok;
    });
}

bool ModifierPlaceVariableCours(bool placeVariable)
{
    using namespace fractionnementcours;
    if (!CoursExiste())
        return false;
    const TypeCours& c = CoursCourant();
    // From cumulable lessons the variable place can be removed only if mode 0 is open; the two
    // other states have no such condition.
    if (c.GenreCours == 1 || PlaceVariableCours() == placeVariable ||
        (c.PlaceVariable == 2 && (ModesSeancesPossibles() & 1) == 0))
        return false;
    const uint8_t octet = placeVariable ? 1 : 0;
    return ExecuterChangement(RequeteDuCours(CM_MODIFIER_PLACE_VARIABLE_COURS, {&octet, 1}), [&] {
        TTableModele& t = TableCours();
        const uint32_t numero = t.NumeroCourant();
        // `c` and `k` refer to the same current record, so this must be read before PlaceVariable
        // is overwritten below.
        const bool cumulablePlace = c.PlaceVariable == 2 && EtatPlace(c.EtatPlacement);
        TypeCours& k = CoursCourant();
        k.PlaceVariable = placeVariable ? 1 : 0;
        // A copy, because the loop over the children makes other records current and `k` would
        // then no longer show the parent.
        const TypeCours parent = k;
        if (parent.GenreCours == 0 && parent.Mobile == 0)
            k.Domaine = k.DomainePotentiel;
        EcrireCoursCourant();
        std::vector<uint32_t> aReexaminer{numero};
        if (parent.GenreCours == 0) {
            aReexaminer = NumerosCoursFils();
            for (uint32_t f : aReexaminer)
                if (t.AllerA(f)) {
                    TypeCours& e = CoursCourant();
                    e.PlaceVariable = parent.PlaceVariable;
                    // A mobile child may use its own weeks plus those its parent has not assigned.
                    // With parent potential 1-10, parent weeks 1-6 and a child on 1-3, the child
                    // gets 1-3 and 7-10.
                    e.DomainePotentiel = e.Mobile != 0 ? e.Domaine + (parent.DomainePotentiel - parent.Domaine) : e.Domaine;
                    EcrireCoursCourant();
                }
        }
        ReexaminerNonPlaces(aReexaminer);
        if (cumulablePlace && t.AllerA(numero))
            static_cast<void>(CompacterCours());
        t.AllerA(numero);
        ServicesModele().SignalerModificationSession();
        return true;
    });
}

bool ModifierMobiliteCours(uint8_t mode)
{
    using namespace fractionnementcours;
    if (!CoursExiste() || mode > 2)
        return false;
    // The mask leaves out the current mode, so asking for the mode in place returns false here
    // rather than succeeding without effect.
    if (CoursCourant().GenreCours == 1 || (ModesSeancesPossibles() & (1u << mode)) == 0)
        return false;
    return ExecuterChangement(RequeteDuCours(CM_MODIFIER_MOBILITE_COURS, {&mode, 1}), [&] {
        TTableModele& t = TableCours();
        const uint32_t numero = t.NumeroCourant();
        const TypeCours avant = CoursCourant();
        const bool mobile = mode != 0;
        const bool cumulable = avant.PlaceVariable == 2;
        // Going between modes 1 and 2 leaves Mobile at 1, so the week sets are not reassigned;
        // only PlaceVariable changes below.
        if ((avant.Mobile != 0) != mobile)
            static_cast<void>(AffecterMobiliteCours(mobile));
        if (!t.AllerA(numero))
            return false;
        TypeCours& k = CoursCourant();
        k.Mobile = mobile ? 1 : 0;
        // Mode 2 is stored as PlaceVariable 2. Any other mode brings a 2 back to 1, so the place
        // stays variable, and leaves 0 and 1 alone.
        if (mode == 2)
            k.PlaceVariable = 2;
        else if (k.PlaceVariable == 2)
            k.PlaceVariable = 1;
        EcrireCoursCourant();
        std::vector<uint32_t> aReexaminer{numero};
        if (k.GenreCours == 0) {
            const TypeCours parent = k;
            // A mobile child may go to the parent's potential weeks (those no
            // placed child holds, unless the lessons are cumulable).
            const D libres = parent.PlaceVariable == 2 ? parent.DomainePotentiel
                                                       : parent.DomainePotentiel - DomaineDesCoursFils();
            aReexaminer = NumerosCoursFils();
            D domaines;
            for (uint32_t f : aReexaminer)
                if (t.AllerA(f)) {
                    TypeCours& e = CoursCourant();
                    e.Mobile = parent.Mobile;
                    e.PlaceVariable = parent.PlaceVariable;
                    e.DomainePotentiel = mobile ? e.Domaine + libres : e.Domaine;
                    domaines = domaines + e.Domaine;
                    EcrireCoursCourant();
                }
            if (t.AllerA(numero)) {
                TypeCours& p = CoursCourant();
                // Turning mobile, the parent holds just the weeks its children hold; one that was
                // already mobile keeps its set.
                if (mobile && avant.Mobile == 0)
                    p.Domaine = domaines;
                else if (!mobile && p.PlaceVariable == 1)
                    p.Domaine = p.DomainePotentiel;
                EcrireCoursCourant();
            }
        }
        ReexaminerNonPlaces(aReexaminer);
        if (t.AllerA(numero)) {
            // This looks at the state before the change: lessons that were cumulable are
            // compacted, while other courses have their children's relations adjusted to the new
            // mobility.
            if (cumulable) {
                static_cast<void>(CompacterCours());
            } else {
                if (mobile)
                    RestreindreRelationsFils();
                else
                    HarmoniserRelationsFils();
                CalculerDifferencesFils();
            }
        }
        t.AllerA(numero);
        ServicesModele().SignalerModificationSession();
        return true;
    });
}

bool AffecterMobiliteCours(bool mobile)
{
    using namespace fractionnementcours;
    if (!CoursExiste())
        return false;
    TTableModele& t = TableCours();
    const uint32_t numero = t.NumeroCourant();
    TypeCours& c = CoursCourant();
    // A simple course or a child draws on its own potential weeks; a parent must share its weeks
    // among several children and is handled below.
    if (c.GenreCours != 0) {
        D libres = c.DomainePotentiel;
        AffecterSemaines(c, mobile, libres);
        EcrireCoursCourant();
        return true;
    }
    // A parent: its own sets, then its children from its former ones.
    const TypeCours avant = c;
    // Turning mobile, the parent takes the weeks of its children, read before they are rewritten.
    // AllerA is needed because reading them visits other records.
    if (mobile) {
        const D places = DomaineDesCoursFils();
        if (!t.AllerA(numero))
            return false;
        CoursCourant().Domaine = places;
    } else {
        // The parent is completed up to its lesson count: with 10 lessons and 6 weeks held, 4 more
        // come from its remaining potential weeks.
        const int32_t manquantes = c.NombreSemaines - TMethodesDomaine::NombreSemaines(c.Domaine);
        c.Domaine = c.Domaine + PremieresSemainesDe(c.DomainePotentiel - c.Domaine, manquantes);
        c.DomainePotentiel = c.Domaine;
    }
    CoursCourant().Mobile = mobile ? 1 : 0;
    EcrireCoursCourant();
    // Uses the copy: once the parent is fixed its two sets are equal, and their difference would
    // leave nothing for the unplaced children.
    D libres = avant.DomainePotentiel - avant.Domaine;
    for (uint32_t f : NumerosCoursFils())
        if (t.AllerA(f)) {
            AffecterSemaines(CoursCourant(), mobile, libres);
            EcrireCoursCourant();
        }
    return t.AllerA(numero);
}

bool FractionnementPossible(const TypeDomaineHebdomadaire& semaines, int32_t nombre)
{
    if (!fractionnementcours::CoursExiste())
        return false;
    const TypeCours& c = CoursCourant();
    // A count below 1 separates nothing.
    if (nombre < 1 || nombre >= c.NombreSemaines)
        return false;
    // Cumulable lessons may share weeks, so the count alone decides and the week sets are not
    // compared.
    if (c.PlaceVariable == 2)
        return true;
    // An unplaced mobile course is split on the weeks it could take, any other on the weeks it
    // holds. For weeks 1-10, separating 4-6 is accepted; separating 1-12 is not, since nothing
    // would remain.
    const D& siens = c.Mobile != 0 && !EtatPlace(c.EtatPlacement) ? c.DomainePotentiel : c.Domaine;
    return !semaines.EstVide() && !(semaines * siens).EstVide() && !(siens - semaines).EstVide();
}

// Creates a child of `parent` from `modele`; `nombre` and `semaines` are what is taken away, not
// what the child receives. The current course on entry is the source of the relations and
// authorisations, and on success the new child ends current.
bool CreerCoursFils(uint32_t parent, const TypeCours& modele, int32_t nombre, const TypeDomaineHebdomadaire& semaines,
                    const TypeDomaineHebdomadaire& secondes)
{
    TTableModele& t = TableCours();
    IServicesModele& s = ServicesModele();
    const uint32_t source = t.NumeroCourant();
    TypeCours k = modele;
    k.Identifiant = 0;
    k.GenreCours = 1;
    k.NombreSemaines -= nombre;
    k.Domaine = k.Domaine - semaines;
    // Only weeks that really left Domaine leave the potential set, so an unplaced mobile course
    // with an empty Domaine passes its whole potential on. Cumulable lessons keep theirs in full.
    if (k.PlaceVariable != 2)
        k.DomainePotentiel = k.DomainePotentiel - (modele.Domaine - k.Domaine);
    // State 3 is unplaced: a placed child left without a week cannot stay placed, and one in state
    // 0 whose potential weeks meet `secondes` goes back to it too.
    if ((EtatPlace(k.EtatPlacement) && k.Domaine.EstVide()) ||
        (k.EtatPlacement == 0 && !(k.DomainePotentiel * secondes).EstVide()))
        k.EtatPlacement = 3;
    k.Memo = 0;
    // The child gets its own memo record with the same text instead of the source's number. The
    // current memo is saved and restored around the creation.
    if (modele.Memo != 0 && TableMemos().Existe()) {
        EmpilerMemo();
        if (CreerMemo(TexteMemo(static_cast<uint32_t>(modele.Memo))))
            k.Memo = static_cast<int32_t>(TableMemos().NumeroCourant());
        DepilerMemo();
    }
    CoursCourant() = k;
    if (!XiInserer(t.Handle()) || XiStatut() != 1)
        return false;
    const uint32_t fils = t.NumeroCourant();
    s.MarquerArticleModifie(0, t.NumeroTable());
    static_cast<void>(DupliquerRelationsCours(source, fils, modele.DomainePotentiel, false));
    static_cast<void>(DupliquerAutorisations(31, source, fils));
    static_cast<void>(CreerRelationParenteCours(parent, fils));
    return t.AllerA(fils);
}

// Takes `nombre` lessons and `semaines` away from the current course, which stays current on
// success.
bool ReduireCoursCourant(int32_t nombre, const TypeDomaineHebdomadaire& semaines)
{
    using namespace fractionnementcours;
    TTableModele& t = TableCours();
    if (!CoursExiste())
        return false;
    const uint32_t numero = t.NumeroCourant();
    const D freres = CoursCourant().PlaceVariable != 2 ? DomaineDesCoursFreres() : D{};
    if (!t.AllerA(numero))
        return false;
    TypeCours& c = CoursCourant();
    // Weeks held by siblings stop being potential weeks here; for cumulable lessons `freres` is
    // empty and nothing is removed.
    c.DomainePotentiel = c.DomainePotentiel - freres;
    c.NombreSemaines -= nombre;
    c.Domaine = c.Domaine - semaines;
    if (c.Mobile == 0)
        c.DomainePotentiel = c.Domaine;
    const D garde = c.Mobile == 0 ? c.Domaine : D::Tout();
    if (XiModifier(t.Handle()))
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
    // Done for a fixed course only: with weeks cut to 4-6, a relation on 1-5 becomes 4-5 and one
    // on 1-3 is removed.
    if (c.Mobile == 0) {
        // Each relation is cut to the weeks kept; one left without a week
        // goes.
        TTableModele& r = TableRelationCours();
        ParcourirRelationsDuCours(numero, [&] {
            TypeRelationCours& rel = RelationCoursCourant();
            const D w = rel.SemainesRelation * garde;
            if (w.EstVide()) {
                static_cast<void>(RetirerRelationCours(false));
            } else if (w != rel.SemainesRelation) {
                rel.SemainesRelation = w;
                if (XiModifier(r.Handle()))
                    ServicesModele().MarquerArticleModifie(1, r.NumeroTable());
            }
            return false;
        });
    }
    return t.AllerA(numero);
}

namespace {
namespace fractionnementcours {

// The split done on the local tables: a simple course becomes a parent of
// two children (the weeks kept, then the weeks separated); a child leaves
// the weeks kept to a new sibling. The course carrying the separated weeks
// ends current.
bool FractionnerLocalement(const D& separees, int32_t compte, const D& secondes, TypeResultatFractionnement& resultat)
{
    TTableModele& t = TableCours();
    IServicesModele& s = ServicesModele();
    TGardeTraitementModele garde(CM_FRACTIONNER_COURS);
    const uint32_t numero = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    // Same choice of weeks as in FractionnementPossible, so the part kept is measured on the set
    // that was tested.
    const D siens = c.Mobile != 0 && !EtatPlace(c.EtatPlacement) ? c.DomainePotentiel : c.Domaine;
    const D gardees = siens - separees;
    if (c.GenreCours == 2) {
        TypeCours& p = CoursCourant();
        p.GenreCours = 0;
        if (XiModifier(t.Handle()))
            s.MarquerArticleModifie(1, t.NumeroTable());
        // Each call removes the other part: of 10 lessons with 3 separated, this child loses 3 and
        // keeps 7, and the next loses 7 and keeps 3.
        if (!CreerCoursFils(numero, c, compte, separees, secondes))
            return false;
        const uint32_t premier = t.NumeroCourant();
        // Back to the original first, since CreerCoursFils copies relations and authorisations
        // from the current course.
        if (!t.AllerA(numero) || !CreerCoursFils(numero, c, c.NombreSemaines - compte, gardees, secondes))
            return false;
        resultat.Cours = static_cast<int32_t>(t.NumeroCourant());
        resultat.Second = static_cast<int32_t>(premier);
    } else if (c.GenreCours == 1) {
        const uint32_t parent = CoursParentDuCoursCourant();
        // The sibling is made before this course is reduced, so that it copies relations still
        // covering all the weeks.
        if (parent == 0 || parent == numero || !CreerCoursFils(parent, c, compte, separees, secondes))
            return false;
        const uint32_t frere = t.NumeroCourant();
        if (!t.AllerA(numero) || !ReduireCoursCourant(c.NombreSemaines - compte, gardees))
            return false;
        resultat.Cours = static_cast<int32_t>(numero);
        resultat.Second = static_cast<int32_t>(frere);
    } else {
        return false;
    }
    s.SignalerModificationSession();
    return t.AllerA(static_cast<uint32_t>(resultat.Cours));
}

} // namespace fractionnementcours
} // namespace

bool FractionnerCours(const TypeDomaineHebdomadaire& semaines, int32_t nombre,
                      const TypeDomaineHebdomadaire& secondes, TypeResultatFractionnement& resultat)
{
    using namespace fractionnementcours;
    resultat = {};
    if (!CoursExiste())
        return false;
    const TypeCours c = CoursCourant();
    D separees = semaines * c.DomainePotentiel;
    const bool mobile = c.Mobile != 0;
    // A placed mobile course can only give up weeks it occupies, not merely possible ones.
    if (mobile && EtatPlace(c.EtatPlacement))
        separees = separees * c.Domaine;
    int32_t compte = TMethodesDomaine::NombreSemaines(separees);
    // An unplaced mobile course may separate fewer lessons than the weeks offered: with 5 weeks,
    // `nombre` 2 gives 2, while 0 or 8 gives 5.
    if (mobile && !EtatPlace(c.EtatPlacement) && nombre >= 1 && nombre <= compte)
        compte = nombre;
    if (separees.EstVide())
        return false;
    if (!FractionnementPossible(separees, compte)) {
        // In exclusive mode a refused split still reports the current course in `resultat`,
        // although the return value is false.
        if (EnModeExclusif() && !(semaines * c.DomainePotentiel).EstVide())
            resultat.Cours = static_cast<int32_t>(TableCours().NumeroCourant());
        return false;
    }
    // The answer: the course split off and the second one. Locally the
    // split runs under the codes of its own changes.
    std::vector<uint8_t> bloc(20, 0);
    // Block layout: separated weeks in bytes 0-6, the count from byte 8, `secondes` in bytes
    // 12-18; bytes 7 and 19 stay 0.
    for (int i = 0; i < 7; ++i) {
        bloc[static_cast<std::size_t>(i)] = separees.octets[i];
        bloc[static_cast<std::size_t>(12 + i)] = secondes.octets[i];
    }
    PoserI32(bloc.data() + 8, compte);
    TChangementModele requete = RequeteDuCours(CM_FRACTIONNER_COURS, bloc);
    requete.EmpilerPourRequeteSeule = true;
    requete.Reponse = TReponseChangement::Donnees;
    requete.TailleReponse = 8;
    requete.Recevoir = [&](std::span<const uint8_t> reponse) {
        // A reply of another size is ignored and leaves `resultat` at its cleared values.
        if (reponse.size() == 8) {
            resultat.Cours = LireI32(reponse.data());
            resultat.Second = LireI32(reponse.data() + 4);
        }
    };
    return ExecuterChangement(requete, [&] { return FractionnerLocalement(separees, compte, secondes, resultat); });
}
