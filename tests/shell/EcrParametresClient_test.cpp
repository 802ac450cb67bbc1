/*
 * Tests the client's connection settings frame without a network: how a typed server address is
 * normalised, how the frame follows the session state, and how the address and port are edited in
 * place. A real TSessionClient and TFicheNetClient are used, while the client, database and web
 * service they need are replaced by stubs that do nothing. The tests set a state on the session,
 * call Actualiser on the frame, then read its captions, visibility and painted pixels. Entries
 * typed in the frame end up in the module's Parametres, which is where the tests check them.
 */
#include "localisation/Traduction.h"
#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLGaugeInfinie.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Stands for the data client without opening a connection. DemanderProfilsServeurs drops the
// function it is given, so nothing that waits for that callback will ever go on.
struct ClientInerte : IClientDonneesNet {
    void DefinirParametres(const TParametresConnexion&) override {}
    void ActiverTcp() override {}
    void Desactiver() override {}
    bool TcpActif() override { return false; }
    bool HorsModeExclusif() override { return true; }
    void DemanderStream(std::uint8_t) override {}
    void DemanderProfilsServeurs(std::function<void()>) override {}
    void Loguer(const std::string&, const std::string&) override {}
    std::int32_t NumeroPlanning() override { return 0; }
    void SignalerFermetureBase() override {}
    std::int32_t IdentConnexion() override { return 0; }
};

// Keeps no state: Chargee stays false even after SetChargee(true, ...), so a test cannot use it to
// simulate a loaded database.
struct BaseInerte : IBaseServiceWeb {
    void LireBase(Stream&) override {}
    void InitialiserColonnes() override {}
    void LireInfosUtilisateur(Stream&) override {}
    void VerifierPlacementsApresChargement() override {}
    void PreparerTauxOccupation() override {}
    void AssurerTauxOccupation() override {}
    std::string NomFichierBase() override { return {}; }
    bool Chargee() override { return false; }
    void SetChargee(bool, const std::string&) override {}
    void ParametresNonModifies() override {}
    void LibererTables() override {}
    void SignalerBaseFermee() override {}
    void ReinitialiserOuverture() override {}
    void SetModificationsAcceptees(bool) override {}
};

// GetDemanderLogin answers false whatever was set, and TraiterRequetesDifferees leaves its bool as
// the caller passed it.
struct ServiceWebInerte : IServiceWebPilote {
    std::string NomPlanning() override { return {}; }
    void SetDemanderLogin(bool) override {}
    bool GetDemanderLogin() override { return false; }
    void DemarrerServeurHttp() override {}
    void ArreterServeurHttp() override {}
    void TraiterRequetesDifferees(bool&) override {}
};

// Builds a fresh module for each test over the stubs and a temporary settings folder. The module
// receives the other members at construction, so they are declared before it and must outlive it.
struct CadreConnexion : ::testing::Test {
    qztest::TempDir reglages;
    qztest::MessagesRetenus messages;
    TSessionClient session;
    ClientInerte client;
    BaseInerte base;
    ServiceWebInerte serviceWeb;
    TRegistre registres;
    std::unique_ptr<TFicheNetClient> module;
    void SetUp() override
    {
        qztest::applicationWidgets();
        // Done before the module is built, so that settings it reads or writes stay in the
        // temporary folder and not in those of the machine.
        platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        module = std::make_unique<TFicheNetClient>(session, client, base, serviceWeb, registres);
    }
    void TearDown() override
    {
        // The module goes first, while the settings folders still point at the temporary
        // directory.
        module.reset();
        platform::SettingsStore::setFolders("", "");
    }
    // Types `texte` into the in-place entry the click opens, then `touche`.
    static void saisir(QWidget* champ, const QString& texte, Qt::Key touche)
    {
        // Queued before the click, because the click returns only when the entry has ended; the
        // function runs while the entry is open. The captures are by value, and the field is
        // searched for at that moment since it does not exist earlier.
        QTimer::singleShot(0, [=] {
            auto* entree = champ->findChild<QLineEdit*>();
            ASSERT_TRUE(entree);
            entree->setText(texte);
            QTest::keyClick(entree, touche);
        });
        QTest::mouseClick(champ, Qt::LeftButton);
    }
};

} // namespace

// Blanks are removed only when the text is an address in figures. A part with a leading zero is
// read in base 8, so "010" becomes 1 × 8 + 0 = 8.
TEST(AdresseServeur, BlancsEtFormeMasquee)
{
    EXPECT_EQ(AdresseServeurSaisie("192. 168. 1. 10"), "192.168.1.10");
    EXPECT_EQ(AdresseServeurSaisie("010.0.0.1"), "8.0.0.1") << "the classic conversion's octal part";
    EXPECT_EQ(AdresseServeurSaisie("serveur.lycee"), "serveur.lycee");
    EXPECT_EQ(AdresseServeurSaisie("mon serveur"), "mon serveur") << "a host name as typed";
}

