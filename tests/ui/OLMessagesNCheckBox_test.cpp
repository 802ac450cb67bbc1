/*
 * Checks a message frame that stacks a title, a text and added controls, first alone and then
 * inside dialogs. The frame's setters take effect on its layout at once, so sizes and positions
 * are read straight after the calls. The dialog tests work through the INCheckBox interface that
 * the dialog hands out and watch the client size follow the frame. Each test calls
 * applicationWidgets() before building a widget, because Qt widgets need a QApplication.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/dialogues/OLMessagesNCheckBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(OLMessagesNCheckBox, DispositionDesTextes)
{
    qztest::applicationWidgets();
    TFrameNCheckBox f;
    f.SetMessage("Un message.");
    EXPECT_EQ(f.LabelMessage()->y(), 0);
    EXPECT_EQ(f.size(), QSize(418, 118));
    EXPECT_TRUE(f.LabelTitreMessage()->isHidden());

    f.SetTitreMessage("Titre");
    EXPECT_EQ(f.LabelTitreMessage()->y(), 0);
    EXPECT_TRUE(f.LabelTitreMessage()->font().bold());
    EXPECT_FALSE(f.LabelMessage()->font().bold());
    // With a title, the text starts 15 pixels below it and keeps 418 - 30 = 388 pixels of width.
    EXPECT_EQ(f.LabelMessage()->y(), f.LabelTitreMessage()->height() + 15);
    EXPECT_EQ(f.LabelMessage()->width(), 418 - 30);

    std::string long_;
    for (int i = 0; i < 40; ++i)
        long_ += "Une ligne assez longue pour se replier une fois au moins sur la largeur du cadre. ";
    f.SetMessage(long_);
    EXPECT_TRUE(f.ScrollBarVisible());
    EXPECT_EQ(f.ScrollBar()->x(), 400);
    // The visible scroll bar costs the text 21 more pixels: 388 - 21 = 367.
    EXPECT_EQ(f.LabelMessage()->width(), 418 - 30 - 21);
    EXPECT_EQ(f.height(), 418);
    // The height stops at 418, so the bar only covers what overflows: a panel 1000 high would give
    // a maximum of 582.
    EXPECT_EQ(f.ScrollBar()->maximum(), f.PanelMessages()->height() - 418);
    f.ScrollBar()->setValue(50);
    EXPECT_EQ(f.PanelMessages()->y(), -50);

    f.SetMessage("Court.");
    EXPECT_FALSE(f.ScrollBarVisible());
    EXPECT_EQ(f.LabelMessage()->width(), 418 - 30);
}

TEST(OLMessagesNCheckBox, CheckBoxDuBasEtControlesNommes)
{
    qztest::applicationWidgets();
    TFrameNCheckBox f;
    f.SetMessage("Court.");
    f.SetLibelleCheckBoxBas("Ne plus afficher");
    EXPECT_EQ(f.CheckBoxBas()->y(), 118 - f.CheckBoxBas()->height() - 4);

    int clics = 0;
    f.AjouterCheckBox("Premier", 0, "", -1, true, [&](QWidget*) { ++clics; });
    f.AjouterCheckBox("Deuxieme", 1, "deux", 5, false, nullptr);
    f.AjouterBouton("Tete", "tete", 0, nullptr);
    EXPECT_EQ(f.NombreControles(), 3);
    // Positions count from 1. The button was added last but with index 0, so it comes before both
    // check boxes, and a position past the end gives an empty name.
    EXPECT_EQ(f.NomControle(1), "tete");
    EXPECT_EQ(f.NomControle(2), "Premier"); // an empty name is the caption
    EXPECT_EQ(f.NomControle(3), "deux");
    EXPECT_EQ(f.NomControle(4), "");
    ASSERT_NE(f.Controle("PREMIER"), nullptr);
    EXPECT_TRUE(static_cast<QCheckBox*>(f.Controle("premier"))->isChecked());
    EXPECT_EQ(f.Controle("deux")->x(), 8);
    static_cast<QCheckBox*>(f.Controle("premier"))->click();
    // Exactly one call: adding the box already checked must not have run the callback, or the
    // count would be 2.
    EXPECT_EQ(clics, 1);

    f.AjouterRadioButton("R1", 0, "r1", -1, true, nullptr);
    f.AjouterRadioButton("R2", 0, "r2", -1, false, nullptr);
    // Sharing group 3 makes the two radio buttons exclusive, so clicking r2 clears r1.
    f.SetGroupeIndex("r1", 3);
    f.SetGroupeIndex("r2", 3);
    EXPECT_EQ(f.GroupeIndex("r1"), 3);
    EXPECT_EQ(f.GroupeIndex("premier"), 0);
    static_cast<QRadioButton*>(f.Controle("r2"))->click();
    EXPECT_FALSE(static_cast<QRadioButton*>(f.Controle("r1"))->isChecked());

    for (const char* nom : {"tete", "premier", "deux", "r1", "r2"})
        f.RetirerControle(nom);
    // Removing the last control also hides the panel that held them.
    EXPECT_EQ(f.NombreControles(), 0);
    EXPECT_TRUE(f.PanelCheckBox()->isHidden());
}

// The dialog follows its frame; a dialog without the frame ignores the
// interface.
TEST(OLMessagesNCheckBox, DialogueSuitLeCadre)
{
    qztest::applicationWidgets();
    TOLConfirmationNCheckBox d(nullptr);
    INCheckBox* n = d.NCheckBox();
    n->SetTitreMessage("Question");
    n->SetMessage("Faut-il continuer ?");
    EXPECT_EQ(d.ClientLargeur(), 418);
    EXPECT_EQ(d.ClientHauteur(), 118);
    n->SetHauteurMin(200);
    EXPECT_EQ(d.ClientHauteur(), 200);
    EXPECT_EQ(n->Message(), "Faut-il continuer ?");

    TOLSkinBoiteDeDialogue autre(nullptr, BD(OLBOK), "Autre");
    TOLCustomNCheckBox rien(&autre);
    rien.SetMessage("ignor\xE9");
    rien.AjouterCheckBox("c", 0, "c", -1, true, nullptr);
    EXPECT_EQ(rien.Message(), "");
    EXPECT_FALSE(rien.Coche("c"));
    EXPECT_EQ(rien.NombreControles(), 0);
}

TEST(OLMessagesNCheckBox, CaptureAvecCasesACocher)
{
    qztest::applicationWidgets();
    TOLInformationNCheckBox d(nullptr);
    EXPECT_FALSE(d.BoutonFermerTitre());
    INCheckBox* n = d.NCheckBox();
    n->SetTitreMessage("Import termin\xE9");
    // The literals are cut after \xE9 because a hex escape takes every hex digit that follows, and
    // the "e" of "es" would be read as one.
    n->SetMessage("Les donn\xE9" "es ont \xE9t\xE9 import\xE9" "es.");
    n->AjouterCheckBox("Ouvrir le rapport", 0, "rapport", -1, true, nullptr);
    n->SetLibelleCheckBoxBas("Ne plus afficher ce message");
    d.show();
    const QImage image = qztest::capturer(d, "message-cases-a-cocher");
    EXPECT_EQ(qztest::pixel(image, 10, 12), 0x99CC99u);
    const QRect client = d.PanelClient()->geometry();
    EXPECT_EQ(qztest::pixel(image, client.right() - 8, client.center().y()), 0xFFFFFFu);
    EXPECT_TRUE(n->Coche("rapport"));
    d.hide();
}
