// The selection dialog: column widths and their redistribution, placement
// next to an anchor, tick cycles, the empty content, clicks and double
// clicks, typed search, a run that does not wait, and a screenshot.
#include "shell/fenetres/OLDecoSelec.h"
#include "shell/fenetres/OLSelec.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The minimum applies to the magnitude and the sign is kept, so -3 becomes -10. Zero stays zero
// and is not raised.
TEST(OLSelecCalculs, ColumnWidthsKeepAtLeastTenPixels)
{
    const struct {
        std::int32_t donnee, attendue;
    } cas[] = {{5, 10}, {-3, -10}, {0, 0}, {9, 10}, {-9, -10}, {10, 10}, {-10, -10}, {140, 140}, {-40, -40}};
    for (const auto& c : cas)
        EXPECT_EQ(c.attendue, LargeurColonneSelec(c.donnee)) << c.donnee;
}

TEST(OLSelecCalculs, ProportionalColumnsShareTheFreeWidth)
{
    // Positive widths are weights, negative ones fixed pixels, and zero takes no room. In the
    // second case 250 - 30 - 20 leaves 200, shared as 100 and 100. In the fifth, weight 1 of 31
    // over 200 gets about 6 pixels, under the limit of 10, so the whole sharing is refused.
    const struct {
        const char* cas;
        std::vector<std::int32_t> largeurs;
        int largeur, minimale, coche;
        bool reussi;
        std::vector<std::int32_t> attendues;
    } cas[] = {
        {"weights 1 and 3 over 200", {1, 3}, 200, 0, 0, true, {50, 150}},
        {"fixed columns and the check column come off first", {-30, 1, 1, 0}, 250, 0, 20, true, {-30, 100, 100, 0}},
        {"the remainder goes to the last proportional column", {1, 1, 1, -10}, 110, 0, 0, true, {33, 33, 34, -10}},
        {"raised to the minimum width", {1, 1}, 50, 120, 0, true, {60, 60}},
        {"a column under 10 pixels refuses everything", {1, 30}, 200, 0, 0, false, {1, 30}},
        {"no room left past the fixed part", {-100, 1}, 90, 0, 0, false, {-100, 1}},
    };
    for (const auto& c : cas) {
        // The function edits the vector in place, so it works on a copy. The comparison also
        // covers refusals, which must leave the widths as they were.
        std::vector<std::int32_t> l = c.largeurs;
        EXPECT_EQ(c.reussi, RepartirLargeursSelec(l, c.largeur, c.minimale, c.coche)) << c.cas;
        EXPECT_EQ(c.attendues, l) << c.cas;
    }
}

