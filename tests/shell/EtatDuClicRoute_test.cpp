// The windowed program against the loopback data server: a command whose
// handler asks first (the unlock dialog, a confirmation) and a change of
// state that comes while it asks (the data server lost or started again,
// the web service stopped or started, the inactivity lock, the base read
// again, a data server that stops answering, the remembered login refused).
// The command acts only in the state it was clicked in; otherwise nothing
// is done, a password given unlocks nothing and its code is not kept, and
// the window says the state that came. Then the unlock dialog of the
// padlock over a loss, the code it proposes, and what the title says
// behind the messages of a refused identification or of a loss. Then the
// commands given under a call that waits for the data server (the service
// stopped, started again, the planning closed, the program quit) and
// under a login still waiting for its answer (the service started, the
// planning closed). The screens: build/test/captures/etat-du-clic-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/Journal.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/SupAffichage.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace etat_du_clic {

using qztest::CreationMatiere;
using qztest::modaleOuverte;

QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

// How long a row waits for what a change brings before it records the
// fault and goes on (the hang guard is for the test's own waits).
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 20000;

struct EtatDuClic : qztest::FenetreLoopback {
    // Every message and password dialog seen, and what the test does with
    // the next one (default: closes it).
    std::vector<QPointer<QWidget>> vues;
    std::vector<QString> textes;
    std::function<void(QWidget&)> surModale;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        captures = "etat-du-clic-";
        ouvrirProgramme(GarderJournal);
    }

    void guetter() override
    {
        // The messages and the password dialogs (not the progress windows).
        QWidget* m = modaleOuverte();
        if (!m || std::find(vues.begin(), vues.end(), m) != vues.end() ||
            !(dynamic_cast<TOLCustomBoiteDeDialogue*>(m) || dynamic_cast<TPasswordDlgSkinee*>(m)))
            return;
        vues.emplace_back(m);
        textes.push_back(texte(*m));
        if (surModale)
            surModale(*m);
        else
            m->close();
    }

    // The stop's limit in the rows of a stop under a call, short: what the
    // stop owes the calls waiting for their turn is judged against it.
    static constexpr int LimiteArretMs = 2000;

    // A call waiting for its turn at the stop is answered (told it was not
    // run) and closed at once, within the stop's limit (DelaiArretMs) at
    // the latest: of the time the loop's thread ran or waited for its
    // events, the machine's measured hold of it not counted (see
    // qztest::pumpWithin). A stop that forgets it fails the row then, not
    // at the hang guard.
    bool fermeeParLArret(qztest::RawHttpClient& client)
    {
        return qztest::pumpWithin(
            [&] {
                client.drain();
                return client.ended();
            },
            serviceWeb->Module().Parametres.DelaiArretMs);
    }

    // Valider in the unlock dialog with the code it shows (SPR's password
    // is empty).
    static void valider(QWidget& m)
    {
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(&m))
            QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        else if (auto* b = dynamic_cast<TOLCustomBoiteDeDialogue*>(&m); b && b->Bouton(OLBYes))
            b->Bouton(OLBYes)->Click();
        else
            m.close();
    }

    // The data server goes; the program sees the loss.
    void perdreLeServeur() { serveur->close(); }
};

// ---- The click made in one state, answered in another ----

// The commands that ask before they act.
enum class Commande {
    BoutonServiceWeb,   // "Désactiver/Activer le service web", the title button
    MenuServiceWeb,     // the same, from the menu
    BoutonPlanning,     // "Fermer le planning", the title button
    MenuPlanning,       // the same, from the menu
    ChoixPlanning,      // a planning chosen in "Plannings en service"
    Selecteur,          // "Ouvrir un planning": the planning picker
    Onglet,             // the users' tab, its administrator's password
    Cadenas,            // the padlock over the plannings: the password, another user's code typed
    Quitter,            // closing the window while publishing
};
// What comes while the command asks: the data server lost or started
// again, the web service stopped or started, the inactivity lock, the base
// read again (another client's exclusive mode ended), a data server that
// stops answering while it sends the base again (its limit passed: a loss),
// the remembered login refused (its alert, then the identification form).
enum class Changement { Perte, Reprise, ServiceArrete, ServiceDemarre, Verrou, Rechargement, Muet, Refus };

