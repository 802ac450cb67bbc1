// The windowed program against the loopback data server, its web service
// stopped (while it runs, a window asked for during a change's wait opens
// once the wait is over): a selection pop-up, validated, waits for the data
// server's answer on a fiber of its list once it has closed, and the
// operator opens another meanwhile on another screen (with three, validates
// that one too and opens a third during both waits): the plannings list's
// administrators of DEMO (MAR ticked), the assignments' users of DEMO's
// group "Saisie" (NOE picked), the administrators of a second planning
// (MAR ticked). The answers come while the last pop-up shows: the earlier
// changes take their outcome, and the last pop-up keeps its lines, its
// Valider sends its change, which the data server applies and the program
// shows. No entry point frees the table of another's pop-up.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/EcranSelection.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

namespace popups_sous_attente {

// How long a step of the row may take before the row records the fault and
// ends: a hang guard, far above what a busy machine needs for a step (a
// screen or a pop-up to show, an answer to be taken), far below the test's
// own.
constexpr int DelaiEtapeMs = 30000;
// MAR: allowed to administer; NOE: not allowed. Neither is assigned.
constexpr std::uint32_t Mar = 5, Noe = 6;
constexpr std::uint32_t Demo = 1, Autre = 2;
constexpr std::uint32_t GroupeSaisie = 2;

// The user's group on that planning, 0 when he is not assigned to it.
std::uint32_t groupeDe(std::uint32_t utilisateur, std::uint32_t planning)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
    return b.TrouverAffectation(planning, utilisateur) ? b.Affectations.Courant()->Groupe : 0;
}

// A pop-up of the row: where it opens, whom it assigns where.
struct Popup {
    bool plannings; // the plannings list's administrators; else the assignments' group "Saisie"
    std::uint32_t planning;
    std::uint32_t utilisateur;
    std::uint32_t groupe() const { return plannings ? NumeroGroupeAdministration() : GroupeSaisie; }
    bool fait() const { return groupeDe(utilisateur, planning) == groupe(); }
};
const Popup Popups[] = {{true, Demo, Mar}, {false, Demo, Noe}, {true, Autre, Mar}};

// The parameter: how many of Popups, in turn; the last opens while the
// changes of the others wait.
struct PopupsSousAttente : qztest::FenetreLoopback, ::testing::WithParamInterface<int> {
    QElapsedTimer chrono; // since the last step
    int ouverts = 0;      // the pop-ups seen open
    int tenues = 0;       // the administration answers the data server holds
    QPointer<TEcranSelec> precedent; // the last pop-up validated, its change waiting
    bool demande = false; // a gesture sent, its pop-up not yet seen
    bool ecranDemande = false;
    QPointer<TEcranSelec> dernier;
    bool leve = false;   // the held answers let go
    bool valide = false; // the last pop-up validated
    bool fini = false;
    std::vector<std::string> fautes;

    void SetUp() override
    {
        loopback::SeedUser mar;
        mar.number = Mar;
        mar.code = "MAR";
        mar.display = "Martin";
        mar.admin = true;
        graine.users.push_back(mar);
        loopback::SeedUser noe;
        noe.number = Noe;
        noe.code = "NOE";
        noe.display = "No\xEB" "l";
        graine.users.push_back(noe);
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNumero(Autre);
        p.DefinirNom("Autre");
        p.DefinirPort("49301");
        graine.profiles.push_back(p);
        ouvrirProgramme();
    }

    void faute(const std::string& f)
    {
        fautes.push_back(f);
        fini = true;
        // A pop-up left open, or a change left waiting, would hold the row.
        if (auto* e = qobject_cast<TEcranSelec*>(qztest::modaleOuverte()))
            e->BoutonAnnuler->Click();
        serveur->setAdministrationDelay(0);
        serveur->answerHeld();
    }

    void etape() { chrono.restart(); }

