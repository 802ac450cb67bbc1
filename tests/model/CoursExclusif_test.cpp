// The course changes made on the local tables in exclusive mode: a course
// type, subject or site over part of a course's weeks, deletions, period
// and presence changes, and a grouping's new component carried to its
// courses. Small hand-made bases on the 5 x 10 grid of
// ContraintesPlacement; nothing is ever sent to the server.
#include "ContraintesPlacement.h"

#include "model/placement/SupComposanteGroupe.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupTypologieCours.h"

#include <functional>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

// Fixture for course changes made on the local tables. The helpers write records straight into
// those tables and give back record numbers, and the tests then read the records again. The
// functions under test mostly act on the current course, and for some also on the current
// resource, so a test calls AllerA before each such call. Kinds seen in GenreCours: 0 is a parent,
// 1 a child, 2 a simple course.
class CoursExclusif : public ContraintesPlacement {
protected:
    void SetUp() override
    {
        ContraintesPlacement::SetUp();
        services_ = std::make_unique<TServicesFactices>(true);
    }
    void TearDown() override
    {
        // Checked after each test, so a change that sends a request fails here even when the
        // test's own expectations hold.
        EXPECT_TRUE(services_->Requetes.empty()) << "nothing goes to the server in exclusive mode";
        EXPECT_TRUE(services_->Pile.empty());
        // The services go before the base fixture is torn down, the reverse of the order in SetUp.
        services_.reset();
        // This is a global, so it is put back to 0 to keep a value left by one test out of the
        // next.
        PlacementInteractif = 0;
        ContraintesPlacement::TearDown();
    }

    // A course of `duree` places of `ressource` over `semaines` (its
    // potential weeks and its week count the same).
    static uint32_t CoursDe(uint32_t ressource, int32_t id, int32_t duree, const D& semaines, int32_t place = -1,
                            uint8_t etat = 2)
    {
        // Hides the base fixture's CoursDe: this one gives the course subject record 1 and limits
        // the relation to the course's own weeks instead of the whole year.
        const uint32_t c = UnCours(id, duree, semaines, place, etat, 1);
        Changer(c, [&](TypeCours& k) { k.NombreSemaines = TMethodesDomaine::NombreSemaines(semaines); });
        // Resource 0 makes a course without any relation, for a test that adds its own.
        if (ressource != 0)
            Relation(ressource, c, semaines);
        return c;
    }
    // A fixed parent of Durand with one child per week set.
    static uint32_t Famille(int32_t id, const std::vector<D>& enfants, int32_t place = 3)
    {
        // The parent holds the union of its children's weeks: children of weeks 1 to 4 and 5 to 10
        // give a parent of weeks 1 to 10.
        D tout;
        for (const D& d : enfants)
            tout = tout + d;
        const uint32_t p = CoursDe(Durand, id, 2, tout, place);
        // UnCours creates a simple course (kind 2), so the kinds are set afterwards, and before
        // the parent relation is created.
        Changer(p, [](TypeCours& k) { k.GenreCours = 0; });
        int32_t n = id;
        for (const D& d : enfants) {
            // Children take the identifiers after the parent's: Famille(10, ...) with two children
            // uses 10, 11 and 12. A test must leave that gap before its next course.
            const uint32_t f = CoursDe(Durand, ++n, 2, d, place);
            Changer(f, [](TypeCours& k) { k.GenreCours = 1; });
            EXPECT_TRUE(CreerRelationParenteCours(p, f));
        }
        return p;
    }
    // The weeks of `ressource` in course `cours` (empty without relation).
    static D Presence(uint32_t ressource, uint32_t cours)
    {
        D d;
        // Returning false lets the walk go on, so the weeks of several relations of the same
        // resource are joined. Two occurrences over the same weeks look like one here; Occurrences
        // tells them apart.
        ParcourirRelationsDuCours(cours, [&] {
            if (RelationCoursCourant().RessourceRelation == ressource)
                d = d + RelationCoursCourant().SemainesRelation;
            return false;
        });
        return d;
    }
    static int32_t Occurrences(uint32_t ressource, uint32_t cours)
    {
        return NombreOccurrencesRessourceDansCours(ressource, cours);
    }