struct Cas {
    const char* nom;
    Commande commande;
    Changement changement;
    // Another user's code and password typed in the unlock dialog (LEC),
    // not the code it proposes.
    bool autreCode = false;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas Cas_[] = {
    {"ServiceWebButtonLoss", Commande::BoutonServiceWeb, Changement::Perte},
    {"ServiceWebButtonRestart", Commande::BoutonServiceWeb, Changement::Reprise},
    {"ServiceWebButtonServiceStopped", Commande::BoutonServiceWeb, Changement::ServiceArrete},
    {"ServiceWebButtonReload", Commande::BoutonServiceWeb, Changement::Rechargement},
    {"ServiceWebButtonMuteServer", Commande::BoutonServiceWeb, Changement::Muet},
    {"ServiceWebMenuLoss", Commande::MenuServiceWeb, Changement::Perte},
    {"ServiceWebMenuServiceStopped", Commande::MenuServiceWeb, Changement::ServiceArrete},
    {"ClosePlanningButtonLoss", Commande::BoutonPlanning, Changement::Perte},
    {"ClosePlanningButtonRestart", Commande::BoutonPlanning, Changement::Reprise},
    {"ClosePlanningMenuRestart", Commande::MenuPlanning, Changement::Reprise},
    {"ChoosePlanningLoss", Commande::ChoixPlanning, Changement::Perte},
    {"ChoosePlanningServiceStarted", Commande::ChoixPlanning, Changement::ServiceDemarre},
    {"ChoosePlanningLock", Commande::ChoixPlanning, Changement::Verrou},
    {"ChoosePlanningReload", Commande::ChoixPlanning, Changement::Rechargement},
    {"PickerLoss", Commande::Selecteur, Changement::Perte},
    {"PickerLock", Commande::Selecteur, Changement::Verrou},
    {"PickerReload", Commande::Selecteur, Changement::Rechargement},
    {"PickerMuteServer", Commande::Selecteur, Changement::Muet},
    {"UsersTabServiceStopped", Commande::Onglet, Changement::ServiceArrete},
    {"UsersTabLoss", Commande::Onglet, Changement::Perte},
    {"UsersTabReload", Commande::Onglet, Changement::Rechargement},
    {"PadlockServiceStopped", Commande::Cadenas, Changement::ServiceArrete},
    {"PadlockLoss", Commande::Cadenas, Changement::Perte},
    {"QuitServiceStopped", Commande::Quitter, Changement::ServiceArrete},
    {"QuitLoss", Commande::Quitter, Changement::Perte},
    // Clicked while the remembered login waits for its answer (neither
    // the picker, offered with no planning open, nor Quitter, which asks
    // only while the web service runs, asks then).
    {"ServiceWebButtonRefusedLogin", Commande::BoutonServiceWeb, Changement::Refus},
    {"ClosePlanningButtonRefusedLogin", Commande::BoutonPlanning, Changement::Refus},
    {"ChoosePlanningRefusedLogin", Commande::ChoixPlanning, Changement::Refus},
    {"UsersTabRefusedLogin", Commande::Onglet, Changement::Refus},
    {"PadlockRefusedLogin", Commande::Cadenas, Changement::Refus},
    // The web service's unlock dialog (the login check of its commands)
    // given another user's code: nothing of it is kept.
    {"ServiceWebButtonOtherUserLoss", Commande::BoutonServiceWeb, Changement::Perte, true},
    {"ServiceWebButtonOtherUserReload", Commande::BoutonServiceWeb, Changement::Rechargement, true},
    {"ClosePlanningButtonOtherUserRestart", Commande::BoutonPlanning, Changement::Reprise, true},
};

struct EtatDuClicRoute : EtatDuClic, ::testing::WithParamInterface<Cas> {
    // The program's clock and the last check of a limit it planned, when
    // the test moves them (they outlive the test's body: the program goes
    // in TearDown).
    TDateTime maintenant = Now();
    std::function<void()> verification;
};

TEST_P(EtatDuClicRoute, TheCommandActsOnlyInTheStateItWasClickedIn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    TSessionClient& session = application->Session();
    TFicheNetClient* net = application->NetClient();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    // A planning is chosen only with the web service stopped; its question
    // is a confirmation. The picker is offered once no planning is open:
    // the planning is taken away here without closing the connection, so
    // that a change can come while the picker shows (the test's picker, a
    // loop of its own without a window, which the lock closes no more than
    // it would a nested loop). The other commands ask for the password
    // behind the lock.
    if (c.commande == Commande::ChoixPlanning || c.commande == Commande::Selecteur) {
        serviceWeb->ArreterServeurHttp();
        ASSERT_FALSE(actif());
    } else {
        if (c.commande == Commande::Cadenas) {
            ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
            ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        }
        fenetre->SetVerrouille(true);
        ASSERT_TRUE(fenetre->Verrouille());
    }
    const std::uint16_t port = serveur->port();
    // A refused login: the data server lost, then back with SPR's password
    // changed and slow to log in; "Se connecter" sends the remembered
    // login, and the click comes while its answer is awaited (the window
    // takes clicks then, and the refusal comes before the question is
    // answered).
    if (c.changement == Changement::Refus) {
        perdreLeServeur();
        ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue && !modaleOuverte(); }))
            << int(etat());
        loopback::Seed autre = graine;
        for (loopback::SeedUser& u : autre.users)
            if (u.code == "SPR")
                u.password = "AUTRE";
        serveur = std::make_unique<loopback::Server>(autre);
        ASSERT_TRUE(serveur->listen(port));
        serveur->setIdentificationDelay(-1);
        net->EffacerBlocage();
        session.SetEtatClient(DeconnecteDuControleur);
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            const std::vector<std::int32_t> connexions = serveur->connections();
            return etat() == EnCoursDeLogin && std::any_of(connexions.begin(), connexions.end(), [&](std::int32_t n) {
                       return !serveur->userOf(n).empty();
                   });
        })) << int(etat());
        ASSERT_FALSE(application->EcranLicence()->isVisible()) << "the remembered login is sent without the form";
        // The tabs of the new connection placed (a click on a tab waits
        // for none).
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        ASSERT_TRUE(fenetre->Verrouille() || c.commande == Commande::ChoixPlanning);
    }
    const std::int32_t planning = session.NumeroPlanningCourant;
    ASSERT_NE(planning, 0);
    // A data server that stops answering: its limit passes when the test
    // says.
    if (c.changement == Changement::Muet) {
        net->Maintenant = [&] { return maintenant; };
        net->PlanifierAttente = [&](int, std::function<void()> action) { verification = std::move(action); };
    }

    // What the command's question sees come, then the answer: Valider, Yes.
    bool question = false, change = false, relance = false, expire = false;
    std::size_t reponse = 0;
    unsigned connexion = 0;
    std::function<bool()> changementVu;
    // The refusal journalled, and its alert shown (or the row's deadline
    // passed since the refusal: the fault is recorded below).
    const QString accesImpossible = TexteCleQ("EcrNetClientAccesBaseImpossible");
    const auto alerteVue = [&] {
        return std::any_of(textes.begin(), textes.end(), [&](const QString& t) { return t.contains(accesImpossible); });
    };
    QElapsedTimer depuisRefus;
    const auto refusVu = [&] {
        if (!std::any_of(journal.begin(), journal.end(),
                         [](const std::string& l) { return l.starts_with("Connexion refus\xE9" "e par le serveur"); }))
            return false;
        if (!depuisRefus.isValid())
            depuisRefus.start();
        return alerteVue() || depuisRefus.elapsed() > DelaiLigneMs;
    };
    // Where the answer was given: in the command's question still open,
    // the identification form not yet shown.
    bool dansLaQuestion = false, formulaireALaReponse = false;
    // The change begins: what sees it come.
    const auto changer = [&] {
        switch (c.changement) {
        case Changement::Perte:
            perdreLeServeur();
            changementVu = [&] { return !actif() && etat() <= DeconnecteDuControleur; };
            break;
        case Changement::Reprise:
            perdreLeServeur();
            changementVu = [&] {
                if (!relance) {
                    if (etat() != RechercheControleurSuspendue)
                        return false;
                    relance = true;
                    serveur = std::make_unique<loopback::Server>(graine);
                    if (!serveur->listen(port))
                        ADD_FAILURE() << "the data server could not listen again on " << port;
                    // What "Se connecter" does.
                    application->NetClient()->EffacerBlocage();
                    session.SetEtatClient(DeconnecteDuControleur);
                }
                return etat() >= EnCoursDeSaisieDuLogin && session.NumeroPlanningCourant != 0;
            };
            break;
        case Changement::Refus:
            // The data server's answer: the login refused. Its alert shows
            // over the question; the question is answered once the alert is
            // closed, as a person does. The identification form comes only
            // once the question has closed (no window opens over a modal
            // one): an answer that waited for the form would wait for ever.
            serveur->answerHeld();
            changementVu = [&] { return etat() == EnCoursDeSaisieDuLogin && refusVu(); };
            break;
        case Changement::ServiceArrete:
            serviceWeb->ArreterServeurHttp();
            changementVu = [&] { return !actif(); };
            break;
        case Changement::ServiceDemarre:
            serviceWeb->DemarrerServeurHttp();
            changementVu = [&] { return actif(); };
            break;
        case Changement::Verrou:
            fenetre->Controleur->TraiterDelaiEcoule();
            changementVu = [&] { return fenetre->Verrouille(); };
            break;
        case Changement::Rechargement:
        case Changement::Muet: {
            // Another client's exclusive mode ends: the base is read again
            // (once no window is open: a question open is closed).
            if (c.changement == Changement::Muet)
                serveur->setMuteAt(loopback::MuteStep::BaseStream);
            const auto lue = std::count_if(journal.begin(), journal.end(),
                                           [](const std::string& l) { return l.starts_with("Base charg\xE9" "e : "); });
            serveur->announceValidatedRelease();
            changementVu = [&, lue] {
                if (c.changement == Changement::Muet) {
                    // The base awaited: its limit passes.
                    if (!expire && verification && net->EtapeAttendue().starts_with("flux")) {
                        expire = true;
                        maintenant += 1;
                        auto v = verification;
                        v();
                    }
                    return expire && !actif() && etat() <= DeconnecteDuControleur;
                }
                return etat() == EnEdition &&
                       std::count_if(journal.begin(), journal.end(), [](const std::string& l) {
                           return l.starts_with("Base charg\xE9" "e : ");
                       }) > lue;
            };
            break;
        }
        }
    };
    // The change seen: the answer the person gives.
    const auto repondre = [&](QWidget* m) {
        change = true;
        reponse = textes.size();
        connexion = net->NumeroConnexion();
        dansLaQuestion = m != nullptr;
        formulaireALaReponse = application->EcranLicence()->isVisible();
        if (!m)
            return;
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(m); d && (c.commande == Commande::Cadenas || c.autreCode)) {
            d->EditLogin->setText("LEC");
            d->EditMotDePasse->setText("LECTURE");
        }
        QPointer<QWidget> q = m;
        valider(*m);
        // A question that takes no answer (a window shown over it that
        // disables it or takes the input) is a frozen window: the fault is
        // recorded and the question closed, so that the row goes on.
        if (c.changement == Changement::Refus && q && q->isVisible()) {
            ADD_FAILURE() << "the question takes no answer (enabled " << q->isEnabled() << ", over it "
                          << (modaleOuverte() && modaleOuverte() != q ? modaleOuverte()->metaObject()->className()
                                                                      : "nothing")
                          << ", identification form shown " << application->EcranLicence()->isVisible() << ")";
            q->close();
        }
    };
    surModale = [&](QWidget& m) {
        if (question) {
            // What the command did in the new state (none now).
            if (change)
                capturerEcran(std::string("message-") + c.nom);
            else if (c.changement == Changement::Refus && texte(m).contains(accesImpossible))
                capturerEcran(std::string("alerte-") + c.nom);
            m.close();
            return;
        }
        question = true;
        changer();
        QPointer<QWidget> q = &m;
        if (changementVu()) {
            // Seen at once (the lock closes the other windows itself).
            if (q && q->isVisible())
                repondre(q);
            else
                repondre(nullptr);
            return;
        }
        // Answered once the change is seen, from the question's own loop.
        auto* attente = new QTimer(&m);
        attente->setInterval(5);
        QObject::connect(attente, &QTimer::timeout, [&, q, attente] {
            if (!changementVu())
                return;
            attente->stop();
            repondre(q && q->isVisible() ? q.data() : nullptr);
        });
        attente->start();
    };
    // The test's picker: the change comes while it shows; then this
    // planning is chosen.
    fenetre->SelectionnerPlanning = [&]() -> std::int32_t {
        question = true;
        changer();
        if (!qztest::attendreProgramme([&] { return changementVu(); }))
            return 0;
        repondre(nullptr);
        return planning;
    };
    if (c.commande == Commande::Selecteur)
        session.NumeroPlanningCourant = 0;

    bool fini = false;
    QTimer::singleShot(0, fenetre, [&] {
        switch (c.commande) {
        case Commande::BoutonServiceWeb:
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
            break;
        case Commande::MenuServiceWeb:
            (*TMenuUtilitaires::OnClick(fenetre->Activerleserveur1))();
            break;
        case Commande::BoutonPlanning:
        case Commande::Selecteur:
            fenetre->BtnOuvrirPlanning->OnClick(fenetre->BtnOuvrirPlanning);
            break;
        case Commande::MenuPlanning:
            (*TMenuUtilitaires::OnClick(fenetre->CmdOuvrirPlanning))();
            break;
        case Commande::ChoixPlanning:
            fenetre->ChoisirPlanning(planning);
            break;
        case Commande::Onglet: {
            TObjetAffichage* utilisateurs = fenetre->ControleOnglets->Collection()->ObjetParNom("UTLS");
            QPointer<TGraphicTab> onglet = utilisateurs ? fenetre->ControleOnglets->OngletDe(utilisateurs) : nullptr;
            if (onglet)
                QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, onglet->height() / 2));
            else
                ADD_FAILURE() << "no users' tab";
            break;
        }
        case Commande::Cadenas:
            QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Commande::Quitter:
            fenetre->close();
            break;
        }
        fini = true;
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fini; })) << int(etat()) << " " << journal.back();
    EXPECT_TRUE(question) << "the command asked nothing";
    // A change that closes the question (the lock, the base read again
    // once no window is open) comes in full after it.
    if (!change && changementVu && qztest::attendreProgramme(changementVu))
        repondre(nullptr);
    EXPECT_TRUE(change);
    // Nothing was done: no message follows the answer (the start refused,
    // a failed connection), the web service is as the change left it, the
    // connection too, the window still there.
    QCoreApplication::processEvents();
    ASSERT_TRUE(qztest::attendreProgramme([] { return !modaleOuverte(); }));
    for (std::size_t i = reponse; i < textes.size(); ++i)
        ADD_FAILURE() << "after the answer: " << textes[i].toStdString();
    EXPECT_EQ(net->NumeroConnexion(), connexion) << "a connection was opened or closed after the answer";
    EXPECT_FALSE(platform::MessageLoop::quitRequested()) << "the program quits";
    EXPECT_TRUE(fenetre->isVisible());
    switch (c.changement) {
    case Changement::Perte:
    case Changement::Muet:
        EXPECT_FALSE(actif());
        EXPECT_LE(etat(), DeconnecteDuControleur);
        EXPECT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue; }))
            << int(etat());
        break;
    case Changement::Refus: {
        // The identification form asks for other credentials and takes
        // them (it is closed below).
        EXPECT_TRUE(alerteVue()) << "no alert says why the login was refused";
        // The refusal came between the click and its answer: the question
        // was answered, the form waiting for it to close.
        EXPECT_TRUE(dansLaQuestion) << "the question closed before its answer";
        EXPECT_FALSE(formulaireALaReponse) << "the identification form showed over the question";
        EXPECT_FALSE(actif());
        EXPECT_EQ(etat(), EnCoursDeSaisieDuLogin);
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(qztest::attendreLigne([&] { return licence->isVisible() && licence->isEnabled(); },
                                              DelaiLigneMs))
            << "no identification form after the refusal (state " << int(etat()) << ")";
        EXPECT_FALSE(modaleOuverte()) << "a window over the identification form";
        licence->EditLogin->clear();
        QTest::keyClicks(licence->EditLogin, "lec");
        EXPECT_EQ(licence->EditLogin->text().toUpper().toStdString(), "LEC") << "the form's code takes no key";
        capturerEcran(std::string("formulaire-") + c.nom);
        break;
    }
    case Changement::Reprise:
        // The new connection stays.
        EXPECT_GE(etat(), EnCoursDeSaisieDuLogin);
        EXPECT_NE(session.NumeroPlanningCourant, 0);
        EXPECT_TRUE(application->NetClient()->CommunicationActive());
        break;
    case Changement::ServiceArrete:
        EXPECT_FALSE(actif()) << "the web service was started by a click on \"D\xE9sactiver\"";
        break;
    case Changement::ServiceDemarre:
    case Changement::Verrou:
    case Changement::Rechargement:
        EXPECT_EQ(etat(), EnEdition);
        // None chosen in the picker.
        EXPECT_EQ(session.NumeroPlanningCourant, c.commande == Commande::Selecteur ? 0 : planning);
        break;
    }
    if (c.commande == Commande::BoutonServiceWeb && c.changement == Changement::Rechargement) {
        EXPECT_TRUE(actif()) << "the web service was stopped by a click across the base read again";
    }
    // Behind the lock, a password given across a change unlocks nothing,
    // and the code typed is not taken as the session's (after a refused
    // login, whatever the question was).
    if (c.commande == Commande::Onglet || c.commande == Commande::Cadenas || c.commande == Commande::Quitter ||
        c.autreCode || (c.changement == Changement::Refus && c.commande != Commande::ChoixPlanning)) {
        // After a reconnection the remembered login (SPR) goes on by
        // itself and, once accepted, identifies SPR and unlocks the window
        // as after any reconnection, whenever it comes: there only the code
        // typed is checked.
        if (c.changement != Changement::Reprise) {
            EXPECT_TRUE(fenetre->Verrouille()) << "unlocked by a password given across a change";
            EXPECT_TRUE(session.UtilisateurConnecte().empty()) << session.UtilisateurConnecte();
        }
        EXPECT_NE(session.UtilisateurConnecte(), "LEC");
        EXPECT_NE(session.CodeUtilisateurCourant, "LEC");
        EXPECT_FALSE(fenetre->LabelTitre->text().contains("LEC")) << fenetre->LabelTitre->text().toStdString();
    }
    for (const std::string& ligne : journal)
        EXPECT_EQ(ligne.find("n'a pas le droit d'activer"), std::string::npos) << ligne;
    capturerEcran(c.nom);
    // The identification form after a refusal closes.
    if (c.changement == Changement::Refus) {
        TEcranLicence* licence = application->EcranLicence();
        QTest::mouseClick(licence->BtnAnnuler, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(qztest::attendreLigne([&] { return !licence->isVisible(); }, DelaiLigneMs))
            << "Annuler does not close the identification form";
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, EtatDuClicRoute, ::testing::ValuesIn(Cas_),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// ---- The padlock, the code proposed, the title ----

using EtatDuClicFenetre = EtatDuClic;

// The padlock's unlock dialog, the data server lost while it shows, then
// Valider: the connection's screen, as every other road to a loss gives.
// The padlock asks through the screen that was current: the web service's
// settings (shown after the login) ask for the web service's login, the
// plannings in service for the password.
struct VerrouRoute : EtatDuClic, ::testing::WithParamInterface<const char*> {};

TEST_P(VerrouRoute, ThePadlocksUnlockDialogOverALossGivesTheConnectionScreen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string courant = GetParam();
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    if (courant == "PLANGS") {
        ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fenetre->OngletCourant() == courant; }))
        << fenetre->OngletCourant();
    QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(fenetre->Verrouille());
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fenetre->BoutonVerrou->isEnabled(); }));
    bool perdu = false;
    surModale = [&](QWidget& m) {
        if (perdu) {
            m.close();
            return;
        }
        perdu = true;
        perdreLeServeur();
        QPointer<QWidget> q = &m;
        auto* attente = new QTimer(&m);
        attente->setInterval(5);
        // Valider once the window has taken the loss in (its tabs those of
        // a disconnected program), as a person answers.
        QObject::connect(attente, &QTimer::timeout, [this, q, attente] {
            if (etat() != RechercheControleurSuspendue || !fenetre->OngletVisible("PRM_CNX"))
                return;
            attente->stop();
            if (q && q->isVisible())
                valider(*q);
        });
        attente->start();
    };
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale(
        [&] { QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5)); }));
    ASSERT_TRUE(perdu) << "no unlock dialog";
    // As the click's handler returns: the connection's screen with "Se
    // connecter", the Connexion tab current (not an empty pane that some
    // later event may or may not fill).
    auto* parametres = dynamic_cast<TFicheParametresClient*>(fenetre->FrameCourante());
    capturerEcran("verrou-perte-" + courant);
    ASSERT_TRUE(parametres && parametres->isVisible())
        << int(etat()) << " tab " << fenetre->OngletCourant() << " home picture " << fenetre->ImageAccueil->isVisible();
    EXPECT_TRUE(parametres->BtnConnecter->isVisible());
    EXPECT_EQ(fenetre->OngletCourant(), "PRM_CNX");
    EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("QzServeurPrincipalNouveauRechercherSuspendue")));
    EXPECT_FALSE(modaleOuverte());
    EXPECT_EQ(textes.size(), 1u) << textes.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EtatDuClic, VerrouRoute, ::testing::Values("PRM_PUB", "PLANGS"));

