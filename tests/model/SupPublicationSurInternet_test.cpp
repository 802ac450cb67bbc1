/*
 * Checks the tree of web publication parameters, where each record is a node known by its number
 * and found by parent, name and index. The default tree is created, then created again after
 * changes, to show what a run keeps, purges and adds. Exclusive mode writes to the table directly,
 * while client mode only sends a request and leaves the table to the server's answer. Numbers come
 * from a global counter of last identifiers, so the fixture resets that counter along with the
 * table. The last tests cover colour texts, page names and the default HTML root.
 */
#include "model/tables/SupPublicationSurInternet.h"

#include "HarnaisTable.h"
#include "localisation/Traduction.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/SupPreferences.h"
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class PublicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TablePublicationSurInternet().Declarer(Version(6, 0, 7), 38);
        CreerTablePublicationSurInternet();
        // The counter lives outside the table. Without this reset the numbers expected by the
        // tests, such as 1 for the first node, would depend on the test run before.
        DerniersIdentifiants[IndiceDernierePublication] = 0;
    }
    void TearDown() override
    {
        LibererTablePublicationSurInternet();
        DerniersIdentifiants[IndiceDernierePublication] = 0;
    }
    static uint32_t Dernier() { return DerniersIdentifiants[IndiceDernierePublication]; }
    // Every node, by number.
    static std::map<uint32_t, TypePublicationSurInternet> Noeuds()
    {
        std::map<uint32_t, TypePublicationSurInternet> r;
        // Returning false from the visitor lets the walk go on to the next node. The current
        // record is copied, since the next step replaces it, and the map sorts the nodes by
        // number.
        ParcourirPublicationsSurInternet([&] {
            r[PublicationSurInternetCourant().Numero] = PublicationSurInternetCourant();
            return false;
        });
        return r;
    }
    // A node as the network record carries it.
    static std::vector<uint8_t> Reseau(uint32_t numero, uint32_t parent, const std::string& nom, uint32_t indice,
                                       const std::string& valeur, uint8_t genre)
    {
        // The record is 560 bytes: number at 0, parent at 4, name at 8, index at 40, value at 44,
        // default value at 300, then kind at 556, published flag at 557 and modified flag at 558.
        // The value is written twice, so a node starts out equal to its default.
        return Entier32(static_cast<int32_t>(numero)) + Entier32(static_cast<int32_t>(parent)) +
               ChaineCourte(nom, 30) + Octets({0}) + Entier32(static_cast<int32_t>(indice)) +
               ChaineCourte(valeur, 255) + ChaineCourte(valeur, 255) + Octets({genre, 1, 0, 0});
    }
};

} // namespace

TEST_F(PublicationTest, NetworkLayoutRoundTrip)
{
    auto reseau = Reseau(7, 3, "CouleurFond", 2, "#FDDBBA", 4);
    const auto defaut = ChaineCourte("#FD", 255); // a default value other than the value
    // Offset 300 is the default value and offset 558 the modified flag. Making both differ from
    // what Reseau writes proves that they are read from their own places.
    std::copy(defaut.begin(), defaut.end(), reseau.begin() + 300);
    reseau[558] = 1;
    VerifierDispositions(TablePublicationSurInternet(),
                         {{Version(6, 0, 7), 560, reseau, [](const void* p) {
                               const auto& n = *static_cast<const TypePublicationSurInternet*>(p);
                               EXPECT_EQ(n.Numero, 7u);
                               EXPECT_EQ(n.Parent, 3u);
                               EXPECT_EQ(n.Nom.Texte(), "CouleurFond");
                               EXPECT_EQ(n.Indice, 2u);
                               EXPECT_EQ(n.Valeur.Texte(), "#FDDBBA");
                               EXPECT_EQ(n.ValeurDefaut.Texte(), "#FD");
                               EXPECT_EQ(n.Genre, 4);
                               EXPECT_EQ(n.Publie, 1);
                               EXPECT_EQ(n.Modifie, 1);
                           }}});
}

