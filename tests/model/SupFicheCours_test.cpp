// The course sheet's computations: the week summary of a course, the weeks
// its children share, a resource's occupation words, the display order of
// the week-domain items and a subject's duration texts.
#include "model/placement/SupFicheCours.h"

#include "RelationsTest.h"

#include "localisation/Traduction.h"
#include "model/placement/SupDispo.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using D = TypeDomaineHebdomadaire;

// Defaults describe a simple placed course: genre 0 is a parent, 1 a child and 2 a simple course,
// and etat 3 stands for unplaced. Tests name only the fields that differ, and designated
// initialisers must keep this declaration order.
struct CoursEssai {
    uint8_t genre = 2, etat = 1;
    D domaine{}, potentiel{};
    int32_t semaines = 0;
    // placeVariable holds three values: 0 for a fixed place, 1 for a variable one and 2 for
    // cumulable lessons, which lifts the upper bound on weeks to 999.
    uint8_t mobile = 0, placeVariable = 0;
    int32_t place = 0, duree = 2;
};

// Weeks 1 and 2 are locked before each test of this fixture, which is why many expected week sets
// start at week 3 although the course itself starts at week 1.
class FicheCours : public RelationsTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the locked weeks are written over whatever it leaves in
        // the parameters.
        RelationsTest::SetUp();
        ParametresBase().DomaineVerrouillage = D::Intervalle(1, 2);
    }
    // A course of identifier 102 x its record number; its record number.
    static uint32_t UnCours(const CoursEssai& k) { return CoursDecrit(k); }
    static void Relation(uint32_t ressource, uint32_t cours, const D& semaines)
    {
        RelationCours(ressource, cours, semaines);
    }
    // Fills the current-record buffer, then inserts it. Both places are inclusive: 0 and 1 make
    // two places unavailable. A failed ASSERT in this void helper leaves the helper only, and the
    // calling test goes on.
    static void Indisponible(uint32_t ressource, uint8_t genre, int32_t premiere, int32_t derniere, const D& semaines)
    {
        TypeIndisponibilite& i = IndisponibiliteCourant();
        // The buffer is shared between calls, so it is cleared to keep fields of the previous
        // insertion out of the new record.
        i = {};
        i.Genre = genre;
        i.Ressource = ressource;
        i.PremierePlace = premiere;
        i.DernierePlace = derniere;
        i.Semaines = semaines;
        ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
    }
    // The summary is computed for the current course, hence the move first. The course stays
    // current afterwards. EXPECT is used because ASSERT cannot return from a function that gives
    // back a value.
    static TypeResumeSemainesCours Resume(uint32_t cours, uint8_t mode = 0)
    {
        EXPECT_TRUE(TableCours().AllerA(cours));
        TypeResumeSemainesCours r;
        ResumeSemainesCours(r, mode);
        return r;
    }
};

const D Annee = D::Tout();

// Union of two week sets: Plus(3..4, 9..52) is a set with a hole at weeks 5 to 8.
D Plus(D a, const D& b)
{
    return a + b;
}

} // namespace

