// The skinned controls of a standard kind paint through their style: they
// draw with a TOLStyle even where the application's style is another (as in
// these tests), and without the skinned look their picture is the base
// style's own.
#include "tests/support/ApplicationWidgets.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

TEST(OLStyleAspectSkin, AControlTakesTheToolkitsStyleOnlyWhereItDrawsWithAnother)
{
    qztest::applicationWidgets();
    ASSERT_EQ(dynamic_cast<const TOLStyle*>(QApplication::style()), nullptr);
    TOLbsSkinScrollBar barre;
    EXPECT_NE(dynamic_cast<const TOLStyle*>(barre.style()), nullptr);
    EXPECT_EQ(barre.style(), static_cast<const QStyle*>(&StyleOL(&barre)));

    // A control with a toolkit style of its own keeps it.
    TOLStyle propre;
    QWidget avecPropre;
    avecPropre.setStyle(&propre);
    AdopterStyleOL(&avecPropre);
    EXPECT_EQ(avecPropre.style(), &propre);

    // The children of a control that took it keep the application's.
    QWidget parent;
    AdopterStyleOL(&parent);
    EXPECT_EQ(parent.style(), static_cast<const QStyle*>(&StyleOL(nullptr)));
    QWidget enfant(&parent);
    EXPECT_EQ(enfant.style(), QApplication::style());
}

// Enabled without skin data, the scroll bar is the base style's plain one,
// pixel for pixel; with skin data it is not.
TEST(OLStyleAspectSkin, WithoutTheSkinnedLookTheScrollBarIsTheBaseStylesOwn)
{
    qztest::applicationWidgets();
    for (const Qt::Orientation sens : {Qt::Vertical, Qt::Horizontal}) {
        const QSize taille = sens == Qt::Vertical ? QSize(16, 80) : QSize(80, 16);
        TOLbsSkinScrollBar barre(sens);
        barre.resize(taille);
        barre.SetMax(20);
        barre.SetPageSize(5);
        barre.SetPosition(3);
        QScrollBar simple(sens);
        simple.resize(taille);
        simple.setRange(barre.minimum(), barre.maximum());
        simple.setPageStep(barre.pageStep());
        simple.setValue(barre.value());
        barre.show();
        simple.show();
        const QImage image = barre.grab().toImage();
        EXPECT_EQ(image, simple.grab().toImage()) << sens;

        TOLbsSkinData donnees;
        donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
        barre.SetOLSkinData(&donnees);
        EXPECT_NE(barre.grab().toImage(), image) << sens;
        barre.SetOLSkinData(nullptr);
    }
}