TEST_F(PublicationTest, NumbersReadRaiseTheCounter)
{
    // The image starts with a header record of the size of a node. Number 5000 comes before 12 on
    // purpose: the counter must keep the highest number read, not the last.
    std::vector<uint8_t> image(560, 0xFF);
    image = image + Reseau(5000, 0, "Divers", 0, "", 0) + Reseau(12, 5000, "NomEtablissement", 0, "X", 3);
    std::string erreur;
    ASSERT_TRUE(TablePublicationSurInternet().LireImage(image, erreur)) << erreur;
    EXPECT_EQ(Dernier(), 5000u);
}

TEST_F(PublicationTest, TheDefaultTreeInExclusiveMode)
{
    TServicesFactices s(true);
    // The default tree copies this global into node 2, so it is set before the creation and put
    // back at the end of the test.
    NomEtablissement = "Lyc\xE9" "e du Parc";
    EXPECT_EQ(CreerPublicationsSurInternetParDefaut(), 0);
    EXPECT_TRUE(s.Requetes.empty());
    const auto noeuds = Noeuds();
    // The count, the lowest number and the highest together show that the numbers run from 1 to
    // 973 without a gap.
    ASSERT_EQ(noeuds.size(), 973u);
    EXPECT_EQ(noeuds.begin()->first, 1u);
    EXPECT_EQ(noeuds.rbegin()->first, 973u);
    EXPECT_EQ(Dernier(), 973u);

    // The order of the tree: numbers are given as the nodes are written.
    auto n = [&](uint32_t numero) { return noeuds.at(numero); };
    EXPECT_EQ(n(1).Nom.Texte(), "Divers");
    EXPECT_EQ(n(1).Genre, GenrePublicationNoeud);
    EXPECT_EQ(n(2).Nom.Texte(), "NomEtablissement");
    EXPECT_EQ(n(2).Parent, 1u);
    EXPECT_EQ(n(2).Valeur.Texte(), "Lyc\xE9" "e du Parc");
    EXPECT_EQ(n(3).Nom.Texte(), "PageAccueil");
    EXPECT_EQ(n(4).Nom.Texte(), "NombreAccesEspace");
    EXPECT_EQ(n(4).Valeur.Texte(), "3");
    EXPECT_EQ(n(4).Publie, 0);
    EXPECT_EQ(n(5).Genre, GenrePublicationTexte);
    EXPECT_EQ(n(6).Valeur.Texte(), "vrai");
    EXPECT_EQ(n(9).Nom.Texte(), "Entete.CouleurFond");
    EXPECT_EQ(n(9).Valeur.Texte(), "#990000");
    EXPECT_EQ(n(9).ValeurDefaut.Texte(), "#990000");
    EXPECT_EQ(n(9).Publie, 1);
    EXPECT_EQ(n(9).Modifie, 0);

    // Checks by key over the whole tree.
    size_t semaines = 0;
    std::set<std::string> cles;
    // Two rules hold over the whole tree: a parent that is not 0 exists and is a group, and the
    // record identifier stays 0 because exclusive creation gives nodes a number only. A missing
    // parent would make at() throw.
    for (const auto& [numero, x] : noeuds) {
        EXPECT_EQ(x.Identifiant, 0);
        if (x.Parent != 0) {
            EXPECT_EQ(noeuds.at(x.Parent).Genre, GenrePublicationNoeud) << numero;
        }
        if (x.Genre == GenrePublicationDomaine) {
            ++semaines;
            EXPECT_EQ(x.Valeur.Texte(), std::string(52, '1'));
        }
        if (x.Nom.Texte() == "NomEspace" || x.Nom.Texte() == "CouleurTexte")
            cles.insert(std::string(x.Nom.Texte()) + " " + std::string(x.Valeur.Texte()));
    }
    EXPECT_EQ(semaines, 6u) << "teachers' space, general planning and the four resource pages";
    EXPECT_TRUE(cles.count("CouleurTexte #631F03"));
    EXPECT_TRUE(cles.count("CouleurTexte #1F5310"));

    // A node is reached one level at a time: the number found for a group is the parent of the
    // next search. Parent 0 is the top of the tree, and a result of 0 means that no such group
    // exists.
    const uint32_t espace4 = NumeroNoeudPublication(0, "Espace", 4);
    ASSERT_NE(espace4, 0u);
    EXPECT_EQ(LireParametrePublication(GenrePublicationCouleur, espace4, "OngletSelectionneCouleurTexte", 0),
              "#66CC99");
    const uint32_t salles = NumeroNoeudPublication(0, "Ressource", 3);
    EXPECT_EQ(LireParametrePublication(GenrePublicationTexte, salles, "MessageRecherche", 0),
              TexteCle("EcrParametreInternetPublicationMessageRecherche") + "Salles");
    EXPECT_EQ(LireEntierPublication(NumeroNoeudPublication(salles, "Affichage", 2), "NombreGenresEditable", 0), 9);
    // Follows Ressource 3, Affichage 1, Genre 3 and reads the key Autre there.
    EXPECT_EQ(LireParametrePublication(GenrePublicationBooleen,
                                       NumeroNoeudPublication(NumeroNoeudPublication(salles, "Affichage", 1),
                                                              "Genre", 3),
                                       "Autre", 0),
              "vrai");
    // The same group exists under Affichage 0, so the empty text read next comes from the missing
    // key Autre and not from a missing group.
    EXPECT_EQ(NumeroNoeudPublication(NumeroNoeudPublication(salles, "Affichage", 0), "Genre", 3) != 0, true);
    EXPECT_EQ(LireParametrePublication(GenrePublicationBooleen,
                                       NumeroNoeudPublication(NumeroNoeudPublication(salles, "Affichage", 0),
                                                              "Genre", 3),
                                       "Autre", 0),
              "");
    NomEtablissement = NomEtablissementParDefaut;
}

