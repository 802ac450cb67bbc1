/*
 * Drives the entry fields with simulated keys and checks what the blocking call returns, the text
 * it leaves and the global state it sets. Such a call runs its own event loop until the entry
 * ends, so each test first queues a zero-delay timer. The timer's code runs inside that loop, acts
 * on the open entry and brings about its end; only then does the call return and the test read the
 * results. EtatSaisie is shared by all entries and still holds the last outcome after the field is
 * gone, so it is checked before another entry starts.
 */
#include "platform/MessageLoop.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/RynCustomList.h"

#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// As the fixture's first member, it makes sure the application exists before the widgets declared
// after it are built: Qt allows no QWidget without a QApplication.
struct Application {
    Application() { qztest::applicationWidgets(); }
};

// A window with room for an entry and another field to take the focus.
class Saisie : public ::testing::Test {
protected:
    void SetUp() override
    {
        hote.resize(300, 200);
        autre.setGeometry(0, 150, 100, 20);
        hote.show();
        hote.activateWindow();
        // Several endings depend on the focus, which moves for real only in an active window. If
        // activation does not come within the guard delay, the test stops here instead of failing
        // later for an unrelated reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&hote, qztest::DelaiGardeMs));
    }
    // Runs `pendant` once the entry is open.
    bool Saisir(std::string& texte, TypeToucheDeValidation& touche, bool videAnnule, TypeGestionTouches gestion,
                const std::function<void(QLineEdit*)>& pendant)
    {
        // Queued before the blocking call, so that it fires inside the entry's loop; placed after
        // it, the code would run only once the entry was over.
        QTimer::singleShot(0, [&] { pendant(ChampSaisieSimpleOuvert()); });
        return SaisirTexte(&hote, 0, QRect(10, 10, 120, 22), 50, false, videAnnule, false, gestion, touche, texte);
    }
public:
    Application application;
    QWidget hote;
    // Declared after hote so that it is destroyed first and takes itself off its parent. In the
    // other order hote would delete a child that is a plain member, not a heap object.
    QLineEdit autre{&hote};
};

// Keeps the focus's leaving from ending the entry, as the window does for
// the field of a screen it takes away.
class SansSortieFocusChamp : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the event, so the field never learns that it lost the focus; every
    // other event passes through.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::FocusOut; }
};

void Taper(QLineEdit* champ, const char* texte)
{
    // End puts the caret after the present text and drops any selection, so the keys append:
    // "avant" then "xyz" gives "avantxyz".
    QTest::keyClick(champ, Qt::Key_End);
    QTest::keyClicks(champ, texte);
}

} // namespace

TEST_F(Saisie, HowAnEntryEnds)
{
    using T = TypeToucheDeValidation;
    // One row per way of ending: what happens during the entry, then the expected answer, text,
    // state bits and ending key. Rows that expect false also expect "avant", since a cancelled
    // entry must leave the caller's text alone.
    struct Cas {
        const char* nom;
        bool videAnnule;
        TypeGestionTouches gestion;
        std::function<void(Saisie&, QLineEdit*)> pendant;
        bool valide;
        const char* texte;
        std::uint8_t etat;
        T touche;
    } const cas[] = {
        {"Escape", false, nullptr,
         [](Saisie&, QLineEdit* c) {
             Taper(c, "xyz");
             QTest::keyClick(c, Qt::Key_Escape);
         },
         false, "avant", SaisieAnnulee, T::tvAucune},
        {"Return", false, nullptr,
         [](Saisie&, QLineEdit* c) {
             // The space is typed in order to be dropped: "avant" followed by "12 " comes back as
             // "avant12".
             Taper(c, "12 ");
             QTest::keyClick(c, Qt::Key_Return);
         },
         true, "avant12", SaisieValidee | SaisieParTouche, T::tvRetour},
        {"focus taken away", false, nullptr,
         [](Saisie& s, QLineEdit* c) {
             Taper(c, "x");
             // Leaving the field validates it like a key would, but adds SaisieQuittee and reports
             // no key.
             s.autre.setFocus();
         },
         true, "avantx", SaisieValidee | SaisieParTouche | SaisieQuittee, T::tvAucune},
        {"empty text, Return then focus taken away", true, nullptr,
         [](Saisie& s, QLineEdit* c) {
             // With videAnnule set, an empty text blocks Return but not leaving. The state is
             // still 0 after the key, then the focus change cancels the entry and the caller gets
             // "avant" back, not the empty text.
             c->clear();
             QTest::keyClick(c, Qt::Key_Return);
             EXPECT_EQ(EtatSaisie, 0) << "Return on an empty text does nothing";
             s.autre.setFocus();
         },
         false, "avant", SaisieAnnulee, T::tvAucune},
        {"Tab kept by its handler", false, ValiderSurRetourOuTabulation,
         [](Saisie&, QLineEdit* c) {
             // The handler takes Tab as the ending key, so the focus stays put and SaisieQuittee
             // is absent. In the next row, without a handler, the same key moves the focus and the
             // entry ends as a left one, with tvAucune.
             QTest::keyClick(c, Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), c) << "the focus stays";
         },
         true, "avant", SaisieValidee | SaisieParTouche, T::tvTabulationAvant},
        {"Tab without handler leaves the field", false, nullptr,
         [](Saisie&, QLineEdit* c) { QTest::keyClick(c, Qt::Key_Tab); }, true, "avant",
         SaisieValidee | SaisieParTouche | SaisieQuittee, T::tvAucune},
        {"cancelled from outside", false, nullptr, [](Saisie&, QLineEdit*) { EXPECT_TRUE(TerminerSaisieChamps(true)); },
         false, "avant", SaisieValidee | SaisieAnnulee, T::tvAucune},
        {"validated from outside", false, nullptr,
         [](Saisie&, QLineEdit*) { EXPECT_TRUE(TerminerSaisieChamps(false)); }, true, "avant",
         SaisieValidee | SaisieParTouche | SaisieQuittee, T::tvAucune},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        hote.activateWindow();
        std::string texte = "avant";
        T touche = T::tvAucune;
        const bool valide = Saisir(texte, touche, c.videAnnule, c.gestion, [&](QLineEdit* champ) {
            ASSERT_NE(champ, nullptr);
            c.pendant(*this, champ);
        });
        EXPECT_EQ(valide, c.valide);
        EXPECT_EQ(texte, c.texte);
        // Compared whole, not bit by bit. SaisieValidee alone does not mean that the text was
        // accepted: a cancel from outside sets it together with SaisieAnnulee, and the call still
        // answers false.
        EXPECT_EQ(static_cast<int>(EtatSaisie), static_cast<int>(c.etat));
        EXPECT_EQ(touche, c.touche);
        EXPECT_EQ(ChampSaisieSimpleOuvert(), nullptr);
        EXPECT_FALSE(SaisieChampsEnCours());
    }
}

