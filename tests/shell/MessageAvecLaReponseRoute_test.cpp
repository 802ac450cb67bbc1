// The windowed program against the loopback data server: the data server's
// message, or its refusal of exclusive mode, comes in the same write as,
// and just before, the answer the program waits for: a write's (a read
// queued behind it), or a change made in a list or in the selection
// pop-up of the plannings' administrators or of a group's users. The
// window opens once the frames of that read are handled, and everything
// the answer brings comes while it is still open, within a second of the
// data server's answer: the calls are answered and the list shows the
// change's outcome. The pop-up's change waits for the data server as any
// change of a list does: a message that comes during that wait is shown,
// never dropped. The second is measured on the clock from the data
// server's answer, less the time the machine kept the loop's thread from a
// processor meanwhile (qztest::tenueParLaMachine): a busy machine makes the
// row slower, not wrong, and a loop held by the program's own code (a
// sleep, a long handler) fails it. The latencies from the data server's
// answer, and the machine's hold, are written to the test's output.
#include "messaging/BaseUtilisateurs.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/EcranSelection.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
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

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace message_avec_reponse {

// How long the row keeps its window open for what the answer brings, before
// it records the fault and closes it: well inside the hang guard, so that a
// row whose window holds the answer fails in seconds.
// Longer by what the machine held the loop (qztest::DelaiLigne).
constexpr int DelaiLigneMs = 10000;
// What the answer brings comes within a second of the data server's
// answer, the machine's hold set aside.
constexpr qint64 SecondeMs = 1000;
const char* const TexteMessageServeur = "Sauvegarde du serveur de donn\xE9" "es \xE0 midi.";
const char* const NouveauNomPlanning = "Ailleurs";
// MAR: allowed to administer, assigned to no planning.
constexpr std::uint32_t Mar = 5;
constexpr std::uint32_t Lec = 3;
constexpr std::uint32_t Demo = 1;
constexpr std::uint32_t GroupeAdministration = 1, GroupeSaisie = 2;

enum class Vue {
    MessageServeur,    // the data server's message
    RefusModeExclusif, // "Impossible de passer en mode exclusif..."
};

// What waits for the answer the window comes with.
enum class Attente {
    Ecriture,             // a subject's creation
    LectureDerriere,      // ... and a read queued behind it
    Utilisateurs,         // the users list: ABC's password lock toggled
    ProfilsUtilisateurs,  // the user profiles: "Saisie"'s automatic disconnection ticked
    Plannings,            // the plannings list: a planning's name typed in place
    Affectations,         // the assignments: LEC's line, the Delete key
    PopupAdministrateurs, // the plannings' "Administrateurs" pop-up: MAR ticked, Valider
    PopupGroupe,          // a group's pop-up in the assignments: MAR picked, Valider
};

struct Cas {
    Vue vue;
    Attente attente;
    // The window comes alone while the change waits; the data server
    // answers once it shows (rather than in the same write).
    bool seule = false;
};

std::string nomCas(const Cas& c)
{
    static const char* const attentes[] = {"Write",      "ReadBehind",   "UsersList",     "ProfilesList",
                                           "PlanningsList", "Assignments", "AdministratorsPopup", "GroupPopup"};
    return std::string(c.vue == Vue::MessageServeur ? "ServerMessage" : "ExclusiveRefusal") +
           (c.seule ? "DuringThe" : "WithTheAnswerOfThe") + attentes[static_cast<int>(c.attente)];
}

void PrintTo(const Cas& c, std::ostream* os) { *os << nomCas(c); }

bool appelsSeulement(Attente a) { return a == Attente::Ecriture || a == Attente::LectureDerriere; }

QString texte(QWidget& w) { return qztest::TextesDessines(w).Textes().join(" ").simplified(); }

// The visible skinned dialog whose text holds `t`, null when none.
TOLCustomBoiteDeDialogue* dialogueAvec(const QString& t)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TOLCustomBoiteDeDialogue*>(w); d && d->isVisible() && texte(*d).contains(t))
            return d;
    return nullptr;
}

