// The user parameters: their defaults, the setters with a rule of their
// own, the week set and its date ranges, the weeks of a treatment and what
// the occupation figures and the course operations read.
#include "model/preferences/SupParametresUtilisateur.h"

#include "model/preferences/SupColon.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupSites.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

// 2 September 2024, a Monday.
constexpr TDateTime Lundi = 45537;

// Pins the first date to a known Monday and the working days to six, so that the expected dates
// can be worked out exactly. The base is a global, hence the saved values put back in TearDown.
class ParametresUtilisateurTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ancienneDate_ = ParametresBase().PremiereDate;
        ancienVerrou_ = ParametresBase().DomaineVerrouillage;
        ParametresBase().PremiereDate = Lundi;
        // Bit n stands for day n, Monday being 1: 126 is 2 + 4 + 8 + 16 + 32 + 64.
        ParametresBase().JoursOuvresParametres.Jours = 126; // Monday to Saturday
        // Recreated after the base is set, because the default day range of the user's parameters
        // comes from the working days.
        RecreerParametresUtilisateur();
        RecreerParametresTraitement();
    }
    void TearDown() override
    {
        ParametresBase().PremiereDate = ancienneDate_;
        ParametresBase().DomaineVerrouillage = ancienVerrou_;
        ParametresBase().JoursOuvresParametres.Jours = 126;
        // One test turns the site management on; mode 0 is restored here so that it does not leak
        // into the others.
        static_cast<void>(InstanceSites().ModifierModeSites(0, true));
        RecreerParametresUtilisateur();
        RecreerParametresTraitement();
    }

    // Builds a week set from the week numbers listed, for use as input and as expected value.
    static TypeDomaineHebdomadaire Semaines(std::initializer_list<int> s)
    {
        TypeDomaineHebdomadaire d;
        for (int w : s)
            d.Inclure(w);
        return d;
    }

private:
    TDateTime ancienneDate_ = 0;
    TypeDomaineHebdomadaire ancienVerrou_;
};

} // namespace

TEST_F(ParametresUtilisateurTest, AFreshObjectHoldsTheDefaults)
{
    const TParametresUtilisateur& p = ParametresUtilisateur();
    EXPECT_FALSE(p.Modifie);
    EXPECT_EQ(p.Domaine, TypeDomaineHebdomadaire::Tout());
    EXPECT_EQ(p.PremierJourUtilisateur, 1);
    EXPECT_EQ(p.DernierJourUtilisateur, 6);
    EXPECT_EQ(p.NombreJoursUtilisateur, 6);
    // True asks for the options of a single course, the ones SetOptionsTraitementUnCours changes;
    // false reads a separate value.
    EXPECT_EQ(p.OptionsTraitementCours(true), 0);
    EXPECT_EQ(p.OptionsTraitementCours(false), 34);
    EXPECT_EQ(p.FeriesNonDeduits, 0);
    EXPECT_EQ(p.CompterTousLesCours, 1);
    EXPECT_EQ(p.TauxSansIndisponibilites, 1);
    EXPECT_EQ(p.PeriodeControleCFA, 1);
    EXPECT_EQ(p.Reglage15, 255);
    EXPECT_EQ(p.Reglage19, 15);
    EXPECT_EQ(p.Reglage25, 2);
    EXPECT_EQ(p.ParametresPlacement, (TypeTableauParametresPlacement{10, 30, -10, -10, 50, 0, 15, 50, -10}));
    EXPECT_EQ(p.TexteUtilisateur1(), "MATIERES");
    EXPECT_EQ(p.TexteUtilisateur2(), "LISTE");
    EXPECT_EQ(p.CouleurUtilisateur, 0xF0F0F0);
    // The date ranges start at zero, and it is SetDomaine that gives them real dates.
    EXPECT_EQ(p.PeriodesDates, TypePeriodesDates{});
    EXPECT_EQ(p.Proprietes.Nombre(), 0);
}