    std::unique_ptr<TServicesFactices> services_;
};

} // namespace

TEST_F(CoursExclusif, ATypeSubjectOrSiteOverPartOfTheWeeksGoesToACourseSplitOffFirst)
{
    const uint32_t type = Inserer(SlotTypologieCours, 50, [](uint8_t*) {});
    Matiere(50, "MAT", 0); // record 1, the courses' subject
    const uint32_t matiere = Matiere(60, "PHY", 0);
    const uint32_t site = Inserer(SlotSite, 70, [](uint8_t*) {});
    // One row per kind of change. Each reader converts its field to uint32_t, so the same checks
    // serve the type, the subject and the site.
    struct Cas {
        const char* nom;
        std::function<bool(const D&)> changer;
        std::function<uint32_t(const TypeCours&)> lire;
        uint32_t valeur;
    } cas[] = {
        {"type", [&](const D& w) { return ModifierTypologieCours(type, w); },
         [](const TypeCours& c) { return static_cast<uint32_t>(c.TypologieCours); }, type},
        {"subject", [&](const D& w) { return ModifierMatiereCours(matiere, w); },
         [](const TypeCours& c) { return c.Matiere; }, matiere},
        {"site", [&](const D& w) { return ModifierSiteCours(site, w); },
         [](const TypeCours& c) { return static_cast<uint32_t>(c.Site); }, site},
    };
    // Raised by 10 before each course, so the identifiers run 110, 120, 130 and on without a
    // repeat from one row to the next.
    int32_t id = 100;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        // Weeks 1 to 4 of a course of weeks 1 to 10: a parent of two children.
        const uint32_t c = CoursDe(Durand, id += 10, 2, D::Intervalle(1, 10), 3);
        // The value before the change, which the child keeping the other weeks must still have.
        const uint32_t avant = k.lire(Lire(c));
        ASSERT_TRUE(TableCours().AllerA(c));
        // Weeks 1 to 4 out of 1 to 10: the course keeps its record number but becomes the parent.
        // The first child keeps weeks 5 to 10 with the old value, the second takes weeks 1 to 4
        // with the new one.
        ASSERT_TRUE(k.changer(D::Intervalle(1, 4)));
        ASSERT_EQ(Lire(c).GenreCours, 0);
        const std::vector<uint32_t> fils = Fils(c);
        ASSERT_EQ(fils.size(), 2u);
        EXPECT_EQ(Lire(fils[0]).Domaine, D::Intervalle(5, 10));
        EXPECT_EQ(k.lire(Lire(fils[0])), avant);
        EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(1, 4));
        EXPECT_EQ(k.lire(Lire(fils[1])), k.valeur);
        EXPECT_EQ(Presence(Durand, fils[1]), D::Intervalle(1, 4)) << "the relations follow the split";
        // Only the bit of value 2 is looked at; the other option bits are free to differ.
        EXPECT_EQ(Lire(fils[0]).OptionsCours & 2, 2) << "the children now differ";

        // Every week: the course changes as a whole, no split.
        const uint32_t entier = CoursDe(Durand, id += 10, 2, D::Intervalle(1, 10), 5);
        ASSERT_TRUE(TableCours().AllerA(entier));
        // The weeks asked for may go beyond the course. Weeks 1 to 52 cover all of 1 to 10, so
        // nothing is left over to split off and the kind stays 2.
        ASSERT_TRUE(k.changer(D::Intervalle(1, 52)));
        EXPECT_EQ(Lire(entier).GenreCours, 2);
        EXPECT_EQ(k.lire(Lire(entier)), k.valeur);

        // Weeks the course does not hold: nothing changes.
        const uint32_t ailleurs = CoursDe(Durand, id += 10, 2, D::Intervalle(1, 10), 7);
        ASSERT_TRUE(TableCours().AllerA(ailleurs));
        EXPECT_FALSE(k.changer(D::Intervalle(20, 30)));
        // The earlier value can be compared with this other course because CoursDe gives every
        // course of the loop the same starting values.
        EXPECT_EQ(k.lire(Lire(ailleurs)), avant);
        EXPECT_EQ(Lire(ailleurs).GenreCours, 2);
    }
}

