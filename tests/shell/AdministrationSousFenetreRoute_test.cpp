// The windowed program against the loopback data server: a change made in
// the users list (a user's password lock toggled, a user's name typed in
// place) waits for the data server's answer, and a window opens above that
// wait: the data server's message, an alert, the in-place editor of the
// connection's address. The data server answers while that window is
// open: the list takes the outcome at once (its entry ends, the change is
// in the user table), and the calls sent meanwhile are answered, the window
// still open. The latency from the data server's answer is written to the
// test's output (a busy machine makes it longer, not wrong).
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/CommunicationTcp.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace administration_sous_fenetre {

// How long the row keeps its window open for the outcome and the calls
// after the data server answered, before it records the fault and closes
// it: well inside the hang guard.
constexpr int DelaiLigneMs = 10000;
const char* const TexteMessageServeur = "Sauvegarde du serveur de donn\xE9" "es \xE0 midi.";
const char* const TexteAlerte = "Alerte pendant la modification.";
const char* const NouveauNom = "Alice C.";

// The change the list sends to the data server.
enum class Demande {
    Verrou, // ABC's password lock toggled (a double click on its "V" cell)
    Nom,    // ABC's name typed in place, then Return
};

// What opens above the change's wait.
enum class Vue {
    MessageServeur, // the data server's message
    Alerte,         // an alert of the program's own
    EditeurAdresse, // the connection's settings: the address's in-place editor
};

struct Cas {
    Demande demande;
    Vue vue;
};

std::string nomCas(const Cas& c)
{
    const char* vues[] = {"ServerMessage", "Alert", "AddressEditor"};
    return std::string(vues[static_cast<int>(c.vue)]) + (c.demande == Demande::Verrou ? "OverALockToggle" : "OverAName");
}

void PrintTo(const Cas& c, std::ostream* os) { *os << nomCas(c); }

QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

// The visible skinned dialog whose text holds `t`, null when none.
TOLCustomBoiteDeDialogue* dialogueAvec(const QString& t)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(w); d && d->isVisible() && texte(*d).contains(t))
            return d;
    return nullptr;
}

struct AdministrationSousFenetreRoute : qztest::FenetreSousAttente, ::testing::WithParamInterface<Cas> {
    TFicheListeUtilisateurs* liste = nullptr;
    std::unique_ptr<TFicheParametresClient> parametres;
    QPointer<QWidget> cible; // the users list's viewport
    QPoint point;            // ABC's cell of the change
    bool verrouAvant = false;
    bool gesteFait = false, nomTape = false, tenue = false;
    QPointer<QWidget> vue; // the row's window, once shown
    bool vueMontree = false;
    qint64 delaiIssue = -1;     // the outcome in the list, from the data server's answer
    bool ouverteALaFin = false; // the window still open when all had come
    std::vector<std::string> fautes;

    void TearDown() override
    {
        guetteur.stop();
        parametres.reset();
        qztest::FenetreSousAttente::TearDown();
    }

    const TypeUtilisateur* abc() const
    {
        TBaseUtilisateurs& b = BaseUtilisateurs();
        return b.TrouverUtilisateurParCode("ABC") ? b.Utilisateurs.Courant() : nullptr;
    }

    // The list took the data server's answer: its entry is over and the
    // change is in the user table.
    bool issue() const
    {
        const TypeUtilisateur* u = abc();
        if (!u || liste->ListeUtilisateurs->Liste->EditionCelluleEnCours())
            return false;
        return GetParam().demande == Demande::Verrou ? u->MotDePasseModifiable != verrouAvant
                                                     : u->Affichage == NouveauNom;
    }

    bool venu()
    {
        if (delaiIssue < 0 && depuisLaReponse.isValid() && issue())
            delaiIssue = depuisLaReponse.elapsed();
        return repondus() && delaiIssue >= 0;
    }

    // Shows the users list and aims at ABC's cell of the row's change.
    void preparer()
    {
        ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        liste = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
        ASSERT_TRUE(liste);
        TRynStringList* l = liste->ListeUtilisateurs->Liste;
        const int colonne = GetParam().demande == Demande::Verrou ? 4 : 1;
        const auto& table = liste->TableUtilisateursListe();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (BaseUtilisateurs().TrouverUtilisateurParNumero(table[i].NumeroUtilisateur) &&
                BaseUtilisateurs().Utilisateurs.Courant()->Code == "ABC") {
                QRect r;
                l->RectangleCellule(colonne, static_cast<int>(i) + l->FixedRows(), r);
                cible = l->viewport();
                point = r.center();
            }
        ASSERT_TRUE(cible) << "no line for ABC";
        ASSERT_TRUE(abc());
        verrouAvant = abc()->MotDePasseModifiable;
    }