    // The gesture that opens pop-up `p`, from the main loop, once its
    // screen shows (asked for first); false while it does not.
    bool ouvrir(const Popup& p)
    {
        QWidget* ecran = fenetre->FrameCourante();
        auto* plannings = dynamic_cast<TFrameListeProfilsServeur*>(ecran);
        auto* affectations = dynamic_cast<TFicheListesAffectationUtilisateurs*>(ecran);
        if (PlacementEnCours || (p.plannings ? !plannings : !affectations)) {
            if (!ecranDemande) {
                ecranDemande = true;
                QTimer::singleShot(0, fenetre, [this, p] {
                    fenetre->AfficherOnglet(p.plannings ? "PLANGS" : "UTLS", p.plannings ? "LISTE" : "AFF_UTL", false,
                                            false);
                    ecranDemande = false;
                });
            }
            return false;
        }
        QPointer<QWidget> vue;
        QPoint point;
        if (plannings) {
            TRynStringList* l = plannings->ListeProfils->Liste;
            const int colonne = l->PositionColonne(l->NumeroColonne("04")) - 1;
            for (int ligne = 1; ligne + l->FixedRows() - 1 < l->RowCount(); ++ligne) {
                const TypeProfilServeur* profil = plannings->ProfilLigne(ligne - 1);
                if (!profil || profil->Numero() != p.planning)
                    continue;
                QRect r;
                l->RectangleCellule(colonne, ligne + l->FixedRows() - 1, r);
                vue = l->viewport();
                point = r.center();
            }
        } else {
            // The planning chosen (a line 20 pixels high under the header),
            // then a click on the group's line.
            int lignePlanning = 0;
            for (std::size_t i = 0; i < affectations->PlanningsAdministres().size(); ++i)
                if (affectations->PlanningsAdministres()[i].NumeroProfil == p.planning)
                    lignePlanning = static_cast<int>(i) + 1;
            if (lignePlanning == 0)
                return faute("no line for planning " + std::to_string(p.planning)), false;
            QTest::mouseClick(affectations->ListeProfilsServeur->Liste->viewport(), Qt::LeftButton, {},
                              QPoint(30, lignePlanning * 20 + 10));
            if (affectations->PlanningSelectionne != p.planning)
                return faute("planning " + std::to_string(p.planning) + " not chosen"), false;
            TRynStringList* l = affectations->ListeProfilsUtilEtUtil->Liste;
            for (std::size_t i = 0; i < affectations->LignesGroupes().size(); ++i) {
                const auto& g = affectations->LignesGroupes()[i];
                if (!g.EstGroupe() || g.Numero != p.groupe())
                    continue;
                QRect r;
                l->RectangleCellule(0, static_cast<int>(i) + l->FixedRows(), r);
                vue = l->viewport();
                point = r.center();
            }
        }
        if (!vue)
            return faute("no line to open pop-up " + std::to_string(ouverts + 1)), false;
        const bool doubleClic = p.plannings;
        QTimer::singleShot(0, fenetre, [vue, point, doubleClic] {
            if (!vue)
                return;
            if (doubleClic)
                QTest::mouseDClick(vue, Qt::LeftButton, {}, point);
            else
                QTest::mouseClick(vue, Qt::LeftButton, {}, point);
        });
        return true;
    }

    // The user chosen in the pop-up (ticked by a double click on his code,
    // or picked by a click), then Valider; false when the pop-up shows no
    // line of his.
    static bool choisirEtValider(TEcranSelec& e, const Popup& p)
    {
        TRynStringList* l = e.ListeSelection->Liste;
        for (int ligne = l->FixedRows(); ligne < l->RowCount(); ++ligne) {
            const TEnregistrementSelection* s = e.EnregistrementLigne(ligne);
            if (!s || s->NumeroUtilisateur != p.utilisateur)
                continue;
            QRect r;
            l->RectangleCellule(1, ligne, r);
            if (p.plannings) {
                QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
                if (!s->Coche)
                    return false;
            } else {
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
            }
            e.BoutonValider->Click();
            return true;
        }
        return false;
    }

