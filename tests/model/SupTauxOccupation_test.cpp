/*
 * Checks the occupation figures of courses, teachers and rooms, the marking and deferred
 * computation that keep them up to date, and the apprenticeship cumulations and hour control built
 * on them. The fixtures fill small tables with weightings, courses, relations and holidays, run a
 * computation on the current record or on the whole table, then read the figures back from the
 * stored resources. Tables are positional: a helper that inserts or selects a record leaves it
 * current, and many calls depend on that. Parameters, hooks and thresholds are shared between
 * tests, so the fixtures save and restore them. The closing tests cover text conversions, rounding
 * and the stream format of the settings.
 */
#include "model/placement/SupTauxOccupation.h"

#include "RelationsTest.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetDonnee.h"
#include "dataclient/NetXi.h"
#include "model/placement/SupControleCFA.h"
#include "model/placement/SupCumulFamille.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupJourFerie.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupMAJRessource.h"
#include "model/tables/SupMatiere.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupStatut.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

// Both bounds are included: (1, 4) is four weeks and (5, 7) is three, which the expected minutes
// below rely on.
D SemainesTauxOccupation(int32_t premiere, int32_t derniere) { return D::Intervalle(premiere, derniere); }

// Builds a week set with gaps, such as {1, 2, 5}, which an interval cannot express.
D semaines(std::initializer_list<int32_t> ws)
{
    D d;
    for (int32_t w : ws)
        d.Inclure(w);
    return d;
}

// Inserts a record by copying it over the table's work record. The cast is unchecked, so R has to
// be the record type of that very table. The new record stays current and its number is returned;
// the other records refer to it by that number, not by its identifier.
template <class R>
uint32_t AjouterTauxOccupation(TTableModele& t, const R& r)
{
    // The work record is reset before the copy, so nothing of the previous current record is
    // carried into the insertion.
    t.Initialiser();
    *static_cast<R*>(t.Travail()) = r;
    EXPECT_TRUE(XiInserer(t.Handle())) << t.Nom();
    return t.NumeroCourant();
}

// Weeks count from 1, so element 0 of the vector is week 1. With the default of 12, a course of
// weeks 1..10 also shows two weeks that must stay at zero.
std::vector<int32_t> Hebdo(const TFixedArrayOfValeurHebdomadaire& a, int32_t jusqua = 12)
{
    std::vector<int32_t> v;
    for (int32_t w = 1; w <= jusqua; ++w)
        v.push_back(a.GetValeur(w));
    return v;
}

// Months count from 1 and follow the school year: month 1 is September, since the year starts on 7
// September.
std::vector<int32_t> Mois(const TFixedArrayOfValeurMensuelle& a, int32_t jusqua = 4)
{
    std::vector<int32_t> v;
    for (int32_t m = 1; m <= jusqua; ++m)
        v.push_back(a.GetValeur(m));
    return v;
}

// The year starts on Monday 7 September 2026; a grid of one day (Monday)
// of 20 places, 2 places per hour. Weightings: identifier 1 a factor of 1,
// identifier 2 one half.
class TauxOccupationTest : public RelationsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the insertions below need its tables. The shared
        // settings are saved before they are overwritten, so that TearDown can put them back.
        RelationsTest::SetUp();
        premiereAvant = ParametresBase().PremiereDate;
        apportAnnuelAvant = ApportProfesseurAnnuel;
        // Off by default here, so a teacher's main figure covers the treatment weeks; one test
        // turns it on to see the figures change places.
        ApportProfesseurAnnuel = false;
        // Weeks are numbered from this Monday, and the holidays and monthly totals are derived
        // from it: week 5 is 5 October, the first one in October.
        ParametresBase().PremiereDate = EncodeDate(2026, 9, 7);
        // Factors are stored in 36000ths: 36000 is a factor of 1 and 18000 one half.
        unite = AjouterTauxOccupation(TablePonderation(), TypePonderation{1, 36000});
        moitie = AjouterTauxOccupation(TablePonderation(), TypePonderation{2, 18000});
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down. The apprenticeship flag is put back to 0
        // rather than to a saved value, because a derived fixture turns it on.
        ParametresBase().PremiereDate = premiereAvant;
        ParametresBase().ActivationCFA = 0;
        ApportProfesseurAnnuel = apportAnnuelAvant;
        RelationsTest::TearDown();
    }
    // A course of `duree` places in state `etat`, placed at `place` on
    // `domaine` (unplaced with place -1), over `potentiel`; current.
    uint32_t UnCours(int32_t id, int32_t duree, uint8_t etat, int32_t place, const D& domaine, const D& potentiel,
                     int32_t nombreSemaines = 0, bool mobile = false)
    {
        // The base fixture inserts the course with its identifier, domain and mobility; the
        // remaining fields are then set in the work record and stored by the modification below.
        const uint32_t n = Cours(id, domaine, mobile);
        TypeCours& c = CoursCourant();
        c.Duree = duree;
        c.EtatPlacement = etat;
        // An unplaced course carries NbPlaces, one past the last valid place, instead of the -1
        // used by the callers.
        c.Place = place < 0 ? static_cast<int32_t>(NbPlaces) : place;
        c.DomainePotentiel = potentiel;
        // With no explicit number of weeks, the course lasts as many weeks as its potential domain
        // holds. Passing 10 with four potential weeks makes the two differ, which is how the
        // spreading cases are built.
        c.NombreSemaines = nombreSemaines ? nombreSemaines : TMethodesDomaine::NombreSemaines(potentiel);
        // Both weightings start at a factor of 1, so the two series of figures agree until a test
        // changes one of them.
        c.Ponderation = static_cast<int32_t>(unite);
        c.PonderationT2 = static_cast<int32_t>(unite);
        EXPECT_TRUE(XiModifier(TableCours().Handle()));
        return n;
    }
    static void Relation(uint32_t ressource, uint32_t cours, const D& semaines)
    {
        TypeRelationCours r{};
        // Identifiers are multiples of TailleReseauRelationCours that follow the insertion order:
        // the third relation gets three times that size. A pushed order further down finds its
        // relation by this rule.
        r.IdentifiantRelation = static_cast<int32_t>(TableRelationCours().Nombre() + 1) * TailleReseauRelationCours;
        r.RessourceRelation = ressource;
        r.CoursRelation = cours;
        // The kind is copied from the resource itself, so the same helper attaches a teacher, a
        // room or a class.
        r.GenreRessourceRelation = LaRessource(ressource).Genre;
        r.SemainesRelation = semaines;
        AjouterTauxOccupation(TableRelationCours(), r);
    }
    static void JourFerie(int32_t id, int32_t semaine)
    {
        // The date is that of the Monday of the given week: week 3 gives 7 September plus 14 days,
        // 21 September. Start and end are the same day, so the holiday lasts one day, which is the
        // whole week on this grid.
        const TDateTime jour = EncodeDate(2026, 9, 7) + 7.0 * (semaine - 1);
        AjouterTauxOccupation(TableJourFerie(), TypeJourFerie{id, {}, jour, jour});
    }
    // The figures of a resource after computing it alone.
    static TypeRessource Calculer(uint32_t ressource, const TParametresOccupation& p)
    {
        // The computation takes the current resource, so the table is positioned first. The
        // figures are then read back through the resource's number.
        EXPECT_TRUE(TableRessource().AllerA(ressource));
        CalculerTauxOccupationRessource(p);
        return LaRessource(ressource);
    }
    static TParametresOccupation Sur(const D& semaines)
    {
        // Starts from the default parameters and replaces the weeks alone; a test that needs
        // another option changes it on the returned copy.
        TParametresOccupation p;
        p.Semaines = semaines;
        return p;
    }

    TDateTime premiereAvant = 0;
    bool apportAnnuelAvant = false;
    uint32_t unite = 0, moitie = 0;
};

} // namespace