// LEC's session locked: the unlock dialog asked by a tab proposes LEC, who
// is logged in, not the code the program starts with.
TEST_F(EtatDuClicFenetre, TheUnlockDialogProposesTheUserLoggedIn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TPasswordDlgSkinee::CodeParDefaut() = "SPR";
    ASSERT_NO_FATAL_FAILURE(connecter("lec"));
    fenetre->Controleur->TraiterDelaiEcoule();
    ASSERT_TRUE(fenetre->Verrouille());
    TObjetAffichage* utilisateurs = fenetre->ControleOnglets->Collection()->ObjetParNom("UTLS");
    ASSERT_TRUE(utilisateurs);
    QPointer<TGraphicTab> onglet = fenetre->ControleOnglets->OngletDe(utilisateurs);
    ASSERT_TRUE(onglet && onglet->isVisible());
    QString code;
    surModale = [&](QWidget& m) {
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(&m); d && code.isEmpty()) {
            code = d->EditLogin->text();
            capturerEcran("code-propose");
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            m.close();
        }
    };
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale(
        [&] { QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, onglet->height() / 2)); }));
    EXPECT_EQ(code.toStdString(), "LEC");
}

// Behind the alert of a refused identification (a step refused, a wrong
// password), the title already says that the identification is over.
struct CasRefus {
    const char* nom;
    bool etape;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

struct TitreDuRefusRoute : EtatDuClic, ::testing::WithParamInterface<CasRefus> {};

TEST_P(TitreDuRefusRoute, BehindTheRefusalsAlertTheTitleSaysTheIdentificationIsOver)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasRefus& c = GetParam();
    if (c.etape)
        serveur->setRefusedStep(loopback::MuteStep::Identification, 1);
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && licence->EditLogin->isEnabled(); }))
        << int(etat());
    QString titre;
    surModale = [&](QWidget& m) {
        if (titre.isEmpty()) {
            titre = fenetre->LabelTitre->text();
            capturerEcran(std::string("refus-") + c.nom);
        }
        m.close();
    };
    QTest::keyClicks(licence->EditLogin, c.etape ? "spr" : "lec");
    if (!c.etape)
        QTest::keyClicks(licence->EditMotDePasse, "faux");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return !textes.empty() && !modaleOuverte(); })) << int(etat());
    EXPECT_FALSE(titre.contains(TexteCleQ("EcrClientNouveauIdentificationEnCours"))) << titre.toStdString();
    EXPECT_TRUE(titre.contains(TexteCleQ("EcrHttpPrincipalServiceArrete"))) << titre.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Refus, TitreDuRefusRoute,
                         ::testing::Values(CasRefus{"etape", true}, CasRefus{"mot_de_passe", false}),
                         [](const ::testing::TestParamInfo<CasRefus>& i) { return std::string(i.param.nom); });

