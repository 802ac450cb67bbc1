// The windowed program started against a data server that accepts the
// connection and never answers, with its own limit of 60 seconds (the
// program's clock and timers are the test's, so the minute passes when the
// test says). While it waits, what needs the server's answer is not
// offered, or says that the connection is in progress; the waiting window
// shows all along, also after a message on something else; at the limit a
// message says in words that the server did not answer, as a failure, and
// the log keeps the detail. The screens: build/test/captures/connexion-muette-*.png.
#include "runtime/Journal.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TextesDessines.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/service/InterfaceFenetree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ConnexionMuetteRoute : qztest::ProgrammeLoopback {
    std::vector<std::string> journal;
    // The program's clock, moved by the test.
    TDateTime maintenant = Now();
    // The last check of a limit the program planned (a newer one replaces it).
    std::function<void()> verification;

    void TearDown() override
    {
        InstallerInterfaceUtilisateur(nullptr);
        DefinirSortieJournal({});
        qztest::ProgrammeLoopback::TearDown();
    }

    // The screen as the user sees it: the main window, the waiting window
    // when it shows, a message over them.
    static void capturerEcran(QWidget& fenetre, const std::vector<QWidget*>& dessus, const std::string& nom)
    {
        QImage ecran = fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&ecran);
            for (QWidget* w : dessus)
                if (w && w->isVisible())
                    p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre.mapToGlobal(QPoint()), w->grab());
        }
        const auto dossier = qztest::binaryDir() / "captures";
        std::filesystem::create_directories(dossier);
        ecran.save(QString::fromStdString((dossier / (nom + ".png")).string()));
    }

    // What a window writes, its lines joined as one text.
    static QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

    static QWidget* messageOuvert()
    {
        QWidget* m = QApplication::activeModalWidget();
        return m && m->isVisible() ? m : nullptr;
    }
};

} // namespace

TEST_F(ConnexionMuetteRoute, LesActionsAttendentLaReponseEtLaFinDuDelaiEstDiteEnMots)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    serveur->setMuteAt(loopback::MuteStep::Accepted);
    construire({"quarzel-svcw"});
    demarrer();
    DefinirSortieJournal([this](NiveauJournal, const std::string& t) { journal.push_back(t); });
    TFicheNetClient* net = application->NetClient();
    ASSERT_TRUE(net);
    net->Maintenant = [this] { return maintenant; };
    net->PlanifierAttente = [this](int, std::function<void()> action) { verification = std::move(action); };
    // Messages are the program's dialogs, as the user sees them.
    InstallerInterfaceFenetree();
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    QWidget* attente = fenetre->FichePatience();
    ASSERT_TRUE(attente);
    TSessionClient& session = application->Session();

    // Connected; the server said nothing since.
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        return session.EtatClient() == ConnecteAuServeur &&
               net->EtapeAttendue() == "identifiant de connexion (0x110002)" && attente->isVisible();
    })) << int(session.EtatClient()) << " " << net->EtapeAttendue();
    ASSERT_TRUE(verification);
    // Nothing the server has not sent can be chosen: no planning to open,
    // no user to unlock the window with; the title says what goes on.
    EXPECT_TRUE(net->CommunicationActive());
    EXPECT_FALSE(fenetre->BtnOuvrirPlanning->isEnabled());
    EXPECT_FALSE(fenetre->CmdOuvrirPlanning->isEnabled());
    EXPECT_FALSE(fenetre->BoutonVerrou->isEnabled());
    EXPECT_NE(fenetre->LabelTitre->text().indexOf(TexteCleQ("EcrClientNouveauRechercheServeur")), -1)
        << fenetre->LabelTitre->text().toStdString();
    capturerEcran(*fenetre, {attente}, "connexion-muette-attente");

    // The users' tab asks for the rights the server has not sent: a message
    // says that the connection is in progress; the waiting window steps
    // aside for it, and comes back once it is read.
    QTimer::singleShot(0, fenetre, [fenetre] { fenetre->AfficherOnglet("UTLS", "", false, false); });
    bool messageVu = false, attenteSousLeMessage = true, ditEnCours = false;
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        QWidget* m = messageOuvert();
        if (!m)
            return false;
        messageVu = true;
        attenteSousLeMessage = attente->isVisible();
        ditEnCours = texte(*m).contains(TexteCleQ("EcrClientNouveauConnexionEnCours"));
        capturerEcran(*fenetre, {attente, m}, "connexion-muette-onglet-refuse");
        m->close();
        return true;
    }));
    EXPECT_TRUE(messageVu);
    EXPECT_FALSE(attenteSousLeMessage);
    EXPECT_TRUE(ditEnCours);
    EXPECT_NE(fenetre->OngletCourant(), "UTLS");
    ASSERT_TRUE(qztest::attendreProgramme([&] { return !messageOuvert() && attente->isVisible(); }))
        << "the waiting window did not come back after the message";
    EXPECT_EQ(session.EtatClient(), ConnecteAuServeur);

    // The minute passes: the program gives the connection up, and says so.
    maintenant += 60000.0 / 86400000.0;
    bool attenteJusquAuMessage = true, echec = false, enMots = false, attenteSousLEchec = true;
    QString textes;
    QTimer::singleShot(0, fenetre, [this] { verification(); });
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        QWidget* m = messageOuvert();
        if (!m) {
            attenteJusquAuMessage = attenteJusquAuMessage && attente->isVisible();
            return false;
        }
        textes = texte(*m);
        const QString adresse = QString("127.0.0.1:%1").arg(serveur->port());
        enMots = textes.contains(adresse) && textes.contains("60 secondes") &&
                 textes.contains(TexteCleQ("EcrNetClientServeurSansReponseTitre")) && !textes.contains(" ms");
        // A failure, not a piece of information.
        echec = !dynamic_cast<TOLCustomInformation*>(m) && !textes.contains("Information");
        attenteSousLEchec = attente->isVisible();
        capturerEcran(*fenetre, {attente, m}, "connexion-muette-sans-reponse");
        m->close();
        return true;
    })) << int(session.EtatClient());
    EXPECT_TRUE(attenteJusquAuMessage) << "the waiting window went before the message";
    EXPECT_TRUE(enMots) << textes.toStdString();
    EXPECT_TRUE(echec) << textes.toStdString();
    EXPECT_FALSE(attenteSousLEchec);
    // The log keeps the detail.
    EXPECT_NE(std::find_if(journal.begin(), journal.end(),
                           [](const std::string& l) {
                               return l.starts_with("Sans r\xE9ponse du serveur de donn\xE9" "es depuis 60000 ms "
                                                    "(limite 60000 ms) : identifiant de connexion (0x110002)");
                           }),
              journal.end());
    // The program rests, disconnected; the waiting window stays gone.
    ASSERT_TRUE(qztest::attendreProgramme([&] { return session.EtatClient() == RechercheControleurSuspendue; }))
        << int(session.EtatClient());
    EXPECT_FALSE(attente->isVisible());
    EXPECT_FALSE(net->CommunicationActive());
}
