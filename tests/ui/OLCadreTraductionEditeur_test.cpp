/*
 * Checks the translation editor, which shows one document either alone or inside a dialog of a
 * chosen kind. Each kind must first be declared possible, with its buttons; asking for it then
 * puts the document in another dialog. The tests follow what has to survive such a change (text
 * with its formats, page size, title) and what belongs to the kind itself (class, band colour,
 * buttons, some titles). They also cover refused kinds, the editing mode and an editor whose
 * dialog is a window of its own.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/ui/Repondeur.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLCadreTraductionEditeur.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"

#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Asks the editor for its frame at every call, because a change of kind can replace the frame and
// a pointer kept from before would no longer be the current one.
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
    // A kind, given as a plain int so that values outside the enumeration can be tried, with what
    // Possible should answer for it.
    struct Cas {
        int type;
        bool possible;
        TEnsembleBoutons boutons;
    };
    // Only the assistant kind is possible at first, though others already have buttons recorded.
    // The values 5 and -1 are no kinds at all and must come back as not possible, with no buttons.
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
    editeur.SetTexteRiche(R"({\rtf1 {\b Bonjour}})");
    TTextHeader page;
    // Page sizes are in twips, 1440 to the inch, and the editor works at 96 pixels per inch: 3
    // inches make 288 pixels and 2 inches make 192.
    page.PageWidth = 1440 * 3;
    page.PageHeight = 1440 * 2;
    editeur.SetHeader(page);
    EXPECT_EQ(editeur.TitreDialogue(), "Assistant");
    EXPECT_EQ(editeur.LargeurEditeur(), 288);
    EXPECT_EQ(editeur.HauteurEditeur(), 192);

    // Has to come before SetTypeCourant, which refuses a kind that is not possible.
    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonValider)});
    // Kept only to compare addresses. It must not be used to reach the frame after the change of
    // kind.
    const TOLSkinCadreEditeur* avant = editeur.Cadre();
    editeur.SetTypeCourant(OLBoite);
    EXPECT_EQ(editeur.TypeCourant(), OLBoite);
    EXPECT_NE(editeur.Cadre(), avant);
    EXPECT_EQ(TexteDe(editeur), "Bonjour");
    // Looks at the first piece of text in the first paragraph. Comparing the plain text alone
    // would not notice that the bold had been lost.
    EXPECT_EQ(editeur.Cadre()->Editeur()->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold)
        << "carried over as RTF with its formats";
    EXPECT_EQ(editeur.TitreDialogue(), "Assistant");
    EXPECT_EQ(editeur.BoutonsDialogue(), BoutonEditeur(BoutonValider));
    EXPECT_EQ(editeur.Cadre()->size(), QSize(288, 192));

    // The buttons of the current kind follow their property.
    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonFermer)});
    EXPECT_EQ(editeur.BoutonsDialogue(), BoutonEditeur(BoutonFermer));

    // Alone: no dialog, the document and the page stay.
    editeur.SetTitre("Autre");
    // OLAucun is accepted although Possible answers false for it, since it means showing the
    // document without a dialog.
    editeur.SetTypeCourant(OLAucun);
    EXPECT_EQ(editeur.Dialogue(), nullptr);
    EXPECT_EQ(TexteDe(editeur), "Bonjour");
    EXPECT_EQ(editeur.Cadre()->size(), QSize(288, 192));
    // With no dialog around it, the editor itself takes the size of the page.
    EXPECT_EQ(editeur.size(), QSize(288, 192));
    editeur.SetTypeCourant(OLAide);
    // The title was given before the dialog went away, so the editor has to keep it through the
    // stage where nothing displays it.
    EXPECT_EQ(editeur.TitreDialogue(), "Autre");
}

TEST(TraductionEditeur, AKindThatIsNotPossibleIsRefusedAndAnImpossibleCurrentKindMovesOn)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    // A kind may be possible with no buttons at all, so an empty set does not mean a refusal.
    editeur.SetPossible(OLInformation, {true, 0});
    const TOLSkinCadreEditeur* cadre = editeur.Cadre();
    editeur.SetTypeCourant(OLBoite);
    EXPECT_EQ(editeur.TypeCourant(), OLAide);
    // The same frame as before shows that a refused request rebuilds nothing.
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

TEST(TraductionEditeur, EachKindShowsTheDocumentInItsOwnDialogWithItsButtons)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    editeur.SetTitre("Titre du dialogue");
    editeur.SetTexteRiche(R"({\rtf1 Le document})");
    const auto oui_non = static_cast<TEnsembleBoutons>(BoutonEditeur(OLBYes) | BoutonEditeur(OLBNo));
    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonValider)});
    editeur.SetPossible(OLInformation, {true, BoutonEditeur(BoutonFermer)});
    editeur.SetPossible(OLConfirmation, {true, oui_non});
    // What each kind should look like from outside. A band colour of 0 means that the colour is
    // not checked for that kind.
    struct Cas {
        TOLTypeEditeur type;
        const char* classe;
        TEnsembleBoutons boutons;
        std::string titre;
        TColor bande;
    };
    // Information and confirmation show their own captions and ignore the title given to the
    // editor, while the other two display it. The same editor goes through all four kinds in turn,
    // so the document is carried over each time.
    for (const Cas& c : {Cas{OLBoite, "TOLSkinBoiteDeDialogue", BoutonEditeur(BoutonValider), "Titre du dialogue", 0},
                         Cas{OLInformation, "TOLInformation", BoutonEditeur(BoutonFermer),
                             TOLCustomInformation::CaptionInformation(), 0x99CC99},
                         Cas{OLConfirmation, "TOLConfirmation", oui_non, TOLcustomConfirmation::CaptionConfirmation(),
                             0x9999CC},
                         Cas{OLAide, "TOLMrFicheEditeur", BoutonEditeur(BoutonFermer), "Titre du dialogue", 0x77E4FC}}) {
        SCOPED_TRACE(c.classe);
        editeur.SetTypeCourant(c.type);
        ASSERT_EQ(editeur.TypeCourant(), c.type);
        auto* dialogue = qobject_cast<TOLCustomBoiteDeDialogue*>(editeur.Dialogue());
        ASSERT_NE(dialogue, nullptr);
        // Compares the exact class name, because the cast above would accept any class derived
        // from the common base.
        EXPECT_STREQ(dialogue->metaObject()->className(), c.classe);
        EXPECT_EQ(dialogue->objectName(), "BoiteDialogue");
        // Placed in the editor, not a window of its own.
        EXPECT_FALSE(dialogue->isWindow());
        EXPECT_EQ(dialogue->parentWidget(), &editeur);
        EXPECT_EQ(dialogue->Contenu(), editeur.Cadre());
        EXPECT_EQ(editeur.Cadre()->TypeEditeur, c.type);
        EXPECT_EQ(TexteDe(editeur), "Le document");
        EXPECT_EQ(dialogue->Boutons(), c.boutons);
        EXPECT_EQ(editeur.BoutonsDialogue(), c.boutons);
        // Goes through every button in both directions: those in the set must exist and the others
        // must not.
        for (int b = OLBYes; b <= OLBInterrompre; ++b)
            EXPECT_EQ(dialogue->Bouton(static_cast<TOLBDBouton>(b)) != nullptr, (c.boutons & BoutonEditeur(b)) != 0) << b;
        EXPECT_EQ(editeur.TitreDialogue(), c.titre);
        if (c.bande != 0) {
            EXPECT_EQ(dialogue->CouleurTitre(), c.bande);
        }
        EXPECT_EQ(editeur.LargeurEditeur(), editeur.Cadre()->width());
        // The editor is exactly as large as the dialog placed in it.
        EXPECT_EQ(editeur.size(), dialogue->size());
    }
}

TEST(TraductionEditeur, TheAssistantKindFollowsTheEditingMode)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    editeur.SetTitre("Aide");
    editeur.ModeEditeur = OLMConception;
    editeur.SetPossible(OLBoite, {true, BoutonEditeur(BoutonFermer)});
    // Leaves the assistant kind and comes back to it, so the dialog examined below was put in
    // place with the mode already set.
    editeur.SetTypeCourant(OLBoite);
    editeur.SetTypeCourant(OLAide);
    auto* aide = qobject_cast<TOLMrFicheEditeur*>(editeur.Dialogue());
    ASSERT_NE(aide, nullptr);
    EXPECT_EQ(editeur.Cadre()->Mode(), OLMConception);
    // The band has a box for the title in this mode, and the steps below depend on it.
    ASSERT_NE(aide->EditionTitre(), nullptr);
    // A title typed in the band's box goes with the document to another kind.
    aide->EditionTitre()->setText(QStringLiteral("Aide revue"));
    // The text in the box counts as the title as soon as it changes, with no further step to
    // confirm it.
    EXPECT_EQ(editeur.TitreDialogue(), "Aide revue");
    editeur.SetTypeCourant(OLBoite);
    EXPECT_EQ(editeur.TitreDialogue(), "Aide revue");
}

TEST(TraductionEditeur, AStandAloneConfirmationRunsModallyAndAnswersItsButton)
{
    qztest::applicationWidgets();
    // With true as second argument the dialog is a top-level window instead of a child placed in
    // the editor, so it can be run modally.
    TOLTraductionEditeur editeur(nullptr, true, nullptr);
    editeur.SetTexteRiche(R"({\rtf1 Continuer ?})");
    editeur.SetPossible(OLConfirmation, {true, static_cast<TEnsembleBoutons>(BoutonEditeur(OLBYes) | BoutonEditeur(OLBNo))});
    editeur.SetTypeCourant(OLConfirmation);
    auto* dialogue = qobject_cast<TOLCustomBoiteDeDialogue*>(editeur.Dialogue());
    ASSERT_NE(dialogue, nullptr);
    EXPECT_TRUE(dialogue->isWindow());
    // Prepared before Afficher, which blocks until the No button is clicked here. The result 7 is
    // the one that belongs to OLBNo.
    qztest::Repondeur r([&](QWidget* w) {
        EXPECT_EQ(w, dialogue);
        EXPECT_EQ(TexteDe(editeur), "Continuer ?");
        QTest::mouseClick(dialogue->Bouton(OLBNo), Qt::LeftButton);
    });
    EXPECT_EQ(dialogue->Afficher(), 7);
    // Also proves that the checks inside the callback were really carried out, and only once.
    EXPECT_EQ(r.Nombre(), 1);
    EXPECT_EQ(dialogue->BoutonClique(), OLBNo);
}

TEST(TraductionEditeur, CaptureOfAnInformationKind)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur;
    editeur.SetTexteRiche(R"({\rtf1 Information})");
    editeur.SetPossible(OLInformation, {true, BoutonEditeur(BoutonFermer)});
    editeur.SetTypeCourant(OLInformation);
    editeur.show();
    const QImage image = qztest::capturer(editeur, "traduction-editeur-information");
    EXPECT_EQ(qztest::pixel(image, 10, 12), 0x99CC99u); // the information band
    // The panel's geometry is relative to its parent inside the dialog, yet it is used directly as
    // a position in the image of the editor. That holds as long as the dialog fills the editor
    // from its top left corner.
    const QRect client = static_cast<TOLCustomBoiteDeDialogue*>(editeur.Dialogue())->PanelClient()->geometry();
    EXPECT_EQ(qztest::pixel(image, client.left() + 2, client.center().y()), 0xFFFFFFu); // white client panel
    editeur.hide();
}
