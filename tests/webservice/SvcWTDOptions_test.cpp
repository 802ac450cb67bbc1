/*
 * Exercises the web service operations on partitions, TD and options, along with the neighbouring
 * operations that create diplomas. The fixture builds two diplomas and their groups in a local
 * base, and the tests call operations by name and port, then compare answers or refusal texts.
 * Most tests stay in exclusive mode, where a change is applied to the base; some switch Exclusif
 * off after giving local credentials, so that changes become captured requests and queued replies
 * can play a refusing server. The keys are created in a fixed order, on which several expected
 * lists depend.
 */
#include "webservice/SvcWTDOptions.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// The TD and options port over a whole local base (exclusive mode, the
// supervisor connected): a diploma with its unnamed partition, two named
// partitions "Langues" and "Demi-groupes", a TD in each, an option, a
// second diploma, a grouping.
class SvcWTDOptions : public BaseModeleEssai, public AppelsSvcW<SvcWTDOptions> {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        // A fatal assertion inside a called function only leaves that function; this wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        services = std::make_unique<TServicesFactices>(true);
        CreerRessourcesParDefaut();
        // The port is named because diplomas are created by another port than the default one of
        // Appeler.
        d1 = Cle("CreerDiplome", "PortDiplomes", {std::string("Seconde A"), std::string("2A")});
        d2 = Cle("CreerDiplome", "PortDiplomes", {std::string("Premiere B"), std::string("1B")});
        // Creating a diploma also creates its unnamed partition. Its key is kept because the tests
        // need a partition that exists and yet is refused as a key.
        sansNom = PartitionSansNomDeRessource(d1);
        ASSERT_NE(sansNom, 0u);
        langues = Cle("CreerPartition", {d1, std::string("Langues")});
        demi = Cle("CreerPartition", {d1, std::string("Demi-groupes")});
        td1 = Cle("CreerTD", {langues, std::string("Anglais"), std::string("ANG")});
        // The only group given an identifier here; later tests try to use ID-G1 a second time.
        td2 = Cle("CreerTDAvecIdentifiant", {demi, std::string("Groupe 1"), std::string("G1"), std::string("ID-G1")});
        opt = Cle("CreerOption", {d1, std::string("Latin"), std::string("LAT")});
        // The grouping is made directly in the model, so its key is read from the current record
        // straight after.
        EXPECT_TRUE(CreerRessource(GenreRegroupement, "G", "Groupe", "", 0, 0, 0));
        groupe = TableRessource().NumeroCourant();
    }
    void TearDown() override
    {
        services.reset();
        BaseModeleEssai::TearDown();
    }

    // Every call searches the operation in its port (TDOptions unless said).
    friend class AppelsSvcW<SvcWTDOptions>;
    // Matches both the name and the port, whose word is compared after adding "Port": the word
    // TDOptions answers to PortTDOptions. The handler is then run directly on the arguments. An
    // unknown pair throws, so a misspelt operation fails the test. The friend declaration gives
    // the base helper access to this protected function.
    static ValeurSoap Appeler(const std::string& nom, ArgumentsSoap args, const std::string& port = "PortTDOptions")
    {
        const TableOperationsSoap& t = TableOperationsSvcW();
        for (const OperationSoap& op : t.Operations())
            if (op.Nom == nom && "Port" + t.Ports().at(op.Port).Mot == port)
                return op.Gestionnaire(args);
        throw std::runtime_error("pas d'operation " + nom);
    }
    using AppelsSvcW::Cle;
    // Declaring this overload would hide the Cle of the base, which takes no port; the using
    // declaration just above keeps both callable.
    static uint32_t Cle(const std::string& nom, const std::string& port, ArgumentsSoap args)
    {
        return std::get<uint32_t>(Appeler(nom, args, port));
    }
    // The message is put together from a subject for one element, a subject for several and a
    // cause. The prefix can be replaced because a key of another kind, such as a diploma or a
    // cursus, is refused with the messages of its own port.
    static std::string Composite(const std::string& un, const std::string& entites, const std::string& cause,
                                 std::initializer_list<uint32_t> elements, const std::string& prefixe = "SupSvcWTDOptions")
    {
        return CompositePort(prefixe, un, entites, cause, elements);
    }
    static std::string PartitionsInvalides(std::initializer_list<uint32_t> e)
    {
        return Composite("UnePartition", "Partitions", "Invalide", e);
    }
    static std::string TDOptionsInvalides(std::initializer_list<uint32_t> e)
    {
        return Composite("UnTDOption", "TDOptions", "Invalide", e);
    }

    std::unique_ptr<TServicesFactices> services;
    // Creation order shows in the expected lists: d1 and d2 with their unnamed partitions come
    // before langues and demi, and td1, td2 and opt follow.
    uint32_t d1 = 0, d2 = 0, sansNom = 0, langues = 0, demi = 0, td1 = 0, td2 = 0, opt = 0, groupe = 0;
};

