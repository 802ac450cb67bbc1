// The windowed program against the loopback data server: an in-place entry
// the operator has half typed in the users list when the window takes that
// screen away by itself (the lock of the padlock, the connection lost) ends
// cancelled. The data server never gets what was typed, not even once the
// operator, back on the list, validates another entry with Return.
#include "messaging/BaseUtilisateurs.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace ecran_retire {

// How long a step of the row may take before the row records the fault
// and ends: well inside the hang guard.
constexpr int DelaiEtapeMs = 20000;

// What takes the screen away.
enum class Retrait {
    Cadenas, // the padlock: the window locks, then is unlocked as SPR
    Perte,   // the data server closes the connection; "Se connecter", SPR again
};

void PrintTo(Retrait r, std::ostream* os) { *os << (r == Retrait::Cadenas ? "Padlock" : "ConnectionLost"); }

struct EcranRetireRoute : qztest::FenetreLoopback, ::testing::WithParamInterface<Retrait> {
    enum class Phase { Premiere, Retrait, Retour, Liste, Seconde, Fini };
    Phase phase = Phase::Premiere;
    QElapsedTimer chrono;
    QPointer<QWidget> premierChamp;
    std::vector<std::string> fautes;
    std::vector<QPointer<QWidget>> fermees;
    bool ecranDemande = false;

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        ouvrirProgramme();
    }

    void passer(Phase p)
    {
        phase = p;
        chrono.restart();
    }

    static QWidget* champOuvert()
    {
        QWidget* champ = TSaisieEnPlace::Champ();
        return champ && champ->isVisible() ? champ : nullptr;
    }

    TFicheListeUtilisateurs* liste() const
    {
        return fenetre->Verrouille() ? nullptr : dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
    }

    // A double click on the name of the user `code`, from the loop (the
    // entry's own loop runs inside it).
    bool editerNom(const std::string& code)
    {
        TFicheListeUtilisateurs* f = liste();
        if (!f)
            return false;
        TRynStringList* l = f->ListeUtilisateurs->Liste;
        const auto& table = f->TableUtilisateursListe();
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!BaseUtilisateurs().TrouverUtilisateurParNumero(table[i].NumeroUtilisateur) ||
                BaseUtilisateurs().Utilisateurs.Courant()->Code != code)
                continue;
            QRect r;
            l->RectangleCellule(1, static_cast<int>(i) + l->FixedRows(), r);
            QPointer<QWidget> vue = l->viewport();
            QTimer::singleShot(0, fenetre, [vue, r] {
                if (vue)
                    QTest::mouseDClick(vue, Qt::LeftButton, {}, r.center());
            });
            return true;
        }
        return false;
    }

    static void taper(QWidget& champ, const char* texte)
    {
        QTest::keyClick(&champ, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&champ, Qt::Key_Backspace);
        QTest::keyClicks(&champ, texte);
    }

    // Once the screen has gone, its entry has ended with it, at once: its
    // loop has returned (the field is no longer the open entry's). Left
    // open, hidden with its screen, the next entry would end it validated.
    // A fault ends the row: the row cancels the entry itself, so that its
    // loop, below the row's wait, returns now.
    bool entreeFinieAuRetrait()
    {
        if (!premierChamp || TSaisieEnPlace::Champ() != premierChamp.data())
            return true;
        fautes.push_back("the entry on the screen taken away is still open");
        passer(Phase::Fini);
        TSaisieEnPlace::Terminer(true);
        return false;
    }

    // From every loop, the row's steps; a step that does not come within
    // its time is a fault, and the row ends.
    void guetter() override
    {
        if (phase == Phase::Fini)
            return;
        const Retrait retrait = GetParam();
        if (chrono.elapsed() > DelaiEtapeMs) {
            fautes.push_back("step " + std::to_string(int(phase)) + " did not come (state " +
                             std::to_string(int(etat())) + ")");
            passer(Phase::Fini);
            return;
        }
        // The loss's alert, answered as it comes.
        QWidget* m = qztest::modaleOuverte();
        if (m && dynamic_cast<TOLCustomBoiteDeDialogue*>(m) &&
            std::find(fermees.begin(), fermees.end(), m) == fermees.end()) {
            fermees.emplace_back(m);
            m->close();
            return;
        }
        switch (phase) {
        case Phase::Premiere: {
            // Half typed, no Return; then the screen goes.
            QWidget* champ = champOuvert();
            if (!champ)
                return;
            premierChamp = champ;
            taper(*champ, "Hal");
            if (retrait == Retrait::Cadenas)
                fenetre->BoutonVerrou->Click();
            else
                serveur->closeConnections();
            passer(Phase::Retrait);
            return;
        }
        case Phase::Retrait:
            if (retrait == Retrait::Cadenas) {
                if (!fenetre->Verrouille())
                    return;
                if (!entreeFinieAuRetrait())
                    return;
                QTimer::singleShot(0, fenetre, [this] { fenetre->BoutonVerrou->Click(); });
            } else {
                if (etat() != RechercheControleurSuspendue || m)
                    return;
                if (!entreeFinieAuRetrait())
                    return;
                // "Se connecter".
                application->NetClient()->EffacerBlocage();
                application->Session().SetEtatClient(DeconnecteDuControleur);
            }
            passer(Phase::Retour);
            return;
        case Phase::Retour:
            if (retrait == Retrait::Cadenas) {
                auto* d = dynamic_cast<TPasswordDlgSkinee*>(m);
                if (!d)
                    return;
                d->EditLogin->setText("SPR");
                d->EditMotDePasse->clear();
                QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
                passer(Phase::Liste);
            } else if (etat() == EnEdition) {
                // The remembered login went again by itself.
                passer(Phase::Liste);
            }
            return;
        case Phase::Liste:
            // Back on the users list (the lock asks for the password), then
            // another entry, validated with Return.
            if (auto* d = dynamic_cast<TPasswordDlgSkinee*>(m)) {
                d->EditLogin->setText("SPR");
                d->EditMotDePasse->clear();
                QTest::mouseClick(d->OKBtn, Qt::LeftButton, {}, QPoint(10, 10));
                return;
            }
            if (etat() != EnEdition || PlacementEnCours || m)
                return;
            if (!liste()) {
                if (!ecranDemande) {
                    ecranDemande = true;
                    QTimer::singleShot(0, fenetre, [this] {
                        fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, true);
                        ecranDemande = false;
                    });
                }
                return;
            }
            if (!editerNom("LEC"))
                fautes.push_back("LEC is not in the list");
            passer(Phase::Seconde);
            return;
        case Phase::Seconde: {
            QWidget* champ = champOuvert();
            if (!champ || champ == premierChamp)
                return;
            taper(*champ, "Lecteur bis");
            QTest::keyClick(champ, Qt::Key_Return);
            passer(Phase::Fini);
            return;
        }
        case Phase::Fini: return;
        }
    }
};

