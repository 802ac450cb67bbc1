// The windowed program against the loopback data server: a window the
// operator opens while the connection after a loss waits for the data
// server (its list of server profiles, slow to come) holds nothing. LEC
// logged in, the web service published, the window locked with the
// padlock; the data server lost, then back; "Se connecter". While the
// profiles are awaited the operator opens the unlock dialog (the users'
// tab, the padlock, the web service's button), the about box or a message,
// and leaves it open. Under it the remembered login goes, and the data
// server's answer is followed: accepted (the base read, the web service
// published again), refused (the refusal logged, the identification form
// waiting for the window) or silent (the step's limit passed, the
// connection closed). The window's answer given afterwards is dropped: it
// was asked in a state that has ended. The screens:
// build/test/captures/reconnexion-sous-fenetre-*.png.
#include "messaging/ParametresClientServeur.h"
#include "platform/MessageLoop.h"
#include "runtime/Journal.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "tests/shell/LimiteEtape.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/controles/SupAffichage.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace reconnexion_sous_fenetre {

// How long a row leaves its window open for what the data server's answer
// brings before it records the fault and closes the window: a hang guard
// (the reconnection takes many seconds on a busy machine), inside the
// wait of the whole row so that the row says what it saw.
constexpr int DelaiLigneMs = qztest::DelaiGardeMs / 2;
// The profiles come that late: the window opens while they are awaited.
constexpr int RetardProfilsMs = 1000;

enum class Fenetre {
    Onglet,  // the users' tab: the administrator's password
    Cadenas, // the padlock over the plannings: the password
    Bouton,  // "Activer le service web", the title button: the password
    APropos, // "A propos"
    Message, // "Fichiers d'exemple" with no folder: its message
};
enum class Reponse { Acceptee, Refusee, Muette };

struct Cas {
    const char* nom;
    Fenetre fenetre;
    Reponse reponse;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas Cas_[] = {
    {"UsersTabAccepted", Fenetre::Onglet, Reponse::Acceptee},
    {"UsersTabRefused", Fenetre::Onglet, Reponse::Refusee},
    {"UsersTabSilent", Fenetre::Onglet, Reponse::Muette},
    {"PadlockAccepted", Fenetre::Cadenas, Reponse::Acceptee},
    {"PadlockRefused", Fenetre::Cadenas, Reponse::Refusee},
    {"PadlockSilent", Fenetre::Cadenas, Reponse::Muette},
    {"ServiceButtonAccepted", Fenetre::Bouton, Reponse::Acceptee},
    {"ServiceButtonRefused", Fenetre::Bouton, Reponse::Refusee},
    {"ServiceButtonSilent", Fenetre::Bouton, Reponse::Muette},
    {"AboutBoxAccepted", Fenetre::APropos, Reponse::Acceptee},
    {"AboutBoxRefused", Fenetre::APropos, Reponse::Refusee},
    {"AboutBoxSilent", Fenetre::APropos, Reponse::Muette},
    {"MessageAccepted", Fenetre::Message, Reponse::Acceptee},
    {"MessageRefused", Fenetre::Message, Reponse::Refusee},
    {"MessageSilent", Fenetre::Message, Reponse::Muette},
};

using qztest::modaleOuverte;

// The program with LEC's session lost and the data server coming back.
struct ReconnexionSousFenetre : qztest::FenetreLoopback {
    // The row's watch, set by the test.
    std::function<void()> guetLigne;
    std::function<bool(const QString&)> ouvrirDossier;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        captures = "reconnexion-sous-fenetre-";
        ouvrirProgramme(GarderJournal);
        if (!fenetre)
            return;
        ouvrirDossier = TEcranClientNouveau::OuvrirDossier();
        TEcranClientNouveau::OuvrirDossier() = [](const QString&) { return false; };
    }

    void guetter() override
    {
        if (guetLigne)
            guetLigne();
    }

    void TearDown() override
    {
        guetteur.stop();
        guetLigne = nullptr;
        if (fenetre)
            TEcranClientNouveau::OuvrirDossier() = ouvrirDossier;
        qztest::FenetreLoopback::TearDown();
        ParametresClientServeur::Recharger();
    }

    bool journalise(const std::string& debut) const
    {
        return std::any_of(journal.begin(), journal.end(), [&](const std::string& l) { return l.starts_with(debut); });
    }

