/*
 * A frame holding a QTextBrowser and two scroll bars of its own, which shows or edits an RTF
 * document. The browser's own bars are hidden but still hold the real scroll position; the outer
 * bars mirror it, and the two deplacement flags stop a mirrored value from being sent back. Page
 * sizes in the header are in 1440ths of an inch and are converted to pixels and back with MulDiv.
 * Changes of size, file or header end in AjusterEditeur, which lays out the editor and then lets
 * MettreAJourBarres decide whether the bars are needed.
 */
#include "ui/texte/OLSkinCadreEditeur.h"

#include "platform/DataFolder.h"
#include "runtime/Journal.h"
#include "ui/texte/EditionImagesTexte.h"
#include "ui/texte/RtfDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {
namespace olskincadreediteur {

// Width of the vertical bar, height of the horizontal one.
constexpr int EpaisseurBarre = 19;
// Room that a bar takes from the editor.
constexpr int Retrait = 18;

void JournaliserRefus(const std::string& source, const rtf::ResultatLecture& lecture)
{
    Journaliser(NiveauJournal::Avertissement, source + " : " + lecture.Erreur);
}

} // namespace olskincadreediteur
} // namespace

// a * b / c rounded to the nearest integer, halves away from zero: 320 * 1440 / 96 gives 4800, and
// -7 * 1 / 2 gives -4. The product is formed in 64 bits; the quotient must fit in an int. A zero
// divisor gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long produit = static_cast<long long>(a) * b;
    const long long q = (std::llabs(produit) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(((produit < 0) != (c < 0)) ? -q : q);
}

std::function<void(const QUrl&)> TOLSkinCadreEditeur::OuvrirLien = [](const QUrl& url) {
    QDesktopServices::openUrl(url);
};

// Plain concatenation: the data folder must end with its own separator, as this one does for the
// file names added to it.
std::string TOLSkinCadreEditeur::DossierDocuments() { return platform::dataFolder() + "FichiersRTF/"; }

TOLSkinCadreEditeur::TOLSkinCadreEditeur(QWidget* proprietaire)
    : QWidget(proprietaire), TOLSkinnableControle(this), editeur_(new QTextBrowser(this)),
      images_(new TEditionImagesTexte(editeur_)), barreVert_(new QScrollBar(Qt::Vertical, this)),
      barreHor_(new QScrollBar(Qt::Horizontal, this))
{
    using namespace olskincadreediteur;
    resize(320, 240);
    barreVert_->setFocusPolicy(Qt::NoFocus);
    barreVert_->resize(EpaisseurBarre, barreVert_->height());
    barreHor_->setFocusPolicy(Qt::NoFocus);
    barreHor_->resize(barreHor_->width(), EpaisseurBarre);
    barreHor_->setPageStep(30);
    barreHor_->setRange(0, 100);
    editeur_->setFrameShape(QFrame::NoFrame);
    editeur_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editeur_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The browser must not load a clicked link in place of the document; the click only reaches
    // EditeurHyperLinkEvent.
    editeur_->setOpenLinks(false);
    editeur_->setAcceptDrops(true);
    editeur_->document()->setDocumentMargin(0);
    connect(editeur_, &QTextBrowser::anchorClicked, this, &TOLSkinCadreEditeur::EditeurHyperLinkEvent);
    // With the flag set, the bar is being moved to match the editor and the value must not go back
    // to it.
    connect(barreVert_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!deplacementVert_)
            editeur_->verticalScrollBar()->setValue(v);
    });
    connect(barreHor_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!deplacementHor_)
            editeur_->horizontalScrollBar()->setValue(v);
    });
    connect(editeur_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SynchroniserBarres(); });
    connect(editeur_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { SynchroniserBarres(); });
    connect(editeur_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { EditeurChangeCursorPos(); });
    connect(editeur_, &QTextEdit::cursorPositionChanged, this, [this] { EditeurChangeCursorPos(); });
    Initialiser();
}

TOLSkinCadreEditeur::~TOLSkinCadreEditeur() = default;

int TOLSkinCadreEditeur::Ppp() const { return logicalDpiY() > 0 ? logicalDpiY() : 96; }

