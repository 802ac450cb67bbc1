#include "localisation/Traduction.h"
#include "shell/fenetres/EcrPropo.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

std::string avecBoitePostale(std::string_view cle)
{
    return cle == "EcrPropoBPost" ? "BP 42" : std::string();
}

} // namespace

TEST(APropos, BoitePostaleVideEtLiens)
{
    qztest::applicationWidgets();
    std::vector<QString> ouverts;
    auto ouvrir = TAboutBox::OuvrirLien();
    TAboutBox::OuvrirLien() = [&](const QString& adresse) {
        ouverts.push_back(adresse);
        return true;
    };
    {
        const auto precedent = DefinirTraducteurCle(avecBoitePostale);
        TAboutBox boite;
        EXPECT_TRUE(boite.BoitePostale->isVisibleTo(&boite));
        EXPECT_EQ(boite.Societe->y(), 105);
        DefinirTraducteurCle(precedent);
    }
    TAboutBox boite;
    ASSERT_TRUE(boite.BoitePostale->text().isEmpty());
    EXPECT_FALSE(boite.BoitePostale->isVisibleTo(&boite));
    EXPECT_EQ(boite.Societe->y(), boite.BoitePostale->y()) << "the maker's name moves onto the postal box line";
    EXPECT_EQ(boite.contentsRect().size(), QSize(345, 410)) << "the client area";
    EXPECT_EQ(boite.LabelWeb->x(), boite.Label1->x() + boite.Label1->width() + 5);
    EXPECT_EQ(boite.LabelEMail->x(), boite.Label2->x() + boite.Label2->width() + 5);
    QTest::mouseClick(boite.LabelEMail, Qt::LeftButton);
    QTest::mouseClick(boite.LabelWeb, Qt::LeftButton);
    EXPECT_EQ(ouverts, (std::vector<QString>{"mailto:" + boite.LabelEMail->text(), boite.LabelWeb->text()}));
    {   // A rounded form framed in Nuance6 of its skin, in Nuance1 under the texts.
        TOLbsSkinData skin;
        skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
        boite.SetOLSkinData(&skin);
        const QImage image = qztest::capturer(boite, "a-propos");
        EXPECT_EQ(qztest::pixel(image, 0, image.height() / 2), skin.SkinJeuxCouleurs().Nuance6);
        EXPECT_EQ(qztest::pixel(image, image.width() - 20, image.height() - 60), skin.SkinJeuxCouleurs().Nuance1);
        boite.SetOLSkinData(nullptr);
    }
    // Escape ends it as the button does.
    QTimer::singleShot(0, [&] { QTest::keyClick(&boite, Qt::Key_Escape); });
    EXPECT_EQ(boite.exec(), 2);
    QTimer::singleShot(0, [&] { boite.OkButton->Click(); });
    EXPECT_EQ(boite.exec(), 2);
    TAboutBox::OuvrirLien() = ouvrir;
    // Only web and mail addresses are handed to the system.
    EXPECT_FALSE(ouvrir("file:///etc/passwd"));
    EXPECT_FALSE(ouvrir("javascript:alert(1)"));
}