TEST_P(EcranRetireRoute, AnEntryUnderWayOnAScreenTakenAwayEndsCancelled)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    const auto nomSurLeServeur = [&](const std::string& code) {
        for (const TypeUtilisateur& u : serveur->users())
            if (u.Code == code)
                return u.Affichage;
        return std::string("?");
    };
    const std::string nomAbc = nomSurLeServeur("ABC");
    ASSERT_NE(nomAbc, "?");

    ASSERT_TRUE(editerNom("ABC"));
    chrono.start();
    // Returns once every entry and its handler has ended.
    ASSERT_TRUE(qztest::attendreProgramme([&] { return phase == Phase::Fini && !TSaisieEnPlace::Champ(); }))
        << "phase " << int(phase) << ", an entry still open";
    for (const std::string& f : fautes)
        ADD_FAILURE() << f;
    // The entry validated with Return waits for the data server's answer
    // on a fiber of the list: it has gone once the list has its outcome (a
    // row ended on a fault never had it, and waits no longer).
    if (fautes.empty()) {
        EXPECT_TRUE(qztest::attendreLigne(
            [&] {
                return BaseUtilisateurs().TrouverUtilisateurParCode("LEC") &&
                       BaseUtilisateurs().Utilisateurs.Courant()->Affichage == "Lecteur bis";
            },
            10000))
            << "the entry validated with Return never came back from the data server";
        // The entry validated with Return went.
        EXPECT_EQ(nomSurLeServeur("LEC"), "Lecteur bis");
    }
    EXPECT_EQ(nomSurLeServeur("ABC"), nomAbc) << "the half-typed name reached the data server";
    EXPECT_EQ(BaseUtilisateurs().TrouverUtilisateurParCode("ABC") ? BaseUtilisateurs().Utilisateurs.Courant()->Affichage
                                                                 : std::string("?"),
              nomAbc);
}