    // The data server holds the change's answer: the row's window opens
    // above the wait, from an event of its own.
    void ouvrirVue()
    {
        switch (GetParam().vue) {
        case Vue::MessageServeur:
            for (std::int32_t c : serveur->connections())
                if (serveur->loggedIn(c))
                    serveur->sendMessage(c, TexteMessageServeur);
            break;
        case Vue::Alerte: AfficherMessage(true, TexteAlerte, "", GMAlerte, MDBOk); break;
        case Vue::EditeurAdresse:
            parametres = std::make_unique<TFicheParametresClient>(application->Session(), *application->NetClient(),
                                                                  [] { return std::string(); });
            parametres->RBConnexionAuServeurClick();
            parametres->resize(500, 300);
            parametres->show();
            QTest::mouseClick(parametres->PanelSaisieAdresseIpServeur, Qt::LeftButton, {},
                              QPoint(10, parametres->PanelSaisieAdresseIpServeur->height() / 2));
            break;
        }
    }

    QWidget* vueOuverte() const
    {
        switch (GetParam().vue) {
        case Vue::MessageServeur: return dialogueAvec(TexteQt(TexteMessageServeur));
        case Vue::Alerte: return dialogueAvec(QString::fromLatin1(TexteAlerte));
        case Vue::EditeurAdresse: {
            QWidget* champ = ChampSaisieSimpleOuvert();
            return champ && champ->isVisible() ? champ : nullptr;
        }
        }
        return nullptr;
    }

    static void fermer(QWidget& w)
    {
        if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(&w)) {
            for (TOLBDBouton bouton : {OLBFermer, OLBOK})
                if (d->Bouton(bouton)) {
                    d->Bouton(bouton)->Click();
                    return;
                }
            w.close();
        } else {
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    }

    // From any loop: the name typed in the list's entry; once the change
    // is held, the row's window; once it shows, the calls are sent and the
    // data server answers; the window stays open until the outcome and
    // both answers have come (or the row's deadline), then it is closed.
    void guetter() override
    {
        suivre();
        if (GetParam().demande == Demande::Nom && gesteFait && !nomTape && !tenue)
            if (auto* champ = dynamic_cast<QLineEdit*>(ChampSaisieSimpleOuvert()); champ && champ->isVisible()) {
                nomTape = true;
                champ->setText(QString::fromLatin1(NouveauNom));
                QTest::keyClick(champ, Qt::Key_Return);
                return;
            }
        if (!tenue || vueMontree)
            return;
        QWidget* v = vueOuverte();
        if (!v)
            return;
        vue = v;
        vueMontree = true;
        const std::string spr = soapbrut::Spr;
        EXPECT_TRUE(envoyer(premier, soapbrut::postSoap("PortCours", "TousLesCours", {}, spr)));
        EXPECT_TRUE(envoyer(second, soapbrut::postSoap("PortAdmin", "Version", {}, spr)));
        leverAttente();
        QPointer<QWidget> q = vue;
        auto* suivi = new QTimer(vue);
        suivi->setInterval(5);
        QObject::connect(suivi, &QTimer::timeout, [this, q, suivi] {
            const bool fini = venu();
            if (!fini && depuisLaReponse.elapsed() < DelaiLigneMs)
                return;
            suivi->stop();
            ouverteALaFin = fini && q && q->isVisible();
            if (!fini)
                fautes.push_back("the outcome or the calls did not come while the window showed");
            if (q)
                fermer(*q);
        });
        suivi->start();
    }
};

// The change waits for the data server, the row's window opens above the
// wait, the data server answers: the list shows the outcome and both calls
// are answered while the window is still open; the data server received
// the change once.
TEST_P(AdministrationSousFenetreRoute, TheListTakesTheAnswerWhileTheWindowStaysOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    ASSERT_NO_FATAL_FAILURE(preparer());
    serveur->clearRequestLog();
    serveur->setAdministrationDelay(-1);
    serveur->setLog([this](const std::string& ligne) {
        if (tenue || ligne.find("administration answer held") == std::string::npos)
            return;
        tenue = true;
        QTimer::singleShot(0, fenetre, [this] { ouvrirVue(); });
    });
    // The change, made from the main loop as the operator makes it.
    QTimer::singleShot(0, fenetre, [this] {
        gesteFait = true;
        QTest::mouseDClick(cible, Qt::LeftButton, {}, point);
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return vueMontree && (!vue || !vue->isVisible()); }, 3 * DelaiLigneMs))
        << (vueMontree ? "the window never closed" : tenue ? "the window never showed" : "the change was never sent");
    ASSERT_TRUE(qztest::attendreProgramme([&] { return venu(); }, 3 * DelaiLigneMs));
    std::printf("[ latency  ] %s: outcome in the list %lld ms, calls %lld ms and %lld ms after the data server\n",
                nomCas(GetParam()).c_str(), static_cast<long long>(delaiIssue), static_cast<long long>(delaiPremier),
                static_cast<long long>(delaiSecond));
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_TRUE(ouverteALaFin) << "outcome " << delaiIssue << " ms, calls " << delaiPremier << " ms and " << delaiSecond
                               << " ms after the data server, once the window had closed";
    for (auto* client : {premier.get(), second.get()}) {
        EXPECT_TRUE(client->received().starts_with("HTTP/1.1 200 OK")) << client->received();
        EXPECT_EQ(client->received().find("Fault>"), std::string::npos) << client->received();
    }
    const auto demandes = serveur->administrationLog();
    ASSERT_EQ(demandes.size(), 1u);
    EXPECT_EQ(demandes.front().code, CM_MODIFIER_UTILISATEUR);
    EXPECT_EQ(application->Session().EtatClient(), EnEdition);
}

