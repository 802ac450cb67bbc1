/*
 * Checks an assistant dialog that shows an RTF document in an editor frame, and whose title can be
 * typed in place in design mode. The document's name is resolved through the data folder, so a
 * fixture writes a small file there before the dialog is built. The caption outlives the title
 * box: it is read from the box in design mode and kept when the mode is left.
 */
#include "platform/DataFolder.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Repondeur.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLMessages.h"

#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A document folder holding "assistant.rtf"; the data folder is reset
// when it goes.
struct DossierDocuments {
    DossierDocuments()
    {
        const auto dossier = std::filesystem::path(qztest::binaryDir()) / "donnees-mrfiche-editeur";
        // Existing folders are no error here and the file below is rewritten, so the fixture can
        // run again over its own leftovers.
        std::filesystem::create_directories(dossier / "FichiersRTF");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a dialog reads it.
        std::ofstream(dossier / "FichiersRTF" / "assistant.rtf") << R"({\rtf1\ansi Choisissez une {\b semaine}\par})";
        platform::setDataFolder(dossier.string() + "/");
    }
    ~DossierDocuments() { platform::setDataFolder(""); }
};

} // namespace

TEST(OLMrFicheEditeur, ShowsItsDocumentWithFermerAloneAndTheAssistantBand)
{
    qztest::applicationWidgets();
    // Declared before the dialog, so it is destroyed after it and the data folder stays set for
    // the dialog's whole life.
    DossierDocuments documents;
    TOLMrFicheEditeur d(nullptr, "assistant");
    ASSERT_NE(d.Cadre(), nullptr);
    EXPECT_EQ(d.Cadre()->TypeEditeur, OLAide);
    EXPECT_EQ(d.Cadre()->Mode(), OLMVisualisation);
    EXPECT_EQ(d.FichierRTF(), "assistant");
    EXPECT_EQ(d.Cadre()->FichierRTF(), "assistant");
    // Plain text drops the bold group's markup, and the closing \par leaves no trailing newline.
    EXPECT_EQ(d.Cadre()->Editeur()->toPlainText(), QStringLiteral("Choisissez une semaine"));
    EXPECT_EQ(d.Boutons(), BD(OLBFermer));
    EXPECT_FALSE(d.BoutonFermerTitre());
    EXPECT_FALSE(d.Differable);
    EXPECT_EQ(d.Caption(), "");
    EXPECT_EQ(d.CouleurTitre(), 0x77E4FCu);
    EXPECT_EQ(d.EditionTitre(), nullptr);

    d.SetCaption("Assistant de saisie");
    EXPECT_EQ(d.Caption(), "Assistant de saisie");
    d.show();
    const QImage image = qztest::capturer(d, "mrfiche-editeur");
    EXPECT_EQ(qztest::pixel(image, 10, 12), 0x77E4FCu); // band
    const QRect client = d.PanelClient()->geometry();
    EXPECT_TRUE(client.contains(d.Cadre()->mapTo(&d, QPoint(0, 0))));
    d.hide();
}

TEST(OLMrFicheEditeur, ResultThroughExecIsFermer)
{
    qztest::applicationWidgets();
    TOLMrFicheEditeur d(nullptr);
    int resultat = -1;
    // Must exist before Afficher, which does not return until the dialog closes; the click made in
    // here is what ends it.
    qztest::Repondeur r([&](QWidget* w) {
        EXPECT_EQ(w, &d);
        EXPECT_TRUE(d.Bouton(OLBFermer)->hasFocus() || d.Bouton(OLBFermer)->Default());
        EXPECT_TRUE(TOLCustomMessage::MessageOuvert());
        QTest::mouseClick(d.Bouton(OLBFermer), Qt::LeftButton);
    });
    resultat = d.Afficher();
    EXPECT_EQ(resultat, 1);
    EXPECT_EQ(d.BoutonClique(), OLBFermer);
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
}

TEST(OLMrFicheEditeur, DesignModeEditsTheTitleInPlaceAndLeavingItKeepsTheText)
{
    qztest::applicationWidgets();
    TOLMrFicheEditeur d(nullptr, {}, nullptr, OLMConception);
    EXPECT_EQ(d.Cadre()->Mode(), OLMConception);
    QLineEdit* edition = d.EditionTitre();
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->parentWidget(), d.PanelTitre());
    // The box starts at x 24 and ends 8 pixels short of the band's right edge, since 24 + (width -
    // 32) = width - 8. It reaches the bottom edge, as 2 + (height - 2) = height.
    EXPECT_EQ(edition->geometry(), QRect(24, 2, d.PanelTitre()->width() - 32, d.PanelTitre()->height() - 2));

    // Written in design mode, the caption goes to the box and the band.
    d.SetCaption("Premier");
    EXPECT_EQ(edition->text(), QStringLiteral("Premier"));
    // Typed in the box, it is the caption while in design mode.
    edition->setText(QString::fromUtf8("R\xC3\xA9sum\xC3\xA9"));
    // Qt receives the accent as UTF-8, C3 A9, while the caption holds it as the single byte E9.
    EXPECT_EQ(d.Caption(), "R\xE9sum\xE9");
    // A second design mode keeps the same box.
    d.DefinirMode(OLMConception);
    EXPECT_EQ(d.EditionTitre(), edition);

    d.DefinirMode(OLMVisualisation);
    EXPECT_EQ(d.EditionTitre(), nullptr);
    EXPECT_EQ(d.Cadre()->Mode(), OLMVisualisation);
    EXPECT_EQ(d.Caption(), "R\xE9sum\xE9");
    EXPECT_FALSE(d.PanelTitre()->isHidden());

    // The box follows the band when the dialog is laid out again.
    d.DefinirMode(OLMConception);
    ASSERT_NE(d.EditionTitre(), nullptr);
    // The new box is filled from the caption kept while there was no box.
    EXPECT_EQ(d.EditionTitre()->text(), QString::fromUtf8("R\xC3\xA9sum\xC3\xA9"));
    d.SetClientLargeur(d.ClientLargeur() + 100);
    EXPECT_EQ(d.EditionTitre()->width(), d.PanelTitre()->width() - 32);
}
