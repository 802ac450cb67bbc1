// The users list against the loopback data server: what it lists, users
// created and changed through its cells (each change one request, the
// server's copy changed), the supervisor protected, the refusals sent
// nothing, and a second data client seeing the new user.
#include "shell/fenetres/EcrListeUtilisateurs.h"

#include "tests/shell/AdministrationLoopback.h"

#include "messaging/CommunicationTcp.h"
#include "platform/MessageLoop.h"
#include "runtime/Journal.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/support/Captures.h"
#include "tests/support/SondeDonnees.h"
#include "ui/grille/OLSkinListe.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The marker flag wins over the text: "anything" with the flag set gives an empty string, just as
// a truly empty password does, so the two look the same once masked.
TEST(MotDePasseMasque, EmptyForTheMarkerAndOneStarPerCharacter)
{
    struct Cas {
        const char* clair;
        bool marqueur;
        const char* attendu;
    } const cas[] = {
        {"", false, ""},
        {"ABC", false, "***"},
        {"ABCDEFGHIJKL", false, "************"},
        {"anything", true, ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TexteMotDePasseMasque(c.clair, c.marqueur), c.attendu) << c.clair;
}

// Each test opens the window for a chosen user, acts on cells by user code, then checks three
// things: the messages retained in `messages.Textes`, the number of requests the server logged,
// and the server's own copy of the user. A line here is a position among the users starting at 1;
// the helpers turn it into a grid row by adding the fixed rows.
class ListeUtilisateurs : public qztest::AdministrationDemo {
protected:
    std::unique_ptr<TFicheListeUtilisateurs> ouvrir(const std::string& connecte)
    {
        // The connection comes before the window is built, because the tests expect
        // SuperviseurConnecte to match this user.
        Connecter(connecte);
        auto f = std::make_unique<TFicheListeUtilisateurs>();
        f->resize(600, 300);
        f->show();
        return f;
    }
    // Moves the current record of the user table to each listed user in turn and leaves it on the
    // last one. A test that depends on the current record must read it before calling this, or
    // before ligneDe and modifier, which go through it.
    static std::vector<std::string> codes(const TFicheListeUtilisateurs& f)
    {
        std::vector<std::string> c;
        for (const auto& e : f.TableUtilisateursListe()) {
            BaseUtilisateurs().TrouverUtilisateurParNumero(e.NumeroUtilisateur);
            c.push_back(BaseUtilisateurs().Utilisateurs.Courant()->Code);
        }
        return c;
    }
    // Gives the position starting at 1, so that 0 can mean the code is not listed.
    static int ligneDe(const TFicheListeUtilisateurs& f, const std::string& code)
    {
        const auto c = codes(f);
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i] == code)
                return static_cast<int>(i) + 1;
        return 0;
    }
    // Edits the cell of column c on the line of `code` as a double click does.
    static void modifier(TFicheListeUtilisateurs& f, const std::string& code, int colonne)
    {
        TRynStringList* l = f.ListeUtilisateurs->Liste;
        const int ligne = ligneDe(f, code);
        // A fatal failure leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_NE(ligne, 0) << code;
        l->SelectionnerSeulement({colonne, ligne + l->FixedRows() - 1});
        l->SaisirModification({colonne, ligne + l->FixedRows() - 1});
    }
    // The three requests that can alter a user are summed, so a total of zero shows that a refused
    // gesture sent none of them.
    int requetesUtilisateurs() const
    {
        return requetes(CM_CREER_UTILISATEUR) + requetes(CM_MODIFIER_UTILISATEUR) + requetes(CM_SUPPRIMER_UTILISATEUR);
    }
};

