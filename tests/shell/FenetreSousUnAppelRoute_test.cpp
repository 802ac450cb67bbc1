// The windowed program against the loopback data server: a window a click
// asks for while the program waits for the data server below that click
// (a write's request, a read behind it, the base's closing before it is
// read again, the calls held meanwhile). Whatever the window, the calls
// are answered as soon as the data server has answered, never once the
// window closes: the window opens only then, the title saying meanwhile
// that it waits, and it works as any other time. The screens:
// build/test/captures/fenetre-sous-un-appel-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace fenetre_sous_appel {

// How long a call may wait under the window, and the window for the
// test's acts, before the row records the fault and goes on: well inside
// the hang guard, so that a row whose window holds the service fails in
// seconds.
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 15000;

// A window of the program, as a click opens it.
enum class Genre {
    MessageOnglet,        // "Accès impossible": the users' tab clicked by LEC
    EtatServiceSystemd,   // "État du service systemd", a menu command's message
    FichiersExemple,      // "Fichiers d'exemple": the examples' folder is not there, its alert
    APropos,              // the about box
    CadenasVerrou,        // the unlock dialog: the padlock
    OngletVerrou,         // ... a tab behind the lock (the users', for an administrator)
    BoutonServiceVerrou,  // ... "Désactiver le service web", the title's button
    MenuServiceVerrou,    // ... the same, from the menu
    BoutonPlanningVerrou, // ... "Fermer le planning", the title's button
    MenuPlanningVerrou,   // ... the same, from the menu
    QuitterVerrou,        // ... "Quitter", from the menu
    FermetureVerrou,      // ... the window's close
};

const char* nomGenre(Genre g)
{
    switch (g) {
    case Genre::MessageOnglet: return "TabMessage";
    case Genre::EtatServiceSystemd: return "ServiceUnitState";
    case Genre::FichiersExemple: return "ExampleFiles";
    case Genre::APropos: return "About";
    case Genre::CadenasVerrou: return "UnlockPadlock";
    case Genre::OngletVerrou: return "UnlockUsersTab";
    case Genre::BoutonServiceVerrou: return "UnlockServiceButton";
    case Genre::MenuServiceVerrou: return "UnlockServiceMenu";
    case Genre::BoutonPlanningVerrou: return "UnlockClosePlanningButton";
    case Genre::MenuPlanningVerrou: return "UnlockClosePlanningMenu";
    case Genre::QuitterVerrou: return "UnlockQuitMenu";
    case Genre::FermetureVerrou: return "UnlockWindowClose";
    }
    return "?";
}

bool deverrouillage(Genre g) { return g >= Genre::CadenasVerrou; }

using qztest::Attente;
using qztest::nomAttente;

struct Cas {
    Genre genre;
    Attente attente; // what waits for the data server under the click
};

void PrintTo(const Cas& c, std::ostream* os) { *os << nomGenre(c.genre) << nomAttente(c.attente); }

using qztest::modaleOuverte;