TEST_F(CoursExclusif, AParentWhoseChildrenDifferKeepsTheirTypeAndAnUnchangedTypeIsDone)
{
    const uint32_t type = Inserer(SlotTypologieCours, 50, [](uint8_t*) {});
    const uint32_t p = Famille(10, {D::Intervalle(1, 4), D::Intervalle(5, 10)});
    // With option 4 on the parent, the change is reported as done, yet the children keep their own
    // types.
    Changer(p, [](TypeCours& k) { k.OptionsCours = 4; });
    // The count is compared after the call to show that no course was split off or added.
    const std::size_t nombre = TableCours().Nombre();
    ASSERT_TRUE(TableCours().AllerA(p));
    EXPECT_TRUE(ModifierTypologieCours(type, D::Intervalle(1, 52)));
    for (uint32_t f : Fils(p))
        EXPECT_NE(Lire(f).TypologieCours, static_cast<int32_t>(type));
    EXPECT_EQ(TableCours().Nombre(), nombre);

    const uint32_t c = CoursDe(Durand, 20, 2, D::Intervalle(1, 10), 3);
    ASSERT_TRUE(TableCours().AllerA(c));
    // Weeks 1 to 4 alone would normally cause a split, but the type asked for is the one the
    // course already has, so the call succeeds without one.
    EXPECT_TRUE(ModifierTypologieCours(static_cast<uint32_t>(Lire(c).TypologieCours), D::Intervalle(1, 4)));
    EXPECT_EQ(Lire(c).GenreCours, 2) << "no split for a value it has";
}

TEST_F(CoursExclusif, TheSiteOfASetChangesTheCoursesThatNeedIt)
{
    const uint32_t site = Inserer(SlotSite, 70, [](uint8_t*) {});
    const uint32_t a = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    const uint32_t b = CoursDe(Durand, 20, 2, D::Intervalle(1, 10), 5);
    const uint32_t ailleurs = CoursDe(Durand, 30, 2, D::Intervalle(20, 30), 7);
    // This course already has the site, so it has nothing to change.
    Changer(b, [&](TypeCours& k) { k.Site = static_cast<int32_t>(site); });
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // 999 is the number of no course: a set may hold numbers whose record is gone.
    for (uint32_t k : {a, b, ailleurs, 999u})
        EnsembleAjouter(k, e);
    int32_t n = 0;
    // The set is both input and output. Of the four numbers only the first course stays in it: the
    // second has the site already, the third has no week in 1 to 10, and 999 does not exist.
    ASSERT_TRUE(ModifierSiteEnsembleCours(e, n, site, D::Intervalle(1, 10)));
    EXPECT_EQ(n, 1);
    ASSERT_EQ(e.Nombre, 1);
    // Sets are indexed from 1, so this is the first element.
    EXPECT_EQ(e[1], a);
    EXPECT_EQ(Lire(a).Site, static_cast<int32_t>(site));
    EXPECT_EQ(Lire(ailleurs).Site, 0) << "its weeks are not among those asked";
    EnsembleVider(e);
}

TEST_F(CoursExclusif, ASubjectChangeLeavesTheLockedWeeks)
{
    Matiere(50, "MAT", 0);
    const uint32_t matiere = Matiere(60, "PHY", 0);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    // The locked weeks belong to the shared base parameters, not to the course, which is why the
    // end of the test empties them again.
    ParametresBase().DomaineVerrouillage = D::Intervalle(1, 4);
    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_FALSE(ModifierMatiereCours(matiere, D::Intervalle(1, 4))) << "only locked weeks";
    EXPECT_EQ(Lire(c).Matiere, 1u);
    ASSERT_TRUE(TableCours().AllerA(c));
    // Weeks 1 to 6 without the locked 1 to 4 leave 5 and 6, and only these go to the split-off
    // child with the new subject.
    ASSERT_TRUE(ModifierMatiereCours(matiere, D::Intervalle(1, 6)));
    const std::vector<uint32_t> fils = Fils(c);
    ASSERT_EQ(fils.size(), 2u);
    EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(5, 6));
    EXPECT_EQ(Lire(fils[1]).Matiere, matiere);
    ParametresBase().DomaineVerrouillage = D{};
}