// A message open when the data server is lost: behind it, the title says
// the loss at once and the web service's command is greyed.
TEST_F(EtatDuClicFenetre, BehindAMessageTheTitleSaysTheLossAtOnce)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    QString titre;
    bool bouton = true, menu = true;
    surModale = [&](QWidget& m) {
        perdreLeServeur();
        QPointer<QWidget> q = &m;
        auto* attente = new QTimer(&m);
        attente->setInterval(5);
        QObject::connect(attente, &QTimer::timeout, [&, q, attente] {
            if (actif() || etat() > DeconnecteDuControleur)
                return;
            attente->stop();
            titre = fenetre->LabelTitre->text();
            bouton = fenetre->BtnMettreEnServiceBase->isEnabled();
            menu = fenetre->Activerleserveur1->isEnabled();
            capturerEcran("message-perte");
            if (q)
                q->close();
        });
        attente->start();
    };
    // The state of the planning's service unit, a message.
    ASSERT_NO_FATAL_FAILURE(
        qztest::sousLaBouclePrincipale([&] { (*TMenuUtilitaires::OnClick(fenetre->CmdDesenregistrerServiceNT))(); }));
    ASSERT_FALSE(titre.isEmpty());
    EXPECT_TRUE(titre.contains(TexteCleQ("QzServeurPrincipalNouveauRechercherSuspendue"))) << titre.toStdString();
    EXPECT_FALSE(titre.contains(TexteCleQ("EcrHttpPrincipalServiceArrete"))) << titre.toStdString();
    EXPECT_FALSE(bouton);
    EXPECT_FALSE(menu);
}

// ---- Valider under a call that waits for the data server ----

// The roads to "Désactiver le service web" behind the lock.
struct ArretSousUnAppelRoute : EtatDuClic, ::testing::WithParamInterface<Commande> {};

// A subject's creation waits for the data server (its answer held) while
// the unlock dialog asks, another call waits for its turn behind it; then
// Valider. The click acts at once, though the dialog's loop is held under
// the wait: the service stops, the title says it waits for the call in
// flight, the call waiting for its turn is told it was not run (the stop's
// fault) and closed, and a new call finds no
// service, as at any stop. The data server's answer then goes to the call
// in flight, and the title says the service stopped.
TEST_P(ArretSousUnAppelRoute, ValiderStopsAtOnceAndTheCallInFlightIsAnswered)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    serviceWeb->Module().Parametres.DelaiArretMs = LimiteArretMs;
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    ASSERT_NE(port, 0);
    fenetre->SetVerrouille(true);
    ASSERT_TRUE(fenetre->Verrouille());

    qztest::RawHttpClient ecriture(port), enFile(port);
    ASSERT_TRUE(ecriture.connected() && enFile.connected());
    // Sent once the creation is in flight: sent with it, on its own
    // connection, it may come whole first and be run before it.
    const auto envoyerEnFile = [&] {
        EXPECT_TRUE(enFile.send(soapbrut::nombreMatieres(soapbrut::Spr)));
        EXPECT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().RequeteDiffereeEnAttente(); }));
    };
    const QString attente = TexteCleQ("EcrHttpPrincipalAttenteAppelEnCours");
    bool clic = false, actifApres = true, dialogueApres = true, nouvelAppelConnecte = true, enFileFermee = false;
    QString titreApres;
    QPointer<TPasswordDlgSkinee> dialogue;
    // Valider once the creation waits for the data server, from the wait's
    // own loop (which runs no timer: the click is posted when the data
    // server holds the answer), the other call sent and waiting for its
    // turn by then.
    const auto valider = [&] {
        clic = true;
        if (!dialogue) {
            ADD_FAILURE() << "no unlock dialog under the creation";
            return;
        }
        EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
        envoyerEnFile();
        QTest::mouseClick(dialogue->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        // What the click did, before anything else runs.
        actifApres = actif();
        titreApres = fenetre->LabelTitre->text();
        dialogueApres = dialogue && dialogue->isVisible();
        nouvelAppelConnecte = qztest::RawHttpClient(port).connected();
        capturerEcran("arret-sous-un-appel");
        // The call waiting for its turn, answered and closed by the stop (waited for
        // only once the stop came), the call in flight still unanswered.
        enFileFermee = !actifApres && fermeeParLArret(enFile);
        EXPECT_TRUE(ecriture.received().empty()) << ecriture.received();
        // The data server answers (the wait above ends only then).
        serveur->answerHeld();
    };
    tenirCreation(valider);
    surModale = [&](QWidget& m) {
        if (dialogue || !dynamic_cast<TPasswordDlgSkinee*>(&m)) {
            m.close();
            return;
        }
        dialogue = static_cast<TPasswordDlgSkinee*>(&m);
        EXPECT_TRUE(ecriture.send(
            soapbrut::creationTenue(soapbrut::Spr)));
    };
    bool fini = false;
    QTimer::singleShot(0, fenetre, [&] {
        if (GetParam() == Commande::BoutonServiceWeb)
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
        else
            (*TMenuUtilitaires::OnClick(fenetre->Activerleserveur1))();
        fini = true;
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return clic; })) << "the creation never waited for the data server";
    EXPECT_FALSE(actifApres) << "the web service still runs after Valider";
    EXPECT_TRUE(titreApres.contains(TexteCleQ("EcrHttpPrincipalServiceArrete")) && titreApres.contains(attente))
        << titreApres.toStdString();
    EXPECT_FALSE(dialogueApres);
    EXPECT_FALSE(nouvelAppelConnecte) << "a new call reached a service stopped";
    EXPECT_TRUE(enFileFermee) << enFile.received();
    EXPECT_TRUE(enFile.received().starts_with("HTTP/1.1 200 OK")) << enFile.received();
    EXPECT_EQ(soapbrut::corps(enFile.received()),
              TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee));
    // The call in flight has its answer.
    ASSERT_TRUE(ecriture.waitAnswer()) << ecriture.received();
    EXPECT_TRUE(ecriture.received().starts_with("HTTP/1.1 200 OK")) << ecriture.received();
    EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(ecriture.received())), "") << ecriture.received();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fini; }));
    EXPECT_TRUE(qztest::attendreProgramme([&] { return !fenetre->LabelTitre->text().contains(attente); }))
        << fenetre->LabelTitre->text().toStdString();
    EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("EcrHttpPrincipalServiceArrete")));
    EXPECT_FALSE(actif());
    EXPECT_EQ(application->Session().PlanningServiceArrete, application->Session().NumeroPlanningCourant);
    EXPECT_FALSE(fenetre->Verrouille());
    EXPECT_EQ(textes.size(), 1u) << "a message after Valider: " << textes.back().toStdString();
    serveur->setAnswerDelay({});
}

INSTANTIATE_TEST_SUITE_P(EtatDuClic, ArretSousUnAppelRoute,
                         ::testing::Values(Commande::BoutonServiceWeb, Commande::MenuServiceWeb),
                         [](const ::testing::TestParamInfo<Commande>& i) {
                             return std::string(i.param == Commande::BoutonServiceWeb ? "Button" : "Menu");
                         });

// ---- Closing the planning or quitting under a call that waits ----

