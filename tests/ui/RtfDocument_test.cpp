/*
 * Tests the RTF codec in both directions on QTextDocument. The reading tests give short RTF texts
 * to the reader and look at the resulting blocks, formats, tables and pictures, or at the status
 * and message of a refusal. The round-trip tests write a document, read it again and compare text
 * descriptions of the two, which covers whatever the description holds without listing it. The
 * last tests bound the size of the written form, since what has been read must still fit the
 * reader's limit once written. QTextDocument needs Qt's font system, so each test sets up the
 * application before it creates a document.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/DescriptionDocument.h"
#include "tests/support/TestSupport.h"
#include "ui/texte/RtfDocument.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Two documents are compared through this text, so a failed comparison prints both and shows where
// they part.
std::string Decrire(const QTextDocument& d) { return qztest::DecrireDocument(d); }

std::string Lire(const std::string& rtf, QTextDocument& d)
{
    // An empty string means success, so that a comparison with "" prints the reader's message when
    // it fails.
    const rtf::ResultatLecture r = rtf::LireRtf(rtf, d);
    return r.Lu() ? std::string() : r.Erreur;
}

// The text of the blocks, one line each.
std::string TexteBlocs(const QTextDocument& d)
{
    std::string s;
    // Block texts are joined by hand because toPlainText() turns the line separator U+2028 into a
    // newline and a no-break space into a space. Here \line stays distinct from \par, and \~ from
    // a blank. Cells of a table are blocks too and come out in document order.
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        if (b != d.begin())
            s += '\n';
        s += b.text().toStdString();
    }
    return s;
}

// A 3 x 2 red PNG and a 1 x 1 JPEG, made by Qt.
QByteArray ImageEncodee(int largeur, int hauteur, const char* format)
{
    // Encoding at run time gives the tests the exact bytes to expect back. The buffer writes
    // straight into octets, which is declared first and therefore outlives it.
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, format);
    return octets;
}

std::string Hexa(const QByteArray& octets) { return octets.toHex().toStdString(); }

QTextCharFormat FormatA(const QTextDocument& d, int bloc, int position = 0)
{
    // charFormat() describes the character before the cursor, so the cursor goes one past the one
    // asked for: position 0 of a block is read from offset 1. Positions count UTF-16 units, and an
    // image counts as one.
    QTextCursor c(d.findBlockByNumber(bloc));
    c.setPosition(c.block().position() + position + 1);
    return c.charFormat();
}

} // namespace

TEST(RtfLecture, TextEscapesAndSkippedPartsGiveTheTextAReaderShows)
{
    qztest::applicationWidgets();
    struct Cas {
        const char* nom;
        std::string rtf;
        std::string texte;
    };
    const std::vector<Cas> cas = {
        {"code page escapes", R"({\rtf1\ansi caf\'e9 \'80 \'93x\'94})", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"unicode with one fallback", R"({\rtf1 a\u8364?b})", "a\xE2\x82\xAC" "b"},
        {"\\uc2 skips two, \\'xx counting as one", R"({\rtf1\uc2 a\u8212\'97\'97b})", "a\xE2\x80\x94" "b"},
        {"\\uc0 skips nothing", R"({\rtf1\uc0 a\u8211 b})", "a\xE2\x80\x93" "b"},
        {"negative code unit", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
        {"a group end stops the skipping", R"({\rtf1\uc3 {a\u8364}bc})", "a\xE2\x82\xAC" "bc"},
        {"unknown words and \\* destinations", R"({\rtf1\foo12 a{\*\bar secret}b\zzz c})", "abc"},
        {"skipped destinations", R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F}x})", "x"},
        {"font and colour tables", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}x})", "x"},
        {"control symbols", R"({\rtf1 \{\}\\ a\~b\tab c\line d})", "{}\\ a\xC2\xA0" "b\tc\xE2\x80\xA8" "d"},
        {"line ends are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"escaped line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        {"paragraphs", R"({\rtf1 a\par b\par c})", "a\nb\nc"},
        {"the mark after the last paragraph", R"({\rtf1 a\par b\par})", "a\nb"},
        {"\\bin data is skipped in a skipped group", "{\\rtf1{\\*\\x\\bin3 }}}}x}", "x"},
        {"other fields show their result", R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 3}}})", "3"},
        {"alternative picture dropped", R"({\rtf1 a{\nonshppict{\pict\wmetafile8 0102}}b})", "ab"},
        {"named characters", R"({\rtf1\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
         "\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2"},
        {"characters that would split the document", R"({\rtf1\uc0 a\u10 b\u8233 c\u65532 d\u64976 e})", "abcde"},
        {"unterminated", R"({\rtf1 a\par {\b b)", "a\nb"},
        {"text after the document is ignored", R"({\rtf1 a}b)", "a"},
        {"empty", "", ""},
    };
    for (const Cas& c : cas) {
        QTextDocument d;
        EXPECT_EQ(Lire(c.rtf, d), "") << c.nom;
        EXPECT_EQ(TexteBlocs(d), c.texte) << c.nom;
    }
}

TEST(RtfLecture, CharacterAndParagraphFormats)
{
    qztest::applicationWidgets();
    QTextDocument d;
    // The first block reads "abcd", one letter for each state of the formats, and the letters are
    // looked up by index below. The colour table begins with an empty entry, the automatic colour,
    // so \cf1 is the red and \highlight2 the green.
    ASSERT_EQ(Lire(R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss{\*\panose 0}Arial;}})"
                   R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
                   "\n\\pard\\qc\\li720\\ri360\\fi-360 a{\\f0\\fs30\\b\\i\\ul\\cf1\\highlight2 b}{\\b c\\plain d}\\par"
                   "\\qr e\\par\\pard f}",
                   d),
              "");
    ASSERT_EQ(d.blockCount(), 3);
    const QTextBlockFormat premier = d.begin().blockFormat();
    EXPECT_EQ(premier.alignment(), Qt::AlignHCenter);
    // Twips become pixels at 15 to one (1440 to the inch, 96 pixels to the inch): 720 gives 48,
    // 360 gives 24 and -360 gives -24.
    EXPECT_DOUBLE_EQ(premier.leftMargin(), 48);
    EXPECT_DOUBLE_EQ(premier.rightMargin(), 24);
    EXPECT_DOUBLE_EQ(premier.textIndent(), -24);
    EXPECT_EQ(d.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight);
    EXPECT_DOUBLE_EQ(d.findBlockByNumber(1).blockFormat().leftMargin(), 48) << "kept until \\pard";
    EXPECT_EQ(d.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(d.findBlockByNumber(2).blockFormat().leftMargin(), 0);

    const QTextCharFormat a = FormatA(d, 0, 0);
    EXPECT_EQ(a.fontFamilies().toStringList(), QStringList{"Arial"}) << "\\deff";
    // Without \fs the size is 24 half-points, or 12 points; \fs30 on the next letter gives 15.
    EXPECT_DOUBLE_EQ(a.fontPointSize(), 12);
    EXPECT_FALSE(a.fontWeight() >= QFont::DemiBold);
    // Text without \cf must carry no colour at all, not an explicit black.
    EXPECT_FALSE(a.hasProperty(QTextFormat::ForegroundBrush));

    const QTextCharFormat b = FormatA(d, 0, 1);
    EXPECT_EQ(b.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_DOUBLE_EQ(b.fontPointSize(), 15);
    EXPECT_EQ(b.fontWeight(), QFont::Bold);
    EXPECT_TRUE(b.fontItalic());
    EXPECT_TRUE(b.fontUnderline());
    EXPECT_EQ(b.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(b.background().color(), QColor(0, 128, 0));

    EXPECT_EQ(FormatA(d, 0, 2).fontWeight(), QFont::Bold) << "c, the group's own bold";
    const QTextCharFormat dd = FormatA(d, 0, 3);
    EXPECT_EQ(dd.fontWeight(), QFont::Normal) << "\\plain";
    EXPECT_EQ(dd.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_DOUBLE_EQ(FormatA(d, 1, 0).fontPointSize(), 12) << "the group of b closed";
}

TEST(RtfLecture, HyperlinkFieldsBecomeUnderlinedAnchors)
{
    qztest::applicationWidgets();
    struct Cas {
        const char* instruction;
        const char* cible;
    };
    // The backslash of a switch is itself escaped inside the instruction, hence \\l and \\o. \l
    // names a place in the target and is appended after a #, so "page.html" with "bas" gives
    // page.html#bas and "haut" alone gives #haut. The tooltip of \o is dropped. The address may
    // also lack quotes or sit in a nested group.
    const std::vector<Cas> cas = {
        {R"(HYPERLINK "http://exemple.org/a b")", "http://exemple.org/a b"},
        {R"(HYPERLINK http://exemple.org/x )", "http://exemple.org/x"},
        {R"( hyperlink "mailto:qui@exemple.org" \\o "infobulle")", "mailto:qui@exemple.org"},
        {R"(HYPERLINK \\l "haut")", "#haut"},
        {R"(HYPERLINK "page.html" \\l "bas")", "page.html#bas"},
        {R"({HYPERLINK "http://exemple.org/" })", "http://exemple.org/"},
    };
    for (const Cas& c : cas) {
        QTextDocument d;
        ASSERT_EQ(Lire(std::string(R"({\rtf1 a{\field{\*\fldinst )") + c.instruction + R"(}{\fldrslt lien}} b})", d),
                  "");
        EXPECT_EQ(d.toPlainText(), QStringLiteral("alien b")) << c.instruction;
        // In "alien b" the link covers positions 1 to 4. Position 2 is inside it, while 0 and 6
        // are plain text on either side, which shows that the anchor neither starts early nor
        // leaks out of its group.
        const QTextCharFormat avant = FormatA(d, 0, 0);
        const QTextCharFormat lien = FormatA(d, 0, 2);
        const QTextCharFormat apres = FormatA(d, 0, 6);
        EXPECT_FALSE(avant.isAnchor()) << c.instruction;
        EXPECT_TRUE(lien.isAnchor()) << c.instruction;
        EXPECT_EQ(lien.anchorHref().toStdString(), c.cible) << c.instruction;
        EXPECT_TRUE(lien.fontUnderline()) << c.instruction;
        EXPECT_FALSE(apres.isAnchor()) << c.instruction;
    }
}

TEST(RtfLecture, TablesOfText)
{
    qztest::applicationWidgets();
    QTextDocument d;
    // The second row defines one cell where the first has two. Both must land in the same table,
    // with the missing cell present and empty.
    ASSERT_EQ(Lire(R"({\rtf1 avant\par)"
                   R"(\trowd\trgaph108\cellx1500\cellx4500 \pard\intbl A1\cell B1\par B1 suite\cell\row)"
                   R"(\trowd\cellx1500 \pard\intbl {\b A2}\cell\row)"
                   R"(\pard apr\'e8s})",
                   d),
              "");
    QTextCursor c(d.findBlockByNumber(1));
    QTextTable* t = c.currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    // \cellx gives the right edge of a cell, not its width: 1500 twips are 100 pixels, and 4500 -
    // 1500 = 3000 are 200.
    const QList<QTextLength> largeurs = t->format().columnWidthConstraints();
    ASSERT_EQ(largeurs.size(), 2);
    EXPECT_DOUBLE_EQ(largeurs[0].rawValue(), 100);
    EXPECT_DOUBLE_EQ(largeurs[1].rawValue(), 200);
    // Selecting from the first to the last position of a cell takes all its paragraphs, which the
    // plain text joins with newlines.
    const auto texteCellule = [&](int r, int col) {
        const QTextTableCell cell = t->cellAt(r, col);
        QTextCursor s = cell.firstCursorPosition();
        s.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return s.selection().toPlainText().toStdString();
    };
    EXPECT_EQ(texteCellule(0, 0), "A1");
    EXPECT_EQ(texteCellule(0, 1), "B1\nB1 suite");
    EXPECT_EQ(texteCellule(1, 0), "A2");
    EXPECT_EQ(texteCellule(1, 1), "") << "a row with fewer cells";
    EXPECT_EQ(t->cellAt(1, 0).firstCursorPosition().block().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(d.begin().text(), QStringLiteral("avant"));
    EXPECT_EQ(d.lastBlock().text(), QString::fromUtf8("apr\xC3\xA8s"));
    EXPECT_EQ(QTextCursor(d.lastBlock()).currentTable(), nullptr);
}

TEST(RtfLecture, PngAndJpegPicturesKeepTheirBytesAndSize)
{
    qztest::applicationWidgets();
    const QByteArray png = ImageEncodee(3, 2, "PNG");
    const QByteArray jpeg = ImageEncodee(1, 1, "JPEG");
    // Stops here if Qt has no JPEG encoder at hand, since the picture cases would then fail for a
    // reason hard to recognise.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    struct Cas {
        const char* nom;
        std::string image;
        QByteArray octets; // empty: no picture
        double largeur;    // 0: not set
        double hauteur;
    };
    // A goal size is in twips, so 600 by 300 gives 40 by 20 pixels. Without a goal, the scales
    // apply to the picture's own size: 3 by 2 at 200 % and 50 % gives 6 by 1. With neither, no
    // size is set on the image. The line feed put into the hexadecimal digits must be passed over,
    // and the data must match the type announced, or the picture is dropped.
    const std::vector<Cas> cas = {
        {"png, hexadecimal, sized", R"(\pngblip\picw3\pich2\picwgoal600\pichgoal300 )" + Hexa(png), png, 40, 20},
        {"png scaled", "\\pngblip\\picscalex200\\picscaley50\n" + Hexa(png).insert(10, "\n"), png, 6, 1},
        {"jpeg", R"(\jpegblip\picwgoal150 )" + Hexa(jpeg), jpeg, 10, 0},
        {"binary data", "\\pngblip\\bin" + std::to_string(png.size()) + " " + png.toStdString(), png, 0, 0},
        {"metafile dropped", R"(\wmetafile8 0102)", {}, 0, 0},
        {"bytes that are not what the blip says", R"(\jpegblip )" + Hexa(png), {}, 0, 0},
        {"no type", Hexa(png), {}, 0, 0},
    };
    for (const Cas& c : cas) {
        QTextDocument d;
        // The skipped \picprop group comes before the data, so the reader has to return from it to
        // the picture with its state intact.
        ASSERT_EQ(Lire("{\\rtf1 a{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn x}}}" + c.image + "}}b}", d), "") << c.nom;
        if (c.octets.isEmpty()) {
            EXPECT_EQ(d.toPlainText(), QStringLiteral("ab")) << c.nom;
            continue;
        }
        ASSERT_EQ(d.toPlainText(), QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("b")) << c.nom;
        const QTextCharFormat f = FormatA(d, 0, 1);
        ASSERT_TRUE(f.isImageFormat()) << c.nom;
        const QTextImageFormat image = f.toImageFormat();
        // Comparing bytes rather than pixels shows that the picture is kept as it came and not
        // encoded anew, which for a JPEG would lose quality.
        EXPECT_EQ(d.resource(QTextDocument::ImageResource, QUrl(image.name())).toByteArray(), c.octets) << c.nom;
        EXPECT_EQ(image.hasProperty(QTextFormat::ImageWidth), c.largeur != 0) << c.nom;
        EXPECT_EQ(image.hasProperty(QTextFormat::ImageHeight), c.hauteur != 0) << c.nom;
        if (c.largeur != 0) {
            EXPECT_DOUBLE_EQ(image.width(), c.largeur) << c.nom;
        }
        if (c.hauteur != 0) {
            EXPECT_DOUBLE_EQ(image.height(), c.hauteur) << c.nom;
        }
    }
}

TEST(RtfLecture, RefusedInputsSayWhyAndLeaveTheDocumentEmpty)
{
    qztest::applicationWidgets();
    std::string grand = "{\\rtf1 ";
    // One byte more than the limit. The text is never closed either, but the size is what must be
    // reported.
    grand.resize(rtf::kTailleMax + 1, 'x');
    struct Cas {
        const char* nom;
        std::string rtf;
        rtf::StatutLecture statut;
        const char* dansErreur;
    };
    const std::vector<Cas> cas = {
        {"too large", grand, rtf::StatutLecture::TropGrand, "16777216"},
        {"not rtf", "<p>Bonjour</p>", rtf::StatutLecture::PasRtf, "{\\rtf"},
        {"nested too deep", "{\\rtf1 " + std::string(rtf::kProfondeurMax, '{') + "x", rtf::StatutLecture::TropImbrique,
         "256"},
    };
    for (const Cas& c : cas) {
        QTextDocument d;
        // The document starts with text in it, so finding it empty proves that a refusal clears it
        // and does not merely leave it alone.
        QTextCursor(&d).insertText(QStringLiteral("ancien texte"));
        const rtf::ResultatLecture r = rtf::LireRtf(c.rtf, d);
        EXPECT_EQ(r.Statut, c.statut) << c.nom;
        EXPECT_NE(r.Erreur.find(c.dansErreur), std::string::npos) << c.nom << ": " << r.Erreur;
        EXPECT_TRUE(d.isEmpty()) << c.nom;
    }
    QTextDocument d;
    // With the document's own group, this opens kProfondeurMax - 1 groups and closes none; it must
    // still read. The refused case above opens kProfondeurMax + 1.
    const std::string limite = "{\\rtf1 " + std::string(rtf::kProfondeurMax - 2, '{') + "x";
    EXPECT_TRUE(rtf::LireRtf(limite, d).Lu());
    EXPECT_EQ(d.toPlainText(), QStringLiteral("x"));
}

// Documents that cover what the codec keeps; each is read, written, read
// again and must give the same document, and the second writing the same
// text as the first.
TEST(RtfAllerRetour, ReadWrittenAndReadAgainGivesTheSameDocument)
{
    qztest::applicationWidgets();
    const std::string png = Hexa(ImageEncodee(3, 2, "PNG"));
    const std::string jpeg = Hexa(ImageEncodee(2, 2, "JPEG"));
    // Several entries hold values that do not convert evenly. 451 twips are a little over 30
    // pixels and 7 are less than half of one, so rounding must settle on the first writing. The
    // PNG cut at 82 digits keeps 41 bytes: 8 of signature, 25 of header chunk, and the 8 that open
    // the next chunk. One table has its second cell edge to the left of the first.
    const std::vector<std::string> documents = {
        "",
        R"({\rtf1})",
        R"({\rtf1 a\par\par})",
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        "\n\\pard\\qj\\li720\\ri100\\fi-360 {\\b gras} {\\i\\f1\\fs19 italique} {\\ul\\cf1\\cb2 soulign\\'e9}\\par"
        "\\pard\\qc\\plain\\fs40 centr\\'e9 \\u8364? \\u-3913? \\u20013? \\{\\}\\\\\\tab\\line\\~\\-\\_}",
        R"({\rtf1{\fonttbl{\f0 Arial;}}a {\field{\*\fldinst HYPERLINK "http://exemple.org/?a=1&b=2"}{\fldrslt{\cf0 le "lien"}}})"
        R"( {\field{\*\fldinst HYPERLINK "page" \\l "marque"}{\fldrslt deux\par lignes}}\par})",
        R"({\rtf1\trowd\cellx1000\cellx2500\intbl a\cell b\par c\cell\row\pard\par\trowd\cellx700\intbl d\cell\row})",
        R"({\rtf1 avant\trowd\cellx2000\cellx1000\intbl a\cell\row apr\'e8s})",
        "{\\rtf1 {\\pict\\pngblip\\picwgoal451\\pichgoal7 " + png + "} et {\\pict\\jpegblip\\picscalex33 " + jpeg +
            "} {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt{\\pict\\pngblip " + png + "}}}}",
        // Scales that bring a size below a twip or beyond the largest one
        // (a PNG cut after its header and the next chunk's still tells its
        // size).
        "{\\rtf1 {\\pict\\picscalex0\\picscaley00\\pngblip " + png.substr(0, 82) + "}}",
        "{\\rtf1 {\\pict\\pngblip\\picwgoal1000000\\picscalex200\\pichgoal999999\\picscaley101 " + png + "}}",
        R"({\rtf1{\fonttbl{\f0 ;}{\f1 Nom\tab{\*\falt Autre} ;}}\f1 sans nom \f0 vide \f7 inconnue})",
        "{\\rtf1{\\fonttbl{\\f0 Nom\\u20013?;}}\\f0 {\\field{\\*\\fldinst HYPERLINK \"http://x/\\u20013?\ty\\line\x01\"}"
        "{\\fldrslt z}}}",
        // Runs that turn off what their paragraph's mark has, text that
        // follows paragraph marks, and a run without the mark's font.
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;}}{\colortbl;\red9\green8\blue7;\red0\green0\blue0;})"
        R"(\f1\fs30\b\i\ul\cf1\cb2 a{\b0 b}{\i0 c}{\ulnone d}{\cf0 e}{\cb0 f}{\plain g}{\f0 h}\par)"
        R"(\par\par 5\par\par -1\par\par{} x\par\par\'e9\par\par\{\par\pard\par\qc\par\par})",
        // Rows of one definition and of another, cells of several
        // paragraphs, and a row that leaves out cells.
        R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell\cell\row\intbl\cell b\par\par c\cell\row)"
        R"(\trowd\cellx500\cellx2000\intbl\qc d\cell e\cell\row\intbl f\cell\row\pard g})",
    };
    for (const std::string& rtf : documents) {
        QTextDocument d1;
        ASSERT_EQ(Lire(rtf, d1), "") << rtf;
        // Two checks follow. The descriptions show that nothing was lost between the documents,
        // and the second writing shows that the written form is stable, so that saving a document
        // repeatedly does not make it drift.
        const std::string ecrit = rtf::EcrireRtf(d1);
        QTextDocument d2;
        ASSERT_EQ(Lire(ecrit, d2), "") << ecrit;
        EXPECT_EQ(Decrire(d1), Decrire(d2)) << rtf << "\nwritten:\n" << ecrit;
        EXPECT_EQ(rtf::EcrireRtf(d2), ecrit) << rtf;
    }
}

// A document made in the editor (formats unset, pictures as images) is
// written so that a reader finds what it shows.
TEST(RtfAllerRetour, ADocumentMadeInTheEditorIsWrittenAsItShows)
{
    qztest::applicationWidgets();
    QTextDocument d;
    QFont police(QStringLiteral("Arial"));
    police.setPointSizeF(10);
    d.setDefaultFont(police);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The resource is a QImage and not encoded bytes, as opposed to the pictures that come from
    // the reader, so the writer has to encode it.
    d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("colle.png")), image);
    QTextCursor c(&d);
    c.insertText(QString::fromUtf8("tap\xC3\xA9"));
    QTextCharFormat gras;
    gras.setFontWeight(QFont::Bold);
    gras.setForeground(QColor(10, 20, 30));
    c.insertText(QStringLiteral(" gras"), gras);
    QTextImageFormat f;
    f.setName(QStringLiteral("colle.png"));
    f.setWidth(8);
    c.insertImage(f);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centre);
    c.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cellule"));

    const std::string ecrit = rtf::EcrireRtf(d);
    QTextDocument lu;
    ASSERT_EQ(Lire(ecrit, lu), "") << ecrit;
    EXPECT_EQ(lu.toPlainText(), d.toPlainText()) << ecrit;
    const QTextCharFormat premier = FormatA(lu, 0, 0);
    // Arial is only the document's default font and is not written as the text's own. The default
    // size is: a text without \fs reads as 12 points, so the 10 would be lost if it were left out.
    EXPECT_EQ(premier.fontFamilies().toStringList(), QStringList{}) << "no font of its own: the reader's default";
    EXPECT_DOUBLE_EQ(premier.fontPointSize(), 10);
    // "tapé" takes positions 0 to 3 and " gras" 4 to 8, so 5 is the g and 9 the image.
    const QTextCharFormat g = FormatA(lu, 0, 5);
    EXPECT_EQ(g.fontWeight(), QFont::Bold);
    EXPECT_EQ(g.foreground().color(), QColor(10, 20, 30));
    const QTextCharFormat i = FormatA(lu, 0, 9);
    ASSERT_TRUE(i.isImageFormat());
    const QImage relue =
        QImage::fromData(lu.resource(QTextDocument::ImageResource, QUrl(i.toImageFormat().name())).toByteArray());
    EXPECT_EQ(relue.size(), QSize(4, 4)) << "encoded as PNG";
    EXPECT_EQ(relue.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(i.toImageFormat().width(), 8);
    EXPECT_FALSE(i.toImageFormat().hasProperty(QTextFormat::ImageHeight));
    EXPECT_EQ(lu.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
    // Block 1 is the empty centred paragraph that stays before the table; blocks 2 and 3 are its
    // two cells.
    QTextTable* t = QTextCursor(lu.findBlockByNumber(3)).currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(t->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("cellule"));
}

// The seeds of the fuzz target: each is read without harm, and those that
// read come back the same.
TEST(RtfGraines, TheFuzzSeedsReadAndComeBackTheSame)
{
    qztest::applicationWidgets();
    const auto dossier = qztest::sourceDir() / "fuzz" / "corpus" / "rtf";
    int lues = 0;
    for (const auto& entree : std::filesystem::directory_iterator(dossier)) {
        // Binary mode keeps the bytes of a seed as they are, line ends and zero bytes included.
        std::ifstream f(entree.path(), std::ios::binary);
        const std::string rtf{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        QTextDocument d1;
        // A refused seed is no failure: it only had to be refused without a crash.
        if (!rtf::LireRtf(rtf, d1).Lu())
            continue;
        ++lues;
        const std::string ecrit = rtf::EcrireRtf(d1);
        QTextDocument d2;
        ASSERT_EQ(Lire(ecrit, d2), "") << entree.path();
        EXPECT_EQ(Decrire(d1), Decrire(d2)) << entree.path();
    }
    // Keeps the test from passing when the folder holds nothing that reads.
    EXPECT_GE(lues, 5);
}

// \deff names an entry of the font table whatever the document's fonts:
// none, some, or text with and text without one.
TEST(RtfEcriture, DeffNamesAnEntryOfTheFontTable)
{
    qztest::applicationWidgets();
    const std::vector<std::string> documents = {
        "",
        R"({\rtf1 sans police\par})",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;}}\f1 a\f0 b})",
        R"({\rtf1\deff9{\fonttbl{\f0 Arial;}}\f0 avec {\plain sans}\par\plain sans {\f0 avec}})",
    };
    for (const std::string& rtf : documents) {
        QTextDocument d;
        ASSERT_EQ(Lire(rtf, d), "") << rtf;
        const std::string ecrit = rtf::EcrireRtf(d);
        const std::size_t deff = ecrit.find("\\deff");
        ASSERT_NE(deff, std::string::npos) << ecrit;
        // The number starts after the 5 characters of \deff and runs to the first character that
        // is not a digit: "\deff0{" gives "0".
        const std::string numero = ecrit.substr(deff + 5, ecrit.find_first_not_of("0123456789", deff + 5) - deff - 5);
        const std::size_t table = ecrit.find("{\\fonttbl");
        ASSERT_NE(table, std::string::npos) << ecrit;
        const std::string entrees = ecrit.substr(table, ecrit.find("}\n", table) - table);
        // The backslash after the number ends it, so that \f1 is not found in \f10.
        EXPECT_NE(entrees.find("{\\f" + numero + "\\"), std::string::npos) << "\\deff" << numero << " in " << entrees;
        QTextDocument relu;
        ASSERT_EQ(Lire(ecrit, relu), "") << ecrit;
        EXPECT_EQ(Decrire(relu), Decrire(d)) << ecrit;
    }
}

// The writer is as compact as the usual texts it reads: a paragraph mark,
// a run of bold, a row of cells take about what they take in the text.
// Before, each paragraph repeated its properties and each run its formats
// (an empty paragraph took some 37 bytes), so that a document read near
// the size limit no longer read back once written.
TEST(RtfEcriture, TheWrittenFormIsNoLargerThanTheTextsItReads)
{
    qztest::applicationWidgets();
    const auto fois = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    struct Cas {
        const char* nom;
        std::string rtf;
    };
    // Each text repeats one construct often enough for a single extra byte per repetition to
    // exceed the margin of 120. The empty paragraphs are 7 + 2000 * 4 + 1 = 8008 bytes, so the
    // written form may take 8128; one byte more for each \par would add 2000.
    const std::vector<Cas> cas = {
        {"empty paragraphs", "{\\rtf1 " + fois("\\par", 2000) + "}"},
        {"lines of text", "{\\rtf1 " + fois("Une ligne de texte.\\par\n", 500) + "}"},
        {"a bold word a line", "{\\rtf1\\ansi " + fois("Un mot {\\b gras} et un autre.\\par\n", 500) + "}"},
        {"accented text", "{\\rtf1 " + fois("caract\\'e8re accentu\\'e9\\par ", 500) + "}"},
        {"rows of a table", "{\\rtf1\\trowd\\cellx1000\\cellx2000 " + fois("\\intbl a\\cell b\\cell\\row\n", 500) + "}"},
    };
    for (const Cas& c : cas) {
        QTextDocument d;
        ASSERT_EQ(Lire(c.rtf, d), "") << c.nom;
        const std::string ecrit = rtf::EcrireRtf(d);
        // The head (version, tables) is the only thing added.
        EXPECT_LE(ecrit.size(), c.rtf.size() + 120) << c.nom << "\n" << ecrit.substr(0, 600);
        QTextDocument relu;
        ASSERT_EQ(Lire(ecrit, relu), "") << c.nom;
        EXPECT_EQ(Decrire(relu), Decrire(d)) << c.nom;
    }
}

// What the reader accepts reads back once written, up to the size limit:
// a document near the limit is read, written within it and read back the
// same; one whose written form would pass the limit is refused when read,
// with the reason, rather than read and then lost at its next reading.
TEST(RtfLecture, WhatIsReadReadsBackOnceWrittenNearTheSizeLimit)
{
    qztest::applicationWidgets();
    const std::size_t limite = rtf::kTailleMax;
    const auto texte = [](std::size_t n) {
        std::string rtf = "{\\rtf1\\ansi ";
        rtf.append(n, 'x');
        return rtf + "\\par}";
    };
    // Each x is a byte of the written form: the length that writes the
    // limit exactly.
    QTextDocument petit;
    ASSERT_EQ(Lire(texte(10), petit), "");
    // What ten x leave over in the written form is its fixed part. Were that form 60 bytes, the
    // fixed part would be 50 and n would be 16777216 - 50.
    const std::size_t n = limite - (rtf::EcrireRtf(petit).size() - 10);
    {
        QTextDocument d;
        ASSERT_EQ(Lire(texte(n), d), "");
        const std::string ecrit = rtf::EcrireRtf(d);
        EXPECT_EQ(ecrit.size(), limite);
        QTextDocument relu;
        ASSERT_EQ(Lire(ecrit, relu), "");
        EXPECT_EQ(relu.toPlainText(), d.toPlainText());
        EXPECT_EQ(rtf::EcrireRtf(relu), ecrit);
    }
    struct Cas {
        const char* nom;
        std::string rtf;
    };
    // Bytes above 127 given raw are written \'hh: a quarter of the limit
    // of them is enough.
    std::string accents = "{\\rtf1 ";
    // Four bytes are written for each one read: about 4194361 accented bytes become 16777444, past
    // the limit of 16777216, from a source of only a quarter of it.
    accents.resize(limite / 4 + 64, '\xE9');
    accents += '}';
    // A row of 64 cells, then rows of one: each row is written with its 64
    // cells. Refused before the table is built.
    std::string grille = "{\\rtf1\\intbl ";
    for (int i = 0; i < 64; ++i)
        grille += "\\cell";
    grille += "\\row";
    // The rows of one cell take 9 bytes each, so about 58000 of them fit in a thirty-second of the
    // limit. Written with 64 cells apiece, at 5 bytes for each \cell, they would take over 18
    // million bytes.
    while (grille.size() < limite / 32)
        grille += "\\cell\\row";
    grille += '}';
    const std::vector<Cas> cas = {
        {"text written a byte over the limit", texte(n + 1)},
        {"raw accented bytes", accents},
        {"rows that leave out cells", grille},
    };
    for (const Cas& c : cas) {
        // The source itself must be within the limit; otherwise the refusal would come from the
        // size of the input and prove nothing about the written form.
        ASSERT_LE(c.rtf.size(), limite) << c.nom;
        QTextDocument d;
        QTextCursor(&d).insertText(QStringLiteral("ancien texte"));
        const rtf::ResultatLecture r = rtf::LireRtf(c.rtf, d);
        EXPECT_EQ(r.Statut, rtf::StatutLecture::TropGrand) << c.nom;
        EXPECT_NE(r.Erreur.find("16777216"), std::string::npos) << c.nom << ": " << r.Erreur;
        EXPECT_TRUE(d.isEmpty()) << c.nom;
    }
}
