#include "webservice/SvcWModulesCursus.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// The modules and curricula port over a whole local base (exclusive mode,
// the supervisor connected): the course types "Aucun" (no structure) and
// "Cours", two subjects, two modules and two curricula.
class SvcWModulesCursus : public BaseModeleEssai, public AppelsSvcW<SvcWModulesCursus> {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        services = std::make_unique<TServicesFactices>(true);
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        aucun = TableTypologieCours().NumeroCourant();
        ASSERT_TRUE(CreerTypologieCours("Cours", 1));
        cours = TableTypologieCours().NumeroCourant();
        for (const char* libelle : {"Maths", "Anglais"}) {
            ASSERT_TRUE(CreerMatiere(libelle, libelle, false));
            matieres.push_back(TableMatiere().NumeroCourant());
        }
        for (const auto& [nom, code] : {std::pair{"Algebre", "M1"}, {"Grammaire", "M2"}})
            modules.push_back(Cle("CreerModule", {std::string(nom), std::string(code)}));
        for (const auto& [nom, code] : {std::pair{"Licence", "L"}, {"Master", "M"}})
            cursus.push_back(Cle("CreerCursus", {std::string(nom), std::string(code)}));
    }
    void TearDown() override
    {
        services.reset();
        BaseModeleEssai::TearDown();
    }

    static std::string Texte(const std::string& cle, std::initializer_list<FormatArg> args = {})
    {
        return Format(TraduireCleTexte("SupSvcWModulesCursus" + cle), args);
    }
    // The text of a composite of the port's templates Un/Deux/Trois + `entite`.
    static std::string Composite(const std::string& un, const std::string& deux, const std::string& trois,
                                 std::initializer_list<uint32_t> elements)
    {
        return CompositeCles("SupSvcWModulesCursus" + un, "SupSvcWModulesCursus" + deux, "SupSvcWModulesCursus" + trois,
                             elements);
    }
    static std::string ModulesInvalides(std::initializer_list<uint32_t> e)
    {
        return Composite("UnModuleInvalide", "DeuxModulesInvalides", "TroisModulesInvalides", e);
    }
    // A subject type of `duree` of subject `matiere` and course type `type` added to module `module`.
    static uint32_t AjouterAuModule(uint32_t matiere, const std::string& type, const std::string& duree,
                                    uint32_t module)
    {
        return Cle("AjouterUneMatiereTypeDureeAUnModule", {matiere, type, duree, module});
    }
    static int32_t DureeStockee(uint32_t apport)
    {
        EXPECT_TRUE(XiAllerA(TableApportMatiere().Handle(), apport));
        return ApportMatiereCourant().Duree;
    }

    std::unique_ptr<TServicesFactices> services;
    uint32_t aucun = 0, cours = 0;
    V matieres, modules, cursus;
};

TEST_F(SvcWModulesCursus, ListsLeaveOutRecordsWithoutNameAndCodeWhileCountsKeepThem)
{
    // Such a record can only come from the data server.
    const uint32_t sansNom = Inserer(SlotModule, 90, [](uint8_t*) {});
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreModules", {})), 3u);
    EXPECT_EQ(Cles("TousLesModules", {}), modules);
    EXPECT_TRUE(std::get<bool>(Appeler("CleModuleEstValide", {sansNom})));
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreCursus", {})), 2u);
    EXPECT_EQ(Cles("TousLesCursus", {}), cursus);
    for (uint32_t cle : {0u, 999u})
        EXPECT_FALSE(std::get<bool>(Appeler("CleCursusEstValide", {cle}))) << cle;
    EXPECT_EQ(Cles("ClesModulesInvalidesTableauDeModules", {V{modules[0], 0, 999, 0}}), (V{0, 999, 0}));
    EXPECT_EQ(Refus("NomsTableauDeModules", {V{modules[0], 0, 999}}), ModulesInvalides({0, 999}));
}

