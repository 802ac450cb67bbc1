/*
 * These tests drive the groupings web service port through named operations and compare its
 * answers, or its refusal texts, with what the local base then holds. The fixture builds a small
 * base and a fake set of services, and the helpers rebuild the expected messages from translated
 * texts. By default the fake runs in exclusive mode. Tests that need a server switch that mode
 * off, queue replies in Reponses and inspect Requetes. State lives in the fixture's keys and in
 * the base, so the order of calls within a test matters.
 */
#include "webservice/SvcWRegroupements.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// The groupings port over a whole local base (exclusive mode, the
// supervisor connected): the placeholders, three groupings, a diploma and
// a course in weeks 1 to 10.
class SvcWRegroupements : public BaseModeleEssai, public AppelsSvcW<SvcWRegroupements> {
protected:
    // The base must be ready before the services and the records. The placeholder is looked up
    // once the default resources exist, and the assertion stops the setup if its key is still 0,
    // the value that means no record here.
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        services = std::make_unique<TServicesFactices>(true);
        CreerRessourcesParDefaut();
        vide = RessourceVideDuGenre(GenreRegroupement);
        ASSERT_NE(vide, 0u);
        // Tests refer to these keys by position: cles[0] is "Premiere annee"/"PA", cles[1] is
        // "Deuxieme annee"/"DA" and cles[2] is "Alternants" with an empty code. Changing the order
        // or the names breaks the sort and search expectations below.
        for (const auto& [nom, code] : {std::pair{"Premiere annee", "PA"}, {"Deuxieme annee", "DA"}, {"Alternants", ""}})
            cles.push_back(Cle("CreerRegroupement", {std::string(nom), std::string(code)}));
        ASSERT_TRUE(CreerRessource(GenreDiplome, "BTS", "BTS", "", 0, 1, 0));
        diplome = TableRessource().NumeroCourant();
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        ASSERT_TRUE(CreerCours(TableMatiere().NumeroCourant(), 2, 10, semaines, semaines, false));
        cours = TableCours().NumeroCourant();
        // Tests count requests from zero, so whatever the setup may have recorded is dropped last.
        services->Requetes.clear();
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, so the services are gone before the base is
        // closed.
        services.reset();
        BaseModeleEssai::TearDown();
    }

    // A key that already starts with "SupSvcW" is used whole, which lets a test name a text shared
    // with another port. Any other key gets the groupings prefix: "NomVide" becomes
    // "SupSvcWRegroupementsNomVide". The arguments then fill the translated format.
    static std::string Texte(const std::string& cle, std::initializer_list<FormatArg> args = {})
    {
        return Format(TraduireCleTexte(cle.rfind("SupSvcW", 0) == 0 ? cle : "SupSvcWRegroupements" + cle), args);
    }
    // Builds the refusal expected when a call names offending elements, such as the cause
    // "Invalide" with the keys at fault.
    static std::string Composite(const std::string& cause, std::initializer_list<uint32_t> elements)
    {
        return CompositePort("SupSvcWRegroupements", "UnRegroupement", "Regroupements", cause, elements);
    }

    std::unique_ptr<TServicesFactices> services;
    uint32_t vide = 0, diplome = 0, cours = 0;
    V cles;
};

TEST_F(SvcWRegroupements, PlaceholderDiplomaAndDeletedRecordAreNoGroupings)
{
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRegroupements", {})), 3u);
    EXPECT_EQ(Cles("TousLesRegroupements", {}), cles);
    // Deleted through the model and not through the port, so that cles[2] becomes a key that was
    // valid a moment ago.
    ASSERT_TRUE(SupprimerRessourceNumero(cles[2]));
    // Five ways to be no grouping: the placeholder, a resource of another kind, a deleted record,
    // zero and a number that was not created here.
    for (uint32_t cle : {vide, diplome, cles[2], 0u, 9999u}) {
        EXPECT_FALSE(std::get<bool>(Appeler("CleRegroupementEstValide", {cle}))) << cle;
        EXPECT_EQ(Refus("NomRegroupement", {cle}), Composite("Invalide", {cle})) << cle;
    }
    EXPECT_TRUE(std::get<bool>(Appeler("CleRegroupementEstValide", {cles[0]})));
    // The invalid keys come back in the order given and with their repeats, so the diploma appears
    // twice.
    EXPECT_EQ(Cles("ClesRegroupementsInvalidesTableauDeRegroupements", {V{cles[0], diplome, vide, diplome}}),
              (V{diplome, vide, diplome}));
    // One bad key is enough to refuse the whole array, and the refusal names both bad keys but not
    // the good one.
    EXPECT_EQ(Refus("NomsTableauDeRegroupements", {V{cles[0], diplome, vide}}), Composite("Invalide", {diplome, vide}));
}

