// The windowed program started while nothing listens at the data server's
// address: the connection's waiting window shows, then the failure's
// message; the waiting window closes as the message shows, rather than
// going on saying that the connection is in progress under it, and the
// window behind the message already says that it is disconnected.
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLGaugeInfinie.h"
#include "ui/service/InterfaceFenetree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <filesystem>

namespace {

struct AttenteConnexionRoute : qztest::ProgrammeLoopback {};

} // namespace

TEST_F(AttenteConnexionRoute, LaFenetreDAttenteSeFermeQuandLEchecSAffiche)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The data server's address as the settings give it, nothing there.
    serveur->close();
    construire({"quarzel-svcw"});
    demarrer();
    // Messages are the program's dialogs, as the user sees them.
    InstallerInterfaceFenetree();
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    QWidget* attente = fenetre->FichePatience();
    ASSERT_TRUE(attente);

    bool attenteMontree = false, message = false, attenteSousLeMessage = false, titreEnCours = true,
         jaugeEnCours = true;
    const bool vu = qztest::attendreProgramme(
        [&] {
            attenteMontree = attenteMontree || attente->isVisible();
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible())
                return false;
            message = true;
            attenteSousLeMessage = attente->isVisible();
            // What the window says behind the message: its title, and the
            // connection's screen with its moving bar.
            titreEnCours = fenetre->LabelTitre->text().contains(TexteCleQ("EcrClientNouveauRechercheServeur"));
            auto* parametres = dynamic_cast<TFicheParametresClient*>(fenetre->FrameCourante());
            jaugeEnCours = !parametres || parametres->JaugeRecherche->isVisible();
            // The screen as the user sees it: the window, the waiting
            // window when it shows, the message over them.
            QImage ecran = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
            {
                QPainter p(&ecran);
                for (QWidget* w : {attente, m})
                    if (w->isVisible())
                        p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre->mapToGlobal(QPoint()), w->grab());
            }
            const auto dossier = qztest::binaryDir() / "captures";
            std::filesystem::create_directories(dossier);
            ecran.save(QString::fromStdString((dossier / "attente-echec-connexion.png").string()));
            m->close();
            return true;
        },
        120000);
    InstallerInterfaceUtilisateur(nullptr);
    ASSERT_TRUE(vu && message) << "no message of the failure";
    EXPECT_TRUE(attenteMontree) << "the waiting window never showed";
    EXPECT_FALSE(attenteSousLeMessage) << "the waiting window stays up under the failure's message";
    EXPECT_FALSE(titreEnCours) << "the title still says that the connection is in progress";
    EXPECT_FALSE(jaugeEnCours) << "the connection's screen still says that the connection is in progress";
}