TEST(OLSelecCalculs, DialogOpensNextToItsAnchorInsideTheMonitor)
{
    const QRect ecran(0, 0, 1920, 1080);
    // The dialog sits 5 pixels from the anchor: 200 + 5 and 150 + 5 give (205, 155). An overflow
    // on one side pulls it back to the edge, as in 1920 - 300 = 1620. An overflow on both sides
    // would cover the anchor, so a wide dialog goes to its left, 1700 - 300 - 5 = 1395, and a high
    // one above it, 950 - 300 - 5 = 645.
    const struct {
        const char* cas;
        TRectangleEcran cadre;
        QSize taille;
        QPoint attendu;
    } cas[] = {
        {"below right of the anchor", {100, 100, 200, 150}, {300, 200}, {205, 155}},
        {"pulled back from the right edge", {1700, 100, 1800, 150}, {300, 200}, {1620, 155}},
        {"pulled back from the bottom", {100, 950, 200, 1000}, {300, 200}, {205, 880}},
        {"both ways, wider than high: left of the anchor", {1700, 950, 1800, 1000}, {300, 200}, {1395, 880}},
        {"both ways, higher than wide: above the anchor", {1700, 950, 1800, 1000}, {200, 300}, {1720, 645}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.attendu, PlacerPresDuCadre(c.cadre, c.taille, ecran)) << c.cas;
}

TEST(OLSelecCalculs, TickCyclesFollowTheDefaultState)
{
    // Three toggles from each default state: the states shown after each.
    const struct {
        std::uint8_t defaut;
        std::uint8_t apres[3];
    } cas[] = {{2, {1, 0, 2}}, {1, {0, 1, 0}}, {0, {1, 0, 1}}};
    for (const auto& c : cas) {
        // A fresh set for each default state: a line with no mark in it shows the default, which
        // the first check confirms. Only the grey default, 2, goes through three states; the
        // others alternate between 0 and 1.
        TTableauIndices s;
        EXPECT_EQ(c.defaut, EtatCocheSelec(s, 4, c.defaut));
        for (int i = 0; i < 3; ++i) {
            BasculerLigneSelec(s, 4, c.defaut);
            EXPECT_EQ(c.apres[i], EtatCocheSelec(s, 4, c.defaut)) << int(c.defaut) << " toggle " << i + 1;
        }
    }
    // An unticked mark sorts after every line number.
    TTableauIndices s;
    BasculerLigneSelec(s, 3, 1);
    BasculerLigneSelec(s, 7, 0);
    EXPECT_EQ((std::vector<std::uint32_t>{7u, ~3u}), s.Valeurs());
}

// A delegate over a few texts.
struct Delegue : INotifiableSelec {
    std::vector<std::string> textes;
    std::vector<std::uint8_t> etats;
    std::vector<std::int32_t> selectionInitiale;
    std::vector<std::vector<std::int32_t>> validations;
    bool accepter = true;
    int remplissages = 0;

    // Records the selection even when the answer is a refusal, so the tests count attempts and not
    // just successes.
    bool Valider(TOLSelec*, const std::vector<std::int32_t>& selection) override
    {
        validations.push_back(selection);
        return accepter;
    }
    // Supplies the starting selection and the line count afresh at each fill, including the one
    // that follows a refused validation.
    bool Remplir(TOLSelec*, std::vector<std::int32_t>& selection, bool, std::int32_t& nombre) override
    {
        ++remplissages;
        selection = selectionInitiale;
        nombre = static_cast<std::int32_t>(textes.size());
        return false;
    }
    void Initialiser(TOLSelec*) override {}
    std::uint8_t EtatLigne(TOLSelec*, std::int32_t ligne) override
    {
        // Lines past the end of etats count as unticked, so a test may leave the list short or
        // empty.
        return ligne < static_cast<std::int32_t>(etats.size()) ? etats[static_cast<std::size_t>(ligne)] : 0;
    }
    bool Nouveau(TOLSelec*) override { return false; }
    void SelectionModifiee(TOLSelec*, const std::vector<std::int32_t>&) override {}
    bool LigneSelectionnable(TOLSelec*, std::int32_t, std::int32_t) override { return true; }
    std::uint8_t ActionCellule(TOLSelec*, std::int32_t, std::int32_t, const QRect&) override { return 0; }
    std::int32_t ChercherTexte(TOLSelec*, const std::string&) override { return -2; }
};

// The text callback keeps a reference to the delegate, so the delegate must still exist whenever
// the dialog asks for a text.
std::unique_ptr<TOLSelecAvecHandlers> dialogue(Delegue& d)
{
    return std::make_unique<TOLSelecAvecHandlers>(
        nullptr, "Choix", nullptr, TRectangleEcran{},
        [&d](TOLSelec*, std::int32_t, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, unsigned&, std::string& t) {
            // A negative line stands for the header and must be caught before it is used as an
            // index into textes.
            t = ligne < 0 ? std::string("Titre") : d.textes[static_cast<std::size_t>(ligne)];
        },
        nullptr, nullptr);
}

// The centre of data line n's cell in column c (grid coordinates of the
// list's viewport).
QPoint centreCellule(TOLSelec& s, int colonne, int ligne)
{
    QRect r;
    s.ListeChoix->Liste->RectangleCellule(colonne, ligne + s.ListeChoix->Liste->FixedRows(), r);
    return r.center();
}

// The second half of a double click, after a click: the press and the
// double click the platform delivers for it, then the release.
void secondClic(QWidget* viewport, QPoint point, Qt::KeyboardModifiers modificateurs = {})
{
    QTest::mousePress(viewport, Qt::LeftButton, modificateurs, point);
    // sendEvent delivers the event before it returns, so a local object is enough. postEvent would
    // need one on the heap, which Qt then deletes.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, point, viewport->mapToGlobal(point), Qt::LeftButton,
                    Qt::LeftButton, modificateurs);
    QApplication::sendEvent(viewport, &dbl);
    QTest::mouseRelease(viewport, Qt::LeftButton, modificateurs, point);
}