TEST_F(PublicationTest, ASecondRunChangesNothingAndAUsersChangeStays)
{
    TServicesFactices s(true);
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    const uint32_t accueil = NumeroNoeudPublication(0, "PageAccueil", 0);
    // Changes the value as a user would. The default value stays at 150, and the modified flag is
    // what tells the two apart later.
    ASSERT_TRUE(ModifierEntierPublication(200, accueil, "EnteteHauteurFixe", 0));
    ASSERT_TRUE(NumeroNoeudPublication(0, "PageAccueil", 0) == accueil);
    // A user also unpublished it.
    {
        // The search reads its key from the current record, so parent, name and index are written
        // there first. The push and pop around it keep this from disturbing the caller's record.
        // The outcome comes from XiStatut, where 1 is a hit.
        EmpilerPublicationSurInternet();
        PublicationSurInternetCourant().Parent = accueil;
        PublicationSurInternetCourant().Nom.Affecter("EnteteHauteurFixe");
        PublicationSurInternetCourant().Indice = 0;
        XiChercher(TablePublicationSurInternet().Handle(), 3);
        ASSERT_EQ(XiStatut(), 1);
        ASSERT_TRUE(ModifierPubliePublicationSurInternet(0, 1));
        DepilerPublicationSurInternet();
    }
    const auto avant = Noeuds();
    // Emptied so that the checks below count the second run alone.
    s.Marques.clear();
    s.CodesEmpiles.clear();
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    EXPECT_EQ(s.Marques.size(), 0u) << "nothing created, changed or deleted";
    // The run still pushes its own code once, even though no record changes.
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT});
    EXPECT_EQ(Dernier(), 973u);
    const auto apres = Noeuds();
    ASSERT_EQ(apres.size(), avant.size());
    // Node 7 is the changed one: the second run must keep its value 200, its default 150 and both
    // flags.
    const TypePublicationSurInternet& change = apres.at(7);
    EXPECT_EQ(change.Nom.Texte(), "EnteteHauteurFixe");
    EXPECT_EQ(change.Valeur.Texte(), "200");
    EXPECT_EQ(change.ValeurDefaut.Texte(), "150");
    EXPECT_EQ(change.Publie, 0);
    EXPECT_EQ(change.Modifie, 1);
    EXPECT_EQ(LireEntierPublication(accueil, "EnteteHauteurFixe", 0), 200);
}

