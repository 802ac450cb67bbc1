// The windowed program against the loopback data server, with a window of
// its own open: whatever window a click opened (a message, a confirmation,
// an alert, the about box, a menu, the unlock dialog), a call of the web
// service, read or write, is answered while it shows, as when none does.
// The screens: build/test/captures/fenetre-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace fenetre_ouverte {

// How long a call may wait under an open window, and the user for the
// window's own acts: a deadline of the row, well inside the hang guard, so
// that a row whose window holds the service fails in seconds.
constexpr int DelaiLigneMs = 20000;

struct FenetreOuverte : qztest::ProgrammeLoopback {
    TEcranClientNouveau* fenetre = nullptr;
    TEcranLicence* licence = nullptr;
    TFicheNetClient* net = nullptr;
    TModuleServiceWeb* serviceWeb = nullptr;
    // Each modal window as it shows (not the waiting windows), and what the
    // test does with it (default: closes it).
    std::vector<QPointer<QWidget>> vues;
    std::function<void(QWidget&)> surModale;
    QTimer guetteur;
    // The program's clock, and the last check of a step's limit it planned.
    TDateTime maintenant = Now();
    std::function<void()> verification;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        if (!demarrerFenetre())
            return;
        fenetre = application->EcranClient();
        licence = application->EcranLicence();
        net = application->NetClient();
        serviceWeb = dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb());
        ASSERT_TRUE(fenetre && licence && net && serviceWeb);
        InstallerInterfaceFenetree();
        QObject::connect(&guetteur, &QTimer::timeout, [this] { guetter(); });
        guetteur.start(5);
    }

    void TearDown() override
    {
        guetteur.stop();
        InstallerInterfaceUtilisateur(nullptr);
        qztest::ProgrammeLoopback::TearDown();
    }

    static QWidget* modale()
    {
        QWidget* m = QApplication::activeModalWidget();
        return m && m->isVisible() ? m : nullptr;
    }

    bool attente(const QWidget* w) const { return w == fenetre->FichePatience() || w == PatienceGlobale; }

    void guetter()
    {
        QWidget* m = modale();
        if (!m || attente(m) || std::find(vues.begin(), vues.end(), m) != vues.end())
            return;
        vues.emplace_back(m);
        if (surModale)
            surModale(*m);
        else
            m->close();
    }

    TypeEtatClient etat() { return application->Session().EtatClient(); }

    // The tab of that name in the main window's tab bar.
    TGraphicTab* onglet(const char* nom) const
    {
        TObjetAffichage* objet = fenetre->ControleOnglets->Collection()->ObjetParNom(nom);
        return objet ? fenetre->ControleOnglets->OngletDe(objet) : nullptr;
    }

    // The limits of the connection's steps wait for the test.
    void horlogeDuTest()
    {
        net->Maintenant = [this] { return maintenant; };
        net->PlanifierAttente = [this](int, std::function<void()> action) { verification = std::move(action); };
    }

    // The screen as the user sees it: the main window, what shows over it.
    // `legende`, when given, is written in a band under the screen (what a
    // capture cannot show: a call's answer).
    void capturerEcran(const std::string& nom, const std::string& legende = {})
    {
        QImage ecran = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!legende.empty()) {
            QImage avecBande(ecran.width(), ecran.height() + 24, QImage::Format_RGB32);
            avecBande.fill(Qt::white);
            QPainter p(&avecBande);
            p.drawImage(0, 0, ecran);
            p.setPen(Qt::black);
            p.drawText(QRect(6, ecran.height(), ecran.width() - 12, 24), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(legende));
            p.end();
            ecran = avecBande;
        }
        {
            QPainter p(&ecran);
            std::vector<QWidget*> dessus;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != fenetre && w->windowType() != Qt::ToolTip)
                    dessus.push_back(w);
            // The form, then the windows over it, the modal ones last.
            std::stable_sort(dessus.begin(), dessus.end(), [this](QWidget* a, QWidget* b) {
                const auto rang = [this](QWidget* w) { return w == licence ? 0 : w->isModal() ? 2 : 1; };
                return rang(a) < rang(b);
            });
            for (QWidget* w : dessus)
                p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre->mapToGlobal(QPoint()), w->grab());
        }
        const auto dossier = qztest::binaryDir() / "captures";
        std::filesystem::create_directories(dossier);
        ecran.save(QString::fromStdString((dossier / ("fenetre-" + nom + ".png")).string()));
    }
};

