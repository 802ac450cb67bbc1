/*
 * Implements the input handling, sizing and painting of a push button, a scroll bar, a gauge and
 * two panels that take their shades from skin data. Free functions work out widths, group
 * positions, glyph choice and layout from plain numbers, and the button feeds them its own state.
 * Mouse and keyboard handlers change the button's flags and ask for a repaint, and the clicks they
 * produce go through Click(). The button and the gauge draw themselves and look up the skin data
 * at each paint, while the scroll bar and the panels only fill in the style option their style
 * draws from.
 */
#include "ui/controles/OLbsSkinCtrls.h"

#include "platform/MessageLoop.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

#include <algorithm>
#include <numeric>

namespace {

// The shades a skinned control paints with: its palette's while it holds
// skin data (the holder gives it their set's), grey otherwise.
TJeuxCouleurs JeuPalette(const QWidget* controle, bool avecSkin)
{
    return avecSkin ? JeuCouleursPalette(controle->palette()) : JeuCouleursGris();
}

QFont PoliceArial8(bool gras = false)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    police.setBold(gras);
    return police;
}

// The framed face of a control over its whole rectangle: filled with fond
// (a gradient down to bas when given), framed in cadre.
} // namespace

int LargeurCharte(int largeurTexte, int nombreCaracteres)
{
    // A text of 60 pixels and 10 characters gives 90; one of 40 pixels would give 70 and is raised
    // to 75.
    return std::max(75, largeurTexte + (nombreCaracteres <= 25 ? 30 : 60));
}

std::vector<int> AlignerGroupeBoutons(const std::vector<TBoutonAligne>& boutons, int celuiCi, TLeftRight alignement)
{
    std::vector<int> lefts;
    for (const TBoutonAligne& b : boutons)
        lefts.push_back(b.Left);
    // An index outside the group returns the edges unchanged, which also covers an empty group.
    if (celuiCi < 0 || celuiCi >= static_cast<int>(boutons.size()))
        return lefts;
    // The work goes through an index table sorted by left edge, so lefts keeps the order of the
    // input. The sort is stable: buttons with the same left edge stay in input order.
    std::vector<int> ordre(boutons.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return boutons[a].Left < boutons[b].Left; });
    const int n = static_cast<int>(ordre.size());
    if (alignement == taRightJustify) {
        // Goes from right to left because each button is set against the already updated edge of
        // its right neighbour; the rightmost never moves. With (left, width) of (0, 50), (30, 70),
        // (100, 50) and the middle one changed, the middle gets 100 - 70 = 30 and the first 30 -
        // 50 = -20.
        for (int i = n - 2; i >= 0; --i) {
            const int b = ordre[i];
            if (b == celuiCi || lefts[b] <= lefts[celuiCi])
                lefts[b] = lefts[ordre[i + 1]] - boutons[b].Width;
        }
    } else {
        // The mirror case: the leftmost button is the anchor, and each following one starts where
        // the previous one, already placed, ends.
        for (int i = 1; i < n; ++i) {
            const int b = ordre[i];
            if (b == celuiCi || lefts[b] >= lefts[celuiCi])
                lefts[b] = lefts[ordre[i - 1]] + boutons[ordre[i - 1]].Width;
        }
    }
    return lefts;
}

int NumeroGlyphe(bool presseSouris, bool sourisDessus, bool desactive, int nombreGlyphes)
{
    // The order of the tests is the priority: pressed, then hover, then disabled. A state whose
    // picture the strip lacks falls through, so a pressed, enabled button with two pictures shows
    // picture 1.
    if (presseSouris && nombreGlyphes > 2)
        return 3;
    if (sourisDessus && nombreGlyphes > 3)
        return 4;
    if (desactive && nombreGlyphes > 1)
        return 2;
    return 1;
}

