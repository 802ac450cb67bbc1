// More course changes of the placement engine over small hand-made bases:
// the duration test for a protected course, the resources' modified weeks
// after a local change of duration or place, the relations of a family's
// children, the progress shown while compacting several courses, and the
// local changes of lesson mode and variable place.
#include "ContraintesPlacement.h"

#include "../support/InterfaceEssai.h"

#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/placement/SupCompactageCours.h"
#include "model/settings/SupDroits.h"
#include "model/placement/SupEvalRess.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "runtime/EnsembleTrie.h"

#include <map>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

// Small hand-made courses are put through the placement operations, and the stored records are
// then read back. Most of the operations tested work on the current record of the course table, so
// a test moves there with Aller, calls the operation, and reads the result with Lire, Relations or
// Modifiees. Famille builds the parent and children that the relation, compaction and mobility
// tests start from. The TServicesFactices object of each test stands for the server and collects
// the session changes, marks and requests that the tests check.
class PlacementCoursSuite : public ContraintesPlacement {
protected:
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed ASSERT has cut the test short, so a test
        // that stopped with the HTML option on does not pass it to the next one.
        PlacementInteractif = 0;
        ParametresBase().OptionAffichageHTML = 0;
        ContraintesPlacement::TearDown();
    }

    // A failed ASSERT leaves only this function: the calling test goes on, with the failure
    // recorded, on whatever course is then current.
    static void Aller(uint32_t cours) { ASSERT_TRUE(TableCours().AllerA(cours)); }
    // A parent with one child per week set (each related to nothing yet),
    // the parent's potential weeks and count those of the children.
    static uint32_t Famille(int32_t id, const std::vector<D>& enfants, std::vector<uint32_t>& fils)
    {
        // For the sets 1 to 5 and 6 to 10 the sum is 1 to 10, and the parent's week count becomes
        // 10.
        D tout;
        for (const D& d : enfants)
            tout = tout + d;
        const uint32_t p = UnCours(id, 2, tout);
        // GenreCours is 0 for a parent and 1 for a child; a course folded back into a simple one
        // reads 2.
        Changer(p, [&](TypeCours& k) {
            k.GenreCours = 0;
            k.PlaceVariable = 1;
            k.NombreSemaines = TMethodesDomaine::NombreSemaines(tout);
        });
        for (const D& d : enfants) {
            // The parent takes id and the children the numbers after it, so a family of two
            // started at 10 uses 10, 11 and 12. Callers building several families must leave that
            // gap.
            const uint32_t f = UnCours(++id, 2, d);
            Changer(f, [&](TypeCours& k) {
                k.GenreCours = 1;
                k.PlaceVariable = 1;
                k.NombreSemaines = TMethodesDomaine::NombreSemaines(d);
            });
            // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The
            // children are linked, and listed in fils, in the order of their week sets.
            EXPECT_TRUE(CreerRelationParenteCours(p, f));
            fils.push_back(f);
        }
        return p;
    }
    // The relations of a course: resource -> weeks.
    static std::map<uint32_t, D> Relations(uint32_t cours)
    {
        // The map is keyed by resource, so a second relation to the same resource would replace
        // the first. The callback returns false to go on to the next relation; the tests that
        // expect two resources depend on it.
        std::map<uint32_t, D> r;
        ParcourirRelationsDuCours(cours, [&] {
            r[RelationCoursCourant().RessourceRelation] = RelationCoursCourant().SemainesRelation;
            return false;
        });
        return r;
    }
    // The weeks marked as modified on the resource's own record, which stay empty until an
    // operation marks them.
    static D Modifiees(uint32_t ressource) { return LaRessource(ressource).DomaineModifie; }
};

// A user of the profile in use in a group that may change courses, not
// an administrator of the profile.
void UtilisateurQuiModifieLesCours(const std::string& code)
{
    // Rights come from three records joined by number: the user (2), the group (20) that holds the
    // right, and the assignment (30) that puts the user in the group for one profile.
    TBaseUtilisateurs& b = BaseUtilisateurs();
    DefinirProfilServeurCourant(7);
    TypeUtilisateur u;
    u.Numero = 2;
    u.Code = code;
    u.Nom = code;
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
    ASSERT_TRUE(b.InsererUtilisateur(u));
    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = 20;
    g.Nom = "Vie scolaire";
    g.Type = TG_Modification;
    TypeDroits droits;
    droits.ModifierCours = 1;
    g.Droits = DroitsVersEnsemble(droits).Octets;
    ASSERT_TRUE(b.InsererGroupe(g));
    // Profil must equal the profile made current above, and Groupe and Utilisateur the numbers
    // just inserted; a mismatch would leave the user without the group's right.
    TypeAffectation a;
    a.Numero = 30;
    a.Profil = 7;
    a.Groupe = 20;
    a.Utilisateur = 2;
    ASSERT_TRUE(b.InsererAffectation(a));
}

} // namespace

