/*
 * Checks the links between parts of classes: when a link may be made, how its obligatory flag
 * changes, and what forbids it. A link is stored as two records, (A, B) and (B, A), which have to
 * stay in step. The fixture's own services change the tables directly; a TServicesFactices
 * declared inside a test takes over while it lives and records requests instead. The second
 * fixture adds courses, whose places and weeks decide whether two resources clash. The last test
 * recomputes the links of a diploma from the students its groups share.
 */
#include "model/tables/SupLiensPartie.h"

#include "BaseEleves.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two diplomas: D1 with partitions P1 (TD1) and P2 (TD2, an option), D2
// with TD3; a teacher and a room. Identifiers 560 x record number.
class LiensPartieTest : public BaseEleves {
protected:
    // The partitions are made before the groups they hold; TD2 and the option share P2, while TD1
    // is alone in P1.
    void SetUp() override
    {
        BaseEleves::SetUp();
        d1 = Ressource(GenreDiplome, "D1");
        d2 = Ressource(GenreDiplome, "D2");
        const uint32_t p1 = Partition(d1, "P1");
        const uint32_t p2 = Partition(d1, "P2");
        const uint32_t p3 = Partition(d2, "P3");
        td1 = Ressource(GenreTD, "TD1", p1);
        td2 = Ressource(GenreTD, "TD2", p2);
        opt = Ressource(GenreOption, "OPT", p2);
        td3 = Ressource(GenreTD, "TD3", p3);
        prof = Ressource(GenreProfesseur, "PROF");
        salle = Ressource(GenreSalle, "SALLE");
        for (uint32_t n : {d1, d2, td1, td2, opt, td3, prof, salle})
            DonnerIdentifiant(TableRessource(), n, Id(n));
        // Building the resources may leave traces in the services, so they are cleared for the
        // tests to count only their own.
        services.Marques.clear();
        services.Session = 0;
    }
    static int32_t Id(uint32_t n) { return static_cast<int32_t>(n) * 560; }
    // The data of a link request, which is also the network form of the record: two identifiers,
    // the flag and three filler bytes, 12 in all.
    static std::vector<uint8_t> Requete(uint32_t a, uint32_t b, uint8_t octet)
    {
        return Entier32(Id(a)) + Entier32(Id(b)) + Octets({octet, 0, 0, 0});
    }
    // The flag of the stored link (A, B), -1 when none.
    static int Drapeau(uint32_t a, uint32_t b)
    {
        // The position is pushed and popped around the search, so reading a flag does not move the
        // table under the test.
        TableLiensPartie().Empiler();
        const int d = TrouverLienPartie(a, b, false) ? LiensPartieCourant().Obligatoire : -1;
        TableLiensPartie().Depiler();
        return d;
    }
    uint32_t d1 = 0, d2 = 0, td1 = 0, td2 = 0, opt = 0, td3 = 0, prof = 0, salle = 0;
};

} // namespace

TEST_F(LiensPartieTest, WhyALinkCannotBeMade)
{
    struct Cas {
        const char* quoi;
        uint32_t a, b;
        uint8_t raison;
    };
    // The hierarchy rule refuses a resource and its own ancestor, in either order. Two groups that
    // merely share a diploma may be linked.
    const Cas cas[] = {
        {"itself", td1, td1, LienRessourceAbsente},
        {"no resource", td1, 9999, LienRessourceAbsente},
        {"a teacher", prof, td1, LienGenresIncompatibles},
        {"a room", td1, salle, LienGenresIncompatibles},
        {"a diploma and its own TD", d1, td1, LienMemeHierarchie},
        {"a TD and its own diploma", td1, d1, LienMemeHierarchie},
        {"two diplomas", d1, d2, LienPossible},
        {"two TD of one diploma", td1, td2, LienPossible},
        {"TD of two diplomas", td1, td3, LienPossible},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(RaisonLienPartieImpossible(c.a, c.b), c.raison);
    }
}