TEST_F(PublicationTest, TheNextRunPurgesWhatTheTreeNoLongerNames)
{
    TServicesFactices s(true);
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    // An old group with a child, and a default key held with another kind.
    ASSERT_TRUE(CreerPublicationSurInternet(0, "Ancien", 0, "", GenrePublicationNoeud, 1, 0));
    const uint32_t ancien = PublicationSurInternetCourant().Numero;
    ASSERT_TRUE(CreerPublicationSurInternet(ancien, "Enfant", 0, "x", GenrePublicationTexte, 1, 0));
    const uint32_t divers = NumeroNoeudPublication(0, "Divers", 0);
    // Takes the default key away and gives it back as an integer. The old node has to be deleted
    // first, since two nodes cannot share parent, name and index whatever their kind.
    EmpilerPublicationSurInternet();
    PublicationSurInternetCourant().Parent = divers;
    PublicationSurInternetCourant().Nom.Affecter("NomEtablissement");
    PublicationSurInternetCourant().Indice = 0;
    XiChercher(TablePublicationSurInternet().Handle(), 3);
    ASSERT_EQ(XiStatut(), 1);
    ASSERT_TRUE(SupprimerPublicationSurInternet());
    ASSERT_TRUE(CreerPublicationSurInternet(divers, "NomEtablissement", 0, "1", GenrePublicationEntier, 1, 0));
    DepilerPublicationSurInternet();
    // 973 default nodes, plus the old group and its child, less the deleted node, plus its
    // replacement: 975.
    ASSERT_EQ(Noeuds().size(), 975u);

    // The run writes the tree before it purges. The text node is refused because the integer node
    // still holds its key, then the purge removes that node, the old group and its child: 975 - 3
    // = 972.
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    EXPECT_EQ(NumeroNoeudPublication(0, "Ancien", 0), 0u);
    EXPECT_EQ(LireParametrePublication(GenrePublicationTexte, ancien, "Enfant", 0), "") << "children go too";
    EXPECT_EQ(LireParametrePublication(GenrePublicationEntier, divers, "NomEtablissement", 0), "");
    EXPECT_EQ(LireParametrePublication(GenrePublicationTexte, divers, "NomEtablissement", 0), "")
        << "the key was still held while the tree was written";
    EXPECT_EQ(Noeuds().size(), 972u);

    // With the key free, this run can create the text node again and the tree is complete.
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    EXPECT_EQ(LireParametrePublication(GenrePublicationTexte, divers, "NomEtablissement", 0), NomEtablissement);
    EXPECT_EQ(Noeuds().size(), 973u);
    // The extra nodes took 974, 975 and 976, and the text node made last takes 977. The attempt
    // refused in the run before used up no number.
    EXPECT_EQ(Dernier(), 977u) << "numbers are not given back by deletions";
}

TEST_F(PublicationTest, ClientModeSendsOneRequestWithoutData)
{
    TServicesFactices s(false);
    // As a client the call sends a request and stops there: no node is created and the counter
    // does not move.
    static_cast<void>(CreerPublicationsSurInternetParDefaut());
    VerifierRequete(s, CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT, 0, {});
    EXPECT_EQ(s.Requetes.size(), 1u);
    EXPECT_EQ(TablePublicationSurInternet().Nombre(), 0u);
    EXPECT_EQ(Dernier(), 0u);
}