// The commands that end the publication: the planning closed, the program
// quit (the window's close button, the menu).
enum class Fermeture { BoutonPlanning, MenuPlanning, Fenetre, MenuQuitter };

struct CasFermeture {
    const char* nom;
    Fermeture fermeture;
    // Behind the lock the unlock dialog asks first and Valider comes under
    // the wait; unlocked, the click itself does.
    bool verrouillee;
    // The inactivity lock comes after the click, while the call still
    // waits: the end clicked for is dropped (the stop stays).
    bool verrouApres = false;
    // "Désactiver le service web" clicked under the wait first: the
    // service already stopped, the call still waits.
    bool arreteAvant = false;
};

void PrintTo(const CasFermeture& c, std::ostream* os) { *os << c.nom; }

const CasFermeture CasFermeture_[] = {
    {"ClosePlanningButton", Fermeture::BoutonPlanning, true},
    {"ClosePlanningMenu", Fermeture::MenuPlanning, true},
    {"QuitCloseButton", Fermeture::Fenetre, true},
    {"QuitMenu", Fermeture::MenuQuitter, true},
    {"ClosePlanningButtonUnlocked", Fermeture::BoutonPlanning, false},
    {"QuitMenuUnlocked", Fermeture::MenuQuitter, false},
    {"ClosePlanningButtonThenLock", Fermeture::BoutonPlanning, true, true},
    {"QuitMenuThenLock", Fermeture::MenuQuitter, true, true},
    {"ClosePlanningButtonStoppedUnlocked", Fermeture::BoutonPlanning, false, false, true},
    {"QuitMenuStoppedUnlocked", Fermeture::MenuQuitter, false, false, true},
};

struct FermetureSousUnAppelRoute : EtatDuClic, ::testing::WithParamInterface<CasFermeture> {};

// A subject's creation waits for the data server (its answer held), another
// call waits for its turn behind it; then Valider (or the click itself).
// The click acts at once as a stop does: the service stops, the title says
// it waits for the call in flight, the call waiting for its turn is told
// it was not run and closed,
// a new call finds no service; the planning stays open and the program
// runs while the call waits. The data server's answer goes to the call in
// flight; only then does the planning close or the program quit, unless
// the window was locked meanwhile.
TEST_P(FermetureSousUnAppelRoute, TheServiceStopsAtOnceAndTheCloseWaitsForTheCallInFlight)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasFermeture& c = GetParam();
    const bool planning = c.fermeture == Fermeture::BoutonPlanning || c.fermeture == Fermeture::MenuPlanning;
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    serviceWeb->Module().Parametres.DelaiArretMs = LimiteArretMs;
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    ASSERT_NE(port, 0);
    const std::int32_t numero = session.NumeroPlanningCourant;
    ASSERT_NE(numero, 0);
    if (c.verrouillee)
        fenetre->SetVerrouille(true);
    ASSERT_EQ(fenetre->Verrouille(), c.verrouillee);

    qztest::RawHttpClient ecriture(port), enFile(port);
    ASSERT_TRUE(ecriture.connected() && enFile.connected());
    const auto envoyer = [&] {
        EXPECT_TRUE(ecriture.send(
            soapbrut::creationTenue(soapbrut::Spr)));
    };
    // Sent once the creation is in flight: sent with it, on its own
    // connection, it may come whole first and be run before it.
    const auto envoyerEnFile = [&] {
        EXPECT_TRUE(enFile.send(soapbrut::nombreMatieres(soapbrut::Spr)));
        EXPECT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().RequeteDiffereeEnAttente(); }));
    };
    const auto commander = [&] {
        switch (c.fermeture) {
        case Fermeture::BoutonPlanning:
            fenetre->BtnOuvrirPlanning->OnClick(fenetre->BtnOuvrirPlanning);
            break;
        case Fermeture::MenuPlanning:
            (*TMenuUtilitaires::OnClick(fenetre->CmdOuvrirPlanning))();
            break;
        case Fermeture::Fenetre:
            fenetre->close();
            break;
        case Fermeture::MenuQuitter:
            (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
            break;
        }
    };
    const QString attente = TexteCleQ("EcrHttpPrincipalAttenteAppelEnCours");
    bool clic = false, fini = false, actifApres = true, dialogueApres = true, nouvelAppelConnecte = true,
         enFileFermee = false, ouvertApres = false, finiApres = true;
    QString titreApres;
    QPointer<TPasswordDlgSkinee> dialogue;
    // Once the creation waits for the data server, from the wait itself,
    // the other call waiting for its turn.
    const auto sousLAttente = [&] {
        clic = true;
        EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
        envoyerEnFile();
        if (c.arreteAvant) {
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
            EXPECT_FALSE(actif());
        }
        if (!c.verrouillee) {
            commander();
            fini = true;
        } else if (dialogue) {
            QTest::mouseClick(dialogue->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            ADD_FAILURE() << "no unlock dialog under the creation";
        }
        // What the click did, before anything else runs.
        actifApres = actif();
        titreApres = fenetre->LabelTitre->text();
        dialogueApres = dialogue && dialogue->isVisible();
        ouvertApres = session.NumeroPlanningCourant == numero && etat() == EnEdition;
        finiApres = platform::MessageLoop::quitRequested() || !fenetre->isVisible();
        nouvelAppelConnecte = qztest::RawHttpClient(port).connected();
        capturerEcran(std::string("fermeture-sous-un-appel-") + c.nom);
        enFileFermee = !actifApres && fermeeParLArret(enFile);
        EXPECT_TRUE(ecriture.received().empty()) << ecriture.received();
        if (c.verrouApres) {
            fenetre->Controleur->TraiterDelaiEcoule();
            EXPECT_TRUE(fenetre->Verrouille());
        }
        serveur->answerHeld();
    };
    tenirCreation(sousLAttente);
    if (c.verrouillee) {
        surModale = [&](QWidget& m) {
            if (dialogue || !dynamic_cast<TPasswordDlgSkinee*>(&m)) {
                m.close();
                return;
            }
            dialogue = static_cast<TPasswordDlgSkinee*>(&m);
            envoyer();
        };
        QTimer::singleShot(0, fenetre, [&] {
            commander();
            fini = true;
        });
    } else {
        envoyer();
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return clic; })) << "the creation never waited for the data server";
    EXPECT_FALSE(actifApres) << "the web service still runs after the click";
    EXPECT_TRUE(titreApres.contains(TexteCleQ("EcrHttpPrincipalServiceArrete")) && titreApres.contains(attente))
        << titreApres.toStdString();
    EXPECT_FALSE(dialogueApres);
    EXPECT_TRUE(ouvertApres) << "the planning closed under the call in flight";
    EXPECT_FALSE(finiApres) << "the program quit under the call in flight";
    EXPECT_FALSE(nouvelAppelConnecte) << "a new call reached a service stopped";
    EXPECT_TRUE(enFileFermee) << enFile.received();
    EXPECT_TRUE(enFile.received().starts_with("HTTP/1.1 200 OK")) << enFile.received();
    EXPECT_EQ(soapbrut::corps(enFile.received()),
              TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee));
    // The call in flight has its answer.
    ASSERT_TRUE(ecriture.waitAnswer()) << ecriture.received();
    EXPECT_TRUE(ecriture.received().starts_with("HTTP/1.1 200 OK")) << ecriture.received();
    EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(ecriture.received())), "") << ecriture.received();
    EXPECT_TRUE(qztest::attendreProgramme([&] { return fini; }));
    // Then the command ends what it was clicked for, in the state it was
    // clicked in only. What the end of the call set going has run once a
    // later turn of the loop has.
    if (c.verrouApres) {
        // (Kept by the timer: a quit ends the wait at once.)
        const auto tour = std::make_shared<bool>(false);
        QTimer::singleShot(0, fenetre, [tour] { *tour = true; });
        EXPECT_TRUE(qztest::attendreProgramme([&] { return *tour; }));
        EXPECT_EQ(session.NumeroPlanningCourant, numero) << "the planning closed after the lock";
        EXPECT_EQ(etat(), EnEdition);
        EXPECT_FALSE(platform::MessageLoop::quitRequested()) << "the program quit after the lock";
        EXPECT_TRUE(fenetre->isVisible());
        EXPECT_TRUE(fenetre->Verrouille());
    } else if (planning) {
        EXPECT_TRUE(qztest::attendreProgramme([&] { return session.NumeroPlanningCourant == 0; }))
            << "the planning stays open";
        EXPECT_FALSE(platform::MessageLoop::quitRequested());
        EXPECT_TRUE(fenetre->isVisible());
    } else {
        qztest::attendreProgramme([] { return platform::MessageLoop::quitRequested(); });
        EXPECT_TRUE(platform::MessageLoop::quitRequested()) << "the program does not quit";
        EXPECT_FALSE(fenetre->isVisible());
    }
    EXPECT_FALSE(actif());
    // No message but the unlock dialog.
    for (std::size_t i = c.verrouillee ? 1 : 0; i < textes.size(); ++i)
        ADD_FAILURE() << "after the click: " << textes[i].toStdString();
    serveur->setAnswerDelay({});
}

