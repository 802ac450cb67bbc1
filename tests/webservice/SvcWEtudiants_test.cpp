/*
 * Runs the student operations of the SOAP service by name against a small local base and compares
 * their answers, or their refusal texts, with expected ones. The fixture builds the diplomas,
 * groups and three students through helpers; the tests then go through Appeler, Cle and Cles for
 * results and Refus for refusals, which gives "(accepte)" when the call went through. The tests
 * share two ways of observing a change: in exclusive mode it is applied to the base and read back,
 * while with services.Exclusif false it shows up in services.Requetes and is answered from
 * services.Reponses. Expected messages are built from dictionary keys, so a reworded text does not
 * break a test.
 */
#include "webservice/SvcWEtudiants.h"

#include "AppelsSvcW.h"
#include "../model/BaseEleves.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// Dates are day counts held in a double, so Date2008 + 1 is 2 January 2008 and Date2008 + 40 is 10
// February.
constexpr double Date2008 = 39448; // 1 January 2008

// The students port over a whole local base (exclusive mode, the
// supervisor connected and administrator of the profile, student
// management on): two diplomas, the first divided into a TD and an option,
// and three students.
class SvcWEtudiants : public BaseEleves, public AppelsSvcW<SvcWEtudiants> {
protected:
    // The order matters: the student management flag has to be on before the students are made,
    // because CreerEtudiant is refused without it, and the diplomas have to exist before the
    // partitions that hang on them.
    void SetUp() override
    {
        BaseEleves::SetUp();
        ASSERT_NO_FATAL_FAILURE(UtilisateurDupont());
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        // The value found is kept so that TearDown can put it back after the tests have switched
        // the flag.
        gestion = GestionParEleves;
        GestionParEleves = true;
        CreerRessourcesParDefaut();
        d1 = Ressource(GenreDiplome, "D1");
        d2 = Ressource(GenreDiplome, "D2");
        // TD1 goes into partition P1 and OPT into P2, two separate divisions of D1; D2 stays
        // undivided.
        const uint32_t p = Partition(d1, "P1");
        td = Ressource(GenreTD, "TD1", p);
        opt = Ressource(GenreOption, "OPT", Partition(d1, "P2"));
        // The first element spells out std::tuple and so fixes the type of the list; the two
        // others convert to it. The order is relied on by the tests: eleves[0] is Zoe MARTIN,
        // eleves[1] Anne MARTIN, eleves[2] Luc BERNARD, born a day later.
        for (const auto& [nom, prenom, date] : {std::tuple{"MARTIN", "Zoe", Date2008}, {"MARTIN", "Anne", Date2008},
                                               {"BERNARD", "Luc", Date2008 + 1}})
            eleves.push_back(Cle("CreerEtudiant", {std::string(nom), std::string(prenom), date}));
    }
    // Puts the flag back before the base is taken down, so that a test which changed it leaves
    // nothing behind for the next one.
    void TearDown() override
    {
        GestionParEleves = gestion;
        BaseEleves::TearDown();
    }

    // Calls an operation that takes a single key and answers a text; an answer of another type
    // makes std::get throw, which fails the test.
    static std::string Chaine(const std::string& nom, uint32_t cle)
    {
        return std::get<std::string>(Appeler(nom, {cle}));
    }
    // Puts the port's common prefix before the cause, so Etu("NomVide") looks up
    // SupSvcWEtudiantsNomVide. Messages whose key starts otherwise, such as the identifier ones
    // without the "s", have to go through Texte with the full key.
    static std::string Etu(const std::string& cause, std::initializer_list<FormatArg> args = {})
    {
        return Texte("SupSvcWEtudiants" + cause, args);
    }
    // Composes the message that lists refused keys, from a singular, a dual and a plural template.
    // Keys are added as decimal text in the order given, so {98, 99} and {99, 98} are different
    // expectations.
    static std::string Invalides(const char* un, const char* deux, const char* trois, std::initializer_list<uint32_t> cles)
    {
        TypeChaineComposee c;
        InitialiserChaineComposeeCles(un, deux, trois, c);
        for (uint32_t k : cles)
            AjouterAChaineComposee(IntToStr(k), c);
        return ChaineComposeeEnTexte(c);
    }
    static std::string EtudiantsInvalides(std::initializer_list<uint32_t> cles)
    {
        return Invalides("SupSvcWEtudiantsUnEtudiantInvalide", "SupSvcWEtudiantsDeuxEtudiantsInvalides",
                         "SupSvcWEtudiantsTroisEtudiantsInvalides", cles);
    }
    // Birth date as quoted in the refusals that name a student; the pattern has to agree with the
    // one used by the operations or the texts differ.
    static std::string DateLongue(double d) { return FormatDateTime("dddd d mmmm yyyy", d); }

    bool gestion = false;
    // Record keys, with 0 meaning not yet created; td and opt both belong to d1.
    uint32_t d1 = 0, d2 = 0, td = 0, opt = 0;
    V eleves;
};

