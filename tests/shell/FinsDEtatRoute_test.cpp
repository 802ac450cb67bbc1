// The windowed program against the loopback data server, as a user meets
// what ends a state: a message that described a state goes with it; a data
// server that closes the connection during the wait, a slow identification,
// a user without the right to publish, each says what happened; every
// failure of the connection or the login is the same kind of message (an
// alert, never an "Information" box); a refused login brings the form back
// and its credentials are never sent again without it. Then the lock: behind
// it every screen asks for the password, and the unlock dialog's keyboard
// follows its buttons. Messages are the program's own dialogs, answered by
// the test as they show. The screens: build/test/captures/fin-etat-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct FinsDEtatRoute : qztest::FenetreLoopback {
    TEcranLicence* licence = nullptr;
    TFicheNetClient* net = nullptr;
    QWidget* attente = nullptr;
    // The program's clock and the last check of a limit it planned (a
    // newer one replaces it), when the test holds them.
    TDateTime maintenant = Now();
    std::function<void()> verification;

    // A modal dialog as it showed: its text, whether it was an
    // "Information" box, its class, and what the window said behind it.
    struct Vu {
        QString texte;
        bool information = false;
        std::string classe;
        bool attenteVisible = false;
        QString titreFenetre;
    };
    std::vector<Vu> vus;
    // What the test does with each modal dialog once recorded (default:
    // closes it); `capture`, when set, names the screen saved as it shows.
    std::function<void(QWidget&)> surModale;
    std::string capture;
    std::vector<QPointer<QWidget>> dejaVus;

    // Each test starts the program itself (lancer).
    void SetUp() override {}

    // The windowed program, messages as its dialogs; `avant` sets the data
    // server up before the program starts.
    bool lancer(const std::function<void()>& avant = {})
    {
        ouvrirProgramme(false, avant);
        if (!fenetre)
            return false;
        licence = application->EcranLicence();
        net = application->NetClient();
        if (!licence || !net)
            return false;
        attente = fenetre->FichePatience();
        return true;
    }

    // The limits of the connection's steps wait for the test.
    void horlogeDuTest()
    {
        net->Maintenant = [this] { return maintenant; };
        net->PlanifierAttente = [this](int, std::function<void()> action) { verification = std::move(action); };
    }

    void laMinutePasse()
    {
        maintenant += 60000.0 / 86400000.0;
        QTimer::singleShot(0, fenetre, [this] { verification(); });
    }

    static QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

    static QWidget* modale() { return qztest::modaleOuverte(); }

    void guetter() override
    {
        // The messages and the password dialogs (not the progress windows).
        QWidget* m = modale();
        if (!m || std::find(dejaVus.begin(), dejaVus.end(), m) != dejaVus.end() ||
            !(dynamic_cast<TOLCustomBoiteDeDialogue*>(m) || dynamic_cast<TPasswordDlgSkinee*>(m)))
            return;
        dejaVus.emplace_back(m);
        Vu vu;
        vu.texte = texte(*m);
        vu.information = dynamic_cast<TOLCustomInformation*>(m) != nullptr || vu.texte.contains("Information");
        vu.classe = m->metaObject()->className();
        vu.attenteVisible = attente && attente->isVisible();
        vu.titreFenetre = fenetre ? fenetre->LabelTitre->text() : QString();
        vus.push_back(vu);
        if (!capture.empty()) {
            capturerEcran({attente, licence, m}, capture);
            capture.clear();
        }
        if (surModale)
            surModale(*m);
        else
            m->close();
    }

    // The screen as the user sees it: the main window, what shows over it.
    void capturerEcran(const std::vector<QWidget*>& dessus, const std::string& nom)
    {
        QImage ecran = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&ecran);
            for (QWidget* w : dessus)
                if (w && w->isVisible() && w != fenetre)
                    p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre->mapToGlobal(QPoint()), w->grab());
        }
        const auto dossier = qztest::binaryDir() / "captures";
        std::filesystem::create_directories(dossier);
        ecran.save(QString::fromStdString((dossier / ("fin-etat-" + nom + ".png")).string()));
    }

    // Types the login in the identification form once it shows, and sends it.
    void saisirLogin(const char* code, const char* motDePasse = "")
    {
        ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && licence->isEnabled(); }))
            << int(application->Session().EtatClient());
        licence->EditLogin->clear();
        licence->EditMotDePasse->clear();
        QTest::keyClicks(licence->EditLogin, code);
        QTest::keyClicks(licence->EditMotDePasse, motDePasse);
        QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    }

    bool etat(TypeEtatClient e) { return application->Session().EtatClient() == e; }
};

} // namespace