TEST_F(FicheCours, WeekSummaryOfASimpleCourse)
{
    const D dix = D::Intervalle(3, 10), vingt = D::Intervalle(1, 20), placees = D::Intervalle(5, 8);
    // A fixed course, so it is not counted among the mobile or counted courses, NombreSemaines
    // stays at -1 and the potential set is left empty.
    const TypeResumeSemainesCours fixe = Resume(UnCours({.domaine = dix, .potentiel = dix, .semaines = 8}));
    EXPECT_EQ(fixe.NombreCoursMobiles, 0);
    EXPECT_EQ(fixe.NombreCoursDansDomaine, 1);
    EXPECT_EQ(fixe.NombreCoursComptes, 0);
    EXPECT_EQ(fixe.SemainesAffichees, 1) << "a simple course has no parent";
    EXPECT_EQ(fixe.NombreSemaines, -1);
    // The year less the locked weeks 1 and 2. The course's own weeks 3..10 stay in the set, unlike
    // those of the mobile course below.
    EXPECT_EQ(fixe.PotentielAjoutable, D::Intervalle(3, 52));
    EXPECT_EQ(fixe.Domaine, dix);
    EXPECT_EQ(fixe.DomaineAjoutable, D::Intervalle(3, 52));
    EXPECT_EQ(fixe.PotentielHorsVerrouillage, dix);
    EXPECT_TRUE(fixe.DomainePotentiel.EstVide());

    const uint32_t mobile = UnCours({.domaine = placees, .potentiel = vingt, .semaines = 4, .mobile = 1});
    const TypeResumeSemainesCours m = Resume(mobile);
    EXPECT_EQ(m.NombreCoursMobiles, 1);
    EXPECT_EQ(m.NombreCoursComptes, 1);
    EXPECT_EQ(m.DomainePotentiel, vingt);
    EXPECT_EQ(m.SemainesAffichees, 4);
    // For a mobile course the weeks already placed are taken out too: 3..52 less 5..8 leaves 3..4
    // and 9..52.
    EXPECT_EQ(m.PotentielAjoutable, Plus(D::Intervalle(3, 4), D::Intervalle(9, 52)));
    // The weeks that may be placed come from the potential, here 1..20, less the locked weeks 1
    // and 2.
    EXPECT_EQ(m.DomaineAjoutable, D::Intervalle(3, 20));
    EXPECT_EQ(m.NombreSemaines, 4);
    EXPECT_EQ(m.MinimumSemaines, 4) << "its placed weeks";
    EXPECT_EQ(m.MaximumSemaines, 20) << "its potential weeks";
    EXPECT_EQ(m.PotentielHorsVerrouillage, D::Intervalle(3, 20));

    // Display mode 2: counters, copies and week counts only.
    const TypeResumeSemainesCours m2 = Resume(mobile, 2);
    // The same course as above, so each value can be set against mode 0: the sets derived from the
    // locked weeks and the displayed count are left at their empty or zero state.
    EXPECT_EQ(m2.NombreCoursMobiles, 1);
    EXPECT_EQ(m2.NombreCoursDansDomaine, 1);
    EXPECT_EQ(m2.DomainePotentiel, vingt);
    EXPECT_EQ(m2.Domaine, placees);
    EXPECT_EQ(m2.NombreSemaines, 4);
    EXPECT_EQ(m2.MinimumSemaines, 4);
    EXPECT_EQ(m2.MaximumSemaines, 20);
    EXPECT_EQ(m2.SemainesAffichees, 0);
    EXPECT_TRUE(m2.PotentielAjoutable.EstVide());
    EXPECT_TRUE(m2.DomaineAjoutable.EstVide());
    EXPECT_TRUE(m2.PotentielHorsVerrouillage.EstVide());

    // Six lessons over four placed weeks tell the two counts apart: the displayed figure follows
    // the weeks 5..8, so it is 4 and not 6. The maximum is the fixed ceiling 999 instead of the 20
    // potential weeks.
    const TypeResumeSemainesCours cumulable =
        Resume(UnCours({.domaine = placees, .potentiel = vingt, .semaines = 6, .mobile = 1, .placeVariable = 2}));
    EXPECT_EQ(cumulable.SemainesAffichees, 4) << "the weeks of Domaine";
    EXPECT_EQ(cumulable.MaximumSemaines, 999);

    // Without a placed week the course is not counted in the domain, the minimum falls back to 1
    // instead of 0, and there is no week set to add to even though the potential is 1..20.
    const TypeResumeSemainesCours libre =
        Resume(UnCours({.etat = 3, .potentiel = vingt, .semaines = 4, .mobile = 1}));
    EXPECT_EQ(libre.NombreCoursDansDomaine, 0);
    EXPECT_EQ(libre.MinimumSemaines, 1);
    EXPECT_TRUE(libre.DomaineAjoutable.EstVide());
}