// The owner is OWN in each case, so a user gets past the protection either by being named in its
// record or by being an administrator. The cases differ only in the connected user and in that
// record.
TEST_F(PlacementCoursSuite, TheDurationTestAnswersFourForACourseProtectedAgainstAUserWithTheRight)
{
    TServicesFactices s(true);
    UtilisateurQuiModifieLesCours("ABC");
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    Changer(c, [](TypeCours& k) {
        k.Protege = 1;
        k.Proprietaire.Affecter("OWN");
    });
    // One protection record, of the course or of none.
    TableProtectionCours().Initialiser();
    // A single record is inserted and then rewritten by each case; its number is kept to return to
    // it.
    ProtectionCoursCourant().Identifiant = 40;
    ProtectionCoursCourant().Genre = GenreProtectionUtilisateur;
    ASSERT_TRUE(XiInserer(TableProtectionCours().Handle()));
    const uint32_t protection = TableProtectionCours().NumeroCourant();
    const struct {
        const char* utilisateur;
        const char* nommeParLaProtection; // nullptr: no protection record
        int32_t code;
    } cas[] = {
        {"ABC", nullptr, 4},
        {"ABC", "XYZ", 4},
        {"ABC", "ABC", 1},
        {CODE_SUPERVISEUR, nullptr, 1}, // administrator of every profile
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(std::string(k.utilisateur) + " / " + (k.nommeParLaProtection ? k.nommeParLaProtection : "-"));
        ASSERT_TRUE(TableProtectionCours().AllerA(protection));
        // Course 0 detaches the record from c, which is how a case without protection record is
        // made without deleting anything.
        ProtectionCoursCourant().Cours = k.nommeParLaProtection ? c : 0;
        ProtectionCoursCourant().Nom.Affecter(k.nommeParLaProtection ? k.nommeParLaProtection : "");
        ASSERT_TRUE(XiModifier(TableProtectionCours().Handle()));
        BaseUtilisateurs().CodeUtilisateurConnecte = k.utilisateur;
        Aller(c);
        // With the general right present and ABC not an administrator, an answer of 4 can come
        // only from the protection of the course.
        ASSERT_TRUE(DroitModifierCours());
        ASSERT_FALSE(UtilisateurAdministrateurDuProfilCourant("ABC"));
        // 2 (too long) comes after 4, 15 (no such duration) before it.
        EXPECT_EQ(TesterModificationDuree(c, 3, false, D::Intervalle(1, 10), false), k.code);
        // From rank 3, nine places would run to rank 11, past the ten places of a day, hence 2.
        // The protection is looked at first, so a protected course still answers 4.
        EXPECT_EQ(TesterModificationDuree(c, 9, false, D::Intervalle(1, 10), false), k.code == 4 ? 4 : 2);
        // Eleven places exceed a whole day, so the duration itself is refused whoever asks.
        EXPECT_EQ(TesterModificationDuree(c, 11, false, D::Intervalle(1, 10), false), 15);
        Aller(c);
        // The change follows the test's answer: with 4 it returns false and the duration stays 2,
        // with 1 it becomes 3.
        EXPECT_EQ(ModifierDureeCours(3, false, false, D::Intervalle(1, 10)), k.code != 4);
        EXPECT_EQ(Lire(c).Duree, k.code == 4 ? 2 : 3);
        // The next case needs the course back at two places, since an accepted change has made it
        // three.
        Changer(c, [](TypeCours& x) { x.Duree = 2; });
    }
}

