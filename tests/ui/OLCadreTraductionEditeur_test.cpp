#include "tests/support/ApplicationWidgets.h"
#include "ui/OLCadreTraductionEditeur.h"

#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

QString TexteDe(const TOLTraductionEditeur& editeur) { return editeur.Cadre()->Editeur()->toPlainText(); }

} // namespace

TEST(TraductionEditeur, StartsAsAnAssistantDialogWithTheDefaultKinds)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    EXPECT_EQ(editeur.TypeCourant(), OLAide);
    ASSERT_NE(editeur.Dialogue(), nullptr);
    EXPECT_EQ(editeur.Dialogue()->objectName(), "BoiteDialogue");
    EXPECT_EQ(editeur.Cadre()->TypeEditeur, OLAide);
    struct Cas {
        int type;
        bool possible;
        TEnsembleBoutons boutons;
    };
    for (const Cas& c : {Cas{OLAucun, false, 0}, Cas{OLBoite, false, BoutonEditeur(BoutonFermer)},
                         Cas{OLInformation, false, BoutonEditeur(BoutonFermer)},
                         Cas{OLConfirmation, false,
                             static_cast<TEnsembleBoutons>(BoutonEditeur(BoutonAnnuler) | BoutonEditeur(BoutonValider))},
                         Cas{OLAide, true, BoutonEditeur(BoutonFermer)}, Cas{5, false, 0}, Cas{-1, false, 0}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(editeur.Possible(c.type).Possible, c.possible);
        EXPECT_EQ(editeur.Possible(c.type).Boutons, c.boutons);
    }
}

TEST(TraductionEditeur, ChangingTheKindCarriesDocumentPageAndTitleOver)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    editeur.SetTitre("Assistant");
    editeur.SetTexteRiche("<p>Bonjour</p>");
    TTextHeader page;
    page.PageWidth = 1440 * 3;
    page.PageHeight = 1440 * 2;
    editeur.SetHeader(page);
    EXPECT_EQ(editeur.TitreDialogue(), "Assistant");
    EXPECT_EQ(editeur.LargeurEditeur(), 288);
    EXPECT_EQ(editeur.HauteurEditeur(), 192);

    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonValider)});
    const TOLSkinCadreEditeur* avant = editeur.Cadre();
    editeur.SetTypeCourant(OLBoite);
    EXPECT_EQ(editeur.TypeCourant(), OLBoite);
    EXPECT_NE(editeur.Cadre(), avant);
    EXPECT_EQ(TexteDe(editeur), "Bonjour");
    EXPECT_EQ(editeur.TitreDialogue(), "Assistant");
    EXPECT_EQ(editeur.BoutonsDialogue(), BoutonEditeur(BoutonValider));
    EXPECT_EQ(editeur.Cadre()->size(), QSize(288, 192));

    // The buttons of the current kind follow their property.
    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonFermer)});
    EXPECT_EQ(editeur.BoutonsDialogue(), BoutonEditeur(BoutonFermer));

    // Alone: no dialog, the document and the page stay.
    editeur.SetTitre("Autre");
    editeur.SetTypeCourant(OLAucun);
    EXPECT_EQ(editeur.Dialogue(), nullptr);
    EXPECT_EQ(TexteDe(editeur), "Bonjour");
    EXPECT_EQ(editeur.Cadre()->size(), QSize(288, 192));
    EXPECT_EQ(editeur.size(), QSize(288, 192));
    editeur.SetTypeCourant(OLAide);
    EXPECT_EQ(editeur.TitreDialogue(), "Autre");
}

TEST(TraductionEditeur, AKindThatIsNotPossibleIsRefusedAndAnImpossibleCurrentKindMovesOn)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    editeur.SetPossible(OLInformation, {true, 0});
    const TOLSkinCadreEditeur* cadre = editeur.Cadre();
    editeur.SetTypeCourant(OLBoite);
    EXPECT_EQ(editeur.TypeCourant(), OLAide);
    EXPECT_EQ(editeur.Cadre(), cadre);

    // The current kind made impossible: the first possible kind.
    editeur.SetPossible(OLAide, {false, 0});
    EXPECT_EQ(editeur.TypeCourant(), OLInformation);
    EXPECT_EQ(editeur.Cadre()->TypeEditeur, OLInformation);
    // None possible: alone.
    editeur.SetPossible(OLInformation, {false, 0});
    EXPECT_EQ(editeur.TypeCourant(), OLAucun);
    EXPECT_EQ(editeur.Dialogue(), nullptr);
}
