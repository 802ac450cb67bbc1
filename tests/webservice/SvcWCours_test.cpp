#include "webservice/SvcWCours.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "dataclient/SupTraitement.h"
#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDomaineCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupTypologieCours.h"
#include "runtime/Octets.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = std::vector<uint32_t>;

// The courses port over a whole local base, Monday to Friday, 20 slots of
// 30 minutes a day from 08h00: the course types "Aucun" and "TD", a
// subject and three simple courses of 2 slots in weeks 1 to 52 (made in
// exclusive mode; a test turns to client mode to see the requests).
class SvcWCours : public BaseModeleEssai, public AppelsSvcW<SvcWCours> {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        // The base's working days; the course walks' date filter reads the others.
        ParametresBase().JoursOuvresParametres.Jours = 62;
        JoursOuvresCourants().Jours = 62;
        NbJours = 5;
        CalculerGrilleDerivee();
        InitialiserLibellesHeures();
        services = std::make_unique<TServicesFactices>(true);
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        aucun = TableTypologieCours().NumeroCourant();
        ASSERT_TRUE(CreerTypologieCours("TD", 1));
        td = TableTypologieCours().NumeroCourant();
        TypologieCoursCourant().Identifiant = 77;
        ASSERT_TRUE(XiModifier(TableTypologieCours().Handle()));
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        matiere = TableMatiere().NumeroCourant();
        for (int i = 0; i < 3; ++i)
            cours.push_back(Cle("CreerCours", {matiere, 1.0 / 24}));
        // The identifiers the server would have given.
        for (int i = 0; i < 3; ++i)
            Changer(cours[i], [i](TypeCours& c) { c.Identifiant = 500 + i; });
    }
    void TearDown() override
    {
        services.reset();
        ParametresBase().JoursOuvresParametres.Jours = 126;
        JoursOuvresCourants().Jours = 126;
        InitialiserLibellesHeures();
        BaseModeleEssai::TearDown();
    }

    static std::string Composite(const std::string& cause, std::initializer_list<uint32_t> elements)
    {
        return CompositePort("SupSvcWCours", "UnCours", "Cours", cause, elements);
    }
    static TypeCours Lire(uint32_t cle)
    {
        TypeCours c{};
        EXPECT_TRUE(XiLire(TableCours().Handle(), cle, &c));
        return c;
    }
    // Writes fields of a course as the server's order would.
    static void Changer(uint32_t cle, const std::function<void(TypeCours&)>& changer)
    {
        ASSERT_TRUE(CleCoursValide(cle));
        changer(CoursCourant());
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    void ModeClient() { services->Exclusif = false; }
    // The server's answer to a change of a course: the course's identifier.
    void Repondre(uint32_t cle) { services->Reponses.push_back({true, Entier32(Lire(cle).Identifiant), {}}); }

    std::unique_ptr<TServicesFactices> services;
    uint32_t aucun = 0, td = 0, matiere = 0;
    V cours;
};

TEST_F(SvcWCours, DurationsTurnIntoWholeSlotsWithinADay)
{
    const std::string incorrecte = Texte("SupSvcWCoursDureeIncorrecte_SS", {"00:30:00", "10:00:00"});
    struct Cas {
        double Jours;
        int32_t Places; // -1: refused
    } cas[] = {
        {0.0625, 3},               // 1 h 30
        {10.0 / 1440, -1},         // 10 minutes
        {15.0 / 1440, 0},          // half a slot: ties to the even count
        {45.0 / 1440, 2},          // one slot and a half: to the even count
        {614.0 / 1440, 20},        // 10 h 14
        {615.0 / 1440, -1},        // 10 h 15
        {-0.0625, -1},
        {std::nan(""), -1},
    };
    for (const Cas& c : cas) {
        if (c.Places < 0)
            EXPECT_EQ(Refus("CreerCours", {matiere, c.Jours}), incorrecte) << c.Jours;
        else
            EXPECT_EQ(TSvcWCours::DureeEnPlaces(c.Jours), c.Places) << c.Jours;
    }
    const uint32_t k = Cle("CreerCours", {matiere, 0.0625});
    EXPECT_EQ(Lire(k).Duree, 3);
    EXPECT_DOUBLE_EQ(std::get<double>(Appeler("DureeCours", {k})), 0.0625);
    const auto durees = std::get<std::vector<double>>(Appeler("DureesTableauDeCours", {V{k, cours[0]}}));
    ASSERT_EQ(durees.size(), 2u);
    EXPECT_DOUBLE_EQ(durees[0], 0.0625);
    EXPECT_DOUBLE_EQ(durees[1], 1.0 / 24);
    // Half a slot is 0 slots, which the model refuses.
    EXPECT_EQ(Refus("CreerCours", {matiere, 15.0 / 1440}),
              Texte("SupSvcWCoursCreationImpossible_DS", {matiere, "00:15:00"}) + Serveur());
    EXPECT_EQ(Refus("CreerCours", {uint32_t{999}, 0.0625}),
              StringReplaceAll(Texte("SupSvcWMatieresUneMatiereInvalide"), "$1", "999"));
}

