// The windowed program against the loopback data server: whatever opens
// while the web service waits for the data server (a write's answer, a
// read queued behind it, the base's closing before it is read again), an
// in-place editor of a list or of the connection's settings, a message a
// list opens by itself, or a window a command opens, the calls are
// answered once the data server has answered, while that window or editor
// is still open, and each window opens once. The latency from the data
// server's answer is written to the test's output (a busy machine makes
// it longer, not wrong). Then the windows asked twice during a wait, and
// the title that says a window waits, read whole.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/EcrParametresClient.h"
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
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace fenetre_sans_boucle {

// How long a row keeps the window or editor open for the calls, and waits
// for its window, before it records the fault and goes on: well inside
// the hang guard.
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 10000;
constexpr std::uint32_t CreationMatiere = 0x800E0100;

// What opens during the wait, and through which control.
enum class Geste {
    // In-place editors, opened by a double click on a cell (the lists) or
    // a click on the field (the connection's settings).
    CodeUtilisateur,    // the users list: ABC's code
    NomUtilisateur,     // ... ABC's name
    MotDePasse,         // ... ABC's password
    NomProfil,          // the user profiles: "Saisie"'s name
    NomPlanning,        // the plannings list: a planning's name
    PortPlanning,       // ... its port
    AdresseClient,      // the connection's settings: the data server's address
    PortClient,         // ... its port
    // Messages a list opens by itself.
    AdministrateurSpr,  // "Adm." double-clicked on SPR: "Le superviseur est toujours administrateur."
    SuppressionSpr,     // Delete on SPR: "Le superviseur ne peut pas être supprimé."
    SuppressionProfil,  // Delete on a user profile: its confirmation
    SuppressionPlanning,// Delete on a planning: its confirmation
    // Windows a command opens.
    APropos,            // "? › À propos"
    MessageOnglet,      // "Accès impossible": the users' tab clicked by LEC
    EtatServiceSystemd, // "État du service systemd"
    FichiersExemple,    // "Fichiers d'exemple" (its folder is not there: its alert)
    CadenasVerrou,      // the unlock dialog: the padlock (Valider)
    OngletVerrou,       // ... the users' tab behind the lock
    ServiceVerrou,      // ... "Désactiver le service web"
    PlanningVerrou,     // ... "Fermer le planning"
};

const char* nomGeste(Geste g)
{
    switch (g) {
    case Geste::CodeUtilisateur: return "UserCodeEditor";
    case Geste::NomUtilisateur: return "UserNameEditor";
    case Geste::MotDePasse: return "PasswordEditor";
    case Geste::NomProfil: return "ProfileNameEditor";
    case Geste::NomPlanning: return "PlanningNameEditor";
    case Geste::PortPlanning: return "PlanningPortEditor";
    case Geste::AdresseClient: return "ServerAddressEditor";
    case Geste::PortClient: return "ServerPortEditor";
    case Geste::AdministrateurSpr: return "SupervisorAdminMessage";
    case Geste::SuppressionSpr: return "SupervisorDeleteMessage";
    case Geste::SuppressionProfil: return "ProfileDeleteQuestion";
    case Geste::SuppressionPlanning: return "PlanningDeleteQuestion";
    case Geste::APropos: return "About";
    case Geste::MessageOnglet: return "TabMessage";
    case Geste::EtatServiceSystemd: return "ServiceUnitState";
    case Geste::FichiersExemple: return "ExampleFiles";
    case Geste::CadenasVerrou: return "UnlockPadlock";
    case Geste::OngletVerrou: return "UnlockUsersTab";
    case Geste::ServiceVerrou: return "UnlockServiceButton";
    case Geste::PlanningVerrou: return "UnlockClosePlanningButton";
    }
    return "?";
}

bool deverrouillage(Geste g) { return g >= Geste::CadenasVerrou; }

using qztest::Attente;
using qztest::nomAttente;

struct Cas {
    Geste geste;
    // What waits for the data server when the gesture comes (with a write
    // alone, a read comes once the window shows).
    Attente attente;
    // The gesture made twice, as the operator can: the second time only
    // when nothing showed over the main window after the first.
    bool deuxFois = false;
};

void PrintTo(const Cas& c, std::ostream* os)
{
    *os << nomGeste(c.geste) << nomAttente(c.attente) << (c.deuxFois ? "Twice" : "");
}

// The window of a row: a modal window that is not a progress window, or
// an in-place editor.
QWidget* vueOuverte(TEcranClientNouveau* fenetre)
{
    if (QWidget* champ = ChampSaisieSimpleOuvert(); champ && champ->isVisible())
        return champ;
    if (QWidget* champ = ChampSaisieNumeriqueOuvert(); champ && champ->isVisible())
        return champ;
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || m == fenetre->FichePatience() || m == PatienceGlobale)
        return nullptr;
    return m;
}