TEST_F(PublicationTest, RequestsOfOneNode)
{
    TServicesFactices s(false);
    // Plays the server's part: the answer carries identifier 560 while the callback loads an image
    // holding the node. 560 is also the offset of the first node, right behind a header record of
    // 560 bytes.
    s.Reponses.push_back({true, Entier32(560), [&] {
                              std::vector<uint8_t> image(560, 0xFF);
                              image = image + Reseau(4, 1, "Zoom", 2, "vrai", 2);
                              std::string erreur;
                              ASSERT_TRUE(TablePublicationSurInternet().LireImage(image, erreur)) << erreur;
                          }});
    ASSERT_TRUE(CreerPublicationSurInternet(1, std::string(35, 'N'), 2, "vrai", GenrePublicationBooleen, 1, 0));
    // The request is the node record without its leading number, which the server assigns: 560 - 4
    // = 556 bytes. The name of 35 letters is cut to 30, and the value also goes out as the default
    // value.
    auto attendu = Entier32(1) + ChaineCourte(std::string(30, 'N'), 30) + Octets({0}) + Entier32(2) +
                   ChaineCourte("vrai", 255) + ChaineCourte("vrai", 255) + Octets({2, 1, 0, 0});
    ASSERT_EQ(attendu.size(), 556u);
    VerifierRequete(s, CM_CREER_PUBLICATIONSURINTERNET, 0, attendu);
    EXPECT_EQ(PublicationSurInternetCourant().Numero, 4u) << "the answered node is current";

    // A change that changes nothing returns false before a request is built, hence the count that
    // stays at 1.
    EXPECT_FALSE(ModifierValeurPublicationSurInternet("vrai", 0)) << "the same value";
    EXPECT_FALSE(ModifierPubliePublicationSurInternet(1, 1)) << "the same flag";
    EXPECT_EQ(s.Requetes.size(), 1u);
    ASSERT_TRUE(ModifierValeurPublicationSurInternet("faux", 1));
    // The request names the current record by its identifier 560 and carries the new value alone.
    VerifierRequete(s, CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, 560, ChaineCourte("faux", 255));
    ASSERT_TRUE(ModifierPubliePublicationSurInternet(0, 1));
    VerifierRequete(s, CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, 560, Octets({0}));
    EXPECT_EQ(PublicationSurInternetCourant().Valeur.Texte(), "vrai") << "the server sends the change back";
}

TEST_F(PublicationTest, ExclusiveCreationOfATakenKeyGivesTheNumberBack)
{
    TServicesFactices s(true);
    ASSERT_TRUE(CreerPublicationSurInternet(0, "Espace", 1, "", GenrePublicationNoeud, 1, 0));
    EXPECT_EQ(PublicationSurInternetCourant().Numero, 1u);
    // The second creation takes number 2, meets the key already held and puts the counter back to
    // 1, so the next success gets 2 again.
    EXPECT_FALSE(CreerPublicationSurInternet(0, "ESPACE", 1, "", GenrePublicationNoeud, 1, 0))
        << "names without regard to case";
    EXPECT_EQ(Dernier(), 1u);
    ASSERT_TRUE(CreerPublicationSurInternet(0, "Espace", 2, "", GenrePublicationNoeud, 1, 0));
    EXPECT_EQ(PublicationSurInternetCourant().Numero, 2u);
    // The refused creation pushed its code as well, which makes three.
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>(3, CM_CREER_PUBLICATIONSURINTERNET));
}