TEST_F(SvcWCours, APlaceReadIsWrittenBackToTheSameSlot)
{
    // Tuesday, slot 1 (08h30).
    EXPECT_DOUBLE_EQ(TSvcWCours::PlaceEnDuree(PlacesParJour + 1, true), 1 + 8.5 / 24);
    EXPECT_EQ(TSvcWCours::PlaceEnDuree(PlacesParJour + 1, false), 0.0);
    for (uint32_t place = 0; place < NbPlaces; ++place)
        EXPECT_EQ(TSvcWCours::DureeEnPlace(TSvcWCours::PlaceEnDuree(static_cast<int32_t>(place), true)),
                  static_cast<int32_t>(place))
            << place;
    EXPECT_EQ(TSvcWCours::DureeEnPlace(0.0), static_cast<int32_t>(NbPlaces));
    // Inside a slot: that slot.
    EXPECT_EQ(TSvcWCours::DureeEnPlace(2 + (9 + 50.0 / 60) / 24), static_cast<int32_t>(2 * PlacesParJour + 3));

    // A gap after the first slot (its end moved to 08h15).
    ASSERT_TRUE(SetLibelleHeure(1, 0, "08" + SeparateurHeureLibelles() + "15", true));
    const std::string mauvaise = Texte("SupSvcWCoursMauvaisePlace");
    for (double refusee : {(8 + 20.0 / 60) / 24, 7.5 / 24, 18.0 / 24, 23.9 / 24, 5 + 9.0 / 24, 6 + 9.0 / 24,
                           -1.0, 7 + 9.0 / 24})
        EXPECT_EQ(Refus("ModifierPlaceCours", {cours[0], refusee}), mauvaise) << refusee;
}

TEST_F(SvcWCours, APlaceChangeSendsThePlacementOrNothingWhenUnchanged)
{
    ModeClient();
    const double mardi830 = 1 + 8.5 / 24;
    Repondre(cours[0]);
    Appeler("ModifierPlaceCours", {cours[0], mardi830});
    ASSERT_EQ(services->Requetes.size(), 1u);
    const TRequeteCapturee& r = services->Requetes[0];
    EXPECT_EQ(r.Code, CM_PLACER_COURS);
    ASSERT_EQ(r.Donnees.size(), 24u);
    EXPECT_EQ(LireI32(r.Donnees.data()), static_cast<int32_t>(PlacesParJour + 1));
    EXPECT_EQ(r.Donnees[4], 2); // unplaced (3) to placed
    for (int i = 12; i <= 16; ++i)
        EXPECT_EQ(r.Donnees[i], 0) << i;

    // Unplacing an unplaced course and placing a course where it is send nothing.
    Appeler("ModifierPlaceCours", {cours[1], 0.0});
    Changer(cours[2], [](TypeCours& c) {
        c.EtatPlacement = 1;
        c.Place = static_cast<int32_t>(PlacesParJour + 1);
    });
    EXPECT_EQ(std::get<double>(Appeler("PlaceCours", {cours[2]})), mardi830);
    Appeler("ModifierPlaceCours", {cours[2], std::get<double>(Appeler("PlaceCours", {cours[2]}))});
    EXPECT_EQ(services->Requetes.size(), 1u);
    // Unplacing a placed course asks for state 3 at the unplaced place.
    Repondre(cours[2]);
    Appeler("ModifierPlaceCours", {cours[2], 0.0});
    ASSERT_EQ(services->Requetes.size(), 2u);
    EXPECT_EQ(LireI32(services->Requetes[1].Donnees.data()), static_cast<int32_t>(NbPlaces));
    EXPECT_EQ(services->Requetes[1].Donnees[4], 3);

    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("ModifierPlaceCours", {cours[0], 2.5}),
              Texte("SupSvcWCoursEchecModificationPlace_D", {cours[0]}) + Serveur());
}