INSTANTIATE_TEST_SUITE_P(EcranRetire, EcranRetireRoute, ::testing::Values(Retrait::Cadenas, Retrait::Perte),
                         [](const ::testing::TestParamInfo<Retrait>& i) {
                             return std::string(i.param == Retrait::Cadenas ? "Padlock" : "ConnectionLost");
                         });

} // namespace ecran_retire

namespace ecran_retire {

// Another client's exclusive mode ends with its changes kept while the
// operator is typing a name in the users list: the entry ends cancelled
// (the base it was typed against is read again, and the reading waits for
// no entry), nothing typed reaches the data server, and the users list is
// still the screen shown once the base is loaded again, the publication's
// tab back in the bar.
struct EntreeSousRechargement : EcranRetireRoute {
    bool tape = false;
    int chargementsAvant = 0; // the base's loads before the exclusive mode's end

    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        ouvrirProgramme(GarderJournal);
    }

    // The base's loads so far, the login's included, from the journal: a
    // look at the session's state from the watch would take the login's
    // reading for the one the row waits for (or miss a short one).
    int chargements() const { return lignes("Base charg"); }
    bool relue() const { return chargements() > chargementsAvant; }

    // From every loop (the entry's own included): once the entry shows,
    // a name half typed, then the exclusive mode's end.
    void guetter() override
    {
        if (tape)
            return;
        QWidget* champ = champOuvert();
        if (!champ)
            return;
        tape = true;
        premierChamp = champ;
        taper(*champ, "Hal");
        chargementsAvant = chargements();
        serveur->announceValidatedRelease();
    }
};

TEST_P(EntreeSousRechargement, TheEntryEndsAndTheListStays)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return actif(); }));
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    QPointer<QWidget> ecran = liste();
    ASSERT_TRUE(ecran);
    std::string nomAbc;
    for (const TypeUtilisateur& u : serveur->users())
        if (u.Code == "ABC")
            nomAbc = u.Affichage;
    ASSERT_TRUE(editerNom("ABC"));
    // The base read again: the session goes through the reading back to
    // editing.
    ASSERT_TRUE(qztest::attendreProgramme([&] { return tape && relue() && etat() == EnEdition && actif(); }))
        << (tape ? "the base was never read again" : "the entry never opened") << " (state " << int(etat()) << ")";
    EXPECT_FALSE(TSaisieEnPlace::Champ()) << "the entry is still open";
    EXPECT_EQ(fenetre->FrameCourante(), ecran.data()) << "the users list is no longer the screen shown";
    EXPECT_EQ(fenetre->OngletCourant(), "UTLS");
    EXPECT_TRUE(fenetre->OngletVisible("PRM_PUB"));
    for (const TypeUtilisateur& u : serveur->users()) {
        if (u.Code == "ABC") {
            EXPECT_EQ(u.Affichage, nomAbc) << "what was typed reached the data server";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EcranRetire, EntreeSousRechargement, ::testing::Values(Retrait::Cadenas),
                         [](const ::testing::TestParamInfo<Retrait>&) { return std::string("BaseReadAgain"); });

} // namespace ecran_retire