TEST_F(SvcWModulesCursus, NamesAndCodesAreCheckedThenFoundWithoutRegardToCase)
{
    struct Cas {
        const char* Operation;
        std::string Nom, Code;
        std::string Attendu; // empty: accepted
    } cas[] = {
        {"CreerModule", "Maths", "", ""},
        {"CreerModule", "", "X", Texte("LibelleModuleVide")},
        {"CreerModule", " Maths", "X", Texte("LibelleModuleAvecEspaces")},
        {"CreerModule", "Maths\t", "X", Texte("LibelleModuleAvecEspaces")},
        {"CreerModule", std::string(31, 'N'), "X", Texte("LibelleModuleTropLong_D", {30})},
        {"CreerModule", "Physique", "P ", Texte("CodeModuleAvecEspaces")},
        {"CreerModule", "Physique", std::string(21, 'C'), Texte("CodeModuleTropLong_D", {20})},
        {"CreerModule", "Algebre", "M1", Texte("CreationModuleImpossible_SS", {"Algebre", "M1"}) + Serveur()},
        {"CreerCursus", "", "X", Texte("LibelleCursusVide")},
        {"CreerCursus", std::string(30, 'N'), std::string(21, 'C'), Texte("CodeCursusTropLong_D", {20})},
        {"AccederCursusParNomEtCode", std::string(31, 'N'), "", Texte("LibelleCursusTropLong_D", {30})},
        {"AccederModuleParNomEtCode", "Algebre", "M2",
         Texte("ModuleIntrouvable_SS", {"Algebre", "M2"})},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Refus(c.Operation, {c.Nom, c.Code}), c.Attendu.empty() ? "(accepte)" : c.Attendu)
            << c.Operation << " " << c.Nom;
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreModules", {})), 3u);
    EXPECT_EQ(Cle("AccederModuleParNomEtCode", {std::string("algebre"), std::string("m1")}), modules[0]);
    EXPECT_EQ(Cle("AccederCursusParNomEtCode", {std::string("MASTER"), std::string("m")}), cursus[1]);
}

TEST_F(SvcWModulesCursus, AStoredNameOrCodeSendsNothingAnotherCaseDoes)
{
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    Appeler("ModifierNomModule", {modules[0], std::string("Algebre")});
    Appeler("ModifierCodeCursus", {cursus[0], std::string("L")});
    EXPECT_TRUE(services->Requetes.empty());
    Appeler("ModifierNomModule", {modules[0], std::string("ALGEBRE")});
    Appeler("ModifierCodeCursus", {cursus[0], std::string("l")});
    ASSERT_EQ(services->Requetes.size(), 2u);
    EXPECT_EQ(services->Requetes[0].Code, CM_MODIFIER_LIBELLE_MODULE);
    EXPECT_EQ(services->Requetes[1].Code, CM_MODIFIER_CODE_CURSUS);
    EXPECT_EQ(Refus("ModifierNomCursus", {cursus[0], std::string("")}), Texte("LibelleCursusVide"));
}

TEST_F(SvcWModulesCursus, DeletionReportsOnlyTheLiveRecordsItCouldNotDelete)
{
    // A module of a curriculum stays; a key that is not a module is no fault.
    Appeler("AjouterModuleAuCursus", {modules[0], cursus[0]});
    EXPECT_EQ(Refus("SupprimerModule", {uint32_t{999}}), "(accepte)");
    EXPECT_EQ(Refus("SupprimerModule", {modules[0]}),
              Composite("UnModuleNonSupprimable", "DeuxModulesNonSupprimables", "TroisModulesNonSupprimables",
                        {modules[0]}));
    EXPECT_TRUE(std::get<bool>(Appeler("CleModuleEstValide", {modules[0]})));

    // [deletable, followed by a diploma, 0]: the first goes, only the second is reported.
    TableRessource().Initialiser();
    RessourceCourant().Genre = GenreDiplome;
    RessourceCourant().Nom.Affecter("BTS");
    RessourceCourant().ReferenceB = static_cast<int32_t>(cursus[1]);
    ASSERT_TRUE(XiInserer(TableRessource().Handle()));
    const uint32_t diplome = TableRessource().NumeroCourant();
    EXPECT_EQ(Cles("DiplomesDuCursus", {cursus[1]}), (V{diplome}));
    EXPECT_EQ(Refus("SupprimerTableauDeCursus", {V{cursus[0], cursus[1], 0}}),
              Composite("UnCursusNonSupprimable", "DeuxCursusNonSupprimables", "TroisCursusNonSupprimables",
                        {cursus[1]}));
    EXPECT_EQ(Cles("TousLesCursus", {}), (V{cursus[1]}));
    // The deleted curriculum took its relation with it; the module can go now.
    Appeler("SupprimerTableauDeModules", {V{modules[0]}});
    EXPECT_EQ(Cles("TousLesModules", {}), (V{modules[1]}));
}