TEST_F(FicheCours, WeekSummaryOfAParentAndItsChildren)
{
    // A fixed parent over weeks 1..20 with children over 1..10 and 11..20.
    const D vingt = D::Intervalle(1, 20);
    const uint32_t parent = UnCours({.genre = 0, .domaine = vingt, .potentiel = vingt, .semaines = 20,
                                     .placeVariable = 1});
    const uint32_t a = UnCours({.genre = 1, .domaine = D::Intervalle(1, 10), .potentiel = D::Intervalle(1, 10),
                                .semaines = 10, .placeVariable = 1});
    // The link must exist before the summaries are asked for: both the parent's figures and the
    // child's are drawn from the whole family.
    Lier(parent, a);
    Lier(parent, UnCours({.genre = 1, .etat = 3, .domaine = D::Intervalle(11, 20),
                          .potentiel = D::Intervalle(11, 20), .semaines = 10, .placeVariable = 1}));
    const TypeResumeSemainesCours p = Resume(parent);
    // The second child is unplaced (etat 3) and still counts, so what decides here is that it has
    // weeks in its domain, not its state.
    EXPECT_EQ(p.NombreCoursDansDomaine, 2);
    EXPECT_EQ(p.SemainesAffichees, 20) << "a parent is its own parent";
    EXPECT_EQ(p.PotentielAjoutable, D::Intervalle(21, 52));
    EXPECT_TRUE(p.DomaineAjoutable.EstVide());
    // The children's weeks 1..10 and 11..20 have no week in common, so all twenty weeks are
    // reported as not shared.
    EXPECT_EQ(p.DomaineNonCommun, vingt);
    EXPECT_EQ(p.PotentielHorsVerrouillage, D::Intervalle(3, 20));
    const TypeResumeSemainesCours f = Resume(a);
    EXPECT_EQ(f.SemainesAffichees, 20);
    EXPECT_EQ(f.PotentielAjoutable, D::Intervalle(21, 52));
    // Seen from the first child, weeks 11..20 belong to its sibling and weeks 1 and 2 are locked.
    // What remains is its own 3..10 and the weeks 21..52 that the family does not use.
    EXPECT_EQ(f.DomaineAjoutable, Plus(D::Intervalle(3, 10), D::Intervalle(21, 52)));

    // A mobile parent of 12 lessons over weeks 1..30, children of 6.
    const D trente = D::Intervalle(1, 30);
    // Weeks 7..10 are left free between the two children, so the sets expected below can show a
    // gap being offered to a child.
    const D places = Plus(D::Intervalle(1, 6), D::Intervalle(11, 16));
    const uint32_t mobile = UnCours({.genre = 0, .domaine = places, .potentiel = trente, .semaines = 12,
                                     .mobile = 1, .placeVariable = 1});
    const uint32_t m1 = UnCours({.genre = 1, .domaine = D::Intervalle(1, 6), .potentiel = trente, .semaines = 6,
                                 .mobile = 1, .placeVariable = 1});
    // The potential starts at week 5, against week 1 for the sibling. That difference alone
    // produces the parent's PotentielNonCommun of 1..4.
    const uint32_t m2 = UnCours({.genre = 1, .domaine = D::Intervalle(11, 16), .potentiel = D::Intervalle(5, 30),
                                 .semaines = 6, .mobile = 1, .placeVariable = 1});
    Lier(mobile, m1);
    Lier(mobile, m2);
    const TypeResumeSemainesCours pm = Resume(mobile);
    EXPECT_EQ(pm.NombreCoursMobiles, 2);
    EXPECT_EQ(pm.NombreCoursComptes, 2);
    // Minimum and maximum meet at 12, the parent's number of lessons, which is also the sum of its
    // children's 6 and 6.
    EXPECT_EQ(pm.MinimumSemaines, 12);
    EXPECT_EQ(pm.MaximumSemaines, 12);
    EXPECT_EQ(pm.PotentielNonCommun, D::Intervalle(1, 4));
    EXPECT_EQ(pm.DomaineNonCommun, places);
    const TypeResumeSemainesCours fm = Resume(m1);
    EXPECT_EQ(fm.NombreCoursMobiles, 1);
    EXPECT_EQ(fm.SemainesAffichees, 12) << "the parent's lessons";
    EXPECT_EQ(fm.MinimumSemaines, 6);
    // The potential weeks less the lessons the sibling needs: the parent has 12, this child 6, so
    // 6 are kept for the other and 30 - 6 = 24 remain.
    EXPECT_EQ(fm.MaximumSemaines, 30 + 6 - 12);
    EXPECT_EQ(fm.PotentielHorsVerrouillage, D::Intervalle(3, 30)) << "the parent's";
    // The parent's potential 1..30 without the locked weeks 1 and 2 and without the sibling's
    // 11..16. The first two intervals join up as 3..10, followed by 17..30.
    EXPECT_EQ(fm.DomaineAjoutable, Plus(D::Intervalle(3, 6), Plus(D::Intervalle(7, 10), D::Intervalle(17, 30))));

    // Cumulable children: 999 less the siblings' lessons.
    ASSERT_TRUE(TableCours().AllerA(m1));
    // The value is changed in the current-record buffer and then written back, so the course must
    // be current before this line and the new value counts once XiModifier has run.
    CoursCourant().PlaceVariable = 2;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    EXPECT_EQ(Resume(m1).MaximumSemaines, 999 - 6);
}

