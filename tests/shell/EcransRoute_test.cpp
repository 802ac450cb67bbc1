// The windowed program's screens as a user sees them once the supervisor
// has logged in to the loopback data server's demo planning: the address
// shown for the service is one where it answers, the main menu opens on its
// commands, the service dialogs give the planning by its name on lines of
// their own, the planning published is listed in service, and the
// administration screens show. A screenshot of each
// (build/test/captures/ecran-*.png).
#include "messaging/AdministrationUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "platform/Systemd.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/SautsDeLigne.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool attendre(const std::function<bool()>& condition, int ms = qztest::DelaiGardeMs)
{
    return qztest::attendreProgramme(condition, ms);
}

// A port nothing listens on: the usual one when it is free.
int portLibre()
{
    QTcpServer essai;
    if (essai.listen(QHostAddress::LocalHost, 8080) || essai.listen(QHostAddress::LocalHost, 0))
        return essai.serverPort();
    return 0;
}

struct EcransRoute : qztest::ProgrammeLoopback {
    qztest::TempDir systemd;
    int port = 0;

    void SetUp() override
    {
        preparer(platform::ApplicationKind::Windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The web service on a port of its own, as a user's settings give it.
        port = portLibre();
        ASSERT_NE(port, 0);
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                        "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", "PortIp",
                                                        port));
        // systemd asked through a stand-in that answers and changes nothing.
        fs::create_directories(systemd.path() / "units");
        const fs::path systemctl = systemd.path() / "systemctl";
        std::ofstream(systemctl) << "#!/bin/sh\n"
                                    "if [ \"$1\" = show ]; then\n"
                                    "  echo LoadState=not-found; echo ActiveState=inactive; echo SubState=dead\n"
                                    "fi\n"
                                    "exit 0\n";
        fs::permissions(systemctl, fs::perms::owner_all);
        platform::setSystemdPaths({(systemd.path() / "units").string(), (systemd.path() / "credentials").string(),
                                   systemctl.string()});
        TServiceControlManager::Reinitialiser();
        construire({"quarzel-svcw"});
        demarrer();
    }
    void TearDown() override
    {
        qztest::ProgrammeLoopback::TearDown();
        platform::setSystemdPaths({});
        TServiceControlManager::Reinitialiser();
    }
};

} // namespace