TDispositionGlyphe DisposerGlypheTexte(const QRect& zone, QSize glyphe, QSize texte, TButtonLayout disposition,
                                       int marge, int espacement)
{
    // A default QSize is -1 by -1; counted as it is, it would shift the sums below by a pixel, so
    // a missing part becomes 0 by 0.
    if (!glyphe.isValid())
        glyphe = QSize(0, 0);
    if (!texte.isValid())
        texte = QSize(0, 0);
    const bool horizontale =
        disposition == TButtonLayout::blGlyphLeft || disposition == TButtonLayout::blGlyphRight;
    const int w = zone.width();
    const int h = zone.height();
    QPoint pg, pt;
    if (horizontale) {
        // The axis across the layout is simply centred, the added 1 rounding an odd remainder up.
        // Positions are relative to the zone until its corner is added at the end.
        pg.setY((h - glyphe.height() + 1) / 2);
        pt.setY((h - texte.height() + 1) / 2);
    } else {
        pg.setX((w - glyphe.width() + 1) / 2);
        pt.setX((w - texte.width() + 1) / 2);
    }
    // With only one part to place there is no gap. This also turns a spacing of -1 into 0, so a
    // lone caption with margin -1 is centred instead of being put at a third of the free space.
    if (texte.isEmpty() || glyphe.isEmpty())
        espacement = 0;
    const int client = horizontale ? w : h;
    const int tailleG = horizontale ? glyphe.width() : glyphe.height();
    const int tailleT = horizontale ? texte.width() : texte.height();
    if (marge == -1) {
        if (espacement == -1) {
            // The free space is cut in three: before, between and after. In 100 pixels with a
            // glyph of 16 and a text of 40, 44 / 3 gives 14, so the glyph starts at 14 and the
            // text at 44.
            marge = (client - (tailleG + tailleT)) / 3;
            espacement = marge;
        } else {
            // Fixed spacing: the pair is centred as one block. With the same sizes and a spacing
            // of 4, the margin is (100 - 60 + 1) / 2 = 20 and the text starts at 40.
            marge = (client - (tailleG + espacement + tailleT) + 1) / 2;
        }
    } else if (espacement == -1) {
        // Fixed margin: the text is centred in what is left beyond the glyph. A margin of 5 leaves
        // 79 pixels for the 40 of the text, hence a spacing of 19.
        espacement = (client - (marge + tailleG) - tailleT) / 2;
    }
    switch (disposition) {
    case TButtonLayout::blGlyphLeft:
        pg.setX(marge);
        pt.setX(pg.x() + glyphe.width() + espacement);
        break;
    case TButtonLayout::blGlyphRight:
        // For the right and bottom layouts the margin is counted from the far edge, and the text
        // is placed back from the glyph.
        pg.setX(w - marge - glyphe.width());
        pt.setX(pg.x() - espacement - texte.width());
        break;
    case TButtonLayout::blGlyphTop:
        pg.setY(marge);
        pt.setY(pg.y() + glyphe.height() + espacement);
        break;
    case TButtonLayout::blGlyphBottom:
        pg.setY(h - marge - glyphe.height());
        pt.setY(pg.y() - espacement - texte.height());
        break;
    }
    return {pg + zone.topLeft(), QRect(pt + zone.topLeft(), texte)};
}

// ---------------------------------------------------------------------------
// TOLbsSkinButton

TOLbsSkinButton::TOLbsSkinButton(QWidget* parent) : QWidget(parent), TOLSkinnableControle(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(PoliceArial8());
    resize(75, 26);
    setAttribute(Qt::WA_Hover, true);
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
    actifParDefaut_ = default_;
    // The connection is application-wide, so this button hears of focus moving between any two
    // widgets. The handle is kept for the destructor.
    connexionFocus_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* nouveau) { FocusChange(nouveau); });
    SurveillerTouchesDialogue(this);
}

// Qt would drop the connection by itself only in the QObject destructor, when this class's members
// are already gone and FocusChange could no longer run on them.
TOLbsSkinButton::~TOLbsSkinButton()
{
    // The focus moves away while the widget part is destroyed.
    disconnect(connexionFocus_);
}

void TOLbsSkinButton::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    AjusterLargeur();
    update();
}