TEST_F(SvcWRegroupements, TextsAreCheckedBeforeAnyCreationOrSearch)
{
    // The rows run in order on one base. The length cases sit one character above each limit: 31
    // for a name of 30, 17 for a code of 16 and 81 for an identifier of 80. The row with "Premiere
    // annee" and "PA" repeats a pair made by the setup, so it is the creation itself that fails.
    struct Cas {
        const char* Operation;
        ArgumentsSoap Arguments;
        std::string Attendu; // empty: accepted
    } cas[] = {
        {"CreerRegroupement", {std::string("Sans code"), std::string("")}, ""},
        {"CreerRegroupement", {std::string(""), std::string("X")}, Texte("NomVide")},
        {"CreerRegroupement", {std::string(" Nom"), std::string("X")}, Texte("NomAvecEspaces")},
        {"CreerRegroupement", {std::string("Nom\t"), std::string("X")}, Texte("NomAvecEspaces")},
        {"CreerRegroupement", {std::string(31, 'N'), std::string("X")}, Texte("NomTropLong_D", {30})},
        {"CreerRegroupement", {std::string("Nom"), std::string("X ")}, Texte("CodeAvecEspaces")},
        {"CreerRegroupement", {std::string("Nom"), std::string(17, 'C')}, Texte("ACodeTropLong_D", {16})},
        {"CreerRegroupement",
         {std::string("Premiere annee"), std::string("PA")},
         Texte("CreationImpossible_SS", {"Premiere annee", "PA"}) + Serveur()},
        {"CreerRegroupementAvecIdentifiant",
         {std::string("Nom"), std::string("X"), std::string(81, 'I')},
         Texte("AIdentifiantTropLong_D", {80})},
        {"CreerRegroupementAvecIdentifiant",
         {std::string("Nom"), std::string("X"), std::string(" I")},
         Texte("IdentifiantAvecEspaces")},
        {"AccederRegroupementParNomEtCode",
         {std::string("Premiere annee"), std::string("DA")},
         Texte("Introuvable_SS", {"Premiere annee", "DA"})},
        {"AccederRegroupementParIdentifiant", {std::string("G-9")}, Texte("IdentifiantIntrouvable_SS", {"G-9"})},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Refus(c.Operation, c.Arguments), c.Attendu.empty() ? "(accepte)" : c.Attendu) << c.Operation;
    // Three groupings from the setup plus "Sans code" from the first row make 4. The refused rows,
    // including those refused for their identifier, added nothing.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRegroupements", {})), 4u);
    // The search ignores case in both the name and the code, and the next line shows that an empty
    // code can be searched for too.
    EXPECT_EQ(Cle("AccederRegroupementParNomEtCode", {std::string("premiere ANNEE"), std::string("pa")}), cles[0]);
    EXPECT_EQ(Cle("AccederRegroupementParNomEtCode", {std::string("Alternants"), std::string("")}), cles[2]);
}

TEST_F(SvcWRegroupements, IdentifiersAreFoundWithinTheKindAndATakenOneKeepsTheCreatedGrouping)
{
    const uint32_t g = Cle("CreerRegroupementAvecIdentifiant",
                           {std::string("Soir"), std::string("S"), std::string("G-1")});
    EXPECT_EQ(Chaine("IdentifiantRegroupement", {g}), "G-1");
    EXPECT_EQ(Cle("AccederRegroupementParIdentifiant", {std::string("G-1")}), g);
    // The diploma bears an identifier no grouping bears.
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), diplome));
    // The change takes no key: it applies to the current record, hence the move to the diploma
    // just before.
    ASSERT_TRUE(ModifierIdentifiantRessource("D-1"));
    EXPECT_EQ(Refus("AccederRegroupementParIdentifiant", {std::string("D-1")}),
              Texte("IdentifiantIntrouvable_SS", {"D-1"}));
    // Another grouping cannot take "G-1": it is created all the same.
    EXPECT_EQ(Refus("CreerRegroupementAvecIdentifiant", {std::string("Matin"), std::string("M"), std::string("G-1")}),
              Texte("SupSvcWRegroupementCreationIdentifiantImpossible_SSS", {"G-1", "Matin", "M"}) + Serveur());
    // The refusal concerns the identifier alone. A client that simply repeats the call would then
    // meet the grouping already created under that name and code.
    EXPECT_NE(Cle("AccederRegroupementParNomEtCode", {std::string("Matin"), std::string("M")}), 0u);
}