// Two courses with separate resources are used, one placed and one not, so that each mark can be
// traced to the operation that made it.
TEST_F(PlacementCoursSuite, LocalChangesOfDurationAndPlaceMarkTheWeeksOfTheCoursesResources)
{
    TServicesFactices s(true);
    ParametresBase().OptionAffichageHTML = 1;
    Contient(Terminale, TD1); // the TD's diploma is reached from the TD
    const uint32_t place = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    // The relation covers weeks 1 to 20 and the course only 1 to 10, which lets the check below
    // tell which of the two sets is marked.
    Relation(TD1, place, D::Intervalle(1, 20));
    // No place is given, so this course starts unplaced.
    const uint32_t horsGrille = CoursDe(S101, 11, 2, D::Intervalle(1, 10));
    Relation(S102, horsGrille);

    Aller(horsGrille);
    ASSERT_TRUE(ModifierDureeCours(3, false, false, D::Intervalle(1, 10)));
    EXPECT_EQ(Lire(horsGrille).Duree, 3);
    EXPECT_TRUE(Modifiees(S101).EstVide()) << "an unplaced course occupies nothing";
    EXPECT_TRUE(Modifiees(S102).EstVide());

    Aller(place);
    ASSERT_TRUE(ModifierDureeCours(3, false, false, D::Intervalle(1, 10)));
    // Durand and TD1 are related to the course directly; Terminale is marked only because it
    // contains TD1.
    for (uint32_t r : {Durand, TD1, Terminale}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Modifiees(r), D::Intervalle(1, 10)) << "the course's weeks, not the relation's";
    }
    EXPECT_TRUE(Modifiees(S101).EstVide());

    // The placement of the other course marks its own resources.
    Aller(horsGrille);
    // S101 and S102 were still without marks just before this call, so the weeks found on them
    // afterwards come from the placement and not from the earlier change of duration.
    ASSERT_TRUE(PlacerCours(12, 2, D::Intervalle(1, 10), 0, 0, 0, 0, 0, D::Intervalle(1, 52)));
    ASSERT_EQ(Lire(horsGrille).Place, 12);
    EXPECT_EQ(Modifiees(S101), D::Intervalle(1, 10));
    EXPECT_EQ(Modifiees(S102), D::Intervalle(1, 10));

    // Without the HTML display option nothing is marked.
    ParametresBase().OptionAffichageHTML = 0;
    // Premiere has had no course until now, so an empty set on it shows that this change marked
    // nothing, although the change itself is applied.
    const uint32_t autre = CoursDe(Premiere, 13, 2, D::Intervalle(30, 40), 20);
    Aller(autre);
    ASSERT_TRUE(ModifierDureeCours(3, false, false, D::Intervalle(30, 40)));
    EXPECT_EQ(Lire(autre).Duree, 3);
    EXPECT_TRUE(Modifiees(Premiere).EstVide());
}

// HarmoniserRelationsFils spreads relations among the children of a fixed parent, and
// RestreindreRelationsFils cuts them for a mobile one. Each is tried with both values of the
// parent's Mobile flag, and does nothing with the wrong one.
TEST_F(PlacementCoursSuite, ChildrenOfAFixedParentShareTheirRelationsThoseOfAMobileOneKeepTheirWeeks)
{
    TServicesFactices s(true);
    std::vector<uint32_t> fils;
    const uint32_t p = Famille(10, {D::Intervalle(1, 5), D::Intervalle(6, 10), D::Intervalle(11, 15)}, fils);
    // The relations are spread unevenly on purpose: the second child has none, and Durand is on
    // two children with different weeks.
    Relation(Durand, fils[0], D::Intervalle(1, 5));
    Relation(S101, fils[2], D::Intervalle(11, 15));
    Relation(Durand, fils[2], D::Intervalle(20, 21));

    // Mobile: nothing is shared; fixed: every child gets every relation.
    Changer(p, [](TypeCours& k) { k.Mobile = 1; });
    Aller(fils[1]);
    // The call is made from a child, yet the parent's flag decides and the brothers are updated
    // too.
    HarmoniserRelationsFils();
    EXPECT_TRUE(Relations(fils[1]).empty());
    Changer(p, [](TypeCours& k) { k.Mobile = 0; });
    Aller(fils[1]);
    HarmoniserRelationsFils();
    // Weeks of one resource found on several children are added up: 1 to 5 from the first and 20
    // to 21 from the third.
    const std::map<uint32_t, D> toutes = {{Durand, D::Intervalle(1, 5) + D::Intervalle(20, 21)},
                                          {S101, D::Intervalle(11, 15)}};
    for (uint32_t f : fils)
        EXPECT_EQ(Relations(f), toutes) << f;
    EXPECT_EQ(TableCours().NumeroCourant(), fils[1]) << "the position is kept";

    // Fixed: nothing is cut; mobile: each child keeps its own weeks (its
    // Domaine when placed, its potential weeks otherwise), a relation left
    // without weeks goes.
    Aller(p);
    RestreindreRelationsFils();
    EXPECT_EQ(Relations(fils[0]), toutes);
    Changer(p, [](TypeCours& k) { k.Mobile = 1; });
    // Placed on weeks 1 to 3, this child keeps Durand for 1 to 3 only. S101, on 11 to 15, has no
    // week in common and its relation goes.
    Changer(fils[0], [](TypeCours& k) {
        k.EtatPlacement = 2;
        k.Place = 3;
        k.Domaine = D::Intervalle(1, 3);
    });
    // Unplaced, so the potential weeks 4 to 12 do the cutting: Durand's 1 to 5 leaves 4 to 5, and
    // S101's 11 to 15 leaves 11 to 12.
    Changer(fils[1], [](TypeCours& k) { k.DomainePotentiel = D::Intervalle(4, 12); });
    Aller(p);
    RestreindreRelationsFils();
    EXPECT_EQ(Relations(fils[0]), (std::map<uint32_t, D>{{Durand, D::Intervalle(1, 3)}}));
    EXPECT_EQ(Relations(fils[1]),
              (std::map<uint32_t, D>{{Durand, D::Intervalle(4, 5)}, {S101, D::Intervalle(11, 12)}}));
    EXPECT_EQ(Relations(fils[2]), (std::map<uint32_t, D>{{S101, D::Intervalle(11, 15)}}));
}