TEST_F(SvcWTDOptions, UnnamedPartitionsAreCountedButAreNoKeys)
{
    const uint32_t sansNom2 = PartitionSansNomDeRessource(d2);
    // Four is one unnamed partition for each diploma plus the two named ones.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombrePartitions", {})), 4u);
    EXPECT_EQ(Cles("ToutesLesPartitions", {}), (V{sansNom, sansNom2, langues, demi}));
    // An unnamed partition is as invalid as 0 or an unknown number, even though the list above
    // returns it.
    for (uint32_t cle : {0u, sansNom, sansNom2, 9999u})
        EXPECT_FALSE(Oui("ClePartitionEstValide", {cle})) << cle;
    EXPECT_TRUE(Oui("ClePartitionEstValide", {langues}));
    // Sorting keys into valid and invalid refuses nothing and keeps repeats, unlike the reading
    // operations below.
    EXPECT_EQ(Cles("ClesPartitionsValidesTableauDePartitions", {V{langues, langues, 9999}}), (V{langues, langues}));
    EXPECT_EQ(Cles("ClesPartitionsInvalidesTableauDePartitions", {V{langues, sansNom, 9999}}), (V{sansNom, 9999}));
    EXPECT_EQ(Refus("NomsTableauDePartitions", {V{langues, sansNom}}), PartitionsInvalides({sansNom}));
    EXPECT_EQ(Refus("TDPartition", {sansNom}), PartitionsInvalides({sansNom}));
    // The unnamed partition of the diploma is left out, so the caller receives only keys it can
    // use.
    EXPECT_EQ(Cles("PartitionsDiplome", {d1}), (V{langues, demi}));
    EXPECT_EQ(std::get<std::vector<std::string>>(Appeler("NomsTableauDePartitions", {V{demi, langues}})),
              (Textes{"Demi-groupes", "Langues"}));
}

TEST_F(SvcWTDOptions, TDAndOptionsAreTheirKindsLessThePlaceholders)
{
    const uint32_t videTD = RessourceVideDuGenre(GenreTD), videOption = RessourceVideDuGenre(GenreOption);
    // Besides 0 and an unknown number, this covers the placeholder of each kind and resources of
    // other kinds, a diploma and a grouping.
    for (uint32_t cle : {0u, videTD, videOption, d1, groupe, 9999u})
        EXPECT_FALSE(Oui("CleTDOptionEstValide", {cle})) << cle;
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreTDOptions", {})), 3u);
    EXPECT_EQ(Cles("TousLesTDOptions", {}), (V{td1, td2, opt}));
    EXPECT_EQ(Cles("ClesTDOptionsValidesTableauDeTDOptions", {V{opt, d1, opt}}), (V{opt, opt}));
    EXPECT_TRUE(Oui("TDOptionEstUnTD", {td1}));
    EXPECT_FALSE(Oui("TDOptionEstUnTD", {opt}));
    EXPECT_EQ(Refus("TDOptionEstUnTD", {9999u}), TDOptionsInvalides({9999}));
    // The restriction keeps the order given and the repeats: td2, td1, td2 once the option is
    // removed.
    EXPECT_EQ(Cles("RestreindreTableauDeTDOptionsAuxTD", {V{opt, td2, td1, td2}}), (V{td2, td1, td2}));
    EXPECT_EQ(Cles("RestreindreTableauDeTDOptionsAuxOptions", {V{opt, td2, opt}}), (V{opt, opt}));
    EXPECT_EQ(Refus("RestreindreTableauDeTDOptionsAuxOptions", {V{opt, d1}}), TDOptionsInvalides({d1}));
    // The empty code gives those without code, never the placeholders.
    const uint32_t sansCode = Cle("CreerTD", {langues, std::string("Espagnol"), std::string("")});
    // The other three groups have the codes ANG, G1 and LAT, so the new TD is the only one
    // expected.
    EXPECT_EQ(Cles("TousLesTDOptionsDeCode", {std::string("")}), V{sansCode});
    EXPECT_EQ(Cles("TousLesTDOptionsDeCode", {std::string("LAT")}), V{opt});
}

