// Product application classes: version text, single instance, start-up
// check of the resource module, and the user-activity controller.
#include "Support.h"

#include "dataclient/ApplicationQZ.h"
#include "dataclient/Noyau.h"
#include "dataclient/NetXi.h"
#include "dataclient/SupVersion.h"
#include "localisation/Traduction.h"
#include "localisation/Traduction.h"
#include "platform/InstanceUnique.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <filesystem>

namespace {

// Translator that wraps the key in angle brackets, so that the expected texts show which words
// came from a translation and which are literal.
std::string cleEntreChevrons(std::string_view cle) { return "<" + std::string(cle) + ">"; }

TypeVersion version(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    TypeVersion v;
    v.Nom = "QUARZEL";
    v.Parties = {a, b, c, d};
    return v;
}

TEST(TexteVersionProduit, Examples)
{
    // The translator is shared by the whole program: the previous one is kept here and put back on
    // the last line, or later tests would get bracketed keys.
    TypeTraducteurCle precedent = DefinirTraducteurCle(&cleEntreChevrons);
    TypeVersion produit;
    InitialiserVersion(produit);
    // One row per layout. The first number is not always shown as stored: major 5 prints as 2007
    // and the product's own as 2008, while 3 and 7 stay as they are. `genre` decides where the
    // label goes once `libelle` is set: before the name for 0, 3 and 6, after it for 1 and 5.
    struct Cas {
        TypeVersion v;
        int parties;
        bool libelle, nom;
        int genre;
        const char* attendu;
    } cas[] = {
        {produit, 1, false, true, 6, "QUARZEL 2008"},
        {produit, 4, false, true, 6, "QUARZEL 2008 - 0.7.2"},
        {version(3, 1, 5, 9), 4, false, false, 6, "3.1.5.9"},
        {version(3, 1, 5, 9), 4, false, true, 6, "QUARZEL 3.1.5.9"},
        {version(7, 2, 0, 0), 1, false, false, 6, "7 - 2"},
        {version(5, 0, 1, 0), 3, false, true, 6, "QUARZEL 2007 - 0.1"},
        {produit, 1, true, true, 6, "<SupVersionServiceWeb> QUARZEL 2008"},
        {produit, 1, true, true, 0, "<SupVersionServiceWeb> QUARZEL 2008"},
        {produit, 1, true, true, 1, "QUARZEL <SupConstMonoposte1> 2008"},
        {produit, 1, true, true, 5, "QUARZEL<SupVersionNet> 2008"},
        {produit, 1, true, true, 3, "<SupVersionServeur> QUARZEL 2008"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.attendu, TexteVersion(c.v, c.parties, c.libelle, c.nom, c.genre)) << c.attendu;
    DefinirTraducteurCle(precedent);
}

TEST(InstanceUnique, SecondStartIsDetectedAndTheFirstAskedToShow)
{
    qztest::ensureCoreApplication();
    qztest::TempDir dossier;
    int demandes = 0;
    // The hook keeps a reference to the local counter, so it has to be emptied before this
    // function returns.
    CrochetAfficherInstance() = [&] { ++demandes; };
    // False means that no other instance was found and that the lock is now held here; the file is
    // the given name plus ".lock" in the given folder.
    EXPECT_FALSE(VerifierInstanceUnique("planning-A", dossier.path().string()));
    EXPECT_TRUE(std::filesystem::exists(dossier.path() / "planning-A.lock"));
    // Another planning instance has its own lock.
    platform::SingleInstance autre("planning-B", dossier.path().string());
    EXPECT_TRUE(autre.acquire());

    // The failed attempt does two things: it returns false, and it makes the holder of the lock
    // call its hook.
    platform::SingleInstance seconde("planning-A", dossier.path().string());
    EXPECT_FALSE(seconde.acquire());
    // The request does not reach the first instance at once, hence the wait; the exact count is
    // checked afterwards, since the wait only asks for one or more.
    ASSERT_TRUE(qztest::attendreQue([&] { return demandes > 0; }));
    EXPECT_EQ(1, demandes);
    // A lock held by this very process also counts as taken: the call does not recognise its own
    // lock.
    EXPECT_TRUE(VerifierInstanceUnique("planning-A", dossier.path().string()));

    // Once released, the same `seconde` object succeeds: an earlier refusal does not prevent a new
    // attempt.
    LibererInstanceUnique();
    EXPECT_TRUE(seconde.acquire());
    CrochetAfficherInstance() = nullptr;
}

// The function has only two answers, so a lock that cannot be created gives true, the same as a
// lock held elsewhere.
TEST(InstanceUnique, ALockThatCannotBeWrittenCountsAsAnotherInstance)
{
    qztest::TempDir dossier;
    // Something that is not a lock file stands where the lock goes.
    std::filesystem::create_directory(dossier.path() / "planning.lock");
    EXPECT_TRUE(VerifierInstanceUnique("planning", dossier.path().string()));
}

// Counts the expiries instead of acting on them.
class ControleurEssai : public TControleurActiviteUtilisateur {
public:
    void TraiterDelaiEcoule() override { ++declenchements; }
    int declenchements = 0;
};

// Delays are given in seconds. With one millisecond per second, a delay of 20 lasts 20 ms and one
// of 100000 lasts 100 s, far longer than a test. The factor is static, so TearDown puts 1000 back
// for the other tests.
struct Activite : ::testing::Test {
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        TControleurActiviteUtilisateur::MillisecondesParSeconde() = 1;
    }
    void TearDown() override { TControleurActiviteUtilisateur::MillisecondesParSeconde() = 1000; }
};

TEST_F(Activite, FiresAfterTheDelayAndWaitsForANewDelay)
{
    ControleurEssai c;
    // Constructing a controller is enough to make it the current one.
    EXPECT_EQ(&c, TControleurActiviteUtilisateur::Actuel());
    c.DefinirDelai(20);
    EXPECT_TRUE(c.Actif());
    // The count fires once and then stops by itself; only a new call to DefinirDelai would start
    // it again.
    ASSERT_TRUE(qztest::attendreQue([&] { return c.declenchements > 0; }));
    EXPECT_EQ(1, c.declenchements);
    EXPECT_FALSE(c.Actif());
    // Typing does not start the control again.
    const uint32_t relances = c.NombreRelances();
    c.TraiterEntree(TControleurActiviteUtilisateur::TypeEntree::Clavier, 0, 0, true);
    EXPECT_FALSE(c.Actif());
    EXPECT_EQ(relances, c.NombreRelances());
}

TEST_F(Activite, WhichInputsRestartTheCount)
{
    using E = TControleurActiviteUtilisateur::TypeEntree;
    ControleurEssai c;
    // Long enough never to expire during the loop, so that only the inputs change the number of
    // restarts.
    c.DefinirDelai(100000);
    struct Cas {
        E entree;
        int x, y;
        bool active;
        bool relance;
    } cas[] = {
        {E::MouvementSouris, 10, 20, true, true},
        {E::MouvementSouris, 10, 20, true, false},  // same position
        {E::MouvementSouris, 11, 20, false, false}, // application not active
        {E::BoutonSouris, 10, 20, false, true},     // a click always counts
        {E::Clavier, 0, 0, false, true},
        {E::MoletteSouris, 0, 0, true, true},
    };
    // The order of the rows matters: the second is ignored only because the first has just given
    // the same position. The count is read again before each input, so each row is judged on its
    // own step.
    for (const auto& k : cas) {
        const uint32_t avant = c.NombreRelances();
        c.TraiterEntree(k.entree, k.x, k.y, k.active);
        EXPECT_EQ(k.relance, c.NombreRelances() == avant + 1) << static_cast<int>(k.entree) << " " << k.x;
    }
    // A delay of zero stops the count without firing, as the last check of the test confirms.
    c.DefinirDelai(0);
    EXPECT_FALSE(c.Actif());
    c.DefinirDelai(0); // on a stopped count: nothing
    EXPECT_FALSE(c.Actif());
    EXPECT_EQ(0, c.declenchements);
}

TEST_F(Activite, KeyEventsOfTheApplicationCount)
{
    ControleurEssai c;
    c.DefinirDelai(100000);
    const uint32_t avant = c.NombreRelances();
    // A plain object that knows nothing of the controller: the key is noticed because it passes
    // through the application. sendEvent delivers before it returns, so the count can be read
    // without waiting.
    QObject cible;
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&cible, &touche);
    EXPECT_EQ(avant + 1, c.NombreRelances());
}