TEST_F(SvcWCours, WeeksChangesAreRequestedOnceAndARefusalIsReported)
{
    ModeClient();
    auto semaines = [](std::initializer_list<uint32_t> s) { return std::vector<uint32_t>(s); };
    // Not mobile: the weeks outside the new set are removed.
    Appeler("ModifierDomaineCours", {cours[0], semaines({3, 3, 5})});
    ASSERT_EQ(services->Requetes.size(), 1u);
    EXPECT_EQ(services->Requetes[0].Code, CM_MODIFIER_PERIODE_COURS);
    TModificationDomaine m;
    ASSERT_TRUE(LireModificationDomaine(services->Requetes[0].Donnees, m));
    TypeDomaineHebdomadaire retirees = TypeDomaineHebdomadaire::Intervalle(1, 52);
    retirees.Exclure(3);
    retirees.Exclure(5);
    EXPECT_EQ(m.SemainesRetirees, retirees);
    EXPECT_TRUE(m.SemainesAjoutees.EstVide());
    EXPECT_EQ(m.NouveauNombreSemaines, 0);
    ASSERT_EQ(m.Cours.Nombre, 1);
    EXPECT_EQ(m.Cours[1], cours[0]);

    // A mobile unplaced course: only the week count.
    Changer(cours[1], [](TypeCours& c) { c.Mobile = 1; });
    Appeler("ModifierDomaineCours", {cours[1], semaines({3, 3, 5})});
    ASSERT_EQ(services->Requetes.size(), 2u);
    TModificationDomaine n;
    ASSERT_TRUE(LireModificationDomaine(services->Requetes[1].Donnees, n));
    EXPECT_EQ(n.NouveauNombreSemaines, 2);
    EXPECT_TRUE(n.SemainesRetirees.EstVide() && n.SemainesAjoutees.EstVide());

    // Potential weeks of the mobile course; the present sets send nothing.
    Appeler("ModifierDomainePotentielCours", {cours[1], semaines({1, 2})});
    ASSERT_EQ(services->Requetes.size(), 3u);
    TModificationDomaine p;
    ASSERT_TRUE(LireModificationDomaine(services->Requetes[2].Donnees, p));
    EXPECT_EQ(p.SemainesPotentiellesRetirees, TypeDomaineHebdomadaire::Intervalle(3, 52));
    Appeler("ModifierDomaineCours", {cours[2], std::get<V>(Appeler("DomaineCours", {cours[2]}))});
    Appeler("ModifierDomainePotentielCours", {cours[1], std::get<V>(Appeler("DomainePotentielCours", {cours[1]}))});
    EXPECT_EQ(services->Requetes.size(), 3u);

    const std::string horsLimites = Texte("SupSvcWCoursSemaineHorsLimites_D", {52});
    EXPECT_EQ(Refus("ModifierDomaineCours", {cours[0], semaines({0})}), horsLimites);
    EXPECT_EQ(Refus("ModifierDomaineCours", {cours[0], semaines({4, 53})}), horsLimites);
    EXPECT_EQ(Refus("ModifierDomainePotentielCours", {cours[0], semaines({1})}),
              Texte("SupSvcWCoursEchecModificationDomainePotentiel_D", {cours[0]}) + "\r\n" +
                  Texte("SupSvcWCoursEchecModificationDomainePotentielCoursNonMobile") + Serveur());
    EXPECT_EQ(services->Requetes.size(), 3u);

    // Refused by the server, or answered with the course among the refused ones.
    const std::string echec = Texte("SupSvcWCoursEchecModificationDomaine_D", {cours[2]}) + Serveur();
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("ModifierDomaineCours", {cours[2], semaines({7})}), echec);
    TModificationDomaine refus;
    EnsembleAjouter(cours[2], refus.Refuses);
    services->Reponses.push_back({true, SerialiserModificationDomaine(refus), {}});
    EXPECT_EQ(Refus("ModifierDomaineCours", {cours[2], semaines({7})}), echec);
    EXPECT_EQ(services->Requetes.size(), 5u);
}