TEST_F(FicheCours, WeeksAllChildrenShare)
{
    const uint32_t parent =
        UnCours({.genre = 0, .domaine = D::Intervalle(1, 20), .potentiel = D::Intervalle(1, 30), .semaines = 20});
    // The overlaps differ on purpose: the domains 1..10 and 5..15 meet in 5..10, the potentials
    // 1..30 and 5..30 in 5..30. The first argument picks between them, 1 for the domain and 2 for
    // the potential.
    Lier(parent, UnCours({.genre = 1, .domaine = D::Intervalle(1, 10), .potentiel = D::Intervalle(1, 30)}));
    Lier(parent, UnCours({.genre = 1, .domaine = D::Intervalle(5, 15), .potentiel = D::Intervalle(5, 30)}));
    ASSERT_TRUE(TableCours().AllerA(parent));
    D semaines;
    SemainesCommunesFils(1, semaines);
    EXPECT_EQ(semaines, D::Intervalle(5, 10));
    SemainesCommunesFils(2, semaines);
    EXPECT_EQ(semaines, D::Intervalle(5, 30));
    // The function has to read the children and yet give back the position, since callers go on
    // working with the current course.
    EXPECT_EQ(TableCours().NumeroCourant(), parent) << "the course stays current";
    // A simple course shares its own weeks.
    ASSERT_TRUE(TableCours().AllerA(UnCours({.domaine = D::Intervalle(2, 3)})));
    SemainesCommunesFils(1, semaines);
    EXPECT_EQ(semaines, D::Intervalle(2, 3));
}

TEST_F(FicheCours, OccupationWordsOfATeacher)
{
    // The places used below go up to 12, and a grid that is too short would make the indexing
    // meaningless.
    ASSERT_GE(NbPlaces, 20u);
    // Two courses at places 4-5 and 5-6 in different weeks, one unplaced at
    // 10, one whose relation with the teacher misses its weeks at 12.
    const uint32_t premier = UnCours({.domaine = D::Intervalle(1, 10), .potentiel = D::Intervalle(1, 10), .place = 4});
    // The default duration is 2, so this course holds places 5 and 6 and meets the first one at
    // place 5, in other weeks.
    const uint32_t second = UnCours({.domaine = D::Intervalle(11, 20), .potentiel = D::Intervalle(11, 20), .place = 5});
    const uint32_t libre =
        UnCours({.etat = 3, .domaine = D::Intervalle(1, 20), .potentiel = D::Intervalle(1, 20), .place = 10});
    // The relation covers weeks 30..40 while the course runs over 1..20. With no week in common,
    // the teacher is not occupied by it.
    const uint32_t ailleurs = UnCours({.domaine = D::Intervalle(1, 20), .potentiel = Annee, .place = 12});
    Relation(Durand, premier, Annee);
    Relation(Durand, second, Annee);
    Relation(Durand, libre, Annee);
    Relation(Durand, ailleurs, D::Intervalle(30, 40));
    // Unavailable at 0-1 every week, at 2 in weeks 1..5, of the second kind
    // at 3 every week and at 0 (under the first kind), unavailable at 4 in
    // week 30.
    Indisponible(Durand, GenreIndisponibilite, 0, 1, Annee);
    Indisponible(Durand, GenreIndisponibilite, 2, 2, D::Intervalle(1, 5));
    Indisponible(Durand, GenreSecondaire, 3, 3, Annee);
    Indisponible(Durand, GenreSecondaire, 0, 0, Annee);
    Indisponible(Durand, GenreIndisponibilite, 4, 4, D::Intervalle(30, 30));

    ASSERT_TRUE(TableRessource().AllerA(Durand));
    std::vector<uint32_t> mots;
    CalculerOccupationPlacesRessource(nullptr, Annee, mots, false);
    // One word more than there are places, and the words are indexed directly by place.
    ASSERT_EQ(mots.size(), NbPlaces + 1);
    // The flags of CoderPlace read: unavailable, unavailable in all weeks asked, second kind,
    // second kind in all weeks asked, followed by the course. At place 0 both kinds apply and the
    // first wins. At place 4 only week 30 is unavailable, so the second flag is missing while the
    // course is still recorded. Place 5 has two courses, which no single number can express, hence
    // the mask. Places 10 and 12 stay at 0 for the unplaced course and the relation without common
    // weeks.
    const struct {
        int32_t place;
        uint32_t mot;
    } cas[] = {
        {0, CoderPlace(true, true, false, false, 0)},
        {1, CoderPlace(true, true, false, false, 0)},
        {2, CoderPlace(true, false, false, false, 0)},
        {3, CoderPlace(false, false, true, true, 0)},
        {4, CoderPlace(true, false, false, false, premier)},
        {5, MasqueValeurPlace},
        {6, second},
        {7, 0},
        {10, 0},
        {11, 0},
        {12, 0},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.place);
        EXPECT_EQ(mots[static_cast<std::size_t>(k.place)], k.mot);
    }

    // Over weeks 1..10 only the first course stands at place 5; the weeks
    // asked decide the "all weeks" flags.
    CalculerOccupationPlacesRessource(nullptr, D::Intervalle(1, 5), mots, false);
    // Unavailability in weeks 1..5 now covers everything asked, so the second flag is set; over
    // the whole year place 2 carried only the first.
    EXPECT_EQ(mots[2], CoderPlace(true, true, false, false, 0));
    // The second course runs in weeks 11..20, outside those asked, so the mask gives way to the
    // one course left.
    EXPECT_EQ(mots[5], premier);
    EXPECT_EQ(mots[4], premier) << "week 30 is not asked";
}