// What ends the change's wait other than its answer, or comes before it.
enum class Fin {
    EcranQuitte,     // the operator goes to another screen: the list leaves the window
    ConnexionPerdue, // the data server drops the connection
};

struct FinDeDemande : AdministrationSousFenetreRoute {};

// The list's screen left, or the connection lost, while the change waits:
// the change ends (its answer taken, or the loss), the screen left is freed
// only after, and nothing touches it once freed (the sanitizer build stops
// the test on any use of freed memory or of a stack gone).
TEST_P(FinDeDemande, TheChangeEndsCleanly)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Fin fin = GetParam().vue == Vue::MessageServeur ? Fin::EcranQuitte : Fin::ConnexionPerdue;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    ASSERT_NO_FATAL_FAILURE(preparer());
    QPointer<QWidget> ecran = liste;
    // The messages kept rather than shown: the one that tells the operator
    // of the change cut by the loss among them.
    std::unique_ptr<qztest::MessagesRetenus> messages;
    if (fin == Fin::ConnexionPerdue)
        messages = std::make_unique<qztest::MessagesRetenus>();
    serveur->setAdministrationDelay(-1);
    serveur->setLog([this, fin](const std::string& ligne) {
        if (tenue || ligne.find("administration answer held") == std::string::npos)
            return;
        tenue = true;
        QTimer::singleShot(0, fenetre, [this, fin] {
            if (fin == Fin::EcranQuitte) {
                EXPECT_TRUE(fenetre->AfficherOnglet("PLANGS", "LISTE", false, false));
                leverAttente();
            } else {
                serveur->closeConnections();
            }
        });
    });
    QTimer::singleShot(0, fenetre, [this] {
        gesteFait = true;
        QTest::mouseDClick(cible, Qt::LeftButton, {}, point);
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return tenue; })) << "the change was never sent";
    if (fin == Fin::EcranQuitte) {
        // Answered: the change is made, then the screen left goes.
        ASSERT_TRUE(qztest::attendreProgramme([&] { return abc() && abc()->MotDePasseModifiable != verrouAvant; }));
        ASSERT_TRUE(qztest::attendreProgramme([&] { return ecran.isNull(); })) << "the screen left was never freed";
        EXPECT_EQ(serveur->administrationLog().size(), 1u);
    } else {
        // Lost: the entry ends with the wait, its change not made.
        ASSERT_TRUE(qztest::attendreProgramme(
            [&] { return !ecran || !liste->ListeUtilisateurs->Liste->EditionCelluleEnCours(); }));
        EXPECT_TRUE(serveur->administrationLog().empty()) << "the change held was applied";
        EXPECT_TRUE(qztest::attendreProgramme([&] {
            return std::any_of(messages->Textes.begin(), messages->Textes.end(), [](const std::string& t) {
                return t.find(TexteModificationConnexionPerdue) != std::string::npos;
            });
        })) << "the operator was not told that the change may have been made or not";
    }
}

INSTANTIATE_TEST_SUITE_P(AdministrationSousFenetre, FinDeDemande,
                         ::testing::Values(Cas{Demande::Verrou, Vue::MessageServeur}, Cas{Demande::Verrou, Vue::Alerte}),
                         [](const ::testing::TestParamInfo<Cas>& i) {
                             return std::string(i.param.vue == Vue::MessageServeur ? "ScreenLeft" : "ConnectionLost");
                         });

std::vector<Cas> cas()
{
    std::vector<Cas> r;
    for (Demande d : {Demande::Verrou, Demande::Nom})
        for (Vue v : {Vue::MessageServeur, Vue::Alerte, Vue::EditeurAdresse})
            r.push_back({d, v});
    return r;
}

INSTANTIATE_TEST_SUITE_P(AdministrationSousFenetre, AdministrationSousFenetreRoute, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return nomCas(i.param); });

} // namespace administration_sous_fenetre