TEST_F(ParametresUtilisateurTest, TheDayRangeFollowsTheWorkingDaysOfTheBase)
{
    // 0x1C is 4 + 8 + 16, bits 2, 3 and 4: first day 2, last day 4, three days in all.
    ParametresBase().JoursOuvresParametres.Jours = 0x1C; // Tuesday to Thursday
    RecreerParametresUtilisateur();
    const TParametresUtilisateur& p = ParametresUtilisateur();
    EXPECT_EQ(p.PremierJourUtilisateur, 2);
    EXPECT_EQ(p.DernierJourUtilisateur, 4);
    EXPECT_EQ(p.NombreJoursUtilisateur, 3);
}

TEST_F(ParametresUtilisateurTest, SetDomaineKeepsWeeksOneToFiftyTwoAndMovesTheFourRanges)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // Weeks 0, 53, 54 and 55 fall outside 1 to 52 and are dropped without the call being refused.
    p.SetDomaine(Semaines({0, 3, 4, 5, 53, 54, 55}));
    EXPECT_EQ(p.Domaine, Semaines({3, 4, 5}));
    EXPECT_TRUE(p.Modifie);
    // Dates at 0: the first working day of the first week, the last working
    // day of the last week, weeks counted from the base's first date.
    for (const TypePeriodeDates& d : p.PeriodesDates) {
        // Week 1 begins on the first date, so week 3 begins 2 * 7 = 14 days later. Week 5 begins
        // at 28, and its Saturday is 5 days further.
        EXPECT_EQ(d.Debut, Lundi + 14);
        EXPECT_EQ(d.Fin, Lundi + 28 + 5);
    }
    // A range keeps its weekdays: Wednesday and Tuesday.
    TypePeriodesDates dates = p.PeriodesDates;
    // Lundi + 2 is the Wednesday of week 1 and Lundi + 8 the Tuesday of week 2; only one range is
    // altered, to compare it with the others.
    dates[2] = {Lundi + 2, Lundi + 8};
    p.SetPeriodesDates(dates);
    p.SetDomaine(Semaines({10, 20}));
    // Week 10 begins at 9 * 7 = 63, plus 2 for Wednesday; week 20 begins at 19 * 7 = 133, plus 1
    // for Tuesday. Range 0 had a Monday start and keeps it.
    EXPECT_EQ(p.PeriodesDates[2].Debut, Lundi + 63 + 2);
    EXPECT_EQ(p.PeriodesDates[2].Fin, Lundi + 133 + 1);
    EXPECT_EQ(p.PeriodesDates[0].Debut, Lundi + 63);

    // With no week left there is nothing to anchor the ranges to, and they go back to zero.
    p.SetDomaine(TypeDomaineHebdomadaire{});
    EXPECT_EQ(p.PeriodesDates, TypePeriodesDates{});
}

TEST_F(ParametresUtilisateurTest, SettersWithARuleOfTheirOwn)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // A day that is not worked is ignored: the old value stays and Modifie is not raised.
    p.SetPremierJourUtilisateur(7); // Sunday is not a working day
    p.SetDernierJourUtilisateur(8);
    EXPECT_EQ(p.PremierJourUtilisateur, 1);
    EXPECT_EQ(p.DernierJourUtilisateur, 6);
    EXPECT_FALSE(p.Modifie);
    p.SetPremierJourUtilisateur(2);
    EXPECT_EQ(p.PremierJourUtilisateur, 2);
    EXPECT_TRUE(p.Modifie);

    // The count does not go above the six working days, but a negative value is kept as given.
    p.SetNombreJoursUtilisateur(9);
    EXPECT_EQ(p.NombreJoursUtilisateur, 6);
    p.SetNombreJoursUtilisateur(-3);
    EXPECT_EQ(p.NombreJoursUtilisateur, -3);

    // Longer text is cut to 255 characters, not rejected.
    p.SetTexteUtilisateur1(std::string(300, 'x'));
    EXPECT_EQ(p.TexteUtilisateur1().size(), 255u);
}

TEST_F(ParametresUtilisateurTest, ModifieRecordsAChangeOnlyWhereTheSetterSaysSo)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // These calls pass the values a fresh object already holds, so Modifie must stay false after
    // the whole series.
    p.SetCompterTousLesCours(1);
    p.SetDomaine(TypeDomaineHebdomadaire::Tout());
    p.SetParametresPlacement(ParametresPlacementParDefaut);
    p.SetTexteUtilisateur2("LISTE");
    p.SetReglage(p.Reglage16, 7);
    EXPECT_FALSE(p.Modifie) << "the same values";
    p.SetCouleurUtilisateur(p.CouleurUtilisateur);
    EXPECT_TRUE(p.Modifie) << "the colour marks a change whatever its value";
    // Recreating the object brings Modifie back to false, so the next check depends on
    // SetReglage53 alone. The object is fetched again instead of going through p.
    RecreerParametresUtilisateur();
    ParametresUtilisateur().SetReglage53(0);
    EXPECT_TRUE(ParametresUtilisateur().Modifie);
}