TEST_F(FicheCours, OccupationWordsWithTheRelatedResources)
{
    // The diploma's own course at places 6-7, its tutorial group's at 3-4
    // and at 6-7 in other weeks, the group unavailable at 10.
    {
        // The relation as the server's order brings it.
        InitialiserRelationRessource();
        TypeRelationRessource& r = RelationRessourceCourant();
        const TypeRessource a = LaRessource(Terminale), b = LaRessource(TD1);
        r.Identifiant = 560;
        r.GenreA = a.Genre;
        r.A = Terminale;
        r.CodeA = a.Code;
        r.NomA = a.Nom;
        r.GenreB = b.Genre;
        r.B = TD1;
        r.CodeB = b.Code;
        r.NomB = b.Nom;
        ASSERT_TRUE(XiInserer(TableRelationRessource().Handle()));
    }
    // Three courses of two places each: the diploma's at 6 and 7, the group's at 3 and 4, then the
    // group's at 7 and 8. Only place 7 is held from both sides.
    const uint32_t propre = UnCours({.domaine = D::Intervalle(1, 10), .potentiel = D::Intervalle(1, 10), .place = 6});
    const uint32_t groupe = UnCours({.domaine = D::Intervalle(1, 10), .potentiel = D::Intervalle(1, 10), .place = 3});
    const uint32_t autre =
        UnCours({.domaine = D::Intervalle(11, 20), .potentiel = D::Intervalle(11, 20), .place = 7});
    Relation(Terminale, propre, Annee);
    Relation(TD1, groupe, Annee);
    Relation(TD1, autre, Annee);
    Indisponible(TD1, GenreIndisponibilite, 10, 10, Annee);

    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    std::vector<uint32_t> seules, liees;
    CalculerOccupationPlacesRessource(nullptr, Annee, seules, false);
    CalculerOccupationPlacesRessource(nullptr, Annee, liees, true);
    EXPECT_EQ(TableRessource().NumeroCourant(), Terminale) << "the position is kept";
    // Each place is given without and with the related resources. Place 7 turns into the mask
    // although the two courses run in different weeks, as the whole year is asked. Place 10 shows
    // the group's unavailability passing to the diploma.
    const struct {
        int32_t place;
        uint32_t seule, liee;
    } cas[] = {
        {3, 0, groupe},
        {4, 0, groupe},
        {6, propre, propre},
        {7, propre, MasqueValeurPlace},
        {8, 0, autre},
        {10, 0, CoderPlace(true, true, false, false, 0)},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.place);
        EXPECT_EQ(seules[static_cast<std::size_t>(k.place)], k.seule);
        EXPECT_EQ(liees[static_cast<std::size_t>(k.place)], k.liee);
    }
}