// CompacterEnsembleCours takes a set of courses and leaves in it those where it merged something,
// so the set is both its input and its result.
TEST_F(PlacementCoursSuite, CompactingSeveralCoursesIsCountedInTheProgressDisplay)
{
    TServicesFactices s(true);
    qztest::InterfaceEssai ui;
    std::vector<uint32_t> fils1, fils2;
    const uint32_t a = Famille(10, {D::Intervalle(1, 5), D::Intervalle(6, 10)}, fils1);
    const uint32_t b = Famille(20, {D::Intervalle(1, 5), D::Intervalle(6, 10)}, fils2);
    const std::string texte = TexteCle("SupConstTraitement_en_cours_...7");

    TypeEnsembleTrie un{};
    EnsembleInitialiser(un);
    EnsembleAjouter(a, un);
    ASSERT_TRUE(CompacterEnsembleCours(un));
    EXPECT_EQ(un.Nombre, 1) << "the two identical children were merged";
    EnsembleVider(un);
    EXPECT_TRUE(ui.progression().empty()) << "one course: no window";

    // The first family was compacted above and is put in again, to have one course that changes
    // and one that does not.
    TypeEnsembleTrie deux{};
    EnsembleInitialiser(deux);
    EnsembleAjouter(a, deux);
    EnsembleAjouter(b, deux);
    ASSERT_TRUE(CompacterEnsembleCours(deux));
    EXPECT_EQ(deux.Nombre, 1) << "a has nothing left to merge";
    // The elements of a set are numbered from 1.
    EXPECT_EQ(deux[1], b);
    EnsembleVider(deux);
    // Progress counts the courses examined, not those merged: a, with nothing to merge, still
    // takes step 1 of 2.
    EXPECT_EQ(ui.progression(), (std::vector<std::string>{"debut " + texte, "1/2", "2/2", "fin"}));
}