// The window of an entry hidden under it (its screen taken away): no key
// reaches the field any more, and only the end asked from outside can end
// its loop, cancelled or validated as asked.
TEST_F(Saisie, AnEntryHiddenWithItsWindowIsStillEndedFromOutside)
{
    for (const bool annuler : {true, false}) {
        SCOPED_TRACE(annuler ? "cancelled" : "validated");
        std::string texte = "avant";
        TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
        const bool valide = Saisir(texte, touche, false, nullptr, [&](QLineEdit* champ) {
            ASSERT_NE(champ, nullptr);
            Taper(champ, "!");
            // Hiding the window takes the focus from the field, which would validate the entry.
            // The filter stops that, leaving the state at 0 as the next check requires. The field
            // owns the filter and deletes it.
            champ->installEventFilter(new SansSortieFocusChamp(champ));
            hote.hide();
            ASSERT_EQ(EtatSaisie, 0) << "hidden, the entry ended by itself";
            EXPECT_TRUE(TerminerSaisieChamps(annuler)) << "the hidden entry was not taken for an open one";
            // Shown again, the field ends all the same: the case ends now,
            // not at its hang guard.
            if (!(EtatSaisie & SaisieValidee)) {
                hote.show();
                TerminerSaisieChamps(true);
            }
        });
        EXPECT_EQ(valide, !annuler);
        // The "!" was typed before the window was hidden, so it must survive a validation and
        // vanish with a cancel.
        EXPECT_EQ(texte, annuler ? "avant" : "avant!");
        EXPECT_EQ(ChampSaisieSimpleOuvert(), nullptr);
        EXPECT_FALSE(TerminerSaisieChamps(false)) << "the entry ended";
        // The next pass needs a visible, active window again, and the callback left it hidden.
        hote.show();
        hote.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&hote, qztest::DelaiGardeMs));
    }
}