TEST_F(CoursExclusif, DeletionsCountTheCoursesLeftUntouched)
{
    // The protected states are a bit mask in which bit k guards placement state k: 34 is 2 + 32,
    // states 1 and 5, while 2 guards state 1 alone and lets a course in state 5 be deleted. Every
    // row expects a result of 0, also where the course is kept, so its survival is checked
    // separately.
    struct Cas {
        const char* nom;
        D semaines;
        bool entier;
        uint8_t proteges;
        uint8_t etat;
        int32_t reste;
        bool vivant;
        D domaine; // of the course left
    } cas[] = {
        {"whole course", D::Intervalle(1, 2), true, 0, 2, 0, false, {}},
        {"every week", D::Intervalle(1, 52), false, 0, 2, 0, false, {}},
        {"some weeks", D::Intervalle(3, 4), false, 0, 2, 0, true, D::Intervalle(1, 2) + D::Intervalle(5, 10)},
        {"protected state 5", D::Intervalle(1, 52), false, 34, 5, 0, true, D::Intervalle(1, 10)},
        {"protected state 5, whole", D::Intervalle(1, 52), true, 34, 5, 0, true, D::Intervalle(1, 10)},
        {"state 5 not protected", D::Intervalle(1, 52), true, 2, 5, 0, false, {}},
    };
    int32_t id = 100;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const uint32_t c = CoursDe(Durand, id += 10, 2, D::Intervalle(1, 10), 3, k.etat);
        ASSERT_TRUE(TableCours().AllerA(c));
        // With the whole-course flag the weeks no longer limit the deletion: the first row asks
        // for weeks 1 and 2 only, and the course of weeks 1 to 10 disappears.
        EXPECT_EQ(SupprimerCoursCourant(k.semaines, k.entier, k.proteges, false), k.reste);
        ASSERT_EQ(Vivant(c), k.vivant);
        if (k.vivant) {
            // In the partial row, weeks 1 to 10 without 3 and 4 leave 1 to 2 and 5 to 10. The same
            // record is kept and no child is made for the gap.
            EXPECT_EQ(Lire(c).Domaine, k.domaine);
            EXPECT_EQ(Lire(c).EtatPlacement, k.etat) << "still at its place";
            EXPECT_EQ(Lire(c).Place, 3);
            EXPECT_EQ(Presence(Durand, c), k.domaine) << "the relation follows the weeks";
        } else {
            EXPECT_EQ(Occurrences(Durand, c), 0) << "its relations go with it";
        }
    }
}

TEST_F(CoursExclusif, DeletingAChildRebuildsItsParentAndASetCountsWhatStays)
{
    const uint32_t p = Famille(10, {D::Intervalle(1, 4), D::Intervalle(5, 10)});
    // The children are listed before the deletion, because afterwards the parent is a simple
    // course.
    std::vector<uint32_t> fils = Fils(p);
    ASSERT_EQ(fils.size(), 2u);
    ASSERT_TRUE(TableCours().AllerA(fils[0]));
    EXPECT_EQ(SupprimerCoursCourant(D::Intervalle(1, 4), false, 0, false), 0);
    EXPECT_FALSE(Vivant(fils[0]));
    // The last child folds back into its parent, a simple course again.
    EXPECT_EQ(Lire(p).GenreCours, 2);
    EXPECT_EQ(Lire(p).Domaine, D::Intervalle(5, 10));

    // A set: a course gone counts 1, a deleted one 0.
    const uint32_t a = CoursDe(Durand, 30, 2, D::Intervalle(1, 10), 5);
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    EnsembleAjouter(a, e);
    EnsembleAjouter(999, e);
    // Starts at -1 so that the expected count can only come from the call.
    int32_t n = -1;
    EXPECT_TRUE(SupprimerEnsembleCours(e, n, D::Intervalle(1, 52), true, 0));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(Vivant(a));
    // Without the right every course counts 1.
    const uint32_t b = CoursDe(Durand, 40, 2, D::Intervalle(1, 10), 7);
    EnsembleVider(e);
    EnsembleAjouter(b, e);
    // The former parent serves here as a second simple course, which makes the expected count 2.
    EnsembleAjouter(p, e);
    // With no connected user the right to delete is missing. The call still returns true, so only
    // the count tells that nothing was deleted. The supervisor is put back before the checks.
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    EXPECT_TRUE(SupprimerEnsembleCours(e, n, D::Intervalle(1, 52), true, 0));
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(Vivant(b));
    EnsembleVider(e);
}