struct FenetreSousUnAppelRoute : qztest::FenetreSousAttente, ::testing::WithParamInterface<Cas> {
    // The window of the row once it shows, and what was true then.
    QPointer<QWidget> vue;
    bool vueMontree = false;
    bool repondusALOuverture = false, repondusSousFenetre = false, enTraitementALOuverture = true;
    QString titreALOuverture;
    bool clicFait = false, clicRevenu = false;
    QString titreApresClic;
    std::vector<std::string> fautes;
    // The windows that showed after the row's.
    std::vector<std::string> autresFenetres;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        captures = "fenetre-sous-un-appel-";
        ouvrirProgramme();
    }

    // The credentials of the user logged in.
    std::string identifiants() const
    {
        return GetParam().genre == Genre::MessageOnglet ? ConstruireIdentifiantsHttp("LEC", "LECTURE")
                                                         : ConstruireIdentifiantsHttp("SPR", "");
    }

    // The window of the row: from its own loop, once both calls are
    // answered (or at the row's deadline), it is captured and used.
    void guetter() override
    {
        suivre();
        QWidget* m = modaleOuverte();
        // The row's window: once its click is made, not a waiting window.
        if (!clicFait || !m || m == vue || m == fenetre->FichePatience() || m == PatienceGlobale)
            return;
        if (vueMontree) {
            // A second window (the confirmation's refusal, say): noted,
            // then closed.
            autresFenetres.push_back(std::string(m->metaObject()->className()) + " \"" +
                                     m->windowTitle().toStdString() + "\"");
            m->close();
            return;
        }
        vue = m;
        vueMontree = true;
        enTraitementALOuverture = serviceWeb->Module().RequeteEnTraitement();
        titreALOuverture = fenetre->LabelTitre->text();
        // Opened above the wait (the click has not returned): the data
        // server answers now, as the user meets it.
        leverAttente();
        repondusALOuverture = repondus();
        QPointer<QWidget> q = m;
        qztest::suivreSousFenetre(
            *m, DelaiLigneMs, [this] { return repondusSousFenetre = repondus(); },
            [this, q](bool fini) {
                if (!fini)
                    fautes.push_back("the calls were not answered while the window showed (" +
                                     std::to_string(delaiPremier) + " ms, " + std::to_string(delaiSecond) + " ms)");
                if (q)
                    utiliser(*q);
            });
    }

    // The window works: the unlock dialog's Valider for the padlock (SPR,
    // no password), its Annuler otherwise; a question's No; the other
    // windows' own closing button.
    void utiliser(QWidget& w)
    {
        if (GetParam().attente == Attente::Ecriture)
            capturer(std::string("fenetre-") + nomGenre(GetParam().genre));
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(&w)) {
            if (GetParam().genre == Genre::CadenasVerrou)
                QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
            else
                QTest::mouseClick(d->CancelBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else if (auto* a = dynamic_cast<TAboutBox*>(&w)) {
            a->OkButton->Click();
        } else if (auto* b = dynamic_cast<TOLCustomBoiteDeDialogue*>(&w)) {
            for (TOLBDBouton bouton : {OLBNo, OLBFermer, OLBOK, OLBCancel})
                if (b->Bouton(bouton)) {
                    b->Bouton(bouton)->Click();
                    break;
                }
        } else {
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    }

    // The tab of that name in the main window's tab bar, clicked.
    void cliquerOnglet(const char* nom)
    {
        TObjetAffichage* objet = fenetre->ControleOnglets->Collection()->ObjetParNom(nom);
        TGraphicTab* tab = objet ? fenetre->ControleOnglets->OngletDe(objet) : nullptr;
        if (!tab || !tab->isVisible()) {
            fautes.push_back(std::string("no tab ") + nom);
            return;
        }
        QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(8, tab->height() / 2));
    }

    // The row's click, through the control the user uses.
    void cliquer(Genre g)
    {
        switch (g) {
        case Genre::MessageOnglet: cliquerOnglet("UTLS"); break;
        case Genre::EtatServiceSystemd: TMenuUtilitaires::Choisir(fenetre->CmdDesenregistrerServiceNT); break;
        case Genre::FichiersExemple: TMenuUtilitaires::Choisir(fenetre->CmdFichierExemple); break;
        case Genre::APropos: TMenuUtilitaires::Choisir(fenetre->CmdAPropos); break;
        case Genre::CadenasVerrou: fenetre->BoutonVerrou->Click(); break;
        case Genre::OngletVerrou: cliquerOnglet("UTLS"); break;
        case Genre::BoutonServiceVerrou: fenetre->BtnMettreEnServiceBase->Click(); break;
        case Genre::MenuServiceVerrou: TMenuUtilitaires::Choisir(fenetre->Activerleserveur1); break;
        case Genre::BoutonPlanningVerrou: fenetre->BtnOuvrirPlanning->Click(); break;
        case Genre::MenuPlanningVerrou: TMenuUtilitaires::Choisir(fenetre->CmdOuvrirPlanning); break;
        case Genre::QuitterVerrou: TMenuUtilitaires::Choisir(fenetre->CmdQuitter); break;
        case Genre::FermetureVerrou: fenetre->close(); break;
        }
    }

    // The screen, the calls' answers in a band under it.
    void capturer(const std::string& nom)
    {
        const auto delai = [](qint64 ms) {
            return ms >= 0 ? std::to_string(ms) + " ms" : std::string("sans r\u00e9ponse");
        };
        capturerEcran(nom, "Appels : " + delai(delaiPremier) + ", " + delai(delaiSecond) +
                               " apr\u00e8s la r\u00e9ponse du serveur de donn\u00e9es");
    }
};