TEST_F(ParametresUtilisateurTest, GettersWithARuleOfTheirOwn)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // Until the user has a name of his own, the getter falls back on the one of the base.
    EXPECT_EQ(p.NomEtablissementUtilisateur(), NomEtablissement);
    p.SetNomEtablissementUtilisateur("LYCEE");
    EXPECT_EQ(p.NomEtablissementUtilisateur(), "LYCEE");

    // The setter stores 2 even though the getter answers 0. Once the site mode is 1 the same
    // stored value shows, without being set again.
    p.SetOptionSites(2);
    EXPECT_EQ(p.OptionSites(), 0) << "the base manages no sites";
    ASSERT_TRUE(InstanceSites().ModifierModeSites(1, true));
    EXPECT_EQ(p.OptionSites(), 2);
}

TEST_F(ParametresUtilisateurTest, TheWeeksOfATreatmentLeaveTheLockedWeeksOut)
{
    ParametresBase().DomaineVerrouillage = Semaines({1, 2});
    ParametresUtilisateur().SetDomaine(Semaines({1, 2, 3, 4}));
    TParametresTraitement& t = ParametresTraitement();
    // The user's weeks {1, 2, 3, 4} less the locked {1, 2} leave {3, 4}.
    EXPECT_EQ(t.DomaineTraitement(1), Semaines({3, 4})) << "own set empty: the user's weeks";
    t.Domaine = Semaines({2, 7});
    // The treatment's own set, once filled, replaces the user's in mode 1, and the lock still
    // applies: {2, 7} less {1, 2} leaves {7}.
    EXPECT_EQ(t.DomaineTraitement(1), Semaines({7}));
    EXPECT_EQ(t.DomaineTraitement(0), Semaines({3, 4})) << "mode 0 takes the user's weeks";
}

TEST_F(ParametresUtilisateurTest, WhatTheOccupationFiguresAndTheCourseOperationsRead)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    p.SetDomaine(Semaines({5, 6}));
    // The parameters hold 0 or 1, which the settings structure turns into booleans.
    // TauxSansIndisponibilites is not touched here and comes out true from its default of 1.
    p.SetFeriesNonDeduits(1);
    p.SetCompterTousLesCours(0);
    p.SetOptionsTraitementUnCours(2);
    const TypeReglagesTauxOccupation r = ReglagesTauxOccupationUtilisateur();
    EXPECT_EQ(r.Semaines, Semaines({5, 6}));
    EXPECT_TRUE(r.FeriesNonDeduits);
    EXPECT_FALSE(r.CompterTousLesCours);
    EXPECT_TRUE(r.TauxSansIndisponibilites);
    EXPECT_EQ(OptionsTraitementCoursUtilisateur(true), 2);
    // Changing the options of a single course leaves the other value at its default of 34.
    EXPECT_EQ(OptionsTraitementCoursUtilisateur(false), 34);
}

TEST_F(ParametresUtilisateurTest, TheHolidayDurationColumnIsMandatoryWhenTheUserAsksForIt)
{
    // The columns are built again on each call, so that the flag reflects the user's parameter at
    // that moment. It is read before the table is freed. EXPECT is used because ASSERT cannot
    // return from a lambda that yields a bool.
    auto optionnelle = [] {
        InitialiserColonnes();
        EXPECT_TRUE(SelectionnerColonne(17, "ColDureeSurFeriesSM"));
        const bool r = (ColonneCourant().Drapeaux & DrapeauColonneOptionnelle) != 0;
        LibererTableColonne();
        return r;
    };
    EXPECT_TRUE(optionnelle());
    ParametresUtilisateur().SetAvecDureeSurFeries(1);
    EXPECT_FALSE(optionnelle());
}