TEST_F(CadreConnexion, EtatBoutonEtJauge)
{
    // Captured by reference in the frame's function: a new text is picked up at the next
    // Actualiser, with no other call.
    std::string texteEtat = "Etat";
    // Declared before the frame, which is given its address, so that it is destroyed after it.
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TFicheParametresClient cadre(session, *module, [&] { return texteEtat; });
    cadre.SetOLSkinData(&skin);
    cadre.resize(800, 400);
    cadre.show();
    // The gauge shows only in the two states where a connection is being made, while the button
    // offers to disconnect from ServeurSelectionne onwards.
    struct Cas {
        TypeEtatClient etat;
        const char* cleBouton;
        bool jauge;
    } cas[] = {
        {SuspendreRechercheControleur, "EcrParametresServeurSeConnecter", false},
        {DeconnecteDuControleur, "EcrParametresServeurSeConnecter", false},
        {ServeurSelectionne, "EcrParametresServeurSeDeconnecter", true},
        {EnCoursDeConnexionAuServeur, "EcrParametresServeurSeDeconnecter", true},
        {ConnecteAuServeur, "EcrParametresServeurSeDeconnecter", false},
    };
    for (const Cas& c : cas) {
        session.SetEtatClient(c.etat);
        texteEtat = "Etat " + std::to_string(c.etat);
        EXPECT_NE(cadre.LabelTitre->text().toStdString(), texteEtat) << "refreshed only by Actualiser";
        cadre.Actualiser();
        EXPECT_EQ(cadre.LabelTitre->text().toStdString(), texteEtat);
        EXPECT_EQ(cadre.BtnConnecter->Caption(), TexteCleQ(c.cleBouton)) << int(c.etat);
        EXPECT_EQ(cadre.JaugeRecherche->isVisibleTo(&cadre), c.jauge) << int(c.etat);
        // The search panel in Nuance3 of the frame's set once connected,
        // of the caramel set before.
        const QImage image = qztest::capturer(cadre, "parametres-connexion-" + std::to_string(c.etat));
        // A point just inside the left edge of the panel, 12 pixels above its bottom, where the
        // plain background is expected.
        const QPoint panneau = cadre.PanelRecherche->pos() + QPoint(3, cadre.PanelRecherche->height() - 12);
        EXPECT_EQ(qztest::pixel(image, panneau.x(), panneau.y()),
                  (c.etat == ConnecteAuServeur ? skin.SkinJeuxCouleurs() : JeuCouleursCaramel()).Nuance3)
            << int(c.etat);
    }
    EXPECT_TRUE(cadre.RBConnexionAuServeur->Checked());
    EXPECT_TRUE(cadre.PanelSaisiePortTcpServeur->isEnabled());
    // The button starts again from 2 and clears the block; in state 2 the
    // state stays.
    session.SetEtatClient(DeconnecteDuControleur);
    // The result is dropped: reading it here keeps the change made by the line above out of the
    // check that follows the click.
    session.GetEtatClientChange();
    cadre.BtnConnecter->Click();
    EXPECT_EQ(session.EtatClient(), DeconnecteDuControleur);
    EXPECT_FALSE(session.GetEtatClientChange());
    session.SetEtatClient(EnCoursDeConnexionAuServeur);
    cadre.BtnConnecter->Click();
    // The click that disconnects ends in the same state as the one that connects: both go back to
    // DeconnecteDuControleur.
    EXPECT_EQ(session.EtatClient(), DeconnecteDuControleur);
    {   // The frame in Nuance1, its title band from Nuance6.
        const QImage image = qztest::capturer(cadre, "parametres-connexion");
        EXPECT_EQ(qztest::pixel(image, 2, 11), skin.SkinJeuxCouleurs().Nuance6);
        EXPECT_EQ(qztest::pixel(image, 700, 300), skin.SkinJeuxCouleurs().Nuance1);
    }
}

TEST_F(CadreConnexion, SaisieDeLAdresseEtDuPort)
{
    TFicheParametresClient cadre(session, *module, [] { return std::string(); });
    cadre.resize(800, 400);
    cadre.show();
    cadre.activateWindow();
    // The entries below are typed with the keyboard, so the window has to be active before the
    // first one opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cadre, qztest::DelaiGardeMs));
    cadre.Actualiser();
    const std::string avant = module->Parametres.AdresseIpServeur;
    // Return on an empty text leaves the entry open; it ends without a value.
    QTimer::singleShot(0, [&] {
        auto* entree = cadre.PanelSaisieAdresseIpServeur->findChild<QLineEdit*>();
        ASSERT_TRUE(entree);
        entree->setText("");
        QTest::keyClick(entree, Qt::Key_Return);
        // Return with an empty text must not close the entry, so Escape is needed next; without it
        // the click below would not return.
        EXPECT_TRUE(TSaisieEnPlace::EnCours());
        QTest::keyClick(entree, Qt::Key_Escape);
    });
    QTest::mouseClick(cadre.PanelSaisieAdresseIpServeur, Qt::LeftButton);
    EXPECT_EQ(module->Parametres.AdresseIpServeur, avant) << "an empty entry changes nothing";
    saisir(cadre.PanelSaisieAdresseIpServeur, "10. 0. 0. 7", Qt::Key_Escape);
    EXPECT_EQ(module->Parametres.AdresseIpServeur, avant) << "cancelled";
    saisir(cadre.PanelSaisieAdresseIpServeur, "10. 0. 0. 7", Qt::Key_Return);
    EXPECT_EQ(module->Parametres.AdresseIpServeur, "10.0.0.7");
    // The field shows the address as it was stored, without its blanks, and not as it was typed.
    EXPECT_EQ(cadre.PanelSaisieAdresseIpServeur->text(), "10.0.0.7");

    // Blanks are removed from the port too: "5 0 0 0 0" is stored as "50000".
    saisir(cadre.PanelSaisiePortTcpServeur, "5 0 0 0 0", Qt::Key_Return);
    EXPECT_EQ(module->Parametres.PortTcpServeur, "50000");
    EXPECT_TRUE(messages.Textes.empty());
    // Above 65535, the highest TCP port, so the value is refused and the 50000 entered before
    // stays.
    saisir(cadre.PanelSaisiePortTcpServeur, "70000", Qt::Key_Return);
    EXPECT_EQ(module->Parametres.PortTcpServeur, "50000") << "refused, with its message";
    EXPECT_EQ(messages.Textes.size(), 1u);
    // A refused port must still close its entry, otherwise EnCours would remain true.
    EXPECT_FALSE(TSaisieEnPlace::EnCours());
}
