// The windowed program against the loopback data server: a change made in
// the users list that never gets the data server's answer. Cut by the
// connection's loss, the operator is told that it may have been made or
// not, as a web-service caller is, and the journal names it. Quitter while
// its answer is awaited waits for it, within the stop's limit, so that the
// outcome (a refusal most of all) reaches the list before the program ends.
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/CommunicationTcp.h"
#include "platform/MessageLoop.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace modification_sans_reponse {

// The time a row gives the program for what it waits for where its loop
// runs freely (a busy machine lengthens it, see DelaiLigne).
constexpr int DelaiLigneMs = 10000;
const char* const NouveauNom = "Alice K";

// The change the users list sends to the data server.
enum class Demande {
    Verrou, // ABC's password lock toggled (a double click on its "V" cell)
    Nom,    // ABC's name typed in place, then Return
};

void PrintTo(Demande d, std::ostream* os) { *os << (d == Demande::Verrou ? "LockToggle" : "Name"); }

struct ModificationSansReponse : qztest::FenetreLoopback {
    std::unique_ptr<qztest::MessagesRetenus> messages;
    QPointer<TFicheListeUtilisateurs> liste;
    QPointer<QWidget> cible; // the users list's viewport
    QPoint point;            // ABC's cell of the change
    bool verrouAvant = false;
    bool tenue = false;
    bool gesteFait = false, nomTape = false;
    Demande demande = Demande::Verrou;

    void SetUp() override
    {
        ouvrirProgramme(GarderJournal);
        // The messages kept rather than shown: the loss's own alert among
        // them.
        messages = std::make_unique<qztest::MessagesRetenus>();
    }

    void TearDown() override
    {
        guetteur.stop();
        messages.reset();
        qztest::FenetreLoopback::TearDown();
    }

    const TypeUtilisateur* abc() const
    {
        TBaseUtilisateurs& b = BaseUtilisateurs();
        return b.TrouverUtilisateurParCode("ABC") ? b.Utilisateurs.Courant() : nullptr;
    }

    // SPR on the users list, aimed at ABC's cell of the change; the data
    // server holds its answer to the change.
    void preparer(Demande d)
    {
        demande = d;
        ASSERT_NO_FATAL_FAILURE(connecter("spr"));
        ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        liste = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
        ASSERT_TRUE(liste);
        TRynStringList* l = liste->ListeUtilisateurs->Liste;
        const int colonne = d == Demande::Verrou ? 4 : 1;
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
        serveur->clearRequestLog();
        serveur->setAdministrationDelay(-1);
    }

    // The change, made from the main loop as the operator makes it;
    // `tenue` once the data server holds its answer, then `sousLAttente`
    // from an event of its own.
    void changer(std::function<void()> sousLAttente)
    {
        serveur->setLog([this, sousLAttente = std::move(sousLAttente)](const std::string& ligne) {
            if (tenue || ligne.find("administration answer held") == std::string::npos)
                return;
            tenue = true;
            QTimer::singleShot(0, fenetre, sousLAttente);
        });
        QTimer::singleShot(0, fenetre, [this] {
            gesteFait = true;
            QTest::mouseDClick(cible, Qt::LeftButton, {}, point);
        });
    }

    // The name typed in the entry the double click opened.
    void guetter() override
    {
        if (demande != Demande::Nom || !gesteFait || nomTape)
            return;
        if (auto* champ = dynamic_cast<QLineEdit*>(ChampSaisieSimpleOuvert()); champ && champ->isVisible()) {
            nomTape = true;
            champ->setText(QString::fromLatin1(NouveauNom));
            QTest::keyClick(champ, Qt::Key_Return);
        }
    }

    // The change was made in the user table (the list took the answer).
    bool faite() const
    {
        const TypeUtilisateur* u = abc();
        return u && (demande == Demande::Verrou ? u->MotDePasseModifiable != verrouAvant : u->Affichage == NouveauNom);
    }

    bool messageAvec(const std::string& texte) const
    {
        return std::any_of(messages->Textes.begin(), messages->Textes.end(),
                           [&](const std::string& m) { return m.find(texte) != std::string::npos; });
    }
};

struct ModificationCoupee : ModificationSansReponse, ::testing::WithParamInterface<Demande> {};