TEST_F(TauxOccupationTest, MinutesOfACourseInAWeekSet)
{
    // The holiday falls inside most of the week sets below, so each case also shows whether it is
    // deducted. The unplaced cases keep their full minutes although week 3 is among their weeks.
    JourFerie(1, 3);
    // A place lasts 30 minutes: a length of 3 is 90 minutes and a length of 2 is 60. The field x
    // is the week set over which the minutes are asked.
    struct Cas {
        const char* nom;
        int32_t duree, place, semainesCours;
        uint8_t etat;
        D domaine, potentiel, x;
        bool compterTous, feriesNonDeduits;
        int32_t minutes;
    };
    const D rien;
    // An unplaced course spreads its total evenly, the remainder going one minute at a time to the
    // first potential weeks: 90 x 10 = 900 minutes over 7 weeks is 128 each with 4 left, so weeks
    // 1..4 carry 129. A placed course counts its length in the weeks shared by its domain and x:
    // for weeks 9..20 against 1..10 that is two weeks, 120 minutes.
    const std::vector<Cas> cas = {
        {"L 90, 10 weeks over 4 potential weeks: 4 x 225", 3, -1, 10, 0, rien, SemainesTauxOccupation(1, 4),
         SemainesTauxOccupation(1, 4), true, false, 900},
        {"over 7 potential weeks: 4 x 129 + 3 x 128", 3, -1, 10, 0, rien, SemainesTauxOccupation(1, 7),
         SemainesTauxOccupation(1, 7), true, false, 900},
        {"the first four potential weeks carry 129", 3, -1, 10, 0, rien, SemainesTauxOccupation(1, 7),
         SemainesTauxOccupation(1, 4), true, false, 4 * 129},
        {"the last three 128", 3, -1, 10, 0, rien, SemainesTauxOccupation(1, 7), SemainesTauxOccupation(5, 7), true,
         false, 3 * 128},
        {"state 3 counts nothing without count-all", 3, -1, 10, 3, rien, SemainesTauxOccupation(1, 4),
         SemainesTauxOccupation(1, 4), false, false, 0},
        {"state 3 counts nothing without count-all, placed too", 2, 0, 0, 3, SemainesTauxOccupation(1, 10),
         SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 52), false, false, 0},
        {"state 3 placed with count-all: no holiday taken off", 2, 0, 0, 3, SemainesTauxOccupation(1, 10),
         SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 52), true, false, 600},
        {"placed state 1: the holiday week is taken off", 2, 0, 0, 1, SemainesTauxOccupation(1, 10),
         SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 52), true, false, 540},
        {"placed state 1 with holidays not taken off", 2, 0, 0, 1, SemainesTauxOccupation(1, 10),
         SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 52), false, true, 600},
        {"placed: only the weeks of its domain", 2, 0, 0, 2, SemainesTauxOccupation(1, 10),
         SemainesTauxOccupation(1, 10), SemainesTauxOccupation(9, 20), true, false, 120},
        {"unplaced without potential weeks: nothing to spread over", 3, -1, 10, 0, rien, rien,
         SemainesTauxOccupation(1, 4), true, false, 0},
    };
    int32_t id = 1000;
    for (const Cas& c : cas) {
        // Each case gets its own identifier and leaves its course current, which is the one the
        // duration function measures.
        UnCours(++id, c.duree, c.etat, c.place, c.domaine, c.potentiel, c.semainesCours);
        EXPECT_EQ(DureeCoursSurSemaines(c.x, c.compterTous, c.feriesNonDeduits), c.minutes) << c.nom;
    }
}

TEST_F(TauxOccupationTest, WeeklyAndMonthlyFiguresOfACourse)
{
    // Week 2 is 14 September, so deducting the holiday lowers the September total and leaves
    // October alone.
    JourFerie(1, 2);
    TFixedArrayOfValeurHebdomadaire h1, h2;
    TFixedArrayOfValeurMensuelleQZ m1, m2;

    // Placed on Monday for one hour in weeks 1, 2, 5 (September, October);
    // the second weighting one half.
    UnCours(1, 2, 1, 0, semaines({1, 2, 5}), semaines({1, 2, 5}));
    // The change stays in the work record and is not stored, yet the second series below follows
    // it: the computation reads the current course from there.
    CoursCourant().PonderationT2 = static_cast<int32_t>(moitie);
    // The last argument set to true keeps the holidays in. Weeks 1 and 2 are in September and week
    // 5 in October, hence 2 x 60 = 120 and 60; the second series is half of each.
    DureesHebdoMensuellesCours(D::Tout(), h1, h2, m1, m2, true);
    EXPECT_EQ(Hebdo(h1, 6), (std::vector<int32_t>{60, 60, 0, 0, 60, 0}));
    EXPECT_EQ(Hebdo(h2, 6), (std::vector<int32_t>{30, 30, 0, 0, 30, 0}));
    EXPECT_EQ(Mois(m1), (std::vector<int32_t>{120, 60, 0, 0}));
    EXPECT_EQ(Mois(m2), (std::vector<int32_t>{60, 30, 0, 0}));
    DureesHebdoMensuellesCours(D::Tout(), h1, h2, m1, m2, false);
    EXPECT_EQ(Hebdo(h1, 6), (std::vector<int32_t>{60, 0, 0, 0, 60, 0})) << "the holiday of week 2 taken off";
    EXPECT_EQ(Mois(m1), (std::vector<int32_t>{60, 60, 0, 0}));
    // The four arrays are reused from the previous call, so the zero in week 1 also shows that a
    // call clears what an earlier one left.
    DureesHebdoMensuellesCours(semaines({5}), h1, h2, m1, m2, false);
    EXPECT_EQ(Hebdo(h1, 6), (std::vector<int32_t>{0, 0, 0, 0, 60, 0})) << "only the weeks asked";

    // Not placed: weekly figures, no monthly ones.
    UnCours(2, 2, 0, -1, SemainesTauxOccupation(1, 2), SemainesTauxOccupation(1, 2));
    // Holidays are to be deducted here, but week 2 keeps its 60 minutes: an unplaced course has no
    // known day that could coincide with one.
    DureesHebdoMensuellesCours(D::Tout(), h1, h2, m1, m2, false);
    EXPECT_EQ(Hebdo(h1, 3), (std::vector<int32_t>{60, 60, 0}));
    EXPECT_EQ(Mois(m1), (std::vector<int32_t>{0, 0, 0, 0}));

    // Spread over 7 potential weeks: 900 minutes, the first 4 take 129.
    UnCours(3, 3, 0, -1, D{}, SemainesTauxOccupation(1, 7), 10, true);
    DureesHebdoMensuellesCours(D::Tout(), h1, h2, m1, m2, false);
    EXPECT_EQ(Hebdo(h1, 8), (std::vector<int32_t>{129, 129, 129, 129, 128, 128, 128, 0}));
    // Both weightings are 1, so the second series adds up to the same total as the first: 4 x 129
    // + 3 x 128 = 900.
    EXPECT_EQ(h2.SommeSurDomaine(D::Tout()), 900);
    EXPECT_EQ(m1.SommeMois(TousLesMois), 0);

    // Spread without potential weeks: nothing.
    UnCours(4, 3, 0, -1, SemainesTauxOccupation(1, 4), D{}, 10, true);
    DureesHebdoMensuellesCours(D::Tout(), h1, h2, m1, m2, false);
    EXPECT_EQ(h1.SommeSurDomaine(D::Tout()), 0);
    EXPECT_EQ(h2.SommeSurDomaine(D::Tout()), 0);
}