// The user's group on that planning, 0 when he is not assigned to it.
std::uint32_t groupeDe(std::uint32_t utilisateur, std::uint32_t planning)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
    return b.TrouverAffectation(planning, utilisateur) ? b.Affectations.Courant()->Groupe : 0;
}

struct MessageAvecLaReponseRoute : qztest::FenetreSousAttente, ::testing::WithParamInterface<Cas> {
    const std::string identifiants = ConstruireIdentifiantsHttp("SPR", "");
    QPointer<QWidget> cible; // where the gesture is made
    QPoint point;
    bool avant = false; // the toggled value before the change
    QPointer<QWidget> ecran; // the list's screen
    bool gesteFait = false, nomTape = false, popupValide = false, tenue = false, vueEnvoyee = false;
    QPointer<TOLCustomBoiteDeDialogue> vue;
    bool vueMontree = false;
    bool ouverteALaFin = false; // the window still open once all had come
    qint64 delaiIssue = -1;     // the change's outcome, from the data server's answer
    // The machine's hold of the loop's thread since the data server's
    // answer, at the outcome and at each call's answer (ms, noted at the
    // look that saw it come).
    qint64 tenueIssue = -1, tenuePremier = -1, tenueSecond = -1;
    std::vector<std::string> fautes;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        loopback::SeedUser mar;
        mar.number = Mar;
        mar.code = "MAR";
        mar.display = "Martin";
        mar.admin = true;
        graine.users.push_back(mar);
        // A second planning, neither loaded nor in service: its name takes
        // an entry.
        TypeProfilServeur autre = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        autre.DefinirNumero(2);
        autre.DefinirNom("Autre");
        autre.DefinirPort("49301");
        graine.profiles.push_back(autre);
        ouvrirProgramme();
    }

    QString texteVue() const
    {
        return GetParam().vue == Vue::MessageServeur ? TexteQt(TexteMessageServeur)
                                                     : QString("Impossible de passer en mode exclusif");
    }

    // The data server sends the row's window to every client logged in.
    void envoyerVue()
    {
        vueEnvoyee = true;
        for (std::int32_t c : serveur->connections())
            if (serveur->loggedIn(c)) {
                if (GetParam().vue == Vue::MessageServeur)
                    serveur->sendMessage(c, TexteMessageServeur);
                else
                    serveur->refuseExclusiveMode(c);
            }
    }

    // ---- The change and its outcome ----

    const TypeUtilisateur* abc() const
    {
        TBaseUtilisateurs& b = BaseUtilisateurs();
        return b.TrouverUtilisateurParCode("ABC") ? b.Utilisateurs.Courant() : nullptr;
    }
    bool drapeauSaisie() const
    {
        TBaseUtilisateurs& b = BaseUtilisateurs();
        TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(b.Groupes);
        return b.TrouverGroupeParNumero(GroupeSaisie) && b.Groupes.Courant()->Drapeau;
    }
    std::string nomPlanning2() const
    {
        TBaseUtilisateurs& b = BaseUtilisateurs();
        TPositionTableUtilisateurs<TypeProfilServeur> pp(b.ProfilsServeurs);
        return b.TrouverProfilServeurParNumero(2) ? b.ProfilsServeurs.Courant()->Nom() : std::string();
    }

    // The list took the data server's answer: the change is in the user
    // tables (and an entry is over).
    bool issue() const
    {
        switch (GetParam().attente) {
        case Attente::Ecriture:
        case Attente::LectureDerriere: return true;
        case Attente::Utilisateurs: {
            auto* l = dynamic_cast<TFicheListeUtilisateurs*>(ecran.data());
            return l && abc() && !l->ListeUtilisateurs->Liste->EditionCelluleEnCours() &&
                   abc()->MotDePasseModifiable != avant;
        }
        case Attente::ProfilsUtilisateurs: return drapeauSaisie() != avant;
        case Attente::Plannings: {
            auto* l = dynamic_cast<TFrameListeProfilsServeur*>(ecran.data());
            return l && !l->ListeProfils->Liste->EditionCelluleEnCours() && nomPlanning2() == NouveauNomPlanning;
        }
        case Attente::Affectations: return groupeDe(Lec, Demo) == 0;
        case Attente::PopupAdministrateurs: return groupeDe(Mar, Demo) == GroupeAdministration;
        case Attente::PopupGroupe: return groupeDe(Mar, Demo) == GroupeSaisie;
        }
        return false;
    }

    // The machine's hold since the data server's answer, noted for each
    // once it has come.
    void noterTenues()
    {
        if (!depuisLaReponse.isValid())
            return;
        const qint64 tenue = std::chrono::duration_cast<std::chrono::milliseconds>(qztest::tenueParLaMachine() -
                                                                                   tenueALaReponse)
                                 .count();
        for (auto [delai, t] : {std::pair{delaiIssue, &tenueIssue}, std::pair{delaiPremier, &tenuePremier},
                                std::pair{delaiSecond, &tenueSecond}})
            if (delai >= 0 && *t < 0)
                *t = tenue;
    }

    bool venu()
    {
        if (delaiIssue < 0 && depuisLaReponse.isValid() && issue())
            delaiIssue = depuisLaReponse.elapsed();
        suivre();
        noterTenues();
        const bool appels = delaiPremier >= 0 && (delaiSecond >= 0 || !second);
        return appels && delaiIssue >= 0;
    }

    // The grid cell (column `colonne`) of the first data line that `voulue`
    // takes (data lines from 1), as the gesture's target.
    void viser(TRynStringList* l, int colonne, const std::function<bool(int)>& voulue)
    {
        for (int ligne = 1; ligne + l->FixedRows() - 1 < l->RowCount(); ++ligne)
            if (voulue(ligne)) {
                QRect r;
                l->RectangleCellule(colonne, ligne + l->FixedRows() - 1, r);
                cible = l->viewport();
                point = r.center();
                return;
            }
        FAIL() << "no such line";
    }

    // Shows the list's screen and aims at the gesture's target.
    void preparer()
    {
        const auto afficher = [&](const char* o, const char* a) {
            ASSERT_TRUE(fenetre->AfficherOnglet(o, a, false, false)) << o << " " << a;
            ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
            ecran = fenetre->FrameCourante();
        };
        TBaseUtilisateurs& b = BaseUtilisateurs();
        switch (GetParam().attente) {
        case Attente::Ecriture:
        case Attente::LectureDerriere: return;
        case Attente::Utilisateurs: {
            ASSERT_NO_FATAL_FAILURE(afficher("UTLS", "LST_UTIL"));
            auto* f = dynamic_cast<TFicheListeUtilisateurs*>(ecran.data());
            ASSERT_TRUE(f);
            ASSERT_NO_FATAL_FAILURE(viser(f->ListeUtilisateurs->Liste, 4, [&](int ligne) {
                const auto& table = f->TableUtilisateursListe();
                return ligne <= int(table.size()) &&
                       b.TrouverUtilisateurParNumero(table[std::size_t(ligne - 1)].NumeroUtilisateur) &&
                       b.Utilisateurs.Courant()->Code == "ABC";
            }));
            ASSERT_TRUE(abc());
            avant = abc()->MotDePasseModifiable;
            return;
        }
        case Attente::ProfilsUtilisateurs: {
            ASSERT_NO_FATAL_FAILURE(afficher("UTLS", "LST_PRF_UTIL"));
            auto* f = dynamic_cast<TFicheProfilsUtilisateurs*>(ecran.data());
            ASSERT_TRUE(f);
            ASSERT_NO_FATAL_FAILURE(viser(f->ListeProfilsUtilisateurs->Liste, 0, [&](int ligne) {
                return f->NumeroGroupeLigne(ligne) == GroupeSaisie;
            }));
            QTest::mouseClick(cible, Qt::LeftButton, {}, point);
            ASSERT_TRUE(f->CBDeconnexionAutomatique->isVisible() && f->CBDeconnexionAutomatique->isEnabled());
            cible = f->CBDeconnexionAutomatique;
            point = QPoint(6, cible->height() / 2);
            avant = drapeauSaisie();
            return;
        }
        case Attente::Plannings:
        case Attente::PopupAdministrateurs: {
            ASSERT_NO_FATAL_FAILURE(afficher("PLANGS", "LISTE"));
            auto* f = dynamic_cast<TFrameListeProfilsServeur*>(ecran.data());
            ASSERT_TRUE(f);
            TRynStringList* l = f->ListeProfils->Liste;
            const bool nom = GetParam().attente == Attente::Plannings;
            ASSERT_NO_FATAL_FAILURE(viser(l, l->PositionColonne(l->NumeroColonne(nom ? "01" : "04")) - 1, [&](int ligne) {
                const TypeProfilServeur* p = f->ProfilLigne(ligne - 1);
                return p && p->Numero() == (nom ? 2u : Demo);
            }));
            return;
        }
        case Attente::Affectations:
        case Attente::PopupGroupe: {
            ASSERT_NO_FATAL_FAILURE(afficher("UTLS", "AFF_UTL"));
            auto* f = dynamic_cast<TFicheListesAffectationUtilisateurs*>(ecran.data());
            ASSERT_TRUE(f);
            // DEMO chosen (the plannings in name order, a line 20 pixels
            // high under the header).
            int ligneDemo = 0;
            for (std::size_t i = 0; i < f->PlanningsAdministres().size(); ++i)
                if (f->PlanningsAdministres()[i].NumeroProfil == Demo)
                    ligneDemo = static_cast<int>(i) + 1;
            QTest::mouseClick(f->ListeProfilsServeur->Liste->viewport(), Qt::LeftButton, {},
                              QPoint(30, ligneDemo * 20 + 10));
            ASSERT_EQ(f->PlanningSelectionne, Demo);
            const bool groupe = GetParam().attente == Attente::PopupGroupe;
            int voulue = 0;
            for (std::size_t i = 0; i < f->LignesGroupes().size(); ++i) {
                const auto& g = f->LignesGroupes()[i];
                if (groupe ? g.EstGroupe() && g.Numero == GroupeSaisie : !g.EstGroupe() && g.Numero == Lec)
                    voulue = static_cast<int>(i) + 1;
            }
            ASSERT_NE(voulue, 0) << "no such line";
            TRynStringList* l = f->ListeProfilsUtilEtUtil->Liste;
            QRect r;
            l->RectangleCellule(0, voulue + l->FixedRows() - 1, r);
            cible = l->viewport();
            point = r.center();
            if (!groupe) {
                l->SelectionnerSeulement({0, voulue + l->FixedRows() - 1});
                cible = l;
            }
            ASSERT_NE(groupeDe(Lec, Demo), 0u);
            return;
        }
        }
    }

    // The change, from the main loop, as the operator makes it.
    void faireGeste()
    {
        gesteFait = true;
        switch (GetParam().attente) {
        case Attente::Ecriture:
        case Attente::LectureDerriere: break;
        case Attente::Utilisateurs:
        case Attente::Plannings:
        case Attente::PopupAdministrateurs: QTest::mouseDClick(cible, Qt::LeftButton, {}, point); break;
        case Attente::ProfilsUtilisateurs:
        case Attente::PopupGroupe: QTest::mouseClick(cible, Qt::LeftButton, {}, point); break;
        case Attente::Affectations: QTest::keyClick(cible, Qt::Key_Delete); break;
        }
    }

    // From any loop: the entry typed, the pop-up used; once the data server
    // holds the answer and the row's window shows, it stays open until the
    // calls and the outcome have come (or the row's deadline), then its
    // Fermer button closes it.
    void guetter() override
    {
        if (depuisLaReponse.isValid())
            venu();
        suivre();
        noterTenues();
        if (gesteFait && !nomTape && GetParam().attente == Attente::Plannings)
            if (auto* champ = dynamic_cast<QLineEdit*>(ChampSaisieSimpleOuvert()); champ && champ->isVisible()) {
                nomTape = true;
                champ->setText(QString::fromLatin1(NouveauNomPlanning));
                QTest::keyClick(champ, Qt::Key_Return);
                return;
            }
        if (gesteFait && !popupValide)
            if (auto* e = qobject_cast<TEcranSelec*>(QApplication::activeModalWidget()); e && e->isVisible()) {
                popupValide = true;
                QWidget* lignes = e->ListeSelection->Liste->viewport();
                if (GetParam().attente == Attente::PopupAdministrateurs)
                    QTest::mouseDClick(lignes, Qt::LeftButton, {}, QPoint(60, 2 * 18 + 8)); // MAR ticked
                else
                    QTest::mouseClick(lignes, Qt::LeftButton, {}, QPoint(20, 8)); // MAR picked
                e->BoutonValider->Click();
                return;
            }
        if (vueMontree || !tenue)
            return;
        TOLCustomBoiteDeDialogue* d = dialogueAvec(texteVue());
        if (!d)
            return;
        vue = d;
        vueMontree = true;
        // Alone during the wait: the data server answers now.
        if (GetParam().seule)
            leverAttente();
        QPointer<TOLCustomBoiteDeDialogue> q = vue;
        qztest::suivreSousFenetre(*vue, DelaiLigneMs, [this] { return venu(); }, [this, q](bool fini) {
            ouverteALaFin = fini && q && q->isVisible();
            if (!fini)
                fautes.push_back("the calls or the outcome did not come while the window showed");
            if (q && q->Bouton(OLBFermer))
                q->Bouton(OLBFermer)->Click();
        });
    }

    // The data server holds the answer: the calls sent, then the row's
    // window and at once the answer, in one write (or the window alone).
    void surTenue()
    {
        // The pop-up's change goes once its loop has ended, and its wait
        // suspends its list's fiber. A wait on the stack below this code
        // is the change sent from inside the pop-up's loop: a window opened
        // now would hold it, and the row's window would never show. The
        // row does not wait for it: the answer goes at once.
        if (popupValide && platform::MessageLoop::waitBelow()) {
            fautes.push_back("the pop-up's change waits for the data server inside the pop-up's loop, "
                             "not suspended with its list");
            leverAttente();
        }
        if (!appelsSeulement(GetParam().attente)) {
            EXPECT_TRUE(envoyer(premier, soapbrut::postSoap("PortCours", "TousLesCours", {}, identifiants)));
            EXPECT_TRUE(envoyer(second, soapbrut::postSoap("PortAdmin", "Version", {}, identifiants)));
        } else if (GetParam().attente == Attente::LectureDerriere) {
            // The read has come whole, and waits for its turn.
            EXPECT_TRUE(envoyer(second, soapbrut::nombreMatieres(identifiants)));
            EXPECT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().RequeteDiffereeEnAttente(); }));
        }
        tenue = true;
        envoyerVue();
        if (!GetParam().seule) {
            leverAttente();
            return;
        }
        // Alone: a window that never shows (dropped) must not leave the
        // change waiting for good; the data server answers at the row's
        // deadline.
        auto delai = std::make_shared<qztest::DelaiLigne>(DelaiLigneMs);
        auto* regard = new QTimer(fenetre);
        regard->setInterval(5);
        QObject::connect(regard, &QTimer::timeout, [this, regard, delai] {
            if (!vueMontree && !delai->echu())
                return;
            regard->stop();
            regard->deleteLater();
            if (!vueMontree) {
                fautes.push_back("the window was never shown");
                leverAttente();
            }
        });
        regard->start();
    }
};

