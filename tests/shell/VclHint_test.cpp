#include "shell/fenetres/VclHint.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/grille/OLSkinListe.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>

namespace {

void Rien(TRynStringList*, int, int, const QRect&, TListRynDrawState, QPainter&) {}

const char* const Long = "un texte bien trop long pour tenir dans la colonne";

// A skinned list of 300 x 200 with columns A (50) and B (60) and rows of 20
// whose mouse moves run the cell hint, as the plannings lists do: column A
// holds a short text, column B a long one.
struct Application {
    Application() { qztest::applicationWidgets(); }
};

class HintCellule : public ::testing::Test {
protected:
    void SetUp() override
    {
        DerniereColonneHint = DerniereLigneHint = 0;
        liste.Liste->SetDefaultRowHeight(20);
        liste.AjouterColonne("A", 50, Rien, Rien, Rien, nullptr, "");
        liste.AjouterColonne("B", 60, Rien, Rien, Rien, nullptr, "");
        liste.Liste->DefinirNombreLignes(20, 0, 0);
        liste.resize(300, 200);
        liste.OnMouseMove = [this](TOLSkinListe* l, int x, int y) {
            AfficherHintCellule(l, Qt::NoModifier, x, y, procedure, toujours);
        };
        liste.show();
    }
    void TearDown() override { QToolTip::hideText(); }
    void Bouger(int x, int y)
    {
        const QPoint p(x, y);
        QMouseEvent e(QEvent::MouseMove, p, liste.Liste->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(liste.Liste->viewport(), &e);
    }
    std::pair<int, int> Retenue() const { return {DerniereColonneHint, DerniereLigneHint}; }
    bool Montre(const char* texte) const
    {
        return QToolTip::isVisible() && QToolTip::text() == QString::fromLatin1(texte) &&
               liste.Liste->toolTip() == QString::fromLatin1(texte);
    }

    int demandes = 0;
    TypeProcedureHint procedure = [this](TRynStringList* l, int position, int, std::string& nom) {
        ++demandes;
        nom = position == 1 ? "A" : "B";
        l->setToolTip(QString::fromLatin1(position == 1 ? "court" : Long));
    };
    TypeColonnesToujours toujours;
    Application application;
    TOLSkinListe liste;
};

} // namespace

TEST_F(HintCellule, ShownWhenTheTextDoesNotFitAndKeptWithinTheCell)
{
    Bouger(10, 30); // A, line 1: fits
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(Retenue(), std::make_pair(0, 0));
    EXPECT_TRUE(liste.Liste->toolTip().isEmpty());

    Bouger(70, 30); // B, line 1
    EXPECT_EQ(Retenue(), std::make_pair(2, 1));
    EXPECT_TRUE(Montre(Long));

    // Further moves in the same cell neither ask again nor lose the hint
    // (the skinned list's own hint pass runs first on each move).
    Bouger(75, 32);
    Bouger(100, 38);
    EXPECT_EQ(demandes, 2);
    EXPECT_EQ(Retenue(), std::make_pair(2, 1));
    EXPECT_TRUE(Montre(Long));

    Bouger(70, 51); // B, line 2: another cell
    EXPECT_EQ(demandes, 3);
    EXPECT_EQ(Retenue(), std::make_pair(2, 2));
}

TEST_F(HintCellule, AnAlwaysColumnShowsEvenAShortText)
{
    toujours.set(1);
    Bouger(10, 51);
    EXPECT_EQ(Retenue(), std::make_pair(1, 2));
    EXPECT_TRUE(Montre("court"));
    Bouger(12, 55);
    EXPECT_TRUE(Montre("court"));
    EXPECT_EQ(demandes, 1);
}

TEST_F(HintCellule, CancelledOffTheDataCellsOrWithHintsOff)
{
    struct Cas {
        const char* nom;
        int x, y;
        bool hints;
    } const cas[] = {
        {"header row", 70, 8, true},
        {"right of the last column", 200, 30, true},
        {"outside the list", 70, 500, true},
        {"hints off", 70, 30, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        liste.ShowHint = true;
        Bouger(10, 10);
        Bouger(70, 70); // B, line 3: shown
        ASSERT_EQ(Retenue(), std::make_pair(2, 3));
        liste.ShowHint = c.hints;
        const int avant = demandes;
        Bouger(c.x, c.y);
        EXPECT_EQ(Retenue(), std::make_pair(0, 0));
        EXPECT_TRUE(liste.Liste->toolTip().isEmpty());
        EXPECT_EQ(demandes, avant);
    }
}

TEST_F(HintCellule, TheHintWindowAtTheMouse)
{
    Bouger(70, 30);
    ASSERT_TRUE(Montre(Long));
    QWidget* bulle = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QTipLabel"))
            bulle = w;
    ASSERT_NE(bulle, nullptr);
    // Below and to the right of the mouse, within a few pixels.
    const QPoint souris = liste.Liste->viewport()->mapToGlobal(QPoint(70, 30));
    EXPECT_GE(bulle->x(), souris.x());
    EXPECT_LE(bulle->x(), souris.x() + 8);
    EXPECT_GE(bulle->y(), souris.y());
    EXPECT_LE(bulle->y(), souris.y() + 24);

    // The list with its hint, for a person to look at.
    QPixmap scene = liste.grab();
    const QPoint origine = liste.mapToGlobal(QPoint(0, 0));
    QPixmap image(qMax(scene.width(), bulle->x() - origine.x() + bulle->width()),
                  qMax(scene.height(), bulle->y() - origine.y() + bulle->height()));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.drawPixmap(0, 0, scene);
        p.drawPixmap(bulle->pos() - origine, bulle->grab());
    }
    QLabel vue;
    vue.setPixmap(image);
    vue.resize(image.size());
    const QImage capture = qztest::capturer(vue, "VclHint-cellule");
    // Inside the hint: the hint colour; outside it, the list.
    const QPoint coin = bulle->pos() - origine;
    const QColor fond = bulle->palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(qztest::pixel(capture, coin.x() + 2, coin.y() + bulle->height() - 3),
              static_cast<unsigned>(fond.red() | fond.green() << 8 | fond.blue() << 16));
    EXPECT_NE(qztest::pixel(capture, coin.x() + 2, coin.y() - 3),
              static_cast<unsigned>(fond.red() | fond.green() << 8 | fond.blue() << 16));
}