TEST_F(SvcWRegroupements, DeletionWithOneInvalidKeyDeletesNothing)
{
    // The valid cles[0] stands before the diploma in the array and still survives, so all the keys
    // are checked before the first deletion.
    EXPECT_EQ(Refus("SupprimerTableauDeRegroupements", {V{cles[0], diplome, cles[1]}}),
              Composite("Invalide", {diplome}));
    EXPECT_EQ(Cles("TousLesRegroupements", {}), cles);
    // A repeated key is harmless: cles[1] is listed twice, and the call leaves just cles[2].
    Appeler("SupprimerTableauDeRegroupements", {V{cles[1], cles[0], cles[1]}});
    EXPECT_EQ(Cles("TousLesRegroupements", {}), (V{cles[2]}));
    Appeler("SupprimerRegroupement", {cles[2]});
    EXPECT_TRUE(Cles("TousLesRegroupements", {}).empty());
    EXPECT_TRUE(RessourceExiste(diplome));
}

TEST_F(SvcWRegroupements, TheGroupingsStillInTheBaseAfterTheDeletionAreReported)
{
    // Client mode: the records go when the server's orders come back, so
    // both stay here, the refused one and the accepted one.
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    // One refusal is queued for two deletions. It answers the first request, and the second one is
    // accepted without a queued reply.
    services->Reponses.push_back({false, {}, {}});
    // Success is judged by what remains in the base and not by the replies, so the accepted
    // deletion is reported along with the refused one.
    EXPECT_EQ(Refus("SupprimerTableauDeRegroupements", {V{cles[1], cles[0]}}),
              Composite("NonSupprimable", {cles[0], cles[1]}));
    // Two requests show that the first refusal does not stop the remaining deletions.
    ASSERT_EQ(services->Requetes.size(), 2u);
    EXPECT_EQ(services->Requetes[0].Code, 0x80110300u);
}

TEST_F(SvcWRegroupements, StudentCountIsAtMost999AndAStoredValueSendsNothing)
{
    EXPECT_EQ(Refus("ModifierEffectifSaisiRegroupement", {cles[0], uint32_t{1000}}), Texte("EffectifTropGrand"));
    // Both the key and the count are wrong here, and the key is the one reported, so it is checked
    // first.
    EXPECT_EQ(Refus("ModifierEffectifSaisiRegroupement", {vide, uint32_t{1000}}), Composite("Invalide", {vide}));
    Appeler("ModifierEffectifSaisiRegroupement", {cles[0], uint32_t{999}});
    EXPECT_EQ(std::get<uint32_t>(Appeler("EffectifSaisiRegroupement", {cles[0]})), 999u);
    // Values follow the order of the keys passed. cles[1] never had a count, hence 0 in front of
    // 999.
    EXPECT_EQ(std::get<V>(Appeler("EffectifsSaisisTableauDeRegroupements", {V{cles[1], cles[0]}})), (V{0, 999}));

    DonnerIdentifiantsLocaux();

    services->Exclusif = false;
    Appeler("ModifierEffectifSaisiRegroupement", {cles[0], uint32_t{999}});
    Appeler("ModifierNomRegroupement", {cles[0], std::string("Premiere annee")});
    Appeler("ModifierCodeRegroupement", {cles[0], std::string("PA")});
    // Nothing has cleared the list since the setup, so this also shows that the changes made above
    // in exclusive mode sent no request.
    EXPECT_TRUE(services->Requetes.empty());
    // The comparison with the stored name is case sensitive, unlike the search by name and code: a
    // change of case alone is sent to the server.
    Appeler("ModifierNomRegroupement", {cles[0], std::string("PREMIERE ANNEE")});
    ASSERT_EQ(services->Requetes.size(), 1u);
    EXPECT_EQ(services->Requetes[0].Code, 0x80110201u);
    services->Reponses.push_back({false, {}, {}});
    // The value must differ from the stored 999, otherwise no request would leave and the queued
    // refusal would not be used.
    EXPECT_EQ(Refus("ModifierEffectifSaisiRegroupement", {cles[0], uint32_t{12}}),
              Texte("EchecModificationEffectif_D", {cles[0]}) + Serveur());
}