INSTANTIATE_TEST_SUITE_P(EtatDuClic, FermetureSousUnAppelRoute, ::testing::ValuesIn(CasFermeture_),
                         [](const ::testing::TestParamInfo<CasFermeture>& i) { return std::string(i.param.nom); });

// "Activer le service web" while the call that "Désactiver" stopped under
// still waits for the data server: clicked in the window that the stop's
// Valider unlocked (no dialog), or once the padlock locked it again (the
// unlock dialog's Valider).
struct CasReprise {
    const char* nom;
    Commande commande;
    bool verrouille;
};
void PrintTo(const CasReprise& c, std::ostream* os) { *os << c.nom; }

struct RepriseSousUnAppelRoute : EtatDuClic, ::testing::WithParamInterface<CasReprise> {};

// The stop is staged as in ArretSousUnAppelRoute; then, the data server
// still holding the creation's answer, the web service is started again.
// The click shows its effect at once: the service listens again and the
// title says the base is published. A new call is answered once the call
// in flight is; the call in flight gets its one answer; nothing is left
// waiting for a click.
TEST_P(RepriseSousUnAppelRoute, ActiverUnderTheStoppedCallListensAgainAndEveryCallIsAnsweredOnce)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasReprise& c = GetParam();
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    ASSERT_NE(port, 0);
    // The service's port set, as an installed service has it: started
    // again, it listens there while the call in flight still holds a
    // connection of that port.
    serviceWeb->Module().Parametres.PortIp = port;
    fenetre->SetVerrouille(true);
    ASSERT_TRUE(fenetre->Verrouille());

    qztest::RawHttpClient ecriture(port);
    ASSERT_TRUE(ecriture.connected());
    std::unique_ptr<qztest::RawHttpClient> nouvel;
    // SPR's credentials (no password).
    const std::string& spr = soapbrut::Spr;
    const auto activer = [&] {
        if (c.commande == Commande::BoutonServiceWeb)
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
        else
            (*TMenuUtilitaires::OnClick(fenetre->Activerleserveur1))();
    };
    bool clic = false, arrete = false, enVol = false, actifApres = false, nouvelEnvoye = false;
    int dialogues = 0;
    QString titreApres, legendeApres;
    std::uint16_t portApres = 0;
    // Under the creation's wait (its loop runs no timer: posted when the
    // data server holds the answer): Valider stops the service, then it is
    // started again and a new call comes; then the data server answers.
    const auto sousLAttente = [&] {
        clic = true;
        auto* d = vues.empty() ? nullptr : dynamic_cast<TPasswordDlgSkinee*>(vues.front().data());
        if (!d) {
            ADD_FAILURE() << "no unlock dialog under the creation";
            serveur->answerHeld();
            return;
        }
        EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
        QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        arrete = !actif();
        if (c.verrouille) {
            QTest::mouseClick(fenetre->BoutonVerrou, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(fenetre->Verrouille());
        }
        activer();
        // What the click did, before anything else runs.
        enVol = serviceWeb->Module().RequeteEnTraitement();
        actifApres = actif();
        portApres = serviceWeb->Module().PortEcoute();
        titreApres = fenetre->LabelTitre->text();
        legendeApres = fenetre->BtnMettreEnServiceBase->Caption();
        capturerEcran(std::string("reprise-sous-un-appel-") + c.nom);
        if (portApres != 0) {
            nouvel = std::make_unique<qztest::RawHttpClient>(portApres);
            nouvelEnvoye = nouvel->connected() && nouvel->send(soapbrut::postSoap("PortAdmin", "Version", {}, spr));
        }
        EXPECT_TRUE(ecriture.received().empty()) << ecriture.received();
        serveur->answerHeld();
    };
    tenirCreation(sousLAttente);
    surModale = [&](QWidget& m) {
        if (!dynamic_cast<TPasswordDlgSkinee*>(&m)) {
            m.close();
            return;
        }
        if (++dialogues == 1) {
            // The stop's dialog: the creation is sent while it asks.
            EXPECT_TRUE(ecriture.send(soapbrut::creationTenue(spr)));
            return;
        }
        // The start's dialog, behind the padlock: Valider.
        valider(m);
    };
    bool fini = false;
    QTimer::singleShot(0, fenetre, [&] {
        activer();
        fini = true;
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return clic; })) << "the creation never waited for the data server";
    EXPECT_TRUE(arrete) << "Valider did not stop the web service";
    EXPECT_EQ(dialogues, c.verrouille ? 2 : 1);
    ASSERT_TRUE(enVol) << "the call ended before the click";
    EXPECT_TRUE(actifApres) << "the web service does not listen again after the click";
    EXPECT_EQ(portApres, port);
    EXPECT_TRUE(titreApres.contains(TexteCleQ("EcrSvcWPrincipalBasePubliee"))) << titreApres.toStdString();
    EXPECT_EQ(legendeApres, TexteCleQ("EcrSvcWPrincipalDesactiver"));
    EXPECT_TRUE(nouvelEnvoye) << "a new call found no service";
    // The call in flight has its one answer.
    ASSERT_TRUE(ecriture.waitAnswer()) << ecriture.received();
    EXPECT_TRUE(ecriture.received().starts_with("HTTP/1.1 200 OK")) << ecriture.received();
    EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(ecriture.received())), "") << ecriture.received();
    ASSERT_TRUE(ecriture.waitClosed()) << ecriture.received();
    EXPECT_EQ(ecriture.received().size(), ecriture.completeAnswer()) << "more than one answer: " << ecriture.received();
    // The new call is answered (served from the program's idle pass:
    // waited for in its loop).
    const auto reponse = [](qztest::RawHttpClient& client) {
        return qztest::attendreProgramme([&] {
            client.drain();
            return client.completeAnswer() > 0 || client.ended();
        }) && client.completeAnswer() > 0;
    };
    if (nouvel) {
        ASSERT_TRUE(reponse(*nouvel)) << nouvel->received();
        EXPECT_TRUE(nouvel->received().starts_with("HTTP/1.1 200 OK")) << nouvel->received();
        EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(nouvel->received())), "") << nouvel->received();
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fini; }));
    EXPECT_TRUE(actif());
    EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("EcrSvcWPrincipalBasePubliee")))
        << fenetre->LabelTitre->text().toStdString();
    EXPECT_EQ(session.PlanningServiceArrete, 0);
    EXPECT_FALSE(modaleOuverte());
    for (std::size_t i = static_cast<std::size_t>(dialogues); i < textes.size(); ++i)
        ADD_FAILURE() << "a message after Valider: " << textes[i].toStdString();
    // The next call is answered by the service as it runs.
    qztest::RawHttpClient apres(serviceWeb->Module().PortEcoute());
    ASSERT_TRUE(apres.send(soapbrut::postSoap("PortAdmin", "Version", {}, spr)));
    ASSERT_TRUE(reponse(apres)) << apres.received();
    EXPECT_TRUE(apres.received().starts_with("HTTP/1.1 200 OK")) << apres.received();
    serveur->setAnswerDelay({});
}

const CasReprise CasReprise_[] = {
    {"Button", Commande::BoutonServiceWeb, false},
    {"Menu", Commande::MenuServiceWeb, false},
    {"ButtonLockedAgain", Commande::BoutonServiceWeb, true},
    {"MenuLockedAgain", Commande::MenuServiceWeb, true},
};

INSTANTIATE_TEST_SUITE_P(EtatDuClic, RepriseSousUnAppelRoute, ::testing::ValuesIn(CasReprise_),
                         [](const ::testing::TestParamInfo<CasReprise>& i) { return std::string(i.param.nom); });

// ---- Under the login after a loss ----

// The data server lost, then back; the login sent again and its answer not
// yet come (the identification under way, state 26): "Activer le service
// web" or "Fermer le planning" clicked then, Valider given in the unlock
// dialog before the answer. The web service was running before the loss
// (the remembered login goes by itself) or stopped by the operator (the
// identification form asks for the login: SPR typed). The login is then
// accepted (the base read) or refused (SPR's password changed on the
// server); the calls processed at once or at the idle pass.
struct CasSousLeLogin {
    const char* nom;
    Commande commande;
    bool accepte;
    bool arreteAvant;
    bool differe;
};
void PrintTo(const CasSousLeLogin& c, std::ostream* os) { *os << c.nom; }

const CasSousLeLogin CasSousLeLogin_[] = {
    {"ActivateButtonAcceptedStoppedDeferred", Commande::BoutonServiceWeb, true, true, true},
    {"ActivateButtonAcceptedStoppedAtOnce", Commande::BoutonServiceWeb, true, true, false},
    {"ActivateMenuAcceptedRunningDeferred", Commande::MenuServiceWeb, true, false, true},
    {"ActivateButtonAcceptedRunningAtOnce", Commande::BoutonServiceWeb, true, false, false},
    {"ActivateButtonRefusedStoppedDeferred", Commande::BoutonServiceWeb, false, true, true},
    {"ActivateMenuRefusedRunningAtOnce", Commande::MenuServiceWeb, false, false, false},
    {"ClosePlanningButtonAcceptedRunning", Commande::BoutonPlanning, true, false, true},
    {"ClosePlanningMenuAcceptedStopped", Commande::MenuPlanning, true, true, false},
    {"ClosePlanningButtonRefusedRunning", Commande::BoutonPlanning, false, false, true},
};