TEST_F(SvcWCours, DeletionsValidateEveryKeyFirstAndReportWhatStays)
{
    ModeClient();
    EXPECT_EQ(Refus("SupprimerTableauDeCours", {V{cours[0], 0}}),
              StringReplaceAll(Texte("SupSvcWCoursUnCoursInvalide"), "$1", "0"));
    EXPECT_TRUE(services->Requetes.empty());

    // Repeated keys count once; the option byte of one course protects nothing.
    services->Reponses.push_back({true, Entier32(0), {}});
    Appeler("SupprimerTableauDeCours", {V{cours[0], cours[0]}});
    ASSERT_EQ(services->Requetes.size(), 1u);
    const TRequeteCapturee& r = services->Requetes[0];
    EXPECT_EQ(r.Code, CM_SUPPRIMER_ENSEMBLE_COURS);
    EXPECT_EQ(r.Donnees[0], 0); // not as a whole course
    EXPECT_EQ(r.Donnees[1], 0);
    EXPECT_EQ(LireI32(r.Donnees.data() + 16), 1); // one identifier

    // The server leaves some untouched: the courses still there are named;
    // several courses take the option byte of several courses.
    services->Reponses.push_back({true, Entier32(1), {}});
    EXPECT_EQ(Refus("SupprimerTableauDeCours", {V{cours[2], cours[1]}}),
              Composite("NonSupprimable", {cours[1], cours[2]}));
    EXPECT_EQ(services->Requetes.back().Donnees[1], 34);
}

TEST_F(SvcWCours, ExtractionAppliesValidKeysAndThenRefusesTheOthers)
{
    Appeler("ExtraireTableauDeCours", {V{cours[0], cours[1], cours[2]}, false});
    EXPECT_EQ(Refus("ExtraireTableauDeCours", {V{cours[0], 999999, cours[2]}, true}),
              StringReplaceAll(Texte("SupSvcWCoursUnCoursInvalide"), "$1", "999999"));
    EXPECT_EQ(Cles("RestreindreTableauDeCoursAuxCoursExtraits", {V{cours[2], cours[1], cours[0], cours[2]}}),
              (V{cours[2], cours[0], cours[2]}));
    EXPECT_TRUE(std::get<bool>(Appeler("CoursEstExtrait", {cours[0]})));
    EXPECT_FALSE(std::get<bool>(Appeler("CoursEstExtrait", {cours[1]})));
}

TEST_F(SvcWCours, CourseTypesAreFoundOrMadeByTrimmedNameAndReadTranslated)
{
    // An unknown name makes a course type of the kind of a course, which
    // the course takes (exclusive mode: on the local tables).
    Appeler("ModifierTypeCours", {cours[1], std::string(" Atelier")});
    bool cree = true;
    const uint32_t atelier = TrouverOuCreerTypologieCours("Atelier", cree);
    ASSERT_NE(atelier, 0u);
    EXPECT_FALSE(cree);
    EXPECT_EQ(GenreTypologieCours(atelier), GenreTypologieCoursCreeeParNom);
    EXPECT_EQ(Lire(cours[1]).TypologieCours, static_cast<int32_t>(atelier));
    EXPECT_EQ(Lire(cours[1]).GenreCours, 2) << "every week: no split";
    EXPECT_TRUE(services->Requetes.empty());

    ModeClient();

    Repondre(cours[0]);
    Appeler("ModifierTypeCours", {cours[0], std::string("TD ")});
    ASSERT_EQ(services->Requetes.size(), 1u);
    EXPECT_EQ(services->Requetes[0].Code, 0x80190205u);
    EXPECT_EQ(LireI32(services->Requetes[0].Donnees.data()), IdentifiantTypologieCours(td));

    Changer(cours[0], [&](TypeCours& c) { c.TypologieCours = static_cast<int32_t>(td); });
    Changer(cours[1], [&](TypeCours& c) { c.TypologieCours = static_cast<int32_t>(atelier); });
    EXPECT_EQ(std::get<std::vector<std::string>>(Appeler("TypesTableauDeCours", {V{cours[0], cours[1], cours[2]}})),
              (std::vector<std::string>{TraduireCleTexte("SupTypologieCoursTD"), "Atelier",
                                        TraduireCleTexte("SupConstAucun1")}));
    // A course whose type is no live record reads as empty.
    Changer(cours[2], [](TypeCours& c) { c.TypologieCours = 999; });
    EXPECT_EQ(std::get<std::string>(Appeler("TypeCours", {cours[2]})), "");

    EXPECT_EQ(Refus("ModifierTypeCours", {cours[0], std::string("   ")}),
              Texte("SupSvcWModulesCursusEchecTypeVide") + Serveur());
    EXPECT_EQ(Refus("ModifierTypeCours", {cours[0], std::string(14, 'T')}),
              Texte("SupSvcWModulesCursusTypeTropLong_D", {13}));
    EXPECT_EQ(services->Requetes.size(), 1u);
}