TEST_F(CoursExclusif, APeriodChangeChangesOnlyWhatReallyChanges)
{
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    {
        // No weeks are added or removed, so the call succeeds and no operation code is pushed.
        TModificationDomaine m;
        EnsembleAjouter(c, m.Cours);
        EXPECT_TRUE(AppliquerModificationDomaine(m)) << "nothing to do";
        EXPECT_TRUE(services_->CodesEmpiles.empty());
    }
    {
        // Weeks it holds added, weeks it lacks removed: refused for it.
        TModificationDomaine m;
        m.SemainesAjoutees = D::Intervalle(1, 2);
        m.SemainesRetirees = D::Intervalle(20, 21);
        EnsembleAjouter(c, m.Cours);
        // Neither half of the request would alter the course: it already has weeks 1 and 2 and
        // lacks 20 and 21. Its number moves from the set to change into the set of refusals, and
        // the call returns false.
        EXPECT_FALSE(AppliquerModificationDomaine(m));
        EXPECT_EQ(m.Cours.Nombre, 0);
        ASSERT_EQ(m.Refuses.Nombre, 1);
        EXPECT_EQ(m.Refuses[1], c);
        EXPECT_EQ(Lire(c).Domaine, D::Intervalle(1, 10));
    }
    // Result codes: 0 accepts the change, 1 means it would alter nothing, 3 that it would leave no
    // week at all. Removing weeks 1 to 10 gives 3 alone, but 0 when weeks 20 to 22 are added at
    // the same time. Code 2, a protected state, is tested after the loop.
    struct Cas {
        const char* nom;
        D retirees;
        D ajoutees;
        int32_t code;
    } cas[] = {
        {"the whole Domaine", D::Intervalle(1, 10), {}, 3},
        {"the whole Domaine for others", D::Intervalle(1, 10), D::Intervalle(20, 22), 0},
        {"nothing that changes", D::Intervalle(30, 31), D::Intervalle(2, 3), 1},
        {"some weeks", D::Intervalle(1, 2), {}, 0},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        TModificationDomaine m;
        m.SemainesRetirees = k.retirees;
        m.SemainesAjoutees = k.ajoutees;
        ASSERT_TRUE(TableCours().AllerA(c));
        // The second argument is the keep flag: when false, the weeks in the request stay as they
        // were asked.
        EXPECT_EQ(TesterModificationDomaine(m, false), k.code);
        EXPECT_EQ(Lire(c).Domaine, D::Intervalle(1, 10)) << "the test changes nothing";
        EXPECT_EQ(m.SemainesRetirees, k.retirees) << "nor the record without the keep flag";
    }
    // A course in a protected state is refused (2).
    Changer(c, [](TypeCours& k) { k.EtatPlacement = 1; });
    TModificationDomaine m;
    m.SemainesRetirees = D::Intervalle(1, 2);
    // The same kind of mask as for deletions: value 2 is bit 1, which guards state 1.
    m.EtatsProteges = 2;
    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_EQ(TesterModificationDomaine(m, false), 2);
}