TEST_F(SvcWTDOptions, ValuesAreCheckedBeforeAnyChange)
{
    const std::string t = "SupSvcWTDOptions";
    // The cases run in this order on the same TD, and accepted values stay stored for the reads
    // after the loop; reordering them can change those results. Name, code and identifier refuse
    // outer spaces, while the long label accepts them.
    struct Cas {
        const char* Operation;
        ValeurSoap Valeur;
        std::string Attendu; // "(accepte)": accepted
    } cas[] = {
        {"ModifierNomTDOption", std::string(""), Texte(t + "NomTDOptionVide")},
        {"ModifierNomTDOption", std::string(" Anglais"), Texte(t + "NomTDOptionAvecEspaces")},
        {"ModifierNomTDOption", std::string(31, 'x'), Texte(t + "NomTDOptionTropLong_D", {30})},
        {"ModifierCodeTDOption", std::string("A "), Texte(t + "CodeAvecEspaces")},
        {"ModifierCodeTDOption", std::string(17, 'C'), Texte(t + "ACodeTropLong_D", {16})},
        {"ModifierIdentifiantTDOption", std::string(" X"), Texte(t + "IdentifiantTDOptionAvecEspaces")},
        {"ModifierIdentifiantTDOption", std::string(81, 'i'), Texte(t + "IdentifiantTDOptionTropLong_D", {80})},
        {"ModifierEffectifSaisiTDOption", 1000u, Texte(t + "EffectifTropGrand")},
        {"ModifierEffectifSaisiTDOption", 999u, "(accepte)"},
        {"ModifierCursusTDOption", 0u, Composite("UnCursus", "Cursus", "Invalide", {0}, "SupSvcWModulesCursus")},
        {"ModifierLibelleLongTDOption", std::string(74, 'l'), Texte(t + "LibelleLongTropLong_D", {73})},
        {"ModifierLibelleLongTDOption", std::string(" Anglais renforce "), "(accepte)"},
        {"ModifierMHJTDOption", std::string(" 2"), Texte("SupSvcWMatieresMHAvecEspaces")},
        {"ModifierMHJTDOption", std::string("1:2:3"), Texte("SupSvcWMatieresMHChampMalForme")},
        {"ModifierMHJTDOption", std::string("3"), "(accepte)"},
        {"ModifierMHJTDOption", std::string(""), "(accepte)"},
        {"ModifierMHHTDOption", std::string("2"), "(accepte)"},
        {"ModifierProprietaireTDOption", std::string("Personne"),
         Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
        {"NePasPrendreEnCompteLeTDOptionDansLesDecomptesHoraires", true, "(accepte)"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus(c.Operation, {td1, c.Valeur}), c.Attendu) << c.Operation;
    // 999 is the largest headcount accepted; the 1000 tried just before it was refused.
    EXPECT_EQ(std::get<uint32_t>(Appeler("EffectifSaisiTDOption", {td1})), 999u);
    EXPECT_EQ(Chaine("LibelleLongTDOption", {td1}), " Anglais renforce ");
    // The separator passed in is placed between hours and minutes. The 3 stored first was replaced
    // by the empty text, which reads back as 0:00.
    EXPECT_EQ(Chaine("MHJTDOption", {td1, std::string(":")}), "0:00"); // the empty text stored 0
    EXPECT_EQ(Chaine("MHHTDOption", {td1, std::string(":")}), "2:00");
    EXPECT_EQ(std::get<std::vector<bool>>(Appeler("HorsDecompteHoraireTableauDeTDOptions", {V{td1, opt}})),
              (std::vector<bool>{true, false}));
    // The literal is cut after \xE9 because a hexadecimal escape takes in the hexadecimal digits
    // that follow, and the f and a of "faut" would be read as part of it.
    EXPECT_EQ(Chaine("CalendrierTDOption", {opt}), TraduireCleTexte("SupConstD\xE9" "faut2"));
    EXPECT_EQ(Refus("ModifierNomPartition", {langues, std::string("")}), Texte(t + "NomPartitionVide"));
    EXPECT_EQ(Refus("CreerPartition", {d1, std::string(31, 'p')}), Texte(t + "NomPartitionTropLong_D", {30}));
    // A TD is an existing resource but no diploma, so the refusal is the invalid diploma message.
    EXPECT_EQ(Refus("CreerPartition", {td1, std::string("P")}),
              Composite("UnDiplome", "Diplomes", "Invalide", {td1}, "SupSvcWDiplomes"));
}

TEST_F(SvcWTDOptions, StoredValuesSendNothingAndChangesSendTheirRequests)
{
    DonnerIdentifiantsLocaux();
    // From here a change is sent as a request, which the test finds in Requetes. The five calls
    // below repeat the values already stored, including the headcount of 0 and the flag at false
    // left by creation.
    services->Exclusif = false;
    Appeler("ModifierNomTDOption", {td1, std::string("Anglais")});
    Appeler("ModifierIdentifiantTDOption", {td2, std::string("ID-G1")});
    Appeler("ModifierEffectifSaisiTDOption", {td1, 0u});
    Appeler("ModifierNomPartition", {langues, std::string("Langues")});
    Appeler("NePasPrendreEnCompteLeTDOptionDansLesDecomptesHoraires", {td1, false});
    EXPECT_TRUE(services->Requetes.empty());
    // A difference of case alone is a change and is sent, although lookups by name ignore case.
    Appeler("ModifierNomTDOption", {td1, std::string("ANGLAIS")});
    Appeler("ModifierEffectifSaisiTDOption", {td1, 28u});
    Appeler("NePasPrendreEnCompteLeTDOptionDansLesDecomptesHoraires", {td1, true});
    Appeler("ModifierNomPartition", {langues, std::string("LV2")});
    // Fatal on purpose: the fourth request is read by its index below, which would be out of range
    // if fewer had been sent.
    ASSERT_EQ(services->Requetes.size(), 4u);
    V codes;
    for (const auto& r : services->Requetes)
        codes.push_back(r.Code);
    // The codes are compared in the order of the calls, so this also checks that each call sent
    // one request.
    EXPECT_EQ(codes, (V{0x80110201, 0x8011021a, 0x80110206, 0x80120201}));
    // The rename: the partition's identifier, the name as string[30].
    const TRequeteCapturee& r = services->Requetes[3];
    EXPECT_EQ(r.Parametre, TablePartition().IdentifiantDe(langues));
    // The 31 bytes are a length followed by room for 30 characters: 3, then L, V and 2, then 27
    // zeros. Comparing the whole vector also checks the zero filling.
    std::vector<uint8_t> nom(31, 0);
    nom[0] = 3;
    nom[1] = 'L', nom[2] = 'V', nom[3] = '2';
    EXPECT_EQ(r.Donnees, nom);
    // A refusal of the data server is reported.
    services->Reponses.push_back({false, {}, {}});
    // The expected text joins the message of the operation with the part given by Serveur. The
    // reply was queued before the call, since it has to be there when the request is sent.
    EXPECT_EQ(Refus("ModifierNomPartition", {demi, std::string("Groupes")}),
              Texte("SupSvcWTDOptionsEchecModificationNomPartition_D", {demi}) + Serveur());
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("ModifierMHJTDOption", {td1, std::string("2")}),
              Texte("SupSvcTDOptionsEchecModificationMHJ_D", {td1}) + Serveur());
}

TEST_F(SvcWTDOptions, ALocalRenameKeepsTheNameUniqueInItsDiploma)
{
    Appeler("ModifierNomPartition", {langues, std::string("LV2")});
    EXPECT_EQ(Chaine("NomPartition", {langues}), "LV2");
    // The lookup ignores case, so lv2 finds LV2.
    EXPECT_EQ(Cle("AccederPartitionParDiplomeEtNom", {d1, std::string("lv2")}), langues);
    // Uniqueness ignores case as well: DEMI-GROUPES collides with Demi-groupes. The refused rename
    // leaves the former name in place, as the next check shows.
    EXPECT_EQ(Refus("ModifierNomPartition", {langues, std::string("DEMI-GROUPES")}),
              Texte("SupSvcWTDOptionsEchecModificationNomPartition_D", {langues}) + Serveur());
    EXPECT_EQ(Chaine("NomPartition", {langues}), "LV2");
    // Another diploma may hold the name.
    const uint32_t p2 = Cle("CreerPartition", {d2, std::string("LV2")});
    EXPECT_EQ(Cles("PartitionsDiplome", {d2}), V{p2});
    EXPECT_EQ(Refus("AccederPartitionParDiplomeEtNom", {d2, std::string("Langues")}),
              Texte("SupSvcWTDOptionsPartitionIntrouvable_DS", {d2, "Langues"}));
}

TEST_F(SvcWTDOptions, CreationsRelateTheGroupsToTheirDiplomaAndLinkTheTDOfOtherPartitions)
{
    EXPECT_EQ(Cles("TDOptionsDiplome", {d1}), (V{td1, td2, opt}));
    EXPECT_EQ(Cles("TDOptionsDiplome", {d2}), V{});
    EXPECT_EQ(Cles("TDPartition", {langues}), V{td1});
    EXPECT_EQ(Cle("DiplomeTDOption", {opt}), d1);
    // The answer has one diploma for each group asked for, so a shared diploma is repeated.
    EXPECT_EQ(Cles("DiplomesTableauDeTDOptions", {V{td1, opt}}), (V{d1, d1}));
    EXPECT_EQ(Cles("DiplomesTableauDePartitions", {V{demi, langues}}), (V{d1, d1}));
    EXPECT_EQ(Cle("PartitionTD", {td2}), demi);
    EXPECT_EQ(Refus("PartitionTD", {opt}), Composite("UnTD", "TD", "Invalide", {opt}));
    // The message collects both wrong keys, an option and a diploma, and leaves out the valid TD.
    EXPECT_EQ(Refus("PartitionsTableauDeTD", {V{td1, opt, d1}}), Composite("UnTD", "TD", "Invalide", {opt, d1}));
    // The TD of the two named partitions are linked; the option is not.
    EXPECT_EQ(Cles("TDOptionsLiesATDOption", {td1}), V{td2});
    EXPECT_EQ(Cles("TDOptionsLiesATDOption", {opt}), V{});
    // Here a group counts as linked to itself, although the lists above do not contain the key
    // they were asked about.
    EXPECT_TRUE(Oui("TDOptionsSontLies", {td1, td1}));
    EXPECT_TRUE(Oui("TDOptionsSontLies", {opt, opt}));
    EXPECT_FALSE(Oui("TDOptionsSontLies", {td1, td2}));
    // The option lies in the diploma's unnamed partition.
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), opt));
    // The record stores a partition number, not the key, so the key of the unnamed partition is
    // converted before comparing. RessourceCourant reads the current record, hence the move just
    // before.
    EXPECT_EQ(RessourceCourant().NumeroPartition, NumeroPartition(sansNom));
}

