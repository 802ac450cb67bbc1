/*
 * Checks how messages, questions, results and progress reach the user, and what the calls answer
 * when nobody does. Messages go through the object InterfaceUtilisateur() returns, which the whole
 * process shares: InterfaceEssai records them, InstallerInterfaceFenetree puts in a windowed
 * object. A test that changes this object or the journal's output has to put it back.
 */
#include "runtime/Journal.h"
#include "runtime/Resultat.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/InterfaceEssai.h"
#include "ui/Dialogue.h"
#include "ui/dialogues/AffichageResultat.h"
#include "ui/service/InterfaceFenetree.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct ResultatEssai : TResultat {
    ResultatEssai(std::string t, bool erreur = false) : texte(std::move(t)), erreur(erreur) {}
    std::string GetTexte() override { return texte; }
    bool EstErreur() override { return erreur; }
    std::string texte;
    bool erreur;
};

} // namespace

TEST(ServicesUI, CompteDesMessagesOuverts)
{
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
    {
        TOLCustomMessage::Ouvert ouvert;
        EXPECT_TRUE(TOLCustomMessage::MessageOuvert());
    }
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
}

TEST(ServicesUI, TexteResultatAvecDescendants)
{
    std::unique_ptr<ResultatEssai> a(new ResultatEssai("A"));
    auto* b = new ResultatEssai("B");
    b->AjouterResultat(new ResultatEssai("C"));
    a->AjouterResultat(b);
    a->AjouterResultat(new ResultatEssai("D"));
    // Descendants are listed depth first, B, its child C, then D, under one heading. A result
    // without children gets no heading, as Seul shows below.
    EXPECT_EQ(TexteResultat(a.get()), "A\r\n\r\nD\xE9tail :\r\n\r\nB\r\nC\r\nD");
    std::unique_ptr<ResultatEssai> seul(new ResultatEssai("Seul"));
    EXPECT_EQ(TexteResultat(seul.get()), "Seul");
}

TEST(ServicesUI, AfficherResultatGenreParErreur)
{
    qztest::InterfaceEssai ui;
    std::unique_ptr<ResultatEssai> erreur(new ResultatEssai("E", true));
    EXPECT_EQ(AfficherResultat(erreur.get(), "T", false), mrOk);
    std::unique_ptr<ResultatEssai> simple(new ResultatEssai("S"));
    AfficherResultat(simple.get(), "T", false);
    ASSERT_EQ(ui.appels.size(), 2u);
    EXPECT_EQ(ui.appels[0].genreMessage, GMStandard);
    EXPECT_EQ(ui.appels[1].genreMessage, GMInformation);
    for (const auto& a : ui.appels) {
        EXPECT_EQ(a.boutons, MDBOk);
        EXPECT_EQ(a.titre, "T");
    }
}

// The windowed service goes in only with a windowed application object:
// without one (the service) the same calls log and answer at once, and the
// work under a waiting window simply runs.
namespace {
void VerifierServiceSansApplication()
{
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    InstallerInterfaceFenetree();
    EXPECT_EQ(dynamic_cast<TInterfaceFenetree*>(&InterfaceUtilisateur()), nullptr);
    std::vector<std::string> journal;
    // The lambda refers to the local journal, so the output must be reset before this function
    // returns.
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    EXPECT_EQ(AfficherMessage(true, "Question", "Titre", GMConfirmation, MDBYes | MDBNo), mrYes);
    EXPECT_EQ(AfficherMessage(true, "Fin", "", GMInformation, MDBOk), mrOk);
    AfficherMessageAvecDelai("Bient\xF4t", "", 10000, GMInformation, MDBOk);
    // The answer is the default passed in, mrNo; AfficherMessage above takes no default and
    // answered mrYes to the same buttons.
    EXPECT_EQ(PoserQuestion("Continuer ?", "", MDBYes | MDBNo, mrNo), mrNo);
    bool execute = false;
    ExecuterAvecPatience("Chargement", [&] { execute = true; });
    EXPECT_TRUE(execute);
    DebuterProgression("Lecture");
    AvancerProgression("Lecture", 5, 10, true);
    TerminerProgression();
    DefinirSortieJournal(nullptr);
    // The title goes in front of its text. Neither the patience label nor the progress calls leave
    // a line, hence four entries.
    EXPECT_EQ(journal, (std::vector<std::string>{"Titre : Question", "Fin", "Bient\xF4t", "Continuer ?"}));
}
} // namespace

// The program's widget tests keep their application object to the end: the
// service without one is checked in a process of its own that never had one.
TEST(ServicesUI, ServiceSansApplication)
{
    // This style starts the test program afresh for the child and runs just this test; a plain
    // fork would inherit the application object of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed checks in the child do not reach the parent by themselves, so they are passed on as
    // exit code 1.
    EXPECT_EXIT(
        {
            VerifierServiceSansApplication();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// With one, it closes the other visible top-level windows and keeps the one
// asked.
TEST(ServicesUI, ServiceFenetre)
{
    qztest::applicationWidgets();
    InstallerInterfaceFenetree();
    EXPECT_NE(dynamic_cast<TInterfaceFenetree*>(&InterfaceUtilisateur()), nullptr);
    QWidget principale, autre, cachee;
    principale.show();
    autre.show();
    EXPECT_TRUE(FermerAutresFenetres(&principale));
    EXPECT_TRUE(principale.isVisible());
    EXPECT_FALSE(autre.isVisible());
    EXPECT_FALSE(cachee.isVisible());
    // Only principale is still visible, so nothing is left to close and the answer turns false.
    EXPECT_FALSE(FermerAutresFenetres(&principale));
    // A message nobody answers: 1 for the genres 3 and 4, else 6.
    EXPECT_EQ(AfficherMessage(false, "M", "", GMStandard, MDBOk), mrYes);
    // The buttons offered do not matter: MDBOk got mrYes above, and MDBYes gets mrOk here.
    EXPECT_EQ(AfficherMessage(false, "M", "", GMInformation, MDBYes), mrOk);
    EXPECT_FALSE(SaisieEnCours());
    InstallerInterfaceUtilisateur(nullptr);
    LibererFenetresInterface();
}

TEST(ServicesUI, AfficherObjetResultat)
{
    qztest::InterfaceEssai ui;
    EXPECT_EQ(AfficherObjetResultat(nullptr, "T", false), mrOk);
    struct Annulation : ResultatEssai {
        Annulation() : ResultatEssai("Annul\xE9") {}
        bool EstAnnulation() override { return true; }
    };
    std::unique_ptr<Annulation> annule(new Annulation);
    // With true as last argument a cancelled result is passed over in silence; with false it is
    // shown like a plain one. A null result shows nothing even with false.
    EXPECT_EQ(AfficherObjetResultat(annule.get(), "T", true), mrOk);
    EXPECT_TRUE(ui.appels.empty());
    AfficherObjetResultat(annule.get(), "T", false);
    ASSERT_EQ(ui.appels.size(), 1u);
    EXPECT_EQ(ui.appels[0].texte, "Annul\xE9");
    EXPECT_EQ(ui.appels[0].genreMessage, GMInformation);
}