TEST_F(FicheCours, OccupationWordsOfARoomGroupCountItsCourses)
{
    // Both courses take the same week and the same places 10 and 11, so the words must hold a
    // count of 2. For a teacher or a diploma such an overlap gives the mask instead.
    for (int i = 0; i < 2; ++i)
        Relation(Salles, UnCours({.domaine = D::Intervalle(5, 5), .potentiel = D::Intervalle(5, 5), .place = 10}),
                 Annee);
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    std::vector<uint32_t> mots;
    CalculerOccupationPlacesRessource(nullptr, Annee, mots, false);
    ASSERT_EQ(mots.size(), NbPlaces + 1);
    EXPECT_EQ(mots[10], 2u);
    EXPECT_EQ(mots[11], 2u);
    EXPECT_EQ(mots[12], 0u);
}

TEST_F(FicheCours, OccupationWordsWithAHeadingAndTheRelatedResources)
{
    ASSERT_GE(NbPlaces, 20u);
    // The diploma holds TD1. The diploma's course of subject 7 stands at
    // 2-3 in weeks 1..10, TD1's course of subject 8 at 3-4 in weeks 1..10,
    // its course of subject 9 at 12 in week 30; subjects 7 and 8 are related.
    TServicesFactices exclusif(true);
    ASSERT_TRUE(CreerRelationRessource(Terminale, TD1));
    // The subjects are related in both directions, as two records. Their identifiers, 8 * 7 = 56
    // and 8 * 8 = 64, must differ.
    for (auto [a, b] : {std::pair{7u, 8u}, {8u, 7u}}) {
        TableRelationMatieres().Initialiser();
        RelationMatieresCourant() = {static_cast<int32_t>(8 * a), a, b};
        ASSERT_TRUE(XiInserer(TableRelationMatieres().Handle()));
    }
    const D dix = D::Intervalle(1, 10);
    const uint32_t deLaClasse = UnCours({.domaine = dix, .potentiel = dix, .place = 2});
    const uint32_t duTD = UnCours({.domaine = dix, .potentiel = dix, .place = 3});
    const uint32_t autre = UnCours({.domaine = D::Intervalle(30, 30), .potentiel = Annee, .place = 12, .duree = 1});
    // CoursEssai has no subject, so it is written after insertion: move to the course, change the
    // buffer, write it back.
    for (auto [cours, matiere] : {std::pair{deLaClasse, 7u}, {duTD, 8u}, {autre, 9u}}) {
        ASSERT_TRUE(TableCours().AllerA(cours));
        CoursCourant().Matiere = matiere;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    Relation(Terminale, deLaClasse, Annee);
    Relation(TD1, duTD, Annee);
    Relation(TD1, autre, Annee);
    Indisponible(TD1, GenreIndisponibilite, 0, 0, Annee);

    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    std::vector<uint32_t> mots;
    CalculerOccupationPlacesRessource(nullptr, Annee, mots, false);
    EXPECT_EQ(mots[2], deLaClasse);
    EXPECT_EQ(mots[3], deLaClasse);
    EXPECT_EQ(mots[0], 0u) << "the TD's unavailability is not the diploma's";

    // With the related resources the TD writes into the same words: its
    // unavailability flag, its courses, and the place both courses hold.
    CalculerOccupationPlacesRessource(nullptr, Annee, mots, true);
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Terminale));
    EXPECT_EQ(mots[0], CoderPlace(true, true, false, false, 0));
    EXPECT_EQ(mots[2], deLaClasse);
    EXPECT_EQ(mots[3], MasqueValeurPlace);
    EXPECT_EQ(mots[4], duTD);
    EXPECT_EQ(mots[12], autre);

    // A heading of weeks 1..20 showing the diploma's course, subject 7: the
    // TD's related course not shown adds its duration to its day; the
    // course of week 30 is outside the heading's weeks.
    TypeRubriqueFiche rubrique;
    // The heading's weeks narrow the result further than the weeks passed to the call: the whole
    // year is asked, yet the course of week 30 no longer appears at place 12.
    rubrique.Semaines = D::Intervalle(1, 20);
    rubrique.Cours = {deLaClasse};
    rubrique.Matiere = 7;
    CalculerOccupationPlacesRessource(&rubrique, Annee, mots, true);
    EXPECT_EQ(mots[12], 0u);
    EXPECT_EQ(mots[4], duTD);
    ASSERT_FALSE(rubrique.DureesParJour.empty());
    // The group's course has duration 2 and starts at place 3, on the first day. The diploma's
    // course is already shown by the heading and adds nothing; had it been added, the day would
    // hold 4.
    EXPECT_EQ(rubrique.DureesParJour[0], 2);
    EXPECT_EQ(std::count_if(rubrique.DureesParJour.begin(), rubrique.DureesParJour.end(), [](int32_t d) { return d != 0; }), 1);
}