TEST_F(SvcWModulesCursus, DurationsAreReadAsHoursAndMinutesAndStoredInHundredths)
{
    const uint32_t a = AjouterAuModule(matieres[0], "Cours", "1h30", modules[0]);
    EXPECT_EQ(DureeStockee(a), 150);
    struct Cas {
        const char* Texte;
        std::string Refus; // empty: accepted
        int32_t Centiemes;
    } cas[] = {
        {"0:45", "", 75},
        {"1:75", TraduireCleTexte("SupSvcWMatieresMHChampMalForme"), 0},
        {"1h2h", TraduireCleTexte("SupSvcWMatieresMHChampMalForme"), 0},
        {" 1", Texte("DureeAvecEspaces"), 0},
        {"", "", 0},
        {"2", "", 200},
        {"30000000", TraduireCleTexte("SupSvcWMatieresMHChampMalForme"), 0},
    };
    for (const Cas& c : cas) {
        XiAllerA(TableApportMatiere().Handle(), a);
        static_cast<void>(ModifierDureeApportMatiere(1));
        EXPECT_EQ(Refus("ModifierDureeMatiereType", {a, std::string(c.Texte)}),
                  c.Refus.empty() ? "(accepte)" : c.Refus)
            << c.Texte;
        EXPECT_EQ(DureeStockee(a), c.Refus.empty() ? c.Centiemes : 1) << c.Texte;
    }
    // 150 and 75 hundredths make 2h15; 5 hundredths are 3 minutes.
    Appeler("ModifierDureeMatiereType", {a, std::string("1:30")});
    AjouterAuModule(matieres[1], "Cours", "0h45", modules[0]);
    EXPECT_EQ(std::get<std::string>(Appeler("DureeModule", {modules[0], std::string("h")})), "2h15");
    EXPECT_EQ(std::get<Textes>(Appeler("DureesTableauDeModules", {V{modules[0], modules[1]}, std::string()})),
              (Textes{"215", "000"}));
    EXPECT_EQ(TSvcWModulesCursus::TexteDuree(5, ":"), "0:03");
    EXPECT_EQ(TSvcWModulesCursus::TexteDuree(-150, "h"), "-1h30");
    // A curriculum's duration holds its own subject types and its modules'.
    Cle("AjouterUneMatiereTypeDureeAUnCursus", {matieres[0], std::string("TD2"), std::string("1"), cursus[0]});
    Appeler("AjouterModuleAuCursus", {modules[0], cursus[0]});
    EXPECT_EQ(std::get<std::string>(Appeler("DureeCursus", {cursus[0], std::string(":")})), "3:15");
}

TEST_F(SvcWModulesCursus, AddingASubjectTypeTwiceGivesTheSameKeyAndKeepsTheFirstDuration)
{
    const uint32_t a = AjouterAuModule(matieres[0], "Cours", "1h30", modules[0]);
    EXPECT_EQ(AjouterAuModule(matieres[0], " cours ", "3h", modules[0]), a);
    EXPECT_EQ(DureeStockee(a), 150);
    const uint32_t b = AjouterAuModule(matieres[0], "TP", "1", modules[0]);
    EXPECT_NE(b, a);
    const uint32_t c =
        Cle("AjouterUneMatiereTypeDureeAUnCursus", {matieres[1], std::string("Cours"), std::string("2"), cursus[0]});
    EXPECT_EQ(Cles("MatieresTypesModule", {modules[0]}), (V{a, b}));
    EXPECT_EQ(Cles("MatieresTypesHorsModuleCursus", {cursus[0]}), (V{c}));
    EXPECT_EQ(Cles("MatieresTableauDeMatieresTypes", {V{c, a}}), (V{matieres[1], matieres[0]}));
    // Checks in order: module, subject, duration, course type.
    EXPECT_EQ(Refus("AjouterUneMatiereTypeDureeAUnModule", {matieres[0], std::string(""), std::string("x"), 0u}),
              ModulesInvalides({0}));
    EXPECT_EQ(Refus("AjouterUneMatiereTypeDureeAUnModule", {999u, std::string(""), std::string("x"), modules[0]}),
              StringReplaceAll(TraduireCleTexte("SupSvcWMatieresUneMatiereInvalide"), "$1", "999"));
    EXPECT_EQ(Refus("AjouterUneMatiereTypeDureeAUnModule",
                    {matieres[0], std::string(""), std::string("1:2:3"), modules[0]}),
              TraduireCleTexte("SupSvcWMatieresMHChampMalForme"));
    EXPECT_EQ(Refus("AjouterUneMatiereTypeDureeAUnModule",
                    {matieres[0], std::string(""), std::string("1"), modules[0]}),
              Texte("EchecTypeVide") + Serveur());
    Appeler("EnleverMatiereType", {b});
    EXPECT_EQ(Cles("MatieresTypesModule", {modules[0]}), (V{a}));
    EXPECT_FALSE(std::get<bool>(Appeler("CleMatiereTypeEstValide", {b})));
}

