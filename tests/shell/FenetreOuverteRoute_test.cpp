// The windowed program against the loopback data server, with a window of
// its own open. First the web service: whatever window a click opened (a
// message, a confirmation, an alert, the about box, a menu, the unlock
// dialog), a call, read or write, is answered while it shows, as when none
// does. Then the end of a wait for the data server (a refused login, a
// silent server, a loss) while such a window is open: the alert says why, the identification
// form does not cover it, and then what was open and the form take input
// and can be closed. The screens: build/test/captures/fenetre-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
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
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 20000;

struct FenetreOuverte : qztest::FenetreLoopback {
    TEcranLicence* licence = nullptr;
    TFicheNetClient* net = nullptr;
    // Each modal window as it shows (not the waiting windows), and what the
    // test does with it (default: closes it).
    std::vector<QPointer<QWidget>> vues;
    std::function<void(QWidget&)> surModale;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        captures = "fenetre-";
        ouvrirProgramme();
        if (!fenetre)
            return;
        licence = application->EcranLicence();
        net = application->NetClient();
        ASSERT_TRUE(licence && net);
    }

    static QWidget* modale() { return qztest::modaleOuverte(); }

    bool attente(const QWidget* w) const { return w == fenetre->FichePatience() || w == PatienceGlobale; }

    void guetter() override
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

    // The tab of that name in the main window's tab bar.
    TGraphicTab* onglet(const char* nom) const
    {
        TObjetAffichage* objet = fenetre->ControleOnglets->Collection()->ObjetParNom(nom);
        return objet ? fenetre->ControleOnglets->OngletDe(objet) : nullptr;
    }

    // A click on that tab, as the user makes it.
    void cliquerOnglet(const char* nom) const
    {
        TGraphicTab* tab = onglet(nom);
        EXPECT_TRUE(tab && tab->isVisible()) << nom;
        if (tab)
            QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(8, tab->height() / 2));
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
        if (t.etat() != EnEdition) {
            // While the connection is made the tab is not shown: what its
            // click does.
            t.fenetre->AfficherOnglet("UTLS", "", false, false);
            break;
        }
        t.cliquerOnglet("UTLS");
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
        if (t.etat() != EnEdition) {
            // The padlock.
            QTest::mouseClick(t.fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        t.fenetre->SetVerrouille(true);
        t.cliquerOnglet("PLANGS");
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
        auto delai = std::make_shared<qztest::DelaiLigne>(DelaiLigneMs);
        QPointer<QWidget> fenetreOuverte = &w;
        suivi.setInterval(5);
        QObject::connect(&suivi, &QTimer::timeout, [this, fenetreOuverte, delai] {
            http->drain();
            const bool fini = http->completeAnswer() > 0 || http->ended();
            if (!fini && !delai->echu())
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
    ASSERT_NO_FATAL_FAILURE(publier(c.utilisateur));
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

// ---- 3. The end of a wait for the data server under an open window ----

// How the wait for the data server ends.
enum class Fin {
    Refus, // the remembered login refused (LEC's password changed meanwhile)
    Muet,  // the data server says nothing until the step's limit
    Perte, // the data server closes the connection
};

const char* nomFin(Fin f)
{
    switch (f) {
    case Fin::Refus: return "Refusal";
    case Fin::Muet: return "MuteServer";
    case Fin::Perte: return "Loss";
    }
    return "?";
}

struct CasAttente {
    Fin fin;
    Genre genre;
};

void PrintTo(const CasAttente& c, std::ostream* os) { *os << nomFin(c.fin) << nomGenre(c.genre); }

struct AttenteSousFenetreRoute : FenetreOuverte, ::testing::WithParamInterface<CasAttente> {
    // What the user meets, phase by phase; each phase has the row's
    // deadline, after which the test records the fault and goes on (the
    // windows closed by the test itself), so that a broken row fails in
    // seconds rather than at the hang guard.
    enum class Phase { Fenetre, Alerte, AlerteFermee, FenetreFermee, Formulaire, FormulaireFerme, Fini };
    Phase phase = Phase::Fenetre;
    qztest::DelaiLigne delai{DelaiLigneMs}; // of the phase
    QTimer scenario;
    QPointer<QWidget> ouverte; // the window of the row
    QPointer<QWidget> alerte;
    QString texteAlerte;
    bool formulaireSurAlerte = false;
    std::vector<std::string> fautes;
    bool fermee_ = false;
    // The waits for the server's host record and for the identification
    // that began, as the log says.
    int fichesPlanifiees = 0, identificationsPlanifiees = 0;

    // The program's clock, and the last check of a step's limit it planned.
    TDateTime maintenant = Now();
    std::function<void()> verification;

    void passer(Phase p)
    {
        phase = p;
        delai = qztest::DelaiLigne(DelaiLigneMs);
    }

    // The end of the wait, once the row's window shows.
    void terminerAttente(Fin f)
    {
        switch (f) {
        case Fin::Refus: serveur->answerHeld(); break;
        case Fin::Muet:
            // The step's minute passes, as its check runs: from an event of
            // its own (the alert it shows has a loop of its own).
            maintenant += 60000.0 / 86400000.0;
            QTimer::singleShot(0, fenetre, [this] {
                if (verification)
                    verification();
            });
            break;
        case Fin::Perte: serveur->closeConnections(); break;
        }
    }

    // Closes `w` as its user does: its closing button, Escape in a menu.
    static void fermer(QWidget& w)
    {
        if (auto* a = dynamic_cast<TAboutBox*>(&w))
            a->OkButton->Click();
        else if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(&w))
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton, {}, QPoint(10, 10));
        else if (auto* b = dynamic_cast<TOLCustomBoiteDeDialogue*>(&w)) {
            for (TOLBDBouton bouton : {OLBFermer, OLBCancel, OLBNo})
                if (b->Bouton(bouton)) {
                    b->Bouton(bouton)->Click();
                    break;
                }
        } else
            QTest::keyClick(&w, Qt::Key_Escape);
    }

    // Whether a user's key or click can reach `w`: shown and enabled, no
    // menu open over it, and no modal window over it (Qt gives the input to
    // the modal window that shows last and to nothing under it).
    static bool prendLaSaisie(QWidget& w)
    {
        if (!w.isVisible() || !w.isEnabled())
            return false;
        if (QWidget* menu = QApplication::activePopupWidget(); menu && menu != w.window())
            return false;
        QWidget* m = modale();
        return !m || m == w.window();
    }

    void avancer(const CasAttente& c)
    {
        const bool echu = delai.echu();
        switch (phase) {
        case Phase::Fenetre:
            if (!ouverte && c.genre != Genre::Aucune) {
                if (echu) {
                    fautes.push_back("the row's window did not show");
                    passer(Phase::Fini);
                }
                return;
            }
            terminerAttente(c.fin);
            passer(Phase::Alerte);
            return;
        case Phase::Alerte: {
            QWidget* m = modale();
            if (m && m != ouverte && !attente(m) && dynamic_cast<TOLCustomBoiteDeDialogue*>(m)) {
                alerte = m;
                texteAlerte = qztest::TextesDessines(*m).Textes().join(" ").simplified();
                formulaireSurAlerte = licence->isVisible();
                if (c.fin == Fin::Refus && c.genre == Genre::APropos)
                    capturerEcran("refus-sur-a-propos");
                // Its button, as the user answers it.
                auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(m);
                if (d->Bouton(OLBFermer))
                    d->Bouton(OLBFermer)->Click();
                passer(Phase::AlerteFermee);
            } else if (echu) {
                fautes.push_back("no alert says why the wait ended");
                passer(Phase::AlerteFermee);
            }
            return;
        }
        case Phase::AlerteFermee:
            if (alerte && alerte->isVisible()) {
                if (echu) {
                    fautes.push_back("its button does not close the alert");
                    alerte->close();
                }
                return;
            }
            if (ouverte && ouverte->isVisible() && prendLaSaisie(*ouverte)) {
                fermee_ = true;
                fermer(*ouverte);
            }
            passer(Phase::FenetreFermee);
            return;
        case Phase::FenetreFermee:
            if (ouverte && ouverte->isVisible()) {
                // Closed once the user can reach it.
                if (prendLaSaisie(*ouverte) && !fermee_) {
                    fermee_ = true;
                    fermer(*ouverte);
                }
                if (echu) {
                    fautes.push_back(prendLaSaisie(*ouverte) ? "the window that was open does not close"
                                                              : "the window that was open takes no input");
                    ouverte->close();
                }
                return;
            }
            passer(c.fin == Fin::Refus ? Phase::Formulaire : Phase::Fini);
            return;
        case Phase::Formulaire:
            if (!prendLaSaisie(*licence)) {
                if (echu) {
                    fautes.push_back("the identification form did not come back (state " + std::to_string(int(etat())) +
                                     ", shown " + std::to_string(licence->isVisible()) + ", enabled " +
                                     std::to_string(licence->isEnabled()) + ", over it " +
                                     (modale() ? modale()->metaObject()->className() : "nothing") + ")");
                    passer(Phase::Fini);
                }
                return;
            }
            if (c.genre == Genre::APropos)
                capturerEcran("refus-sur-a-propos-formulaire");
            QTest::keyClicks(licence->EditLogin, "lec");
            if (licence->EditLogin->text().toUpper() != "LEC")
                fautes.push_back("the identification form's code takes no key");
            QTest::mouseClick(licence->BtnAnnuler, Qt::LeftButton, {}, QPoint(10, 10));
            passer(Phase::FormulaireFerme);
            return;
        case Phase::FormulaireFerme:
            if (licence->isVisible()) {
                if (echu) {
                    fautes.push_back("Annuler does not close the identification form");
                    licence->hide();
                    passer(Phase::Fini);
                }
                return;
            }
            passer(Phase::Fini);
            return;
        case Phase::Fini:
            return;
        }
    }
};

TEST_P(AttenteSousFenetreRoute, TheAlertSaysWhyAndEveryWindowTakesInputAfterIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasAttente& c = GetParam();
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(connecter("lec"));
    // The data server goes; the loss's alert closed.
    const std::uint16_t port = serveur->port();
    serveur->close();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue && !modale(); }))
        << int(etat());
    // It comes back: for a refusal with LEC's password changed; slow to
    // log LEC in, or silent at a step.
    loopback::Seed autre = graine;
    if (c.fin == Fin::Refus)
        for (loopback::SeedUser& u : autre.users)
            if (u.code == "LEC")
                u.password = "AUTRE";
    serveur = std::make_unique<loopback::Server>(autre);
    ASSERT_TRUE(serveur->listen(port));
    // The users' tab says "connexion en cours" only while the connection is
    // made: the wait is then at the server's host record.
    const bool pendantLaConnexion = c.genre == Genre::MessageOnglet;
    if (c.fin == Fin::Muet || pendantLaConnexion)
        serveur->setMuteAt(pendantLaConnexion ? loopback::MuteStep::HostRecord : loopback::MuteStep::Identification);
    else
        serveur->setIdentificationDelay(-1);
    DefinirSortieJournal([this](NiveauJournal, const std::string& ligne) {
        const std::string attente = "En attente du serveur de donn\xE9" "es : ";
        fichesPlanifiees += ligne.starts_with(attente + "fiche du serveur");
        identificationsPlanifiees += ligne.starts_with(attente + "identification");
    });
    // The limits of the connection's steps wait for the test.
    net->Maintenant = [this] { return maintenant; };
    net->PlanifierAttente = [this](int, std::function<void()> action) { verification = std::move(action); };
    // What "Se connecter" does.
    net->EffacerBlocage();
    session.SetEtatClient(DeconnecteDuControleur);
    const auto identificationRetenue = [&] {
        const std::vector<std::int32_t> connexions = serveur->connections();
        return std::any_of(connexions.begin(), connexions.end(),
                           [&](std::int32_t n) { return !serveur->userOf(n).empty(); });
    };
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        if (pendantLaConnexion)
            return etat() == ConnecteAuServeur && fichesPlanifiees > 0;
        // Silent at a step: its limit is the last one planned.
        if (c.fin == Fin::Muet)
            return etat() == EnCoursDeLogin && identificationsPlanifiees > 0;
        return etat() == EnCoursDeLogin && identificationRetenue();
    })) << int(etat());
    ASSERT_FALSE(licence->isVisible()) << "the remembered login is sent without the form";

    // The row's window, then the end of the wait, from the window's loop.
    surModale = [&](QWidget& m) {
        if (!ouverte && c.genre != Genre::Aucune)
            ouverte = &m;
    };
    delai = qztest::DelaiLigne(DelaiLigneMs);
    QObject::connect(&scenario, &QTimer::timeout, [&] { avancer(c); });
    scenario.start(5);
    bool ouvreurFini = false;
    QTimer::singleShot(0, fenetre, [&] {
        QPointer<QMenu> menu = ouvrir(*this, c.genre);
        if (menu)
            ouverte = menu.data();
        ouvreurFini = true;
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return ouvreurFini && phase == Phase::Fini; })) << int(phase);
    scenario.stop();
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    const char* cle = c.fin == Fin::Refus  ? "QzServeurPrincipalNouveauLoginIncorrect"
                      : c.fin == Fin::Muet ? "EcrNetClientServeurSansReponseTitre"
                                           : "EcrNetClientConnexionInterrompue";
    EXPECT_TRUE(texteAlerte.contains(TexteCleQ(cle))) << texteAlerte.toStdString();
    EXPECT_FALSE(formulaireSurAlerte) << "the identification form shows over the alert";
}

std::vector<CasAttente> casAttente()
{
    std::vector<CasAttente> cas;
    for (Fin fin : {Fin::Refus, Fin::Muet, Fin::Perte})
        for (Genre genre : {Genre::Aucune, Genre::APropos, Genre::Menu, Genre::MessageMenu, Genre::MessageOnglet,
                            Genre::Deverrouillage})
            // "Connexion en cours" closes itself once the connection is made,
            // before any login can be refused.
            if (!(fin == Fin::Refus && genre == Genre::MessageOnglet))
                cas.push_back({fin, genre});
    return cas;
}

INSTANTIATE_TEST_SUITE_P(Fenetres, AttenteSousFenetreRoute, ::testing::ValuesIn(casAttente()),
                         [](const ::testing::TestParamInfo<CasAttente>& i) {
                             return std::string(nomFin(i.param.fin)) + nomGenre(i.param.genre);
                         });

} // namespace fenetre_ouverte