TEST_F(SvcWCours, UnchangedValuesSendNothingExceptThePlacementOfLessons)
{
    ModeClient();
    Appeler("ModifierMatiereCours", {cours[0], matiere});
    Appeler("ModifierDureeCours", {cours[0], 1.0 / 24});
    Appeler("ModifierTypeCours", {cours[0], std::string("Aucun")});
    EXPECT_TRUE(services->Requetes.empty());
    EXPECT_EQ(std::get<uint32_t>(Appeler("PlacementSeancesCours", {cours[0]})), 0u);
    EXPECT_EQ(Refus("ModifierPlacementSeancesCours", {cours[0], uint32_t{0}}),
              Texte("SupSvcWCoursEchecModificationPlacementSeances_D", {cours[0]}) + Serveur());
}

TEST_F(SvcWCours, ANewDurationIsSentWhenItFitsAndRefusedWhenItDoesNot)
{
    // Keeping its end, a course at the start of Monday cannot grow.
    Changer(cours[0], [](TypeCours& c) {
        c.EtatPlacement = 2;
        c.Place = 0;
        c.Domaine = TypeDomaineHebdomadaire::Intervalle(1, 52);
    });
    for (bool exclusif : {false, true}) {
        SCOPED_TRACE(exclusif);
        services->Exclusif = exclusif;
        EXPECT_EQ(Refus("ModifierDureeCours", {cours[0], 0.0625}),
                  Texte("SupSvcWCoursEchecModificationDuree_D", {cours[0]}) + Serveur());
        EXPECT_EQ(Lire(cours[0]).Duree, 2);
    }
    EXPECT_TRUE(services->Requetes.empty());

    // An unplaced course: 3 places, keeping its end, measured by occupancy.
    ModeClient();
    Repondre(cours[1]);
    Appeler("ModifierDureeCours", {cours[1], 0.0625});
    ASSERT_EQ(services->Requetes.size(), 1u);
    const TRequeteCapturee& r = services->Requetes[0];
    EXPECT_EQ(r.Code, 0x80190211u);
    EXPECT_EQ(r.Parametre, 501);
    const TypeDomaineHebdomadaire semaines = Lire(cours[1]).DomainePotentiel;
    std::vector<uint8_t> attendu = Entier32(3) + Octets({1, 0});
    attendu.insert(attendu.end(), semaines.octets, semaines.octets + 7);
    attendu = attendu + Octets({0, 0, 0});
    EXPECT_EQ(r.Donnees, attendu);

    // In exclusive mode the course takes it.
    services->Exclusif = true;
    Appeler("ModifierDureeCours", {cours[2], 0.0625});
    EXPECT_EQ(Lire(cours[2]).Duree, 3);
    EXPECT_EQ(services->Requetes.size(), 1u);
}