// The calls wait for the data server (a creation's answer held, a read
// behind it; or the base's closing held before a reload, a read held);
// the row's click comes from that wait. The data server answers once the
// click has returned, or once the window shows if it opened above the
// wait. Both calls are answered at once, before the window shows; the
// window then shows and works, and the title said meanwhile that it waits.
TEST_P(FenetreSousUnAppelRoute, TheCallsAreAnsweredAtOnceAndTheWindowShowsAfter)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(publier(c.genre == Genre::MessageOnglet ? "lec" : "spr"));
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    ASSERT_NE(port, 0);
    if (deverrouillage(c.genre))
        fenetre->SetVerrouille(true);
    ASSERT_EQ(fenetre->Verrouille(), deverrouillage(c.genre));
    const QString attenteFenetre = TexteCleQ("EcrClientNouveauFenetreApresAppel");

    const std::string lecture = soapbrut::nombreMatieres(identifiants());
    const std::string ecriture = soapbrut::creationTenue(identifiants());
    // From the wait: the read behind, then the click.
    const auto sousLAttente = [&] {
        if (c.attente == Attente::Rechargement) {
            // The calls come while the base's closing waits: held.
            EXPECT_TRUE(envoyer(premier, ecriture));
            EXPECT_TRUE(envoyer(second, lecture));
        } else {
            EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
        }
        if (c.attente == Attente::Lecture) {
            // The read has come whole, and waits for its turn.
            EXPECT_TRUE(envoyer(second, lecture));
            EXPECT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().RequeteDiffereeEnAttente(); }));
        }
        clicFait = true;
        cliquer(c.genre);
        clicRevenu = true;
        titreApresClic = fenetre->LabelTitre->text();
        // The write's wait: the read comes once the click is made.
        if (c.attente == Attente::Ecriture) {
            EXPECT_TRUE(envoyer(second, lecture));
            capturer(std::string("clic-") + nomGenre(c.genre));
        }
        leverAttente();
    };
    if (c.attente == Attente::Rechargement) {
        tenirRechargement(sousLAttente);
    } else {
        tenirCreation(sousLAttente);
        EXPECT_TRUE(envoyer(premier, ecriture));
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return clicFait; })) << "the wait never came";
    // The window shows, is used and closes; the calls are answered.
    ASSERT_TRUE(qztest::attendreLigne(
        [&] { return clicRevenu && vueMontree && (!vue || !vue->isVisible()) && repondus(); }, 2 * DelaiLigneMs))
        << "window " << (vueMontree ? "shown" : "never shown") << ", answers " << delaiPremier << " ms, " << delaiSecond
        << " ms" << (fautes.empty() ? std::string() : ", " + fautes.front());
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_TRUE(repondusSousFenetre) << "the calls were answered " << delaiPremier << " ms and " << delaiSecond
                                     << " ms after the data server, once the window had closed";
    if (c.attente != Attente::Rechargement) {
        // The window waited for the call's end.
        EXPECT_TRUE(repondusALOuverture);
        EXPECT_FALSE(enTraitementALOuverture) << "the window showed above a call in flight";
    }
    EXPECT_TRUE(titreApresClic.contains(attenteFenetre)) << titreApresClic.toStdString();
    EXPECT_FALSE(titreALOuverture.contains(attenteFenetre)) << titreALOuverture.toStdString();
    // Nothing lost: the creation made, the read answered.
    verifierReponses();
    // What the window did.
    const auto texte = [&] { return fenetre->LabelTitre->text(); };
    switch (c.genre) {
    case Genre::CadenasVerrou:
        EXPECT_TRUE(qztest::attendreProgramme([&] { return !fenetre->Verrouille(); })) << "Valider did not unlock";
        break;
    default:
        if (deverrouillage(c.genre)) {
            // Annuler: nothing stopped nor closed, the window still locked.
            EXPECT_TRUE(actif());
            EXPECT_TRUE(fenetre->Verrouille());
            EXPECT_NE(session.NumeroPlanningCourant, 0);
            EXPECT_FALSE(platform::MessageLoop::quitRequested());
        }
        break;
    }
    EXPECT_FALSE(texte().contains(attenteFenetre)) << texte().toStdString();
    EXPECT_EQ(etat(), EnEdition);
    // The click deferred under the wait is given once: its window opened
    // once, and nothing after it.
    EXPECT_EQ(autresFenetres, std::vector<std::string>{});
}