struct SousLeLoginRoute : EtatDuClic, ::testing::WithParamInterface<CasSousLeLogin> {};

// "Activer" with no base loaded publishes nothing then (no call is
// answered, nothing says the user lacks the right): the operator's wish is
// kept, and the service starts once, when the base has been read; after a
// refusal nothing listens. "Fermer le planning" closes the connection: the
// login's answer has nothing to come back to.
TEST_P(SousLeLoginRoute, ACommandGivenWhileTheLoginIsPendingActsOnlyOnALoadedBase)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasSousLeLogin& c = GetParam();
    const bool activer = c.commande == Commande::BoutonServiceWeb || c.commande == Commande::MenuServiceWeb;
    TSessionClient& session = application->Session();
    TFicheNetClient* net = application->NetClient();
    TFicheSvcWPrincipal& module = serviceWeb->Module();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::int32_t planning = session.NumeroPlanningCourant;
    ASSERT_NE(planning, 0);
    const std::uint16_t portHttp = module.PortEcoute();
    ASSERT_NE(portHttp, 0);
    // The service's port set, as an installed service has it: started
    // again, it listens there.
    module.Parametres.PortIp = portHttp;
    module.Parametres.DiffererTraitementSoap = c.differe;
    if (c.arreteAvant) {
        // "Désactiver le service web" (SPR logged in: no dialog).
        ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale(
            [&] { fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase); }));
        ASSERT_FALSE(actif());
        ASSERT_EQ(session.PlanningServiceArrete, planning);
    }

    // The loss; the data server back (SPR's password changed when the
    // login is to be refused), the answer of the identification held.
    const std::uint16_t port = serveur->port();
    perdreLeServeur();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue && !modaleOuverte(); }))
        << int(etat());
    ASSERT_FALSE(actif());
    loopback::Seed servie = graine;
    if (!c.accepte)
        for (loopback::SeedUser& u : servie.users)
            if (u.code == "SPR")
                u.password = "AUTRE";
    // A subject that only the base served from now on has: a read that
    // finds it was answered from the base read after the login.
    {
        loopback::Seed matiere;
        std::string erreur;
        ASSERT_TRUE(loopback::parseSeed("subject code=TENUE label=Tenue\n", matiere, erreur)) << erreur;
        servie.records.insert(servie.records.end(), matiere.records.begin(), matiere.records.end());
    }
    serveur = std::make_unique<loopback::Server>(servie);
    ASSERT_TRUE(serveur->listen(port));
    serveur->setIdentificationDelay(-1);
    net->EffacerBlocage();
    const std::size_t debut = journal.size();
    const auto lignes = [&](const std::string& t) {
        return std::count_if(journal.begin() + static_cast<std::ptrdiff_t>(debut), journal.end(),
                             [&](const std::string& l) { return l.find(t) != std::string::npos; });
    };
    const auto journalDepuis = [&] {
        std::string t;
        for (std::size_t i = debut; i < journal.size(); ++i)
            t += "\n  " + journal[i];
        return t;
    };
    session.SetEtatClient(DeconnecteDuControleur);
    const auto loginEnAttente = [&] {
        const std::vector<std::int32_t> connexions = serveur->connections();
        return etat() == EnCoursDeLogin && std::any_of(connexions.begin(), connexions.end(), [&](std::int32_t n) {
                   return !serveur->userOf(n).empty();
               });
    };
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return loginEnAttente() || (licence->isVisible() && licence->EditLogin->isEnabled()); }))
        << int(etat()) << journalDepuis();
    // The web service's stop took the planning's name: the form asks.
    ASSERT_EQ(!loginEnAttente(), c.arreteAvant) << int(etat());
    if (c.arreteAvant) {
        licence->EditLogin->clear();
        licence->EditMotDePasse->clear();
        QTest::keyClicks(licence->EditLogin, "spr");
        QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(qztest::attendreProgramme(loginEnAttente)) << int(etat()) << journalDepuis();
    }
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    ASSERT_EQ(session.NumeroPlanningCourant, planning);
    ASSERT_TRUE(fenetre->Verrouille());
    // Nothing runs under the login: the command offered is "Activer".
    ASSERT_FALSE(actif());
    EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalActiver"));

    // Every message, as it shows (a failed start's alert shows from the
    // unlock dialog's click, which stays the application's modal window).
    const auto messagesVus = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && dynamic_cast<TOLCustomBoiteDeDialogue*>(w) &&
                !dynamic_cast<TPasswordDlgSkinee*>(w) && std::find(vues.begin(), vues.end(), w) == vues.end()) {
                vues.emplace_back(w);
                textes.push_back(texte(*w));
                w->close();
            }
    };
    QTimer balayage;
    QObject::connect(&balayage, &QTimer::timeout, messagesVus);
    balayage.start(5);
    // The command, Valider in its unlock dialog (the users the program
    // knows are those of before the loss: SPR without password).
    bool dialogue = false, fini = false;
    surModale = [&](QWidget& m) {
        if (dialogue || !dynamic_cast<TPasswordDlgSkinee*>(&m)) {
            m.close();
            return;
        }
        dialogue = true;
        valider(m);
    };
    QTimer::singleShot(0, fenetre, [&] {
        switch (c.commande) {
        case Commande::BoutonServiceWeb:
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
            break;
        case Commande::MenuServiceWeb:
            (*TMenuUtilitaires::OnClick(fenetre->Activerleserveur1))();
            break;
        case Commande::BoutonPlanning:
            fenetre->BtnOuvrirPlanning->OnClick(fenetre->BtnOuvrirPlanning);
            break;
        case Commande::MenuPlanning:
            (*TMenuUtilitaires::OnClick(fenetre->CmdOuvrirPlanning))();
            break;
        default:
            ADD_FAILURE() << "not a command of this table";
        }
        fini = true;
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fini; }));
    ASSERT_TRUE(dialogue) << "no unlock dialog";
    QCoreApplication::processEvents();
    messagesVus();
    const std::size_t messagesDeLaCommande = textes.size();
    for (std::size_t i = 1; i < textes.size(); ++i)
        ADD_FAILURE() << "after Valider: " << textes[i].toStdString();
    EXPECT_EQ(lignes("Service web impossible"), 0) << journalDepuis();
    EXPECT_EQ(lignes("HTTP : "), 0) << journalDepuis();
    // Nothing listens under the login (nobody logged in, no base).
    EXPECT_FALSE(actif());
    EXPECT_EQ(module.PortEcoute(), 0);
    EXPECT_FALSE(qztest::RawHttpClient(portHttp).connected()) << "a call reached a web service with no base";
    if (activer) {
        EXPECT_EQ(etat(), EnCoursDeLogin);
        EXPECT_EQ(session.NumeroPlanningCourant, planning);
        EXPECT_EQ(session.PlanningServiceArrete, 0) << "the operator's start is not kept";
        EXPECT_EQ(lignes("il sera publi\xE9 une fois la base charg\xE9" "e"), 1) << journalDepuis();
        EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("EcrClientNouveauIdentificationEnCours")))
            << fenetre->LabelTitre->text().toStdString();
    } else {
        // The planning closed, its connection with it.
        EXPECT_EQ(session.NumeroPlanningCourant, 0);
        EXPECT_LE(etat(), DeconnecteDuControleur);
        EXPECT_FALSE(net->CommunicationActive());
    }
    capturerEcran(std::string("sous-le-login-") + c.nom);

    // The data server's answer.
    serveur->answerHeld();
    if (!activer) {
        // Nothing comes back to the planning closed (the wait also ends
        // where a connection left open would lead: the base read, or the
        // refusal's identification form).
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            return etat() == RechercheControleurSuspendue || etat() == EnEdition || etat() == EnCoursDeSaisieDuLogin;
        })) << int(etat());
        const auto tour = std::make_shared<bool>(false);
        QTimer::singleShot(50, fenetre, [tour] { *tour = true; });
        ASSERT_TRUE(qztest::attendreProgramme([&] { return *tour; }));
        EXPECT_EQ(etat(), RechercheControleurSuspendue);
        EXPECT_EQ(session.NumeroPlanningCourant, 0);
        EXPECT_EQ(lignes("Connect\xE9 en tant que"), 0) << journalDepuis();
        EXPECT_EQ(lignes("Base charg\xE9" "e"), 0) << journalDepuis();
        EXPECT_FALSE(licence->isVisible());
        EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("QzServeurPrincipalNouveauRechercherSuspendue")))
            << fenetre->LabelTitre->text().toStdString();
    } else if (c.accepte) {
        // Published once the base is read: one start, a new one.
        ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == EnEdition; })) << int(etat()) << journalDepuis();
        EXPECT_TRUE(actif()) << journalDepuis();
        EXPECT_EQ(lignes("Base charg\xE9" "e : "), 1) << journalDepuis();
        EXPECT_EQ(lignes("Service web publi\xE9"), 1) << journalDepuis();
        EXPECT_EQ(lignes("le service web reprend les appels"), 0) << journalDepuis();
        EXPECT_EQ(lignes("le service web reste arr\xEAt\xE9"), 0) << journalDepuis();
        EXPECT_EQ(module.PortEcoute(), portHttp);
        EXPECT_TRUE(fenetre->LabelTitre->text().contains(TexteCleQ("EcrSvcWPrincipalBasePubliee") + " SPR"))
            << fenetre->LabelTitre->text().toStdString();
        EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalDesactiver"));
        // A read is answered from the base loaded.
        qztest::RawHttpClient nombre(portHttp);
        ASSERT_TRUE(nombre.send(soapbrut::nombreMatieres(soapbrut::Spr)));
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            nombre.drain();
            return nombre.completeAnswer() > 0 || nombre.ended();
        })) << nombre.received();
        EXPECT_TRUE(nombre.received().starts_with("HTTP/1.1 200 OK")) << nombre.received();
        EXPECT_EQ(soapbrut::valeurRetour(soapbrut::corps(nombre.received())), "1") << nombre.received();
    } else {
        // Refused: nobody logged in, nothing listens.
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            return etat() == EnCoursDeSaisieDuLogin && lignes("Connexion refus\xE9" "e par le serveur") > 0;
        })) << int(etat()) << journalDepuis();
        ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && !modaleOuverte(); }));
        EXPECT_FALSE(actif());
        EXPECT_EQ(module.PortEcoute(), 0);
        EXPECT_FALSE(qztest::RawHttpClient(portHttp).connected()) << "a call reached a web service after the refusal";
        EXPECT_EQ(lignes("Service web publi\xE9"), 0) << journalDepuis();
        EXPECT_FALSE(fenetre->LabelTitre->text().contains(TexteCleQ("EcrSvcWPrincipalBasePubliee")))
            << fenetre->LabelTitre->text().toStdString();
        EXPECT_TRUE(session.UtilisateurConnecte().empty());
    }
    // Nothing but the refusal's alert after the answer.
    messagesVus();
    const QString accesImpossible = TexteCleQ("EcrNetClientAccesBaseImpossible");
    for (std::size_t i = messagesDeLaCommande; i < textes.size(); ++i)
        if (c.accepte || !activer || !textes[i].contains(accesImpossible))
            ADD_FAILURE() << "after the answer: " << textes[i].toStdString();
    EXPECT_EQ(lignes("Service web impossible"), 0) << journalDepuis();
    EXPECT_TRUE(fenetre->isVisible());
    capturerEcran(std::string("sous-le-login-apres-") + c.nom);
}