// The connection drops while the change waits for its answer: the list's
// entry ends, the change is not made here, and the operator is told that
// the data server may have made it or not, the change named, as the
// journal names it.
TEST_P(ModificationCoupee, TheOperatorIsToldTheChangeMayOrMayNotHaveBeenMade)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(preparer(GetParam()));
    changer([this] { serveur->closeConnections(); });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return tenue; })) << "the change was never sent";
    const std::string modification = "Modification de l'utilisateur ABC";
    EXPECT_TRUE(qztest::attendreLigne([&] { return messageAvec(TexteModificationConnexionPerdue); }, DelaiLigneMs))
        << "no message said the change may not have been made; the journal:" << dernieresLignes();
    EXPECT_TRUE(messageAvec(modification)) << "the message does not name the change";
    // Titled as the program's other alerts (the silent server's): its band
    // is not left empty.
    for (std::size_t i = 0; i < messages->Textes.size(); ++i)
        if (messages->Textes[i].find(TexteModificationConnexionPerdue) != std::string::npos) {
            EXPECT_EQ(messages->Titres[i], TexteCle("EcrClientNouveauModificationSansReponseTitre"));
        }
    EXPECT_FALSE(TexteCleDonneQ("EcrClientNouveauModificationSansReponseTitre").isEmpty());
    EXPECT_EQ(lignes(modification + " - " + TexteModificationConnexionPerdue), 1) << dernieresLignes();
    // The very text a web-service caller gets at a loss.
    EXPECT_STREQ(TexteModificationConnexionPerdue, TFicheSvcWPrincipal::TexteConnexionPerdue);
    EXPECT_FALSE(faite());
    EXPECT_TRUE(serveur->administrationLog().empty()) << "the change held was applied";
    EXPECT_EQ(ModificationsEnAttente(), 0u);
    EXPECT_TRUE(qztest::attendreProgramme([&] { return !liste || !liste->ListeUtilisateurs->Liste->EditionCelluleEnCours(); }));
}

INSTANTIATE_TEST_SUITE_P(ModificationSansReponse, ModificationCoupee,
                         ::testing::Values(Demande::Verrou, Demande::Nom),
                         [](const ::testing::TestParamInfo<Demande>& i) {
                             return std::string(i.param == Demande::Verrou ? "LockToggle" : "Name");
                         });

// What ends the wait that Quitter gives the change.
enum class FinQuitter {
    Reponse, // the data server answers
    Limite,  // it does not: the stop's limit passes
};

struct QuitterSousUneModification : ModificationSansReponse, ::testing::WithParamInterface<FinQuitter> {};

