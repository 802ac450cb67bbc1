/*
 * Drives the login form through simulated keys and clicks and checks what it leaves in the client
 * session. The form takes the planning number and the activation of the main window through
 * callbacks, which the tests replace with lambdas, and passes its result on through the session's
 * state and login fields. One test follows validation, first without a planning and then with one;
 * the other follows cancelling, the planning's label, the drawing and the button captions. Server
 * profiles live in a base shared beyond the fixture, so it is emptied after each test.
 */
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include "ui/controles/OLbsSkinCtrls.h"
#include <QTest>

namespace {

// Accepts a login and drops it, so the session can go through its sending step without a
// connection.
struct Emetteur : IEmetteurLogin {
    void Loguer(const std::string&, const std::string&) override {}
};

struct FormeIdentification : ::testing::Test {
    void SetUp() override { qztest::applicationWidgets(); }
    void TearDown() override { BaseUtilisateurs().Vider(); }
    TSessionClient session;
};

} // namespace

TEST_F(FormeIdentification, ValiderMetEnMajusculesEtNEnvoieQuAvecUnPlanning)
{
    TEcranLicence licence(session, nullptr);
    std::int32_t planning = 0;
    // Captured by reference: changing planning from 0 to 3 later reaches the same open form.
    licence.NumeroPlanning = [&] { return planning; };
    // Starts true so that the false expected after show can only come from the callback.
    bool fenetreActive = true;
    licence.ActiverFenetrePrincipale = [&](bool active) { fenetreActive = active; };
    licence.show();
    licence.activateWindow();
    // A widget has the keyboard focus only in an active window, so the hasFocus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&licence, qztest::DelaiGardeMs));
    EXPECT_FALSE(fenetreActive) << "the main window waits behind the form";
    EXPECT_EQ(licence.contentsRect().size(), QSize(206, 208)) << "the client area";
    session.SetEtatClient(EnCoursDeSaisieDuLogin);
    Emetteur emetteur;
    session.EnvoyerLogin(emetteur);

    QTest::keyClicks(licence.EditLogin, "abcd");
    QTest::keyClick(licence.EditLogin, Qt::Key_Return);
    EXPECT_TRUE(licence.EditMotDePasse->hasFocus()) << "Return goes on to the password";
    EXPECT_EQ(licence.EditLogin->text(), "ABC") << "3 characters, upper-cased on leaving";
    QTest::keyClicks(licence.EditMotDePasse, "secret");

    // No planning open: the fields are upper-cased and nothing else happens.
    QTest::mouseClick(licence.BtnValider, Qt::LeftButton);
    EXPECT_EQ(licence.EditMotDePasse->text(), "SECRET");
    EXPECT_EQ(session.EtatClient(), EnCoursDeSaisieDuLogin);
    EXPECT_TRUE(licence.BtnValider->isEnabled());
    EXPECT_FALSE(session.LoginEnvoye()) << "the new login will be sent";

    // With a planning the login goes to the session and state 25.
    planning = 3;
    // Set beforehand so that the check below shows validation clearing it.
    session.BaseRecue = true;
    QTest::mouseClick(licence.BtnValider, Qt::LeftButton);
    EXPECT_EQ(session.EtatClient(), LoginSaisi);
    EXPECT_EQ(session.NumeroPlanningCourant, 3);
    EXPECT_EQ(session.CodeUtilisateur, "ABC");
    EXPECT_EQ(session.MotDePasse, "SECRET");
    EXPECT_EQ(session.CodeUtilisateurCourant, "ABC");
    EXPECT_EQ(CodeUtilisateurCourant(), "ABC");
    EXPECT_EQ(licence.CodeSaisi, "ABC");
    EXPECT_FALSE(session.BaseRecue);
    EXPECT_FALSE(licence.BtnValider->isEnabled());

    licence.hide();
    EXPECT_TRUE(fenetreActive);
}

TEST_F(FormeIdentification, AnnulerRevientAZeroEtLibelleDuPlanning)
{
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
    TEcranLicence licence(session, nullptr);
    licence.SetOLSkinData(&skin);
    licence.NumeroPlanning = [] { return 7; };
    session.SetEtatClient(EnCoursDeSaisieDuLogin);
    licence.show();
    // No loaded server profile of that number.
    EXPECT_EQ(licence.LabelNomPlanning->text(), "??? - ");
    EXPECT_EQ(TexteNomPlanning(7, "UFR"), "??? - UFR");
    TypeProfilServeur profil;
    profil.DefinirNumero(7);
    profil.DefinirNom("UFR Sciences");
    ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(profil));
    EXPECT_EQ(TexteNomPlanning(7, "srv"), "UFR Sciences - srv");
    {   // A rounded form framed in Nuance6, the planning's band in Nuance3.
        const QImage image = qztest::capturer(licence, "identification");
        const TJeuxCouleurs& jeu = skin.SkinJeuxCouleurs();
        // Both frame pixels are taken at the middle of an edge, away from the rounded corners.
        EXPECT_EQ(qztest::pixel(image, 0, image.height() / 2), jeu.Nuance6);
        EXPECT_EQ(qztest::pixel(image, image.width() / 2, image.height() - 1), jeu.Nuance6);
        // The capture covers the whole form, so the panel's point is converted to the form's
        // coordinates.
        const QPoint bande = licence.PanelFondInfoPlanning->mapTo(&licence, QPoint(1, 20));
        EXPECT_EQ(qztest::pixel(image, bande.x(), bande.y()), jeu.Nuance3);
        EXPECT_EQ(qztest::pixel(image, licence.contentsRect().x() + 10, licence.contentsRect().y() + 110), jeu.Nuance1)
            << "the form";
    }

    QTest::keyClick(licence.EditLogin, Qt::Key_Escape);
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
    // Puts the state back, otherwise the button's check would pass on what Escape left.
    session.SetEtatClient(EnCoursDeSaisieDuLogin);
    QTest::mouseClick(licence.BtnAnnuler, Qt::LeftButton);
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);

    licence.SetCaptionBtnAnnuler(1);
    EXPECT_EQ(licence.BtnAnnuler->Caption(), TexteCleQ("EcrLicencesChangerDePlanning"));
    licence.SetCaptionBtnAnnuler(2);
    EXPECT_EQ(licence.BtnAnnuler->Caption(), TexteCleQ("EcrLicencesChangerDePlanning"));
    licence.SetCaptionBtnAnnuler(0);
    EXPECT_EQ(licence.BtnAnnuler->Caption(), TexteCleQ("SupConstAnnuler1"));
}