TEST_F(TauxOccupationTest, ACoursesWeighting)
{
    ASSERT_TRUE(TablePonderation().AllerA(moitie));
    // Record 99 does not exist and 0 is no record number; both fall back to the weighting of
    // identifier 1. The current record is the half one, so a lookup that read the current record
    // after a failed search would give 18000 instead.
    const std::vector<std::pair<uint32_t, uint32_t>> cas = {{moitie, 18000}, {99, 36000}, {0, 36000}};
    for (auto [numero, valeur] : cas)
        EXPECT_EQ(ValeurPonderationCours(numero), valeur) << numero;
    EXPECT_EQ(TablePonderation().NumeroCourant(), moitie) << "the position is kept";
    // Without the weighting of identifier 1, a factor of 1, not the record
    // that happens to be current.
    ASSERT_TRUE(TablePonderation().AllerA(unite));
    ASSERT_TRUE(XiSupprimer(TablePonderation().Handle()));
    ASSERT_TRUE(TablePonderation().AllerA(moitie));
    EXPECT_EQ(ValeurPonderationCours(99), 36000u);
}

TEST_F(TauxOccupationTest, ATeachersFiguresFollowTheDividingOption)
{
    // One hour on weeks 1..10, the teacher in all of them; the treatment
    // weeks 1..4. A parent course is not counted.
    const uint32_t c = UnCours(1, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    // The changed weighting has to be stored, unlike in the test of the weekly figures, because
    // the resource's computation reaches the course through its relations and not as a record
    // already prepared.
    CoursCourant().Ponderation = static_cast<int32_t>(moitie);
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    Relation(Durand, c, SemainesTauxOccupation(1, 10));
    const uint32_t parent = UnCours(2, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    CoursCourant().GenreCours = 0;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    Relation(Durand, parent, SemainesTauxOccupation(1, 10));

    // The main figure takes the weeks asked, 4 x 60 = 240 minutes, and the second the whole
    // presence, 10 x 60 = 600. The two weighted figures are half of these, in the same order.
    TypeRessource r = Calculer(Durand, Sur(SemainesTauxOccupation(1, 4)));
    EXPECT_EQ(r.OccupationAnnuelle, 240) << "the treatment weeks";
    EXPECT_EQ(r.OccupationSeconde, 600);
    EXPECT_EQ(r.OccupationsProfesseur[0], 120) << "weighted by one half";
    EXPECT_EQ(r.OccupationsProfesseur[1], 300);

    // With the option on, the two week sets change places: the same four values are expected,
    // swapped within each pair.
    ApportProfesseurAnnuel = true;
    r = Calculer(Durand, Sur(SemainesTauxOccupation(1, 4)));
    EXPECT_EQ(r.OccupationAnnuelle, 600) << "the weeks of presence";
    EXPECT_EQ(r.OccupationSeconde, 240);
    EXPECT_EQ(r.OccupationsProfesseur[0], 300);
    EXPECT_EQ(r.OccupationsProfesseur[1], 120);

    // The count-all flag off: a course in state 3 counts nothing.
    ASSERT_TRUE(TableCours().AllerA(c));
    CoursCourant().EtatPlacement = 3;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    TParametresOccupation p = Sur(SemainesTauxOccupation(1, 4));
    p.CompterTousLesCours = false;
    r = Calculer(Durand, p);
    EXPECT_EQ(r.OccupationAnnuelle, 0);
    EXPECT_EQ(r.OccupationSeconde, 0);
}

TEST_F(TauxOccupationTest, ARoomsRate)
{
    // One hour (2 of the 20 places of the week) in weeks 1..10.
    const uint32_t c = UnCours(1, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    Relation(S101, c, SemainesTauxOccupation(1, 10));
    // Adds an unavailability of the room on places premiere to derniere, both included: 0 to 9 is
    // ten places, half of the week.
    auto indisponible = [](int32_t id, int32_t premiere, int32_t derniere, const D& semaines) {
        TypeIndisponibilite i{};
        i.Identifiant = id;
        i.Genre = GenreIndisponibilite;
        i.Ressource = S101;
        i.PremierePlace = premiere;
        i.DernierePlace = derniere;
        i.Semaines = semaines;
        AjouterTauxOccupation(TableIndisponibilite(), i);
    };

    TParametresOccupation p = Sur(SemainesTauxOccupation(1, 10));
    TypeRessource r = Calculer(S101, p);
    // For a room the main figure is a percentage and not minutes: 2 places x 10 weeks = 20 used,
    // out of 20 places x 10 weeks = 200. The minutes go into the second figure.
    EXPECT_EQ(r.OccupationAnnuelle, 10) << "20 places of 200";
    EXPECT_EQ(r.OccupationSeconde, 600) << "the minutes";

    // An empty week set leaves nothing to divide by. The rate is then 100, whereas a room whose
    // places are all unavailable gives 0 further down.
    EXPECT_EQ(Calculer(S101, Sur(D{})).OccupationAnnuelle, 100) << "no place to use: 100";

    p.TauxSansIndisponibilites = false;
    // Ten places a week are removed, leaving 100 over ten weeks. The course sits on places 0 and
    // 1, inside the unavailable range, and its 20 places still count: 20 x 100 / 100 = 20.
    indisponible(1, 0, 9, SemainesTauxOccupation(1, 10));
    EXPECT_EQ(Calculer(S101, p).OccupationAnnuelle, 20) << "20 places of the 100 left";
    p.TauxSansIndisponibilites = true;
    EXPECT_EQ(Calculer(S101, p).OccupationAnnuelle, 10) << "unavailability ignored";

    p.TauxSansIndisponibilites = false;
    indisponible(2, 10, 19, SemainesTauxOccupation(1, 10));
    EXPECT_EQ(Calculer(S101, p).OccupationAnnuelle, 0) << "every place unavailable";

    // A holiday on the Monday of week 3 takes a day of places off (the
    // course, in state 3, keeps its 20 places).
    TableIndisponibilite().CreerTable();
    JourFerie(1, 3);
    ASSERT_TRUE(TableCours().AllerA(c));
    CoursCourant().EtatPlacement = 3;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    // The holiday removes 20 of the 200 places. The division is an integer one: 2000 / 180 gives
    // 11.
    EXPECT_EQ(Calculer(S101, Sur(SemainesTauxOccupation(1, 10))).OccupationAnnuelle, 20 * 100 / 180);
    TParametresOccupation sansFeries = Sur(SemainesTauxOccupation(1, 10));
    // With holidays kept in, the base is 200 places again and the rate returns to 20 x 100 / 200 =
    // 10.
    sansFeries.FeriesNonDeduits = true;
    EXPECT_EQ(Calculer(S101, sansFeries).OccupationAnnuelle, 10);
}

TEST_F(TauxOccupationTest, TheOccupationUpdatesComputeTheMarkedResource)
{
    const uint32_t c = UnCours(1, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    Relation(Durand, c, SemainesTauxOccupation(1, 10));
    // The update of a marked resource goes through a replaceable computation, so the occupation
    // one has to be installed before the resource is marked and updated.
    InstallerRecalculOccupation();
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    MarquerRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_EQ(LaRessource(Durand).OccupationAnnuelle, 600);
    // The update also clears the mark; otherwise the same resource would be computed again at each
    // later request.
    EXPECT_FALSE(RessourceCouranteAMettreAJour());
    // Puts an empty computation back, so that tests which mark resources for other reasons do not
    // run this one.
    DefinirRecalculRessource({});
}

TEST_F(TauxOccupationTest, TheServersOrdersMarkTheResourcesOfACourse)
{
    const uint32_t c = UnCours(102, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    Relation(Durand, c, SemainesTauxOccupation(1, 10));
    Relation(S101, c, SemainesTauxOccupation(1, 10));
    const uint32_t autre = UnCours(204, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
    Relation(Terminale, autre, SemainesTauxOccupation(1, 10));
    // Empties the set of waiting resources after the insertions, so that what it holds later comes
    // from the orders alone.
    ReinitialiserMiseAJour();
    // Plays a server order on the network side of a table. The model table leads to its network
    // counterpart through its number, and the order then carries the counterpart's own number.
    // Kind 2 is a deletion.
    auto ordre = [&](TTableModele& table, uint8_t genre, int32_t identifiant) {
        auto* reseau = dynamic_cast<TNetXi*>(base->TableParNumero(table.NumeroTable()));
        ASSERT_NE(reseau, nullptr);
        TypeEnregistrementModif m;
        m.Genre = genre;
        m.NumeroTable = reseau->NumeroTable();
        m.Identifiant = identifiant;
        EXPECT_TRUE(reseau->TraiterModification(m).Erreur() == nullptr);
    };
    // Copies the waiting resources into a vector. The set is read from index 1 up to and including
    // its count.
    auto marquees = [] {
        std::vector<uint32_t> v;
        const TypeEnsembleTrie& e = MiseAJourRessource().Ensemble;
        for (int32_t i = 1; i <= e.Nombre; ++i)
            v.push_back(e[i]);
        return v;
    };

    // The relation of Terminale goes: Terminale waits.
    ordre(TableRelationCours(), 2, 3 * TailleReseauRelationCours);
    EXPECT_EQ(marquees(), std::vector<uint32_t>{Terminale});
    // The first course goes: its teacher and its room wait, not the other
    // course's resources.
    ViderMiseAJour();
    ReinitialiserMiseAJour();
    ordre(TableCours(), 2, 102);
    // The order is that of the set and not of the insertions: Durand's relation was added before
    // the room's. Terminale, attached to the other course, must not appear.
    EXPECT_EQ(marquees(), (std::vector<uint32_t>{S101, Durand}));
    ViderMiseAJour();
    ReinitialiserMiseAJour();
}

namespace {

// The computation of every resource waiting for its first need: DURAND
// teaches one hour in weeks 1..10 (course weighted one half) in room S101.
class TauxOccupationEnAttenteTest : public TauxOccupationTest {
protected:
    void SetUp() override
    {
        TauxOccupationTest::SetUp();
        // The user's weeks take part in the computation, so they are saved, then widened to the
        // whole year before the unit is initialised.
        semainesAvant = ParametresUtilisateur().Domaine;
        ParametresUtilisateur().Domaine = TypeDomaineHebdomadaire::Tout();
        const uint32_t c = UnCours(1, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
        CoursCourant().Ponderation = static_cast<int32_t>(moitie);
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        Relation(Durand, c, SemainesTauxOccupation(1, 10));
        Relation(S101, c, SemainesTauxOccupation(1, 10));
        // As the program starts the unit: the user's parameters, the
        // occupation updates, the hook of the pushed orders.
        InitialiserSupTauxOccupation();
        ReinitialiserMiseAJour();
    }
    void TearDown() override
    {
        // The unit is shut down before the marks are emptied and the user's weeks restored, and
        // the tables go last, with the base fixture.
        FinaliserSupTauxOccupation();
        ViderMiseAJour();
        ReinitialiserMiseAJour();
        ParametresUtilisateur().Domaine = semainesAvant;
        TauxOccupationTest::TearDown();
    }
    // The figures of every resource as the computation right after the
    // reading gives them.
    static std::vector<TypeRessource> ToutCalcule(const TParametresOccupation& p)
    {
        CalculerTauxOccupation(p);
        std::vector<TypeRessource> v;
        for (uint32_t n = 1; n <= TableRessource().Nombre(); ++n)
            v.push_back(LaRessource(n));
        return v;
    }
    static void EgalesA(const std::vector<TypeRessource>& attendues, const char* cas)
    {
        // Record numbers start at 1 and the vector at 0, hence the shift by one. The four figures
        // are compared for each resource, so one left out of the computation is reported by its
        // number.
        for (uint32_t n = 1; n <= attendues.size(); ++n) {
            const TypeRessource r = LaRessource(n);
            const TypeRessource& a = attendues[n - 1];
            EXPECT_EQ(r.OccupationAnnuelle, a.OccupationAnnuelle) << cas << ", resource " << n;
            EXPECT_EQ(r.OccupationSeconde, a.OccupationSeconde) << cas << ", resource " << n;
            EXPECT_EQ(r.OccupationsProfesseur[0], a.OccupationsProfesseur[0]) << cas << ", resource " << n;
            EXPECT_EQ(r.OccupationsProfesseur[1], a.OccupationsProfesseur[1]) << cas << ", resource " << n;
        }
    }
    // Sets the stored figures to zero, so that a computation that did not run cannot pass thanks
    // to the results of the previous case.
    static void Effacer()
    {
        for (uint32_t n = 1; n <= TableRessource().Nombre(); ++n) {
            ASSERT_TRUE(TableRessource().AllerA(n));
            TypeRessource& r = RessourceCourant();
            r.OccupationAnnuelle = r.OccupationSeconde = 0;
            r.OccupationsProfesseur[0] = r.OccupationsProfesseur[1] = 0;
            ASSERT_TRUE(XiModifier(TableRessource().Handle()));
        }
    }
    // A deletion pushed by the server, through the hook the model installs.
    void Supprimer(TTableModele& table, int32_t identifiant)
    {
        auto* reseau = dynamic_cast<TNetXi*>(base->TableParNumero(table.NumeroTable()));
        ASSERT_NE(reseau, nullptr);
        TypeEnregistrementModif m;
        m.Genre = 2;
        m.NumeroTable = reseau->NumeroTable();
        m.Identifiant = identifiant;
        ASSERT_TRUE(CrochetAvantOrdreModif());
        CrochetAvantOrdreModif()();
        EXPECT_TRUE(reseau->TraiterModification(m).Erreur() == nullptr);
    }
    TypeDomaineHebdomadaire semainesAvant;
};

} // namespace

// Whatever first needs the figures finds every resource computed as right
// after the reading, and the current resource's work record shows them.
TEST_F(TauxOccupationEnAttenteTest, TheFirstNeedComputesEveryResource)
{
    // The reference is taken before anything is deferred. Durand's 600 minutes and the weighted
    // 300 are checked first, because a comparison between two sets of zeros would prove nothing.
    const std::vector<TypeRessource> attendues = ToutCalcule(TParametresOccupation{});
    ASSERT_EQ(attendues[Durand - 1].OccupationAnnuelle, 600);
    ASSERT_EQ(attendues[Durand - 1].OccupationsProfesseur[0], 300);
    // Each need is an action that works on the current resource; the loop selects Durand before
    // calling it.
    struct Cas {
        const char* nom;
        std::function<void()> besoin;
    };
    const std::vector<Cas> cas = {
        {"a text about to show a resource that is not marked", [] { MettreAJourTauxOccupationCourant(); }},
        {"the update of a marked resource",
         [] {
             MarquerRessourceCourante();
             MettreAJourRessourceCourante();
         }},
        {"a pushed order", [] { CrochetAvantOrdreModif()(); }},
        {"the explicit call", [] { AssurerTauxOccupation(); }},
    };
    for (const Cas& c : cas) {
        // The order matters: the figures are erased first, then the computation is put on hold,
        // then the resource is selected. The checks before the need show that neither the
        // preparation nor the selection computes anything.
        Effacer();
        PreparerTauxOccupation();
        ASSERT_TRUE(TableRessource().AllerA(Durand));
        EXPECT_TRUE(TauxOccupationEnAttente()) << c.nom;
        EXPECT_EQ(LaRessource(Durand).OccupationAnnuelle, 0) << c.nom << ": nothing computed before the need";
        c.besoin();
        EXPECT_FALSE(TauxOccupationEnAttente()) << c.nom;
        EgalesA(attendues, c.nom);
        // The computation walks through the whole resource table, so it has to come back to the
        // record the caller was on and read it again. Otherwise the work record would still show
        // the erased zeros.
        EXPECT_EQ(TableRessource().NumeroCourant(), Durand) << c.nom;
        EXPECT_EQ(RessourceCourant().OccupationAnnuelle, 600) << c.nom << ": the work record is read again";
        EXPECT_FALSE(RessourceCouranteAMettreAJour()) << c.nom;
    }
}

// The waiting computation counts with the user's parameters of the reading;
// a resource updated afterwards with those of its update, as before.
TEST_F(TauxOccupationEnAttenteTest, TheParametersAreThoseOfTheReading)
{
    // Ten weeks are in force when the computation is put on hold and five when it runs. The first
    // result is 10 x 60 = 600, from the weeks kept at the time of the preparation; once marked,
    // the resource is computed with the present weeks, 5 x 60 = 300.
    ParametresUtilisateur().Domaine = SemainesTauxOccupation(1, 10);
    PreparerTauxOccupation();
    ParametresUtilisateur().Domaine = SemainesTauxOccupation(1, 5);
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    MettreAJourTauxOccupationCourant();
    EXPECT_EQ(LaRessource(Durand).OccupationAnnuelle, 600);
    MarquerRessourceCourante();
    MettreAJourTauxOccupationCourant();
    EXPECT_EQ(LaRessource(Durand).OccupationAnnuelle, 300);
}

// A change that marks no resource (the course's weighting goes, the
// weighting of identifier 1 replaces it) leaves the figures of before until
// the resource is computed again: the waiting computation runs before the
// change, not after it.
TEST_F(TauxOccupationEnAttenteTest, APushedChangeFindsTheFiguresComputed)
{
    PreparerTauxOccupation();
    // The order goes through the hook, which runs the waiting computation while the weighting of
    // one half still exists: 600 x 1/2 = 300.
    Supprimer(TablePonderation(), 2);
    EXPECT_FALSE(TauxOccupationEnAttente());
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    // Nothing is waiting and the resource is not marked, so this call leaves the stored figure
    // alone. After the mark, the missing weighting falls back to a factor of 1 and the figure
    // becomes 600.
    MettreAJourTauxOccupationCourant();
    EXPECT_EQ(LaRessource(Durand).OccupationsProfesseur[0], 300) << "weighted one half, as computed before the change";
    MarquerRessourceCourante();
    MettreAJourTauxOccupationCourant();
    EXPECT_EQ(LaRessource(Durand).OccupationsProfesseur[0], 600);
}

// Closing the base drops the waiting computation: a base read again waits
// for its own.
TEST_F(TauxOccupationEnAttenteTest, ClosingTheBaseDropsIt)
{
    PreparerTauxOccupation();
    base->LibererTables();
    EXPECT_FALSE(TauxOccupationEnAttente());
    base->CreerTables();
    // With nothing on hold this call has no computation to run, and it must cope with freshly
    // created, empty tables.
    AssurerTauxOccupation();
    EXPECT_EQ(TableRessource().Nombre(), 0u);
}

namespace {

// The apprenticeship family "CFA" with its headings T1, T2, T3, A1, A2; the
// subject MATH (coefficient 1.5) under T1, ANG under T2, HIST under no
// heading; DURAND teaches MATH one hour in weeks 1..10 and ANG one hour in
// weeks 1..5; his weekly quota is 3 hours.
class CumulFamilleTest : public TauxOccupationTest {
protected:
    void SetUp() override
    {
        TauxOccupationTest::SetUp();
        // The flag has to be on before the hour control is initialised at the end of this method,
        // and before a computation cumulates anything.
        ParametresBase().ActivationCFA = 1;
        seuilAvant = SeuilHSSProfesseur;
        TypeFamille f{};
        f.Identifiant = 1;
        f.Genre = GenreFamilleMatiere;
        f.Libelle.Affecter("CFA");
        cfa = AjouterTauxOccupation(TableFamille(), f);
        // The headings are found by these labels. Their record numbers are kept in the same order,
        // so rubriques[0] is T1 and rubriques[1] is T2.
        for (const char* nom : {"T1", "T2", "T3", "A1", "A2"}) {
            TypeSousFamille s{};
            s.Identifiant = static_cast<int32_t>(TableSousFamille().Nombre() + 1);
            s.Famille = cfa;
            s.Nom.Affecter(nom);
            rubriques.push_back(AjouterTauxOccupation(TableSousFamille(), s));
        }
        // Coefficients are stored in ten-thousandths: 15000 is 1.5.
        math = Matiere(1, "MATH", 15000);
        ang = Matiere(2, "ANG", 0);
        hist = Matiere(3, "HIST", 0);
        Classer(1, math, rubriques[0]);
        Classer(2, ang, rubriques[1]);
        coursMath = UnCours(1, 2, 1, 0, SemainesTauxOccupation(1, 10), SemainesTauxOccupation(1, 10));
        // UnCours has already stored the course; the subject is added to the work record, which is
        // still current, and stored by a second modification.
        CoursCourant().Matiere = math;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        Relation(Durand, coursMath, SemainesTauxOccupation(1, 10));
        const uint32_t c2 = UnCours(2, 2, 1, 0, SemainesTauxOccupation(1, 5), SemainesTauxOccupation(1, 5));
        CoursCourant().Matiere = ang;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        Relation(Durand, c2, SemainesTauxOccupation(1, 5));
        const uint32_t c3 = UnCours(3, 2, 1, 0, SemainesTauxOccupation(1, 5), SemainesTauxOccupation(1, 5));
        CoursCourant().Matiere = hist;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        Relation(Durand, c3, SemainesTauxOccupation(1, 5));
        TypeQuotite q{};
        q.Identifiant = 1;
        q.Professeur = Durand;
        // One quota per week, in hundredths of an hour: 300 is 3 hours, or 180 minutes.
        std::fill(std::begin(q.Valeurs), std::end(q.Valeurs), 300);
        AjouterTauxOccupation(TableQuotite(), q);
        InitialiserSupControleCFA();
    }
    void TearDown() override
    {
        SeuilHSSProfesseur = seuilAvant;
        // Initialising again clears the totals and texts, which outlive a test, before the tables
        // they came from are released.
        InitialiserSupControleCFA();
        TauxOccupationTest::TearDown();
    }
    static uint32_t Matiere(int32_t id, const char* code, int32_t coefficient)
    {
        TypeMatiere m{};
        m.Identifiant = id;
        m.Code.Affecter(code);
        m.Libelle.Affecter(code);
        m.Coefficient = coefficient;
        m.Numero = static_cast<uint32_t>(id);
        return AjouterTauxOccupation(TableMatiere(), m);
    }
    void Classer(int32_t id, uint32_t matiere, uint32_t rubrique)
    {
        AjouterTauxOccupation(TableRelationFamille(), TypeRelationFamille{id, matiere, cfa, rubrique});
    }
    // The position on Durand is part of the job: the cumulation readers and the hour control take
    // their teacher from the current resource.
    static void ToutCalculer()
    {
        CalculerTauxOccupation(TParametresOccupation{});
        ASSERT_TRUE(TableRessource().AllerA(Durand));
    }
    uint32_t cfa = 0, math = 0, ang = 0, hist = 0, coursMath = 0;
    std::vector<uint32_t> rubriques;
    int32_t seuilAvant = 0;
};

} // namespace

TEST_F(CumulFamilleTest, ATeachersCoursesAreCumulatedUnderTheirSubjectsHeadings)
{
    ToutCalculer();
    EXPECT_EQ(FamillesACumuler(), std::vector<uint32_t>{cfa});
    const TypeCumulFamille* t1 = ChercherCumul(1, Durand, cfa, rubriques[0]);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->TA, 600);
    EXPECT_EQ(t1->TB, 600);
    EXPECT_EQ(t1->WA, 600);
    EXPECT_EQ(Hebdo(t1->Hebdomadaire1), (std::vector<int32_t>{60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 0, 0}));
    // Weeks 1..4 are the Mondays of 7 to 28 September, weeks 5..8 those of 5 to 26 October, and
    // weeks 9 and 10 fall on 2 and 9 November: 4, 4 and 2 times 60 minutes.
    EXPECT_EQ(Mois(t1->Mensuel1), (std::vector<int32_t>{240, 240, 120, 0})) << "Mondays of Sept., Oct., Nov.";
    const TypeCumulFamille* t2 = ChercherCumul(1, Durand, cfa, rubriques[1]);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->TA, 300);
    EXPECT_EQ(NombreCumuls(), 3) << "T1, T2 and the family level; HIST has no heading";
    // The family level: T1's second series times the subject's coefficient.
    const TypeCumulFamille* famille = ChercherCumul(1, Durand, cfa, 0);
    ASSERT_NE(famille, nullptr);
    // 60 minutes x 1.5 = 90 in each week of MATH. Weeks 1..5 are no higher than weeks 6..10, so
    // ANG under T2 adds nothing at this level.
    EXPECT_EQ(Hebdo(famille->Hebdomadaire1, 11), (std::vector<int32_t>{90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 0}));
    EXPECT_EQ(famille->TA, 0);

    // The readers, on the current teacher.
    EXPECT_EQ(CumulHebdomadaireSousFamille(SemainesTauxOccupation(1, 2), "cfa", "t1")->SommeSurDomaine(D::Tout()), 120)
        << "labels found without regard to case";
    // The month set has one bit per month, at the month's own number: bit 2 is October, with 240
    // minutes. Counted from 0 it would be November, with 120.
    EXPECT_EQ(CumulMensuelSousFamille2(1u << 2, "CFA", "T1")->SommeMois(TousLesMois), 240);
    EXPECT_EQ(CumulHebdomadaireFamille(1, D::Tout(), "CFA")->SommeSurDomaine(D::Tout()), 900);
    EXPECT_EQ(CumulHebdomadaireFamille(0, D::Tout(), "CFA")->SommeSurDomaine(D::Tout()), 0) << "level 0: none";
    // A heading without cumulations gives a series of zeros and not a null pointer, as does the
    // unknown family below, so the callers can add up the result directly.
    EXPECT_EQ(CumulHebdomadaireSousFamille(D::Tout(), "CFA", "T3")->SommeSurDomaine(D::Tout()), 0);
    EXPECT_EQ(CumulMensuelFamille(1, TousLesMois, "AUTRE")->SommeMois(TousLesMois), 0);

    // Computed again after a course is gone: nothing of it remains.
    ASSERT_TRUE(TableCours().AllerA(coursMath));
    ASSERT_TRUE(XiSupprimer(TableCours().Handle()));
    ToutCalculer();
    // The entries are still found after the new computation, but with their figures at zero: the
    // earlier sums are reset and not added to.
    EXPECT_EQ(ChercherCumul(1, Durand, cfa, rubriques[0])->TA, 0);
    EXPECT_EQ(ChercherCumul(1, Durand, cfa, 0)->Hebdomadaire1.SommeSurDomaine(D::Tout()), 0);
}

TEST_F(CumulFamilleTest, OnlyASubjectFamilyIsCumulated)
{
    ASSERT_TRUE(TableFamille().AllerA(cfa));
    // Only the kind of the family changes; its label, headings and classified subjects stay, so
    // the empty result comes from the kind alone.
    FamilleCourant().Genre = GenreFamilleProfesseur;
    ASSERT_TRUE(XiModifier(TableFamille().Handle()));
    ToutCalculer();
    EXPECT_EQ(NombreCumuls(), 0);

    ParametresBase().ActivationCFA = 0;
    ToutCalculer();
    EXPECT_TRUE(FamillesACumuler().empty()) << "without the apprenticeship management";
}

TEST_F(CumulFamilleTest, TheConversionTakesTheStatusRatioWhenLarger)
{
    TypeStatut s{};
    s.Identifiant = 1;
    s.Nom.Affecter("PLP");
    s.Quotite = 1000;
    s.T1 = 400;  // (1000 - 400 + 200) / 400 = 2, above the coefficient
    s.T2Forfait = -200;
    const uint32_t statut = AjouterTauxOccupation(TableStatut(), s);
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    // The teacher points to his status by record number through ReferenceB.
    RessourceCourant().ReferenceB = static_cast<int32_t>(statut);
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    ToutCalculer();
    // The ratio of 2 beats the subject's coefficient of 1.5; with the coefficient the week would
    // show 90.
    EXPECT_EQ(ChercherCumul(1, Durand, cfa, 0)->Hebdomadaire1.GetValeur(1), 120) << "60 x 2";
}

TEST_F(CumulFamilleTest, HourControlTotalsAndTexts)
{
    ToutCalculer();
    struct Cas {
        const char* nom;
        int32_t seuil;
        std::string t1, t2Conv, t2Reel, t3;
    };
    // Weeks 1..5: T1 60 + T2 60; weeks 6..10: T1 60; then nothing. Quota
    // 180 minutes a week.
    const std::vector<Cas> cas = {
        {"under the threshold: quota less T1", 400, "10h00", "15h00", "146h00", ""},
        // 10 x 120 + 42 x 180 = 8760 minutes; with a threshold of one hour
        // weeks 1..5 (120 minutes) are over, weeks 6..10 exactly at it.
        {"over the threshold a week gives nothing", 100, "10h00", "15h00", "136h00", ""},
    };
    for (const Cas& c : cas) {
        SeuilHSSProfesseur = c.seuil;
        ASSERT_TRUE(TableRessource().AllerA(Durand));
        CalculerHeuresCFA(true);
        EXPECT_EQ(TexteT1CFA(), c.t1) << c.nom;
        EXPECT_EQ(TexteT2ConvCFA(), c.t2Conv) << c.nom;
        EXPECT_EQ(TexteT2RealCFA(), c.t2Reel) << c.nom;
        EXPECT_EQ(TexteT3CFA(), c.t3) << c.nom;
    }
    // The values are those of the last case, with the threshold at one hour: week 1 is over it,
    // week 6 exactly at it.
    EXPECT_EQ(ValeursCFA().T2Reel.GetValeur(1), 0);
    EXPECT_EQ(ValeursCFA().T2Reel.GetValeur(6), 120);

    // A quota below T1 + T3 + A1 + A2 gives 0, never less.
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Durand));
    // The array starts at 0, so index 6 is week 7 and index 11 week 12. In week 7 a quota of 30
    // minutes less 60 of T1 would be negative; in week 12 the quota itself is.
    QuotiteCourant().Valeurs[6] = 50;
    QuotiteCourant().Valeurs[11] = -100;
    ASSERT_TRUE(XiModifier(TableQuotite().Handle()));
    SeuilHSSProfesseur = 400;
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    CalculerHeuresCFA(true);
    EXPECT_EQ(ValeursCFA().T2Reel.GetValeur(7), 0);
    EXPECT_EQ(ValeursCFA().T2Reel.GetValeur(12), 0);
    // Week 7 loses the 120 minutes it gave before and week 12 its 180.
    EXPECT_EQ(ValeursCFA().TotalT2Reel, 8760 - 120 - 180);

    // Another resource, or the management off: nothing changes.
    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    // Terminale is not a teacher, so the call returns without touching the totals: the text is
    // still Durand's.
    CalculerHeuresCFA(true);
    EXPECT_EQ(TexteT1CFA(), "10h00");
    ParametresBase().ActivationCFA = 0;
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    // Clears the earlier results; without it, a computation that does nothing would leave the
    // previous texts in place.
    InitialiserSupControleCFA();
    CalculerHeuresCFA(true);
    EXPECT_EQ(TexteT2RealCFA(), "") << "no computation has run";
}

// The hour control reads the cumulations of the computation still waiting.
TEST_F(CumulFamilleTest, TheHourControlRunsTheWaitingComputation)
{
    PreparerTauxOccupation();
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    // The T1 and converted T2 texts come from cumulations that do not exist yet at this point, so
    // the control has to run the waiting computation before reading them.
    CalculerHeuresCFA(true);
    EXPECT_FALSE(TauxOccupationEnAttente());
    EXPECT_EQ(TexteT1CFA(), "10h00");
    EXPECT_EQ(TexteT2ConvCFA(), "15h00");
}

TEST_F(CumulFamilleTest, WithoutTheFamilyTheRealT2IsTheQuota)
{
    ASSERT_TRUE(TableFamille().AllerA(cfa));
    ASSERT_TRUE(XiSupprimer(TableFamille().Handle()));
    ToutCalculer();
    // With no family the weekly hours are 0, which equals this threshold without exceeding it, so
    // the quotas are kept.
    SeuilHSSProfesseur = 0;
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Durand));
    QuotiteCourant().Valeurs[51] = -300;
    ASSERT_TRUE(XiModifier(TableQuotite().Handle()));
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    CalculerHeuresCFA(true);
    EXPECT_EQ(TexteT1CFA(), "");
    EXPECT_EQ(TexteT2ConvCFA(), "");
    // Index 51 is week 52, whose negative quota counts as 0; the other 51 weeks give 180 minutes
    // each, 9180 in all.
    EXPECT_EQ(ValeursCFA().TotalT2Reel, 51 * 180) << "the quotas, the negative one counting 0";
}

TEST(ControleCFA, TextsAndConversions)
{
    // Minutes are padded to two digits and hours are not: 605 is 10 x 60 + 5, so 10h05. Zero and
    // negative durations give an empty text.
    for (auto [minutes, texte] : std::vector<std::pair<int32_t, std::string>>{
             {45, "0h45"}, {605, "10h05"}, {7800, "130h00"}, {0, ""}, {-30, ""}})
        EXPECT_EQ(TexteDureeCFA(minutes), texte) << minutes;
    // The result is rounded to the nearest minute: one hundredth of an hour is 0.6 minute and
    // gives 1. Negative values keep their sign: -125 x 60 / 100 = -75.
    for (auto [centiemes, minutes] :
         std::vector<std::pair<int32_t, int32_t>>{{100, 60}, {150, 90}, {1, 1}, {-125, -75}, {3500, 2100}})
        EXPECT_EQ(CentiemesEnMinutes(centiemes), minutes) << centiemes;
}

TEST(TauxOccupation, MulDivRoundsHalvesAwayFromZero)
{
    // 1 x 18000 / 36000 = 0.5 rounds to 1, and its negative to -1. The last case multiplies to 7.2
    // x 10^13, far beyond 32 bits, before the division brings it back into range.
    EXPECT_EQ(MulDivOccupation(1, 18000, 36000), 1) << "0.5";
    EXPECT_EQ(MulDivOccupation(-1, 18000, 36000), -1);
    EXPECT_EQ(MulDivOccupation(3, 12000, 36000), 1);
    EXPECT_EQ(MulDivOccupation(2000000000, 36000, 36000), 2000000000) << "64-bit product";
}

TEST(ParametresOccupation, SettingsPart)
{
    // Two versions on either side of the format change: version 4 settings contain this part,
    // while those of 3.1 do not.
    const TypeVersion v4{"", {4, 0, 7, 0}}, ancienne{"", {3, 1, 98, 0}};
    ReglagesOccupationParDefaut();
    MemoryStream m;
    ASSERT_TRUE(EcrireParametresOccupation(m));
    EXPECT_EQ(m.Size(), 9);
    // Cleared between writing and reading, so that the values compared below can only come from
    // the stream.
    ReglagesOccupation().fill(0);
    m.SetPosition(0);
    EXPECT_TRUE(LireParametresOccupation(m, v4));
    EXPECT_EQ(ReglagesOccupation(), (std::array<uint8_t, 9>{3, 3, 2, 2, 1, 2, 2, 6, 13}));
    m.SetPosition(0);
    // For the older version the reader returns false and leaves the position where it was, so
    // whatever follows in the stream can still be read.
    EXPECT_FALSE(LireParametresOccupation(m, ancienne));
    EXPECT_EQ(m.Position(), 0) << "nothing read";
    MemoryStream coupe;
    // Four bytes are fewer than the nine of the part, so the reading fails.
    coupe.Write("\x01\x02\x03\x04", 4);
    coupe.SetPosition(0);
    EXPECT_FALSE(LireParametresOccupation(coupe, v4));
}

TEST(ParametresOccupation, PlaceSetPart)
{
    CreerPlacesOccupation();
    ASSERT_EQ(PlacesOccupation().size(), NbPlaces);
    PlacesOccupation()[0] = true;
    PlacesOccupation()[NbPlaces - 1] = true;
    MemoryStream m;
    ASSERT_TRUE(EcrirePlacesOccupation(m));
    // The part has a fixed length whatever the grid: a size of 4 bytes, then 1008 bytes, one per
    // place. Those beyond NbPlaces are written as 0.
    ASSERT_EQ(m.Size(), 4 + 1008);
    const auto* o = static_cast<const uint8_t*>(m.Memory());
    // The size is written low byte first: 0x03F0 is 1008.
    EXPECT_EQ(std::vector<uint8_t>(o, o + 4), (std::vector<uint8_t>{0xF0, 0x03, 0, 0}));
    EXPECT_EQ(o[4], 1);
    EXPECT_EQ(o[4 + NbPlaces - 1], 1);
    EXPECT_EQ(o[4 + NbPlaces], 0);

    // Cleared so that the first and last places can only be set again by the reading.
    std::fill(PlacesOccupation().begin(), PlacesOccupation().end(), false);
    m.SetPosition(0);
    EXPECT_TRUE(LirePlacesOccupation(m));
    EXPECT_TRUE(PlacesOccupation()[0]);
    EXPECT_TRUE(PlacesOccupation()[NbPlaces - 1]);

    // A size other than 1008 still reads 1008 bytes.
    MemoryStream autre;
    const uint8_t taille[4] = {7, 0, 0, 0};
    autre.Write(taille, 4);
    // Five bytes more than the part holds: the position after reading must be 1012, with these
    // five left unread.
    std::vector<uint8_t> octets(1008 + 5, 0);
    octets[1] = 1;
    autre.Write(octets.data(), static_cast<int64_t>(octets.size()));
    autre.SetPosition(0);
    EXPECT_TRUE(LirePlacesOccupation(autre));
    EXPECT_EQ(autre.Position(), 4 + 1008);
    EXPECT_TRUE(PlacesOccupation()[1]);
    // Place 0 was still set from the previous reading; finding it false shows that the reading
    // replaces the set and does not add to it.
    EXPECT_FALSE(PlacesOccupation()[0]);

    // Short: false with an untrusted size.
    MemoryStream court;
    court.Write(taille, 4);
    // Only 10 of the 1008 bytes are there. The announced size of 7 would be satisfied by them, so
    // the failure shows that the fixed length decides.
    court.Write(octets.data(), 10);
    court.SetPosition(0);
    EXPECT_FALSE(LirePlacesOccupation(court));
    // The place set is shared by the whole program, so it is released at the end of the test that
    // created it.
    LibererPlacesOccupation();
}