// Returns the frame to display mode at the top of the text. The document's content is not cleared,
// only the file name. At 96 dots per inch a 320 x 240 frame gives a page of 4800 x 3600.
void TOLSkinCadreEditeur::Initialiser()
{
    hauteurDocument_ = 1;
    barreVert_->hide();
    barreHor_->hide();
    deplacementVert_ = false;
    deplacementHor_ = false;
    editeur_->move(0, 0);
    editeur_->verticalScrollBar()->setValue(0);
    editeur_->horizontalScrollBar()->setValue(0);
    header_ = TTextHeader{};
    header_.PageWidth = ::MulDiv(width(), 1440, Ppp());
    header_.PageHeight = ::MulDiv(height(), 1440, Ppp());
    SetMode(OLMVisualisation);
    TypeEditeur = OLAucun;
    fichierRTF_.clear();
    AjusterEditeur();
}

void TOLSkinCadreEditeur::SetMode(TOLModeEditeur mode)
{
    mode_ = mode;
    images_->Actif = mode == OLMConception;
    if (mode == OLMConception) {
        // setReadOnly replaces the interaction flags, so the wanted flags have to be set after it,
        // here and in the other branch.
        editeur_->setReadOnly(false);
        editeur_->setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
        editeur_->setFocusPolicy(Qt::StrongFocus);
    } else {
        editeur_->setReadOnly(true);
        editeur_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        editeur_->setFocusPolicy(Qt::NoFocus);
    }
}

// `nom` has neither folder nor extension. An empty name leaves the present text and only readjusts
// the frame. When the file cannot be opened or is refused, both the name and the text are cleared,
// so a name that remains is that of a document that was read.
void TOLSkinCadreEditeur::SetFichierRTF(const std::string& nom)
{
    fichierRTF_ = nom;
    if (!nom.empty()) {
        const std::string chemin = DossierDocuments() + nom + ".rtf";
        QFile fichier(QString::fromStdString(chemin));
        bool lu = false;
        if (fichier.open(QIODevice::ReadOnly)) {
            // One byte over the limit is enough for the reader to refuse.
            const QByteArray octets = fichier.read(static_cast<qint64>(rtf::kTailleMax) + 1);
            const rtf::ResultatLecture lecture = rtf::LireRtf(
                std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())), *editeur_->document());
            lu = lecture.Lu();
            if (!lu)
                olskincadreediteur::JournaliserRefus(chemin, lecture);
        }
        if (!lu) {
            fichierRTF_.clear();
            editeur_->clear();
        }
    }
    AjusterCadreAuTexte();
    repaint();
}

// The page size is rounded to whole pixels and written back by AjusterEditeur: at 96 dots per inch
// a width of 1000 becomes 67 pixels, then 1005.
void TOLSkinCadreEditeur::SetHeader(const TTextHeader& header)
{
    header_ = header;
    AjusterCadreAuTexte();
}

std::string TOLSkinCadreEditeur::TexteRTF() const { return rtf::EcrireRtf(*editeur_->document()); }

// The frame keeps its size and its file name; a refusal is only logged here, without the clearing
// that SetFichierRTF does.
void TOLSkinCadreEditeur::SetTexteRTF(const std::string& rtf)
{
    const rtf::ResultatLecture lecture = rtf::LireRtf(rtf, *editeur_->document());
    if (!lecture.Lu())
        olskincadreediteur::JournaliserRefus("TexteRTF", lecture);
    MettreAJourBarres();
}

// Links with another scheme, such as mailto or file, are dropped silently, as are all links when
// OuvrirLien is empty.
void TOLSkinCadreEditeur::EditeurHyperLinkEvent(const QUrl& url)
{
    const QString schema = url.scheme().toLower();
    if (url.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https")) && OuvrirLien)
        OuvrirLien(url);
}

void TOLSkinCadreEditeur::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AjusterEditeur();
}

// Rounded up, so that a text 240.2 high counts as 241 and does not fit a frame of 240.
int TOLSkinCadreEditeur::HauteurDocument() const
{
    return static_cast<int>(std::ceil(editeur_->document()->size().height()));
}