// Quitter (Ctrl+Q) while the change waits for the data server's answer:
// the program does not end at once; it ends once the answer has reached
// the list, or, with none, once the stop's limit has passed (the journal
// says so).
TEST_P(QuitterSousUneModification, TheProgramEndsOnceTheChangeHasItsAnswer)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const FinQuitter fin = GetParam();
    ASSERT_NO_FATAL_FAILURE(preparer(Demande::Verrou));
    // A short limit: the row waits for it, it never measures it.
    if (fin == FinQuitter::Limite)
        serviceWeb->Module().Parametres.DelaiArretMs = 200;
    bool quitteALaDemande = true;
    // What the title says while the program waits, and when it may say
    // the wait ends: the limit from just before the click or just after
    // it, to the second above.
    QString titreAttente;
    int largeurAttente = 0; // the title's width as drawn then
    std::vector<std::string> fins;
    const auto limite = [this] {
        return TimeToStr(Now() + (serviceWeb->Module().Parametres.DelaiArretMs + 999) / 86400000.0);
    };
    changer([this, &quitteALaDemande, &titreAttente, &largeurAttente, &fins, &limite] {
        fins.push_back(limite());
        (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
        fins.push_back(limite());
        titreAttente = fenetre->LabelTitre->text();
        largeurAttente = QFontMetrics(fenetre->LabelTitre->font()).horizontalAdvance(titreAttente);
        quitteALaDemande = platform::MessageLoop::quitRequested();
        if (GetParam() == FinQuitter::Reponse)
            serveur->answerHeld();
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return tenue; })) << "the change was never sent";
    // The program's kind of wait ends, unmet, once its end is asked.
    qztest::attendreProgramme([] { return platform::MessageLoop::quitRequested(); });
    ASSERT_TRUE(platform::MessageLoop::quitRequested()) << "the program never ended";
    EXPECT_FALSE(quitteALaDemande) << "the program ended with the change awaiting its answer";
    EXPECT_EQ(lignes("Quitter pendant une modification"), 1) << dernieresLignes();
    // While it waited, the screen said what for and until when, the title
    // read whole.
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_FALSE(TexteCleDonneQ("EcrClientNouveauQuitterApresModification").isEmpty());
    const std::string attente = TexteCle("EcrClientNouveauQuitterApresModification");
    const auto dit = [&](const std::string& heure) {
        return titreAttente.contains(VersQString(Format(attente, {heure})));
    };
    EXPECT_TRUE(dit(fins[0]) || dit(fins[1])) << titreAttente.toStdString() << " (until " << fins[0] << " or "
                                              << fins[1] << ")";
    EXPECT_LE(largeurAttente, fenetre->LabelTitre->contentsRect().width()) << titreAttente.toStdString();
    // Once over, it no longer says it.
    const QString quitter = VersQString(attente.substr(0, 9));
    EXPECT_FALSE(fenetre->LabelTitre->text().contains(quitter)) << fenetre->LabelTitre->text().toStdString();
    if (fin == FinQuitter::Reponse) {
        EXPECT_TRUE(faite()) << "the answer did not reach the list before the end";
        EXPECT_EQ(serveur->administrationLog().size(), 1u);
        EXPECT_EQ(lignes("Quitter : limite"), 0) << dernieresLignes();
    } else {
        EXPECT_EQ(lignes("Quitter : limite de 200 ms pass"), 1) << dernieresLignes();
        EXPECT_EQ(ModificationsEnAttente(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(ModificationSansReponse, QuitterSousUneModification,
                         ::testing::Values(FinQuitter::Reponse, FinQuitter::Limite),
                         [](const ::testing::TestParamInfo<FinQuitter>& i) {
                             return std::string(i.param == FinQuitter::Reponse ? "Answered" : "StopLimit");
                         });

// The time of day, in seconds, of the program's clock (local time).
double SecondesDuJour(TDateTime t) { return (t - static_cast<double>(static_cast<long long>(t))) * 86400.0; }

// What waits beside the change when Quitter comes.
enum class Aupres {
    Rien,  // nothing else
    Appel, // a web-service call creating a subject, whose answer the data
           // server holds too
    Lecteur, // a caller that sent 200 "GET /wsdl" on one connection and
             // reads nothing: its connection lingers after its answer
};

struct QuitterALaLimite : ModificationSansReponse, ::testing::WithParamInterface<Aupres> {
    bool appelTenu = false; // the data server holds the call's creation
};

// Quitter while the change never gets its answer: the title says until
// when the program waits, and the program's end (its loop over and its
// modules freed, as after its loop) comes within a second of that moment,
// a call in flight beside the change included: its caller is told
// something by then; a caller that reads nothing does not hold the end
// past it either (its connection's lingering close is cut short, what it
// sent read out first: it reads its answer whole, or as much of it as the
// journal says went when the end cut it, then the end, never a reset).
// The time the machine kept the loop's thread from a processor meanwhile
// (a busy machine, measured) is forgiven; nothing else is: a wait of the
// program's own past the limit fails the row at once.
TEST_P(QuitterALaLimite, QuitterEndsWithinASecondOfTheMomentItsTitleSays)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(preparer(Demande::Verrou));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); })) << "the web service never ran";
    int limite = 0;
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    std::unique_ptr<qztest::RawHttpClient> appelant, lecteur;
    if (GetParam() == Aupres::Appel)
        serveur->setAnswerDelay([this](const loopback::Request& r) {
            if (r.code != qztest::CreationMatiere)
                return 0;
            appelTenu = true;
            return -1;
        });
    QString titre;
    std::chrono::nanoseconds tenueAvant{};
    changer([&] {
        // The limit passes at 0.9 of a second: the title's moment, its
        // second rounded up, comes 0.1 s after it, and an end held past the
        // limit by the stop's limit again (1.8 to 1.9 s, the web service
        // never handed that moment) or by a linger's 2 s is well past that
        // moment's second, a machine's hold forgiven. Under 2 s: the
        // reader's connection, lingering 2 s after its answer, still
        // lingers at the limit. The click waits for the first 0.1 s of a
        // second to draw it.
        int heure = 0, minute = 0, seconde = 0, milliseconde = 0;
        DecodeTime(Now(), heure, minute, seconde, milliseconde);
        while (milliseconde > 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 - milliseconde));
            DecodeTime(Now(), heure, minute, seconde, milliseconde);
        }
        limite = 1900 - milliseconde;
        serviceWeb->Module().Parametres.DelaiArretMs = limite;
        tenueAvant = qztest::tenueParLaMachine();
        (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
        titre = fenetre->LabelTitre->text();
        if (GetParam() == Aupres::Appel) {
            appelant = std::make_unique<qztest::RawHttpClient>(port);
            EXPECT_TRUE(appelant->send(soapbrut::postSoap("PortMatieres", "CreerMatiere",
                                                          "<ALibelle>Tenue</ALibelle><ACode>TENUE</ACode>",
                                                          ConstruireIdentifiantsHttp("SPR", ""))));
        }
        if (GetParam() == Aupres::Lecteur) {
            lecteur = std::make_unique<qztest::RawHttpClient>(port);
            std::string demandes;
            for (int i = 0; i < 200; ++i)
                demandes += "GET /wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            EXPECT_TRUE(lecteur->send(demandes));
        }
    });
    // The program's own loop, as it runs it: once it is over, the calls
    // suspended in a wait end it unmet and are answered; then what follows
    // the program's loop. A hang guard only.
    QTimer garde;
    garde.setSingleShot(true);
    bool gardeEchue = false;
    QObject::connect(&garde, &QTimer::timeout, [&gardeEchue] {
        gardeEchue = true;
        platform::MessageLoop::quit();
    });
    garde.start(qztest::DelaiGardeMs);
    platform::MessageLoop::run();
    garde.stop();
    ASSERT_TRUE(tenue) << "the change was never sent";
    ASSERT_FALSE(gardeEchue) << "the program never ended";
    application->Finalize();
    const double fin = SecondesDuJour(Now());
    const auto tenueMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(qztest::tenueParLaMachine() - tenueAvant).count();
    // The moment the title said: its last "HH:MM:SS".
    const QString heure = titre.right(8);
    const QStringList champs = heure.split(QLatin1Char(':'));
    ASSERT_EQ(champs.size(), 3) << titre.toStdString();
    double annonce = champs[0].toInt() * 3600.0 + champs[1].toInt() * 60.0 + champs[2].toInt();
    if (fin < annonce - 43200.0)
        annonce -= 86400.0; // midnight passed meanwhile
    const double retard = fin - annonce;
    std::printf("[ end      ] said until %s, ended %.3f s past it, the machine holding the loop %lld ms\n",
                heure.toStdString().c_str(), retard, static_cast<long long>(tenueMs));
    EXPECT_LE(retard - static_cast<double>(tenueMs) / 1000.0, 1.0)
        << "said until " << heure.toStdString() << ", ended " << retard << " s past it, the machine holding the loop "
        << tenueMs << " ms:" << dernieresLignes();
    EXPECT_EQ(lignes("Quitter : limite de " + std::to_string(limite) + " ms pass"), 1) << dernieresLignes();
    if (GetParam() == Aupres::Appel) {
        EXPECT_TRUE(appelTenu) << "the call never reached the data server";
        // Its caller was told something (the stop's fault or busy), never
        // left with nothing.
        ASSERT_TRUE(appelant);
        appelant->closedByPeer();
        const std::string& recu = appelant->received();
        std::printf("[ caller   ] %s\n", recu.substr(0, recu.find('\r')).c_str());
        EXPECT_TRUE(recu.starts_with("HTTP/1.1 503") ||
                    (recu.starts_with("HTTP/1.1 200") && recu.find("Fault>") != std::string::npos))
            << recu;
    }
    if (GetParam() == Aupres::Lecteur) {
        ASSERT_TRUE(lecteur);
        // What was sent, then the end, reach it as the system hands them
        // on (a hang guard only).
        EXPECT_TRUE(lecteur->waitClosed(qztest::DelaiGardeMs));
        EXPECT_FALSE(lecteur->resetByPeer()) << "the reader's connection was reset under its answer";
        const std::string& recu = lecteur->received();
        std::printf("[ reader   ] %s, %zu bytes\n", recu.substr(0, recu.find('\r')).c_str(), recu.size());
        EXPECT_TRUE(recu.starts_with("HTTP/1.1 200") || recu.starts_with("HTTP/1.1 503")) << recu.substr(0, 200);
        // Its answer whole, unless the journal says the end cut it, and
        // how much of it went.
        const std::string coupe = "arr\xEAt : r\xE9ponse coup\xE9" "e pour 127.0.0.1 (GET /wsdl), ";
        const auto ligne = std::find_if(journal.begin(), journal.end(),
                                        [&](const std::string& l) { return l.find(coupe) != std::string::npos; });
        if (ligne == journal.end()) {
            EXPECT_TRUE(lecteur->completeAnswer() > 0 && lecteur->completeAnswer() == recu.size())
                << recu.size() << " bytes:" << dernieresLignes();
        } else {
            std::printf("[ reader   ] %s\n", ligne->c_str());
            EXPECT_EQ(lignes(coupe), 1) << dernieresLignes();
            EXPECT_EQ(std::stoul(ligne->substr(ligne->find(coupe) + coupe.size())), recu.size()) << *ligne;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ModificationSansReponse, QuitterALaLimite,
                         ::testing::Values(Aupres::Rien, Aupres::Appel, Aupres::Lecteur),
                         [](const ::testing::TestParamInfo<Aupres>& i) {
                             return std::string(i.param == Aupres::Rien    ? "ChangeAlone"
                                                : i.param == Aupres::Appel ? "BesideACallInFlight"
                                                                           : "BesideACallerReadingNothing");
                         });

// What the data server sends while Quitter waits for the change.
enum class Vue {
    MessageServeur,    // its message
    RefusModeExclusif, // its refusal of exclusive mode
};

struct CasVue {
    Vue vue;
    FinQuitter fin;
};

std::string nomCasVue(const CasVue& c)
{
    return std::string(c.vue == Vue::MessageServeur ? "ServerMessage" : "ExclusiveRefusal") + "Then" +
           (c.fin == FinQuitter::Reponse ? "Answered" : "StopLimit");
}

void PrintTo(const CasVue& c, std::ostream* os) { *os << nomCasVue(c); }

const char* const TexteMessageServeur = "Arr\xEAt du serveur de donn\xE9" "es dans dix minutes.";

// The visible skinned dialog whose drawn text holds `t`, null when none.
TOLCustomBoiteDeDialogue* dialogueAvec(const QString& t)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(w);
            d && d->isVisible() && qztest::TextesDessines(*d).Textes().join(" ").simplified().contains(t))
            return d;
    return nullptr;
}