void TOLbsSkinButton::SetCanFocused(bool v)
{
    // The flag does more than set the tab stop: Click() sets the modal result, and Escape and the
    // accelerator work, only while it is true.
    canFocused_ = v;
    setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

std::vector<TOLbsSkinButton*> TOLbsSkinButton::Freres() const
{
    std::vector<TOLbsSkinButton*> freres;
    if (!parentWidget())
        return freres;
    // Only direct children of the same parent count. The class declares no Q_OBJECT, so
    // dynamic_cast picks out the buttons where qobject_cast could not.
    for (QObject* o : parentWidget()->children())
        if (auto* b = dynamic_cast<TOLbsSkinButton*>(o); b && b != this)
            freres.push_back(b);
    return freres;
}

void TOLbsSkinButton::SetDown(bool v)
{
    // Set before the others are raised. Their SetDown(false) fails the test on down_ below, so the
    // calls go one level deep and never come back here.
    down_ = v;
    update();
    if (groupIndex_ != 0 && down_ && !allowAllUp_)
        for (TOLbsSkinButton* b : Freres())
            if (b->groupIndex_ == groupIndex_ && b->down_)
                b->SetDown(false);
}

void TOLbsSkinButton::SetGroupIndex(int v)
{
    // Going back to 0 does not restore CanFocused; the caller has to set it again.
    groupIndex_ = v;
    if (v != 0)
        SetCanFocused(false);
}

void TOLbsSkinButton::SetGlyph(const QImage& image)
{
    glyph_ = image;
    update();
}

void TOLbsSkinButton::SetNumGlyphs(int n)
{
    // The lower bound matters to PeindreGlypheTexte, which divides the strip's width by this
    // number.
    numGlyphs_ = std::clamp(n, 1, 4);
    update();
}

void TOLbsSkinButton::SetMargin(int v)
{
    if (v != margin_ && v >= -1) {
        margin_ = v;
        update();
    }
}

void TOLbsSkinButton::SetSpacing(int v)
{
    if (v != spacing_) {
        spacing_ = v;
        update();
    }
}

void TOLbsSkinButton::SetLayout(TButtonLayout v)
{
    if (v != layout_) {
        layout_ = v;
        update();
    }
}

void TOLbsSkinButton::SetDefault(bool v)
{
    // Kept even when the button cannot take the focus, but then the active default is not
    // recomputed until the next focus change.
    default_ = v;
    if (!canFocused_)
        return;
    QWidget* focus = window()->focusWidget();
    FocusChange(focus);
    // Searches the whole window, not just the siblings, since the buttons may stand on different
    // panels. All of them get the same focus widget and so reach a consistent answer.
    for (QWidget* w : window()->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<TOLbsSkinButton*>(w); b && b != this)
            b->FocusChange(focus);
}

void TOLbsSkinButton::FocusChange(QWidget* nouveau)
{
    // Focus going to another window leaves this window's default as it was. A null widget passes
    // and falls back to default_.
    if (nouveau && nouveau->window() != window())
        return;
    const bool avant = actifParDefaut_;
    // A focused button takes over Enter from the default one: with OK as default and the focus on
    // Cancel, only Cancel is active. Focus on an entry field gives it back to OK.
    if (auto* b = dynamic_cast<TOLbsSkinButton*>(nouveau))
        actifParDefaut_ = b == this;
    else
        actifParDefaut_ = default_;
    if (avant != actifParDefaut_)
        update();
}

void TOLbsSkinButton::SetCharteGraphique(bool v)
{
    if (v == charteGraphique_)
        return;
    // Turning the option off keeps the present width, since AjusterLargeur then returns at once.
    charteGraphique_ = v;
    AjusterLargeur();
}

void TOLbsSkinButton::SetGroupeAlignement(TLeftRight v)
{
    if (v == groupeAlignement_)
        return;
    groupeAlignement_ = v;
    if (groupeAlignementIndex_ != -1)
        for (TOLbsSkinButton* b : Freres())
            if (b->groupeAlignementIndex_ == groupeAlignementIndex_)
                b->groupeAlignement_ = v;
}

void TOLbsSkinButton::SetGroupeAlignementIndex(int v)
{
    if (v == groupeAlignementIndex_)
        return;
    groupeAlignementIndex_ = v;
    // Joining a group aligns it at once, by this button's own justification.
    if (v != -1)
        AlignerGroupe();
}

int TOLbsSkinButton::LargeurCharte() const
{
    // The text is measured without its accelerator mark, while the character count that chooses
    // the margin is that of the raw caption.
    const int largeurTexte = QFontMetrics(font()).horizontalAdvance(TexteSansAccelerateur(caption_));
    return ::LargeurCharte(largeurTexte, static_cast<int>(caption_.size()));
}

void TOLbsSkinButton::AjusterLargeur()
{
    // ajustement_ blocks re-entry while the geometry is being changed below.
    if (!charteGraphique_ || ajustement_)
        return;
    ajustement_ = true;
    const int nouvelle = LargeurCharte();
    const int ancienne = width();
    if (nouvelle != ancienne) {
        int gauche = x();
        // Right-justified, the right edge stays put: a button at 100 growing from 75 to 95 moves
        // to 80 and still ends at 175.
        if (groupeAlignement_ == taRightJustify)
            gauche += ancienne - nouvelle;
        // The new geometry must be in place before the group is aligned, because AlignerGroupe
        // reads x() and width() back from the widgets.
        setGeometry(gauche, y(), nouvelle, height());
        if (groupeAlignementIndex_ != -1)
            AlignerGroupe();
    }
    ajustement_ = false;
}

void TOLbsSkinButton::AlignerGroupe()
{
    // The callers in this class test for index -1 first; with it, all the siblings outside any
    // group would be taken as one group.
    std::vector<TOLbsSkinButton*> groupe;
    if (parentWidget()) {
        for (QObject* o : parentWidget()->children())
            if (auto* b = dynamic_cast<TOLbsSkinButton*>(o); b && b->groupeAlignementIndex_ == groupeAlignementIndex_)
                groupe.push_back(b);
    } else {
        groupe.push_back(this);
    }
    std::vector<TBoutonAligne> boutons;
    int celuiCi = -1;
    for (size_t i = 0; i < groupe.size(); ++i) {
        boutons.push_back({groupe[i]->x(), groupe[i]->width()});
        if (groupe[i] == this)
            celuiCi = static_cast<int>(i);
    }
    // The result has the order of groupe, so the same index serves for both. Buttons already in
    // place are not moved.
    const std::vector<int> lefts = AlignerGroupeBoutons(boutons, celuiCi, groupeAlignement_);
    for (size_t i = 0; i < groupe.size(); ++i)
        if (lefts[i] != groupe[i]->x())
            groupe[i]->move(lefts[i], groupe[i]->y());
}

bool TOLbsSkinButton::AspectEnfonce() const
{
    // A group button looks pressed as long as it is down. Any other needs the pointer over it, or
    // the focus without a mouse press, which is the case of Space held down.
    return down_ && (groupIndex_ != 0 || sourisDessus_ || (hasFocus() && canFocused_ && !appui_));
}

void TOLbsSkinButton::Click()
{
    // The operator's command, given again as the same click if the button
    // still shows and takes it.
    platform::MessageLoop::Command commande([bouton = QPointer<TOLbsSkinButton>(this)] {
        if (bouton && bouton->isVisible() && bouton->isEnabled())
            bouton->Click();
    });
    // Set before the handler runs, so whatever the handler does to the modal result comes last.
    if (canFocused_)
        DefinirModalResult(this, modalResult_);
    // A handler of the button's own goes before its action.
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->trigger();
}

void TOLbsSkinButton::SetAction(QAction* action)
{
    if (action == action_)
        return;
    action_ = action;
    // A glyph already given wins over the action's icon, and an action without icon leaves the
    // button without one.
    if (!action || !glyph_.isNull() || action->icon().isNull())
        return;
    const QList<QSize> tailles = action->icon().availableSizes();
    const QSize taille = tailles.isEmpty() ? QSize(16, 16) : tailles.front();
    QImage glyphe(taille, QImage::Format_RGB32);
    // The background is the colour PeindreGlypheTexte makes transparent, so only the icon itself
    // shows on the button's face.
    glyphe.fill(QColor(255, 0, 255));
    QPainter p(&glyphe);
    action->icon().paint(&p, QRect(QPoint(0, 0), taille));
    // The painter is closed before the image is passed on, so that SetGlyph receives a finished
    // picture.
    p.end();
    SetGlyph(glyphe);
}

bool TOLbsSkinButton::ToucheDialogue(int touche, Qt::KeyboardModifiers modificateurs)
{
    // Enter needs only the active default, whatever the modifiers; Escape below also needs a
    // focusable button and no Shift, Ctrl or Alt. True tells the caller that the key has been
    // used.
    if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && isEnabled() && isVisible() && actifParDefaut_) {
        Click();
        return true;
    }
    const bool sansModificateur = !(modificateurs & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (touche == Qt::Key_Escape && cancel_ && canFocused_ && isEnabled() && isVisible() && sansModificateur) {
        Click();
        return true;
    }
    return false;
}

bool TOLbsSkinButton::CaractereDialogue(QChar caractere)
{
    if (!EstAccelerateur(caractere, caption_) || !canFocused_ || !isEnabled() || !isVisible())
        return false;
    // The focus moves first, so the field being left has lost it before the click's handler runs.
    setFocus(Qt::ShortcutFocusReason);
    Click();
    return true;
}

void TOLbsSkinButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // If the focus does not come, the press is dropped. appui_ then stays false, and the release
    // that follows is left to QWidget.
    if (canFocused_ && window()->focusWidget() != this) {
        setFocus(Qt::MouseFocusReason);
        if (window()->focusWidget() != this)
            return;
    }
    appui_ = true;
    if (!down_) {
        sourisDessus_ = true;
        SetDown(true);
        // A group button clicks on the press, an ordinary one on the release.
        if (groupIndex_ != 0)
            Click();
        // The release of this same press must not raise the button again; only a press that finds
        // a group button already down permits it.
        relachementPermis_ = false;
    } else if (groupIndex_ != 0) {
        relachementPermis_ = true;
    }
}