void TOLSkinCadreEditeur::AjusterEditeur()
{
    using namespace olskincadreediteur;
    // Hiding the bars first makes MettreAJourBarres treat them as newly shown, so it sizes them
    // and narrows the editor again from the full size set below.
    barreVert_->hide();
    barreHor_->hide();
    barreVert_->setGeometry(width() - Retrait, 0, barreVert_->width(), height());
    barreHor_->setGeometry(0, height() - Retrait, width(), barreHor_->height());
    header_.PageHeight = ::MulDiv(height(), 1440, Ppp());
    header_.PageWidth = ::MulDiv(width(), 1440, Ppp());
    editeur_->resize(size());
    MettreAJourBarres();
}

void TOLSkinCadreEditeur::AjusterCadreAuTexte()
{
    // Both sizes are taken before any resizing, because AjusterEditeur overwrites them in the
    // header.
    const int w = ::MulDiv(header_.PageWidth, Ppp(), 1440);
    const int h = ::MulDiv(header_.PageHeight, Ppp(), 1440);
    editeur_->resize(w, h);
    // Inside a dialog box the frame is the dialog's client area, which the
    // dialog fits around it.
    resize(w, h);
    // Called explicitly because resize sends no immediate event when the size is unchanged or the
    // frame is hidden.
    AjusterEditeur();
}

void TOLSkinCadreEditeur::MettreAJourBarres()
{
    using namespace olskincadreediteur;
    const int hauteurDoc = std::max(HauteurDocument(), 1);
    hauteurDocument_ = hauteurDoc;
    // isHidden tells whether the bar itself was hidden; isVisible would also be false whenever the
    // frame is not on screen.
    const bool avant = !barreVert_->isHidden();
    const bool visible = height() < hauteurDoc;
    const bool apparue = visible && !avant;
    barreVert_->setVisible(visible);
    barreHor_->setVisible(visible);
    // The bars already have their new state here: this resize can lay the text out again and
    // re-enter through documentSizeChanged, and the inner call must compare with that state.
    if (visible != avant) {
        editeur_->resize(visible ? width() - Retrait : width(), visible ? height() - Retrait : height());
    }
    if (visible) {
        if (apparue) {
            barreVert_->resize(barreVert_->width(), height() - Retrait);
            barreVert_->setMinimum(0);
        }
        // The thumb shows the part of the document in view; positions run
        // over the part that can scroll.
        const int page = ::MulDiv(barreVert_->height(), height(), hauteurDoc);
        // Changing the maximum can clamp the value and emit valueChanged, which would scroll the
        // editor without the flag. For a frame 240 high and a text of 960, the editor is 222 high,
        // the page 56 and the maximum 738.
        deplacementVert_ = true;
        barreVert_->setMaximum(std::max(0, hauteurDoc - editeur_->height()));
        barreVert_->setPageStep(page);
        barreVert_->setSingleStep(page);
        barreVert_->setValue(editeur_->verticalScrollBar()->value());
        deplacementVert_ = false;

        if (apparue)
            barreHor_->resize(width() - Retrait, barreHor_->height());
        const int pageHor = ::MulDiv(barreHor_->width(), width(), std::max(editeur_->width(), 1));
        deplacementHor_ = true;
        barreHor_->setMaximum(std::max(0, width() - pageHor));
        barreHor_->setPageStep(pageHor);
        barreHor_->setValue(editeur_->horizontalScrollBar()->value());
        deplacementHor_ = false;
    }
}

void TOLSkinCadreEditeur::SynchroniserBarres()
{
    if (!barreVert_->isHidden()) {
        deplacementVert_ = true;
        barreVert_->setValue(editeur_->verticalScrollBar()->value());
        deplacementVert_ = false;
    }
    if (!barreHor_->isHidden()) {
        deplacementHor_ = true;
        barreHor_->setValue(editeur_->horizontalScrollBar()->value());
        deplacementHor_ = false;
    }
}

// The full recalculation is kept for a changed text height; otherwise the cursor can only have
// scrolled the view, and copying the positions is enough.
void TOLSkinCadreEditeur::EditeurChangeCursorPos()
{
    if (HauteurDocument() != hauteurDocument_)
        MettreAJourBarres();
    else
        SynchroniserBarres();
}