INSTANTIATE_TEST_SUITE_P(EtatDuClic, SousLeLoginRoute, ::testing::ValuesIn(CasSousLeLogin_),
                         [](const ::testing::TestParamInfo<CasSousLeLogin>& i) { return std::string(i.param.nom); });

// ---- A close or quit dropped across a base read again ----

// "Fermer le planning" or Quitter clicked while a subject's creation waits
// for the data server: the web service stops at once, the end waits for
// the call. Before the call ends, the base is read again (another client's
// exclusive mode ended with its changes kept) or the connection is lost
// and made again: the end clicked for is dropped (the state it was clicked
// in has ended), and the stop stays the operator's: the base read again
// leaves the service stopped, as after "Désactiver", and the title and
// the log say so.
enum class Relecture { FinModeExclusif, PerteEtReprise };

struct CasFermetureRelue {
    const char* nom;
    Fermeture fermeture;
    Relecture relecture;
};
void PrintTo(const CasFermetureRelue& c, std::ostream* os) { *os << c.nom; }

const CasFermetureRelue CasFermetureRelue_[] = {
    {"ClosePlanningExclusiveModeEnded", Fermeture::BoutonPlanning, Relecture::FinModeExclusif},
    {"QuitExclusiveModeEnded", Fermeture::MenuQuitter, Relecture::FinModeExclusif},
    {"ClosePlanningLossAndReconnection", Fermeture::BoutonPlanning, Relecture::PerteEtReprise},
    {"QuitLossAndReconnection", Fermeture::MenuQuitter, Relecture::PerteEtReprise},
};

struct FermetureRelueRoute : EtatDuClic, ::testing::WithParamInterface<CasFermetureRelue> {};

TEST_P(FermetureRelueRoute, TheStopOfADroppedCloseStaysAcrossTheBaseReadAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasFermetureRelue& c = GetParam();
    TSessionClient& session = application->Session();
    TFicheNetClient* net = application->NetClient();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    ASSERT_NE(port, 0);
    const std::int32_t numero = session.NumeroPlanningCourant;
    ASSERT_NE(numero, 0);
    ASSERT_FALSE(fenetre->Verrouille());
    const auto lignes = [&](const std::string& t) {
        return std::count_if(journal.begin(), journal.end(),
                             [&](const std::string& l) { return l.find(t) != std::string::npos; });
    };
    const std::string chargee = "Base charg\xE9" "e : ";
    const auto chargees = lignes(chargee);
    const std::uint16_t portDonnees = serveur->port();

    qztest::RawHttpClient ecriture(port);
    ASSERT_TRUE(ecriture.connected());
    const std::string requete = soapbrut::creationTenue(soapbrut::Spr);
    bool clic = false, actifApres = true;
    // Once the creation waits for the data server, from the wait itself:
    // the click (unlocked: no dialog), then the change, then the answer.
    const auto sousLAttente = [&] {
        clic = true;
        if (c.fermeture == Fermeture::BoutonPlanning)
            fenetre->BtnOuvrirPlanning->OnClick(fenetre->BtnOuvrirPlanning);
        else
            (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
        actifApres = actif();
        if (c.relecture == Relecture::FinModeExclusif) {
            // The end of the mode is seen before the call's answer comes.
            const auto fins = lignes("Fin du mode exclusif : la base est recharg");
            serveur->announceValidatedRelease();
            EXPECT_TRUE(qztest::attendreLigne(
                [&] { return lignes("Fin du mode exclusif : la base est recharg") > fins; }, DelaiLigneMs));
            serveur->answerHeld();
        } else {
            perdreLeServeur();
        }
    };
    tenirCreation(sousLAttente);
    ASSERT_TRUE(ecriture.send(requete));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return clic; })) << "the creation never waited for the data server";
    EXPECT_FALSE(actifApres) << "the web service still runs after the click";
    if (c.relecture == Relecture::PerteEtReprise) {
        // The data server back; "Se connecter"; the login, asked by the
        // form when the service's planning name went with its stop.
        ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue && !modaleOuverte(); }))
            << int(etat());
        serveur = std::make_unique<loopback::Server>(graine);
        ASSERT_TRUE(serveur->listen(portDonnees));
        net->EffacerBlocage();
        session.SetEtatClient(DeconnecteDuControleur);
    }
    // The base read again, its state's step done.
    const auto relue = [&] { return lignes(chargee) > chargees && etat() == EnEdition; };
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return relue() || (licence->isVisible() && licence->EditLogin->isEnabled()); }))
        << int(etat()) << " " << (journal.empty() ? std::string() : journal.back());
    if (!relue()) {
        ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    }
    ASSERT_TRUE(qztest::attendreProgramme(relue)) << int(etat());
    // What the end of the call set going has run once a later turn of the
    // loop has.
    const auto tour = std::make_shared<bool>(false);
    QTimer::singleShot(0, fenetre, [tour] { *tour = true; });
    EXPECT_TRUE(qztest::attendreProgramme([&] { return *tour; }));
    EXPECT_FALSE(platform::MessageLoop::quitRequested()) << "the program quits after the change";
    EXPECT_TRUE(fenetre->isVisible());
    EXPECT_EQ(session.NumeroPlanningCourant, numero) << "the planning closed after the change";
    // The stop stays, and the window says it.
    EXPECT_FALSE(actif()) << "the web service published again after the operator stopped it";
    EXPECT_EQ(session.PlanningServiceArrete, numero);
    EXPECT_EQ(lignes("le service web reste arr\xEAt\xE9"), 1);
    const QString titre = fenetre->LabelTitre->text();
    EXPECT_TRUE(titre.contains(TexteCleQ("EcrHttpPrincipalServiceArrete"))) << titre.toStdString();
    EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalActiver"));
    EXPECT_FALSE(qztest::RawHttpClient(port).connected()) << "a call reached the web service";
    capturerEcran(std::string("fermeture-relue-") + c.nom);
    serveur->setAnswerDelay({});
}

INSTANTIATE_TEST_SUITE_P(EtatDuClic, FermetureRelueRoute, ::testing::ValuesIn(CasFermetureRelue_),
                         [](const ::testing::TestParamInfo<CasFermetureRelue>& i) { return std::string(i.param.nom); });

} // namespace etat_du_clic