TEST_F(SvcWRegroupements, OwnerNeedsAnAdministratorThenAUserName)
{
    TypeUtilisateur u;
    u.Numero = 2;
    u.Code = "DUP";
    u.Nom = "Dupont";
    ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
    TypeProfilServeur profil;
    profil.DefinirNumero(1);
    profil.DefinirNom("Principal");
    profil.DefinirPort("49152");
    ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(profil));
    // The owner is given by name but read back as a code: "Dupont" goes in and "DUP" comes out.
    Appeler("ModifierProprietaireRegroupement", {cles[0], std::string("Dupont")});
    EXPECT_EQ(Chaine("ProprietaireRegroupement", {cles[0]}), "DUP");
    EXPECT_EQ(Refus("ModifierProprietaireRegroupement", {cles[0], std::string("Durand")}),
              Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Durand"}));
    // Not an administrator: refused even for the stored owner.
    BaseUtilisateurs().CodeUtilisateurConnecte = "DUP";
    EXPECT_EQ(Refus("ModifierProprietaireRegroupement", {cles[0], std::string("Dupont")}),
              Texte("EchecModificationProprietaireNonAdmin") + Serveur());
}

TEST_F(SvcWRegroupements, WeeksInACourseAddChangeAndRemoveTheGrouping)
{
    const uint32_t g = cles[0];
    // Absent and no weeks: nothing happens.
    Appeler("ModifierDomaineRegroupementDansLeCours", {g, cours, V{}});
    EXPECT_TRUE(std::get<V>(Appeler("DomaineRegroupementDansLeCours", {g, cours})).empty());
    // Weeks are handled as a set: 3 and 2 go in, and 2 and 3 come back in ascending order. Giving
    // weeks to an absent grouping also adds it to the course, which the two lookups below confirm
    // from either side.
    Appeler("ModifierDomaineRegroupementDansLeCours", {g, cours, V{3, 2}});
    EXPECT_EQ(std::get<V>(Appeler("DomaineRegroupementDansLeCours", {g, cours})), (V{2, 3}));
    EXPECT_EQ(Cles("CoursRegroupement", {g}), (V{cours}));
    EXPECT_EQ(Cles("RegroupementsCours", {cours}), (V{g}));
    // Week 2 is valid but 53 is above the limit of 52, and the call is refused.
    EXPECT_EQ(Refus("ModifierDomaineRegroupementDansLeCours", {g, cours, V{2, 53}}),
              Texte("SupSvcWCoursSemaineHorsLimites_D", {52}));
    EXPECT_EQ(Refus("DomaineRegroupementDansLeCours", {diplome, cours}), Composite("Invalide", {diplome}));
    // An empty list removes the grouping from the course instead of keeping a link without weeks.
    Appeler("ModifierDomaineRegroupementDansLeCours", {g, cours, V{}});
    EXPECT_TRUE(Cles("RegroupementsCours", {cours}).empty());
    EXPECT_TRUE(Cles("CoursRegroupement", {g}).empty());
}

TEST_F(SvcWRegroupements, ARefusedChangeOfWeeksIsReported)
{
    Appeler("ModifierDomaineRegroupementDansLeCours", {cles[0], cours, V{2, 3}});
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    services->Reponses.push_back({false, {}, {}});
    const std::string echec = Refus("ModifierDomaineRegroupementDansLeCours", {cles[0], cours, V{}});
    EXPECT_EQ(echec, Texte("SupSvcWCoursEchecModificationDomaine_D", {cours}) + Serveur());
    // After the refusal the link is still in the base, which the second half of this test relies
    // on.
    EXPECT_EQ(Cles("RegroupementsCours", {cours}), (V{cles[0]}));

    // Accepted: the server's order removes the relation before the answer
    // comes, so no relation is left to select; the change is done.
    ASSERT_TRUE(AllerARelationCoursRessource(cours, cles[0], 1));
    // The number is read before the call and captured by value, because the reply below deletes
    // that very record.
    const uint32_t relation = TableRelationCours().NumeroCourant();
    services->Reponses.push_back({true, Entier32(IdentifiantRelationCours(relation)),
                                  [relation] {
                                      TypeHandleXi t = TableRelationCours().Handle();
                                      ASSERT_TRUE(XiAllerA(t, relation) && XiSupprimer(t));
                                  }});
    EXPECT_EQ(Refus("ModifierDomaineRegroupementDansLeCours", {cles[0], cours, V{}}), "(accepte)");
    EXPECT_TRUE(Cles("RegroupementsCours", {cours}).empty());
}