// Each row gives the state before, the two values asked for, and the state expected after. A
// refused row repeats its starting values, which checks that nothing was written.
TEST_F(PlacementCoursSuite, LocalChangesOfLessonModeAndVariablePlaceOfASimpleCourse)
{
    TServicesFactices s(true);
    const D dix = D::Intervalle(1, 10);
    // Mode 0 asks for fixed lessons, 1 for mobile and 2 for cumulable. Cumulable is stored in two
    // fields, as Mobile 1 with PlaceVariable 2.
    const struct Cas {
        const char* nom;
        uint8_t etat, mobile, placeVariable;
        int32_t nombre;
        D domaine, potentiel;
        bool variable;      // asked
        uint8_t mode;       // asked
        bool accepte;
        uint8_t etatApres, mobileApres, placeVariableApres;
        D domaineApres, potentielApres;
    } cas[] = {
        {"fixed unplaced becomes mobile: loses its weeks", 3, 0, 0, 10, dix, dix, false, 1, true, 3, 1, 0, D{}, dix},
        {"state 0 is examined again as unplaced", 0, 0, 0, 10, dix, dix, false, 1, true, 3, 1, 0, D{}, dix},
        {"placed becomes mobile: keeps its weeks", 2, 0, 0, 10, dix, dix, false, 1, true, 2, 1, 0, dix, dix},
        {"mobile unplaced becomes fixed: its first weeks", 3, 1, 0, 4, D{}, D::Intervalle(1, 4), false, 0, true, 3, 0,
         0, D::Intervalle(1, 4), D::Intervalle(1, 4)},
        {"mobile placed becomes fixed: its weeks become potential", 2, 1, 0, 4, D::Intervalle(3, 6),
         D::Intervalle(3, 6), false, 0, true, 2, 0, 0, D::Intervalle(3, 6), D::Intervalle(3, 6)},
        {"more potential weeks than its count: may not be fixed", 2, 1, 0, 4, D::Intervalle(3, 6), dix, false, 0,
         false, 2, 1, 0, D::Intervalle(3, 6), dix},
        {"a variable place alone", 2, 0, 0, 10, dix, dix, true, 0, true, 2, 0, 1, dix, dix},
        {"a variable place and mobile lessons", 3, 0, 0, 10, dix, dix, true, 1, true, 3, 1, 1, D{}, dix},
        {"cumulable lessons", 2, 0, 0, 10, dix, dix, true, 2, true, 2, 1, 2, dix, dix},
        {"cumulable to fixed place: mode first", 2, 1, 2, 10, dix, dix, false, 0, true, 2, 0, 0, dix, dix},
        {"cumulable to mobile lessons", 2, 1, 2, 10, dix, dix, true, 1, true, 2, 1, 1, dix, dix},
    };
    int32_t id = 10;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const uint32_t c = CoursDe(Durand, ++id, 2, k.domaine, EtatPlace(k.etat) ? 3 : -1, k.etat);
        // CoursDe receives a single week set, so the fields are written again here to let Domaine
        // and DomainePotentiel differ, as 3 to 6 against 1 to 10 in the refused row.
        Changer(c, [&](TypeCours& x) {
            x.EtatPlacement = k.etat;
            x.Mobile = k.mobile;
            x.PlaceVariable = k.placeVariable;
            x.NombreSemaines = k.nombre;
            x.Domaine = k.domaine;
            x.DomainePotentiel = k.potentiel;
        });
        // The services object lives through the whole loop; without this reset, the marks and
        // session of one accepted case would hide a missing one in the next.
        s.Marques.clear();
        s.Session = 0;
        Aller(c);
        EXPECT_EQ(ModifierPlacementSeances(k.variable, k.mode), k.accepte);
        const TypeCours apres = Lire(c);
        EXPECT_EQ(apres.EtatPlacement, k.etatApres);
        EXPECT_EQ(apres.Mobile, k.mobileApres);
        EXPECT_EQ(apres.PlaceVariable, k.placeVariableApres);
        EXPECT_EQ(apres.Domaine, k.domaineApres);
        EXPECT_EQ(apres.DomainePotentiel, k.potentielApres);
        // An accepted change must touch the session and leave marks, and a refused one must do
        // neither.
        EXPECT_EQ(s.Session > 0, k.accepte);
        EXPECT_EQ(s.Marques.empty(), !k.accepte);
        EXPECT_TRUE(s.Requetes.empty());
    }
}