TEST_F(ListeUtilisateurs, ListsEveryUserButTheGuestInCodeOrderWithTheSupervisorGreyed)
{
    auto f = ouvrir("SPR");
    EXPECT_TRUE(f->SuperviseurConnecte);
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"ABC", "DUP", "SPR"}));
    // Three users, plus the two rows above them; the creation line is one of these.
    EXPECT_EQ(f->ListeUtilisateurs->Liste->RowCount(), 3 + 2);
    EXPECT_EQ(f->ListeUtilisateurs->width(), f->ListeUtilisateurs->LargeurTotaleColonnes());

    // The pixel checks below all read this one image, so they see the same painted state.
    const QImage image = qztest::capturer(*f, "liste-utilisateurs");
    TRynStringList* l = f->ListeUtilisateurs->Liste;
    // Reads the background near the bottom right corner of the cell, away from where its text
    // starts. RectangleCellule works in viewport coordinates while the image is of the whole
    // window, hence the mapping.
    const auto fond = [&](const std::string& code, int colonne) {
        QRect r;
        l->RectangleCellule(colonne, ligneDe(*f, code) + l->FixedRows() - 1, r);
        const QPoint p = l->viewport()->mapTo(f.get(), QPoint(r.right() - 2, r.bottom() - 1));
        return qztest::pixel(image, p.x(), p.y());
    };
    const TColor secondaire = TOLSkinListe::CouleurSecondaire(l);
    EXPECT_EQ(fond("SPR", 0), secondaire) << "the supervisor's code cell";
    EXPECT_EQ(fond("SPR", 1), secondaire);
    EXPECT_NE(fond("SPR", 3), secondaire) << "the supervisor edits his own password";
    EXPECT_NE(fond("ABC", 0), secondaire);
    EXPECT_NE(fond("ABC", 2), secondaire) << "the supervisor may toggle the flag";
    // ABC may administer: a green tick 7 pixels into its cell.
    QRect r;
    l->RectangleCellule(2, ligneDe(*f, "ABC") + l->FixedRows() - 1, r);
    // One pixel of the exact green anywhere in the 16 columns, over the full height of the cell,
    // is enough, so the test does not depend on the shape of the tick.
    bool vert = false;
    for (int x = r.left() + 7; x < r.left() + 7 + 16; ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QPoint p = l->viewport()->mapTo(f.get(), QPoint(x, y));
            vert = vert || qztest::pixel(image, p.x(), p.y()) == 0x009000;
        }
    EXPECT_TRUE(vert);
}

TEST_F(ListeUtilisateurs, CreatesAUserThroughTheCreationLineAndASecondClientSeesIt)
{
    qztest::SondeDonnees sonde;
    // The second client is connected before the user exists, so what it later holds can only have
    // reached it as a change.
    ASSERT_TRUE(sonde.demarrer(server->port(), "ABC", "SECRET")) << sonde.journal();
    auto f = ouvrir("SPR");
    // Taken once both clients are connected, so that their own requests are left out of the count.
    const std::size_t avant = server->requestLog().size();
    {
        // The code typed in lower case, then the name; the entry stops at the
        // administrator column.
        qztest::Saisies saisies({"xyz", "Xavier Y."});
        TRynStringList* l = f->ListeUtilisateurs->Liste;
        QRect r;
        // The creation line is the last of the fixed rows, directly above the first user.
        l->RectangleCellule(0, l->FixedRows() - 1, r);
        // Both entries take place inside this click: when it returns, the two texts must already
        // be used up.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(saisies.Epuisees());
    }
    // Looked up in capitals although "xyz" was typed, which shows that the code was converted
    // before it was sent.
    const TypeUtilisateur* u = utilisateurServeur("XYZ");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Affichage, "Xavier Y.");
    EXPECT_FALSE(u->AutoriseAdministrer);
    EXPECT_EQ(requetes(CM_CREER_UTILISATEUR), 1);
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 2) << "the flag, then the name";
    // One creation and two changes make 3; a request of another kind would also break this total.
    EXPECT_EQ(server->requestLog().size(), avant + 3);
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"ABC", "DUP", "SPR", "XYZ"}));
    qztest::capturer(*f, "liste-utilisateurs-creation");

    // Waiting for the row alone would be too early, since the name comes in a request after the
    // creation. The condition therefore also compares the bytes of the name, followed by 0 and 1.
    ASSERT_TRUE(sonde.attendreTable("@UTILISATEURS", [](const auto& es) {
        for (const auto& e : es)
            if (e.nom == "XYZ" && e.reseau == qztest::hexaMajuscules({'X', 'a', 'v', 'i', 'e', 'r', ' ', 'Y', '.', 0, 1}))
                return true;
        return false;
    })) << sonde.journal();
    EXPECT_EQ(sonde.arreter(), 0);
}