// Quitter waits for the change, and the data server's window comes
// meanwhile, shown as the program shows it (a loop of its own), the
// operator leaving it open.
struct QuitterSousUneFenetre : ModificationSansReponse, ::testing::WithParamInterface<CasVue> {
    std::uint16_t port = 0; // the web service's
    QPointer<TOLCustomBoiteDeDialogue> vue;
    bool envoyee = false, vueMontree = false, repondu = false;
    // Seen by the watch at the first look once the end was asked: whether
    // the web service still took a call then.
    bool finVue = false, appelPrisALaFin = false;
    bool vueFermeeALaFin = false;
    std::shared_ptr<qztest::DelaiLigne> delai; // from the end asked
    std::vector<std::string> fautes;

    void SetUp() override
    {
        ModificationSansReponse::SetUp();
        // The program's own windows, as the operator sees them.
        messages.reset();
    }

    // The window's text, as the program holds it (and the journal has it).
    std::string texteVue() const
    {
        return GetParam().vue == Vue::MessageServeur ? TexteMessageServeur : "Impossible de passer en mode exclusif";
    }

    void envoyerVue()
    {
        envoyee = true;
        for (std::int32_t c : serveur->connections())
            if (serveur->loggedIn(c)) {
                if (GetParam().vue == Vue::MessageServeur)
                    serveur->sendMessage(c, TexteMessageServeur);
                else
                    serveur->refuseExclusiveMode(c);
            }
    }

