/*
 * Checks the rich-text frame: loading RTF by name or from a string, giving it back, scroll bars
 * and page size, links, the two modes, and handling pictures with the mouse. Text goes in as RTF
 * and is read back from the QTextDocument inside the editor. Mouse events go to the editor's
 * viewport at points computed from the laid-out text, so the frame is sized and shown before them.
 * The link hook and the data folder are program-wide and must not stay set after a case.
 */
#include "platform/DataFolder.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"
#include "ui/texte/EditionImagesTexte.h"
#include "ui/texte/OLSkinCadreEditeur.h"
#include "ui/texte/RtfDocument.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds a document of n short paragraphs, so that n decides whether it fits the frame. The space
// after \par ends the control word and is not part of the text.
std::string Paragraphes(int n)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < n; ++i)
        rtf += "Ligne " + std::to_string(i) + "\\par ";
    return rtf + "}";
}

} // namespace

TEST(CadreEditeur, DocumentsComeFromTheDocumentFolderAndAMissingOneClearsTheName)
{
    qztest::applicationWidgets();
    const auto dossier = std::filesystem::path(qztest::binaryDir()) / "donnees-cadre-editeur";
    std::filesystem::create_directories(dossier / "FichiersRTF");
    {
        // The streams are temporaries, closed at the end of their statement, so the files are
        // complete before they are resized or read. aide.html is there to show that the name leads
        // to the .rtf file.
        std::ofstream(dossier / "FichiersRTF" / "aide.rtf") << R"({\rtf1\ansi Bienvenue dans l'aide {\b \'e9t\u233?}})";
        std::ofstream(dossier / "FichiersRTF" / "aide.html") << "<p>Pas lu</p>";
        std::ofstream(dossier / "FichiersRTF" / "texte.rtf") << "Bienvenue";
        std::ofstream(dossier / "FichiersRTF" / "enorme.rtf") << "{\\rtf1 ";
        // The file starts like valid RTF and is one byte over the limit, so its size is what gets
        // it refused.
        std::filesystem::resize_file(dossier / "FichiersRTF" / "enorme.rtf", rtf::kTailleMax + 1);
    }
    platform::setDataFolder(dossier.string() + "/");
    TOLSkinCadreEditeur cadre;
    cadre.SetFichierRTF("aide");
    EXPECT_EQ(cadre.FichierRTF(), "aide");
    EXPECT_EQ(cadre.Editeur()->toPlainText(), QString::fromUtf8("Bienvenue dans l'aide \xC3\xA9t\xC3\xA9"));

    EXPECT_EQ(cadre.Editeur()->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Normal);

    // A missing file, one that is not RTF and one over the size limit
    // leave the frame empty and clear the name.
    for (const char* nom : {"absent", "texte", "enorme"}) {
        SCOPED_TRACE(nom);
        // A good document is loaded first each time, so an empty frame afterwards proves that the
        // failed load cleared it.
        cadre.SetFichierRTF("aide");
        ASSERT_EQ(cadre.FichierRTF(), "aide");
        cadre.SetFichierRTF(nom);
        EXPECT_EQ(cadre.FichierRTF(), "");
        EXPECT_TRUE(cadre.Editeur()->toPlainText().isEmpty());
    }
    platform::setDataFolder("");
}