void doubleClic(QWidget* viewport, QPoint point, Qt::KeyboardModifiers modificateurs = {})
{
    QTest::mouseClick(viewport, Qt::LeftButton, modificateurs, point);
    secondClic(viewport, point, modificateurs);
}

TEST(OLSelec, EmptyContentIsTwoLinesHighWithValiderDisabled)
{
    qztest::applicationWidgets();
    Delegue d;
    auto s = dialogue(d);
    s->DefinirLignesFixes({1.0});
    // With SEL_SansAttente the call returns 0 at once and leaves the dialog filled and open, so
    // its state can be checked directly.
    EXPECT_EQ(0, s->Executer(&d, SEL_SansAttente | SEL_ResteOuverte));
    EXPECT_EQ(0, s->NombreLignes);
    EXPECT_FALSE(s->BoutonValider->isEnabled());
    EXPECT_EQ(-1, s->ListeChoixSurParseur("a"));
    // 3 + (18 + 1) x (2 lines + 1 header) + 3 + 1 + 26.
    EXPECT_EQ(3 + 19 * 3 + 3 + 1 + 26, s->ClientHeight());
    EXPECT_EQ(3, s->ListeChoix->Liste->RowCount() + 2) << "one header row, no data line";
    // The unique_ptr must give up ownership before the close, or the dialog would be deleted
    // twice.
    s.release()->close(); // frees itself
}

TEST(OLSelec, RedistributionOverTheDialogWidth)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"a", "b"};
    auto s = dialogue(d);
    s->DefinirLargeursColonnes({1, 3});
    EXPECT_EQ((std::vector<std::int32_t>{10, 10}), s->LargeursColonnes);
    s->DefinirLargeursColonnes({-5, 10, 30});
    EXPECT_EQ((std::vector<std::int32_t>{-10, 10, 30}), s->LargeursColonnes);
    // Width the list uses outside its columns. Adding it to the request leaves exactly 210 for the
    // columns: 10 go to the fixed one and 200 are shared 10 to 30, giving 50 and 150.
    const int hors = s->ListeChoix->LargeurHorsColonnes();
    ASSERT_TRUE(s->RepartirLargeurs(210 + hors, false));
    EXPECT_EQ((std::vector<std::int32_t>{-10, 50, 150}), s->LargeursColonnes);
    // Weight 10 of 1010 over 200 pixels would get about 2, under the minimum of 10, so the sharing
    // is refused.
    s->DefinirLargeursColonnes({10, 1000});
    EXPECT_FALSE(s->RepartirLargeurs(200 + hors, false));
    EXPECT_EQ((std::vector<std::int32_t>{10, 1000}), s->LargeursColonnes) << "a refusal changes nothing";
}

TEST(OLSelec, CheckModeDoubleClickValidatesTheFirstTickedLine)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Un", "Deux", "Trois"};
    auto s = dialogue(d);
    std::vector<std::vector<std::int32_t>> vues;
    // Queued before Executer because a modal run does not return until the dialog ends; the lambda
    // then fires inside its event loop. Its captured locals stay valid, as Executer is called from
    // this same scope.
    QTimer::singleShot(0, [&] {
        QWidget* vp = s->ListeChoix->Liste->viewport();
        // Column 1 is the text column: in check mode the ticks take column 0.
        const QPoint p = centreCellule(*s, 1, 1);
        QTest::mouseClick(vp, Qt::LeftButton, {}, p);
        vues.push_back(s->SelectionCourante());
        // The first click has already ticked the line, and the double click must validate it
        // without unticking it, so the delegate receives {1}.
        secondClic(vp, p);
        // Ends the run if nothing was validated, so that the test fails on its result instead of
        // waiting for ever.
        if (s->isVisible())
            s->done(SEL_ResultatAnnule);
    });
    EXPECT_EQ(SEL_ResultatValide, s->Executer(&d, SEL_Modale | SEL_Coches));
    EXPECT_TRUE(s->Options & SEL_ClicGere) << "check mode handles its own clicks";
    EXPECT_FALSE(s->Options & SEL_MultiSelection);
    ASSERT_EQ(1u, vues.size());
    EXPECT_EQ((std::vector<std::int32_t>{1}), vues[0]) << "a single click ticks the line";
    ASSERT_EQ(1u, d.validations.size());
    EXPECT_EQ((std::vector<std::int32_t>{1}), d.validations[0]);
}