TEST_F(SvcWCours, PlacementOfLessonsReadsFromMobileAndVariablePlace)
{
    struct Cas {
        uint8_t Mobile, PlaceVariable;
        uint32_t Ordinal;
    } cas[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}, {0, 2, 3}, {1, 2, 4}};
    for (const Cas& c : cas) {
        Changer(cours[0], [&](TypeCours& x) {
            x.Mobile = c.Mobile;
            x.PlaceVariable = c.PlaceVariable;
        });
        EXPECT_EQ(std::get<uint32_t>(Appeler("PlacementSeancesCours", {cours[0]})), c.Ordinal)
            << int(c.Mobile) << " " << int(c.PlaceVariable);
    }
}

TEST_F(SvcWCours, KindsCountsListsAndSorts)
{
    // A parent with two children, and the three simple courses.
    Changer(cours[0], [](TypeCours& c) { c.GenreCours = 0; });
    Changer(cours[1], [](TypeCours& c) { c.GenreCours = 1; });
    const uint32_t fils = Cle("CreerCours", {matiere, 1.0 / 24});
    Changer(fils, [](TypeCours& c) { c.GenreCours = 1; });
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreCours", {})), 4u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreCoursSaufPere", {})), 3u);
    EXPECT_EQ(Cles("TousLesCours", {}), (V{cours[0], cours[1], cours[2], fils}));
    EXPECT_TRUE(std::get<bool>(Appeler("CoursEstUnCoursPere", {cours[0]})));
    EXPECT_TRUE(std::get<bool>(Appeler("CoursEstUnCoursFils", {fils})));
    EXPECT_FALSE(std::get<bool>(Appeler("CoursEstUnCoursSimple", {fils})));
    const V tous{fils, cours[2], cours[1], cours[0], fils};
    EXPECT_EQ(Cles("RestreindreTableauDeCoursAuxCoursPeres", {tous}), (V{cours[0]}));
    EXPECT_EQ(Cles("RestreindreTableauDeCoursAuxCoursFils", {tous}), (V{fils, cours[1], fils}));
    EXPECT_EQ(Cles("RestreindreTableauDeCoursAuxCoursSimples", {tous}), (V{cours[2]}));
    EXPECT_EQ(Refus("RestreindreTableauDeCoursAuxCoursSimples", {V{cours[2], 0, 77}}),
              Composite("Invalide", {0, 77}));
    EXPECT_EQ(Cles("TrierTableauDeCoursParCle", {V{cours[2], cours[0], cours[2]}}), (V{cours[0], cours[2], cours[2]}));
    EXPECT_EQ(Cles("CoursMatiere", {matiere}), (V{cours[0], cours[1], cours[2], fils}));
    EXPECT_EQ(Refus("CoursEstUnCoursPere", {uint32_t{0}}), Composite("Invalide", {0}));
}

