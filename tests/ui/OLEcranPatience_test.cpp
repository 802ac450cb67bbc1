/*
 * Checks the waiting forms: their size for each set of options, the order of the trace text, and
 * how the wait at the end of the work is ended. TerminerTraitement blocks until the user acts, so
 * the tests queue a click or a key before calling it. The factory test runs through a table of
 * options and checks the form it gets without showing it.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/ui/Repondeur.h"
#include "ui/dialogues/OLEcranPatience.h"
#include "ui/dialogues/Patienc2.h"
#include "ui/dialogues/Patience.h"
#include "ui/base/OLConstantes.h"
#include "ui/style/OLbsSkinData.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(OLEcranPatience, TraceEtTaille)
{
    qztest::applicationWidgets();
    TFichePatience complete(nullptr, "Chargement...", true, true, true, false);
    EXPECT_EQ(complete.height(), 440);
    EXPECT_GE(complete.width(), 590);
    complete.AjouterTrace("A");
    complete.AjouterTrace("B");
    EXPECT_EQ(complete.Trace(), "AB");
    // The flag affects later additions only: C goes in front of the existing AB, which keeps its
    // order.
    complete.AjouterEnTete = true;
    complete.AjouterTrace("C");
    EXPECT_EQ(complete.Trace(), "CAB");

    TFichePatience nue(nullptr, "Court", false, false, false, false);
    EXPECT_EQ(nue.height(), 51);
    EXPECT_EQ(nue.width(), 250);
    EXPECT_TRUE(nue.TraitementTermine());
}

// The wait at the end of the work ends on the click, and on closing.
TEST(OLEcranPatience, AttenteFinieParClicOuFermeture)
{
    qztest::applicationWidgets();
    {
        TFichePatience f(nullptr, "Travail", false, true, true, false);
        f.show();
        // Queued first because TerminerTraitement returns only after the user has acted; the timer
        // fires inside its wait. With f as context, the call is dropped if the form is gone.
        QTimer::singleShot(0, &f, [&] { QTest::mouseClick(f.BtnInterrompre(), Qt::LeftButton); });
        f.TerminerTraitement();
        EXPECT_TRUE(f.Interrompu());
        EXPECT_EQ(f.BtnInterrompre()->text(), QStringLiteral("&Fermer"));
        EXPECT_EQ(f.Trace(), "Fin de traitement\n");
    }
    {
        TFichePatience f(nullptr, "Travail", false, true, true, false);
        f.show();
        QTimer::singleShot(0, &f, [&] { QTest::keyClick(&f, Qt::Key_Escape); });
        f.TerminerTraitement();
        // Both ways end the wait, but only the click on the button counts as an interruption.
        EXPECT_FALSE(f.Interrompu());
        EXPECT_FALSE(f.isVisible());
    }
}

TEST(OLEcranPatience, FormesSimples)
{
    qztest::applicationWidgets();
    TPatienter court(nullptr, "Patience");
    EXPECT_EQ(court.size(), QSize(172, 203));
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the e of the next letters would be read as part of it.
    const std::string long_ = "Chargement des donn\xE9" "es du planning en cours";
    TPatienter large(nullptr, long_);
    EXPECT_EQ(large.width(), large.Texte()->fontMetrics().horizontalAdvance(large.Texte()->text()) + 16);

    TPatience2 une(nullptr, "Connexion");
    // The text is centred in a height of 49 with integer division: a label 16 high would start at
    // 16. The next check rules out a label too tall to fit.
    EXPECT_EQ(une.Texte()->y(), (49 - une.Texte()->height()) / 2);
    EXPECT_GT(une.Texte()->y(), 0);
}

// The factory sets the form up as asked, without showing it.
TEST(OLEcranPatience, CreerFichePatienceMetLaFicheEnPlace)
{
    qztest::applicationWidgets();
    // Declared outside the loop so that it outlives the forms, which keep a pointer to it.
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
    const struct {
        const char* quoi;
        bool enTete, trace, interruptible, jauge;
        int hauteur;
        bool boutonVisible;
    } cas[] = {
        {"everything", true, true, true, true, 440, true},
        {"the trace alone", false, true, false, false, 351, true},
        {"interruptible alone", false, false, true, false, 96, true},
        {"the gauge alone", false, false, false, true, 95, false},
        {"nothing", false, false, false, false, 51, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::unique_ptr<TFichePatience> f =
            CreerFichePatience(&skin, "Titre", "Chargement", c.enTete, c.trace, c.interruptible, c.jauge);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Titre"));
        EXPECT_EQ(f->PanelTexte()->text(), QStringLiteral("Chargement"));
        EXPECT_EQ(f->OLSkinData(), &skin);
        EXPECT_EQ(f->AjouterEnTete, c.enTete);
        EXPECT_EQ(f->height(), c.hauteur);
        // The form is not shown, so isVisible would be false for every child. isVisibleTo tells
        // whether the child would appear along with the form.
        EXPECT_EQ(f->ProgressBar()->isVisibleTo(f.get()), c.jauge);
        EXPECT_EQ(f->BtnInterrompre()->isVisibleTo(f.get()), c.boutonVisible);
        // With the trace alone the button is visible but disabled, and the work counts as finished
        // from the start.
        EXPECT_EQ(f->BtnInterrompre()->isEnabled(), c.interruptible);
        EXPECT_EQ(f->TraitementTermine(), !c.interruptible);
        EXPECT_EQ(f->BtnInterrompre()->text(),
                  c.interruptible ? QStringLiteral("  &Interrompre") : QStringLiteral("&Fermer"));
        // Painted in its skin's colours.
        const QImage image = f->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, 6).rgb() & 0xFFFFFF,
                  VersQColor(JeuCouleursAzur().Nuance1).rgb() & 0xFFFFFF);
    }
}