TEST_F(SvcWEtudiants, WithoutStudentManagementEveryOperationIsRefusedUntilTheOptionIsBack)
{
    GestionParEleves = false;
    const TableOperationsSoap& t = TableOperationsSvcW();
    size_t port = 0;
    while (t.Ports()[port].Mot != "Etudiants")
        ++port;
    const auto ops = t.OperationsDuPort(port);
    // The size of the port is pinned: adding or removing a student operation means changing this
    // number too.
    ASSERT_EQ(ops.size(), 92u);
    const size_t avant = TableEleve().Nombre();
    for (const OperationSoap* op : ops) {
        // Arguments are made from the declared parameter types, so the call has the right number
        // and types and what remains to refuse it is the option.
        ArgumentsSoap args;
        for (const ParametreSoap& p : op->Parametres)
            args.push_back(ValeurParDefaut(p.Type));
        // Valid-looking arguments where it matters: a creation would create.
        if (op->Nom.rfind("Creer", 0) == 0)
            args[0] = std::string("NOUVEAU");
        EXPECT_EQ(Refus(op->Nom, args), Etu("GestionDesactivee")) << op->Nom;
    }
    EXPECT_EQ(TableEleve().Nombre(), avant);
    GestionParEleves = true;
    EXPECT_TRUE(std::get<bool>(Appeler("CleEtudiantEstValide", {eleves[0]}))) << "read at each call";
}

TEST_F(SvcWEtudiants, KeysCountsAndLists)
{
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreEtudiants", {})), 3u);
    // The list follows creation: sorted by name, BERNARD would come before the two MARTINs.
    EXPECT_EQ(Cles("TousLesEtudiants", {}), eleves);
    // The filters keep the order and the repeats of what they are given: 0 comes back twice here,
    // and a valid key given twice comes back twice below.
    EXPECT_EQ(Cles("ClesEtudiantsInvalidesTableauDEtudiants", {V{0, eleves[1], 99, 0}}), (V{0, 99, 0}));
    EXPECT_EQ(Cles("ClesEtudiantsValidesTableauDEtudiants", {V{eleves[2], 99, eleves[2]}}), (V{eleves[2], eleves[2]}));
    // The refusal lists the two bad keys and leaves out the valid one that was sent with them.
    EXPECT_EQ(Refus("NomsTableauDEtudiants", {V{eleves[0], 98, 99}}), EtudiantsInvalides({98, 99}));
}

TEST_F(SvcWEtudiants, CreationChecksItsTextsAndTheModelRefusesTheSameStudentTwice)
{
    // One broken rule per row. The long texts have 26 characters against a limit of 25, and the
    // rows with an empty first name expect a complaint about the name alone, since a first name
    // may be empty.
    const struct {
        Textes args;
        std::string attendu;
    } cas[] = {
        {{"", ""}, Etu("NomVide")},
        {{" DURAND", ""}, Etu("NomAvecEspaces")},
        {{std::string(26, 'N'), ""}, Etu("NomTropLong_D", {25})},
        {{"DURAND", "Eve "}, Etu("PrenomAvecEspaces")},
        {{"DURAND", std::string(26, 'e')}, Etu("PrenomTropLong_D", {25})},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus("CreerEtudiant", {c.args[0], c.args[1], Date2008}), c.attendu) << c.args[0];
    // The names are valid, so the 81 characters against 80 are what is refused; the count below
    // shows that this check comes before the student is created.
    EXPECT_EQ(Refus("CreerEtudiantAvecIdentifiant",
                    {std::string("DURAND"), std::string(""), Date2008, std::string(81, 'i')}),
              Etu("IdentifiantTropLong_D", {80}));
    EXPECT_EQ(TableEleve().Nombre(), 3u) << "nothing created";

    const uint32_t k = Cle("CreerEtudiant", {std::string("DURAND"), std::string(""), Date2008});
    // The search ignores case, and the empty first name takes part in it as an ordinary value.
    EXPECT_EQ(Cle("AccederEtudiantParNomPrenomEtDateDeNaissance", {std::string("durand"), std::string(""), Date2008}),
              k);
    // Same names in another case and the same date make the same student. The message quotes the
    // texts as sent, and Serveur() is appended because the model refused, where the argument
    // checks above add nothing.
    EXPECT_EQ(Refus("CreerEtudiant", {std::string("martin"), std::string("ZOE"), Date2008}),
              Etu("CreationImpossible_SSS", {"martin", "ZOE", DateLongue(Date2008)}) + Serveur());
    // The date is part of what identifies a student: one day later, the same names find nobody.
    EXPECT_EQ(Refus("AccederEtudiantParNomPrenomEtDateDeNaissance",
                    {std::string("MARTIN"), std::string("Zoe"), Date2008 + 1}),
              Etu("Introuvable_SSS", {"MARTIN", "Zoe", DateLongue(Date2008 + 1)}));
}