    // The loss, its alert closed as a person does; then the data server
    // back, slow to send its profiles; LEC's password changed on it, or
    // silent at the identification (that wait alone short).
    void perdreEtRevenir(Reponse reponse, std::vector<QPointer<QWidget>>& fermees)
    {
        guetLigne = [&] {
            if (QWidget* m = modaleOuverte(); m && dynamic_cast<TOLCustomBoiteDeDialogue*>(m)) {
                fermees.emplace_back(m);
                m->close();
            }
        };
        const std::uint16_t port = serveur->port();
        serveur->close();
        ASSERT_TRUE(
            qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue && !modaleOuverte(); }))
            << int(etat());
        ASSERT_FALSE(actif());
        loopback::Seed servie = graine;
        if (reponse == Reponse::Refusee)
            for (loopback::SeedUser& u : servie.users)
                if (u.code == "LEC")
                    u.password = "AUTRE";
        if (reponse == Reponse::Muette) {
            ASSERT_NO_FATAL_FAILURE(qztest::limiterPremiereAttente("identification (0x40101)", 1500));
            ParametresClientServeur::Recharger();
        }
        serveur = std::make_unique<loopback::Server>(servie);
        ASSERT_TRUE(serveur->listen(port));
        serveur->setProfilesDelay(RetardProfilsMs);
        if (reponse == Reponse::Muette)
            serveur->setMuteAt(loopback::MuteStep::Identification);
    }

    // The click that opens the row's window (its loop runs inside).
    void ouvrir(Fenetre f)
    {
        switch (f) {
        case Fenetre::Onglet: {
            TObjetAffichage* utilisateurs = fenetre->ControleOnglets->Collection()->ObjetParNom("UTLS");
            QPointer<TGraphicTab> onglet = utilisateurs ? fenetre->ControleOnglets->OngletDe(utilisateurs) : nullptr;
            if (onglet)
                QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, onglet->height() / 2));
            else
                ADD_FAILURE() << "no users' tab";
            break;
        }
        case Fenetre::Cadenas:
            QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Fenetre::Bouton:
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
            break;
        case Fenetre::APropos:
            (*TMenuUtilitaires::OnClick(fenetre->CmdAPropos))();
            break;
        case Fenetre::Message:
            (*TMenuUtilitaires::OnClick(fenetre->CmdFichierExemple))();
            break;
        }
    }

    static bool estLaFenetre(Fenetre f, QWidget* w)
    {
        switch (f) {
        case Fenetre::Onglet:
        case Fenetre::Cadenas:
        case Fenetre::Bouton:
            return dynamic_cast<TPasswordDlgSkinee*>(w) != nullptr;
        case Fenetre::APropos:
            return dynamic_cast<TAboutBox*>(w) != nullptr;
        case Fenetre::Message:
            return dynamic_cast<TOLCustomMessage*>(w) != nullptr;
        }
        return false;
    }
};

struct ReconnexionSousFenetreRoute : ReconnexionSousFenetre, ::testing::WithParamInterface<Cas> {};