std::vector<Cas> cas()
{
    std::vector<Cas> r;
    for (Genre g : {Genre::MessageOnglet, Genre::EtatServiceSystemd, Genre::FichiersExemple, Genre::APropos,
                    Genre::CadenasVerrou, Genre::OngletVerrou, Genre::BoutonServiceVerrou, Genre::MenuServiceVerrou,
                    Genre::BoutonPlanningVerrou, Genre::MenuPlanningVerrou, Genre::QuitterVerrou,
                    Genre::FermetureVerrou})
        for (Attente a : {Attente::Ecriture, Attente::Lecture, Attente::Rechargement})
            // The users' tab clicked while the base is read again shows
            // no window in this set-up: left out.
            if (!((g == Genre::OngletVerrou || g == Genre::MessageOnglet) && a == Attente::Rechargement))
                r.push_back({g, a});
    return r;
}

INSTANTIATE_TEST_SUITE_P(FenetreSousUnAppel, FenetreSousUnAppelRoute, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) {
                             return std::string(nomGenre(i.param.genre)) + nomAttente(i.param.attente);
                         });

// The about box asked for during the write's wait, then the window
// locked before the wait is over: a change of state, the click is
// dropped. The calls are answered, no window shows, and the title no
// longer says a window waits.
struct ClicPerimeRoute : FenetreSousUnAppelRoute {};

TEST_P(ClicPerimeRoute, AChangeOfStateBeforeTheEndOfTheWaitDropsTheClick)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const QString attenteFenetre = TexteCleQ("EcrClientNouveauFenetreApresAppel");
    const auto sousLAttente = [&] {
        clicFait = true;
        cliquer(Genre::APropos);
        clicRevenu = true;
        titreApresClic = fenetre->LabelTitre->text();
        fenetre->SetVerrouille(true);
        EXPECT_TRUE(envoyer(second, soapbrut::nombreMatieres(identifiants())));
        leverAttente();
    };
    tenirCreation(sousLAttente);
    EXPECT_TRUE(envoyer(premier, soapbrut::creationTenue(identifiants())));
    ASSERT_TRUE(qztest::attendreLigne([&] { return clicRevenu && repondus(); }, 2 * DelaiLigneMs))
        << "answers " << delaiPremier << " ms, " << delaiSecond << " ms";
    EXPECT_TRUE(titreApresClic.contains(attenteFenetre)) << titreApresClic.toStdString();
    ASSERT_TRUE(qztest::attendreLigne([&] { return !fenetre->LabelTitre->text().contains(attenteFenetre); },
                                          2 * DelaiLigneMs))
        << fenetre->LabelTitre->text().toStdString();
    EXPECT_FALSE(vueMontree) << "the about box showed after the window was locked";
    EXPECT_TRUE(fenetre->Verrouille());
}

INSTANTIATE_TEST_SUITE_P(FenetreSousUnAppel, ClicPerimeRoute, ::testing::Values(Cas{Genre::APropos, Attente::Ecriture}),
                         [](const ::testing::TestParamInfo<Cas>&) { return std::string("AboutThenLock"); });

} // namespace fenetre_sous_appel