// The courses of a subject are those a walk of the whole course table
// finds, in its order (record numbers): with the courses of two subjects
// mixed, some deleted and their numbers given again to courses added
// later, and a course moved from one subject to the other.
TEST_F(SvcWCours, TheCoursesOfASubjectAreThoseAWalkOfTheTableFindsInItsOrder)
{
    ASSERT_TRUE(CreerMatiere("Physique", "PH", false));
    const uint32_t autre = TableMatiere().NumeroCourant();
    auto parcours = [](uint32_t m) {
        V r;
        TypeHandleXi t = TableCours().Handle();
        for (bool ok = XiPremier(t, 0); ok; ok = XiSuivant(t, 0))
            if (CoursCourant().Matiere == m)
                r.push_back(XiNumeroCourant(t));
        return r;
    };
    auto verifier = [&](const char* etape) {
        for (uint32_t m : {matiere, autre})
            EXPECT_EQ(Cles("CoursMatiere", {m}), parcours(m)) << etape << ", subject " << m;
    };
    for (int i = 0; i < 6; ++i)
        cours.push_back(Cle("CreerCours", {i % 2 ? autre : matiere, 1.0 / 24}));
    verifier("created");
    EXPECT_EQ(Cles("CoursMatiere", {autre}), (V{cours[4], cours[6], cours[8]}));

    // Deleted: a course of each subject, the first of the table among them.
    for (uint32_t k : {cours[0], cours[4], cours[5]}) {
        ASSERT_TRUE(XiAllerA(TableCours().Handle(), k));
        ASSERT_TRUE(XiSupprimer(TableCours().Handle()));
    }
    verifier("deleted");
    EXPECT_EQ(Cles("CoursMatiere", {matiere}), (V{cours[1], cours[2], cours[3], cours[7]}));

    // Moved to the other subject, then courses added: they take the freed
    // numbers, the smallest first, ahead of the older courses.
    Changer(cours[2], [autre](TypeCours& c) { c.Matiere = autre; });
    const uint32_t nouveau1 = Cle("CreerCours", {autre, 1.0 / 24});
    const uint32_t nouveau2 = Cle("CreerCours", {matiere, 1.0 / 24});
    const uint32_t nouveau3 = Cle("CreerCours", {autre, 1.0 / 24});
    EXPECT_EQ(nouveau1, cours[0]);
    EXPECT_EQ(nouveau2, cours[4]);
    EXPECT_EQ(nouveau3, cours[5]);
    verifier("moved and added");
    EXPECT_EQ(Cles("CoursMatiere", {autre}), (V{nouveau1, cours[2], nouveau3, cours[6], cours[8]}));
    EXPECT_EQ(Cles("CoursMatiere", {matiere}), (V{cours[1], cours[3], nouveau2, cours[7]}));

    // A subject without courses, and the table's position kept.
    ASSERT_TRUE(CreerMatiere("Chimie", "CH", false));
    const uint32_t vide = TableMatiere().NumeroCourant();
    ASSERT_TRUE(CleCoursValide(cours[3]));
    EXPECT_EQ(Cles("CoursMatiere", {vide}), V{});
    EXPECT_EQ(Cles("CoursMatiere", {autre}).size(), 5u);
    EXPECT_EQ(TableCours().NumeroCourant(), cours[3]);
}

TEST_F(SvcWCours, WeeksAndDatesConvertWithinTheYear)
{
    const TDateTime f = ParametresBase().PremiereDate;
    EXPECT_EQ(std::get<double>(Appeler("SemaineEnDate", {uint32_t{1}})), f);
    EXPECT_EQ(std::get<double>(Appeler("SemaineEnDate", {uint32_t{52}})), f + 357);
    const std::string horsLimites = Texte("SupSvcWCoursSemaineHorsLimites_D", {52});
    for (uint32_t s : {0u, 53u})
        EXPECT_EQ(Refus("SemaineEnDate", {s}), horsLimites) << s;
    EXPECT_EQ(std::get<uint32_t>(Appeler("DateEnSemaine", {f})), 1u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("DateEnSemaine", {f + 13})), 2u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("DateEnSemaine", {f + 363})), 52u);
    const std::string dates = Texte("SupSvcWCoursDateHorsLimites_SS", {FormatDateTime("dddd d mmmm yyyy", f),
                                                                       FormatDateTime("dddd d mmmm yyyy", f + 363)});
    for (double d : {f + 364, f - 1})
        EXPECT_EQ(Refus("DateEnSemaine", {d}), dates) << d;

    // Unplaced courses whatever the dates; a placed one on the day of its lesson.
    Changer(cours[0], [](TypeCours& c) {
        c.EtatPlacement = 1;
        c.Place = static_cast<int32_t>(PlacesParJour * 2); // Wednesday
        c.Domaine = TypeDomaineHebdomadaire::Intervalle(2, 2);
    });
    const TDateTime mercredi = TJourQZ::DateDuJourEnSemaine(3, 2, f);
    EXPECT_EQ(Cles("TousLesCoursEntre2Dates", {mercredi - 3, mercredi}), (V{cours[0], cours[1], cours[2]}));
    EXPECT_EQ(Cles("TousLesCoursEntre2Dates", {mercredi + 1, mercredi + 4}), (V{cours[1], cours[2]}));
}