TEST_P(ReconnexionSousFenetreRoute, TheConnectionGoesOnUnderAWindowOpenedWhileItWaits)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    TSessionClient& session = application->Session();
    TFicheNetClient* net = application->NetClient();
    ASSERT_NO_FATAL_FAILURE(publier("lec"));
    // The padlock asks for the password over the plannings' screen.
    if (c.fenetre == Fenetre::Cadenas) {
        ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    }
    fenetre->SetVerrouille(true);
    ASSERT_TRUE(fenetre->Verrouille());

    std::vector<QPointer<QWidget>> fermees;
    ASSERT_NO_FATAL_FAILURE(perdreEtRevenir(c.reponse, fermees));
    const std::size_t debut = journal.size();

    // What the data server's answer brings.
    const auto suite = [&] {
        switch (c.reponse) {
        case Reponse::Acceptee:
            return etat() == EnEdition && actif();
        case Reponse::Refusee:
            return etat() == EnCoursDeSaisieDuLogin && journalise("Connexion refus\xE9" "e par le serveur");
        case Reponse::Muette:
            return etat() <= DeconnecteDuControleur && journalise("Sans r\xE9ponse du serveur de donn\xE9" "es depuis ");
        }
        return false;
    };

    // While the profiles are awaited the window opens; it stays open until
    // what the answer brings is seen (or the row's deadline), then it is
    // answered: Valider with LEC's password, or closed.
    bool ouverte = false, repondu = false, sousLaFenetre = false, formulaireSousLaFenetre = false;
    int alertesSousLaFenetre = 0;
    QPointer<QWidget> laFenetre;
    QElapsedTimer ouverture;
    std::int64_t apres = -1;
    guetLigne = [&] {
        // (Once the tabs of the connection are placed: the users' tab
        // takes clicks then.)
        if (!ouverte && net->EtapeAttendue().starts_with("liste des profils serveur") && !PlacementEnCours) {
            ouverte = true;
            ouverture.start();
            QTimer::singleShot(0, fenetre, [&] { ouvrir(c.fenetre); });
            return;
        }
        QWidget* m = modaleOuverte();
        if (ouverte && !laFenetre && !repondu && ouverture.isValid() && ouverture.elapsed() > DelaiLigneMs) {
            ADD_FAILURE() << "the window did not open (over it " << (m ? m->metaObject()->className() : "nothing")
                          << ", state " << int(etat()) << ")";
            repondu = true;
            return;
        }
        if (ouverte && !laFenetre && !repondu && m && estLaFenetre(c.fenetre, m)) {
            laFenetre = m;
            ouverture.start();
            return;
        }
        // Any other message (an alert over the window) is closed.
        if (m && m != laFenetre && dynamic_cast<TOLCustomBoiteDeDialogue*>(m) &&
            std::find(fermees.begin(), fermees.end(), m) == fermees.end()) {
            fermees.emplace_back(m);
            if (laFenetre && laFenetre->isVisible() && !repondu)
                ++alertesSousLaFenetre;
            m->close();
            return;
        }
        if (!laFenetre || repondu)
            return;
        const bool vu = suite();
        if (!vu && ouverture.elapsed() < DelaiLigneMs)
            return;
        sousLaFenetre = vu;
        apres = ouverture.elapsed();
        formulaireSousLaFenetre = application->EcranLicence()->isVisible();
        capturerEcran(std::string("sous-") + c.nom);
        repondu = true;
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(laFenetre.data())) {
            d->EditLogin->setText("LEC");
            d->EditMotDePasse->setText("LECTURE");
            QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            laFenetre->close();
        }
    };
    // "Se connecter".
    net->EffacerBlocage();
    session.SetEtatClient(DeconnecteDuControleur);
    ASSERT_TRUE(qztest::attendreProgramme([&] { return repondu && (!laFenetre || !laFenetre->isVisible()); }))
        << int(etat()) << " opened " << ouverte << dernieresLignes();
    EXPECT_TRUE(sousLaFenetre) << "nothing came of the data server's answer in " << apres
                               << " ms with the window open (state " << int(etat()) << ")"
                               << dernieresLignes();
    EXPECT_FALSE(formulaireSousLaFenetre) << "the identification form showed over the window";
    // A refusal or a silent server says so at once, over the window (a
    // message included).
    if (c.reponse == Reponse::Acceptee) {
        EXPECT_EQ(alertesSousLaFenetre, 0);
    } else {
        EXPECT_GE(alertesSousLaFenetre, 1) << "no alert over the window";
    }
    ASSERT_TRUE(qztest::attendreProgramme(suite)) << int(etat()) << dernieresLignes();
    ASSERT_TRUE(qztest::attendreProgramme([] { return !modaleOuverte(); }));
    // The remembered login went (none after a refusal).
    EXPECT_TRUE(std::any_of(journal.begin() + static_cast<std::ptrdiff_t>(debut), journal.end(),
                            [](const std::string& l) { return l.find("login (0x40001)") != std::string::npos ||
                                                              l.find("identification (0x40101)") != std::string::npos; }))
        << dernieresLignes();
    // The answer given across the change is dropped: nothing unlocked,
    // no screen of the users, the web service as the data server's answer
    // left it.
    EXPECT_NE(fenetre->OngletCourant(), "UTLS");
    switch (c.reponse) {
    case Reponse::Acceptee:
        EXPECT_TRUE(actif());
        EXPECT_EQ(session.PlanningServiceArrete, 0);
        break;
    case Reponse::Refusee: {
        EXPECT_FALSE(actif());
        EXPECT_TRUE(fenetre->Verrouille());
        EXPECT_TRUE(session.UtilisateurConnecte().empty()) << session.UtilisateurConnecte();
        // The identification form, once the window has closed.
        TEcranLicence* licence = application->EcranLicence();
        EXPECT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && licence->isEnabled(); },
                                              DelaiLigneMs))
            << "no identification form after the refusal";
        break;
    }
    case Reponse::Muette:
        EXPECT_FALSE(actif());
        EXPECT_TRUE(fenetre->Verrouille());
        EXPECT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue; }))
            << int(etat());
        break;
    }
    capturerEcran(c.nom);
    if (c.reponse == Reponse::Refusee) {
        TEcranLicence* licence = application->EcranLicence();
        QTest::mouseClick(licence->BtnAnnuler, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(qztest::attendreProgramme([&] { return !licence->isVisible(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, ReconnexionSousFenetreRoute, ::testing::ValuesIn(Cas_),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// The refusal's alert, the data server refusing LEC's remembered login
// while "Fichiers d'exemple"'s message is open: it shows at once (in the
// very event that said the refusal), above the message, and stays there,
// the window on top, for its whole time: neither the waiting window nor
// the identification form comes over it. However it ends, by its button,
// Escape (sent to the window that has the keyboard, as a person types it)
// or its own delay counted from when it showed, it ends as its button
// does: the connection kept, and the form there for other credentials
// once the message is closed.
enum class FinAlerte { Fermer, Echap, Delai };

struct AlerteDuRefusRoute : ReconnexionSousFenetre, ::testing::WithParamInterface<FinAlerte> {};

// How long a refusal's alert stays by itself.
constexpr int DelaiAlerteMs = 10000;

TEST_P(AlerteDuRefusRoute, ShowsAtOnceAboveTheMessageForItsWholeTimeAndEndsAsItsButtonDoes)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const FinAlerte fin = GetParam();
    TFicheNetClient* net = application->NetClient();
    ASSERT_NO_FATAL_FAILURE(publier("lec"));
    fenetre->SetVerrouille(true);
    std::vector<QPointer<QWidget>> fermees;
    ASSERT_NO_FATAL_FAILURE(perdreEtRevenir(Reponse::Refusee, fermees));

    // The refusal said in the journal; a turn of the loop after it.
    bool refusDit = false, tourApresLeRefus = false;
    DefinirSortieJournal([&](NiveauJournal, const std::string& ligne) {
        journal.push_back(ligne);
        if (!refusDit && ligne.starts_with("Connexion refus\xE9" "e par le serveur")) {
            refusDit = true;
            QTimer::singleShot(0, fenetre, [&] { tourApresLeRefus = true; });
        }
    });
    // The message as it shows; the alert: whether the loop went round
    // after the refusal.
    QPointer<QWidget> message;
    bool ouvert = false, messageVu = false;
    QPointer<QWidget> alerte;
    bool aussitot = false;
    QElapsedTimer montree;
    struct Guet : QObject {
        std::function<void(QObject*)> surAffichage;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                surAffichage(o);
            return false;
        }
    } guet;
    guet.surAffichage = [&](QObject* o) {
        if (!message && ouvert && dynamic_cast<TOLCustomMessage*>(o)) {
            message = static_cast<QWidget*>(o);
            messageVu = true;
        }
        auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(o);
        if (alerte || !refusDit || !d || dynamic_cast<TOLCustomMessage*>(o))
            return;
        alerte = d;
        aussitot = !tourApresLeRefus;
        montree.start();
    };
    qApp->installEventFilter(&guet);

    enum class Phase { Message, Alerte, Fermee, Formulaire, Fini };
    Phase phase = Phase::Message;
    QElapsedTimer chrono;
    const auto passer = [&](Phase p) {
        phase = p;
        chrono.restart();
    };
    bool toucheFaite = false;
    bool attenteSurLeMessage = false;
    std::size_t finVerifiee = 0; // the journal's lines before the row's Annuler
    std::vector<std::string> fautes;
    std::string dessus; // what came over the alert first
    qint64 dureeAlerte = -1;
    std::size_t finAlerte = 0; // the journal's lines when it ended
    const auto faute = [&](const std::string& f) {
        fautes.push_back(f);
        passer(Phase::Fini);
    };
    chrono.start();
    guetLigne = [&] {
        if (phase == Phase::Fini) {
            // A row ended on a fault: the message closed, as its user does.
            if (message && message->isVisible())
                message->close();
            return;
        }
        const bool echu = chrono.elapsed() > DelaiLigneMs;
        QWidget* m = modaleOuverte();
        // What is open is never under the waiting window.
        if (message && message->isVisible() && fenetre->FichePatience()->isVisible())
            attenteSurLeMessage = true;
        switch (phase) {
        case Phase::Message:
            // Opened while the profiles are awaited; the refusal follows.
            if (!ouvert && net->EtapeAttendue().starts_with("liste des profils serveur") && !PlacementEnCours) {
                ouvert = true;
                QTimer::singleShot(0, fenetre, [&] { ouvrir(Fenetre::Message); });
            }
            if (alerte)
                passer(Phase::Alerte);
            else if (echu)
                faute("no alert came (state " + std::to_string(int(etat())) + ")");
            return;
        case Phase::Alerte: {
            if (!alerte || !alerte->isVisible()) {
                dureeAlerte = montree.elapsed();
                finAlerte = journal.size();
                if (fin != FinAlerte::Delai && !toucheFaite)
                    fautes.push_back("the alert ended before the row's gesture");
                passer(Phase::Fermee);
                return;
            }
            // Above everything, its whole time.
            if (dessus.empty()) {
                if (m != alerte)
                    dessus = m ? m->metaObject()->className() : "no modal window";
                else if (fenetre->FichePatience()->isVisible())
                    dessus = "the waiting window";
                else if (application->EcranLicence()->isVisible())
                    dessus = "the identification form";
                else if (!message || !message->isVisible())
                    dessus = "the message closed under it";
            }
            // The gesture's events handled, the alert is still there.
            if (toucheFaite) {
                static_cast<QDialog*>(alerte.data())->done(0);
                faute(fin == FinAlerte::Echap ? "Escape did not close the alert" : "its button did not close the alert");
                return;
            }
            // The row's gesture once the alert has the keyboard.
            if (fin == FinAlerte::Delai || !alerte->isActiveWindow()) {
                if (montree.elapsed() > DelaiAlerteMs + DelaiLigneMs)
                    faute("the alert does not end");
                return;
            }
            toucheFaite = true;
            if (fin == FinAlerte::Fermer)
                static_cast<TOLCustomBoiteDeDialogue*>(alerte.data())->Bouton(OLBFermer)->Click();
            else if (QWindow* w = QGuiApplication::focusWindow())
                QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        case Phase::Fermee:
            // The message closed by its user; the form comes.
            if (message && message->isVisible()) {
                message->close();
                return;
            }
            passer(Phase::Formulaire);
            return;
        case Phase::Formulaire: {
            TEcranLicence* licence = application->EcranLicence();
            if (licence->isVisible() && licence->isEnabled() && !m) {
                passer(Phase::Fini);
                finVerifiee = journal.size();
                QTest::mouseClick(licence->BtnAnnuler, Qt::LeftButton, {}, QPoint(10, 10));
            } else if (echu) {
                faute("no identification form after the alert (state " + std::to_string(int(etat())) + ")");
            }
            return;
        }
        case Phase::Fini: return;
        }
    };
    // "Se connecter".
    net->EffacerBlocage();
    application->Session().SetEtatClient(DeconnecteDuControleur);
    ASSERT_TRUE(qztest::attendreProgramme([&] { return phase == Phase::Fini && !modaleOuverte(); }))
        << int(phase) << dernieresLignes();
    qApp->removeEventFilter(&guet);
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_TRUE(messageVu) << "the message did not show";
    EXPECT_TRUE(aussitot) << "the alert showed after the loop went round from the refusal";
    EXPECT_EQ(dessus, "") << "over the alert";
    EXPECT_FALSE(attenteSurLeMessage) << "the waiting window showed over the message";
    if (fin == FinAlerte::Delai) {
        EXPECT_GE(dureeAlerte, DelaiAlerteMs) << "ms shown";
    }
    // As its button: the connection kept.
    for (std::size_t i = finAlerte; i < finVerifiee; ++i)
        EXPECT_FALSE(journal[i].starts_with("D\xE9" "connect\xE9 du serveur")) << journal[i];
    std::printf("[ alert ] %s: shown %lld ms\n", fin == FinAlerte::Fermer ? "CloseButton"
                                                 : fin == FinAlerte::Echap ? "Escape" : "ItsDelay",
                static_cast<long long>(dureeAlerte));
}

INSTANTIATE_TEST_SUITE_P(Fins, AlerteDuRefusRoute,
                         ::testing::Values(FinAlerte::Fermer, FinAlerte::Echap, FinAlerte::Delai),
                         [](const ::testing::TestParamInfo<FinAlerte>& i) {
                             return std::string(i.param == FinAlerte::Fermer ? "CloseButton"
                                                : i.param == FinAlerte::Echap ? "Escape"
                                                                               : "ItsDelay");
                         });

} // namespace reconnexion_sous_fenetre