// The message saying that the connection is in progress, opened by the users'
// tab, closes when the connection fails: the time-out's alert shows alone,
// over a window that says that it is disconnected.
TEST_F(FinsDEtatRoute, LeMessageDeLaConnexionEnCoursSeFermeQuandElleEchoue)
{
    if (!lancer([this] { serveur->setMuteAt(loopback::MuteStep::Accepted); }))
        return;
    horlogeDuTest();
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return etat(ConnecteAuServeur) && verification && attente->isVisible(); }))
        << int(application->Session().EtatClient());
    QPointer<QWidget> enCours;
    bool enCoursSousLAlerte = true;
    surModale = [&](QWidget& m) {
        if (!enCours) {
            // The minute passes while the message shows.
            enCours = &m;
            capture = "connexion-en-cours-sous-l-alerte";
            laMinutePasse();
            return;
        }
        enCoursSousLAlerte = enCours && enCours->isVisible();
        m.close();
    };
    QTimer::singleShot(0, fenetre, [this] { fenetre->AfficherOnglet("UTLS", "", false, false); });
    ASSERT_TRUE(qztest::attendreLigne([&] { return vus.size() >= 2 && !modale(); }, 20000))
        << vus.size() << " " << (enCours && enCours->isVisible());
    ASSERT_TRUE(vus[0].texte.contains(TexteCleQ("EcrClientNouveauConnexionEnCours"))) << vus[0].texte.toStdString();
    EXPECT_TRUE(vus[1].texte.contains(TexteCleQ("EcrNetClientServeurSansReponseTitre"))) << vus[1].texte.toStdString();
    EXPECT_FALSE(enCoursSousLAlerte) << "the message of the connection in progress stays under the failure";
    EXPECT_TRUE(vus[1].titreFenetre.contains(TexteCleQ("QzServeurPrincipalNouveauRechercherSuspendue")))
        << vus[1].titreFenetre.toStdString();
    EXPECT_FALSE(enCours && enCours->isVisible());
    EXPECT_EQ(vus.size(), 2u);
}

// Each failure of the connection or the login, as the user meets it: an
// alert of one kind (as the time-out's), with its title and words, never an
// "Information" box; the waiting window gone under it.
struct CasEchec {
    const char* nom;
    std::function<void(FinsDEtatRoute&)> avant;   // the data server, before the start
    std::function<void(FinsDEtatRoute&)> pendant; // what the test does once started
    const char* cle;                              // the text the alert holds
    // When set, the state the program rests in once it is done with the
    // failure, reached only after its alert closed: without an alert, the
    // test fails there rather than waiting for one to its deadline.
    std::optional<TypeEtatClient> repos = std::nullopt;
};

struct EchecsRoute : FinsDEtatRoute, ::testing::WithParamInterface<CasEchec> {};