TEST(CadreEditeur, ATallDocumentShowsBothBarsAndNarrowsTheEditor)
{
    qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
    cadre.resize(300, 200);
    cadre.show();
    // A twip is 1/1440 inch; at 96 pixels per inch that makes 15 to the pixel, so 300 by 200 is
    // 4500 by 3000.
    EXPECT_EQ(cadre.Header().PageWidth, 300 * 15);
    EXPECT_EQ(cadre.Header().PageHeight, 200 * 15);

    cadre.SetTexteRTF(Paragraphes(3));
    EXPECT_TRUE(cadre.FScrollBarVert()->isHidden());
    EXPECT_TRUE(cadre.FScrollBarHor()->isHidden());
    EXPECT_EQ(cadre.Editeur()->size(), QSize(300, 200));

    cadre.SetTexteRTF(Paragraphes(60));
    ASSERT_FALSE(cadre.FScrollBarVert()->isHidden());
    EXPECT_FALSE(cadre.FScrollBarHor()->isHidden());
    // The text is too tall, not too wide, but the bars come as a pair and take 18 pixels from the
    // editor each way. They are 19 thick, so their last pixel falls past the frame's edge.
    EXPECT_EQ(cadre.Editeur()->size(), QSize(300 - 18, 200 - 18));
    EXPECT_EQ(cadre.FScrollBarVert()->geometry(), QRect(300 - 18, 0, 19, 200 - 18));
    EXPECT_EQ(cadre.FScrollBarHor()->geometry(), QRect(0, 200 - 18, 300 - 18, 19));
    EXPECT_GT(cadre.HauteurDocumentVue(), 200);

    // The bar moves the text and the text moves the bar.
    cadre.FScrollBarVert()->setValue(40);
    // The two-way link settles by itself, since a Qt scroll bar set to the value it already has
    // sends no valueChanged.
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
    // OuvrirLien is static and the lambda refers to a local vector, so the former function has to
    // be put back before the test returns.
    const auto precedent = TOLSkinCadreEditeur::OuvrirLien;
    TOLSkinCadreEditeur::OuvrirLien = [&](const QUrl& url) { ouverts.push_back(url.toString().toStdString()); };
    TOLSkinCadreEditeur cadre;
    struct Cas {
        const char* lien;
        bool ouvert;
    };
    // The scheme decides, in upper or lower case. Several refused links carry http: in their path,
    // script or fragment, where a plain search of the text would find it.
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
    // 200 pixels at 96 per inch make 3000 twips. Halves round away from zero, 3.5 to 4 and -3.5 to
    // -4, while 3.33 goes to 3; a zero divisor gives -1 instead of dividing.
    for (const Cas& c : {Cas{200, 1440, 96, 3000}, Cas{7, 1, 2, 4}, Cas{-7, 1, 2, -4}, Cas{10, 1, 3, 3}, Cas{5, 5, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.attendu);
    }
}

TEST(CadreEditeur, TheDocumentIsGivenAndTakenAsRtf)
{
    qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
    const std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\qc\f0\fs28 {\b Titre}\par\pard Voir )"
                            R"({\field{\*\fldinst HYPERLINK "http://exemple.org/"}{\fldrslt le site}}.})";
    cadre.SetTexteRTF(rtf);
    // The field shows its result text and not the address; \qc centres the first paragraph and
    // \pard ends that for the second.
    EXPECT_EQ(cadre.Editeur()->toPlainText(), QStringLiteral("Titre\nVoir le site."));
    EXPECT_EQ(cadre.Editeur()->document()->begin().blockFormat().alignment(), Qt::AlignHCenter);
    const std::string ecrit = cadre.TexteRTF();
    EXPECT_EQ(ecrit.rfind("{\\rtf1", 0), 0u) << ecrit;

    // What it gives reads back into the same text and is given the same.
    TOLSkinCadreEditeur autre;
    autre.SetTexteRTF(ecrit);
    // Equality on the second pass means that saving and reloading has settled: what was written
    // once is written again unchanged.
    EXPECT_EQ(autre.Editeur()->toHtml(), cadre.Editeur()->toHtml());
    EXPECT_EQ(autre.TexteRTF(), ecrit);

    // Text that is not RTF leaves the frame empty.
    cadre.SetTexteRTF("<p>Bonjour</p>");
    EXPECT_TRUE(cadre.Editeur()->toPlainText().isEmpty());
}

