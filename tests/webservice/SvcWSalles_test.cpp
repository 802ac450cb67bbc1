/*
 * Exercises the room operations of the web service by calling them by name and comparing each
 * answer, or the text of a refusal, with an expected value. The fixture fills a local base before
 * a test runs and keeps the keys of its rooms, group and course, from which the tests build their
 * arguments. Steps done directly on the model act on the current record of a table, so a move to
 * the right record has to come first. Expected refusals are rebuilt from translation keys, which
 * ties the tests to the choice of message and its arguments instead of its wording.
 */
#include "webservice/SvcWSalles.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;

// The rooms port over a whole local base (exclusive mode, the supervisor
// connected): 10 simple rooms S0..S9, a group G of 3 rooms holding A, B
// and C, and a course in weeks 1 to 10.
class SvcWSalles : public BaseModeleEssai, public AppelsSvcW<SvcWSalles> {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        services = std::make_unique<TServicesFactices>(true);
        for (int i = 0; i < 10; ++i)
            simples.push_back(Cle("CreerSalle", {"S" + std::to_string(i), std::string("C") + std::to_string(i)}));
        groupe = Cle("CreerSalle", {std::string("G"), std::string("")});
        // ModifierNombreSallesRessource takes no key and changes the current resource, so the
        // table is placed on G first. The count has to be raised before the loop below, because
        // adding a room to a simple room is refused.
        ASSERT_TRUE(XiAllerA(TableRessource().Handle(), groupe));
        ASSERT_TRUE(ModifierNombreSallesRessource(3));
        for (const char* nom : {"A", "B", "C"}) {
            const uint32_t salle = Cle("CreerSalle", {std::string(nom), std::string("")});
            Appeler("AjouterSalleAuGroupeDeSalles", {salle, groupe});
            groupees.push_back(salle);
        }
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        // The creation leaves the table on the new record; its number is read at once, before
        // another move could change it.
        const uint32_t matiere = TableMatiere().NumeroCourant();
        const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        ASSERT_TRUE(CreerCours(matiere, 2, 10, semaines, semaines, false));
        cours = TableCours().NumeroCourant();
    }
    // Releases in the reverse order of SetUp: the services go while the base still stands.
    void TearDown() override
    {
        services.reset();
        BaseModeleEssai::TearDown();
    }

    // Adds the prefix shared by the room messages, then fills in the arguments. Their number and
    // kind follow the end of the key: Introuvable_SS takes two texts, NomTropLong_D one number.
    static std::string Texte(const std::string& cle, std::initializer_list<FormatArg> args = {})
    {
        return Format(TraduireCleTexte("SupSvcWSalles" + cle), args);
    }
    // Passes three wordings of one refusal together with the keys at fault; the order of the keys
    // is part of the expected text.
    static std::string Composite(const std::string& un, const std::string& deux, const std::string& trois,
                                 std::initializer_list<uint32_t> elements)
    {
        return CompositeCles("SupSvcWSalles" + un, "SupSvcWSalles" + deux, "SupSvcWSalles" + trois, elements);
    }
    static std::string Invalides(std::initializer_list<uint32_t> e)
    {
        return Composite("UneSalleInvalide", "DeuxSallesInvalides", "TroisSallesInvalides", e);
    }
    // std::get throws if the answer holds another type, so a wrong answer type fails the test as a
    // wrong value would.
    static V Semaines(const ValeurSoap& v) { return std::get<V>(v); }
    V Domaine(uint32_t salle, uint32_t rang)
    {
        return Semaines(Appeler("DomaineSalleDansLeCours", {salle, rang, cours}));
    }

    std::unique_ptr<TServicesFactices> services;
    V simples, groupees;
    uint32_t groupe = 0, cours = 0;
};