// Qt sends this event in place of the second press, so without it one of two quick clicks would be
// lost.
void TOLbsSkinButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TOLbsSkinButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !appui_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    appui_ = false;
    const bool dedans = rect().contains(e->position().toPoint());
    if (groupIndex_ == 0) {
        if (dedans) {
            // Raised before the click, so that the handler finds the button up. A release outside
            // cancels the press without any click.
            SetDown(false);
            Click();
        } else {
            down_ = false;
        }
    } else if (down_ && allowAllUp_ && relachementPermis_ && dedans) {
        SetDown(false);
        Click();
    }
    update();
}

void TOLbsSkinButton::keyPressEvent(QKeyEvent* e)
{
    if (!canFocused_) {
        e->ignore();
        return;
    }
    // Space shows the button pressed and clicks on its release, the auto-repeats being swallowed;
    // Return clicks at once.
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat())
            SetDown(true);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TOLbsSkinButton::keyReleaseEvent(QKeyEvent* e)
{
    if (canFocused_ && e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        SetDown(false);
        Click();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TOLbsSkinButton::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (canFocused_)
        update();
}

void TOLbsSkinButton::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (canFocused_) {
        // An ordinary button left while Space is held must not stay down. In a group, down_ is the
        // lasting choice and is kept.
        if (groupIndex_ == 0)
            down_ = false;
        update();
    }
}

void TOLbsSkinButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    // The hover flag is frozen while a group button is down. One pressed with the mouse therefore
    // keeps its bold, shifted caption after the pointer leaves; leaveEvent has the same test.
    if (groupIndex_ != 0 && down_)
        return;
    sourisDessus_ = true;
    update();
}

void TOLbsSkinButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (groupIndex_ != 0 && down_)
        return;
    sourisDessus_ = false;
    update();
}

void TOLbsSkinButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // NumeroGlyphe tests hover before disabled, so a flag left set would show picture 4 of a
        // four-picture strip instead of picture 2.
        sourisDessus_ = false;
        update();
    } else if (e->type() == QEvent::FontChange) {
        // The charter width depends on the font's metrics.
        AjusterLargeur();
    }
}

bool TOLbsSkinButton::event(QEvent* e)
{
    // A new parent can mean a new window, so the call made in the constructor is repeated.
    if (e->type() == QEvent::ParentChange)
        SurveillerTouchesDialogue(this);
    return QWidget::event(e);
}

void TOLbsSkinButton::PeindreGlypheTexte(QPainter& p, const QRect& zone, bool decale, bool gras, TColor couleurTexte)
{
    // Measured and drawn in the same font: the bold caption is wider, and the layout has to allow
    // for it.
    QFont police = font();
    if (gras)
        police.setBold(true);
    p.setFont(police);
    const QString texte = TexteSansAccelerateur(caption_);
    const QFontMetrics fm(police);
    const QSize tailleTexte = texte.isEmpty() ? QSize() : QSize(fm.horizontalAdvance(texte), fm.height());
    QImage image;
    if (!glyph_.isNull() && numGlyphs_ > 0) {
        const int largeur = glyph_.width() / numGlyphs_;
        const int n = NumeroGlyphe(AspectEnfonce() && sourisDessus_, sourisDessus_, !isEnabled(), numGlyphs_);
        // The pictures stand side by side with equal widths: in a strip of 64 pixels with four
        // pictures, number 3 starts at x = 32.
        image = glyph_.copy((n - 1) * largeur, 0, largeur, glyph_.height());
    }
    TDispositionGlyphe d = DisposerGlypheTexte(zone, image.size(), tailleTexte, layout_, margin_, spacing_);
    if (decale) {
        d.Glyphe += QPoint(1, 1);
        d.Texte.translate(1, 1);
    }
    if (!image.isNull()) {
        // Magenta is the pictures' transparent colour.
        QImage masque = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masque.height(); ++y)
            for (int x = 0; x < masque.width(); ++x)
                if ((masque.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    masque.setPixel(x, y, 0);
        p.drawImage(d.Glyphe, masque);
    }
    if (!texte.isEmpty()) {
        p.setPen(VersQColor(couleurTexte));
        p.drawText(d.Texte, Qt::AlignCenter | Qt::TextShowMnemonic, caption_);
    }
}

void TOLbsSkinButton::PeindreSansSkin(QPainter& p)
{
    const bool enfonce = AspectEnfonce();
    const QRect r = rect();
    TColor cadre = clBtnShadow, fond = clBtnFace;
    // Pressed comes before hover, and keyboard focus gets the same shades as hover because this
    // look draws no focus frame.
    if (enfonce) {
        cadre = 0x800000;
        fond = 0xB59385;
    } else if (sourisDessus_ || (hasFocus() && canFocused_)) {
        cadre = 0x800000;
        fond = 0xD2BDB6;
    }
    PeindreFaceEncadree(this, p, VersQColor(fond), VersQColor(cadre));
    PeindreGlypheTexte(p, r, enfonce, false, isEnabled() ? clBlack : clBtnShadow);
}

void TOLbsSkinButton::PeindreFace(QPainter& p, const QPalette& jeu)
{
    const bool enfonce = AspectEnfonce();
    QPalette::ColorRole haut = QPalette::Window, bas = QPalette::Midlight, cadre = QPalette::Dark;
    if (!isEnabled()) {
        // The same shade at both ends makes a disabled face flat, and being tested first, it hides
        // the pressed and hover looks.
        haut = bas = QPalette::Window;
        cadre = QPalette::Mid;
    } else if (enfonce) {
        haut = QPalette::Mid;
        bas = QPalette::Midlight;
        cadre = QPalette::Shadow;
    } else if (sourisDessus_) {
        haut = QPalette::Light;
        bas = QPalette::Mid;
        cadre = QPalette::Shadow;
    }
    PeindreFaceEncadree(this, p, jeu.color(haut), jeu.color(cadre), jeu.color(bas));
    const QRect zoneTexte = rect().adjusted(3, 3, -3, -3);
    TColor couleur = clBlack;
    bool gras = false;
    if (!isEnabled())
        couleur = DepuisQColor(jeu.color(QPalette::Mid));
    else if (enfonce && sourisDessus_)
        gras = true;
    else if (sourisDessus_)
        gras = true;
    // The caption shifts by a pixel only when pressed under the pointer; Space held with the
    // pointer elsewhere changes the face but not the text's place.
    PeindreGlypheTexte(p, zoneTexte, enfonce && sourisDessus_, gras, couleur);
    if (hasFocus() && canFocused_) {
        // On a 75 x 26 button at rest, the text zone covers x 3 to 71 and y 3 to 22, so the
        // outline runs over x 2 to 71 and y 2 to 23. Margins 3 and 5 both reach beyond the face
        // and are cut to x 1 to 72 and y 1 to 23.
        const int marge = enfonce ? 5 : (sourisDessus_ ? 3 : 1);
        const QRect autour = zoneTexte.adjusted(-marge, -marge, marge - 1, marge);
        TOptionCadreFocus focus;
        focus.initFrom(this);
        // Dotted on the pixels of autour's outline that lie inside the face,
        // in the caption's colour: white dots vanish on the light faces of
        // the colour sets, and a button whose focus cannot be seen would
        // still take Return and Space.
        focus.rect = autour.intersected(rect().adjusted(1, 1, -2, -2)).adjusted(0, 0, 1, 1);
        focus.Couleur = VersQColor(couleur);
        StyleOL(this).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, this);
    }
}

void TOLbsSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (OLSkinData())
        PeindreFace(p, palette());
    else
        PeindreSansSkin(p);
}

// ---------------------------------------------------------------------------
// TOLbsSkinScrollBar

TOLbsSkinScrollBar::TOLbsSkinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetMasqueArrondi(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
    connect(this, &QScrollBar::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange(this);
    });
    Appliquer();
    AdopterStyleOL(this);
}

void TOLbsSkinScrollBar::SetMin(int v)
{
    // The three bounds are stored as given and the range is worked out again from all of them, so
    // the final range does not depend on the order of the setters.
    min_ = v;
    Appliquer();
}

void TOLbsSkinScrollBar::SetMax(int v)
{
    max_ = v;
    Appliquer();
}

void TOLbsSkinScrollBar::SetPageSize(int v)
{
    pageSize_ = std::max(0, v);
    Appliquer();
}

void TOLbsSkinScrollBar::Appliquer()
{
    const int page = std::max(1, pageSize_);
    setRange(min_, std::max(min_, max_ - page + 1));
    setPageStep(page);
}

bool TOLbsSkinScrollBar::AspectSkin() const { return OLSkinData() || !isEnabled(); }

void TOLbsSkinScrollBar::initStyleOption(QStyleOptionSlider* option) const
{
    QScrollBar::initStyleOption(option);
    // Changed after the base class has filled the option, and in the option only. A bar that is
    // disabled without skin data gets the grey set.
    if (AspectSkin())
        option->palette = PaletteJeuCouleurs(JeuPalette(this, OLSkinData() != nullptr), option->palette);
}