TEST_F(CoursExclusif, WeeksAddedToAPlacedCourseComeBackAtItsPlaceWhereFree)
{
    // Durand teaches at rank 3 in weeks 1 to 10; another course of his holds
    // the same place in week 12.
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    // CoursDe limits the potential weeks to the course's own, so they are widened here to take in
    // the weeks about to be added.
    Changer(c, [](TypeCours& k) {
        k.DomainePotentiel = D::Intervalle(1, 52);
        k.NombreSemaines = 52;
    });
    // The two courses start at different places but still collide: the first lasts two places, 3
    // and 4, and this one sits on place 4.
    CoursDe(Durand, 20, 1, Semaines({12}), 4);
    TModificationDomaine m;
    m.SemainesAjoutees = D::Intervalle(11, 13);
    EnsembleAjouter(c, m.Cours);
    ASSERT_TRUE(AppliquerModificationDomaine(m));
    // Week 12 is taken at that place: it stays in a course of its own,
    // unplaced.
    const std::vector<uint32_t> fils = Fils(c);
    ASSERT_EQ(fils.size(), 2u);
    // The order of the two children is not relied upon; the one in state 2 is taken as the placed
    // one.
    const TypeCours place = Lire(fils[0]).EtatPlacement == 2 ? Lire(fils[0]) : Lire(fils[1]);
    const TypeCours reste = Lire(fils[0]).EtatPlacement == 2 ? Lire(fils[1]) : Lire(fils[0]);
    EXPECT_EQ(place.Place, 3);
    EXPECT_EQ(place.EtatPlacement, 2);
    // Of the added weeks 11 to 13, weeks 11 and 13 are free and join the original 1 to 10.
    EXPECT_EQ(place.Domaine, D::Intervalle(1, 11) + Semaines({13}));
    EXPECT_EQ(reste.Domaine, Semaines({12}));
    EXPECT_FALSE(EtatPlace(reste.EtatPlacement));
    // The parent covers both children, the unplaced week 12 included.
    EXPECT_EQ(Lire(c).Domaine, D::Intervalle(1, 13));

    // Every new week free: the course stays whole at its place.
    const uint32_t libre = CoursDe(Durand, 30, 1, D::Intervalle(1, 10), 7);
    Changer(libre, [](TypeCours& k) {
        k.DomainePotentiel = D::Intervalle(1, 52);
        k.NombreSemaines = 52;
    });
    TModificationDomaine n;
    n.SemainesAjoutees = Semaines({11});
    EnsembleAjouter(libre, n.Cours);
    ASSERT_TRUE(AppliquerModificationDomaine(n));
    EXPECT_EQ(Lire(libre).GenreCours, 2);
    EXPECT_EQ(Lire(libre).Place, 7);
    EXPECT_EQ(Lire(libre).EtatPlacement, 2);
    EXPECT_EQ(Lire(libre).Domaine, D::Intervalle(1, 11));
    EXPECT_EQ(Presence(Durand, libre), D::Intervalle(1, 11));
}

TEST_F(CoursExclusif, RemovingAllTheWeeksOfAChildLowersItsCountInstead)
{
    const uint32_t p = Famille(10, {D::Intervalle(1, 4), D::Intervalle(5, 10)});
    const std::vector<uint32_t> fils = Fils(p);
    // The grid has 10 places a day, so place 13 is the same rank as place 3, one day later.
    Changer(fils[1], [](TypeCours& k) { k.Place = 13; }); // the children differ
    TModificationDomaine m;
    // These are all the weeks of the first child and none of the second. The first keeps its
    // Domaine while its week count drops from 4 to 0, so the two fields no longer agree by design
    // of this case.
    m.SemainesRetirees = D::Intervalle(1, 4);
    EnsembleAjouter(p, m.Cours);
    ASSERT_TRUE(AppliquerModificationDomaine(m));
    EXPECT_EQ(Lire(fils[0]).Domaine, D::Intervalle(1, 4));
    EXPECT_EQ(Lire(fils[0]).NombreSemaines, 0);
    EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(5, 10));
}