TEST_F(SvcWSalles, CountLeavesOutGroupsWhileTheListHoldsThemAndKindsFollowTheNumberOfRooms)
{
    // 13 is the ten simple rooms plus A, B and C. G is not counted, although the list checked next
    // has 14 keys.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreSalles", {})), 13u);
    V toutes = simples;
    toutes.push_back(groupe);
    toutes.insert(toutes.end(), groupees.begin(), groupees.end());
    // The list is expected in rising key order; sorting here avoids relying on the order in which
    // SetUp made the rooms.
    std::sort(toutes.begin(), toutes.end());
    EXPECT_EQ(Cles("ToutesLesSalles", {}), toutes);
    EXPECT_FALSE(Oui("CleSalleEstValide", {RessourceVideDuGenre(GenreSalle)}));

    // The three kinds exclude one another: each sample room is expected to answer true to exactly
    // one of the questions.
    struct Cas {
        uint32_t salle;
        bool groupe, dansGroupe, simple;
    };
    for (const Cas& c :
         {Cas{groupees[0], false, true, false}, Cas{groupe, true, false, false}, Cas{simples[0], false, false, true}}) {
        EXPECT_EQ(Oui("SalleEstUnGroupeDeSalles", {c.salle}), c.groupe) << c.salle;
        EXPECT_EQ(Oui("SalleEstDansUnGroupeDeSalles", {c.salle}), c.dansGroupe) << c.salle;
        EXPECT_EQ(Oui("SalleEstUneSalleSimple", {c.salle}), c.simple) << c.salle;
    }
    // The group appears twice to show that a restriction keeps repeats and the order given.
    const V melange{simples[1], groupe, groupees[1], groupe};
    EXPECT_EQ(Cles("RestreindreTableauDeSallesAuxGroupesDeSalles", {melange}), (V{groupe, groupe}));
    EXPECT_EQ(Cles("RestreindreTableauDeSallesAuxSallesDansUnGroupeDeSalles", {melange}), (V{groupees[1]}));
    EXPECT_EQ(Cles("RestreindreTableauDeSallesAuxSallesSimples", {melange}), (V{simples[1]}));
    // One bad key is enough to refuse the whole call, and the message names both 0 and 999 but not
    // the valid room.
    EXPECT_EQ(Refus("RestreindreTableauDeSallesAuxSallesSimples", {V{simples[1], 0, 999}}), Invalides({0, 999}));
    EXPECT_EQ(Refus("SalleEstUnGroupeDeSalles", {999u}), Invalides({999}));
}