// Keeps the messages in a list instead of displaying them, so the test can compare them.
class ApplicationProduit : public TApplicationQZBase {
public:
    std::vector<std::string> messages;
    void AfficherMessage(const std::string&, const std::string& texte) override { messages.push_back(texte); }
};

using Demarrage = nbtest::Environnement;

// Accepts both situations: with a valid resource module Initialize may return normally, otherwise
// it has to throw, after showing the same text exactly once.
TEST_F(Demarrage, StopsWhenTheResourceModuleIsMissing)
{
    ApplicationProduit app;
    try {
        app.Initialize();
        if (!ModuleDeRessourcesValide())
            FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ("Installation incorrecte : impossible de charger le module de ressources.", e.message());
        ASSERT_EQ(1u, app.messages.size());
        EXPECT_EQ(e.message(), app.messages[0]);
    }
    // Title and version are expected in both cases, so they must be set before the check of the
    // module can throw.
    EXPECT_EQ("QUARZEL 2008", app.Titre);
    EXPECT_EQ(7u, VersionProduit().Parties[2]);
    app.Finalize();
}

TEST_F(Demarrage, TheBaseOfTheProductNumbersNothingItself)
{
    TypeHandleXi h = nullptr; // outlives the table that clears it
    ApplicationProduit app;
    // The base is available from construction on, without a call to Initialize.
    TNetBase* base = app.NetBase(0);
    EXPECT_FALSE(base->CreerTable(&h, 8, ".TST", ".TST", true)->NumerotationAuto());
    EXPECT_EQ(&app, GetApplicationQZBase());
}

} // namespace
