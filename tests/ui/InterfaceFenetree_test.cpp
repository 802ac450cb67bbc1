/*
 * Checks the windowed user interface service through its free functions and its interface object:
 * messages, progress, work run under a waiting window, and the ending of an open list entry. Each
 * test installs the service through a local guard object, which removes it again on the way out.
 * Most of these calls block or run events themselves, so the tests act from inside them, through a
 * responder that answers dialogs or a zero-delay timer queued beforehand. Flags set in those
 * callbacks are read after the call to prove what happened during it.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/ui/Repondeur.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/service/InterfaceFenetree.h"
#include "ui/dialogues/OLMessagesAvecDelai.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/grille/RynCustomList.h"
#include "ui/controles/OLbsSkinCtrls.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

struct ServiceFenetre {
    ServiceFenetre()
    {
        qztest::applicationWidgets();
        InstallerInterfaceFenetree();
    }
    // The service is uninstalled before its windows are freed, so nothing can reach them through
    // it afterwards, and the next test starts without either.
    ~ServiceFenetre()
    {
        InstallerInterfaceUtilisateur(nullptr);
        LibererFenetresInterface();
    }
};

} // namespace

// Messages and questions of the windowed program are the skinned dialogs.
TEST(InterfaceFenetree, MessagesEtQuestions)
{
    ServiceFenetre service;
    std::vector<std::string> classes;
    qztest::Repondeur r([&](QWidget* w) {
        classes.push_back(w->metaObject()->className());
        // An unchecked cast: each dialog shown in this test has to derive from
        // TOLCustomBoiteDeDialogue.
        auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
        // Clicks No where the dialog offers it and the closing button otherwise. The two questions
        // therefore give mrNo, even the one whose default is mrYes, and the plain message gives
        // mrOk.
        QTest::mouseClick(d->Bouton(Contient(d->Boutons(), OLBNo) ? OLBNo : OLBFermer), Qt::LeftButton);
    });
    EXPECT_EQ(AfficherMessage(true, "Supprimer ?", "Planning", GMConfirmation, MDBYes | MDBNo), mrNo);
    EXPECT_EQ(PoserQuestion("Continuer ?", "", MDBYes | MDBNo, mrYes), mrNo);
    EXPECT_EQ(AfficherMessage(true, "Fait.", "", GMInformation, MDBOk), mrOk);
    // The accented letters are written as single Latin-1 bytes, not as UTF-8. The click closes the
    // dialog, so the test does not wait out the 5000.
    AfficherMessageAvecDelai("Bient\xF4t ferm\xE9", "", 5000, GMInformation, MDBOk);
    EXPECT_EQ(classes, (std::vector<std::string>{"TOLConfirmationNCheckBox", "TOLConfirmationNCheckBox",
                                                 "TOLInformationNCheckBox", "TOLInformationNCheckBoxAvecDelai"}));
}

// The global progress shows the program's window; a long operation's
// progress lets pending timers run before the operation ends.
TEST(InterfaceFenetree, ProgressionTraiteLesEvenements)
{
    ServiceFenetre service;
    DebuterProgression("Lecture de la base");
    ASSERT_NE(PatienceGlobale, nullptr);
    EXPECT_TRUE(PatienceGlobale->isVisible());
    EXPECT_EQ(PatienceGlobale->LabelTexte()->text(), QStringLiteral("Lecture de la base"));
    bool declenche = false;
    int pasDuDeclenchement = -1;
    for (int i = 1; i <= 200; ++i) {
        // Armed just before step 50 is reported, the timer can fire only if AvancerProgression
        // handles events, as nothing else in the loop does. Step 50 is thus the earliest possible,
        // and two more steps are tolerated.
        if (i == 50)
            QTimer::singleShot(0, [&] { declenche = true; });
        AvancerProgression("", i, 200, false);
        if (declenche && pasDuDeclenchement < 0)
            pasDuDeclenchement = i;
    }
    EXPECT_GE(pasDuDeclenchement, 50);
    EXPECT_LE(pasDuDeclenchement, 52);
    EXPECT_EQ(PatienceGlobale->ValeurJauge(), 200);
    TerminerProgression();
    // The window is still read after the end of the progress: it is hidden, not destroyed.
    EXPECT_FALSE(PatienceGlobale->isVisible());
}

TEST(InterfaceFenetree, TravailSousFenetreDAttente)
{
    ServiceFenetre service;
    bool declenche = false;
    bool pendant = false;
    bool fenetre = false;
    QTimer::singleShot(0, [&] { declenche = true; });
    // The literal is cut in two because a hex escape takes every hex digit that follows: unbroken,
    // the "a" of "ation" would become part of the escape.
    ExecuterAvecPatience("Cr\xE9" "ation des fiches", [&] {
        pendant = declenche; // the window was painted, pending events ran
        fenetre = QApplication::activeModalWidget() != nullptr;
    });
    EXPECT_TRUE(pendant);
    EXPECT_TRUE(fenetre);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every other run-with-waiting entry point shows its skinned window too,
// the pending events let run before the work.
TEST(InterfaceFenetree, LesAutresTravauxSousFenetreDAttente)
{
    ServiceFenetre service;
    using Lancer = std::function<void(const TMethodePatience&)>;
    // Each lambda gives one entry point the same shape, a function that takes the work to run, so
    // that a single loop can check them all. Where the work expects an int, a small wrapper drops
    // it.
    const std::pair<const char*, Lancer> cas[] = {
        {"procedure", [](const auto& t) { InterfaceUtilisateur().ExecuterProcedureAvecPatience("T", t); }},
        {"2", [](const auto& t) { InterfaceUtilisateur().ExecuterAvecPatience2("T", t); }},
        {"methode", [](const auto& t) { InterfaceUtilisateur().ExecuterMethodeAvecPatience("T", t); }},
        {"procedure parametre",
         [](const auto& t) { InterfaceUtilisateur().ExecuterProcedureParametreAvecPatience("T", [&](int) { t(); }, 1); }},
        {"methode parametre",
         [](const auto& t) { InterfaceUtilisateur().ExecuterMethodeParametreAvecPatience("T", 1, [&](int) { t(); }); }},
        {"repeter", [](const auto& t) { InterfaceUtilisateur().RepeterProcedureAvecPatience("T", t, 1); }},
        {"repeter methode", [](const auto& t) { InterfaceUtilisateur().RepeterMethodeAvecPatience("T", 1, t); }},
        {"progression", [](const auto& t) { InterfaceUtilisateur().ExecuterAvecProgression("T", t, true, false); }},
    };
    for (const auto& [nom, lancer] : cas) {
        SCOPED_TRACE(nom);
        // Fresh flags for each case, so that one entry point cannot pass on the result of the one
        // before.
        bool declenche = false, pendant = false, fenetre = false;
        QTimer::singleShot(0, [&] { declenche = true; });
        lancer([&] {
            pendant = declenche;
            // Stricter than a test for any modal widget: the cast yields null unless the active
            // window is one of the waiting windows.
            fenetre = qobject_cast<TOLCustomPatience*>(QApplication::activeModalWidget()) != nullptr;
        });
        EXPECT_TRUE(pendant);
        EXPECT_TRUE(fenetre);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// An entry open in a list is what the service's entry points see and end:
// cancelled or validated as asked, and nothing to end once it is closed.
TEST(InterfaceFenetree, TerminerSaisieEndsTheOpenListEntry)
{
    ServiceFenetre service;
    QWidget fenetre;
    fenetre.resize(400, 200);
    TRynCustomList liste(&fenetre);
    liste.setGeometry(0, 0, 300, 140);
    fenetre.show();
    for (const bool annuler : {true, false}) {
        SCOPED_TRACE(annuler ? "cancelled" : "validated");
        std::string texte = "avant";
        TypeToucheDeValidation touche;
        bool ouverte = false, terminee = false;
        QTimer::singleShot(0, [&] {
            // Read while the entry is open; the same function must answer false once the call has
            // returned.
            ouverte = SaisieEnCours();
            QTest::keyClick(ChampSaisieSimpleOuvert(), Qt::Key_End);
            QTest::keyClicks(ChampSaisieSimpleOuvert(), "!");
            // Ends the entry from within its own loop, which lets the blocking call below return.
            // Cancelled, the text stays "avant"; validated, it comes back as "avant!".
            terminee = TerminerSaisie(annuler);
            if (!terminee)
                TerminerSaisieChamps(annuler); // never leave the entry open
        });
        const bool validee = SaisirTexteCellule(&liste, 0, 1, 1, 30, false, false, nullptr, touche, texte);
        EXPECT_TRUE(ouverte);
        EXPECT_TRUE(terminee);
        EXPECT_EQ(validee, !annuler);
        EXPECT_EQ(texte, annuler ? "avant" : "avant!");
        EXPECT_EQ((EtatSaisie & SaisieAnnulee) != 0, annuler);
        EXPECT_FALSE(SaisieEnCours());
        EXPECT_FALSE(TerminerSaisie(annuler));
    }
}
