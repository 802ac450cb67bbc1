#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/ui/Repondeur.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/ImagesTitre.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Closes a message dialog with one of its buttons.
void cliquer(QWidget* w, TOLBDBouton b)
{
    QTest::mouseClick(static_cast<TOLCustomBoiteDeDialogue*>(w)->Bouton(b), Qt::LeftButton);
}

} // namespace

TEST(OLMessages, ConfirmationResultatsEtSansCroix)
{
    qztest::applicationWidgets();
    struct Cas {
        int action; // a button, or -2 for Escape
        int attendu;
    };
    for (const Cas c : {Cas{OLBYes, 6}, Cas{OLBNo, 7}, Cas{-2, 0}}) {
        TOLConfirmation d(nullptr);
        EXPECT_FALSE(d.BoutonFermerTitre());
        qztest::Repondeur r([&](QWidget* w) {
            EXPECT_TRUE(d.Bouton(OLBYes)->hasFocus() || d.Bouton(OLBYes)->Default());
            if (c.action == -2)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                cliquer(w, static_cast<TOLBDBouton>(c.action));
        });
        EXPECT_EQ(d.Afficher(true), c.attendu);
    }
    TOLInformation info(nullptr);
    EXPECT_TRUE(info.BoutonFermerTitre());
    qztest::Repondeur r([&](QWidget*) { QTest::mouseClick(info.BoutonFermerTitreCtl(), Qt::LeftButton); });
    EXPECT_EQ(info.Afficher(true), 1);
}

// MessageOuvert counts the message dialogs on screen, not the general ones.
TEST(OLMessages, MessageOuvertSeulementPourLesMessages)
{
    qztest::applicationWidgets();
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
    bool pendantMessage = false;
    bool pendantDialogue = true;
    {
        TOLConfirmation d(nullptr);
        qztest::Repondeur r([&](QWidget* w) {
            pendantMessage = TOLCustomMessage::MessageOuvert();
            cliquer(w, OLBNo);
        });
        d.Afficher(true);
    }
    {
        TOLSkinBoiteDeDialogue d(nullptr, BD(OLBOK), "G\xE9n\xE9ral");
        qztest::Repondeur r([&](QWidget* w) {
            pendantDialogue = TOLCustomMessage::MessageOuvert();
            cliquer(w, OLBOK);
        });
        d.Afficher();
    }
    EXPECT_TRUE(pendantMessage);
    EXPECT_FALSE(pendantDialogue);
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
}

// Information asked while a confirmation is open waits; it is shown, with
// the others in their order, when a later information closes.
TEST(OLMessages, InformationsDiffereesPuisMontreesDansLOrdre)
{
    qztest::applicationWidgets();
    TOLInformation a(nullptr), b(nullptr), c(nullptr);
    a.SetCaption("A");
    b.SetCaption("B");
    c.SetCaption("C");
    std::vector<std::string> vus;
    int resultatA = -1;
    int resultatB = -1;
    TOLConfirmation question(nullptr);
    question.SetCaption("Q");
    qztest::Repondeur r([&](QWidget* w) {
        auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
        vus.push_back(d->Caption());
        if (d == &question) {
            resultatA = a.Afficher(true);
            resultatB = b.Afficher(true);
            cliquer(w, OLBYes);
        } else {
            cliquer(w, OLBFermer);
        }
    });
    EXPECT_EQ(question.Afficher(true), 6);
    EXPECT_EQ(resultatA, 0);
    EXPECT_EQ(resultatB, 0);
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 2); // a closing confirmation releases nothing
    EXPECT_EQ(c.Afficher(true), 1);
    EXPECT_EQ(vus, (std::vector<std::string>{"Q", "C", "A", "B"}));
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 0);
    EXPECT_EQ(a.BoutonClique(), OLBFermer);
}

