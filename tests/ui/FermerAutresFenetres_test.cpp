// Closing the other windows of the program: which forms are cancelled and
// hidden, which are left alone, and how the windows that are no form go.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/service/InterfaceFenetree.h"

#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

struct Application {
    Application() { qztest::applicationWidgets(); }
};

// Member order counts: the application has to exist before principale, which is a widget, is
// built.
struct FermerAutres : ::testing::Test {
    Application application;
    TInterfaceFenetree service;
    QWidget principale;
    void SetUp() override { principale.show(); }
    // principale dies with the fixture, so the global pointer to it is cleared before the next
    // test can use it.
    void TearDown() override { DefinirFenetrePrincipale(nullptr); }
    // The object name matters here: the service treats some forms by name, as the first test shows
    // with FicheProfile and AttenteReponseServeur.
    static std::unique_ptr<QWidget> fiche(const char* nom, bool visible)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QString::fromLatin1(nom));
        w->setVisible(visible);
        return w;
    }
};

} // namespace

TEST_F(FermerAutres, FormsCancelledHiddenOrLeftAlone)
{
    auto profil = fiche("FicheProfile", true);
    auto attente = fiche("AttenteReponseServeur", false);
    auto cachee = fiche("Cachee", false);
    auto autre = fiche("Autre", true);
    EXPECT_TRUE(service.FermerAutresFenetres(&principale));
    EXPECT_FALSE(autre->isVisible());
    EXPECT_EQ(ModalResultFenetre(autre.get()), mrCancel);
    EXPECT_EQ(ModalResultFenetre(attente.get()), mrCancel) << "a hidden waiting form is cancelled as well";
    EXPECT_EQ(ModalResultFenetre(cachee.get()), 0) << "any other hidden form is left alone";
    EXPECT_TRUE(profil->isVisible());
    EXPECT_EQ(ModalResultFenetre(profil.get()), 0);
    EXPECT_TRUE(principale.isVisible());
    EXPECT_EQ(ModalResultFenetre(&principale), 0);

    // A form of this name is acted on even when hidden, so it is destroyed before the second call.
    // Autre and Cachee still exist, but both are hidden now and give the service nothing to close.
    attente.reset();
    EXPECT_FALSE(service.FermerAutresFenetres(&principale)) << "only the kept form and the profile form are open";
    EXPECT_TRUE(profil->isVisible());
}

TEST_F(FermerAutres, WithoutAWindowToKeepTheMainWindowStays)
{
    auto autre = fiche("Autre", true);
    // With a null argument, the window registered here is the one that is kept.
    DefinirFenetrePrincipale(&principale);
    EXPECT_TRUE(service.FermerAutresFenetres(nullptr));
    EXPECT_TRUE(principale.isVisible());
    EXPECT_FALSE(autre->isVisible());
}

TEST_F(FermerAutres, AModalDialogEndsWithCancel)
{
    QDialog dialogue;
    bool ferme = false;
    // exec blocks, so the call is queued first and runs inside the dialog's own loop.
    QTimer::singleShot(0, [&] { ferme = service.FermerAutresFenetres(&principale); });
    EXPECT_EQ(dialogue.exec(), mrCancel);
    EXPECT_TRUE(ferme);
}

TEST_F(FermerAutres, AMenuGetsEscapeAndClose)
{
    QMenu menu;
    menu.addAction("Un");
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_TRUE(service.FermerAutresFenetres(&principale));
    EXPECT_TRUE(menu.isVisible()) << "posted, not sent";
    // The menu closes only once the posted events are handled, so the loop pumps them until it is
    // hidden or the guard delay has passed; a menu that stays open fails the last check instead of
    // hanging.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (menu.isVisible() && std::chrono::steady_clock::now() < fin)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(menu.isVisible());
}