// A window of the program, as a click opens it.
enum class Genre {
    MessageOnglet,  // "Accès impossible" (or "connexion en cours"), the users' tab clicked as LEC
    MessageMenu,    // the state of the planning's service unit, a menu command's message
    Confirmation,   // a handler's question
    Alerte,         // a handler's alert
    APropos,        // "? › À propos"
    Menu,           // a tab's menu
    Deverrouillage, // the unlock dialog, a tab clicked behind the lock
    Aucune,         // none
};

const char* nomGenre(Genre g)
{
    switch (g) {
    case Genre::MessageOnglet: return "MessageOnglet";
    case Genre::MessageMenu: return "MessageMenu";
    case Genre::Confirmation: return "Confirmation";
    case Genre::Alerte: return "Alerte";
    case Genre::APropos: return "APropos";
    case Genre::Menu: return "Menu";
    case Genre::Deverrouillage: return "Deverrouillage";
    case Genre::Aucune: return "NoWindow";
    }
    return "?";
}

// Opens the window of that kind as its click does, from a handler of the
// main loop; a menu is returned (it has no loop of its own), a modal
// window is met by the watcher while the handler waits in it.
QPointer<QMenu> ouvrir(FenetreOuverte& t, Genre g)
{
    QPointer<QMenu> menu;
    switch (g) {
    case Genre::MessageOnglet: {
        TGraphicTab* utilisateurs = t.onglet("UTLS");
        EXPECT_TRUE(utilisateurs && utilisateurs->isVisible());
        if (utilisateurs)
            QTest::mouseClick(utilisateurs, Qt::LeftButton, {}, QPoint(8, utilisateurs->height() / 2));
        break;
    }
    case Genre::MessageMenu:
        (*TMenuUtilitaires::OnClick(t.fenetre->CmdDesenregistrerServiceNT))();
        break;
    case Genre::Confirmation:
        AfficherMessage(true, "Supprimer ?", "", GMConfirmation, MDBYes | MDBNo);
        break;
    case Genre::Alerte:
        AfficherMessage(true, "Impossible.", "Alerte", GMAlerte, MDBOk);
        break;
    case Genre::APropos:
        (*TMenuUtilitaires::OnClick(t.fenetre->CmdAPropos))();
        break;
    case Genre::Menu: {
        TGraphicTab* tab = t.onglet(t.etat() == EnEdition ? "PRM_PUB" : "UTLS");
        EXPECT_TRUE(tab && tab->isVisible());
        if (tab && tab->OuvrirMenu(QPoint(tab->width() / 2, tab->height() / 2)) && MinuterieOnglet())
            menu = MinuterieOnglet()->Menu.data();
        EXPECT_TRUE(menu && QTest::qWaitForWindowExposed(menu, qztest::DelaiGardeMs)) << "no menu";
        break;
    }
    case Genre::Deverrouillage: {
        if (t.etat() == EnEdition)
            t.fenetre->SetVerrouille(true);
        TGraphicTab* plannings = t.onglet(t.etat() == EnEdition ? "PLANGS" : "UTLS");
        EXPECT_TRUE(plannings && plannings->isVisible());
        if (plannings)
            QTest::mouseClick(plannings, Qt::LeftButton, {}, QPoint(8, plannings->height() / 2));
        break;
    }
    case Genre::Aucune:
        break;
    }
    return menu;
}

// ---- 1. The web service under an open window ----

enum class Appel { Lecture, Ecriture };

struct CasService {
    Genre genre;
    const char* utilisateur; // who clicks ("lec": LEC, without the administration right)
    Appel appel;
};

void PrintTo(const CasService& c, std::ostream* os)
{
    *os << nomGenre(c.genre) << (c.appel == Appel::Lecture ? "Read" : "Write");
}

struct ServiceSousFenetreRoute : FenetreOuverte, ::testing::WithParamInterface<CasService> {
    // The call, sent once the window shows; its answer, and whether the
    // window was still open then.
    std::unique_ptr<qztest::RawHttpClient> http;
    QElapsedTimer chrono;
    bool envoye = false, repondu = false, ouverteALaReponse = false;
    qint64 delaiReponse = -1;
    QTimer suivi;
    // What the window said, and whether it was the unlock dialog.
    QString texteFenetre;
    bool deverrouillage = false;