// The calls: `premier` waits for the data server, `second` is the read.
struct FenetreSansBoucleRoute : qztest::FenetreSousAttente, ::testing::WithParamInterface<Cas> {
    std::unique_ptr<TFicheParametresClient> parametres;
    // The windows shown since the gesture; the row's own (the first).
    std::vector<QPointer<QWidget>> vues;
    bool gesteFait = false, gesteRevenu = false;
    bool repondusSousVue = false, vueFermeeParLeProgramme = false;
    std::string lecture;
    bool secondEnvoye = false;
    bool sansLecture = false; // the title's row: the write alone
    // Where the gesture is made (set before the wait).
    QPointer<QWidget> cible;
    QPoint point;
    std::vector<std::string> fautes;
    // The first title seen that its line does not show whole.
    QString titreCoupe;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        // A second planning, neither loaded nor in service: its name and
        // port take an entry, its deletion asks.
        TypeProfilServeur autre = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        autre.DefinirNumero(2);
        autre.DefinirNom("Autre");
        autre.DefinirPort("49301");
        graine.profiles.push_back(autre);
        ouvrirProgramme();
    }

    void TearDown() override
    {
        guetteur.stop();
        parametres.reset();
        qztest::FenetreLoopback::TearDown();
    }

    std::string identifiants() const
    {
        return GetParam().geste == Geste::MessageOnglet ? ConstruireIdentifiantsHttp("LEC", "LECTURE")
                                                         : ConstruireIdentifiantsHttp("SPR", "");
    }

    // Both answered (the write alone in the title's row).
    bool repondus()
    {
        suivre();
        return delaiPremier >= 0 && (delaiSecond >= 0 || sansLecture);
    }

    void envoyerLecture()
    {
        if (secondEnvoye || sansLecture)
            return;
        secondEnvoye = true;
        EXPECT_TRUE(envoyer(second, lecture));
    }

    // From any loop: a window shown after the gesture is the row's (the
    // first) or one too many (closed). The row's window is held open until
    // both calls are answered (or the row's deadline), then used.
    void guetter() override
    {
        suivre();
        if (titreCoupe.isEmpty() && !titreEntier())
            titreCoupe = fenetre->LabelTitre->text();
        QWidget* m = gesteFait ? vueOuverte(fenetre) : nullptr;
        if (!m || std::find(vues.begin(), vues.end(), m) != vues.end())
            return;
        vues.emplace_back(m);
        if (vues.size() > 1) {
            fautes.push_back(std::string("a second window: ") + m->metaObject()->className());
            fermer(*m);
            return;
        }
        // Opened above the wait: the read comes, the data server answers.
        envoyerLecture();
        leverAttente();
        QPointer<QWidget> q = m;
        qztest::suivreSousFenetre(*m, DelaiLigneMs, [this] { return repondus(); }, [this, q](bool fini) {
            repondusSousVue = fini;
            if (!fini)
                fautes.push_back("the calls were not answered while the window showed");
            if (q && GetParam().attente == Attente::Ecriture && !GetParam().deuxFois && !sansLecture)
                capturer(nomGeste(GetParam().geste));
            if (q)
                utiliser(*q);
        });
        QObject::connect(m, &QObject::destroyed, [this] {
            if (!repondusSousVue)
                vueFermeeParLeProgramme = true;
        });
    }

    // The title's line shows its whole text.
    bool titreEntier() const
    {
        const QLabel* l = fenetre->LabelTitre;
        return QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width();
    }

    // The main window and what shows over it, a band under it with the
    // calls' answers counted from the data server's.
    void capturer(const std::string& nom)
    {
        QImage ecran = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto delai = [](qint64 ms) {
            return ms >= 0 ? std::to_string(ms) + " ms" : std::string("sans r\u00e9ponse");
        };
        const std::string legende = "Appels : " + delai(delaiPremier) + ", " + delai(delaiSecond) +
                                    " apr\u00e8s la r\u00e9ponse du serveur de donn\u00e9es";
        QImage avecBande(ecran.width(), ecran.height() + 24, QImage::Format_RGB32);
        avecBande.fill(Qt::white);
        {
            QPainter p(&avecBande);
            p.drawImage(0, 0, ecran);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != fenetre && (w->isModal() || w == parametres.get()))
                    p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre->mapToGlobal(QPoint()), w->grab());
            p.setPen(Qt::black);
            p.drawText(QRect(6, ecran.height(), ecran.width() - 12, 24), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(legende));
        }
        const auto dossier = qztest::binaryDir() / "captures";
        std::filesystem::create_directories(dossier);
        avecBande.save(QString::fromStdString((dossier / ("fenetre-sans-boucle-" + nom + ".png")).string()));
    }

    // Closes a window as a person does when done with it: Escape for an
    // editor, a question's No, a message's own button, Annuler.
    static void fermer(QWidget& w)
    {
        if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(&w)) {
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton, {}, QPoint(10, 10));
        } else if (auto* a = dynamic_cast<TAboutBox*>(&w)) {
            a->OkButton->Click();
        } else if (auto* b = dynamic_cast<TOLCustomBoiteDeDialogue*>(&w)) {
            for (TOLBDBouton bouton : {OLBNo, OLBFermer, OLBOK, OLBCancel})
                if (b->Bouton(bouton)) {
                    b->Bouton(bouton)->Click();
                    return;
                }
            w.close();
        } else {
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    }

    // The row's window: the padlock's dialog is validated (SPR, no
    // password), every other closed.
    void utiliser(QWidget& w)
    {
        auto* d = dynamic_cast<TPasswordDlgSkinee*>(&w);
        if (d && GetParam().geste == Geste::CadenasVerrou)
            QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
        else
            fermer(w);
    }

    // The tab of that name in the main window's tab bar.
    TGraphicTab* onglet(const char* nom)
    {
        TObjetAffichage* objet = fenetre->ControleOnglets->Collection()->ObjetParNom(nom);
        TGraphicTab* tab = objet ? fenetre->ControleOnglets->OngletDe(objet) : nullptr;
        return tab && tab->isVisible() ? tab : nullptr;
    }

    // The list's cell of grid column `colonne` on the line whose test
    // `ligneVoulue` holds (data lines from 1), as the gesture's target.
    void viserCellule(TRynStringList* l, int colonne, const std::function<bool(int)>& ligneVoulue)
    {
        for (int ligne = 1; ligne + l->FixedRows() - 1 < l->RowCount(); ++ligne)
            if (ligneVoulue(ligne)) {
                QRect r;
                l->RectangleCellule(colonne, ligne + l->FixedRows() - 1, r);
                cible = l->viewport();
                point = r.center();
                return;
            }
        FAIL() << "no such line";
    }

    // Shows the screen of the gesture and sets its target, before the wait.
    void preparerGeste(Geste g)
    {
        const auto afficher = [&](const char* o, const char* a) {
            ASSERT_TRUE(fenetre->AfficherOnglet(o, a, false, false)) << o << " " << a;
            ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        };
        const auto utilisateur = [&](int colonne, const char* code) {
            ASSERT_NO_FATAL_FAILURE(afficher("UTLS", "LST_UTIL"));
            auto* f = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
            ASSERT_TRUE(f);
            viserCellule(f->ListeUtilisateurs->Liste, colonne, [&](int ligne) {
                const auto& table = f->TableUtilisateursListe();
                return ligne <= int(table.size()) &&
                       BaseUtilisateurs().TrouverUtilisateurParNumero(table[std::size_t(ligne - 1)].NumeroUtilisateur) &&
                       BaseUtilisateurs().Utilisateurs.Courant()->Code == code;
            });
        };
        const auto profil = [&] {
            ASSERT_NO_FATAL_FAILURE(afficher("UTLS", "LST_PRF_UTIL"));
            auto* f = dynamic_cast<TFicheProfilsUtilisateurs*>(fenetre->FrameCourante());
            ASSERT_TRUE(f);
            viserCellule(f->ListeProfilsUtilisateurs->Liste, 0, [&](int ligne) {
                const std::uint32_t n = f->NumeroGroupeLigne(ligne);
                return n && BaseUtilisateurs().TrouverGroupeParNumero(n) &&
                       BaseUtilisateurs().Groupes.Courant()->Nom == "Saisie";
            });
        };
        const auto planning = [&](const char* colonne) {
            ASSERT_NO_FATAL_FAILURE(afficher("PLANGS", "LISTE"));
            auto* f = dynamic_cast<TFrameListeProfilsServeur*>(fenetre->FrameCourante());
            ASSERT_TRUE(f);
            TRynStringList* l = f->ListeProfils->Liste;
            viserCellule(l, l->PositionColonne(l->NumeroColonne(colonne)) - 1, [&](int ligne) {
                const TypeProfilServeur* p = f->ProfilLigne(ligne - 1);
                return p && p->Nom() == "Autre";
            });
        };
        const auto client = [&](bool port) {
            // Shown only while not connected: the same screen, made by the
            // row over the main window.
            parametres = std::make_unique<TFicheParametresClient>(application->Session(), *application->NetClient(),
                                                                  [] { return std::string(); });
            parametres->RBConnexionAuServeurClick();
            parametres->resize(500, 300);
            parametres->show();
            cible = port ? static_cast<QWidget*>(parametres->PanelSaisiePortTcpServeur)
                         : static_cast<QWidget*>(parametres->PanelSaisieAdresseIpServeur);
            ASSERT_TRUE(cible->isEnabled());
            point = QPoint(10, cible->height() / 2);
        };
        switch (g) {
        case Geste::CodeUtilisateur: utilisateur(0, "ABC"); break;
        case Geste::NomUtilisateur: utilisateur(1, "ABC"); break;
        case Geste::MotDePasse: utilisateur(3, "ABC"); break;
        case Geste::AdministrateurSpr: utilisateur(2, "SPR"); break;
        case Geste::SuppressionSpr: utilisateur(0, "SPR"); break;
        case Geste::NomProfil:
        case Geste::SuppressionProfil: profil(); break;
        case Geste::NomPlanning: planning("01"); break;
        case Geste::PortPlanning: planning("09"); break;
        case Geste::SuppressionPlanning: planning("02"); break;
        case Geste::AdresseClient: client(false); break;
        case Geste::PortClient: client(true); break;
        default: break;
        }
        if (HasFatalFailure())
            return;
        // A line chosen for the Delete key.
        if (g == Geste::SuppressionSpr || g == Geste::SuppressionProfil || g == Geste::SuppressionPlanning)
            QTest::mouseClick(cible, Qt::LeftButton, {}, point);
        if (deverrouillage(g))
            fenetre->SetVerrouille(true);
        ASSERT_EQ(fenetre->Verrouille(), deverrouillage(g));
    }

    // The gesture, through the control the operator uses.
    void faireGeste(Geste g)
    {
        switch (g) {
        case Geste::CodeUtilisateur:
        case Geste::NomUtilisateur:
        case Geste::MotDePasse:
        case Geste::AdministrateurSpr:
        case Geste::NomProfil:
        case Geste::NomPlanning:
        case Geste::PortPlanning:
            QTest::mouseDClick(cible, Qt::LeftButton, {}, point);
            break;
        case Geste::AdresseClient:
        case Geste::PortClient: QTest::mouseClick(cible, Qt::LeftButton, {}, point); break;
        case Geste::SuppressionSpr:
        case Geste::SuppressionProfil:
        case Geste::SuppressionPlanning: QTest::keyClick(cible->parentWidget(), Qt::Key_Delete); break;
        case Geste::APropos: TMenuUtilitaires::Choisir(fenetre->CmdAPropos); break;
        case Geste::MessageOnglet:
        case Geste::OngletVerrou:
            if (TGraphicTab* tab = onglet("UTLS"))
                QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(8, tab->height() / 2));
            else
                fautes.push_back("no users' tab");
            break;
        case Geste::EtatServiceSystemd: TMenuUtilitaires::Choisir(fenetre->CmdDesenregistrerServiceNT); break;
        case Geste::FichiersExemple: TMenuUtilitaires::Choisir(fenetre->CmdFichierExemple); break;
        case Geste::CadenasVerrou: fenetre->BoutonVerrou->Click(); break;
        case Geste::ServiceVerrou: fenetre->BtnMettreEnServiceBase->Click(); break;
        case Geste::PlanningVerrou: fenetre->BtnOuvrirPlanning->Click(); break;
        }
    }
};

