/*
 * Asks for a multi-line text in a modal form built for one call and destroyed after it.
 * SaisirTexteMemo fills the form and runs it; showing it restores the remembered size, places it,
 * lays out the children and then derives the minimum size, while hiding it stores the size for the
 * next call. Each change of the memo passes through a length check, and an event filter takes
 * Return away from the memo so that it validates instead of breaking the line.
 */
#include "shell/fenetres/SaisirMemo.h"

#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/ImagesAdministration.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLSkinMemo.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/controles/RynPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>

namespace {

constexpr int BordurePanneaux = 8;
constexpr int HauteurPanneauBoutons = 47;

// Returned by reference so that hiding a form can write the size that the next one reads when
// shown.
QSize& tailleMemorisee()
{
    static QSize taille(539, 155);
    return taille;
}

// The resize grip: three diagonal strokes on magenta.
QImage dessinerRetaillage()
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&image);
    for (int i = 0; i < 3; ++i) {
        // The strokes start 4 pixels apart: for i = 1, d is 4 and the grey line runs from (11, 5)
        // to (5, 11), with the white one a pixel lower. The magenta left around them is removed
        // when the picture is loaded.
        const int d = 4 * i;
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(11, 1 + d, 1 + d, 11);
        p.setPen(Qt::white);
        p.drawLine(11, 2 + d, 2 + d, 11);
    }
    return image;
}

void declarerImages()
{
    // The static initialiser runs once per process, so the picture is declared a single time
    // however many forms are built.
    static const bool faite = [] {
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "RetaillageFenetre", dessinerRetaillage);
        return true;
    }();
    (void)faite;
}

// The program's main form, when one is shown.
QWidget* fichePrincipale()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TEcranClientNouveau*>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

QSize TailleMinimaleMemo(QSize forme, int hauteurMemo, int largeurLibelle, int largeurPanneauBoutons,
                         int bordurePanneauBoutons)
{
    // Form size less inner size is what surrounds the memo and the panel, so it stays constant
    // while resizing. With a 539 x 155 form, a memo 60 high, a label of 200, a panel of 531 and a
    // border of 8, this gives 200 + 539 + 16 - 531 = 224 by 155 - 60 + 40 = 135.
    return {largeurLibelle + forme.width() + 2 * bordurePanneauBoutons - largeurPanneauBoutons,
            forme.height() - hauteurMemo + 40};
}

QPoint PositionCentree(const QRect& reference, QSize taille)
{
    return {reference.left() + (reference.width() - taille.width()) / 2,
            reference.top() + (reference.height() - taille.height()) / 2};
}

QSize TailleFicheMemo() { return tailleMemorisee(); }

TFicheMemo::TFicheMemo(QWidget* parent) : TOLSkinFormArrondie(parent)
{
    // Must come before the grip picture is loaded by name further down.
    declarerImages();
    setObjectName("FicheMemo");
    SetCaption("M\xE9mo");
    Resizeable = true;
    QFont police("Arial");
    police.setBold(true);
    setFont(police);
    SetClientWidth(531);
    SetClientHeight(128);

    PanelTitreEtMemo = new TRynPanel(this);
    PanelTitreEtMemo->SetBevelOuter(bvNone);
    PanelTitreEtMemo->SetBorderWidth(BordurePanneaux);
    PanelTitre = new QWidget(PanelTitreEtMemo);
    LabelMemo = new QLabel(PanelTitre);
    MemoTexte = new TOLSkinMemo(PanelTitreEtMemo);
    SkinScrollBarMemo = new TOLbsSkinScrollBar(Qt::Vertical, PanelTitreEtMemo);
    MemoTexte->SetVScrollBar(SkinScrollBarMemo);
    // The memo would otherwise consume Return itself as a line break before the form could
    // validate.
    MemoTexte->installEventFilter(this);
    connect(MemoTexte, &QPlainTextEdit::textChanged, this, [this] { LimiterTexte(); });

    PanelBoutons = new TRynPanel(this);
    PanelBoutons->SetBevelOuter(bvNone);
    PanelBoutons->SetBorderWidth(BordurePanneaux);
    LabelRetourALaLigne = new QLabel(PanelBoutons);
    ImageResize = new QLabel(PanelBoutons);
    ImageResize->resize(12, 12);
    BtnAnnule = new TOLbsSkinButton(PanelBoutons);
    BtnAnnule->SetCancel(true);
    BtnAnnule->SetModalResult(mrCancel);
    BtnValider = new TOLbsSkinButton(PanelBoutons);
    BtnValider->SetDefault(true);
    BtnValider->SetModalResult(mrOk);

    // FormCreate
    BtnValider->SetCaption(TexteCleQ("SaisirMemoValider"));
    BtnAnnule->SetCaption(TexteCleQ("SaisirMemoAnnuler"));
    LabelRetourALaLigne->setText(TexteCleQ("SaisirMemoAideRetourChariot"));
    LabelRetourALaLigne->adjustSize();
    ImageResize->setPixmap(
        QPixmap::fromImage(SansFondMagenta(ChargerImageRessource(TClasseImage::Bitmap, "RetaillageFenetre"))));
    // Comes after the captions and adjustSize, because the layout reads the label's height.
    Disposer();
}