TEST_F(SvcWTDOptions, AnIdentifierAlreadyUsedLeavesTheNewGroupWithoutOne)
{
    // The creation is refused only at the step that sets the identifier: the TD already exists by
    // then and is not removed. The lookup below finds it with an empty identifier, so a caller
    // that simply tries again must expect the group to be there.
    EXPECT_EQ(Refus("CreerTDAvecIdentifiant", {langues, std::string("Allemand"), std::string("ALL"), std::string("ID-G1")}),
              Texte("SupSvcWTDOptionCreationIdentifiantTDImpossible_SDSS", {"ID-G1", langues, "Allemand", "ALL"}) +
                  Serveur());
    const uint32_t all = Cle("AccederTDParPartitionNomEtCode", {langues, std::string("allemand"), std::string("all")});
    EXPECT_EQ(Chaine("IdentifiantTDOption", {all}), "");
    // Identifiers are shared between TD and options: the one held by a TD stops an option from
    // taking it.
    EXPECT_EQ(Refus("CreerOptionAvecIdentifiant", {d1, std::string("Grec"), std::string(""), std::string("ID-G1")}),
              Texte("SupSvcWTDOptionCreationIdentifiantOptionImpossible_SDSS", {"ID-G1", d1, "Grec", ""}) + Serveur());
    // Both lookups must succeed for the keys to be compared, which shows that the option was
    // created in spite of the refusal and that its name is found whatever the case.
    EXPECT_EQ(Cle("AccederOptionParDiplomeNomEtCode", {d1, std::string("GREC"), std::string("")}),
              Cle("AccederOptionParDiplomeNomEtCode", {d1, std::string("Grec"), std::string("")}));
    EXPECT_EQ(Cle("AccederTDOptionParIdentifiant", {std::string("ID-G1")}), td2);
    // An empty identifier finds nothing, even though there are groups without one.
    for (const char* identifiant : {"ID-G9", ""})
        EXPECT_EQ(Refus("AccederTDOptionParIdentifiant", {std::string(identifiant)}),
                  Texte("SupSvcWTDOptionsTDOptionIdentifiantIntrouvable_S", {identifiant}));
    // The TD exists, but in the partition Langues; the search is limited to the partition given.
    // The option below is likewise sought in the wrong diploma.
    EXPECT_EQ(Refus("AccederTDParPartitionNomEtCode", {demi, std::string("Anglais"), std::string("ANG")}),
              Texte("SupSvcWTDOptionsTDIntrouvable_DSS", {demi, "Anglais", "ANG"}));
    EXPECT_EQ(Refus("AccederOptionParDiplomeNomEtCode", {d2, std::string("Latin"), std::string("LAT")}),
              Texte("SupSvcWTDOptionsOptionIntrouvable_DSS", {d2, "Latin", "LAT"}));
}

