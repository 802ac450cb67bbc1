// The windowed program against the loopback data server: the windows the
// program opens by itself. The data server's message and the refusal of
// exclusive mode, landing while a call waits for the data server or while
// the user list after a login is awaited, hold nothing: the calls are
// answered, the login ends and the base is published as soon as the data
// server has answered, the window still open.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace fenetres_du_programme {

QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

struct FenetresDuProgramme : qztest::FenetreSousAttente {
    // The visible skinned dialog whose text holds `t`, null when none.
    static TOLCustomBoiteDeDialogue* dialogueAvec(const QString& t)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(w); d && d->isVisible() && texte(*d).contains(t))
                return d;
        return nullptr;
    }
};

// ---- A window of the program's own over a wait for the data server ----

// How long the window stays open while the row waits for what the data
// server's answer brings, before the row records the fault and closes it:
// well inside the hang guard, so that a row whose window holds the
// service fails in seconds.
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 15000;
const char* const TexteMessageServeur = "Sauvegarde du serveur de donn\xE9" "es \xE0 midi.";

enum class Fenetre {
    MessageServeur,    // the data server's message
    RefusModeExclusif, // "Impossible de passer en mode exclusif..."
};

enum class Attente {
    Ecriture,          // a subject's creation waits for its answer, a read behind it
    ListeUtilisateurs, // the user list after the login
};

struct Cas {
    Fenetre fenetre;
    Attente attente;
};

std::string nomCas(const Cas& c)
{
    return std::string(c.fenetre == Fenetre::MessageServeur ? "ServerMessage" : "ExclusiveRefusal") +
           (c.attente == Attente::Ecriture ? "UnderAWrite" : "UnderTheUserList");
}

void PrintTo(const Cas& c, std::ostream* os) { *os << nomCas(c); }

struct FenetreDuProgrammeSousUneAttente : FenetresDuProgramme, ::testing::WithParamInterface<Cas> {
    QPointer<TOLCustomBoiteDeDialogue> vue; // freed once closed
    bool vueMontree = false;
    bool ouverteALaFin = false; // the window still open when all was answered
    qint64 delaiPublication = -1;
    std::vector<std::string> fautes;

    // What the window of the row says.
    QString texteFenetre() const
    {
        return GetParam().fenetre == Fenetre::MessageServeur ? TexteQt(TexteMessageServeur)
                                                             : QString("Impossible de passer en mode exclusif");
    }

    // The data server sends the row's window to every client logged in.
    void envoyerFenetre()
    {
        for (std::int32_t c : serveur->connections())
            if (serveur->loggedIn(c)) {
                if (GetParam().fenetre == Fenetre::MessageServeur)
                    serveur->sendMessage(c, TexteMessageServeur);
                else
                    serveur->refuseExclusiveMode(c);
            }
    }

    // What the data server's answer brings: the calls answered, or the
    // login's end and the base published.
    bool venu()
    {
        if (!depuisLaReponse.isValid())
            return false;
        if (GetParam().attente == Attente::ListeUtilisateurs) {
            if (delaiPublication < 0 && etat() == EnEdition && actif())
                delaiPublication = depuisLaReponse.elapsed();
            return delaiPublication >= 0;
        }
        return repondus();
    }

    // From the window's own loop: once it shows, the data server answers;
    // it stays open until what the answer brings has come (or the row's
    // deadline has passed), then its Fermer button closes it.
    void guetter() override
    {
        if (vueMontree || !dialogueAvec(texteFenetre()))
            return;
        vue = dialogueAvec(texteFenetre());
        vueMontree = true;
        leverAttente();
        QPointer<TOLCustomBoiteDeDialogue> q = vue;
        qztest::suivreSousFenetre(*vue, DelaiLigneMs, [this] { return venu(); }, [this, q](bool fini) {
            ouverteALaFin = fini && q && q->isVisible();
            if (!fini)
                fautes.push_back("nothing came while the window showed");
            if (q && q->Bouton(OLBFermer))
                q->Bouton(OLBFermer)->Click();
        });
    }
};