TEST_F(SvcWRegroupements, CoursesBetweenDatesOutsideTheYearAreNone)
{
    Appeler("ModifierDomaineRegroupementDansLeCours", {cles[0], cours, V{1, 2}});
    const double debut = ParametresBase().PremiereDate;
    // The bounds are given in reverse, day 10 before day 1, and the course is still found.
    EXPECT_EQ(Cles("CoursRegroupementEntre2Dates", {cles[0], debut + 10, debut + 1}), (V{cours}));
    // One bound outside the year is enough to get an empty list, even though debut + 3 lies inside
    // it. The next line does the same at the other end, 60 weeks after the first date.
    EXPECT_TRUE(Cles("CoursRegroupementEntre2Dates", {cles[0], debut - 7, debut + 3}).empty());
    EXPECT_TRUE(Cles("CoursRegroupementEntre2Dates", {cles[0], debut, debut + 7 * 60}).empty());
}

TEST_F(SvcWRegroupements, ExtractionMarksTheValidKeysBeforeRefusingTheOthers)
{
    // Clears both marks first so that the test starts from a known state.
    Appeler("ExtraireTableauDeRegroupements", {V{cles[0], cles[1]}, false});
    EXPECT_FALSE(std::get<bool>(Appeler("RegroupementEstExtrait", {cles[0]})));
    // Unlike the deletion of an array, the work on valid keys is kept: cles[1] is marked although
    // the call ends in a refusal for the diploma.
    EXPECT_EQ(Refus("ExtraireTableauDeRegroupements", {V{cles[1], diplome}, true}), Composite("Invalide", {diplome}));
    EXPECT_TRUE(std::get<bool>(Appeler("RegroupementEstExtrait", {cles[1]})));
    // The filter drops the unmarked cles[0] and keeps both copies of cles[1].
    EXPECT_EQ(Cles("RestreindreTableauDeRegroupementsAuxRegroupementsExtraits", {V{cles[0], cles[1], cles[1]}}),
              (V{cles[1], cles[1]}));
    Appeler("ExtraireRegroupement", {cles[1], false});
    EXPECT_FALSE(std::get<bool>(Appeler("RegroupementEstExtrait", {cles[1]})));
}

TEST_F(SvcWRegroupements, SortsFollowTheirIndexesAndKeepDuplicates)
{
    const Textes identifiants = {"b-2", "A-3", "c-1"};
    for (size_t i = 0; i < cles.size(); ++i)
        Appeler("ModifierIdentifiantRegroupement", {cles[i], identifiants[i]});
    // The identifiers are "b-2", "A-3" and "c-1" for cles[0] to cles[2], so the sorted order is
    // cles[1], cles[0], cles[2].
    EXPECT_EQ(Cles("TrierTableauDeRegroupementsParIdentifiant", {V{cles[0], cles[2], cles[1]}}),
              (V{cles[1], cles[0], cles[2]}));
    // By name, "Alternants" comes before "Deuxieme annee" and "Premiere annee", and the key given
    // twice stays twice.
    EXPECT_EQ(Cles("TrierTableauDeRegroupementsParNomEtCode", {V{cles[0], cles[1], cles[2], cles[0]}}),
              (V{cles[2], cles[1], cles[0], cles[0]}));
    EXPECT_EQ(Cles("TrierTableauDeRegroupementsParCle", {V{cles[2], cles[0]}}), (V{cles[0], cles[2]}));
    // An invalid key refuses the sort as a whole, and no partial result is returned.
    EXPECT_EQ(Refus("TrierTableauDeRegroupementsParCle", {V{cles[2], vide}}), Composite("Invalide", {vide}));
}

TEST(SvcWRegroupementsTextes, OccupationIsHoursAndTwoDigitMinutes)
{
    // 90 minutes are 1 hour and 30 minutes, and an empty separator gives "h". Other separators are
    // inserted as they stand, spaces included. Only the minutes are padded: 0 gives "0:00", and
    // 605, which is 10 times 60 plus 5, ends in "05".
    EXPECT_EQ(TSvcWRegroupements::TexteOccupation(90, ""), "1h30");
    EXPECT_EQ(TSvcWRegroupements::TexteOccupation(0, ":"), "0:00");
    EXPECT_EQ(TSvcWRegroupements::TexteOccupation(605, " h "), "10 h 05");
}

} // namespace