TEST_F(SvcWTDOptions, DeletionsTakeEachKeyOnceAndNothingWhenOneIsInvalid)
{
    EXPECT_EQ(Refus("SupprimerTableauDePartitions", {V{langues, sansNom}}), PartitionsInvalides({sansNom}));
    EXPECT_EQ(Refus("SupprimerTableauDeTDOptions", {V{td1, d1}}), TDOptionsInvalides({d1}));
    // td1 is still there after both refusals. Since a partition takes its groups with it, this
    // also shows that Langues was not deleted.
    EXPECT_EQ(Cles("TousLesTDOptions", {}), (V{td1, td2, opt}));
    // A partition goes with its groups.
    Appeler("SupprimerTableauDePartitions", {V{langues, langues}});
    EXPECT_FALSE(Oui("ClePartitionEstValide", {langues}));
    EXPECT_EQ(Cles("TousLesTDOptions", {}), (V{td2, opt}));
    // The option is given twice; its second mention must not be refused as invalid after the first
    // has been deleted.
    Appeler("SupprimerTableauDeTDOptions", {V{opt, td2, opt}});
    EXPECT_EQ(Cles("TousLesTDOptions", {}), V{});
    EXPECT_EQ(Refus("SupprimerTDOption", {opt}), TDOptionsInvalides({opt}));
    // A deletion the data server refuses is reported.
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    services->Reponses.push_back({false, {}, {}});
    // The key is valid and the refusal comes from the reply queued above, so the cause is
    // NonSupprimable and not Invalide.
    EXPECT_EQ(Refus("SupprimerPartition", {demi}), Composite("UnePartition", "Partitions", "NonSupprimable", {demi}));
}