// ---------------------------------------------------------------------------
// TOLbsSkinGauge

TOLbsSkinGauge::TOLbsSkinGauge(QWidget* parent) : QProgressBar(parent), TOLSkinnableControle(this)
{
    resize(width(), 17);
    setTextVisible(false);
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetMasqueArrondi(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
}

// The skin's bar: a vertical gradient around the bar colour, which fills
// most rows so that it is the picture's dominant colour.
static QImage ImageBarreSkin()
{
    const QColor milieu(0x33, 0xFF, 0x33);
    QImage image(4, 17, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Rows 4 to 12 keep the plain colour, nine of 17. Above, the factor falls from 132 to 108
        // towards the middle; below, the darkening climbs from 108 to 132.
        QColor c = milieu;
        if (y < 4)
            c = milieu.lighter(100 + (4 - y) * 8);
        else if (y > 12)
            c = milieu.darker(100 + (y - 12) * 8);
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, c.rgb());
    }
    return image;
}

void TOLbsSkinGauge::LireObjetSkin(TOLbsSkinData* donnees)
{
    // The picture is built once, at the first paint with skin data; later paints find it there and
    // return.
    if (!donnees || !barre_.isNull())
        return;
    // A private copy, so that recolouring leaves other gauges alone.
    barre_ = ImageBarreSkin();
    QImage mesure = barre_;
    const TColor dominante = TUtilitairesCouleur::CouleurDominante(mesure);
    if (olCouleur_ != dominante) {
        // Goes straight to the colour asked for, including one set before the first paint. From
        // here on the picture stands in olCouleur_, which SetOLCouleur names as the colour to
        // replace.
        donnees->RecolorerCouleur(barre_, dominante, olCouleur_, false);
        ++recolorations_;
    }
}

void TOLbsSkinGauge::SetOLCouleur(TColor c)
{
    if (c == olCouleur_)
        return;
    // Without a picture there is nothing to recolour: the new colour is only stored, and
    // LireObjetSkin applies it when it builds the bar.
    if (TOLbsSkinData* donnees = OLSkinData(); donnees && !barre_.isNull()) {
        donnees->RecolorerCouleur(barre_, olCouleur_, c, false);
        ++recolorations_;
    }
    olCouleur_ = c;
    update();
}