TEST_F(SvcWEtudiants, IdentifiersFindStudentsAndARefusedIdentifierLeavesTheNewStudent)
{
    const uint32_t k = Cle("CreerEtudiantAvecIdentifiant",
                           {std::string("PETIT"), std::string("Leo"), Date2008, std::string("ID-1")});
    EXPECT_EQ(Chaine("IdentifiantEtudiant", k), "ID-1");
    // Identifiers are also searched without regard to case.
    EXPECT_EQ(Cle("AccederEtudiantParIdentifiant", {std::string("id-1")}), k);
    EXPECT_EQ(Cle("AccederEtudiantParIdentifiant", {std::string("")}), eleves[0])
        << "the first student without identifier";
    EXPECT_EQ(Refus("AccederEtudiantParIdentifiant", {std::string("ID-2")}),
              Texte("SupSvcWEtudiantIdentifiantIntrouvable_S", {"ID-2"}));
    // The names and date are new and the identifier is taken, so the creation itself succeeds and
    // the step that gives the identifier is refused. A caller that gets this message has a new
    // student without that identifier.
    EXPECT_EQ(Refus("CreerEtudiantAvecIdentifiant",
                    {std::string("GRAND"), std::string("Lou"), Date2008, std::string("ID-1")}),
              Texte("SupSvcWEtudiantCreationIdentifiantImpossible_SSSS", {"ID-1", "GRAND", "Lou", DateLongue(Date2008)}) +
                  Serveur());
    EXPECT_NO_THROW(Cle("AccederEtudiantParNomPrenomEtDateDeNaissance",
                        {std::string("GRAND"), std::string("Lou"), Date2008}))
        << "the student created stays";
}