// The first entry refuses the minus sign and the second accepts it; in both, the text handed back
// uses a comma whatever separator was typed.
TEST_F(Saisie, NumbersUseTheFixedDecimalComma)
{
    std::string texte;
    TypeToucheDeValidation touche;
    QTimer::singleShot(0, [] {
        QLineEdit* c = ChampSaisieNumeriqueOuvert();
        ASSERT_NE(c, nullptr);
        QTest::keyClicks(c, "-12.5");
        QTest::keyClick(c, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirNombre(&hote, 0, QRect(10, 10, 80, 22), "", false, true, false, nullptr, touche, texte, false));
    EXPECT_EQ(texte, "12,5") << "\"-\" refused, \".\" typed as \",\"";

    // Traced through the keys: "3", End and ",25" give "3,25", then Home and "-" give "-3,25".
    // Home matters because the sign belongs in front.
    texte = "3";
    QTimer::singleShot(0, [] {
        QLineEdit* c = ChampSaisieNumeriqueOuvert();
        QTest::keyClick(c, Qt::Key_End);
        QTest::keyClicks(c, ",25");
        QTest::keyClick(c, Qt::Key_Home);
        QTest::keyClicks(c, "-");
        QTest::keyClick(c, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirNombre(&hote, 0, QRect(10, 10, 80, 22), "", false, false, false, nullptr, touche, texte, true));
    EXPECT_EQ(texte, "-3,25") << "a comma comes back unchanged";
}

TEST_F(Saisie, AnEntryAskedWhileAnotherIsOpenValidatesItAndAnswersFalse)
{
    EXPECT_FALSE(TerminerSaisieChamps(false)) << "nothing open";
    TRynCustomList liste(&hote);
    liste.setGeometry(0, 0, 300, 140);
    liste.show();
    std::string texte = "cellule";
    TypeToucheDeValidation touche;
    // Starts true so that the false checked later can only come from the inner call.
    bool interieure = true;
    QTimer::singleShot(0, [&] {
        QLineEdit* c = ChampSaisieSimpleOuvert();
        ASSERT_NE(c, nullptr);
        QRect r;
        liste.RectangleCellule(1, 2, r);
        // The cell's rectangle is in viewport coordinates while the field is a child of some other
        // widget, so both corners are mapped to the list before they are compared.
        EXPECT_EQ(c->mapTo(&liste, QPoint(0, 0)), liste.viewport()->mapTo(&liste, r.topLeft()));
        Taper(c, "!");
        std::string autreTexte;
        TypeToucheDeValidation t;
        // Asked from inside the first entry's loop, this call opens nothing: it ends the first
        // entry as validated and answers false. The outer call then returns true with "cellule!".
        interieure = SaisirTexte(&hote, 0, QRect(0, 0, 50, 20), 10, false, false, false, nullptr, t, autreTexte);
    });
    EXPECT_TRUE(SaisirTexteCellule(&liste, 0, 1, 2, 30, false, false, nullptr, touche, texte));
    EXPECT_FALSE(interieure);
    EXPECT_EQ(texte, "cellule!");
    EXPECT_EQ(static_cast<int>(EtatSaisie), SaisieValidee | SaisieParTouche | SaisieQuittee);

    // A value set by hand, so that a call that finds nothing open can be seen to leave the state
    // as it was.
    EtatSaisie = SaisieAnnulee;
    EXPECT_FALSE(TerminerSaisieChamps(false));
    EXPECT_EQ(EtatSaisie, SaisieAnnulee) << "nothing changes when no entry is open";
}

TEST_F(Saisie, PasswordsAreMasked)
{
    TRynCustomList liste(&hote);
    liste.setGeometry(0, 0, 300, 140);
    liste.show();
    std::string texte;
    TypeToucheDeValidation touche;
    QTimer::singleShot(0, [&] {
        QLineEdit* c = ChampSaisieSimpleOuvert();
        QTest::keyClicks(c, "abc");
        // The mask shows one character for each one typed but none of the letters; the text handed
        // back is the real one.
        EXPECT_EQ(c->displayText().size(), 3);
        EXPECT_FALSE(c->displayText().contains(QLatin1Char('a')));
        QTest::keyClick(c, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirMotDePasseCellule(&liste, 0, 1, 1, 12, false, nullptr, touche, texte));
    EXPECT_EQ(texte, "abc");
}

// The masked password the entry starts with cannot be read: what is typed
// replaces it whole.
TEST_F(Saisie, APasswordTypedOverTheOldOneReplacesIt)
{
    TRynCustomList liste(&hote);
    liste.setGeometry(0, 0, 300, 140);
    liste.show();
    std::string texte = "ANCIEN";
    TypeToucheDeValidation touche;
    QTimer::singleShot(0, [&] {
        QLineEdit* c = ChampSaisieSimpleOuvert();
        ASSERT_NE(c, nullptr);
        // Typed without pressing End first, unlike Taper, because the test is about the first key
        // replacing the old password: "neuf" is expected, not "ANCIENneuf".
        QTest::keyClicks(c, "neuf");
        QTest::keyClick(c, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirMotDePasseCellule(&liste, 0, 1, 1, 12, false, nullptr, touche, texte));
    EXPECT_EQ(texte, "neuf");
}

TEST_F(Saisie, AnErrorDuringTheEntryEndsItAndReachesThePreviousHandler)
{
    int vues = 0;
    // Installed before the entry opens, this is the handler that must receive the error once
    // during the entry and be in force again after it.
    platform::MessageLoop::setExceptionHandler([&](std::exception_ptr) { ++vues; });
    std::string texte = "a";
    TypeToucheDeValidation touche;
    const bool valide = Saisir(texte, touche, false, nullptr, [](QLineEdit*) {
        platform::MessageLoop::handleException(std::make_exception_ptr(std::runtime_error("panne")));
    });
    EXPECT_FALSE(valide);
    EXPECT_TRUE(EtatSaisie & SaisieEnErreur);
    EXPECT_EQ(vues, 1);
    platform::MessageLoop::handleException(std::make_exception_ptr(std::runtime_error("apres")));
    EXPECT_EQ(vues, 2) << "the previous handler is back";
    // The handler holds a reference to the local vues, so it must be removed before the test
    // returns.
    platform::MessageLoop::setExceptionHandler({});
}