// The round trip does not restore everything: the relations cut while the parent was mobile stay
// cut, and are then shared as they are.
TEST_F(PlacementCoursSuite, AParentMadeMobileAndFixedAgainGetsBackItsWeeksAndItsChildrenTheirRelations)
{
    TServicesFactices s(true);
    std::vector<uint32_t> fils;
    const uint32_t p = Famille(10, {D::Intervalle(1, 5), D::Intervalle(6, 10)}, fils);
    // The first child placed, the second not; the parent unplaced.
    Changer(fils[0], [](TypeCours& k) {
        k.EtatPlacement = 2;
        k.Place = 3;
    });
    Changer(fils[1], [](TypeCours& k) { k.EtatPlacement = 0; });
    Changer(p, [](TypeCours& k) { k.EtatPlacement = 0; });
    // Both relations start wider than their child's weeks, so the cut made by the mobile mode can
    // be seen.
    Relation(Durand, fils[0], D::Intervalle(1, 10));
    Relation(S101, fils[1], D::Intervalle(1, 10));

    Aller(p);
    ASSERT_TRUE(ModifierMobiliteCours(1));
    TypeCours parent = Lire(p);
    EXPECT_EQ(parent.Mobile, 1);
    // Only the first child is placed, so its weeks 1 to 5 are all the parent holds; the potential
    // weeks keep the whole 1 to 10.
    EXPECT_EQ(parent.Domaine, D::Intervalle(1, 5)) << "the weeks of its placed child";
    EXPECT_EQ(parent.DomainePotentiel, D::Intervalle(1, 10));
    const TypeCours f0 = Lire(fils[0]), f1 = Lire(fils[1]);
    EXPECT_EQ(f0.Mobile, 1);
    EXPECT_EQ(f0.Domaine, D::Intervalle(1, 5));
    EXPECT_EQ(f0.DomainePotentiel, D::Intervalle(1, 10)) << "its weeks and the weeks no placed child holds";
    EXPECT_EQ(f1.Mobile, 1);
    EXPECT_TRUE(f1.Domaine.EstVide());
    // Weeks 1 to 5 are held by the placed brother, which leaves 6 to 10 for this child.
    EXPECT_EQ(f1.DomainePotentiel, D::Intervalle(6, 10));
    EXPECT_EQ(f1.EtatPlacement, 3) << "examined again as unplaced";
    EXPECT_EQ(Relations(fils[0]), (std::map<uint32_t, D>{{Durand, D::Intervalle(1, 5)}}));
    EXPECT_EQ(Relations(fils[1]), (std::map<uint32_t, D>{{S101, D::Intervalle(6, 10)}}));
    EXPECT_EQ(f0.OptionsCours, 6) << "the difference bits: mobile children with other resources";

    Aller(p);
    ASSERT_TRUE(ModifierMobiliteCours(0));
    parent = Lire(p);
    EXPECT_EQ(parent.Mobile, 0);
    EXPECT_EQ(parent.Domaine, D::Intervalle(1, 10));
    EXPECT_EQ(parent.DomainePotentiel, D::Intervalle(1, 10));
    // Fixed again, a child's potential weeks shrink back to its own, from 1 to 10 down to 1 to 5.
    EXPECT_EQ(Lire(fils[0]).DomainePotentiel, D::Intervalle(1, 5));
    EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(6, 10));
    EXPECT_EQ(Lire(fils[1]).DomainePotentiel, D::Intervalle(6, 10));
    // Durand's relation was cut to 1 to 5 and S101's to 6 to 10; each child now gets both, and
    // neither returns to the 1 to 10 it began with.
    const std::map<uint32_t, D> partagees = {{Durand, D::Intervalle(1, 5)}, {S101, D::Intervalle(6, 10)}};
    EXPECT_EQ(Relations(fils[0]), partagees);
    EXPECT_EQ(Relations(fils[1]), partagees);

    // A child's mode is its parent's.
    Aller(fils[0]);
    EXPECT_FALSE(ModifierMobiliteCours(1));
    EXPECT_FALSE(ModifierPlaceVariableCours(false));
}

// Leaving the variable place makes the two children alike, which starts a compaction and ends with
// one simple course in the parent's record.
TEST_F(PlacementCoursSuite, ACumulablePlacedParentLeavingItsVariablePlaceIsCompacted)
{
    TServicesFactices s(true);
    std::vector<uint32_t> fils;
    const uint32_t p = Famille(10, {D::Intervalle(1, 5), D::Intervalle(6, 10)}, fils);
    for (uint32_t c : {p, fils[0], fils[1]})
        Changer(c, [&](TypeCours& k) {
            k.Mobile = 1;
            k.PlaceVariable = 2;
            k.EtatPlacement = 2;
            // NbPlaces stands for no place of its own on the parent, while both children are at
            // place 3. The merged course must therefore take its place from the children.
            k.Place = c == p ? static_cast<int32_t>(NbPlaces) : 3;
            if (c != p)
                k.DomainePotentiel = D::Intervalle(1, 10);
        });
    Aller(p);
    ASSERT_TRUE(ModifierPlaceVariableCours(false));
    for (uint32_t f : fils) {
        TypeCours c{};
        // A failed read means the child's record no longer exists.
        EXPECT_FALSE(XiLire(TableCours().Handle(), f, &c)) << "the children, now alike, were merged and folded";
    }
    const TypeCours simple = Lire(p);
    EXPECT_EQ(simple.GenreCours, 2);
    EXPECT_EQ(simple.PlaceVariable, 0);
    EXPECT_EQ(simple.Domaine, D::Intervalle(1, 10));
    EXPECT_EQ(simple.NombreSemaines, 10);
    EXPECT_EQ(simple.Place, 3);
    EXPECT_GT(s.Session, 0);
}