// The window comes with the answer (or alone during the wait, the answer
// once it shows): it shows, and while it is still open the calls are
// answered and the list shows the change's outcome; the data server
// received the change once.
TEST_P(MessageAvecLaReponseRoute, TheAnswerIsTakenWhileTheWindowStaysOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    ASSERT_NO_FATAL_FAILURE(preparer());
    serveur->clearRequestLog();
    if (appelsSeulement(c.attente)) {
        tenirCreation([this] { surTenue(); });
        EXPECT_TRUE(envoyer(premier, soapbrut::creationTenue(identifiants)));
    } else {
        // The first administration request held; those after it (the
        // administrators' pop-up sends one per line ticked) answered at once.
        serveur->setAdministrationDelay(-1);
        serveur->setLog([this, vu = false](const std::string& ligne) mutable {
            if (vu || ligne.find("administration answer held") == std::string::npos)
                return;
            vu = true;
            QTimer::singleShot(0, fenetre, [this] {
                serveur->setAdministrationDelay(0);
                surTenue();
            });
        });
        QTimer::singleShot(0, fenetre, [this] { faireGeste(); });
    }
    const bool fermee =
        qztest::attendreLigne([&] { return vueMontree && (!vue || !vue->isVisible()); }, 3 * DelaiLigneMs);
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    fautes.clear();
    ASSERT_TRUE(fermee) << (vueMontree   ? "the window never closed"
                            : vueEnvoyee ? "the window was never shown"
                                         : "the answer was never held");
    ASSERT_TRUE(qztest::attendreLigne([&] { return venu(); }, 3 * DelaiLigneMs));
    std::printf("[ latency  ] %s: outcome %lld ms, calls %lld ms and %lld ms after the data server "
                "(the machine held the loop %lld, %lld and %lld ms of them)\n",
                nomCas(c).c_str(), static_cast<long long>(delaiIssue), static_cast<long long>(delaiPremier),
                static_cast<long long>(delaiSecond), static_cast<long long>(tenueIssue),
                static_cast<long long>(tenuePremier), static_cast<long long>(tenueSecond));
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    fautes.clear();
    EXPECT_TRUE(ouverteALaFin) << "outcome " << delaiIssue << " ms, calls " << delaiPremier << " ms and "
                               << delaiSecond << " ms after the data server, once the window had closed";
    // Within the second, on the clock, the machine's hold set aside.
    EXPECT_LT(delaiIssue - tenueIssue, SecondeMs)
        << "the outcome " << delaiIssue << " ms after the data server, " << tenueIssue << " ms held by the machine";
    EXPECT_LT(delaiPremier - tenuePremier, SecondeMs) << "the first call " << delaiPremier << " ms after the data "
                                                      << "server, " << tenuePremier << " ms held by the machine";
    if (second) {
        EXPECT_LT(delaiSecond - tenueSecond, SecondeMs) << "the second call " << delaiSecond << " ms after the data "
                                                        << "server, " << tenueSecond << " ms held by the machine";
    }
    for (auto* client : {premier.get(), second.get()}) {
        if (!client)
            continue;
        EXPECT_TRUE(client->received().starts_with("HTTP/1.1 200 OK")) << client->received();
        EXPECT_EQ(client->received().find("Fault>"), std::string::npos) << client->received();
    }
    if (appelsSeulement(c.attente))
        EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(premier->received())), "") << premier->received();
    else
        EXPECT_FALSE(serveur->administrationLog().empty());
    EXPECT_EQ(etat(), EnEdition);
}

std::vector<Cas> cas()
{
    std::vector<Cas> r;
    for (Vue v : {Vue::MessageServeur, Vue::RefusModeExclusif}) {
        for (Attente a : {Attente::Ecriture, Attente::LectureDerriere, Attente::Utilisateurs,
                          Attente::ProfilsUtilisateurs, Attente::Plannings, Attente::Affectations,
                          Attente::PopupAdministrateurs, Attente::PopupGroupe})
            r.push_back({v, a});
        // The pop-up's change waits as a list's: what comes alone meanwhile
        // shows.
        for (Attente a : {Attente::PopupAdministrateurs, Attente::PopupGroupe})
            r.push_back({v, a, true});
    }
    return r;
}

INSTANTIATE_TEST_SUITE_P(MessageAvecLaReponse, MessageAvecLaReponseRoute, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return nomCas(i.param); });

} // namespace message_avec_reponse