TEST_F(SvcWEtudiants, EachFieldRuleRefusesBeforeAnythingIsSent)
{
    DonnerIdentifiantsLocaux();
    // Outside exclusive mode a change that got past its check would be recorded in Requetes, which
    // is what makes the empty list at the end a proof that the refusals come first.
    services.Exclusif = false;
    const uint32_t e = eleves[0];
    // Each over-long value exceeds its limit by one character, for instance 61 against 60 or
    // "740000" against 5. The sex has to be a single known letter, so "X", the empty text and "Fe"
    // share one message, and an unknown owner is reported with the subjects port's text.
    const struct {
        const char* operation;
        std::string valeur;
        std::string attendu;
    } cas[] = {
        {"ModifierNomEtudiant", "", Etu("NomVide")},
        {"ModifierNomEtudiant", "NOM ", Etu("NomAvecEspaces")},
        {"ModifierNomJeuneFilleEtudiant", " NOM", Etu("NomAvecEspaces")},
        {"ModifierNomJeuneFilleEtudiant", std::string(26, 'n'), Etu("NomTropLong_D", {25})},
        {"ModifierPrenomEtudiant", std::string(26, 'p'), Etu("PrenomTropLong_D", {25})},
        {"ModifierIdentifiantEtudiant", " X", Etu("IdentifiantAvecEspaces")},
        {"ModifierEMailEtudiant", "a@b.fr ", Etu("EMailAvecEspaces")},
        {"ModifierEMailEtudiant", std::string(61, 'm'), Etu("EMailTropLong_D", {60})},
        {"ModifierAdresse1Etudiant", std::string(61, 'a'), Etu("AdresseTropLong_D", {60})},
        {"ModifierAdresse2Etudiant", std::string(61, 'a'), Etu("AdresseTropLong_D", {60})},
        {"ModifierCodePostalEtudiant", "740000", Etu("CodePostalTropLong_D", {5})},
        {"ModifierTelephoneFixeEtudiant", std::string(21, '0'), Etu("TelephoneTropLong_D", {20})},
        {"ModifierTelephonePortableEtudiant", std::string(21, '0'), Etu("TelephoneTropLong_D", {20})},
        {"ModifierCursusAnterieurEtudiant", std::string(61, 'c'), Etu("CursusTropLongue_D", {60})},
        {"ModifierNumeroNationalEtudiant", std::string(14, '1'), Etu("NumeroNationalTropLong_D", {13})},
        {"ModifierVilleEtudiant", std::string(31, 'v'), Etu("VilleTropLongue_D", {30})},
        {"ModifierLieuDeNaissanceEtudiant", std::string(31, 'v'), Etu("VilleTropLongue_D", {30})},
        {"ModifierNationaliteEtudiant", std::string(31, 'n'), Etu("NationaliteTropLongue_D", {30})},
        {"ModifierModaliteDAdmissionEtudiant", std::string(61, 'm'), Etu("ModaliteTropLongue_D", {60})},
        {"ModifierSexeEtudiant", "X", Etu("SexeMalforme")},
        {"ModifierSexeEtudiant", "", Etu("SexeMalforme")},
        {"ModifierSexeEtudiant", "Fe", Etu("SexeMalforme")},
        {"ModifierProprietaireEtudiant", "Inconnu", Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Inconnu"})},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus(c.operation, {e, c.valeur}), c.attendu) << c.operation << " " << c.valeur;
    // Here the value is good and the key is not, so the refusal is about the key.
    EXPECT_EQ(Refus("ModifierNomEtudiant", {99u, std::string("X")}), EtudiantsInvalides({99}));
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(SvcWEtudiants, TextFieldsAreWrittenReadBackAndAnEqualValueSendsNothing)
{
    const uint32_t e = eleves[2];
    // Operation names are put together from the first two columns: "CodePostal" gives
    // ModifierCodePostalEtudiant and CodePostalEtudiant, "CodesPostaux" gives
    // CodesPostauxTableauDEtudiants. The plural has a column of its own because it can't be
    // derived by adding an "s".
    const struct {
        const char* champ;
        const char* tableau;
        std::string valeur;
    } cas[] = {
        {"Nom", "Noms", "LEROY"},
        {"Prenom", "Prenoms", "Lucas"},
        {"Identifiant", "Identifiants", "E-3"},
        {"EMail", "EMails", "luc@ecole.fr"},
        {"NumeroNational", "NumerosNationaux", "1234567890123"},
        {"NomJeuneFille", "NomsJeuneFille", "DURAND"},
        {"Adresse1", "Adresses1", "3 rue des Lilas"},
        {"Adresse2", "Adresses2", "Bat. B"},
        {"CodePostal", "CodesPostaux", "74000"},
        {"TelephoneFixe", "TelephonesFixes", "0450000000"},
        {"TelephonePortable", "TelephonesPortables", "0600000000"},
        {"CursusAnterieur", "CursusAnterieur", "Seconde"},
    };
    for (const auto& c : cas) {
        Appeler(std::string("Modifier") + c.champ + "Etudiant", {e, c.valeur});
        EXPECT_EQ(Chaine(std::string(c.champ) + "Etudiant", e), c.valeur) << c.champ;
        // The changed student is asked for before an older one, so the answer has to follow the
        // order of the request and not that of the keys; the other student's value is whatever the
        // single read gives.
        EXPECT_EQ(std::get<Textes>(Appeler(std::string(c.tableau) + "TableauDEtudiants", {V{e, eleves[0]}})),
                  (Textes{c.valeur, Chaine(std::string(c.champ) + "Etudiant", eleves[0])}))
            << c.champ;
    }
    DonnerIdentifiantsLocaux();
    // The same values are sent a second time, now where a write would leave a request behind. The
    // national number is among them, so a student's own number is not taken for a duplicate.
    services.Exclusif = false;
    for (const auto& c : cas)
        Appeler(std::string("Modifier") + c.champ + "Etudiant", {e, c.valeur});
    EXPECT_TRUE(services.Requetes.empty()) << "every value equal to the stored one";
    // LEROY is stored, and leroy counts as a change although searches treat the two as the same
    // name.
    Appeler("ModifierNomEtudiant", {e, std::string("leroy")});
    ASSERT_EQ(services.Requetes.size(), 1u) << "texts are compared with their case";
    EXPECT_EQ(services.Requetes[0].Code, CM_MODIFIER_NOM_ELEVE);
}

TEST_F(SvcWEtudiants, SexIsAlwaysSentAndReadAsItsDictionaryText)
{
    const uint32_t e = eleves[0];
    // What is read is not what was written: the letter goes in and the dictionary's text comes
    // out. Either case of the letter is accepted, as the "m" below shows.
    Appeler("ModifierSexeEtudiant", {e, std::string("F")});
    EXPECT_EQ(Chaine("SexeEtudiant", e), TraduireCleTexte("SupAffEleveF"));
    Appeler("ModifierSexeEtudiant", {eleves[1], std::string("m")});
    EXPECT_EQ(std::get<Textes>(Appeler("SexesTableauDEtudiants", {V{e, eleves[1]}})),
              (Textes{TraduireCleTexte("SupAffEleveF"), TraduireCleTexte("SupAffEleveM")}));
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    // F is already stored, and unlike the text fields no comparison stops the request.
    Appeler("ModifierSexeEtudiant", {e, std::string("f")});
    ASSERT_EQ(services.Requetes.size(), 1u) << "the same sex is sent again";
    EXPECT_EQ(services.Requetes[0].Code, CM_MODIFIER_SEXE_ELEVE);
    // The data of the request is a single byte, 1 for the letter "f".
    EXPECT_EQ(services.Requetes[0].Donnees, std::vector<uint8_t>{1});
}

TEST_F(SvcWEtudiants, DateAndRepeaterAreComparedAsValues)
{
    const uint32_t e = eleves[0];
    Appeler("ModifierDateDeNaissanceEtudiant", {e, Date2008 + 40});
    EXPECT_EQ(std::get<double>(Appeler("DateDeNaissanceEtudiant", {e})), Date2008 + 40);
    // Answers come in the order of the keys sent: the changed date, then the one eleves[2] was
    // created with.
    EXPECT_EQ(std::get<std::vector<double>>(Appeler("DatesDeNaissancesTableauDEtudiants", {V{e, eleves[2]}})),
              (std::vector<double>{Date2008 + 40, Date2008 + 1}));
    Appeler("ModifierRedoublantEtudiant", {e, true});
    EXPECT_TRUE(std::get<bool>(Appeler("LEtudiantEstRedoublant", {e})));
    EXPECT_EQ(std::get<std::vector<bool>>(Appeler("LeTableauDEtudiantsSontRedoublants", {V{eleves[1], e}})),
              (std::vector<bool>{false, true}));
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    // Both values equal the stored ones, so nothing is sent.
    Appeler("ModifierDateDeNaissanceEtudiant", {e, Date2008 + 40});
    Appeler("ModifierRedoublantEtudiant", {e, true});
    EXPECT_TRUE(services.Requetes.empty());
    // A date that would make the student equal to another is the model's refusal.
    services.Exclusif = true;
    // Makes Zoe a second Anne MARTIN. This is accepted because her birth date is now Date2008 +
    // 40, while eleves[1] has Date2008.
    EXPECT_EQ(Refus("ModifierPrenomEtudiant", {e, std::string("Anne")}), "(accepte)");
    // Setting the date back would leave two students with the same names and date, which the model
    // refuses; the message carries the student's key.
    EXPECT_EQ(Refus("ModifierDateDeNaissanceEtudiant", {e, Date2008}),
              Etu("EchecModificationDateDeNaissance_D", {e}) + Serveur());
}

TEST_F(SvcWEtudiants, ANationalNumberBelongsToOneStudentAndTheEmptyTextClearsIt)
{
    Appeler("ModifierNumeroNationalEtudiant", {eleves[0], std::string("111")});
    // The text comes without Serveur(): the port finds the holder of the number itself, and the
    // number of eleves[1] stays empty.
    EXPECT_EQ(Refus("ModifierNumeroNationalEtudiant", {eleves[1], std::string("111")}),
              Etu("NumeroNationalExisteDeja"));
    EXPECT_EQ(Chaine("NumeroNationalEtudiant", eleves[1]), "");
    EXPECT_EQ(Chaine("NomEtudiant", eleves[1]), "MARTIN") << "the search kept the student changed current";
    // The holder may be given its own number again, since the search for a duplicate must not
    // count the student being changed.
    EXPECT_EQ(Refus("ModifierNumeroNationalEtudiant", {eleves[0], std::string("111")}), "(accepte)");
    Appeler("ModifierNumeroNationalEtudiant", {eleves[0], std::string("")});
    EXPECT_EQ(Chaine("NumeroNationalEtudiant", eleves[0]), "");
    // Clearing the number frees it, so the student refused earlier can now take it.
    Appeler("ModifierNumeroNationalEtudiant", {eleves[1], std::string("111")});
    EXPECT_EQ(Chaine("NumeroNationalEtudiant", eleves[1]), "111");
}

TEST_F(SvcWEtudiants, PlacesCountriesAndModesAreFoundOrCreatedAndTheEmptyTextIsNone)
{
    const uint32_t e = eleves[0];
    Appeler("ModifierVilleEtudiant", {e, std::string("Annecy")});
    EXPECT_EQ(TableLieu().Nombre(), 1u) << "a new town is a new place";
    // Towns and birthplaces share one table of places, so the birthplace reuses the record made
    // for the town, and the read below gives that record's spelling, Annecy.
    Appeler("ModifierLieuDeNaissanceEtudiant", {e, std::string("ANNECY")});
    EXPECT_EQ(TableLieu().Nombre(), 1u) << "a place is found ignoring case";
    EXPECT_EQ(Chaine("LieuDeNaissanceEtudiant", e), "Annecy");
    EXPECT_EQ(std::get<Textes>(Appeler("VillesTableauDEtudiants", {V{e, eleves[1]}})), (Textes{"Annecy", ""}));
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    Appeler("ModifierVilleEtudiant", {e, std::string("Annecy")});
    EXPECT_TRUE(services.Requetes.empty()) << "the current city sends nothing";
    // Back to exclusive mode, so that the changes below reach the local base and can be read back.
    services.Exclusif = true;
    Appeler("ModifierVilleEtudiant", {e, std::string("")});
    EXPECT_EQ(Chaine("VilleEtudiant", e), "");

    Appeler("ModifierNationaliteEtudiant", {e, std::string("Suisse")});
    ASSERT_EQ(TablePays().Nombre(), 1u);
    EXPECT_EQ(Chaine("NationaliteEtudiant", e), "Suisse");
    // Moves to the one country in the table, since PaysCourant reads the current record. A country
    // made from a nationality takes that text both as name and as nationality, with a single space
    // as code.
    ASSERT_TRUE(TablePays().AllerA(1));
    EXPECT_EQ(PaysCourant().Nom.Texte(), "Suisse");
    EXPECT_EQ(PaysCourant().Nationalite.Texte(), "Suisse");
    EXPECT_EQ(PaysCourant().Code.Texte(), " ");
    Appeler("ModifierNationaliteEtudiant", {eleves[1], std::string("suisse")});
    EXPECT_EQ(TablePays().Nombre(), 1u);

    Appeler("ModifierModaliteDAdmissionEtudiant", {e, std::string("Voie scolaire")});
    // The second student finds the mode made for the first, so the table still holds one record.
    Appeler("ModifierModaliteDAdmissionEtudiant", {eleves[1], std::string("Voie scolaire")});
    EXPECT_EQ(TableModaliteAdmission().Nombre(), 1u);
    EXPECT_EQ(std::get<Textes>(Appeler("ModalitesDAdmissionTableauDEtudiants", {V{e, eleves[2]}})),
              (Textes{"Voie scolaire", ""}));
    Appeler("ModifierNationaliteEtudiant", {e, std::string("")});
    EXPECT_EQ(Chaine("NationaliteEtudiant", e), "");
}

TEST_F(SvcWEtudiants, OwnerIsGivenByUserNameAndStoredAsTheUsersCode)
{
    // The operation takes the user's name, while what is stored and read back is the code, DUP.
    Appeler("ModifierProprietaireEtudiant", {eleves[0], std::string("Dupont")});
    EXPECT_EQ(Chaine("ProprietaireEtudiant", eleves[0]), "DUP");
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    // Replaces the connected supervisor by an ordinary user, whose change of owner is refused
    // before a request leaves.
    BaseUtilisateurs().CodeUtilisateurConnecte = "DUP";
    EXPECT_EQ(Refus("ModifierProprietaireEtudiant", {eleves[1], std::string("Dupont")}),
              Etu("EchecModificationProprietaireNonAdmin") + Serveur());
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(SvcWEtudiants, ADiplomaIsJoinedChangedAndLeftAndTwoDiplomasAreRefused)
{
    const uint32_t e = eleves[0];
    // A student without a diploma gives 0 and not a refusal.
    EXPECT_EQ(Cle("DiplomeEtudiant", {e}), 0u);
    Appeler("AjouterEtudiantAuDiplome", {e, d1});
    // Joining twice is accepted and leaves one membership, as the two lists below show.
    Appeler("AjouterEtudiantAuDiplome", {e, d1});
    EXPECT_EQ(Cle("DiplomeEtudiant", {e}), d1);
    EXPECT_EQ(Cles("EtudiantsDiplome", {d1}), (V{e}));
    Appeler("AjouterEtudiantATDOption", {e, td});
    Appeler("ModifierDiplomeEtudiant", {e, d1});
    EXPECT_EQ(Cles("TDOptionsEtudiant", {e}), (V{td})) << "to the same diploma nothing happens";

    // A change of diploma leaves the old one together with its groups, where
    // AjouterEtudiantAuDiplome further down keeps what is there and adds to it.
    Appeler("ModifierDiplomeEtudiant", {e, d2});
    EXPECT_EQ(Cles("DiplomesEtudiant", {e}), (V{d2}));
    EXPECT_TRUE(Cles("EtudiantsDiplome", {d1}).empty());
    EXPECT_TRUE(Cles("TDOptionsEtudiant", {e}).empty()) << "the TD of D1 went with it";

    Appeler("AjouterEtudiantAuDiplome", {e, d1});
    EXPECT_EQ(Cles("DiplomesEtudiant", {e}), (V{d1, d2}));
    // With two diplomas there is no single answer to give and no single one to replace, so the
    // read and the change are both refused until one of them is left.
    EXPECT_EQ(Refus("DiplomeEtudiant", {e}), Etu("EchecDiplomeEtudiant_D", {e}) + Serveur());
    EXPECT_EQ(Refus("ModifierDiplomeEtudiant", {e, d1}), Etu("EchecModificationDiplome_D", {e}) + Serveur());
    Appeler("EnleverEtudiantDuDiplome", {e, d2});
    // Leaving a diploma the student is no longer in is accepted and changes nothing.
    Appeler("EnleverEtudiantDuDiplome", {e, d2});
    EXPECT_EQ(Cles("DiplomesEtudiant", {e}), (V{d1}));

    EXPECT_EQ(Refus("DiplomesEtudiant", {99u}), EtudiantsInvalides({99}));
    // The TD is an existing resource, but the kind is checked as well, and the message is that of
    // the diplomas port.
    EXPECT_EQ(Refus("AjouterEtudiantAuDiplome", {e, td}),
              Invalides("SupSvcWDiplomesUnDiplomeInvalide", "SupSvcWDiplomesDeuxDiplomesInvalides",
                        "SupSvcWDiplomesTroisDiplomesInvalides", {td}));
}

TEST_F(SvcWEtudiants, TDsAndOptionsAreJoinedAndLeftWithTheirOwnKind)
{
    const uint32_t e = eleves[1];
    Appeler("AjouterEtudiantAuDiplome", {e, d1});
    // The option is joined before the TD, yet the list gives the TD first, so it does not follow
    // the order of joining; the repeated TD appears once.
    Appeler("AjouterEtudiantATDOption", {e, opt});
    Appeler("AjouterEtudiantATDOption", {e, td});
    Appeler("AjouterEtudiantATDOption", {e, td});
    EXPECT_EQ(Cles("TDOptionsEtudiant", {e}), (V{td, opt}));
    EXPECT_EQ(Cles("EtudiantsTDOption", {opt}), (V{e}));
    // One operation serves both kinds, so it has to work out the kind from the key; stored under
    // the TD kind, the relation would not be found here.
    ASSERT_TRUE(SelectionnerRelationRessourceEleve(GenreOption, opt, e)) << "related with the option's kind";
    Appeler("EnleverEtudiantDeTDOption", {e, opt});
    Appeler("EnleverEtudiantDeTDOption", {e, opt});
    EXPECT_EQ(Cles("TDOptionsEtudiant", {e}), (V{td}));
    EXPECT_EQ(Refus("EtudiantsTDOption", {d1}),
              Invalides("SupSvcWTDOptionsUnTDOptionInvalide", "SupSvcWTDOptionsDeuxTDOptionsInvalides",
                        "SupSvcWTDOptionsTroisTDOptionsInvalides", {d1}));
    // Being of the TD kind is not enough: the key that RessourceVideDuGenre gives for that kind is
    // refused like a diploma's.
    EXPECT_EQ(Refus("EtudiantsTDOption", {RessourceVideDuGenre(GenreTD)}),
              Invalides("SupSvcWTDOptionsUnTDOptionInvalide", "SupSvcWTDOptionsDeuxTDOptionsInvalides",
                        "SupSvcWTDOptionsTroisTDOptionsInvalides", {RessourceVideDuGenre(GenreTD)}));
}

TEST_F(SvcWEtudiants, ARefusedJoinOrLeaveIsReported)
{
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    // The data server answers that the student was not added (the set comes
    // back with it), then refuses outright.
    services.Reponses.push_back({true, Entier32(1) + Entier32(IdentifiantEleve(eleves[0])), {}});
    // The answer says success, but its data, a count of 1 followed by the student's identifier,
    // lists the student as not added. The operation has to read that set, or it would report a
    // join that did not happen.
    EXPECT_EQ(Refus("AjouterEtudiantAuDiplome", {eleves[0], d1}),
              Etu("EchecModificationDiplome_D", {eleves[0]}) + Serveur());
    ASSERT_EQ(services.Requetes.size(), 1u);
    EXPECT_EQ(services.Requetes[0].Code, CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU);
    services.Reponses.push_back({false, {}, {}});
    // Here the server refuses outright, and the message names the student and then the group,
    // where the diploma message above names the student alone.
    EXPECT_EQ(Refus("AjouterEtudiantATDOption", {eleves[0], opt}),
              Etu("EchecAjoutEtudiantATDOption_DD", {eleves[0], opt}) + Serveur());
    // The student has to be really in D1 for the next step, since leaving a diploma one is not in
    // is accepted without effect.
    services.Exclusif = true;
    Appeler("AjouterEtudiantAuDiplome", {eleves[0], d1});
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    services.Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("EnleverEtudiantDuDiplome", {eleves[0], d1}),
              Etu("EchecRetraitEtudiantDuDiplome_DD", {eleves[0], d1}) + Serveur());
}

TEST_F(SvcWEtudiants, GroupingsAndCoursesComeThroughTheStudentsResources)
{
    ASSERT_TRUE(CreerRessource(GenreRegroupement, "G1", "G1", "", 0, 0, 0));
    // The number is that of the current record, so it has to be taken before the next creation
    // moves it.
    const uint32_t g1 = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreRegroupement, "G2", "G2", "", 0, 0, 0));
    const uint32_t g2 = TableRessource().NumeroCourant();
    // G2 is related before G1, so the expected order, G1 then G2, can't come from the order of the
    // relations.
    ASSERT_TRUE(CreerRelationRessource(g2, d1));
    ASSERT_TRUE(CreerRelationRessource(g1, d1));
    // A is in D1, B in D1 and its TD, and C in D2, which has no grouping.
    const uint32_t a = eleves[0], b = eleves[1], c = eleves[2];
    Appeler("AjouterEtudiantAuDiplome", {a, d1});
    Appeler("AjouterEtudiantAuDiplome", {b, d1});
    Appeler("AjouterEtudiantATDOption", {b, td});
    Appeler("AjouterEtudiantAuDiplome", {c, d2});
    EXPECT_EQ(Cles("RegroupementsEtudiant", {a}), (V{g1, g2}));
    EXPECT_TRUE(Cles("RegroupementsEtudiant", {c}).empty());

    ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
    ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
    const uint32_t matiere = TableMatiere().NumeroCourant();
    const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
    ASSERT_TRUE(CreerCours(matiere, 2, 10, semaines, semaines, false));
    const uint32_t cours1 = TableCours().NumeroCourant();
    ASSERT_TRUE(CreerCours(matiere, 2, 10, semaines, semaines, false));
    const uint32_t cours2 = TableCours().NumeroCourant();
    // The first course gets D1 and the TD, the second D2 and the same TD, so B can be reached
    // twice in the first and through the TD alone in the second.
    ModifierDomaineRessourceDansLeCoursSvcW(d1, cours1, semaines);
    ModifierDomaineRessourceDansLeCoursSvcW(td, cours1, semaines);
    ModifierDomaineRessourceDansLeCoursSvcW(d2, cours2, semaines);
    ModifierDomaineRessourceDansLeCoursSvcW(td, cours2, semaines);
    EXPECT_EQ(Cles("EtudiantsCours", {cours1}), (V{a, b})) << "B once, from the diploma and its TD";
    EXPECT_EQ(Cles("EtudiantsCours", {cours2}), (V{b, c}));
    EXPECT_EQ(Cles("CoursEtudiant", {a}), (V{cours1}));
    // B is among the students of the second course through the TD, but this operation goes through
    // diplomas, so that course is not given. The two lists are therefore not the reverse of one
    // another.
    EXPECT_EQ(Cles("CoursEtudiant", {b}), (V{cours1})) << "the courses of the student's diplomas";
    // PremiereDate to PremiereDate + 6 covers seven days; the course has no place in the week and
    // is given all the same.
    EXPECT_EQ(Cles("CoursEtudiantEntre2Dates", {c, ParametresBase().PremiereDate, ParametresBase().PremiereDate + 6}), (V{cours2}))
        << "an unplaced course is kept";
    EXPECT_TRUE(Cles("CoursEtudiantEntre2Dates", {c, ParametresBase().PremiereDate - 30, ParametresBase().PremiereDate - 20}).empty())
        << "dates outside the year";
    EXPECT_EQ(Refus("EtudiantsCours", {99u}).empty(), false);
}

TEST_F(SvcWEtudiants, ExtractionMarksTheValidStudentsThenRefusesTheInvalidKeysWithoutSending)
{
    DonnerIdentifiantsLocaux();
    services.Exclusif = false;
    // Takes the mark off the three students first, so that the marks read below come from this
    // test.
    Appeler("ExtraireTableauDEtudiants", {V{eleves[0], eleves[1], eleves[2]}, false});
    // The refusal does not undo the work on the valid keys, unlike the deletion of students, which
    // checks the whole list before it removes anything.
    EXPECT_EQ(Refus("ExtraireTableauDEtudiants", {V{eleves[1], 77}, true}), EtudiantsInvalides({77}));
    EXPECT_TRUE(std::get<bool>(Appeler("EtudiantEstExtrait", {eleves[1]}))) << "the valid one stays marked";
    // The restriction keeps order and repeats: eleves[1] is given twice and comes back twice.
    EXPECT_EQ(Cles("RestreindreTableauDEtudiantsAuxEtudiantsExtraits", {V{eleves[0], eleves[1], eleves[1]}}),
              (V{eleves[1], eleves[1]}));
    Appeler("ExtraireEtudiant", {eleves[0], true});
    EXPECT_TRUE(std::get<bool>(Appeler("EtudiantEstExtrait", {eleves[0]})));
    EXPECT_TRUE(services.Requetes.empty()) << "a local mark";
}

TEST_F(SvcWEtudiants, DeletionChecksEveryKeyFirstAndSortsFollowTheirIndexes)
{
    EXPECT_EQ(Refus("SupprimerTableauDEtudiants", {V{eleves[0], 55}}), EtudiantsInvalides({55}));
    EXPECT_EQ(TableEleve().Nombre(), 3u);
    // Same names as eleves[0] but born a day earlier, 31 December 2007, so it is a different
    // student and the birth date alone decides between the two in the sort.
    const uint32_t k = Cle("CreerEtudiantAvecIdentifiant",
                           {std::string("MARTIN"), std::string("Zoe"), Date2008 - 1, std::string("A-1")});
    // Two Martins by first name, two of the same names by birth date.
    EXPECT_EQ(Cles("TrierTableauDEtudiantsParNomPrenomEtDateDeNaissance", {V{eleves[0], k, eleves[2], eleves[1]}}),
              (V{eleves[2], eleves[1], k, eleves[0]}));
    // The newest student has the highest key, and a key given twice stays twice in the sorted
    // list.
    EXPECT_EQ(Cles("TrierTableauDEtudiantsParCle", {V{k, eleves[1], k}}), (V{eleves[1], k, k}));
    Appeler("ModifierIdentifiantEtudiant", {eleves[0], std::string("b-2")});
    EXPECT_EQ(Cles("TrierTableauDEtudiantsParIdentifiant", {V{eleves[0], k}}), (V{k, eleves[0]}));
    EXPECT_EQ(Refus("TrierTableauDEtudiantsParCle", {V{k, 66}}), EtudiantsInvalides({66}));

    // The repeated key is deleted once and the second mention is not reported.
    Appeler("SupprimerTableauDEtudiants", {V{k, eleves[0], k}});
    EXPECT_EQ(Cles("TousLesEtudiants", {}), (V{eleves[1], eleves[2]}));
    Appeler("SupprimerEtudiant", {eleves[1]});
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreEtudiants", {})), 1u);
}

// A date left out of a request is refused by the reader before the
// operation runs: nothing is created.
TEST_F(SvcWEtudiants, AnAbsentDateIsAClientFaultAndCreatesNothing)
{
    // The envelope gives ANom and APrenom and leaves out ADateDeNaissance. It is sent as message
    // text because a call through Appeler starts from arguments that are already decoded.
    const std::string corps =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><CreerEtudiant xmlns=\"urn:QzSvcWDonnees-PortEtudiants\"><ANom>SANSDATE</ANom>"
        "<APrenom>Eve</APrenom></CreerEtudiant></soap:Body></soap:Envelope>";
    const std::string reponse = InvoquerSoap(TableOperationsSvcW(), FormeMessagesSoap::Encodee, "", corps);
    // The fault has to blame the client and name the parameter left out; the rest of its wording
    // is left free.
    EXPECT_NE(reponse.find("Client"), std::string::npos) << reponse;
    EXPECT_NE(reponse.find("ADateDeNaissance"), std::string::npos) << reponse;
    EXPECT_EQ(TableEleve().Nombre(), 3u);
}

} // namespace