TEST_F(ListeUtilisateurs, CodeAndPasswordAreUpperCasedAndADuplicateCodeIsRefused)
{
    auto f = ouvrir("SPR");
    {
        // "abc" matches the existing ABC only once it is in capitals, so the duplicate check has
        // to work on the converted code.
        qztest::Saisies saisies({"abc"});
        modifier(*f, "DUP", 0);
    }
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("ListeUtilisateursEcrAdminLoginDejaExistant")});
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 0);
    ASSERT_TRUE(utilisateurServeur("DUP"));

    {
        qztest::Saisies saisies({"dpl"});
        modifier(*f, "DUP", 0);
    }
    ASSERT_TRUE(utilisateurServeur("DPL"));
    // The count runs on through the whole test: 0 after the refusal, 1 after the new code, 3 after
    // the two password entries.
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 1);

    {
        qztest::Saisies saisies({"secret12abcd"});
        modifier(*f, "DPL", 3);
    }
    EXPECT_EQ(utilisateurServeur("DPL")->MotDePasse.ValeurEnClair(), "SECRET12ABCD");
    {
        const QImage image = qztest::capturer(*f, "liste-utilisateurs-mot-de-passe");
        (void)image;
    }
    {
        qztest::Saisies saisies({""});
        modifier(*f, "DPL", 3);
    }
    EXPECT_TRUE(TBaseUtilisateurs::EstMotDePasseVide(utilisateurServeur("DPL")->MotDePasse))
        << "an empty password is stored as the marker";
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 3);
    // Still the single message of the duplicate code: the accepted entries, the empty password
    // included, add none.
    EXPECT_TRUE(messages.Textes.size() == 1);
}

TEST_F(ListeUtilisateurs, TheSupervisorIsProtectedAndRefusalsSendNothing)
{
    auto f = ouvrir("SPR");
    // Read straight after opening, while the current record is still the supervisor's; the calls
    // to modifier below move it.
    const std::string nom = BaseUtilisateurs().Utilisateurs.Courant()->Affichage;
    // Column 3, the password, has no case here because the supervisor may change his own.
    struct Cas {
        int colonne;
        std::string message;
    } const cas[] = {
        {0, TexteCle("ListeUtilisateursEcrAdminModifCodeUtilImpossible") + " '" + nom + "' !"},
        {1, TexteCle("ListeUtilisateursEcrAdminModifNomUtilImpossible") + " '" + nom + "' !"},
        {2, TexteCle("ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs")},
        {4, TexteCle("ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible") + " '" + nom + "' !"},
    };
    for (const Cas& c : cas) {
        // Cleared for each case, so that the comparison proves exactly one message per gesture.
        messages.Textes.clear();
        modifier(*f, "SPR", c.colonne);
        EXPECT_EQ(messages.Textes, std::vector<std::string>{c.message}) << c.colonne;
    }
    messages.Textes.clear();
    TRynStringList* l = f->ListeUtilisateurs->Liste;
    l->SelectionnerSeulement({0, ligneDe(*f, "SPR") + l->FixedRows() - 1});
    QTest::keyClick(l, Qt::Key_Delete);
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("ListeUtilisateursImpossibleSupprimerSPR")});
    // ABC administers the demo planning: its flag stays, even for the supervisor.
    messages.Textes.clear();
    modifier(*f, "ABC", 2);
    EXPECT_EQ(messages.Textes,
              std::vector<std::string>{TexteCle("ListeUtilisateursEcrAdminUtilisateurEstAdministrateurDAuMoinsUnServeur")});
    // Covers all six gestures above: four cell edits on SPR, his deletion and the flag of ABC.
    EXPECT_EQ(requetesUtilisateurs(), 0);
    EXPECT_TRUE(utilisateurServeur("ABC")->AutoriseAdministrer);
}