TEST_P(EchecsRoute, ChaqueEchecEstUneAlerte)
{
    const CasEchec& cas = GetParam();
    if (!lancer([this, &cas] { cas.avant(*this); }))
        return;
    if (cas.pendant) {
        ASSERT_NO_FATAL_FAILURE(cas.pendant(*this));
    }
    capture = cas.nom;
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return (!vus.empty() || (cas.repos && etat(*cas.repos))) && !modale(); }, 120000))
        << cas.nom << " " << int(application->Session().EtatClient());
    ASSERT_FALSE(vus.empty()) << "no alert: the program rests in state "
                              << int(application->Session().EtatClient());
    const Vu& vu = vus.front();
    EXPECT_TRUE(vu.texte.contains(TexteCleQ(cas.cle))) << vu.texte.toStdString();
    EXPECT_FALSE(vu.information) << vu.texte.toStdString();
    EXPECT_EQ(vu.classe, "TOLSkinBoiteDeDialogueNCheckBoxAvecDelai") << "not the kind of the time-out's alert";
    EXPECT_FALSE(vu.attenteVisible) << "the waiting window stays up under the failure";
    EXPECT_FALSE(vu.titreFenetre.contains(TexteCleQ("EcrClientNouveauRechercheServeur")))
        << vu.titreFenetre.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FinsDEtatRoute, EchecsRoute,
    ::testing::Values(
        CasEchec{"connexion-refusee", [](FinsDEtatRoute& t) { t.serveur->close(); }, nullptr,
                 "VclCommTcpErreurConnexion"},
        CasEchec{"identification-refusee",
                 [](FinsDEtatRoute& t) { t.serveur->setRefusedStep(loopback::MuteStep::Identification, 1); },
                 [](FinsDEtatRoute& t) { t.saisirLogin("spr"); }, "QzServeurPrincipalNouveauLoginIncorrect"},
        CasEchec{"sans-reponse", [](FinsDEtatRoute& t) { t.serveur->setMuteAt(loopback::MuteStep::Accepted); },
                 [](FinsDEtatRoute& t) {
                     t.horlogeDuTest();
                     ASSERT_TRUE(
                         qztest::attendreProgramme([&] { return t.verification && t.etat(ConnecteAuServeur); }));
                     t.laMinutePasse();
                 },
                 "EcrNetClientServeurSansReponseTitre"},
        // The data server closes the connection while the program waits
        // for it: the waiting window does not just vanish.
        CasEchec{"connexion-interrompue",
                 [](FinsDEtatRoute& t) { t.serveur->setMuteAt(loopback::MuteStep::Accepted); },
                 [](FinsDEtatRoute& t) {
                     ASSERT_TRUE(qztest::attendreProgramme(
                         [&] { return t.etat(ConnecteAuServeur) && t.attente->isVisible(); }));
                     t.serveur->closeConnections();
                 },
                 "EcrNetClientConnexionInterrompue", RechercheControleurSuspendue}),
    [](const ::testing::TestParamInfo<CasEchec>& info) {
        std::string nom = info.param.nom;
        std::replace(nom.begin(), nom.end(), '-', '_');
        return nom;
    });

// An identification answered late: the form waits greyed under the waiting
// window, the title says that the identification is in progress; both go
// once the answer came. The data server holds its answer until the test has
// seen the wait.
TEST_F(FinsDEtatRoute, UneIdentificationLenteMontreLAttente)
{
    if (!lancer([this] { serveur->setIdentificationDelay(-1); }))
        return;
    ASSERT_NO_FATAL_FAILURE(saisirLogin("spr"));
    // The login sent, its answer held by the data server.
    const auto identifie = [&] {
        const std::vector<std::int32_t> connexions = serveur->connections();
        return std::any_of(connexions.begin(), connexions.end(),
                           [&](std::int32_t c) { return !serveur->userOf(c).empty(); });
    };
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat(EnCoursDeLogin) && identifie(); }))
        << int(application->Session().EtatClient());
    capturerEcran({licence, attente}, "identification-lente");
    const QString titre = fenetre->LabelTitre->text();
    EXPECT_TRUE(attente->isVisible());
    EXPECT_TRUE(titre.contains(TexteCleQ("EcrClientNouveauIdentificationEnCours"))) << titre.toStdString();
    EXPECT_FALSE(titre.contains(TexteCleQ("EcrHttpPrincipalServiceArrete"))) << titre.toStdString();
    EXPECT_TRUE(qztest::TextesDessines(*attente).Contient(TexteCleQ("EcrClientNouveauIdentificationEnCours")));
    EXPECT_TRUE(etat(EnCoursDeLogin)) << int(application->Session().EtatClient());
    serveur->answerHeld();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat(EnEdition); })) << int(application->Session().EtatClient());
    EXPECT_FALSE(attente->isVisible());
    EXPECT_FALSE(licence->isVisible());
    EXPECT_TRUE(vus.empty()) << vus.front().texte.toStdString();
}