TEST_F(LiensPartieTest, ADiplomaLinkedToItsOwnGroupIsRefusedAndAnOptionLinkIsOptional)
{
    {
        TServicesFactices s;
        EXPECT_FALSE(CreerLienPartie(d1, td1, 1));
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(s.CodesEmpiles.empty()) << "refused before anything is pushed";
        // The link is asked obligatory, but one end is an option: the flag is already 0 in the
        // request, so it is settled before sending.
        EXPECT_TRUE(CreerLienPartie(td2, opt, 1));
        VerifierRequete(s, CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Requete(td2, opt, 0));
    }
    EXPECT_FALSE(CreerLienPartie(d1, td1, 1));
    EXPECT_EQ(TableLiensPartie().Nombre(), 0u);
    EXPECT_TRUE(CreerLienPartie(td2, opt, 1));
    EXPECT_EQ(Drapeau(td2, opt), 0) << "stored optional";
    EXPECT_EQ(Drapeau(opt, td2), 0) << "held both ways";
    uint8_t o = 9;
    EXPECT_TRUE(LireLienPartie(opt, td2, o));
    EXPECT_EQ(o, 0);
    // One mark for each of the two records; the refused link left none.
    EXPECT_EQ(services.Marques.size(), 2u);
}

TEST_F(LiensPartieTest, ObligatoryFlagChangesAndDeletions)
{
    ASSERT_TRUE(CreerLienPartie(td1, td2, 0));
    // Asking again raises the flag on both existing records instead of adding new ones, so the
    // count stays at 2.
    ASSERT_TRUE(CreerLienPartie(td2, td1, 1)) << "an existing optional link asked obligatory";
    EXPECT_EQ(Drapeau(td1, td2), 1);
    EXPECT_EQ(Drapeau(td2, td1), 1);
    EXPECT_EQ(TableLiensPartie().Nombre(), 2u);
    // Cleared so that the empty list below proves that a change to the same value pushes nothing.
    services.CodesEmpiles.clear();
    EXPECT_FALSE(ModifierObligatoireLienPartie(td1, td2, 1)) << "both hold it already";
    EXPECT_TRUE(services.CodesEmpiles.empty());
    // The call succeeds although the obligatory link is spared; a false result is kept for a link
    // that does not exist.
    EXPECT_TRUE(SupprimerLienPartie(td1, td2, false));
    EXPECT_EQ(TableLiensPartie().Nombre(), 2u) << "an obligatory link stays without force";
    EXPECT_TRUE(SupprimerLienPartie(td1, td2, true));
    EXPECT_EQ(TableLiensPartie().Nombre(), 0u);
    EXPECT_FALSE(SupprimerLienPartie(td1, td2, true)) << "no link";
    // All the links of a resource.
    ASSERT_TRUE(CreerLienPartie(td1, td2, 1));
    ASSERT_TRUE(CreerLienPartie(td1, td3, 0));
    // Both links of TD1 go, with their mirror records, although one was obligatory: the second
    // argument forces it.
    static_cast<void>(SupprimerLiensPartieDeRessource(td1, true));
    EXPECT_EQ(TableLiensPartie().Nombre(), 0u);
    // The table is empty by now, yet the requests below still go out: in client mode these calls
    // do not depend on a stored link.
    TServicesFactices s;
    EXPECT_TRUE(ModifierObligatoireLienPartie(td1, td3, 1));
    VerifierRequete(s, CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, 0, Requete(td1, td3, 1));
    EXPECT_TRUE(SupprimerLienPartie(td1, td3, true));
    VerifierRequete(s, CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Requete(td1, td3, 1));
    // The resource goes in the parameter, and the single data byte says that obligatory links are
    // not forced.
    EXPECT_TRUE(SupprimerLiensPartieDeRessource(td3, false));
    VerifierRequete(s, CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE, Id(td3), {0});
}

TEST_F(LiensPartieTest, WalksFilterByAttachment)
{
    ASSERT_TRUE(CreerLienPartie(td1, td2, 1));
    ASSERT_TRUE(CreerLienPartie(td1, td3, 1));
    ASSERT_TRUE(CreerLienPartie(td1, d2, 1));
    // Collects the far ends of TD1's links. The two switches keep those within TD1's diploma or
    // those outside it; with both off nothing is filtered.
    const auto autres = [&](bool meme, bool autre) {
        std::vector<uint32_t> v;
        ParcourirLiensPartieDeRessource(
            td1,
            [&] {
                EXPECT_EQ(TableRessource().NumeroCourant(), LiensPartieCourant().B) << "B is current";
                v.push_back(LiensPartieCourant().B);
                return false;
            },
            meme, autre);
        return v;
    };
    // The order is by record number of the far end, not by creation: D2 was linked last but comes
    // first.
    EXPECT_EQ(autres(false, false), (std::vector<uint32_t>{d2, td2, td3}));
    EXPECT_EQ(autres(true, false), (std::vector<uint32_t>{td2}));
    EXPECT_EQ(autres(false, true), (std::vector<uint32_t>{d2, td3}));
}