TEST_F(ListeUtilisateurs, WhatOnlyTheSupervisorMayDo)
{
    // ABC is an administrator, not the supervisor.
    auto f = ouvrir("ABC");
    EXPECT_FALSE(f->SuperviseurConnecte);
    // The connected user is ABC here, so the supervisor has to be looked up by his code before his
    // name can be read.
    const std::string nomSpr = [] {
        BaseUtilisateurs().TrouverUtilisateurParCode("SPR");
        return BaseUtilisateurs().Utilisateurs.Courant()->Affichage;
    }();
    modifier(*f, "DUP", 2);
    modifier(*f, "SPR", 3);
    // DUP is assigned to a planning: only the supervisor deletes it.
    TRynStringList* l = f->ListeUtilisateurs->Liste;
    l->SelectionnerSeulement({0, ligneDe(*f, "DUP") + l->FixedRows() - 1});
    QTest::keyClick(l, Qt::Key_Delete);
    // The messages are not cleared between the three gestures, so this checks their order as well
    // as their texts.
    EXPECT_EQ(messages.Textes,
              (std::vector<std::string>{TexteCle("ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel"),
                                        TexteCle("ListeUtilisateursEcrAdminModifMotPasseImpossible") + " '" + nomSpr +
                                            "' !",
                                        TexteCle("ListeUtilisateursImpossibleSupprimerUtilisateurAffecte")}));
    EXPECT_EQ(requetesUtilisateurs(), 0);

    // The lock is anyone's to toggle.
    modifier(*f, "DUP", 4);
    EXPECT_FALSE(utilisateurServeur("DUP")->MotDePasseModifiable);
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 1);
}

TEST_F(ListeUtilisateurs, DeletesAfterTheQuestionOnlyWhenAnsweredYes)
{
    auto f = ouvrir("SPR");
    TRynStringList* l = f->ListeUtilisateurs->Liste;
    // Set before the key is pressed, because the question is asked and answered while keyClick
    // runs.
    messages.ReponseQuestion = mrNo;
    l->SelectionnerSeulement({0, ligneDe(*f, "DUP") + l->FixedRows() - 1});
    QTest::keyClick(l, Qt::Key_Delete);
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("ListeUtilisateursConfirmerSuppression") + " 'DUP'?"});
    EXPECT_TRUE(utilisateurServeur("DUP"));
    EXPECT_EQ(requetes(CM_SUPPRIMER_UTILISATEUR), 0);

    // The supervisor deletes even an assigned user.
    messages.ReponseQuestion = mrYes;
    // No new selection is made: the refused deletion must have left the line of DUP selected for
    // this second key press.
    QTest::keyClick(l, Qt::Key_Delete);
    EXPECT_FALSE(utilisateurServeur("DUP"));
    EXPECT_EQ(requetes(CM_SUPPRIMER_UTILISATEUR), 1);
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"ABC", "SPR"}));
    // The selection must not slide to the line that takes the place of DUP, or another Delete
    // would aim at a user nobody chose.
    EXPECT_EQ(l->NombreLignesSelectionnees(), 0);
}

TEST_F(ListeUtilisateurs, LeavesTheUserTableAsItFoundIt)
{
    Connecter("DUP");
    const std::size_t position = BaseUtilisateurs().Utilisateurs.PositionCourante();
    {
        TFicheListeUtilisateurs f;
        // Moves the current record on purpose while the window exists; without this, the final
        // comparison could pass even if the window restored nothing.
        BaseUtilisateurs().TrouverUtilisateurParCode("SPR");
    }
    // The window is destroyed at the end of the block above, so its destructor has already run and
    // must have put back the position of DUP.
    EXPECT_EQ(BaseUtilisateurs().Utilisateurs.PositionCourante(), position);
}

TEST_F(ListeUtilisateurs, AfterAPasswordTheEntryGoesOnToTheNextUserWithoutOne)
{
    auto f = ouvrir("SPR");
    {
        // An empty password ends the entry there: the single text is used up and no other user is
        // offered.
        qztest::Saisies saisies({""});
        modifier(*f, "DUP", 3);
        EXPECT_TRUE(saisies.Epuisees());
    }
    ASSERT_TRUE(TBaseUtilisateurs::EstMotDePasseVide(utilisateurServeur("DUP")->MotDePasse));
    // DUP had none: the entry goes on down the column to SPR, who has none
    // either, then ends at the bottom of the list.
    {
        qztest::Saisies saisies({"d1", "s1", "jamais"});
        modifier(*f, "DUP", 3);
        EXPECT_FALSE(saisies.Epuisees());
    }
    EXPECT_EQ(utilisateurServeur("DUP")->MotDePasse.ValeurEnClair(), "D1");
    EXPECT_EQ(utilisateurServeur("SPR")->MotDePasse.ValeurEnClair(), "S1");
    EXPECT_EQ(utilisateurServeur("ABC")->MotDePasse.ValeurEnClair(), "SECRET") << "ABC, above, is never reached";
    // One request for the empty password, one for "D1" and one for "S1".
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 3);
}