void TOLbsSkinGauge::paintEvent(QPaintEvent*)
{
    TOLbsSkinData* donnees = OLSkinData();
    QPainter p(this);
    const QRect r = rect();
    PeindreFaceEncadree(this, p, donnees ? palette().color(QPalette::Window) : VersQColor(clWhite),
                        donnees ? palette().color(QPalette::Mid) : VersQColor(clBtnShadow));
    const int etendue = maximum() - minimum();
    // An empty range gives 0 instead of a division by zero, and a value below the minimum, as
    // after QProgressBar's reset(), also counts as 0. From 0 to 200, a value of 50 gives 0.25.
    const double part = etendue > 0 ? std::clamp(double(value() - minimum()) / etendue, 0.0, 1.0) : 0.0;
    const QRect interieur = r.adjusted(2, 2, -2, -2);
    QRect barre = interieur;
    if (Vertical) {
        const int h = static_cast<int>(interieur.height() * part);
        // A vertical bar grows upwards from the bottom edge. At height 0 its top falls one row
        // below its bottom, which makes the rectangle empty and skips the drawing.
        barre.setTop(interieur.bottom() - h + 1);
    } else {
        barre.setWidth(static_cast<int>(interieur.width() * part));
    }
    // Must precede the test on barre_, or the first paint with skin data would still use the plain
    // gradient.
    LireObjetSkin(donnees);
    if (!barre.isEmpty() && donnees && !barre_.isNull()) {
        // The picture is stretched over the bar; the quarter turn keeps its gradient running
        // across a vertical bar instead of along it.
        p.drawImage(barre, Vertical ? barre_.transformed(QTransform().rotate(90)) : barre_);
    } else if (!barre.isEmpty()) {
        const QColor couleur = VersQColor(olCouleur_);
        QLinearGradient degrade(barre.topLeft(), Vertical ? barre.topRight() : barre.bottomLeft());
        degrade.setColorAt(0, couleur.lighter(130));
        degrade.setColorAt(0.5, couleur);
        degrade.setColorAt(1, couleur.darker(115));
        p.fillRect(barre, degrade);
    }
    if (ShowProgressText) {
        p.setPen(Qt::black);
        // The percentage is cut, not rounded, so 100 % appears only when the bar is full.
        const QString texte = ShowPercent ? QString::number(static_cast<int>(part * 100)) + QStringLiteral(" %")
                                          : QString::number(value());
        p.drawText(r, Qt::AlignCenter, texte);
    }
}

// ---------------------------------------------------------------------------
// Panels

TOLbsSkinPanel::TOLbsSkinPanel(QWidget* parent) : QFrame(parent), TOLSkinnableControle(this)
{
    AdopterStyleOL(this);
    resize(width(), 17);
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetMasqueArrondi(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
}

void TOLbsSkinPanel::initStyleOption(QStyleOptionFrame* option) const
{
    // The base call comes first because it fills the whole option, which would overwrite the
    // rectangle and shades set below. These go into the option's copy of the palette, so the
    // panel's own palette is unchanged.
    QFrame::initStyleOption(option);
    TOLbsSkinData* donnees = OLSkinData();
    const TColor fond = donnees ? CouleurJeu(donnees->SkinJeuxCouleurs(), QPalette::Window) : clBtnFace;
    const TColor cadre = donnees ? CouleurJeu(donnees->SkinJeuxCouleurs(), QPalette::Mid) : clBtnShadow;
    option->rect = rect();
    option->palette.setColor(QPalette::Window, VersQColor(fond));
    option->palette.setColor(QPalette::Mid, VersQColor(cadre));
}

TOLbsSkinPanelEdit::TOLbsSkinPanelEdit(QWidget* parent) : TOLbsSkinPanel(parent)
{
    setFont(PoliceArial8(true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
}

QRect TOLbsSkinPanelEdit::RectangleInterieur(int genre) const { return RectangleInterieur(rect(), genre); }

QRect TOLbsSkinPanelEdit::RectangleInterieur(const QRect& client, int genre)
{
    switch (genre) {
    case 0:
        // A client area of 100 x 20 at the origin becomes 98 x 18 at (2, 2) for kind 0, and 97 x
        // 19 at (2, 1) for kind 1. Any other kind returns it whole.
        return client.adjusted(2, 2, 0, 0);
    case 1:
        return client.adjusted(2, 1, -1, 0);
    default:
        return client;
    }
}
