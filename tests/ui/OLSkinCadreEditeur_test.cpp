#include "platform/DataFolder.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"
#include "ui/OLSkinCadreEditeur.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Paragraphes(int n)
{
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i)
        html += "<p>Ligne " + std::to_string(i) + "</p>";
    return html + "</body></html>";
}

} // namespace

TEST(CadreEditeur, DocumentsComeFromTheDocumentFolderAndAMissingOneClearsTheName)
{
    qztest::applicationWidgets();
    const auto dossier = std::filesystem::path(qztest::binaryDir()) / "donnees-cadre-editeur";
    std::filesystem::create_directories(dossier / "FichiersRTF");
    {
        std::ofstream(dossier / "FichiersRTF" / "aide.html") << "<p>Bienvenue dans l'aide \xC3\xA9t\xC3\xA9</p>";
    }
    platform::setDataFolder(dossier.string() + "/");
    TOLSkinCadreEditeur cadre;
    cadre.SetFichierRTF("aide");
    EXPECT_EQ(cadre.FichierRTF(), "aide");
    EXPECT_EQ(cadre.Editeur()->toPlainText(), QString::fromUtf8("Bienvenue dans l'aide \xC3\xA9t\xC3\xA9"));

    cadre.SetFichierRTF("absent");
    EXPECT_EQ(cadre.FichierRTF(), "");
    EXPECT_TRUE(cadre.Editeur()->toPlainText().isEmpty());
    platform::setDataFolder("");
}

TEST(CadreEditeur, ATallDocumentShowsBothBarsAndNarrowsTheEditor)
{
    qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
    cadre.resize(300, 200);
    cadre.show();
    EXPECT_EQ(cadre.Header().PageWidth, 300 * 15);
    EXPECT_EQ(cadre.Header().PageHeight, 200 * 15);

    cadre.SetTexteRTF(Paragraphes(3));
    EXPECT_TRUE(cadre.FScrollBarVert()->isHidden());
    EXPECT_TRUE(cadre.FScrollBarHor()->isHidden());
    EXPECT_EQ(cadre.Editeur()->size(), QSize(300, 200));

    cadre.SetTexteRTF(Paragraphes(60));
    ASSERT_FALSE(cadre.FScrollBarVert()->isHidden());
    EXPECT_FALSE(cadre.FScrollBarHor()->isHidden());
    EXPECT_EQ(cadre.Editeur()->size(), QSize(300 - 18, 200 - 18));
    EXPECT_EQ(cadre.FScrollBarVert()->geometry(), QRect(300 - 18, 0, 19, 200 - 18));
    EXPECT_EQ(cadre.FScrollBarHor()->geometry(), QRect(0, 200 - 18, 300 - 18, 19));
    EXPECT_GT(cadre.HauteurDocumentVue(), 200);

    // The bar moves the text and the text moves the bar.
    cadre.FScrollBarVert()->setValue(40);
    EXPECT_EQ(cadre.Editeur()->verticalScrollBar()->value(), 40);
    cadre.Editeur()->verticalScrollBar()->setValue(10);
    EXPECT_EQ(cadre.FScrollBarVert()->value(), 10);

    // A page given in twips sizes the frame.
    TTextHeader page;
    page.PageWidth = 1440 * 2;
    page.PageHeight = 1440;
    cadre.SetHeader(page);
    EXPECT_EQ(cadre.size(), QSize(192, 96));
}

TEST(CadreEditeur, OnlyWebLinksOpen)
{
    qztest::applicationWidgets();
    std::vector<std::string> ouverts;
    const auto precedent = TOLSkinCadreEditeur::OuvrirLien;
    TOLSkinCadreEditeur::OuvrirLien = [&](const QUrl& url) { ouverts.push_back(url.toString().toStdString()); };
    TOLSkinCadreEditeur cadre;
    struct Cas {
        const char* lien;
        bool ouvert;
    };
    const Cas cas[] = {
        {"http://www.exemple.fr/aide", true},
        {"HTTPS://www.exemple.fr/", true},
        {"mailto:support@exemple.fr", false},
        {"file:///tmp/http:/x", false},
        {"javascript:alert('http:')", false},
        {"ftp://exemple.fr/http:", false},
        {"aide.html#http:", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.lien);
        ouverts.clear();
        cadre.EditeurHyperLinkEvent(QUrl(QString::fromUtf8(c.lien)));
        EXPECT_EQ(ouverts.size(), c.ouvert ? 1u : 0u);
    }
    TOLSkinCadreEditeur::OuvrirLien = precedent;
}

TEST(CadreEditeur, DisplayModeIsReadOnlyAndDesignModeEdits)
{
    qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
    EXPECT_EQ(cadre.Mode(), OLMVisualisation);
    EXPECT_TRUE(cadre.Editeur()->isReadOnly());
    EXPECT_EQ(cadre.Editeur()->focusPolicy(), Qt::NoFocus);
    cadre.SetMode(OLMConception);
    EXPECT_FALSE(cadre.Editeur()->isReadOnly());
    EXPECT_TRUE(cadre.Editeur()->textInteractionFlags() & Qt::TextEditable);
}

TEST(CadreEditeur, MulDivRoundsToTheNearest)
{
    struct Cas {
        int a, b, c, attendu;
    };
    for (const Cas& c : {Cas{200, 1440, 96, 3000}, Cas{7, 1, 2, 4}, Cas{-7, 1, 2, -4}, Cas{10, 1, 3, 3}, Cas{5, 5, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.attendu);
    }
}