TEST_F(CoursExclusif, APresenceChangeAddsAndRemovesTheWeeksOfAResource)
{
    // A course of Durand in weeks 1 to 10 at rank 3; S101 is taken at rank 3
    // in week 5 by another course.
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    // One place long at place 4, it overlaps the second place of the two-place course starting at
    // 3.
    const uint32_t autre = CoursDe(S101, 20, 1, Semaines({5}), 4);
    (void)autre;
    ASSERT_TRUE(TableCours().AllerA(c));
    // With false as last argument the addition is all or nothing: one busy week refuses it and no
    // relation is created. With true, the resource joins in the free weeks only.
    EXPECT_FALSE(AjouterRessourceAuCoursCourant(S101, D::Intervalle(1, 52), false)) << "week 5 is not free";
    EXPECT_EQ(Occurrences(S101, c), 0);
    ASSERT_TRUE(TableCours().AllerA(c));
    ASSERT_TRUE(AjouterRessourceAuCoursCourant(S101, D::Intervalle(1, 52), true));
    // Weeks 1 to 52 are first cut to the course's 1 to 10, then lose week 5, which leaves nine
    // weeks.
    EXPECT_EQ(Presence(S101, c), D::Intervalle(1, 10) - Semaines({5})) << "cut to its weeks, where free";

    // Removing the last weeks of a relation removes it; not the course's
    // last resource.
    ASSERT_TRUE(TableRessource().AllerA(S101));
    // ModifierPresenceRessource takes neither a resource nor a course: it works on the current
    // record of both tables, so both must be positioned first.
    ASSERT_TRUE(TableCours().AllerA(c));
    TModificationPresence p;
    p.SemainesPresenceRetirees = D::Intervalle(1, 52);
    EXPECT_TRUE(ModifierPresenceRessource(p));
    EXPECT_EQ(p.NombreCoursModifies, 1);
    EXPECT_EQ(Occurrences(S101, c), 0);
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    ASSERT_TRUE(TableCours().AllerA(c));
    TModificationPresence q;
    q.SemainesPresenceRetirees = D::Intervalle(1, 52);
    EXPECT_FALSE(ModifierPresenceRessource(q)) << "Durand is its last resource";
    EXPECT_EQ(Presence(Durand, c), D::Intervalle(1, 10));
    // The last resource is kept by default; setting this field to 1 lifts that rule, and the same
    // removal then goes through.
    q.SansProtectionDerniereRessource = 1;
    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_TRUE(ModifierPresenceRessource(q));
    EXPECT_EQ(Occurrences(Durand, c), 0);
}

TEST_F(CoursExclusif, ARoomInARoomGroupIsFreeOnlyWhereTheGroupIsToo)
{
    // S101 is one of the three rooms of Salles. A course of Durand in weeks
    // 1 to 10 at ranks 3 and 4; the group is closed at rank 4 in week 2,
    // its three rooms are taken at rank 4 in week 5 and one of them at rank
    // 3 in week 7.
    Contient(Salles, S101);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    TableIndisponibilite().Initialiser();
    TypeIndisponibilite& i = IndisponibiliteCourant();
    i.Genre = GenreIndisponibilite;
    i.Ressource = Salles;
    // First and last place are both included, so this closes place 4 alone, the second place of
    // the course.
    i.PremierePlace = 4;
    i.DernierePlace = 4;
    i.Semaines = Semaines({2});
    ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
    // Three courses in the same week use up the group's three rooms, so week 5 has none left for
    // S101 although S101 itself is not named in them.
    for (int32_t id : {20, 21, 22})
        CoursDe(Salles, id, 1, Semaines({5}), 4);
    // Only one of the three rooms is taken in week 7, so that week stays available.
    CoursDe(Salles, 30, 1, Semaines({7}), 3);

    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_FALSE(AjouterRessourceAuCoursCourant(S101, D::Intervalle(1, 52), false)) << "weeks 2 and 5 are not free";
    EXPECT_EQ(Occurrences(S101, c), 0);
    ASSERT_TRUE(TableCours().AllerA(c));
    ASSERT_TRUE(AjouterRessourceAuCoursCourant(S101, D::Intervalle(1, 52), true));
    // Week 2 is lost to the closure and week 5 to the full group; week 7 remains among the eight
    // weeks kept.
    EXPECT_EQ(Presence(S101, c), D::Intervalle(1, 10) - Semaines({2, 5}));
}