TEST_F(LiensPartieTest, NetworkRecordRoundTrip)
{
    VerifierDispositions(TableLiensPartie(), {{Version(6, 0, 7), 12, Requete(td1, td3, 1), [&](const void* p) {
                                                   const auto& l = *static_cast<const TypeLienPartie*>(p);
                                                   EXPECT_EQ(l.A, td1);
                                                   EXPECT_EQ(l.B, td3);
                                                   EXPECT_EQ(l.Obligatoire, 1);
                                               }}});
    // One record's length of 0xFF bytes comes first, then a link whose second identifier belongs
    // to no resource, which must make the load fail.
    std::vector<uint8_t> image(12, 0xFF);
    const auto inconnu = Requete(td1, 9999, 0);
    image.insert(image.end(), inconnu.begin(), inconnu.end());
    std::string erreur;
    EXPECT_FALSE(TableLiensPartie().LireImage(image, erreur)) << "a resource not found";
}

namespace {

using D = TypeDomaineHebdomadaire;

// Courses for the clash rules: each inserted as the server's order brings it,
// with its relation to one resource.
class LiensPartieCoursTest : public LiensPartieTest {
protected:
    // A course of `ressource`; its record number.
    uint32_t UnCours(uint32_t ressource, uint8_t genre, uint8_t etat, int32_t place, int32_t duree, const D& semaines)
    {
        // The counter goes up before use, so the first course gets identifier 102, and each later
        // one a new value.
        const int32_t id = 102 * ++cours_;
        const uint32_t n = Inserer(SlotCours, id, [&](uint8_t* r) {
            auto* c = reinterpret_cast<TypeCours*>(r);
            c->GenreCours = genre;
            c->EtatPlacement = etat;
            c->Domaine = semaines;
            c->DomainePotentiel = semaines;
            c->Place = place;
            c->Duree = duree;
        });
        // The relation can only follow the course, as it stores the course's record number. It
        // covers the whole year, which leaves the course's own weeks to decide a clash.
        Inserer(SlotRelationCours, 16 * cours_, [&](uint8_t* r) {
            auto* rel = reinterpret_cast<TypeRelationCours*>(r);
            rel->RessourceRelation = ressource;
            rel->CoursRelation = n;
            rel->GenreRessourceRelation = GenreRessource(ressource);
            rel->SemainesRelation = D::Intervalle(1, 52);
        });
        return n;
    }
    int32_t cours_ = 0;
};

} // namespace

