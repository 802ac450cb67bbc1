/*
 * Checks form descriptions end to end, from the resource text to the editor that displays it. The
 * first test runs each resource named by the program through the description parser and then the
 * RTF reader. The next two feed the parser hand-written text, well formed and malformed, so that a
 * failure there points at the grammar and not at a resource. The last loads a resource into the
 * editor and follows a name with no resource through the three ways of asking for it: an
 * exception, an empty title, and a 0 with a log line.
 */
#include "runtime/Journal.h"
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/RessourcesFormes.h"
#include "ui/dialogues/OLCadreTraductionEditeur.h"
#include "ui/texte/RtfDocument.h"

#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QTextDocument>

#include <string>
#include <vector>

// Every form resource the program ships reads: a document dialog with a
// title, whose document reads with the RTF reader and holds text; its title
// is what the help buttons show as hint.
TEST(RessourcesFormes, EveryResourceIsADocumentDialogWhoseRtfReads)
{
    // An empty list would let the loop below pass without checking anything, hence the assertion
    // on it first.
    const std::vector<std::string> noms = NomsRessourcesFormes();
    ASSERT_FALSE(noms.empty());
    for (const std::string& nom : noms) {
        SCOPED_TRACE(nom);
        const auto texte = RessourceForme(nom);
        ASSERT_TRUE(texte);
        // Declared outside the assertion because ASSERT_NO_THROW runs its statement in a block of
        // its own; the description has to outlive it.
        TDescriptionForme d;
        ASSERT_NO_THROW(d = LireDescriptionForme(*texte));
        EXPECT_EQ(d.Nom, nom);
        EXPECT_EQ(d.Classe, "TOLTraductionEditeur");
        const TProprieteForme* titre = d.Propriete("Titre");
        ASSERT_TRUE(titre);
        EXPECT_FALSE(titre->Texte.empty());
        EXPECT_EQ(TitreRessourceForme(nom), titre->Texte);
        const TProprieteForme* rtf = d.Propriete("TexteRiche");
        ASSERT_TRUE(rtf);
        QTextDocument document;
        const rtf::ResultatLecture lecture = rtf::LireRtf(rtf->Texte, document);
        EXPECT_TRUE(lecture.Lu()) << lecture.Erreur;
        EXPECT_GT(document.toPlainText().trimmed().size(), 100);
    }
}

TEST(RessourcesFormes, TheReaderTakesTheTextFormOfADescription)
{
    // A doubled quote stands for one quote, #233 for the byte E9, and pieces that touch are
    // joined. So 'L''aide de l'#233'cran' gives "L'aide de l", E9, "cran". A + carries a value on
    // to the next line, where #10 puts a line feed into the text.
    const TDescriptionForme d = LireDescriptionForme("object Page: TOLTraductionEditeur\r\n"
                                                     "  Titre = 'L''aide de l'#233'cran'\r\n"
                                                     "  LargeurEditeur = -12\r\n"
                                                     "  TypeCourant = OLAide\r\n"
                                                     "  TexteRiche =\r\n"
                                                     "    '{\\rtf1 a' +\r\n"
                                                     "    #10'b}'\r\n"
                                                     "end\r\n");
    EXPECT_EQ(d.Nom, "Page");
    ASSERT_EQ(d.Proprietes.size(), 4u);
    // The literal is cut after \xE9 because the c of "cran" is a hexadecimal digit and would be
    // taken into the escape.
    EXPECT_EQ(d.Proprietes[0].Texte, "L'aide de l\xE9" "cran");
    EXPECT_EQ(d.Proprietes[1].Genre, TProprieteForme::TGenre::Entier);
    EXPECT_EQ(d.Proprietes[1].Entier, -12);
    EXPECT_EQ(d.Proprietes[2].Genre, TProprieteForme::TGenre::Identifiant);
    EXPECT_EQ(d.Proprietes[2].Texte, "OLAide");
    // The property was written TexteRiche: the lookup by name ignores case.
    EXPECT_EQ(d.Propriete("texteriche")->Texte, "{\\rtf1 a\nb}");
}

TEST(RessourcesFormes, AnyOtherShapeIsRefusedWithItsLine)
{
    struct Cas {
        const char* texte;
        const char* ligne;
    };
    const Cas cas[] = {
        {"", "ligne 1"},
        {"objet P: T\nend\n", "ligne 1"},
        {"object P\nend\n", "ligne 1"},
        {"object P: T\n  Titre = 'ouvert\nend\n", "ligne 2"},
        {"object P: T\n  Titre = 'a' +\n", "ligne 2"},
        {"object P: T\n  Titre = #300\nend\n", "ligne 2"},
        {"object P: T\n  Titre 'a'\nend\n", "ligne 2"},
        {"object P: T\n  Titre = 'a' 'b'\nend\n", "ligne 2"},
        {"object P: T\n  Titre = [OLBFermer]\nend\n", "ligne 2"},
        {"object P: T\n  Largeur = 12345678901\nend\n", "ligne 2"},
        {"object P: T\n  Titre = 'a'\n", "ligne 2"},
        {"object P: T\nend\nobject Q: T\n", "ligne 3"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        try {
            LireDescriptionForme(c.texte);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const EDescriptionForme& e) {
            EXPECT_NE(std::string(e.what()).find(c.ligne), std::string::npos) << e.what();
        }
    }
}

TEST(RessourcesFormes, AResourceLoadsIntoTheEditorAndAMissingOneIsRefused)
{
    qztest::applicationWidgets();
    TOLTraductionEditeur editeur(nullptr, true, nullptr);
    editeur.ChargerRessource("MFicheAffectationUtilisateurs");
    EXPECT_EQ(editeur.Titre(), "Affectation des utilisateurs");
    EXPECT_EQ(editeur.TitreDialogue(), "Affectation des utilisateurs");
    EXPECT_EQ(editeur.TypeCourant(), OLAide);
    ASSERT_TRUE(editeur.Cadre());
    EXPECT_EQ(editeur.Cadre()->Mode(), OLMVisualisation);
    EXPECT_TRUE(editeur.Cadre()->Editeur()->toPlainText().startsWith("Affectation des utilisateurs"));
    // The sizes are compared with the description read directly, so the page can be resized
    // without touching this test.
    const TDescriptionForme d = LireDescriptionForme(*RessourceForme("MFicheAffectationUtilisateurs"));
    EXPECT_EQ(editeur.LargeurEditeur(), d.Propriete("LargeurEditeur")->Entier);
    EXPECT_EQ(editeur.HauteurEditeur(), d.Propriete("HauteurEditeur")->Entier);

    EXPECT_THROW(editeur.ChargerRessource("MFicheInconnue"), EDescriptionForme);
    EXPECT_EQ(TitreRessourceForme("MFicheInconnue"), "");

    // Shown from a help button, a missing page answers 0 and says why in the
    // log; nothing is shown.
    std::vector<std::string> journal;
    // The sink holds a reference to the local journal, so it is replaced before the test returns;
    // otherwise a later message would write into a destroyed vector.
    DefinirSortieJournal([&](NiveauJournal, const std::string& s) { journal.push_back(s); });
    EXPECT_EQ(EditerTraductionFiche("MFicheInconnue", nullptr), 0);
    DefinirSortieJournal({});
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("MFicheInconnue"), std::string::npos);
}