TEST_F(PublicationTest, ChangingAValueAsAUser)
{
    TServicesFactices s(true);
    // The counter starts at 0, so this group gets number 1, the parent used in all the calls
    // below.
    ASSERT_TRUE(CreerPublicationSurInternet(0, "Divers", 0, "", GenrePublicationNoeud, 1, 0));
    ASSERT_TRUE(CreerPublicationSurInternet(1, "Libelle", 0, "Bonjour", GenrePublicationTexte, 1, 0));
    ASSERT_TRUE(CreerPublicationSurInternet(1, "Taille", 0, "18", GenrePublicationEntier, 1, 0));
    struct Cas {
        std::string valeur;
        uint8_t genre;
        const char* nom;
        bool resultat;
    } cas[] = {
        {"", GenrePublicationEntier, "Taille", false},   // empty and not a text
        {"18", GenrePublicationEntier, "Taille", false}, // the value held
        {"20", GenrePublicationTexte, "Taille", false},  // another kind: not found
        {"20", GenrePublicationEntier, "taille", false}, // names compared byte for byte
        {"20", GenrePublicationEntier, "Taille", true},
        {"", GenrePublicationTexte, "Libelle", true},    // an empty text is kept
    };
    // The cases share one table and run in order: Taille must still hold 18 when the second case
    // offers 18, and becomes 20 only in the fifth.
    for (const auto& c : cas) {
        // The inner parentheses make a std::string first. Without them the expression would add
        // two character pointers, which does not compile.
        SCOPED_TRACE(c.nom + (" " + c.valeur));
        EXPECT_EQ(ModifierParametrePublication(c.valeur, c.genre, 1, c.nom, 0), c.resultat);
    }
    EXPECT_EQ(LireEntierPublication(1, "Taille", 0), 20);
    EXPECT_EQ(LireParametrePublication(GenrePublicationTexte, 1, "Libelle", 0), "");
    // An empty name stands for the parent itself: its number comes back if the node exists and 0
    // if it does not.
    EXPECT_EQ(NumeroNoeudPublication(1, "", 0), 1u);
    EXPECT_EQ(NumeroNoeudPublication(9, "", 0), 0u);
    EXPECT_EQ(NumeroNoeudPublication(1, "Taille", 0), 0u) << "not a group";
}

TEST(PublicationSurInternet, ColoursAndPageNames)
{
    struct {
        int32_t couleur;
        const char* texte;
    } couleurs[] = {{0x031F63, "#631F03"}, {0, "#000000"}, {153, "#990000"}, {0xFFFFFF, "#FFFFFF"},
                    {0x1000000, "#000010"}};
    // The low byte is red and comes first in the text: 0x031F63 gives 63, 1F, 03, and 153, which
    // is 0x99, gives 990000. The last case goes beyond 24 bits and still yields seven characters.
    for (const auto& c : couleurs)
        EXPECT_EQ(TMethodesConversionGraphique::CouleurEnChaineHTML(c.couleur), c.texte) << c.couleur;

    struct {
        const char* groupe;
        uint8_t genre;
        const char* page;
    } pages[] = {{"PageAccueil", 9, "PageAccueil"}, {"Espace", 2, "EspaceInvites"}, {"Espace", 3, "avant"},
                 {"PlanningGeneral", 0, "Plannings"}, {"Ressource", 1, "Diplomes"}, {"ressource", 1, "avant"}};
    for (const auto& p : pages) {
        // The page is passed by reference and stays untouched when no name fits, so the text set
        // here shows which pairs are unknown. Group names are compared with regard to case, as the
        // last pair shows, and the first pair gets its page even with kind 9.
        std::string page = "avant";
        NomPagePublication(p.groupe, p.genre, page);
        EXPECT_EQ(page, p.page) << p.groupe << " " << int(p.genre);
    }
}

TEST(PublicationSurInternet, TheDefaultHtmlRootIsInTheDataFolder)
{
    platform::setDataFolder("/srv/qz");
    // Only the file name of the base is used: removing .qzb leaves Lycee.2026 and a space, and
    // then the space goes. The earlier dot stays because just the last extension is cut.
    EXPECT_EQ(NomParDefautHTML("/bases/Lycee.2026 .qzb"), "/srv/qz/Dossier_HTML/Lycee.2026/index.htm")
        << "the last extension and the trailing space go";
    // The data folder is global, so it is emptied again for the tests that follow.
    platform::setDataFolder("");
}