void TFicheMemo::Disposer()
{
    // QRect::bottom() is top + height - 1, hence the + 1 below: a client area 128 high starting at
    // 0 puts the button panel at 81, and the upper panel takes the 81 pixels above it.
    const QRect client = contentsRect();
    PanelBoutons->setGeometry(client.left(), client.bottom() + 1 - HauteurPanneauBoutons, client.width(),
                              HauteurPanneauBoutons);
    PanelTitreEtMemo->setGeometry(client.left(), client.top(), client.width(),
                                  client.height() - HauteurPanneauBoutons);
    const int b = BordurePanneaux;
    const int largeur = PanelTitreEtMemo->width() - 2 * b;
    const int hauteurTitre = LabelMemo->sizeHint().height() + 4;
    PanelTitre->setGeometry(b, b, largeur, hauteurTitre);
    LabelMemo->setGeometry(0, 0, largeur, hauteurTitre);
    const int barre = 16;
    const int hautMemo = b + hauteurTitre;
    // Clamped so that a form too low for its title gives an empty memo rather than a negative
    // height.
    const int hauteurMemo = std::max(0, PanelTitreEtMemo->height() - b - hautMemo);
    MemoTexte->setGeometry(b, hautMemo, std::max(0, largeur - barre), hauteurMemo);
    SkinScrollBarMemo->setGeometry(b + largeur - barre, hautMemo, barre, hauteurMemo);

    const int hb = PanelBoutons->height() - 2 * b;
    // Placed from right to left: 12 pixels are kept for the grip and 4 as a gap, and the cancel
    // button then takes its position from this one, so the order matters. With a panel of 531 and
    // a button of 90, x is 531 - 8 - 12 - 4 - 90 = 417.
    BtnValider->setGeometry(PanelBoutons->width() - b - 12 - 4 - BtnValider->width(), b, BtnValider->width(), hb);
    BtnAnnule->setGeometry(BtnValider->x() - 6 - BtnAnnule->width(), b, BtnAnnule->width(), hb);
    LabelRetourALaLigne->move(b, b + (hb - LabelRetourALaLigne->height()) / 2);
    ImageResize->move(PanelBoutons->width() - 12, PanelBoutons->height() - 12);
}

QSize TFicheMemo::TailleMinimale() const
{
    return TailleMinimaleMemo(size(), MemoTexte->height(), LabelRetourALaLigne->width(), PanelBoutons->width(),
                              BordurePanneaux);
}

void TFicheMemo::LimiterTexte()
{
    // Zero or a negative limit leaves the text alone.
    if (LongueurMax <= 0)
        return;
    const QString texte = MemoTexte->toPlainText();
    if (texte.size() <= LongueurMax)
        return;
    // Keeps the replacement below from calling this method again through textChanged. setPlainText
    // also sends the cursor back to the start, so it is moved to the end afterwards.
    const QSignalBlocker bloqueur(MemoTexte);
    MemoTexte->setPlainText(texte.left(LongueurMax));
    MemoTexte->moveCursor(QTextCursor::End);
}

void TFicheMemo::showEvent(QShowEvent* e)
{
    // Sized before being placed, since centring uses size().
    resize(tailleMemorisee());
    TOLSkinFormArrondie::showEvent(e);
    // Both coordinates at 0 mean centred, so a caller cannot ask for the exact corner (0, 0); one
    // of them at 0 is taken literally.
    if (Gauche == 0 && Haut == 0) {
        const QWidget* principale = fichePrincipale();
        const QRect reference = principale ? principale->frameGeometry()
                                           : QGuiApplication::primaryScreen()->availableGeometry();
        move(PositionCentree(reference, size()));
    } else {
        move(Gauche, Haut);
    }
    Disposer();
    // Needs the layout just done: it subtracts the current memo height and panel width from the
    // current form size.
    setMinimumSize(TailleMinimale());
    if (MemoTexte->isEnabled())
        MemoTexte->setFocus();
    else
        BtnAnnule->setFocus();
}

void TFicheMemo::hideEvent(QHideEvent* e)
{
    // Stored on each hide, so a cancelled dialog keeps its new size too.
    tailleMemorisee() = size();
    TOLSkinFormArrondie::hideEvent(e);
}

void TFicheMemo::resizeEvent(QResizeEvent* e)
{
    TOLSkinFormArrondie::resizeEvent(e);
    Disposer();
}

bool TFicheMemo::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == MemoTexte && e->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(e);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
            if (touche->modifiers() & Qt::ShiftModifier) {
                // Goes through textChanged like typed text, so the length limit also applies to
                // this line break.
                MemoTexte->insertPlainText("\n");
                return true;
            }
            if (BtnValider->isEnabled())
                BtnValider->Click();
            // Swallowed even when the button is disabled, so plain Return does not reach the memo.
            return true;
        }
    }
    return TOLSkinFormArrondie::eventFilter(objet, e);
}

bool SaisirTexteMemo(const std::string& titre, const std::string& libelle, int gauche, int haut, int longueurMax,
                     std::string& texte, bool editable)
{
    QWidget* principale = fichePrincipale();
    TFicheMemo fiche(principale);
    fiche.MemoTexte->setEnabled(editable);
    fiche.BtnValider->setEnabled(editable);
    fiche.SetCaption(titre);
    fiche.LabelMemo->setText(VersQString(libelle));
    // Set before the text, so that an initial text over the limit is cut as well.
    fiche.LongueurMax = longueurMax;
    fiche.MemoTexte->setPlainText(VersQString(texte));
    fiche.Gauche = gauche;
    fiche.Haut = haut;
    // When no modal loop is allowed the form is not run, and the caller gets the same answer as
    // for a cancel, with its text untouched.
    if (!platform::MessageLoop::modalLoopAllowed() || fiche.exec() != mrOk)
        return false;
    texte = DepuisQString(fiche.MemoTexte->toPlainText());
    return true;
}