// The calls wait for the data server; the gesture comes from that wait.
// The data server answers once the window shows (or once the gesture has
// returned, if none showed during it). Both calls are answered while the
// window is still open, or before it shows; it shows once, and works.
TEST_P(FenetreSansBoucleRoute, TheCallsAreAnsweredWhileTheWindowStaysOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connecter(c.geste == Geste::MessageOnglet ? "lec" : "spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); }));
    ASSERT_NO_FATAL_FAILURE(preparerGeste(c.geste));
    ASSERT_NE(serviceWeb->Module().PortEcoute(), 0);
    lecture = soapbrut::postSoap("PortMatieres", "NombreMatieres", {}, identifiants());
    const std::string ecriture =
        soapbrut::postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Tenue</ALibelle><ACode>TENUE</ACode>", identifiants());

    const auto sousLAttente = [&] {
        if (c.attente == Attente::Rechargement) {
            EXPECT_TRUE(envoyer(premier, ecriture));
            envoyerLecture();
        }
        if (c.attente == Attente::Lecture) {
            envoyerLecture();
            EXPECT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().RequeteDiffereeEnAttente(); }));
        }
        gesteFait = true;
        faireGeste(c.geste);
        // A second time only if nothing showed over the main window.
        if (c.deuxFois && vues.empty())
            faireGeste(c.geste);
        gesteRevenu = true;
        envoyerLecture();
        leverAttente();
    };
    bool poste = false;
    if (c.attente == Attente::Rechargement) {
        // Another client's exclusive mode ends with its changes kept: the
        // base is read again, its closing's answer held.
        serveur->setBaseClosingDelay(-1);
        serveur->setLog([&](const std::string& ligne) {
            if (poste || ligne.find("base-closing answer held") == std::string::npos)
                return;
            poste = true;
            QMetaObject::invokeMethod(fenetre, sousLAttente, Qt::QueuedConnection);
        });
        serveur->announceValidatedRelease();
    } else {
        serveur->setAnswerDelay([&](const loopback::Request& r) {
            if (r.code != CreationMatiere)
                return 0;
            QMetaObject::invokeMethod(fenetre, sousLAttente, Qt::QueuedConnection);
            return -1;
        });
        EXPECT_TRUE(envoyer(premier, ecriture));
    }
    ASSERT_TRUE(qztest::attendreProgramme([&] { return gesteFait; })) << "the wait never came";
    // The window shows, is used and closes; the calls are answered.
    const bool fini = qztest::attendreLigne(
        [&] { return gesteRevenu && !vues.empty() && !vueOuverte(fenetre) && repondus(); }, 3 * DelaiLigneMs);
    std::printf("[ latency  ] %s%s: %lld ms, %lld ms after the data server answered\n", nomGeste(c.geste),
                nomAttente(c.attente), static_cast<long long>(delaiPremier), static_cast<long long>(delaiSecond));
    RecordProperty("first_call_ms", std::to_string(delaiPremier));
    RecordProperty("second_call_ms", std::to_string(delaiSecond));
    ASSERT_TRUE(fini) << "window " << (vues.empty() ? "never shown" : "shown") << ", answers " << delaiPremier
                      << " ms, " << delaiSecond << " ms" << (fautes.empty() ? std::string() : ", " + fautes.front());
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    EXPECT_EQ(vues.size(), 1u) << "windows shown";
    EXPECT_FALSE(vueFermeeParLeProgramme) << "the window closed before the calls were answered";
    // Nothing lost: the creation made, the read answered.
    verifierReponses();
    // What the window did: the padlock's Valider unlocks; the others,
    // closed or cancelled, changed nothing.
    if (c.geste == Geste::CadenasVerrou)
        EXPECT_TRUE(qztest::attendreProgramme([&] { return !fenetre->Verrouille(); })) << "Valider did not unlock";
    else if (deverrouillage(c.geste)) {
        EXPECT_TRUE(actif());
        EXPECT_TRUE(fenetre->Verrouille());
        EXPECT_NE(application->Session().NumeroPlanningCourant, 0);
    }
    EXPECT_EQ(application->Session().EtatClient(), EnEdition);
    EXPECT_TRUE(titreCoupe.isEmpty()) << "title cut: " << titreCoupe.toStdString();
}