// The row's window lands on the wait, the data server answers: the calls
// are answered (or the login ends and the base is published) while the
// window stays open; the window closes only after, from its Fermer button.
TEST_P(FenetreDuProgrammeSousUneAttente, NothingWaitsForTheWindow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    const std::string identifiants = ConstruireIdentifiantsHttp("SPR", "");
    if (c.attente == Attente::Ecriture) {
        ASSERT_NO_FATAL_FAILURE(publier("spr"));
        ASSERT_NO_FATAL_FAILURE(ouvrirAppels());
        // Under the write's wait: the read comes whole and waits for its
        // turn, then the data server sends the window.
        tenirCreation([&] {
            EXPECT_TRUE(second->send(soapbrut::nombreMatieres(identifiants)));
            QTimer::singleShot(0, fenetre, [&] { envoyerFenetre(); });
        });
        EXPECT_TRUE(premier->send(soapbrut::creationTenue(identifiants)));
    } else {
        // The user list after the login held; the window comes while the
        // program waits for it.
        serveur->setUserInformationDelay(-1);
        serveur->setLog([&](const std::string& ligne) {
            if (ligne.find("user information held") != std::string::npos)
                QTimer::singleShot(0, fenetre, [&] { envoyerFenetre(); });
        });
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible() && licence->EditLogin->isEnabled(); }))
            << int(etat());
        QTest::keyClicks(licence->EditLogin, "spr");
        QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    }
    ASSERT_TRUE(qztest::attendreLigne([&] { return vueMontree && (!vue || !vue->isVisible()); }, 2 * DelaiLigneMs))
        << (vueMontree ? "the window never closed" : "the window never showed");
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    if (c.attente == Attente::Ecriture) {
        ASSERT_TRUE(qztest::attendreLigne([&] { return venu(); }, 2 * DelaiLigneMs));
        EXPECT_TRUE(ouverteALaFin) << "the calls were answered " << delaiPremier << " ms and " << delaiSecond
                                   << " ms after the data server, once the window had closed";
        std::printf("[ latency  ] calls answered %lld ms and %lld ms after the data server\n",
                    static_cast<long long>(delaiPremier), static_cast<long long>(delaiSecond));
        for (auto* client : {premier.get(), second.get()}) {
            EXPECT_TRUE(client->received().starts_with("HTTP/1.1 200 OK")) << client->received();
            EXPECT_EQ(client->received().find("Fault>"), std::string::npos) << client->received();
        }
    } else {
        ASSERT_TRUE(qztest::attendreLigne([&] { return venu(); }, 2 * DelaiLigneMs)) << int(etat());
        EXPECT_TRUE(ouverteALaFin) << "the login ended and the base was published " << delaiPublication
                                   << " ms after the data server, once the window had closed";
        std::printf("[ latency  ] base published %lld ms after the data server\n",
                    static_cast<long long>(delaiPublication));
        // The service answers.
        qztest::RawHttpClient appel(serviceWeb->Module().PortEcoute());
        ASSERT_TRUE(appel.connected());
        EXPECT_TRUE(appel.send(soapbrut::nombreMatieres(identifiants)));
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            appel.drain();
            return appel.completeAnswer() > 0 || appel.ended();
        }));
        EXPECT_TRUE(appel.received().starts_with("HTTP/1.1 200 OK")) << appel.received();
    }
}

INSTANTIATE_TEST_SUITE_P(FenetresDuProgramme, FenetreDuProgrammeSousUneAttente,
                         ::testing::Values(Cas{Fenetre::MessageServeur, Attente::Ecriture},
                                           Cas{Fenetre::RefusModeExclusif, Attente::Ecriture},
                                           Cas{Fenetre::MessageServeur, Attente::ListeUtilisateurs},
                                           Cas{Fenetre::RefusModeExclusif, Attente::ListeUtilisateurs}),
                         [](const ::testing::TestParamInfo<Cas>& i) { return nomCas(i.param); });

// ---- Over a message of the program's own ----

// What the data server sends while the program's own message is open:
// its message, its refusal of exclusive mode, or both in one write.
enum class Envoi {
    Message,
    Refus,
    LesDeux,
};

// Which window the row closes first once all show: the one on top (the
// operator's way), or the one at the bottom (the list's own message).
enum class Ordre {
    DessusDAbord,
    DessousDAbord,
};

struct CasMessage {
    Envoi envoi;
    Ordre ordre;
};

std::string nomCasMessage(const CasMessage& c)
{
    static const char* const envois[] = {"ServerMessage", "ExclusiveRefusal", "MessageAndRefusalInOneWrite"};
    return std::string(envois[static_cast<int>(c.envoi)]) +
           (c.ordre == Ordre::DessusDAbord ? "TopClosedFirst" : "BottomClosedFirst");
}

void PrintTo(const CasMessage& c, std::ostream* os) { *os << nomCasMessage(c); }

// How long the row waits for each window of the data server over the
// list's message, before it records the fault: the windows show in the
// very read that brings them (longer by what the machine held the loop).
constexpr int DelaiFenetreMs = 5000;

// "Le superviseur est toujours administrateur.": "Adm." double-clicked on
// SPR's line of the users list. While it is open, the data server sends
// the row's windows.
struct FenetreSurUnMessageDuProgramme : FenetresDuProgramme, ::testing::WithParamInterface<CasMessage> {
    QPointer<QWidget> cible;
    QPoint point;
    bool envoye = false, finie = false;
    // The windows as they showed, the list's message first; closed in the
    // row's order, one a look.
    std::vector<QPointer<TOLCustomBoiteDeDialogue>> ouvertes;
    std::vector<QString> attendues; // the texts of the windows the data server sent
    std::shared_ptr<qztest::DelaiLigne> delai;
    std::size_t fermees = 0;
    std::vector<std::string> fautes;

    static QString texteListe() { return TexteCleQ("ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs"); }