TEST(OLSelec, CheckModeSingleClicksCycleAGreyLine)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Un", "Deux"};
    d.etats = {0, 2};
    auto s = dialogue(d);
    std::vector<int> etats;
    QTimer::singleShot(0, [&] {
        QWidget* vp = s->ListeChoix->Liste->viewport();
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(vp, Qt::LeftButton, {}, centreCellule(*s, 1, 1));
            etats.push_back(s->EtatCoche(1));
        }
        // Leaving by this button must give the cancelled result without calling the delegate's
        // Valider.
        s->BoutonFermer->Click();
    });
    EXPECT_EQ(SEL_ResultatAnnule, s->Executer(&d, SEL_Modale | SEL_Coches));
    EXPECT_EQ((std::vector<int>{1, 0, 2}), etats);
    EXPECT_TRUE(d.validations.empty());
}

TEST(OLSelec, DoubleClickWithCtrlOrShiftDoesNotValidate)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Un", "Deux", "Trois"};
    d.selectionInitiale = {2};
    auto s = dialogue(d);
    // Starts at -1 so that a lambda that never ran cannot pass for zero validations.
    int validationsAvecTouche = -1;
    QTimer::singleShot(0, [&] {
        QWidget* vp = s->ListeChoix->Liste->viewport();
        const QPoint p = centreCellule(*s, 0, 2);
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
            doubleClic(vp, p, m);
        // Lets a validation queued by the double clicks run before the count is read; without it a
        // late one would go unnoticed.
        QCoreApplication::processEvents();
        validationsAvecTouche = static_cast<int>(d.validations.size());
        doubleClic(vp, p);
        // Put off by one more turn so that a validation queued by the plain double click can close
        // the dialog first. Cancelling straight away could hide it.
        QTimer::singleShot(0, [&] {
            if (s->isVisible())
                s->done(SEL_ResultatAnnule);
        });
    });
    EXPECT_EQ(SEL_ResultatValide, s->Executer(&d, SEL_Modale));
    EXPECT_EQ(0, validationsAvecTouche);
    ASSERT_EQ(1u, d.validations.size());
    EXPECT_EQ((std::vector<std::int32_t>{2}), d.validations[0]);
}

TEST(OLSelec, RefusedValidationRefillsAndKeepsTheDialogOpen)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Un"};
    d.selectionInitiale = {0};
    d.accepter = false;
    auto s = dialogue(d);
    bool ouvertApresRefus = false;
    QTimer::singleShot(0, [&] {
        // The click is handled before the next line runs, so isVisible tells whether the refusal
        // alone kept the dialog open. The second click is accepted and ends the run without
        // another fill.
        s->BoutonValider->Click();
        ouvertApresRefus = s->isVisible();
        d.accepter = true;
        s->BoutonValider->Click();
    });
    EXPECT_EQ(SEL_ResultatValide, s->Executer(&d, SEL_Modale));
    EXPECT_TRUE(ouvertApresRefus);
    EXPECT_EQ(2, d.remplissages) << "the first fill, then the one after the refusal";
    EXPECT_EQ(2u, d.validations.size());
}

TEST(OLSelec, TypedSearchSortedAndUnsorted)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Alpha", " beta", "Gamma"};
    auto s = dialogue(d);
    EXPECT_EQ(0, s->Executer(&d, SEL_SansAttente | SEL_ResteOuverte));
    // Results count from 1, so " beta" at index 1 gives 2, and both case and the leading space are
    // ignored. Unsorted, a text without a match gives -1. Sorted, the search stops at the first
    // line not before the text: "c" gives Gamma, 3, and "z", past the end, gives the last line.
    const struct {
        bool triee;
        const char* texte;
        int attendu;
    } cas[] = {
        {false, "B", 2}, {false, "ga", 3}, {false, "z", -1}, {true, "b", 2}, {true, "c", 3}, {true, "z", 3},
    };
    for (const auto& c : cas) {
        s->DefinirRecherche(c.triee, 0, 0);
        EXPECT_EQ(c.attendu, s->ListeChoixSurParseur(c.texte)) << c.texte << (c.triee ? " sorted" : "");
    }
    // The letter "a" would otherwise find Alpha, so -1 here shows that the option turns the search
    // off.
    s->Options |= SEL_SansRecherche;
    EXPECT_EQ(-1, s->ListeChoixSurParseur("a"));
    s.release()->close();
}