TEST_F(ListeUtilisateurs, FollowsAChangeMadeElsewhere)
{
    auto f = ouvrir("SPR");
    ASSERT_TRUE(ChercherUtilisateurParCode("DUP"));
    // A copy is changed and sent without going through the window, so the list can learn of the
    // new code only from the table's own update.
    TypeUtilisateur u = *BaseUtilisateurs().Utilisateurs.Courant();
    u.Code = "AAA";
    ASSERT_TRUE(ModifierUtilisateur(u));
    // The list may be refreshed after ModifierUtilisateur has returned, so the test waits for the
    // new order instead of reading it at once.
    ASSERT_TRUE(qztest::attendreQue([&] { return codes(*f).front() == "AAA"; }));
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"AAA", "ABC", "SPR"}));
}

// The list goes while its change waits for the data server's answer (the
// program's end frees the window): the change's wait ends first, while
// the whole list is there, and the list's own end comes after, so that
// the user table's current record is the one from before the list. The
// journal names the change left without its answer.
TEST_F(ListeUtilisateurs, AListFreedWhileItsChangeWaitsEndsTheChangeFirst)
{
    ASSERT_NO_FATAL_FAILURE(Connecter("SPR"));
    // The position the destroyed list has to give back, taken before the list is built.
    const std::size_t avant = BaseUtilisateurs().Utilisateurs.PositionCourante();
    auto f = ouvrir("SPR");
    std::vector<std::string> journal;
    // The callback writes to a local vector, so it has to be removed before the test returns; the
    // same goes for the server's log below, which sets `tenue`.
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    bool tenue = false;
    server->setLog([&](const std::string& l) { tenue = tenue || l.find("administration answer held") != std::string::npos; });
    // With this value the server keeps its answer back until answerHeld is called at the end,
    // which holds the change in its waiting state.
    server->setAdministrationDelay(-1);
    // Toggled from a loop, as the operator's double click: the change waits
    // on a fiber of the list.
    QTimer::singleShot(0, [&] { modifier(*f, "DUP", 4); });
    {
        qztest::GardeDelai garde(qztest::DelaiGardeMs, QThread::currentThread()->loopLevel() + 1);
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return tenue; }, qztest::DelaiGardeMs));
    }
    ASSERT_EQ(ModificationsEnAttente(), 1u);
    // Where the list's change left the table: the change ends there, before
    // the list's end puts the table back.
    const std::size_t pendant = BaseUtilisateurs().Utilisateurs.PositionCourante();
    // The two positions must differ, otherwise the checks after the list is freed could not tell
    // which of the two ends came first.
    ASSERT_NE(pendant, avant);
    // Left empty until the callback runs, which separates "never called" from a recorded position
    // of 0.
    std::optional<std::size_t> aLaFin;
    ApresModificationsEnAttente([&aLaFin] { aLaFin = BaseUtilisateurs().Utilisateurs.PositionCourante(); });
    // Destroys the list while its change is pending; the callback registered above must run before
    // this returns.
    f.reset();
    EXPECT_EQ(ModificationsEnAttente(), 0u) << "the change still waits once its list has gone";
    ASSERT_TRUE(aLaFin.has_value());
    EXPECT_EQ(*aLaFin, pendant) << "the change ended after the list had begun its own end";
    EXPECT_EQ(BaseUtilisateurs().Utilisateurs.PositionCourante(), avant)
        << "the change went on after the list's end had put the table back";
    EXPECT_NE(std::find(journal.begin(), journal.end(),
                        std::string("Modification de l'utilisateur DUP - ") + TexteModificationSansReponse),
              journal.end());
    server->setLog({});
    DefinirSortieJournal({});
    server->setAdministrationDelay(0);
    // Releases the answer held since the change was sent, once nobody is waiting for it.
    server->answerHeld();
}

} // namespace