std::vector<Cas> cas()
{
    std::vector<Cas> r;
    for (Geste g : {Geste::APropos, Geste::MessageOnglet, Geste::EtatServiceSystemd, Geste::FichiersExemple,
                    Geste::CadenasVerrou, Geste::OngletVerrou, Geste::ServiceVerrou, Geste::PlanningVerrou})
        for (Attente a : {Attente::Ecriture, Attente::Lecture, Attente::Rechargement})
            // The users' tab clicked while the base is read again shows
            // no window in this set-up (its click is dropped when the
            // reading changes the state): left out.
            if (!((g == Geste::OngletVerrou || g == Geste::MessageOnglet) && a == Attente::Rechargement))
                r.push_back({g, a});
    return r;
}

// The editors and the lists' messages: no command opens them, the gate
// does not put them off; the calls are answered under them because a
// call's wait, and the base's closing before it is read again, suspend
// back to the running loop instead of nesting one.
std::vector<Cas> casSansCommande()
{
    std::vector<Cas> r;
    for (Geste g : {Geste::CodeUtilisateur, Geste::NomUtilisateur, Geste::MotDePasse, Geste::NomProfil,
                    Geste::NomPlanning, Geste::PortPlanning, Geste::AdresseClient, Geste::PortClient,
                    Geste::AdministrateurSpr, Geste::SuppressionSpr, Geste::SuppressionProfil,
                    Geste::SuppressionPlanning})
        for (Attente a : {Attente::Ecriture, Attente::Lecture, Attente::Rechargement}) {
            // The connection's settings show only while not connected,
            // never while the base is read again.
            if ((g == Geste::AdresseClient || g == Geste::PortClient) && a == Attente::Rechargement)
                continue;
            r.push_back({g, a});
        }
    return r;
}