TEST(CadreEditeur, InDisplayModeOneClickOnALinkFollowsIt)
{
    qztest::applicationWidgets();
    std::vector<std::string> ouverts;
    const auto precedent = TOLSkinCadreEditeur::OuvrirLien;
    TOLSkinCadreEditeur::OuvrirLien = [&](const QUrl& url) { ouverts.push_back(url.toString().toStdString()); };
    TOLSkinCadreEditeur cadre;
    cadre.resize(400, 200);
    cadre.show();
    cadre.SetTexteRTF(R"({\rtf1 Voir {\field{\*\fldinst HYPERLINK "http://exemple.org/aide"})"
                      R"({\fldrslt le site de l'aide}} ici.})");
    ASSERT_TRUE(cadre.Editeur()->isReadOnly());
    QTextCursor dansLien(cadre.Editeur()->document());
    // In "Voir le site de l'aide ici." the link covers positions 5 to 21, so 10 is inside it and
    // 1, used below, is in the first word.
    dansLien.setPosition(10);
    const QPoint point = cadre.Editeur()->cursorRect(dansLien).center();
    // cursorRect is in viewport coordinates, so the click goes to the viewport and not to the
    // editor.
    QTest::mouseClick(cadre.Editeur()->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(ouverts, std::vector<std::string>{"http://exemple.org/aide"});

    ouverts.clear();
    dansLien.setPosition(1);
    QTest::mouseClick(cadre.Editeur()->viewport(), Qt::LeftButton, {}, cadre.Editeur()->cursorRect(dansLien).center());
    EXPECT_TRUE(ouverts.empty()) << "outside the link";
    TOLSkinCadreEditeur::OuvrirLien = precedent;
}

namespace {

// Makes the PNG in memory and returns it in hexadecimal, the form in which RTF text carries
// picture data.
std::string PngHexa(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets.toHex().toStdString();
}

QTextImageFormat ImageA(const TOLSkinCadreEditeur& cadre, int position)
{
    QTextCursor c(cadre.Editeur()->document());
    // charFormat describes the character before the cursor, so the cursor goes one past the
    // picture.
    c.setPosition(position + 1);
    return c.charFormat().toImageFormat();
}

} // namespace

// A picture 40 x 20 at position 2 of "ab<picture>cd".
struct CadreAvecImage : testing::Test {
    void SetUp() override
    {
        cadre.resize(400, 300);
        cadre.show();
        // The stored picture is 4 by 2 pixels, but the goal sizes decide what is shown: 600 / 15 =
        // 40 by 300 / 15 = 20. A failed assertion in SetUp keeps the test body from running.
        cadre.SetTexteRTF("{\\rtf1 ab{\\pict\\pngblip\\picwgoal600\\pichgoal300 " + PngHexa(4, 2) + "}cd\\par suite}");
        ASSERT_EQ(cadre.Editeur()->document()->characterAt(2), QChar::ObjectReplacementCharacter);
    }
    TEditionImagesTexte& Images() { return *cadre.EditionImages(); }
    QWidget* Vue() { return cadre.Editeur()->viewport(); }
    // Declared before the frame because members are built in order and a widget needs the
    // application.
    QApplication& application = qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
};

TEST_F(CadreAvecImage, DisplayModeLeavesPicturesAlone)
{
    const QRectF r = Images().RectangleImage(2);
    ASSERT_EQ(r.size(), QSizeF(40, 20));
    QTest::mouseClick(Vue(), Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(Images().ImageSelectionnee(), -1);
}

TEST_F(CadreAvecImage, DesignModeSelectsResizesKeepingTheRatioMovesAndDeletesPictures)
{
    cadre.SetMode(OLMConception);
    const QRectF r = Images().RectangleImage(2);
    ASSERT_EQ(r.size(), QSizeF(40, 20));
    EXPECT_EQ(Images().ImageEn(r.center()), 2);
    EXPECT_EQ(Images().ImageEn(r.bottomRight() + QPointF(30, 0)), -1);

    // A click selects it.
    QTest::mouseClick(Vue(), Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(Images().ImageSelectionnee(), 2);

    // The corner resizes it, keeping the ratio 2:1.
    const QPoint coin = (r.bottomRight() - QPointF(2, 2)).toPoint();
    // A press 2 pixels inside the corner grabs the handle. The pull is 20 right and 2 down: the
    // width becomes 40 + 20 = 60 and the height follows it to 30, so the 2 has no effect.
    QTest::mousePress(Vue(), Qt::LeftButton, {}, coin);
    QMouseEvent deplacement(QEvent::MouseMove, coin + QPoint(20, 2), Vue()->mapToGlobal(coin + QPoint(20, 2)),
                            Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(Vue(), &deplacement);
    QTest::mouseRelease(Vue(), Qt::LeftButton, {}, coin + QPoint(20, 2));
    EXPECT_DOUBLE_EQ(ImageA(cadre, 2).width(), 60);
    EXPECT_DOUBLE_EQ(ImageA(cadre, 2).height(), 30);
    EXPECT_EQ(Images().ImageSelectionnee(), 2);

    // Dragged after "d", it moves there.
    QTextCursor apresD(cadre.Editeur()->document());
    // With ab, picture, cd, position 5 is just after d. Once the picture leaves position 2, c and
    // d move back by one, so it ends at 4 and not 5.
    apresD.setPosition(5);
    // The rectangle is read again because the resize changed it. A press at the centre moves the
    // picture, where one at the corner resized it.
    const QPoint depart = Images().RectangleImage(2).center().toPoint();
    const QPoint arrivee = cadre.Editeur()->cursorRect(apresD).center();
    QTest::mousePress(Vue(), Qt::LeftButton, {}, depart);
    QMouseEvent glisser(QEvent::MouseMove, arrivee, Vue()->mapToGlobal(arrivee), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(Vue(), &glisser);
    QTest::mouseRelease(Vue(), Qt::LeftButton, {}, arrivee);
    const QString texte = cadre.Editeur()->toPlainText();
    EXPECT_EQ(texte, QStringLiteral("abcd") + QChar::ObjectReplacementCharacter + QStringLiteral("\nsuite"));
    EXPECT_EQ(Images().ImageSelectionnee(), 4);
    EXPECT_DOUBLE_EQ(ImageA(cadre, 4).width(), 60) << "moved with its size";

    // Selected, Delete removes it; the RTF no longer holds it.
    QTest::keyClick(cadre.Editeur(), Qt::Key_Delete);
    EXPECT_EQ(cadre.Editeur()->toPlainText(), QStringLiteral("abcd\nsuite"));
    EXPECT_EQ(cadre.TexteRTF().find("\\pict"), std::string::npos);
}

// A selected picture shows its resize handle on its bottom-right corner, in
// design mode only: black (edged in white) over the green picture.
TEST_F(CadreAvecImage, TheSelectedPictureShowsItsResizeHandle)
{
    const QRectF r = Images().RectangleImage(2);
    ASSERT_EQ(r.size(), QSizeF(40, 20));
    const QPoint dedans = (r.bottomRight() - QPointF(2, 2)).toPoint();
    const QPoint dehors = (r.bottomRight() + QPointF(1, 1)).toPoint();
    const QPoint milieu = r.center().toPoint();
    // Grabs the view anew at each call, so the colour reflects the mode and selection of that
    // moment.
    const auto couleur = [&](const QPoint& p) { return Vue()->grab().toImage().pixelColor(p); };
    EXPECT_EQ(couleur(dedans), QColor(Qt::green)) << "the picture's own colour at its corner";

    cadre.SetMode(OLMConception);
    EXPECT_EQ(couleur(dedans), QColor(Qt::green)) << "not selected: no handle";
    QTest::mouseClick(Vue(), Qt::LeftButton, {}, milieu);
    ASSERT_EQ(Images().ImageSelectionnee(), 2);
    const QRectF poignee = Images().PoigneeDessinee(2);
    EXPECT_TRUE(poignee.contains(r.bottomRight())) << "centred on the corner";
    const QImage image = Vue()->grab().toImage();
    EXPECT_EQ(image.pixelColor(dedans), QColor(Qt::black)) << "the handle, inside the picture";
    EXPECT_EQ(image.pixelColor(dehors), QColor(Qt::black)) << "the handle, outside the picture";
    EXPECT_NE(image.pixelColor(milieu), QColor(Qt::black)) << "the picture itself is not covered";

    // Back to display mode, the handle goes.
    cadre.SetMode(OLMVisualisation);
    EXPECT_NE(couleur(dedans), QColor(Qt::black));
}

TEST(CadreEditeur, APictureInATableCellIsFoundUnderTheMouse)
{
    qztest::applicationWidgets();
    TOLSkinCadreEditeur cadre;
    cadre.resize(400, 300);
    cadre.show();
    cadre.SetMode(OLMConception);
    cadre.SetTexteRTF("{\\rtf1 avant\\par\\trowd\\cellx1500\\cellx4500\\intbl a\\cell "
                      "b{\\pict\\pngblip\\picwgoal450\\pichgoal300 " +
                      PngHexa(3, 2) + "}\\cell\\row\\pard apr\\'e8s}");
    const QString texte = cadre.Editeur()->toPlainText();
    // The plain text has one character for each document position, cell boundaries included, so
    // the index found here serves as a document position.
    const int position = static_cast<int>(texte.indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GT(position, 0);
    TEditionImagesTexte& images = *cadre.EditionImages();
    const QRectF r = images.RectangleImage(position);
    // 450 by 300 twips are 30 by 20 pixels, and the first cell ends at 1500 twips, which gives the
    // 100 pixels below.
    ASSERT_EQ(r.size(), QSizeF(30, 20));
    // In the second column, which starts 100 pixels in.
    EXPECT_GT(r.left(), 100);
    EXPECT_EQ(images.ImageEn(r.center()), position);
    QTest::mouseClick(cadre.Editeur()->viewport(), Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(images.ImageSelectionnee(), position);
}