TEST_F(FicheCours, DisplayOrderOfTheWeekDomainItems)
{
    // Item 2 has no position of its own and gets -1, and the items after it close up to 2 and 3.
    EXPECT_EQ(OrdreAffichageDomaine(), (std::array<int32_t, 5>{0, 1, -1, 2, 3}));
    DefinirOrdreAffichageDomaine(true);
    EXPECT_EQ(OrdreAffichageDomaine(), (std::array<int32_t, 5>{0, 1, 2, 3, 4}));
    // The setting outlives the call, so this also puts back the order the test started with.
    DefinirOrdreAffichageDomaine(false);
    EXPECT_EQ(OrdreAffichageDomaine(), (std::array<int32_t, 5>{0, 1, -1, 2, 3}));
}

TEST_F(FicheCours, DurationTextsOfASubject)
{
    // The expected texts rest on half-hour places: 3 places are 1h30 and 21 places are 10h30.
    ASSERT_EQ(PlacesParHeure, 2u);
    TypeMatiere& m = MatiereCourant();
    m = {};
    m.MHJ = 3;
    m.MHH = 21;
    const std::string h = TraduireCleTexte("SupConstH");
    // With diese the hours are padded to two characters, which changes 1h30 but not 10h30. An
    // empty separator falls back to the translated text. In hundredths half an hour is 50, written
    // after a comma, and the separator given is not used.
    const struct {
        bool centiemes, diese;
        const char* separateur;
        std::string mhj, mhh;
    } cas[] = {
        {false, false, "h", "1h30", "10h30"},
        {false, true, "h", " 1h30", "10h30"},
        {false, false, ":", "1:30", "10:30"},
        {false, false, "", "1" + h + "30", "10" + h + "30"},
        {true, false, "h", "1,50", "10,50"},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(std::string(k.separateur) + (k.centiemes ? " hundredths" : "") + (k.diese ? " #0" : ""));
        std::string texte;
        TexteMHJMatiere(k.centiemes, k.diese, k.separateur, texte);
        EXPECT_EQ(texte, k.mhj);
        TexteMHHMatiere(k.centiemes, k.diese, k.separateur, texte);
        EXPECT_EQ(texte, k.mhh);
    }
}

TEST(BlocFicheCours, HoldsEightEightClearedPlaceSetsAndItsHeadings)
{
    // Starts from a known state, without a sheet, whatever ran before. The leading :: selects the
    // global function, not the fixture class of the same name.
    LibererFicheCours();
    EXPECT_EQ(::FicheCours(), nullptr);
    LibererRubriques(); // nothing to free without a sheet
    CreerFicheCours();
    ASSERT_NE(::FicheCours(), nullptr);
    for (const auto& places : ::FicheCours()->Places) {
        EXPECT_EQ(places.size(), MotsEnsemblePlaces);
        EXPECT_TRUE(std::all_of(places.begin(), places.end(), [](uint32_t m) { return m == 0; }));
    }
    ::FicheCours()->Places[7][0] = 1;
    ::FicheCours()->Rubriques.emplace_back();
    ::FicheCours()->Rubriques.emplace_back();
    // Frees the headings alone: the mark set in the place sets must survive, and the sheet itself
    // stays.
    LibererRubriques();
    EXPECT_TRUE(::FicheCours()->Rubriques.empty());
    EXPECT_EQ(::FicheCours()->Places[7][0], 1u);
    // A new sheet replaces the old one, cleared.
    CreerFicheCours();
    // The mark written before is gone, which shows that the sets were cleared and not carried over
    // from the old sheet.
    EXPECT_EQ(::FicheCours()->Places[7][0], 0u);
    LibererFicheCours();
    EXPECT_EQ(::FicheCours(), nullptr);
}