// ABC's group lacks the right to activate the web service: after the login,
// and again at the command, an alert says why the base is not published.
TEST_F(FinsDEtatRoute, SansLeDroitDuServiceWebLaRaisonEstDite)
{
    for (TypeGroupeUtilisateurs& g : graine.groups)
        if (g.Numero == 1)
            g.DefinirDroit(28, false);
    if (!lancer())
        return;
    capture = "sans-droit-service-web";
    ASSERT_NO_FATAL_FAILURE(saisirLogin("abc", "secret"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat(EnEdition) && vus.size() == 1 && !modale(); }))
        << int(application->Session().EtatClient()) << " " << vus.size();
    const QString raison = "n'a pas le droit d'activer le service web";
    EXPECT_TRUE(vus[0].texte.contains(raison)) << vus[0].texte.toStdString();
    EXPECT_FALSE(vus[0].information);
    auto* module = dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb());
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->Module().ServeurActif());
    // "Activer le service web": not nothing.
    ASSERT_TRUE(fenetre->BtnMettreEnServiceBase->isEnabled());
    QTest::mouseClick(fenetre->BtnMettreEnServiceBase, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return vus.size() == 2 && !modale(); })) << vus.size();
    EXPECT_TRUE(vus[1].texte.contains(raison)) << vus[1].texte.toStdString();
    EXPECT_FALSE(module->Module().ServeurActif());
}

// A planning chosen while logged in: the identified user's login goes to
// the other data server without the form. That server refuses it: the form
// comes back, the window locks, and choosing a planning again sends nothing
// until the form is filled in.
TEST_F(FinsDEtatRoute, UnLoginRefuseNEstJamaisRenvoyeSansLeFormulaire)
{
    if (!lancer())
        return;
    ASSERT_NO_FATAL_FAILURE(saisirLogin("spr"));
    TSessionClient& session = application->Session();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat(EnEdition); })) << int(session.EtatClient());
    // The other data server, which refuses every identification.
    loopback::Server autre(loopback::demoSeed());
    ASSERT_TRUE(autre.listen(0));
    autre.setRefusedStep(loopback::MuteStep::Identification, 1);
    // The identifications sent from now on, as the log says.
    std::size_t identifications = 0;
    DefinirSortieJournal([&](NiveauJournal, const std::string& ligne) {
        identifications += ligne.starts_with("En attente du serveur de donn\xE9" "es : identification");
    });
    // Its planning in service in the plannings table, as the user picks it.
    const auto choisirAutre = [&] {
        ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(1));
        TypeProfilServeur& p = *BaseUtilisateurs().ProfilsServeurs.Courant();
        p.DefinirPort(std::to_string(autre.port()));
        p.Octets[360] = 127;
        p.Octets[361] = p.Octets[362] = 0;
        p.Octets[363] = 1;
        p.Octets[373] = 1;
        fenetre->ChoisirPlanning(1);
    };
    application->ServiceWeb()->ArreterServeurHttp();
    // The confirmation that the open planning closes: yes.
    surModale = [&](QWidget& m) {
        if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(&m); d && d->Bouton(OLBYes))
            d->Bouton(OLBYes)->Click();
        else
            m.close();
    };
    QTimer::singleShot(0, fenetre, choisirAutre);
    ASSERT_TRUE(qztest::attendreProgramme([&] { return identifications == 1 && etat(EnCoursDeSaisieDuLogin); }))
        << identifications << " " << int(session.EtatClient());
    surModale = nullptr;
    ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && licence->isEnabled() && !modale(); }))
        << "the form did not come back after the refusal";
    EXPECT_TRUE(session.UtilisateurConnecte().empty());
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_TRUE(session.MotDePasse.empty());
    capturerEcran({licence}, "login-refuse-formulaire");

    // "Ouvrir un planning" again: the form asks, nothing is sent.
    choisirAutre();
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        return etat(EnCoursDeSaisieDuLogin) && licence->isVisible() && licence->isEnabled() && !modale();
    })) << int(session.EtatClient());
    EXPECT_EQ(identifications, 1u) << "the refused login was sent again without the form";
    // The program leaves the other server before it goes.
    net->DesactiverClient();
    qztest::attendreProgramme([&] { return !net->CommunicationActive(); });
}