TEST_F(SvcWSalles, CreationLookupsAndValueRulesUseTheRoomKeys)
{
    const uint32_t salle =
        Cle("CreerSalleAvecIdentifiant", {std::string("Labo"), std::string("L1"), std::string("X-1")});
    EXPECT_EQ(std::get<uint32_t>(Appeler("CapaciteSalle", {salle})), 0u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreSallesMaxSalle", {salle})), 1u);
    // Name and code are found whatever their case: LABO and l1 reach the room created as Labo and
    // L1.
    EXPECT_EQ(Cle("AccederSalleParNomEtCode", {std::string("LABO"), std::string("l1")}), salle);
    EXPECT_EQ(Cle("AccederSalleParIdentifiant", {std::string("X-1")}), salle);
    EXPECT_EQ(Refus("AccederSalleParNomEtCode", {std::string("Labo"), std::string("L2")}),
              Texte("Introuvable_SS", {"Labo", "L2"}));
    EXPECT_EQ(Refus("AccederSalleParIdentifiant", {std::string("X-2")}), Texte("IdentifiantIntrouvable_S", {"X-2"}));

    struct Cas {
        const char* operation;
        std::string valeur, attendu;
    };
    // Each long text is one character over its limit: 31 for 30, 17 for 16, 81 for 80, 74 for 73.
    // The limit, not the length received, goes into the message. A space at either end is a
    // separate refusal.
    for (const Cas& c : {Cas{"ModifierNomSalle", "", Texte("NomVide")},
                         Cas{"ModifierNomSalle", std::string(31, 'n'), Texte("NomTropLong_D", {30})},
                         Cas{"ModifierCodeSalle", " L", Texte("CodeAvecEspaces")},
                         Cas{"ModifierCodeSalle", std::string(17, 'c'), Texte("ACodeTropLong_D", {16})},
                         Cas{"ModifierIdentifiantSalle", "X ", Texte("IdentifiantAvecEspaces")},
                         Cas{"ModifierIdentifiantSalle", std::string(81, 'i'), Texte("AIdentifiantTropLong_D", {80})},
                         Cas{"ModifierLibelleLongSalle", " Salle", Texte("LibelleLongAvecEspaces")},
                         Cas{"ModifierLibelleLongSalle", std::string(74, 'l'), Texte("LibelleLongTropLong_D", {73})}})
        EXPECT_EQ(Refus(c.operation, {salle, c.valeur}), c.attendu) << c.operation << " " << c.valeur;

    Appeler("ModifierLibelleLongSalle", {salle, std::string("Laboratoire de chimie")});
    EXPECT_EQ(std::get<std::string>(Appeler("LibelleLongSalle", {salle})), "Laboratoire de chimie");
    // No bound on the capacity.
    Appeler("ModifierCapaciteSalle", {salle, 5000u});
    // The answer follows the order of the keys asked for; the second room still has the 0 it was
    // created with.
    EXPECT_EQ(std::get<std::vector<uint32_t>>(Appeler("CapacitesTableauDeSalles", {V{salle, simples[0]}})),
              (V{5000, 0}));
}

TEST_F(SvcWSalles, GroupsOfRoomsAreReadAndChangedAndASimpleRoomIsNoGroup)
{
    EXPECT_EQ(Cle("GroupeDeSallesSalle", {groupees[0]}), groupe);
    EXPECT_EQ(Cles("SallesGroupeDeSalles", {groupe}), groupees);
    // Invalid keys come before rooms without a group.
    EXPECT_EQ(Refus("GroupesDeSallesTableauDeSalles", {V{simples[0], 999}}), Invalides({999}));
    // Only the room without a group is named; the valid member beside it is left out of the
    // message.
    EXPECT_EQ(Refus("GroupesDeSallesTableauDeSalles", {V{groupees[0], simples[0]}}),
              Composite("UneSalleSansGroupe", "DeuxSallesSansGroupe", "TroisSallesSansGroupe", {simples[0]}));

    // simples[1] stands in the place of the group in the three calls, so the message carries its
    // key and not that of the room being moved.
    const std::string pasUnGroupe = Texte("PasUnGroupeDeSalles_D", {simples[1]});
    EXPECT_EQ(Refus("SallesGroupeDeSalles", {simples[1]}), pasUnGroupe);
    EXPECT_EQ(Refus("AjouterSalleAuGroupeDeSalles", {simples[0], simples[1]}), pasUnGroupe);
    EXPECT_EQ(Refus("EnleverSalleDuGroupeDeSalles", {simples[0], simples[1]}), pasUnGroupe);

    // A room moved to another group leaves its former one.
    const uint32_t autre = simples[9];
    // A simple room becomes a group once its number of rooms is raised to 2, by the same move and
    // change as in SetUp.
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), autre));
    ASSERT_TRUE(ModifierNombreSallesRessource(2));
    Appeler("AjouterSalleAuGroupeDeSalles", {groupees[2], autre});
    EXPECT_EQ(Cle("GroupeDeSallesSalle", {groupees[2]}), autre);
    EXPECT_EQ(Cles("SallesGroupeDeSalles", {groupe}), (V{groupees[0], groupees[1]}));
    // Adding a room to the group it is already in must not list it twice.
    Appeler("AjouterSalleAuGroupeDeSalles", {groupees[2], autre});
    EXPECT_EQ(Cles("SallesGroupeDeSalles", {autre}), (V{groupees[2]}));

    Appeler("EnleverSalleDuGroupeDeSalles", {groupees[2], autre});
    EXPECT_TRUE(Oui("SalleEstUneSalleSimple", {groupees[2]}));
    // Not in that group: nothing to do.
    Appeler("EnleverSalleDuGroupeDeSalles", {groupees[2], autre});
    // The emptied group is still a group: reading it gives an empty list instead of the refusal a
    // simple room gets.
    EXPECT_EQ(Cles("SallesGroupeDeSalles", {autre}), V{});
}

TEST_F(SvcWSalles, WeeksInACourseFollowTheRankOfTheOccurrence)
{
    const V semaines{2, 3};
    // A room of one room: the rank is always 1.
    Appeler("ModifierDomaineSalleDansLeCours", {simples[0], 7u, cours, semaines});
    // Written at rank 7 and read at rank 5, the weeks are the same, since both ranks are taken as
    // 1 for a simple room.
    EXPECT_EQ(Domaine(simples[0], 5), semaines);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreOccurencesSalleDansLeCours", {simples[0], cours})), 1u);

    // A group absent from the course starts at rank 1.
    EXPECT_EQ(Refus("ModifierDomaineSalleDansLeCours", {groupe, 2u, cours, semaines}),
              Texte("RangDoitEtreUn_DD", {groupe, cours}));
    // Ranks are opened one after the other. Once 1 and 2 are filled, 3 is the next one allowed, so
    // 4 is refused and the message gives 3.
    Appeler("ModifierDomaineSalleDansLeCours", {groupe, 1u, cours, V{1}});
    Appeler("ModifierDomaineSalleDansLeCours", {groupe, 2u, cours, V{2}});
    EXPECT_EQ(Refus("ModifierDomaineSalleDansLeCours", {groupe, 4u, cours, semaines}),
              Texte("RangIncorrect_DDD", {groupe, cours, 3}));
    Appeler("ModifierDomaineSalleDansLeCours", {groupe, 3u, cours, V{4, 5}});
    // One count per key asked for, repeats included; a room absent from the course gives 0 and is
    // not an error.
    EXPECT_EQ(std::get<std::vector<uint32_t>>(
                  Appeler("NombresOccurencesTableauDeSallesDansLeCours", {V{groupe, simples[1], groupe}, cours})),
              (V{3, 0, 3}));
    EXPECT_EQ(Domaine(groupe, 2), V{2});
    EXPECT_EQ(Domaine(groupe, 3), (V{4, 5}));
    // Reading beyond the last rank gives an empty list, whereas writing weeks too far beyond it is
    // refused.
    EXPECT_EQ(Domaine(groupe, 4), V{});
    // An empty week list at the next rank adds nothing.
    Appeler("ModifierDomaineSalleDansLeCours", {groupe, 4u, cours, V{}});
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreOccurencesSalleDansLeCours", {groupe, cours})), 3u);
    // The group is listed once in the course in spite of its three occurrences.
    EXPECT_EQ(Cles("SallesCours", {cours}), (V{simples[0], groupe}));
    EXPECT_EQ(Cles("CoursSalle", {groupe}), V{cours});
    EXPECT_EQ(Refus("NombresOccurencesTableauDeSallesDansLeCours", {V{groupe, 999}, cours}), Invalides({999}));
}