TEST_F(CoursExclusif, ARoomGroupGetsAnOccurrencePerRoomUpToItsCount)
{
    // Salles stands for 3 rooms.
    const uint32_t c = CoursDe(0, 10, 2, D::Intervalle(1, 10));
    Relation(Durand, c, D::Intervalle(1, 10));
    // Four tries for a group of three rooms: the last one must add nothing. The result of each
    // call is dropped because only the final number of occurrences matters.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(TableCours().AllerA(c));
        static_cast<void>(AjouterRessourceAuCoursCourant(Salles, D::Intervalle(1, 52), true));
        // Each occurrence already holds every week: a new one each time.
    }
    EXPECT_EQ(Occurrences(Salles, c), 3);
}

TEST_F(CoursExclusif, ANewComponentOfAGroupingJoinsItsCourses)
{
    // The grouping's courses: a simple one, a protected one, and a parent
    // with one child.
    const uint32_t simple = CoursDe(Groupement, 10, 2, D::Intervalle(1, 10));
    const uint32_t protege = CoursDe(Groupement, 20, 2, D::Intervalle(1, 10));
    Changer(protege, [](TypeCours& k) {
        k.Protege = 1;
        k.Proprietaire.Affecter("AUT");
    });
    // The parent is itself related to the grouping over weeks 1 to 10, so the later check shows it
    // is passed over as a parent and not for want of a relation.
    const uint32_t p = CoursDe(Groupement, 30, 2, D::Intervalle(1, 10));
    Changer(p, [](TypeCours& k) { k.GenreCours = 0; });
    const uint32_t f = CoursDe(Groupement, 31, 2, D::Intervalle(1, 4));
    const uint32_t g = CoursDe(Groupement, 32, 2, D::Intervalle(5, 10), 13);
    for (uint32_t k : {f, g}) {
        Changer(k, [](TypeCours& x) { x.GenreCours = 1; });
        ASSERT_TRUE(CreerRelationParenteCours(p, k));
    }

    // The supervisor may change a protected course; another user may not.
    TypeUtilisateur u;
    // This user's code differs from AUT, the owner of the protected course, so the protection
    // applies to them.
    u.Numero = 2;
    u.Code = "AUT2";
    u.Nom = "Autre";
    ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
    BaseUtilisateurs().CodeUtilisateurConnecte = "AUT2";
    ASSERT_TRUE(TableCours().AllerA(protege));
    EXPECT_TRUE(CoursCourantProtege());
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;

    ASSERT_TRUE(TableCours().AllerA(simple));
    // One call creates the relation between the two resources, then adds the component to the
    // grouping's courses. Each child receives it over its own weeks: 1 to 4 for one, 5 to 10 for
    // the other.
    ASSERT_TRUE(AjouterComposanteAuGroupe(Premiere, Groupement));
    EXPECT_EQ(TableCours().NumeroCourant(), simple) << "the course position is kept";
    EXPECT_TRUE(RelationRessourceExiste(Groupement, Premiere));
    EXPECT_EQ(Presence(Premiere, simple), D::Intervalle(1, 10));
    EXPECT_EQ(Presence(Premiere, f), D::Intervalle(1, 4));
    EXPECT_EQ(Presence(Premiere, g), D::Intervalle(5, 10));
    EXPECT_EQ(Occurrences(Premiere, p), 0) << "a parent is left to its children";
    EXPECT_EQ(Presence(Premiere, protege), D::Intervalle(1, 10));
    // Added by the other user, the protected course keeps its resources.
    BaseUtilisateurs().CodeUtilisateurConnecte = "AUT2";
    // The call succeeds even though the protected course is passed over; the other courses still
    // receive the new component.
    EXPECT_TRUE(AjouterComposanteAuGroupe(Terminale, Groupement));
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    EXPECT_EQ(Occurrences(Terminale, protege), 0);
    EXPECT_EQ(Presence(Terminale, simple), D::Intervalle(1, 10));
    EXPECT_GT(services_->Session, 0);
}