    void envoyer()
    {
        envoye = true;
        const Envoi e = GetParam().envoi;
        for (std::int32_t c : serveur->connections())
            if (serveur->loggedIn(c)) {
                if (e != Envoi::Refus)
                    serveur->sendMessage(c, TexteMessageServeur);
                if (e != Envoi::Message)
                    serveur->refuseExclusiveMode(c);
            }
        if (e != Envoi::Refus)
            attendues.push_back(TexteQt(TexteMessageServeur));
        if (e != Envoi::Message)
            attendues.push_back("Impossible de passer en mode exclusif");
        delai = std::make_shared<qztest::DelaiLigne>(DelaiFenetreMs);
    }

    // Closes whatever of the row's windows still shows (the row's end).
    void toutFermer()
    {
        for (const QString& t : attendues)
            if (TOLCustomBoiteDeDialogue* d = dialogueAvec(t); d && d->Bouton(OLBFermer))
                d->Bouton(OLBFermer)->Click();
        if (TOLCustomBoiteDeDialogue* d = dialogueAvec(texteListe()); d && d->Bouton(OLBFermer))
            d->Bouton(OLBFermer)->Click();
    }

    void guetter() override
    {
        if (finie) {
            toutFermer();
            return;
        }
        if (!envoye) {
            if (TOLCustomBoiteDeDialogue* d = dialogueAvec(texteListe())) {
                ouvertes.emplace_back(d);
                envoyer();
            }
            return;
        }
        if (ouvertes.size() < attendues.size() + 1) {
            // Each window of the data server shows over the list's message,
            // still open, within the row's time.
            const QString t = attendues[ouvertes.size() - 1];
            if (TOLCustomBoiteDeDialogue* d = dialogueAvec(t); d && ouvertes.front() && ouvertes.front()->isVisible()) {
                ouvertes.emplace_back(d);
                return;
            }
            if (delai->echu()) {
                fautes.push_back("\"" + t.toStdString() + "\" did not show over the list's message");
                finie = true;
            }
            return;
        }
        // One closed a look: the others stay open.
        for (std::size_t i = 0; i < ouvertes.size(); ++i) {
            const bool fermee = GetParam().ordre == Ordre::DessusDAbord ? i >= ouvertes.size() - fermees : i < fermees;
            if (!fermee && (!ouvertes[i] || !ouvertes[i]->isVisible())) {
                fautes.push_back("closing a window closed another: " + std::to_string(i) + " after " +
                                 std::to_string(fermees) + " closed");
                finie = true;
                return;
            }
        }
        if (fermees == ouvertes.size()) {
            finie = true;
            return;
        }
        const std::size_t i = GetParam().ordre == Ordre::DessusDAbord ? ouvertes.size() - 1 - fermees : fermees;
        ++fermees;
        if (ouvertes[i] && ouvertes[i]->Bouton(OLBFermer))
            ouvertes[i]->Bouton(OLBFermer)->Click();
    }
};

// The data server's windows land while the list's own message is open: each
// shows at once over it (the second over the first), and closing any of
// them, the list's message included, leaves the others open.
TEST_P(FenetreSurUnMessageDuProgramme, ShowsAtOnceOverItAndEachClosesAlone)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    auto* liste = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(liste);
    TRynStringList* l = liste->ListeUtilisateurs->Liste;
    const auto& table = liste->TableUtilisateursListe();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (BaseUtilisateurs().TrouverUtilisateurParNumero(table[i].NumeroUtilisateur) &&
            BaseUtilisateurs().Utilisateurs.Courant()->Code == "SPR") {
            QRect r;
            l->RectangleCellule(2, static_cast<int>(i) + l->FixedRows(), r); // "Adm."
            cible = l->viewport();
            point = r.center();
        }
    ASSERT_TRUE(cible) << "no line for SPR";
    QTimer::singleShot(0, fenetre, [this] { QTest::mouseDClick(cible, Qt::LeftButton, {}, point); });
    ASSERT_TRUE(qztest::attendreLigne([&] { return finie && !dialogueAvec(texteListe()); }, 3 * DelaiLigneMs))
        << (envoye ? "the windows never closed" : "the list's message never showed");
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_EQ(ouvertes.size(), attendues.size() + 1);
    EXPECT_EQ(fermees, ouvertes.size());
    ASSERT_TRUE(qztest::attendreLigne(
        [&] {
            return std::none_of(attendues.begin(), attendues.end(), [](const QString& t) { return dialogueAvec(t); });
        },
        DelaiLigneMs));
    EXPECT_EQ(etat(), EnEdition);
}

INSTANTIATE_TEST_SUITE_P(FenetresDuProgramme, FenetreSurUnMessageDuProgramme,
                         ::testing::Values(CasMessage{Envoi::Message, Ordre::DessusDAbord},
                                           CasMessage{Envoi::Message, Ordre::DessousDAbord},
                                           CasMessage{Envoi::Refus, Ordre::DessusDAbord},
                                           CasMessage{Envoi::LesDeux, Ordre::DessusDAbord},
                                           CasMessage{Envoi::LesDeux, Ordre::DessousDAbord}),
                         [](const ::testing::TestParamInfo<CasMessage>& i) { return nomCasMessage(i.param); });

} // namespace fenetres_du_programme