TEST_F(SvcWSalles, ARoomInAGroupIsExtractedWithItsGroupOnly)
{
    // A new room is extracted; a room in a group follows its group.
    const uint32_t a = simples[0], b = groupees[0];
    EXPECT_TRUE(Oui("SalleEstExtraite", {b}));
    EXPECT_EQ(Refus("ExtraireTableauDeSalles", {V{a, b}, false}),
              Composite("ExtractionUneSalleDansGroupeDeSalles", "ExtractionDeuxSallesDansGroupesDeSalles",
                        "ExtractionTroisSallesDansGroupesDeSalles", {b}));
    // The refusal above did not stop the call: the simple room was changed, and only the room in a
    // group kept its state. A caller must not take this refusal to mean that nothing happened.
    EXPECT_FALSE(Oui("SalleEstExtraite", {a}));
    EXPECT_TRUE(Oui("SalleEstExtraite", {b}));
    Appeler("ExtraireSalle", {groupe, false});
    EXPECT_FALSE(Oui("SalleEstExtraite", {b}));
    EXPECT_EQ(Cles("RestreindreTableauDeSallesAuxSallesExtraites", {V{simples[1], b, a, simples[1]}}),
              (V{simples[1], simples[1]}));
    // Invalid keys are reported first: 999 alone is named, although the room in a group would be
    // refused too.
    EXPECT_EQ(Refus("ExtraireTableauDeSalles", {V{999, b}, true}), Invalides({999}));
}

TEST_F(SvcWSalles, SortByGroupPutsEachGroupBeforeItsRoomsAndLonelyRoomsLast)
{
    // The input is given in the reverse of the expected order, so returning it unsorted would
    // fail.
    EXPECT_EQ(Cles("TrierTableauDeSallesParGroupeDeSalles", {V{simples[0], groupees[1], groupe}}),
              (V{groupe, groupees[1], simples[0]}));
    EXPECT_EQ(Cles("TrierTableauDeSallesParGroupeDeSalles", {V{}}), V{});
    // A sorts before S2 by name, and the repeated room is kept twice.
    EXPECT_EQ(Cles("TrierTableauDeSallesParNomEtCode", {V{simples[2], groupees[0], simples[2]}}),
              (V{groupees[0], simples[2], simples[2]}));
    EXPECT_EQ(Refus("TrierTableauDeSallesParGroupeDeSalles", {V{groupe, 999}}), Invalides({999}));
}

TEST_F(SvcWSalles, DeletionOfAnArrayWithAnInvalidKeyDeletesNothing)
{
    EXPECT_EQ(Refus("SupprimerTableauDeSalles", {V{simples[0], 999}}), Invalides({999}));
    EXPECT_TRUE(Oui("CleSalleEstValide", {simples[0]}));
    // The first room is given twice; its second mention must not be treated as an invalid key once
    // the room is gone.
    Appeler("SupprimerTableauDeSalles", {V{simples[0], simples[1], simples[0]}});
    // This operation drops invalid keys instead of refusing them, so it can be asked about deleted
    // rooms.
    EXPECT_EQ(Cles("ClesSallesValidesTableauDeSalles", {V{simples[0], simples[1], simples[2]}}), V{simples[2]});
}

} // namespace