    // Sends the call and, from the loop the window runs, follows it: once
    // answered, or at the row's deadline, the window is closed.
    void appelerSous(QWidget& w, const CasService& c)
    {
        const std::string autorisation =
            ConstruireIdentifiantsHttp(c.utilisateur == std::string("lec") ? "LEC" : "SPR",
                                       c.utilisateur == std::string("lec") ? "LECTURE" : "");
        const std::string requete =
            c.appel == Appel::Lecture
                ? soapbrut::postSoap("PortAdmin", "Version", {}, autorisation)
                : soapbrut::postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Chant</ALibelle><ACode>CHANT</ACode>",
                                     autorisation);
        texteFenetre = qztest::TextesDessines(w).Textes().join(" ");
        deverrouillage = dynamic_cast<TPasswordDlgSkinee*>(&w) != nullptr;
        http = std::make_unique<qztest::RawHttpClient>(serviceWeb->Module().PortEcoute());
        envoye = http->send(requete);
        chrono.start();
        QPointer<QWidget> fenetreOuverte = &w;
        suivi.setInterval(5);
        QObject::connect(&suivi, &QTimer::timeout, [this, fenetreOuverte] {
            http->drain();
            const bool fini = http->completeAnswer() > 0 || http->ended();
            if (!fini && chrono.elapsed() < DelaiLigneMs)
                return;
            suivi.stop();
            repondu = http->completeAnswer() > 0;
            delaiReponse = chrono.elapsed();
            ouverteALaReponse = fenetreOuverte && fenetreOuverte->isVisible();
            capture();
            if (fenetreOuverte)
                fenetreOuverte->close();
        });
        suivi.start();
    }

    void capture()
    {
        const CasService& c = GetParam();
        if (c.appel != Appel::Lecture || c.genre != Genre::MessageOnglet)
            return;
        const std::string& r = http->received();
        capturerEcran("message-appel",
                      repondu ? "Version (LEC:LECTURE) : " + r.substr(0, r.find("\r\n")) + " apr\u00e8s " +
                                    std::to_string(delaiReponse) + " ms, le message ouvert"
                              : "Version (LEC:LECTURE) : aucune r\u00e9ponse en " + std::to_string(delaiReponse) +
                                    " ms, le message ouvert");
    }
};

TEST_P(ServiceSousFenetreRoute, TheCallIsAnsweredWhileTheWindowShows)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasService& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connecter(c.utilisateur));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().ServeurActif(); }));
    // Yes in a confirmation would act: the call's answer closes the window.
    surModale = [&](QWidget& m) { appelerSous(m, c); };
    QPointer<QMenu> menu;
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale([&] { menu = ouvrir(*this, c.genre); }));
    if (c.genre == Genre::Menu) {
        ASSERT_TRUE(menu);
        appelerSous(*menu, c);
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return delaiReponse >= 0; })) << "no window showed";
    ASSERT_TRUE(envoye);
    EXPECT_TRUE(repondu) << "no answer in " << delaiReponse << " ms while the window showed";
    EXPECT_TRUE(ouverteALaReponse) << "the window had closed before the answer came";
    if (repondu) {
        EXPECT_TRUE(http->received().starts_with("HTTP/1.1 200")) << http->received();
    }
    ASSERT_EQ(vues.size(), c.genre == Genre::Menu ? 0u : 1u);
    if (c.genre == Genre::MessageOnglet) {
        EXPECT_TRUE(texteFenetre.contains(TexteCleQ("EslPrincipalAccesImpossible"))) << texteFenetre.toStdString();
    }
    EXPECT_EQ(deverrouillage, c.genre == Genre::Deverrouillage);
}

std::vector<CasService> casService()
{
    std::vector<CasService> cas;
    const std::pair<Genre, const char*> fenetres[] = {
        {Genre::MessageOnglet, "lec"}, {Genre::MessageMenu, "spr"}, {Genre::Confirmation, "lec"},
        {Genre::Alerte, "lec"},        {Genre::APropos, "lec"},     {Genre::Menu, "lec"},
        {Genre::Deverrouillage, "lec"},
    };
    for (const auto& [genre, utilisateur] : fenetres)
        for (Appel appel : {Appel::Lecture, Appel::Ecriture})
            cas.push_back({genre, utilisateur, appel});
    return cas;
}

INSTANTIATE_TEST_SUITE_P(Fenetres, ServiceSousFenetreRoute, ::testing::ValuesIn(casService()),
                         [](const ::testing::TestParamInfo<CasService>& i) {
                             return std::string(nomGenre(i.param.genre)) +
                                    (i.param.appel == Appel::Lecture ? "Read" : "Write");
                         });

} // namespace fenetre_ouverte