TEST_F(SvcWModulesCursus, CourseTypesAreFoundOrCreatedAsCoursesByName)
{
    const uint32_t a = AjouterAuModule(matieres[0], "Cours", "1", modules[0]);
    const uint32_t nombre = TableTypologieCours().Nombre();
    Appeler("ModifierTypeMatiereType", {a, std::string("Atelier")});
    ASSERT_EQ(TableTypologieCours().Nombre(), nombre + 1);
    EXPECT_EQ(std::get<std::string>(Appeler("TypeDeMatiereType", {a})), "Atelier");
    XiAllerA(TableApportMatiere().Handle(), a);
    EXPECT_EQ(GenreTypologieCours(ApportMatiereCourant().Typologie), GenreTypologieCoursCreeeParNom);
    EXPECT_EQ(GenreTypologieCoursCreeeParNom, 1);

    struct Cas {
        std::string Type;
        std::string Attendu;
    } cas[] = {
        {"  ", Texte("EchecTypeVide") + Serveur()},
        {std::string(14, 'T'), Texte("TypeTropLong_D", {13})},
        {" aucun", Texte("EchecTypeStructureAucune_S", {" aucun"}) + Serveur()},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Refus("ModifierTypeMatiereType", {a, c.Type}), c.Attendu) << c.Type;
    EXPECT_EQ(TableTypologieCours().Nombre(), nombre + 1);

    // A subject type without a course type (from the data server) reads as the empty text.
    const uint32_t sansType = Inserer(SlotApportMatiere, 91, [&](uint8_t*) {
        ApportMatiereCourant().Matiere = matieres[1];
        ApportMatiereCourant().Genre = GenreApportModule;
        ApportMatiereCourant().Element = modules[1];
    });
    EXPECT_EQ(std::get<Textes>(Appeler("TypesTableauDeMatieresTypes", {V{a, sansType}})), (Textes{"Atelier", ""}));
    Appeler("ModifierMatiereMatiereType", {a, matieres[1]});
    EXPECT_EQ(std::get<uint32_t>(Appeler("MatiereDeMatiereType", {a})), matieres[1]);
}

TEST_F(SvcWModulesCursus, ModulesJoinAndLeaveCurriculaOnce)
{
    for (int fois = 0; fois < 2; ++fois) {
        Appeler("AjouterModuleAuCursus", {modules[1], cursus[0]});
        Appeler("AjouterModuleAuCursus", {modules[0], cursus[0]});
    }
    Appeler("AjouterModuleAuCursus", {modules[0], cursus[1]});
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 3u);
    EXPECT_EQ(Cles("ModulesDuCursus", {cursus[0]}), modules);
    EXPECT_EQ(Cles("CursusDuModule", {modules[0]}), cursus);
    for (int fois = 0; fois < 2; ++fois)
        Appeler("EnleverModuleAuCursus", {modules[0], cursus[0]});
    EXPECT_EQ(Cles("ModulesDuCursus", {cursus[0]}), (V{modules[1]}));
    EXPECT_EQ(Refus("AjouterModuleAuCursus", {modules[0], 0u}),
              Composite("UnCursusInvalide", "DeuxCursusInvalides", "TroisCursusInvalides", {0}));
}

TEST_F(SvcWModulesCursus, ExtractionIsALocalMarkAndSortsFollowTheIndexes)
{
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    EXPECT_EQ(Refus("ExtraireTableauDeModules", {V{modules[0], 999999, modules[1]}, false}),
              ModulesInvalides({999999}));
    EXPECT_FALSE(std::get<bool>(Appeler("ModuleEstExtrait", {modules[0]})));
    EXPECT_FALSE(std::get<bool>(Appeler("ModuleEstExtrait", {modules[1]})));
    Appeler("ExtraireCursus", {cursus[1], false});
    EXPECT_EQ(Cles("RestreindreTableauDeCursusAuxCursusExtraits", {V{cursus[1], cursus[0], cursus[0]}}),
              (V{cursus[0], cursus[0]}));
    EXPECT_TRUE(services->Requetes.empty());
    services->Exclusif = true;

    // Modules: Algebre M1, Grammaire M2, then Zoologie A0.
    const uint32_t z = Cle("CreerModule", {std::string("Zoologie"), std::string("A0")});
    EXPECT_EQ(Cles("TrierTableauDeModulesParCle", {V{z, modules[0], z}}), (V{modules[0], z, z}));
    EXPECT_EQ(Cles("TrierTableauDeModulesParNomEtCode", {V{z, modules[1], modules[0]}}),
              (V{modules[0], modules[1], z}));
    EXPECT_EQ(Cles("TrierTableauDeModulesParCodeEtNom", {V{modules[1], modules[0], z}}),
              (V{z, modules[0], modules[1]}));
    EXPECT_EQ(Refus("TrierTableauDeCursusParCle", {V{cursus[0], 7}}),
              Composite("UnCursusInvalide", "DeuxCursusInvalides", "TroisCursusInvalides", {7}));
}

} // namespace
