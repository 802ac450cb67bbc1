// The main window's plannings tab and its command that opens a planning,
// over the server profiles the loopback data server sends: the displays
// "ACCES" and "LISTE" show their frames, the picker opens next to the
// window and a planning in service chosen in it is connected to.
#include "platform/MessageLoop.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"
#include "shell/fenetres/OLSelec.h"
#include "shell/SessionClient.h"
#include "tests/shell/AdministrationLoopback.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QTest>
#include <QTimer>

namespace {

class ChoixPlanning : public qztest::AdministrationLoopback {
protected:
    void SetUp() override
    {
        AdministrationLoopback::SetUp();
        platform::MessageLoop::resetQuit();
        ASSERT_NO_FATAL_FAILURE(demarrer("group number=1 name=Administration type=0\n"
                                         "user number=1 code=SPR password= admin=1\n"
                                         "user number=2 code=ABC password=SECRET admin=1\n"
                                         "profile number=1 name=Alpha port=49300\n"
                                         "profile number=2 name=Beta port=49301\n"
                                         "profile number=3 name=Gamma port=49302\n"
                                         "assignment number=1 profile=1 group=1 user=2\n",
                                         "ABC", "SECRET"));
        ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(3));
        BaseUtilisateurs().ProfilsServeurs.Courant()->Octets[373] = 1; // Gamma is in service
        TEcranClientNouveau::TLiens liens;
        liens.Session = &session;
        fenetre = std::make_unique<TEcranClientNouveau>(liens);
        fenetre->SetUtilisateurConnecte("ABC");
    }
    void TearDown() override
    {
        fenetre.reset();
        platform::MessageLoop::resetQuit();
        AdministrationLoopback::TearDown();
    }

    TSessionClient session;
    std::unique_ptr<TEcranClientNouveau> fenetre;
};

TEST_F(ChoixPlanning, ThePlanningsTabShowsBothFrames)
{
    // The plannings tab shows once the program is connected and the data
    // server has sent its host record.
    session.SetEtatClient(ConnexionServeurPrete);
    fenetre->AjusterOnglets();
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", true, true));
    auto* acces = dynamic_cast<TFrameListeSimpleProfilsServeur*>(fenetre->FrameCourante());
    ASSERT_NE(nullptr, acces);
    EXPECT_EQ(1u, acces->TablePlanningsEnService.size());
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "LISTE", true, true));
    auto* liste = dynamic_cast<TFrameListeProfilsServeur*>(fenetre->FrameCourante());
    ASSERT_NE(nullptr, liste);
    EXPECT_EQ(2u, liste->UtilisateurFrame) << "the rights are ABC's";
    EXPECT_EQ(3 + 3, liste->ListeProfils->Liste->RowCount());
    fenetre->show();
    const QImage image = qztest::capturer(*fenetre, "fenetre-liste-plannings");
    // The grey disc of the stopped planning Alpha in the state column.
    QRect r;
    liste->ListeProfils->Liste->RectangleCellule(0, 3, r);
    const QPoint disque = liste->ListeProfils->Liste->viewport()->mapTo(fenetre.get(), QPoint(r.left() + 6, r.top() + 8));
    EXPECT_EQ(0xA0A0A0u, qztest::pixel(image, disque.x(), disque.y()));
}

TEST_F(ChoixPlanning, OpeningAPlanningUsesThePickerAndConnects)
{
    QRect placeDialogue;
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<TOLSelec*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, s);
        placeDialogue = s->geometry();
        QTest::keyClicks(s->ListeChoix->Liste, "ga");
        s->BoutonValider->Click();
    });
    fenetre->BtnOuvrirPlanningClick();
    EXPECT_EQ(ServeurSelectionne, session.EtatClient()) << "Gamma is in service";
    const QRect cadre = fenetre->frameGeometry();
    EXPECT_TRUE(placeDialogue.left() > cadre.left() || placeDialogue.top() > cadre.top())
        << "opened next to the window, not over its corner";
}

TEST_F(ChoixPlanning, APlanningNotInServiceIsNotConnected)
{
    const TypeEtatClient avant = session.EtatClient();
    fenetre->ChoisirPlanning(2);
    EXPECT_EQ(avant, session.EtatClient());
    fenetre->ChoisirPlanning(3);
    EXPECT_EQ(ServeurSelectionne, session.EtatClient());
}

} // namespace