TEST(OLMessages, ImmediatFauxAttendEtRend0)
{
    qztest::applicationWidgets();
    auto info = std::make_unique<TOLInformation>(nullptr);
    EXPECT_EQ(info->Afficher(false), 0);
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 1);
    info.reset(); // a dialog deleted while it waits is skipped
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 0);
    TOLInformation suivant(nullptr);
    qztest::Repondeur r([&](QWidget* w) { cliquer(w, OLBFermer); });
    EXPECT_EQ(suivant.Afficher(true), 1);
    EXPECT_EQ(r.Nombre(), 1);
}

TEST(OLMessages, CapturesDesBandes)
{
    qztest::applicationWidgets();
    TOLInformation info(nullptr);
    info.show();
    const QImage i = qztest::capturer(info, "message-information");
    const TJeuxCouleurs& gris = JeuCouleursGris();
    EXPECT_EQ(qztest::pixel(i, 1, i.height() / 2), gris.Nuance6); // border
    EXPECT_EQ(qztest::pixel(i, 5, i.height() / 2), gris.Nuance1); // background
    EXPECT_EQ(qztest::pixel(i, 10, 12), 0x99CC99u);               // band
    info.hide();

    TOLConfirmation question(nullptr);
    question.show();
    const QImage q = qztest::capturer(question, "message-confirmation");
    EXPECT_EQ(qztest::pixel(q, 10, 12), 0x9999CCu);
    // The client panel is white.
    const QRect client = question.PanelClient()->geometry();
    EXPECT_EQ(qztest::pixel(q, client.center().x(), client.center().y()), 0xFFFFFFu);
    question.hide();

    TOLMrFiche mr(nullptr, "Assistant");
    EXPECT_EQ(mr.CouleurTitre(), 0x77E4FCu);
    EXPECT_TRUE(mr.BoutonFermerTitre());
    EXPECT_EQ(ImageMonsieurFiche().width(), 5 * 18) << "the title bands' strip of five frames";
    // The band pictures are resources of the program's picture module.
    for (const char* nom : {"MessageInformationIcone", "MessageConfirmationIcone", "MonsieurFiche"})
        EXPECT_TRUE(DessinerRessourceImage(TTypeRessourceImage::Png, nom).has_value()) << nom;
}

// The help picture is one picture, whatever was shown before: the title
// bands' help button looks the same in a program that has shown no message
// yet and in one that has (run first in its process, as CTest runs each
// suite, this sees the picture a fresh program starts with).
TEST(ImageAideTitre, LaMemeAvantEtApresUnMessage)
{
    qztest::applicationWidgets();
    DeclarerImagesTitre();
    const std::optional<QImage> avant = DessinerRessourceImage(TTypeRessourceImage::Png, "MonsieurFiche");
    ASSERT_TRUE(avant.has_value());
    {
        TOLInformation message(nullptr);
        message.show();
        QCoreApplication::processEvents();
    }
    const std::optional<QImage> apres = DessinerRessourceImage(TTypeRessourceImage::Png, "MonsieurFiche");
    ASSERT_TRUE(apres.has_value());
    EXPECT_EQ(avant->size(), apres->size());
    EXPECT_TRUE(*avant == *apres);
    EXPECT_TRUE(ImageMonsieurFiche() == *apres);

    // A title band's help button made after the message: the white "?" of
    // the bands' buttons.
    TOLPanelTitre bande;
    bande.resize(200, 22);
    bande.SetCaption("Aide");
    bande.SetBoutonAide(true);
    bande.show();
    QWidget* aide = bande.BoutonAideControle();
    ASSERT_TRUE(aide);
    const QImage image = qztest::capturer(bande, "bande-titre-aide-apres-message");
    int blancs = 0;
    for (int y = aide->y(); y < aide->y() + aide->height(); ++y)
        for (int x = aide->x(); x < aide->x() + aide->width(); ++x)
            blancs += qztest::pixel(image, x, y) == 0xFFFFFFu;
    EXPECT_GT(blancs, 8);
}