TEST_F(SvcWTDOptions, GroupsJoinAndLeaveGroupingsOnceAndARefusalIsReported)
{
    // The second addition is accepted and leaves a single membership.
    for (int i = 0; i < 2; ++i)
        Appeler("AjouterTDOptionAuRegroupement", {opt, groupe});
    EXPECT_EQ(Cles("RegroupementsTDOption", {opt}), V{groupe});
    EXPECT_EQ(Cles("TDOptionsRegroupement", {groupe}), V{opt});
    EXPECT_EQ(Refus("TDOptionsRegroupement", {opt}),
              Composite("UnRegroupement", "Regroupements", "Invalide", {opt}, "SupSvcWRegroupements"));
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    Appeler("AjouterTDOptionAuRegroupement", {opt, groupe}); // already there: nothing sent
    EXPECT_TRUE(services->Requetes.empty());
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("EnleverTDOptionDuRegroupement", {opt, groupe}),
              Texte("SupSvcWTDOptionsEchecRetraitTDOptionDuRegroupement_DD", {opt, groupe}) + Serveur());
    services->Reponses.push_back({false, {}, {}});
    // td1 is used because it is not yet in the grouping; for opt nothing would be sent and the
    // queued refusal would not be met.
    EXPECT_EQ(Refus("AjouterTDOptionAuRegroupement", {td1, groupe}),
              Texte("SupSvcWTDOptionsEchecAjoutTDOptionAuRegroupement_DD", {td1, groupe}) + Serveur());
    // The refused removal left opt in the grouping. Back in exclusive mode, the first pass removes
    // it and the second finds nothing to do.
    services->Exclusif = true;
    for (int i = 0; i < 2; ++i)
        Appeler("EnleverTDOptionDuRegroupement", {opt, groupe});
    EXPECT_EQ(Cles("RegroupementsTDOption", {opt}), V{});
}