TEST_F(EcransRoute, ServicePublieMenuDialoguesEtEcransDAdministration)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    TFicheSvcWPrincipal* module = &dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb())->Module();
    ASSERT_TRUE(attendre([&] { return module->ServeurActif(); }));

    // 1. The published service: the address shown is the listening one,
    // and the service answers there.
    ASSERT_EQ(fenetre->AffichageCourant(), "PUB_WEB_COMMUNIC");
    auto* parametres = dynamic_cast<TFicheSvcWParametresCommunication*>(fenetre->FrameCourante());
    ASSERT_TRUE(parametres);
    EXPECT_EQ(parametres->edPortIp->text(), QString::number(port));
    const QString adresse = parametres->EditUrlDocumentWsdl->text();
    EXPECT_EQ(adresse.toStdString(), "http://127.0.0.1:" + std::to_string(port));
    {
        const QUrl url(adresse);
        QTcpSocket essai;
        essai.connectToHost(url.host(), static_cast<quint16>(url.port()));
        EXPECT_TRUE(essai.waitForConnected(qztest::DelaiGardeMs)) << adresse.toStdString();
    }
    qztest::capturer(*fenetre, "ecran-service-publie");

    // 2. The main menu open on its first drop-down, a command current.
    {
        TOLMainMenu& barre = *fenetre->MenuClient;
        QAction* fichier = barre.actions()[0];
        auto* menu = qobject_cast<TOLMenuDessine*>(fichier->menu());
        ASSERT_TRUE(menu);
        const QPoint sous = barre.actionGeometry(fichier).bottomLeft() + QPoint(0, 1);
        barre.setActiveAction(fichier);
        ASSERT_TRUE(attendre([&] { return menu->isVisible(); }, qztest::DelaiGardeMs));
        QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_NE(menu->activeAction(), nullptr);
        // The window with the drop-down drawn over it where it opened.
        QImage image = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&image);
            p.setClipRegion(menu->mask().isEmpty() ? QRegion(menu->rect()).translated(sous)
                                                   : menu->mask().translated(sous));
            p.drawPixmap(sous, menu->grab());
        }
        const auto dossier = qztest::binaryDir() / "captures";
        fs::create_directories(dossier);
        image.save(QString::fromStdString((dossier / "ecran-menu-ouvert.png").string()));
        menu->close();
        barre.setActiveAction(nullptr);
    }

    // 3. The planning's service dialogs: the planning by its name, the
    // dictionary's line breaks as line feeds.
    {
        qztest::MessagesRetenus messages;
        fenetre->CmdEnregistrerServiceNT->trigger();
        fenetre->CmdDesenregistrerServiceNT->trigger();
        ASSERT_EQ(messages.Textes.size(), 2u);
        EXPECT_NE(messages.Textes[0].find('\n'), std::string::npos) << messages.Textes[0];
        for (const std::string& t : messages.Textes)
            EXPECT_EQ(t.find(MarqueSautDeLigne), std::string::npos) << t;
        // The unit of this program's service starts it on the planning by
        // its name.
        const TServiceNTOstral& service = *application->ServiceNT();
        EXPECT_EQ(service.ParametresService, " \"DEMO\"");
        EXPECT_NE(service.LibelleService.find(" DEMO"), std::string::npos) << service.LibelleService;
        const std::string unite = TServiceControlManager::TexteUnite(service, "/opt/q/quarzel-svcw");
        EXPECT_NE(unite.find("\"DEMO\" -svc"), std::string::npos) << unite;
        EXPECT_EQ(unite.find("\"1\""), std::string::npos) << unite;
    }

    // 4. The planning published is in service, as the data server says.
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
    auto* enService = dynamic_cast<TFrameListeSimpleProfilsServeur*>(fenetre->FrameCourante());
    ASSERT_TRUE(enService);
    EXPECT_TRUE(attendre(
        [&] {
            enService->Actualiser();
            for (const auto& p : enService->TablePlanningsEnService)
                if (NomProfilServeur(static_cast<std::uint32_t>(p.NumeroProfil)) == "DEMO")
                    return true;
            return false;
        },
        qztest::DelaiGardeMs));
    qztest::capturer(*fenetre, "ecran-plannings-en-service");

    // 5. The administration screens.
    const struct {
        const char *onglet, *affichage, *capture;
    } ecrans[] = {{"PLANGS", "LISTE", "ecran-liste-plannings"},
                  {"UTLS", "LST_UTIL", "ecran-utilisateurs"},
                  {"UTLS", "LST_PRF_UTIL", "ecran-profils-utilisateurs"},
                  {"UTLS", "AFF_UTL", "ecran-affectations"}};
    for (const auto& e : ecrans) {
        ASSERT_TRUE(fenetre->AfficherOnglet(e.onglet, e.affichage, false, false)) << e.affichage;
        EXPECT_EQ(fenetre->AffichageCourant(), e.affichage);
        // The profiles with the first group's rights shown.
        if (auto* profils = dynamic_cast<TFicheProfilsUtilisateurs*>(fenetre->FrameCourante())) {
            TRynStringList* l = profils->ListeProfilsUtilisateurs->Liste;
            QRect r;
            l->RectangleCellule(0, l->FixedRows(), r);
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
            EXPECT_FALSE(profils->PanelDetailsAutorisations->isHidden());
            // Each pane right under its title band as laid out, the rights
            // level with the profiles: no empty band under a title.
            QCoreApplication::processEvents();
            const QWidget* droite = profils->PanelDetailsAutorisations;
            const QWidget* gauche = profils->ListeProfilsUtilisateurs;
            EXPECT_EQ(droite->y(), profils->PanelTitreAutorisations->geometry().bottom() + 1 + 5);
            EXPECT_EQ(gauche->y(), profils->TitreListeProfils->geometry().bottom() + 1 + 5);
            EXPECT_EQ(droite->mapTo(profils, QPoint()).y(), gauche->mapTo(profils, QPoint()).y());
        }
        // The assignments of the planning published.
        if (auto* affectations = dynamic_cast<TFicheListesAffectationUtilisateurs*>(fenetre->FrameCourante()))
            QTest::mouseClick(affectations->ListeProfilsServeur->Liste->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QCoreApplication::processEvents();
        qztest::capturer(*fenetre, e.capture);
    }
}