struct DecoVide : TOLDecoSelec {
    bool Valider(TOLSelec*, const std::vector<std::int32_t>&) override { return true; }
    bool Remplir(TOLSelec*, std::vector<std::int32_t>& selection, bool, std::int32_t& n) override
    {
        selection.clear();
        n = 3;
        return false;
    }
};

TEST(OLSelec, WithoutWaitingTheRunReturnsAtOnceAndTheFrameStays)
{
    qztest::applicationWidgets();
    // QPointer becomes null when its object is destroyed, which is how the end of the test sees
    // both deletions. Nothing here deletes either object: the dialog frees itself and takes the
    // frame along as its child.
    QPointer<TOLSelec> s = new TOLSelec(nullptr, "Choix", nullptr, {});
    QPointer<DecoVide> deco = new DecoVide;
    EXPECT_EQ(0, deco->Executer(s, SEL_SansAttente | SEL_ResteOuverte, false));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s.data(), deco->parentWidget());
    EXPECT_EQ(s.data(), deco->Selec.data());
    s->close();
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s) << "closing frees the dialog";
    EXPECT_FALSE(deco) << "and the frame with it";
}

TEST(OLSelec, ModalRunGivesTheFrameBack)
{
    qztest::applicationWidgets();
    // The dialog and the frame are both local variables, so a modal run must free neither. The
    // frame has to come back without a parent and with its Selec pointer cleared.
    TOLSelec s(nullptr, "Choix", nullptr, {});
    DecoVide deco;
    QTimer::singleShot(0, [&] { s.BoutonFermer->Click(); });
    EXPECT_EQ(SEL_ResultatAnnule, deco.Executer(&s, SEL_Modale, true));
    EXPECT_EQ(nullptr, deco.parentWidget());
    EXPECT_FALSE(deco.Selec);
}

TEST(OLSelec, ScreenshotShowsTheTicks)
{
    qztest::applicationWidgets();
    Delegue d;
    d.textes = {"Lundi", "Mardi", "Mercredi"};
    d.etats = {1, 2, 0};
    auto s = dialogue(d);
    s->DefinirLignesFixes({1.0});
    EXPECT_EQ(0, s->Executer(&d, SEL_SansAttente | SEL_ResteOuverte | SEL_Coches | SEL_BoutonNouveau));
    EXPECT_TRUE(s->BoutonValider->isEnabled()) << "always enabled when the dialog handles the clicks";
    EXPECT_TRUE(s->BoutonNouveau->isVisible());
    const QImage image = qztest::capturer(*s, "selec-coches");
    TRynStringList* l = s->ListeChoix->Liste;
    // Tells whether any pixel of the line's tick cell passes the colour test, so the check does
    // not depend on where the mark is drawn in the cell.
    const auto couleurDansCase = [&](int ligne, auto test) {
        QRect r;
        l->RectangleCellule(0, ligne + 1, r);
        // The cell rectangle is in viewport coordinates while the image covers the whole dialog,
        // so the corner must be mapped first.
        const QPoint o = l->viewport()->mapTo(s.get(), r.topLeft());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                if (test(qztest::pixel(image, o.x() + x, o.y() + y)))
                    return true;
        return false;
    };
    // Red is the low byte, green the middle one and blue the high one. The thresholds accept a
    // range of greens, and white fails because its red and blue are too high.
    const auto vert = [](unsigned c) { return ((c >> 8) & 0xFF) >= 0x60 && (c & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; };
    // Equal channels within a narrow band around mid grey, which leaves out black, white and light
    // greys.
    const auto gris = [](unsigned c) {
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        return r == g && g == b && r >= 0x70 && r <= 0x90;
    };
    EXPECT_TRUE(couleurDansCase(0, vert)) << "ticked line";
    EXPECT_TRUE(couleurDansCase(1, gris)) << "grey line";
    EXPECT_FALSE(couleurDansCase(2, vert)) << "unticked line";
    s.release()->close();
}

} // namespace