TEST_F(SvcWTDOptions, SortsPutTheTDBeforeTheOptions)
{
    // Premiere B sorts before Seconde A by name.
    const uint32_t b = Cle("CreerPartition", {d2, std::string("Z")});
    const uint32_t tdB = Cle("CreerTD", {b, std::string("Z1"), std::string("")});
    const uint32_t optB = Cle("CreerOption", {d2, std::string("Arabe"), std::string("")});
    // TD come first, by diploma name and then by partition name: tdB in Premiere B, td2 in
    // Demi-groupes, td1 twice in Langues. The options follow by diploma, optB before opt. Creation
    // order would give another result.
    EXPECT_EQ(Cles("TrierTableauDeTDOptionsParDiplomeEtPartition", {V{optB, opt, td1, tdB, td2, td1}}),
              (V{tdB, td2, td1, td1, optB, opt}));
    // Within Seconde A the names decide, so Demi-groupes precedes Langues although it was created
    // after it; the sort by key below gives the reverse.
    EXPECT_EQ(Cles("TrierTableauDePartitionsParDiplome", {V{langues, b, demi}}), (V{b, demi, langues}));
    EXPECT_EQ(Cles("TrierTableauDePartitionsParCle", {V{demi, langues, demi}}), (V{langues, demi, demi}));
    EXPECT_EQ(Cles("TrierTableauDeTDOptionsParCle", {V{opt, td1}}), (V{td1, opt}));
    // The identifiers are chosen to run against the key order, so that AA puts the option before
    // the TD. This sort does not place TD first.
    Appeler("ModifierIdentifiantTDOption", {td1, std::string("ZZ")});
    Appeler("ModifierIdentifiantTDOption", {opt, std::string("AA")});
    EXPECT_EQ(Cles("TrierTableauDeTDOptionsParIdentifiant", {V{td1, opt}}), (V{opt, td1}));
    // Both sorts accept an empty array and refuse the whole array when it holds a key that is not
    // a TD or an option.
    for (const char* tri : {"TrierTableauDeTDOptionsParDiplomeEtPartition", "TrierTableauDeTDOptionsParIdentifiant"}) {
        EXPECT_EQ(Cles(tri, {V{}}), V{}) << tri;
        EXPECT_EQ(Refus(tri, {V{td1, d1}}), TDOptionsInvalides({d1})) << tri;
    }
    EXPECT_EQ(Refus("TrierTableauDePartitionsParDiplome", {V{sansNom}}), PartitionsInvalides({sansNom}));
}

} // namespace