std::string nomCas(const ::testing::TestParamInfo<Cas>& i)
{
    return std::string(nomGeste(i.param.geste)) + nomAttente(i.param.attente) + (i.param.deuxFois ? "Twice" : "");
}

INSTANTIATE_TEST_SUITE_P(FenetreSansBoucle, FenetreSansBoucleRoute, ::testing::ValuesIn(cas()), nomCas);

// Windows and editors opened by no command: the calls' waits suspend
// below them rather than nesting, so the calls are answered while they
// stay open.
INSTANTIATE_TEST_SUITE_P(SansCommande, FenetreSansBoucleRoute, ::testing::ValuesIn(casSansCommande()), nomCas);

// The same window asked twice during the wait, as the operator can (the
// second time while nothing shows yet): it shows once. The padlock's
// dialog, validated, unlocks.
INSTANTIATE_TEST_SUITE_P(DeuxFois, FenetreSansBoucleRoute,
                         ::testing::Values(Cas{Geste::APropos, Attente::Ecriture, true},
                                           Cas{Geste::APropos, Attente::Rechargement, true},
                                           Cas{Geste::MessageOnglet, Attente::Ecriture, true},
                                           Cas{Geste::CadenasVerrou, Attente::Ecriture, true},
                                           Cas{Geste::CadenasVerrou, Attente::Rechargement, true},
                                           Cas{Geste::ServiceVerrou, Attente::Ecriture, true},
                                           Cas{Geste::PlanningVerrou, Attente::Ecriture, true}),
                         nomCas);