    // From every loop, the pop-ups' own included.
    void guetter() override
    {
        if (fini || !chrono.isValid())
            return;
        const int voulus = GetParam();
        if (chrono.elapsed() > DelaiEtapeMs) {
            faute("the step after pop-up " + std::to_string(ouverts) + " did not come (" + std::to_string(tenues) +
                  " answers held, " + (leve ? "let go" : "not let go") + ")");
            return;
        }
        auto* e = qobject_cast<TEcranSelec*>(qztest::modaleOuverte());
        if (e && e != dernier && demande) {
            demande = false;
            const Popup& p = Popups[ouverts++];
            etape();
            if (ouverts < voulus) {
                // Its change waits for the data server once it has closed.
                precedent = e;
                if (!choisirEtValider(*e, p))
                    faute("pop-up " + std::to_string(ouverts) + " shows no line for its user");
                return;
            }
            // The last: the answers of the others come while it shows.
            dernier = e;
            leve = true;
            serveur->setAdministrationDelay(0);
            serveur->answerHeld();
            return;
        }
        if (dernier && !valide) {
            for (int i = 0; i + 1 < voulus; ++i)
                if (!Popups[i].fait())
                    return;
            // The earlier changes have their outcome; this pop-up still
            // shows its lines, and its Valider sends its change.
            valide = true;
            etape();
            if (!dernier->isVisible())
                faute("the last pop-up closed when the earlier changes were answered");
            else if (!choisirEtValider(*dernier, Popups[voulus - 1]))
                faute("the last pop-up shows no line for its user once the earlier changes were answered");
            return;
        }
        if (valide) {
            fini = Popups[voulus - 1].fait();
            return;
        }
        // The next pop-up, once the change of the one before waits: the
        // first change's answer held by the data server, the others behind
        // it (one exchange at a time).
        if (!e && !demande && ouverts < voulus &&
            (ouverts == 0 || (tenues > 0 && precedent && !precedent->isVisible() &&
                              platform::MessageLoop::waitUnderWay())) &&
            ouvrir(Popups[ouverts])) {
            demande = true;
            etape();
        }
    }
};

TEST_P(PopupsSousAttente, TheLastPopupKeepsItsLinesAndItsChangeReachesTheDataServer)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const int voulus = GetParam();
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); }));
    serviceWeb->ArreterServeurHttp();
    ASSERT_FALSE(actif());
    ASSERT_NE(NumeroGroupeAdministration(), 0u);
    serveur->clearRequestLog();
    // Every administration request held until the last pop-up shows.
    serveur->setAdministrationDelay(-1);
    serveur->setLog([this](const std::string& ligne) {
        if (ligne.find("administration answer held") != std::string::npos)
            ++tenues;
    });
    chrono.start();
    // The step deadline of guetter() ends the row well before this hang
    // guard.
    const bool venu = qztest::attendreProgramme(
        [&] { return fini && !qztest::modaleOuverte() && !platform::MessageLoop::waitUnderWay(); },
        2 * DelaiEtapeMs);
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    ASSERT_TRUE(venu) << "the row did not end (" << ouverts << " pop-ups seen)";
    // Each change, the last one's included, is the data server's and the
    // program's.
    for (int i = 0; i < voulus; ++i) {
        const Popup& p = Popups[i];
        EXPECT_TRUE(p.fait()) << "pop-up " << i + 1 << ": the program does not show its change";
        bool surLeServeur = false;
        for (const TypeAffectation& a : serveur->assignments())
            surLeServeur = surLeServeur ||
                           (a.Utilisateur == p.utilisateur && a.Profil == p.planning && a.Groupe == p.groupe());
        EXPECT_TRUE(surLeServeur) << "pop-up " << i + 1 << ": the data server does not hold its change";
    }
}

INSTANTIATE_TEST_SUITE_P(PopupsAcrossAWait, PopupsSousAttente, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 2 ? "TwoPopups" : "ThreePopups");
                         });

} // namespace popups_sous_attente