    // From any loop, the window's own included.
    void guetter() override
    {
        ModificationSansReponse::guetter();
        if (envoyee && !vueMontree && !platform::MessageLoop::quitRequested())
            if (TOLCustomBoiteDeDialogue* d = dialogueAvec(TexteQt(texteVue()))) {
                vue = d;
                vueMontree = true;
                // Answered: the data server goes on, and answers the change.
                if (GetParam().fin == FinQuitter::Reponse && !repondu) {
                    repondu = true;
                    serveur->answerHeld();
                }
            }
        if (!platform::MessageLoop::quitRequested())
            return;
        if (!finVue) {
            finVue = true;
            appelPrisALaFin = actif() || qztest::RawHttpClient(port).connected();
            delai = std::make_shared<qztest::DelaiLigne>(DelaiLigneMs / 2);
        }
        if (vueFermeeALaFin)
            return;
        if (!vue || !vue->isVisible()) {
            vueFermeeALaFin = true;
            return;
        }
        if (!delai->echu())
            return;
        // The operator would close it: the program ends only then.
        fautes.push_back("the data server's window still held the program once its end was asked");
        vueFermeeALaFin = true;
        if (vue->Bouton(OLBFermer))
            vue->Bouton(OLBFermer)->Click();
    }
};

// The data server's message, or its refusal of exclusive mode, comes while
// Quitter waits for the change: it shows, and it is written to the journal.
// At the change's answer, or at the stop's limit, the program ends: the
// window closes of itself (its loop would hold the end until the operator
// closed it) and the web service takes no more calls.
TEST_P(QuitterSousUneFenetre, TheProgramEndsAtTheOutcomeWhateverWindowIsOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasVue c = GetParam();
    ASSERT_NO_FATAL_FAILURE(preparer(Demande::Verrou));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); })) << "the web service never ran";
    port = serviceWeb->Module().PortEcoute();
    ASSERT_TRUE(qztest::RawHttpClient(port).connected());
    // Answered: a limit the row never reaches (the data server answers
    // once the window shows). Otherwise a short one, which the window
    // shows before on all but a busy machine; the row waits for it, it
    // never measures it.
    serviceWeb->Module().Parametres.DelaiArretMs = c.fin == FinQuitter::Reponse ? qztest::DelaiGardeMs : 1000;
    changer([this] {
        (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
        envoyerVue();
    });
    ASSERT_TRUE(qztest::attendreProgramme([&] { return tenue; })) << "the change was never sent";
    qztest::attendreProgramme([] { return platform::MessageLoop::quitRequested(); });
    ASSERT_TRUE(platform::MessageLoop::quitRequested()) << "the program never ended";
    // The wait returns once nothing holds it: the watch may not have
    // looked since the end was asked.
    guetter();
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_EQ(lignes("Quitter pendant une modification"), 1) << dernieresLignes();
    EXPECT_TRUE(vueFermeeALaFin);
    EXPECT_FALSE(appelPrisALaFin) << "the web service still took calls once the program's end was asked";
    if (vueMontree) {
        EXPECT_EQ(lignes(texteVue()), 1) << "the journal does not hold the window:" << dernieresLignes();
    }
    if (c.fin == FinQuitter::Reponse) {
        EXPECT_TRUE(vueMontree) << "the window never showed";
        EXPECT_TRUE(faite()) << "the answer did not reach the list before the end";
    } else {
        // A window that comes after the end (on a busy machine) is not
        // shown: its loop would hold the end.
        std::printf("[ window   ] %s: %s\n", nomCasVue(c).c_str(),
                    vueMontree ? "shown during the wait" : "came after the stop's limit");
        EXPECT_EQ(lignes("Quitter : limite de 1000 ms pass"), 1) << dernieresLignes();
    }
}

INSTANTIATE_TEST_SUITE_P(ModificationSansReponse, QuitterSousUneFenetre,
                         ::testing::Values(CasVue{Vue::MessageServeur, FinQuitter::Reponse},
                                           CasVue{Vue::RefusModeExclusif, FinQuitter::Reponse},
                                           CasVue{Vue::MessageServeur, FinQuitter::Limite},
                                           CasVue{Vue::RefusModeExclusif, FinQuitter::Limite}),
                         [](const ::testing::TestParamInfo<CasVue>& i) { return nomCasVue(i.param); });

} // namespace modification_sans_reponse