TEST_F(LiensPartieCoursTest, AGroupingHoldingBothOrAClashingPlacedCourseForbidsTheLink)
{
    // TD1 and TD3 in one grouping: the same hierarchy, and not to be linked
    // by a student's enrolment.
    const uint32_t g = Ressource(GenreRegroupement, "G");
    ASSERT_TRUE(CreerRelationRessource(g, td1));
    // Holding one of the two is not enough: the grouping counts once both are in it.
    EXPECT_FALSE(RegroupementCommun(td1, td3));
    EXPECT_FALSE(LienPartieInterdit(td1, td3));
    ASSERT_TRUE(CreerRelationRessource(g, td3));
    EXPECT_TRUE(RegroupementCommun(td1, td3));
    EXPECT_EQ(RaisonLienPartieImpossible(td1, td3), LienMemeHierarchie);
    EXPECT_TRUE(LienPartieInterdit(td1, td3));

    // TD2 placed at places 4-5 in weeks 1-10; a course of D2 against it.
    UnCours(td2, 2, 1, 4, 2, D::Intervalle(1, 10));
    // This course of D2 starts unplaced and is rewritten for each case below.
    const uint32_t autre = UnCours(d2, 2, 3, 0, 2, D::Intervalle(1, 52));
    // TD2's course takes places 4 and 5 in weeks 1 to 10. A course of two places from 5 meets it
    // on place 5 in week 10, one from 3 meets it on place 4 in week 1, and one from 6 starts just
    // after it. States 1 and 2 both count as placed here, state 3 does not, and a course of kind 0
    // is ignored.
    const struct {
        const char* cas;
        uint8_t genre, etat;
        int32_t place;
        D semaines;
        bool conflit;
    } cas[] = {
        {"the same place in a common week", 2, 1, 5, D::Intervalle(10, 12), true},
        {"a child course", 1, 2, 3, D::Intervalle(1, 1), true},
        {"other weeks", 2, 1, 4, D::Intervalle(11, 52), false},
        {"the next places", 2, 1, 6, D::Intervalle(1, 52), false},
        {"not placed", 2, 3, 4, D::Intervalle(1, 52), false},
        {"a parent course", 0, 1, 4, D::Intervalle(1, 52), false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // The course is made current and changed in its buffer; without XiModifier the rules would
        // still see the case before.
        ASSERT_TRUE(TableCours().AllerA(autre));
        TypeCours& x = CoursCourant();
        x.GenreCours = c.genre;
        x.EtatPlacement = c.etat;
        x.Place = c.place;
        x.Domaine = c.semaines;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        EXPECT_EQ(AucunCoursEnConflit(td2, d2), !c.conflit);
        EXPECT_EQ(RaisonLienPartieImpossible(td2, d2), c.conflit ? LienCoursEnConflit : LienPossible);
        EXPECT_EQ(LienPartieInterdit(td2, d2), c.conflit);
    }
    // An unknown resource gives false, the same answer as a clash, so false alone does not prove
    // that courses collide.
    EXPECT_FALSE(AucunCoursEnConflit(9999, d2)) << "no resource A";
}

TEST_F(LiensPartieCoursTest, AnUnplacedCourseClashesWhenNoStartOfADayIsFreeOfTheOther)
{
    // The cases need a day longer than the course and the gaps they leave.
    ASSERT_GT(PlacesParJour, 4u);
    const auto ppj = static_cast<int32_t>(PlacesParJour);
    // TD2's unplaced course of two places stands for weeks 1..10; D2 holds
    // every place of every day in the weeks of each case but, when asked,
    // the last two places of the last day.
    const uint32_t libre = UnCours(td2, 2, 3, static_cast<int32_t>(NbPlaces), 2, D::Intervalle(1, 10));
    // A start is lost if the other resource is busy there in some week of the course: being taken
    // in weeks 5 and 6 is enough to block a course of weeks 1 to 10. A gap of two places at the
    // end of the last day lets the course of two places in, a gap of one does not. A course of ppj
    // + 1 places fits in no day, and that is not held against the link.
    const struct {
        const char* cas;
        D semaines;
        int32_t trou;    // places left free at the end of the last day
        int32_t duree;   // of TD2's course
        bool conflit;
    } cas[] = {
        {"every start taken in its weeks", D::Intervalle(5, 6), 0, 2, true},
        {"other weeks", D::Intervalle(11, 20), 0, 2, false},
        {"two places free at the end of the week", D::Intervalle(1, 10), 2, 2, false},
        {"one place free is not enough", D::Intervalle(1, 10), 1, 2, true},
        {"a course longer than a day has no start anyway", D::Intervalle(1, 10), 0, ppj + 1, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        ASSERT_TRUE(TableCours().AllerA(libre));
        // The length is rewritten for each case, since the same unplaced course serves them all.
        CoursCourant().Duree = c.duree;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        // The record numbers of the courses that fill the days, kept so that they can be deleted
        // after the case.
        std::vector<uint32_t> pleins;
        for (uint32_t jour = 0; jour < NbJours; ++jour) {
            // Only the last day is shortened, by the gap the case asks for.
            const int32_t duree = jour + 1 == NbJours ? ppj - c.trou : ppj;
            pleins.push_back(UnCours(d2, 2, 1, static_cast<int32_t>(jour) * ppj, duree, c.semaines));
        }
        EXPECT_EQ(AucunCoursEnConflit(td2, d2), !c.conflit);
        EXPECT_EQ(RaisonLienPartieImpossible(td2, d2), c.conflit ? LienCoursEnConflit : LienPossible);
        EXPECT_FALSE(LienPartieInterdit(td2, d2)) << "a student's enrolment judges placed courses only";
        // The filling courses must go before the next case, or their weeks would add to its own.
        for (uint32_t n : pleins) {
            ASSERT_TRUE(TableCours().AllerA(n));
            ASSERT_TRUE(XiSupprimer(TableCours().Handle()));
        }
    }
}

TEST_F(LiensPartieCoursTest, ACourseBothResourcesShareIsNoClash)
{
    const uint32_t commun = UnCours(td2, 2, 1, 4, 2, D::Intervalle(1, 10));
    // A second relation ties the same course to D2. Its identifier, 16 times 999, stays clear of
    // those UnCours gives out, which are 16 times a small counter.
    Inserer(SlotRelationCours, 16 * 999, [&](uint8_t* r) {
        auto* rel = reinterpret_cast<TypeRelationCours*>(r);
        rel->RessourceRelation = d2;
        rel->CoursRelation = commun;
        rel->GenreRessourceRelation = GenreDiplome;
        rel->SemainesRelation = D::Intervalle(1, 52);
    });
    EXPECT_TRUE(AucunCoursEnConflit(td2, d2));
    // Asked both ways round, because the two resources play different parts in the call.
    EXPECT_TRUE(AucunCoursEnConflit(d2, td2));
    // The exemption covers the shared course, not the pair of resources: a separate course of D2
    // on place 5 in week 10 meets the shared one.
    UnCours(d2, 2, 1, 5, 1, D::Intervalle(10, 10));
    EXPECT_FALSE(AucunCoursEnConflit(td2, d2)) << "another course of D2 at place 5 in week 10";
}

TEST_F(LiensPartieCoursTest, APlacedCourseOfBOnAnUnavailabilityOfA)
{
    // D2's course at places 4-5 in weeks 1..10; the unavailabilities are
    // those of TD1's diploma D1 unless a case says otherwise.
    UnCours(d2, 2, 1, 4, 2, D::Intervalle(1, 10));
    // An unplaced course whose recorded places are 10 and 11, there to show that those places are
    // ignored.
    UnCours(d2, 2, 3, 10, 2, D::Intervalle(1, 10));
    // In the first case places 5 to 7 in weeks 8 to 12 meet the course on place 5 in weeks 8 to
    // 10. Starting at place 6 just misses it. What counts is the first kind of unavailability,
    // recorded on the diploma: one recorded on the TD itself does not forbid anything here.
    const struct {
        const char* cas;
        uint32_t de;
        uint8_t genre;
        int32_t premiere, derniere;
        D semaines;
        bool libre;
    } cas[] = {
        {"over its second place in week 8", d1, GenreIndisponibilite, 5, 7, D::Intervalle(8, 12), false},
        {"next to it", d1, GenreIndisponibilite, 6, 7, D::Intervalle(1, 52), true},
        {"in other weeks", d1, GenreIndisponibilite, 4, 5, D::Intervalle(20, 30), true},
        {"the second kind", d1, GenreSecondaire, 4, 5, D::Intervalle(1, 52), true},
        {"the TD's own, not its diploma's", td1, GenreIndisponibilite, 4, 5, D::Intervalle(1, 52), true},
        {"under the unplaced course", d1, GenreIndisponibilite, 10, 11, D::Intervalle(1, 52), true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TypeIndisponibilite& i = IndisponibiliteCourant();
        // The buffer is shared by the whole table, so it is cleared before each case fills it.
        i = {};
        i.Genre = c.genre;
        i.Ressource = c.de;
        i.PremierePlace = c.premiere;
        i.DernierePlace = c.derniere;
        i.Semaines = c.semaines;
        ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
        // The record number is kept because the check may leave the table on another record, and
        // this one has to be deleted afterwards.
        const uint32_t n = TableIndisponibilite().NumeroCourant();
        // The teacher plays no part in the check, so finding him still current shows that the
        // position was restored.
        TableRessource().AllerA(prof);
        EXPECT_EQ(AucunCoursSurIndisponibilites(td1, d2), c.libre);
        EXPECT_EQ(TableRessource().NumeroCourant(), prof) << "the resource position is kept";
        ASSERT_TRUE(TableIndisponibilite().AllerA(n));
        ASSERT_TRUE(XiSupprimer(TableIndisponibilite().Handle()));
    }
    EXPECT_FALSE(AucunCoursSurIndisponibilites(td1, 9999)) << "no resource B";
}

TEST_F(LiensPartieTest, TheLinksByStudentsFlagRecomputesOrClearsTheDiplomasLinks)
{
    // D1 holds TD1, TD2 and TD4 (partition P4); a student follows D1,
    // TD1, TD2 and D2. Links: TD1-TD2 and TD1-TD4 optional, D1-D2
    // optional, TD1-TD3 obligatory (TD3 stands for D2).
    const uint32_t td4 = Ressource(GenreTD, "TD4", Partition(d1, "P4"));
    // A group made here already has its diploma's relation.
    for (uint32_t g : {td1, td2, td4})
        ASSERT_TRUE(RelationRessourceExiste(d1, g) || CreerRelationRessource(d1, g));
    ASSERT_TRUE(RelationRessourceExiste(d2, td3) || CreerRelationRessource(d2, td3));
    const uint32_t e = Eleve("SIMON");
    // TD4 is left out on purpose: no student joins it to TD1, so its link must stay optional.
    for (uint32_t r : {d1, td1, td2, d2})
        ASSERT_TRUE(CreerRelationRessourceEleve(r, e));
    ASSERT_TRUE(CreerLienPartie(td1, td2, 0));
    ASSERT_TRUE(CreerLienPartie(td1, td4, 0));
    ASSERT_TRUE(CreerLienPartie(d1, d2, 0));
    ASSERT_TRUE(CreerLienPartie(td1, td3, 1));
    // This setting is global: its value is kept here and put back at the end of the test.
    const bool parEleves = GestionParEleves;
    GestionParEleves = true;
    ParametresBase().LienSelonAutresClasses = 1;

    // Switched on (after being off): the TD sharing the student and the two
    // diplomas become obligatory both ways; TD4 shares none.
    ASSERT_TRUE(TableRessource().AllerA(d1));
    // Switching off first makes the next call a real change from off to on. The function works on
    // the current resource, so D1 is made current again before each call.
    ASSERT_TRUE(ModifierLiensSelonElevesRessource(0));
    ASSERT_TRUE(TableRessource().AllerA(d1));
    ASSERT_TRUE(ModifierLiensSelonElevesRessource(1));
    // SIMON follows both TD1 and TD2, and both D1 and D2, so these links turn obligatory in their
    // two records.
    EXPECT_EQ(Drapeau(td1, td2), 1);
    EXPECT_EQ(Drapeau(td2, td1), 1);
    EXPECT_EQ(Drapeau(d1, d2), 1);
    EXPECT_EQ(Drapeau(d2, d1), 1);
    EXPECT_EQ(Drapeau(td1, td4), 0);

    // Switched off: the links within D1 become optional; those that leave
    // it stay.
    ASSERT_TRUE(TableRessource().AllerA(d1));
    ASSERT_TRUE(ModifierLiensSelonElevesRessource(0));
    EXPECT_EQ(Drapeau(td1, td2), 0);
    EXPECT_EQ(Drapeau(td2, td1), 0);
    // D1-D2 stays obligatory although the switch-on set it: clearing is limited to links with both
    // ends inside D1.
    EXPECT_EQ(Drapeau(d1, d2), 1);
    EXPECT_EQ(Drapeau(td1, td3), 1);

    // Without the base parameter the diplomas' link is left alone.
    ParametresBase().LienSelonAutresClasses = 0;
    ASSERT_TRUE(TableRessource().AllerA(d1));
    // The diplomas' link is put back to optional, so that a wrong recomputation would show as 1
    // below.
    static_cast<void>(ModifierObligatoireLienPartie(d1, d2, 0));
    ASSERT_TRUE(ModifierLiensSelonElevesRessource(1));
    // The link within D1 is raised again, so the recomputation did run; the parameter only holds
    // back the one between diplomas.
    EXPECT_EQ(Drapeau(td1, td2), 1);
    EXPECT_EQ(Drapeau(d1, d2), 0);
    GestionParEleves = parEleves;
}