// Behind the lock, the Plannings tab asks for the password; Annuler leaves
// the lock and the home picture, no screen; the unlock dialog's Tab order
// goes from the password to Annuler, then Valider, as they are laid out.
TEST_F(FinsDEtatRoute, DerriereLeVerrouChaqueEcranDemandeLeMotDePasse)
{
    if (!lancer())
        return;
    ASSERT_NO_FATAL_FAILURE(saisirLogin("spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat(EnEdition) && !fenetre->Verrouille(); }));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fenetre->OngletCourant() == "PRM_PUB"; }));
    // The tabs take clicks once the check of the placements is over.
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    fenetre->SetVerrouille(true);
    ASSERT_TRUE(fenetre->Verrouille());
    EXPECT_EQ(fenetre->FrameCourante(), nullptr);
    TObjetAffichage* plannings = fenetre->ControleOnglets->Collection()->ObjetParNom("PLANGS");
    ASSERT_TRUE(plannings);
    TGraphicTab* onglet = fenetre->ControleOnglets->OngletDe(plannings);
    ASSERT_TRUE(onglet);

    // The password asked; Tab from the password, then Annuler.
    int motsDePasse = 0;
    bool ordreTab = false, valider = false;
    surModale = [&](QWidget& m) {
        auto* d = dynamic_cast<TPasswordDlgSkinee*>(&m);
        if (!d) {
            m.close();
            return;
        }
        ++motsDePasse;
        d->EditMotDePasse->setFocus();
        std::vector<QWidget*> parTab;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            parTab.push_back(d->focusWidget());
        }
        ordreTab = parTab == std::vector<QWidget*>{d->CancelBtn, d->OKBtn};
        if (valider) {
            d->EditLogin->setText("SPR");
            QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton, {}, QPoint(10, 10));
        }
    };
    capture = "verrou-onglet-plannings";
    QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(onglet->width() / 2, onglet->height() / 2));
    QCoreApplication::processEvents();
    capturerEcran({}, "verrou-apres-annuler");
    // The dialog closed, or a screen shown without it.
    const auto cliqueVu = [&](std::size_t n) {
        return (vus.size() == n && !modale()) || fenetre->FrameCourante() != nullptr;
    };
    ASSERT_TRUE(qztest::attendreProgramme([&] { return cliqueVu(1); })) << vus.size();
    ASSERT_EQ(motsDePasse, 1) << "no password asked: " << (vus.empty() ? std::string() : vus[0].texte.toStdString())
                              << " " << fenetre->OngletCourant();
    EXPECT_TRUE(ordreTab) << "Tab from the password goes to Annuler, then Valider";
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_EQ(dynamic_cast<TFrameListeSimpleProfilsServeur*>(fenetre->FrameCourante()), nullptr)
        << "\"Plannings en service\" shows behind the lock";
    EXPECT_TRUE(fenetre->ImageAccueil->isVisible());

    // The lock button, Annuler: still nothing behind the lock.
    QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return cliqueVu(2); })) << vus.size();
    EXPECT_EQ(motsDePasse, 2) << "no password asked: " << fenetre->OngletCourant();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_EQ(fenetre->FrameCourante(), nullptr) << fenetre->OngletCourant();

    // The tab again, with the password: the screen shows, unlocked.
    valider = true;
    const bool courant = plannings->EstCourant();
    if (courant)
        QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(onglet->width() / 2, onglet->height() / 2));
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        return vus.size() == 3 && !modale() && dynamic_cast<TFrameListeSimpleProfilsServeur*>(fenetre->FrameCourante());
    })) << vus.size() << " " << fenetre->OngletCourant() << "/" << fenetre->AffichageCourant();
    EXPECT_FALSE(fenetre->Verrouille());
}