TEST_F(SvcWCours, ReadsOfArraysNameEveryInvalidKey)
{
    Changer(cours[1], [](TypeCours& c) {
        c.TraitementModification = static_cast<int32_t>(0x80190213u);
        c.DateModification = 46000.5;
    });
    EXPECT_EQ(Cles("MatieresTableauDeCours", {V{cours[1], cours[0]}}), (V{matiere, matiere}));
    EXPECT_EQ(std::get<std::string>(Appeler("DerniereModificationCours", {cours[1]})), NomTraitement(0x80190213u));
    EXPECT_EQ(std::get<std::vector<double>>(Appeler("DatesDernieresModificationsTableauDeCours", {V{cours[1]}})),
              (std::vector<double>{46000.5}));
    EXPECT_EQ(Refus("PlacesTableauDeCours", {V{0, cours[1], 999, 0}}), Composite("Invalide", {0, 999, 0}));
}

} // namespace

TEST_F(SvcWCours, InExclusiveModeCourseChangesAreMadeOnTheLocalTables)
{
    // The subject, over the treatment weeks (every week): the course as a whole.
    ASSERT_TRUE(CreerMatiere("Physique", "PH", false));
    const uint32_t physique = TableMatiere().NumeroCourant();
    Appeler("ModifierMatiereCours", {cours[0], physique});
    EXPECT_EQ(Lire(cours[0]).Matiere, physique);

    // The weeks of a fixed course: weeks 3 and 5 left.
    Appeler("ModifierDomaineCours", {cours[0], V{3, 3, 5}});
    EXPECT_EQ(Cles("DomaineCours", {cours[0]}), (V{3, 5}));
    // Removing every week and adding none is refused.
    EXPECT_EQ(Refus("ModifierDomaineCours", {cours[0], V{}}),
              Texte("SupSvcWCoursEchecModificationDomaine_D", {cours[0]}) + Serveur());

    // Deletions: a course in state 5 stays when several courses are deleted
    // (the option byte of several courses protects states 1 and 5), and the
    // call reports nothing for it.
    Changer(cours[2], [](TypeCours& c) {
        c.EtatPlacement = 5;
        c.Place = 4;
    });
    Appeler("SupprimerTableauDeCours", {V{cours[1], cours[2]}});
    EXPECT_FALSE(CleCoursValide(cours[1]));
    EXPECT_TRUE(CleCoursValide(cours[2]));
    Appeler("SupprimerCours", {cours[2]});
    EXPECT_FALSE(CleCoursValide(cours[2])) << "alone, with the option byte of one course";
    EXPECT_TRUE(services->Requetes.empty());
}

TEST_F(SvcWCours, InExclusiveModeThePlacementOfLessonsIsChangedOnTheLocalCourse)
{
    const TypeDomaineHebdomadaire annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    const auto placement = [](uint32_t c) { return std::get<uint32_t>(Appeler("PlacementSeancesCours", {c})); };
    // A variable place with mobile lessons: the unplaced course lets its weeks go.
    Appeler("ModifierPlacementSeancesCours", {cours[0], uint32_t{3}});
    EXPECT_EQ(placement(cours[0]), 3u);
    EXPECT_TRUE(Lire(cours[0]).Domaine.EstVide());
    EXPECT_EQ(Lire(cours[0]).DomainePotentiel, annee);
    // Back to a fixed place: it takes its 52 weeks again.
    Appeler("ModifierPlacementSeancesCours", {cours[0], uint32_t{0}});
    EXPECT_EQ(placement(cours[0]), 0u);
    EXPECT_EQ(Lire(cours[0]).Domaine, annee);
    // Only the variable place changes (the lessons stay fixed); cumulable lessons.
    Appeler("ModifierPlacementSeancesCours", {cours[1], uint32_t{2}});
    EXPECT_EQ(placement(cours[1]), 2u);
    Appeler("ModifierPlacementSeancesCours", {cours[2], uint32_t{4}});
    EXPECT_EQ(placement(cours[2]), 4u);
    EXPECT_TRUE(services->Requetes.empty());
    // A mode the course may not take is refused and changes nothing: a
    // mobile course with more potential weeks than its count may not be
    // given fixed lessons.
    Changer(cours[1], [](TypeCours& c) {
        c.Mobile = 1;
        c.NombreSemaines = 10;
    });
    EXPECT_EQ(Refus("ModifierPlacementSeancesCours", {cours[1], uint32_t{2}}),
              Texte("SupSvcWCoursEchecModificationPlacementSeances_D", {cours[1]}) + Serveur());
    EXPECT_EQ(placement(cours[1]), 3u);
}