// The longest title: the web service stopped while the write waits, then
// the about box asked for. Each title shown on the way is whole on its
// line, the one that says the call is awaited included.
struct TitreRoute : FenetreSansBoucleRoute {};

TEST_P(TitreRoute, TheTitleIsReadWholeWhileACallIsAwaitedAfterTheStop)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    sansLecture = true;
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); }));
    const QString attenteAppel = TexteCleQ("EcrHttpPrincipalAttenteAppelEnCours");
    QString titreSousLAttente;
    const auto sousLAttente = [&] {
        serviceWeb->ArreterServeurHttp();
        gesteFait = true;
        faireGeste(Geste::APropos);
        gesteRevenu = true;
        titreSousLAttente = fenetre->LabelTitre->text();
        if (titreCoupe.isEmpty() && !titreEntier())
            titreCoupe = titreSousLAttente;
        if (vues.empty())
            capturer("titre-arret");
        leverAttente();
    };
    serveur->setAnswerDelay([&](const loopback::Request& r) {
        if (r.code != CreationMatiere)
            return 0;
        QMetaObject::invokeMethod(fenetre, sousLAttente, Qt::QueuedConnection);
        return -1;
    });
    EXPECT_TRUE(envoyer(premier, soapbrut::postSoap("PortMatieres", "CreerMatiere",
                                                    "<ALibelle>Tenue</ALibelle><ACode>TENUE</ACode>",
                                                    ConstruireIdentifiantsHttp("SPR", ""))));
    ASSERT_TRUE(qztest::attendreLigne(
        [&] { return gesteRevenu && !vues.empty() && !vueOuverte(fenetre) && repondus(); }, 3 * DelaiLigneMs))
        << "window " << (vues.empty() ? "never shown" : "shown") << ", answer " << delaiPremier << " ms";
    EXPECT_TRUE(titreSousLAttente.contains(attenteAppel) || !vues.empty()) << titreSousLAttente.toStdString();
    EXPECT_TRUE(titreCoupe.isEmpty()) << "title cut: " << titreCoupe.toStdString();
    EXPECT_TRUE(titreEntier()) << fenetre->LabelTitre->text().toStdString();
    EXPECT_FALSE(actif());
}

INSTANTIATE_TEST_SUITE_P(FenetreSansBoucle, TitreRoute, ::testing::Values(Cas{Geste::APropos, Attente::Ecriture}),
                         [](const ::testing::TestParamInfo<Cas>&) { return std::string("StoppedAboutWrite"); });

} // namespace fenetre_sans_boucle
