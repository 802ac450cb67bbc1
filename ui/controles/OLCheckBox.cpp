/*
 * Paints and drives a check box, and supplies the base it shares with radio buttons. Three plain
 * functions turn a TMesureCBRB into a wrap width, an automatic size and a focus rectangle, so that
 * arithmetic needs no widget. Mesure() fills the structure for both AjusterTaille() and
 * paintEvent(), which keeps size and drawing in step. Mouse, keyboard and accelerator input meet
 * in Click(), which calls the derived class's Basculer(); for a check box, SetState() then stores
 * the state, repaints and reports through EtatChange().
 */
#include "ui/controles/OLCheckBox.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A check box without a caption gets no gap, so its automatic width is 0 + 11 + 0 + 2 = 13. A
// radio button keeps its 12 even without a caption.
int Ecart(const TMesureCBRB& m) { return m.Radio ? 12 : (m.AvecLegende ? 12 : 0); }

} // namespace

int LargeurCoupure(const TMesureCBRB& m)
{
    // A captioned check box 93 wide leaves 93 - 11 - 12 - 2 = 68. A very narrow control can give
    // zero or less, which Mesure() raises to 1 before wrapping.
    return m.LargeurActuelle - m.TailleBoite - Ecart(m) - (m.Radio ? 0 : 2);
}

QSize TailleAutoCBRB(const TMesureCBRB& m)
{
    int largeurTexte = m.LargeurTexte;
    int hauteurTexte = m.HauteurW;
    if (m.RetourLigne) {
        // The terms taken off here are added back below, so a wrapped control keeps its current
        // width and only its height follows the text.
        largeurTexte = LargeurCoupure(m);
        hauteurTexte = std::max(m.HauteurCoupee, m.HauteurW);
    }
    // A text height of 14 gives max(11, 16) + 4 = 20. The box decides the height only when the
    // text is less than 9 high.
    const int hauteur = std::max(m.TailleBoite, hauteurTexte + 2) + 4;
    const int largeur = largeurTexte + m.TailleBoite + Ecart(m) + (m.Radio ? 0 : 2);
    return {largeur, hauteur};
}

QRect RectangleFocusCBRB(const TMesureCBRB& m, QSize taille)
{
    const int w = taille.width();
    const int h = taille.height();
    int largeurTexte = m.LargeurTexte;
    int hauteurTexte = m.HauteurW;
    if (m.RetourLigne) {
        largeurTexte = m.LargeurActuelle - m.TailleBoite - 12;
        hauteurTexte = std::max(m.HauteurCoupee, m.HauteurW);
    }
    // Same height as in TailleAutoCBRB(), centred in the control. With h = 30 and c = 20 the frame
    // runs from 7 to 23; a control lower than its content gets a frame one pixel inside its top
    // and bottom instead.
    const int c = std::max(m.TailleBoite, hauteurTexte + 2) + 4;
    int haut = (h - c) / 2 + 2;
    int bas = (h + c) / 2 - 2;
    if (h < c) {
        haut = 1;
        bas = h - 1;
    }
    const int contenu = largeurTexte + m.TailleBoite + Ecart(m) + (m.Radio ? 0 : 2);
    // With a caption, a content width of 75 in a control of 75 puts the right edge at 70. Without
    // one, the check box's content is 13 and the edge lies just past it, at 14.
    const int droite = (!m.Radio && !m.AvecLegende) ? std::min(w, contenu) + 1 : std::min(w, contenu) - 5;
    return QRect(QPoint(0, haut), QPoint(droite - 1, bas - 1));
}

// ---------------------------------------------------------------------------
// TOLCustomCBRB

TOLCustomCBRB::TOLCustomCBRB(QWidget* parent, int policeSkin) : QWidget(parent), TOLSkinnableControle(this)
{
    const QPalette gris = PaletteJeuCouleurs(JeuCouleursGris());
    QPalette couleurs = palette();
    couleurs.setColor(QPalette::Window, gris.color(QPalette::Window));
    couleurs.setColor(QPalette::Shadow, gris.color(QPalette::Shadow));
    couleurs.setColor(QPalette::Mid, gris.color(QPalette::Mid));
    // Button starts with the same colour as Mid, so a class that returns Button from
    // RoleFondEnfonce() begins with the same pressed fill.
    couleurs.setColor(QPalette::Button, gris.color(QPalette::Mid));
    setPalette(couleurs);
    CouleurCadre = DepuisQColor(gris.color(QPalette::Mid));
    CouleurDesactive = DepuisQColor(gris.color(QPalette::Mid));
    resize(93, 17);
    setFocusPolicy(Qt::StrongFocus);
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    // construction_ is still true here: a FontChange sent by this call must not reach Mesure(),
    // whose EstRadio() is pure virtual until the derived class is built.
    setFont(police);
    SurveillerTouchesDialogue(this);
    construction_ = false;
    if (policeSkin < 0) {
        OLSkinInformations.SetHabille(false);
        return;
    }
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPoliceDuSkin(policeSkin);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
}

TMesureCBRB TOLCustomCBRB::Mesure() const
{
    const QFontMetrics fm(font());
    TMesureCBRB m;
    m.Radio = EstRadio();
    m.AvecLegende = !caption_.isEmpty();
    m.RetourLigne = wordWrap_;
    const QString texte = TexteSansAccelerateur(caption_);
    m.LargeurTexte = caption_.isEmpty() ? 0 : fm.horizontalAdvance(texte);
    m.HauteurW = fm.height();
    m.LargeurActuelle = width();
    // LargeurCoupure() reads Radio, AvecLegende and LargeurActuelle, so they must be filled in
    // before this point. The height of 100000 leaves room for any normal number of lines.
    if (wordWrap_ && !caption_.isEmpty())
        m.HauteurCoupee =
            fm.boundingRect(QRect(0, 0, std::max(1, LargeurCoupure(m)), 100000), Qt::TextWordWrap, texte).height();
    return m;
}

void TOLCustomCBRB::AjusterTaille()
{
    if (!autoSize_ || construction_)
        return;
    resize(TailleAutoCBRB(Mesure()));
    update();
}

void TOLCustomCBRB::SetCaption(const QString& c)
{
    caption_ = c;
    AjusterTaille();
    update();
}

void TOLCustomCBRB::SetAutoSize(bool v)
{
    autoSize_ = v;
    AjusterTaille();
}

void TOLCustomCBRB::SetWordWrap(bool v)
{
    if (v == wordWrap_)
        return;
    wordWrap_ = v;
    AjusterTaille();
}

void TOLCustomCBRB::Changer(bool v, bool notifier)
{
    // A greyed box has checked_ false. Without the second test, Changer(false) would take it for
    // already unchecked and leave it grey.
    if (v == checked_ && state_ != cbGrayed)
        return;
    checked_ = v;
    state_ = v ? cbChecked : cbUnchecked;
    update();
    if (notifier)
        EtatChange();
}

void TOLCustomCBRB::SetChecked(bool v) { Changer(v, true); }

void TOLCustomCBRB::CocherSansEvenement(bool v) { Changer(v, false); }

void TOLCustomCBRB::SetState(TCheckBoxState v)
{
    // Unlike Changer(), this has no test for an unchanged value: setting the same state again
    // still calls EtatChange(). Grey counts as not checked.
    state_ = v;
    checked_ = v == cbChecked;
    update();
    EtatChange();
}

void TOLCustomCBRB::SetTransparent(bool v)
{
    transparent_ = v;
    update();
}

TColor TOLCustomCBRB::CouleurDuRole(QPalette::ColorRole role) const { return DepuisQColor(palette().color(role)); }

void TOLCustomCBRB::SetCouleurDuRole(QPalette::ColorRole role, TColor c)
{
    QPalette couleurs = palette();
    couleurs.setColor(role, VersQColor(c));
    setPalette(couleurs);
    update();
}

void TOLCustomCBRB::SetColor(TColor c)
{
    parentColor_ = false;
    SetCouleurDuRole(QPalette::Window, c);
}

void TOLCustomCBRB::SetCouleurMarque(TColor c) { SetCouleurDuRole(QPalette::Shadow, c); }

void TOLCustomCBRB::SetCouleurFondEnfonce(TColor c) { SetCouleurDuRole(RoleFondEnfonce(), c); }

bool TOLCustomCBRB::FocusVisible() const { return focusPolicy() != Qt::NoFocus && hasFocus(); }

void TOLCustomCBRB::Click() { Basculer(); }

bool TOLCustomCBRB::CaractereDialogue(QChar caractere)
{
    // A hidden or disabled control declines the character. Otherwise the focus moves before the
    // click, so that a handler run by the click finds it already here.
    if (!EstAccelerateur(caractere, caption_) || !isEnabled() || !isVisible())
        return false;
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::ShortcutFocusReason);
    Click();
    return true;
}

void TOLCustomCBRB::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        appui_ = true;
        if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
            setFocus(Qt::MouseFocusReason);
    }
    update();
}

// Qt sends this event in place of the second press. Treating it as a press makes two quick clicks
// toggle twice.
void TOLCustomCBRB::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TOLCustomCBRB::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    // Worked out before appui_ is cleared. A release outside the control cancels the click, and
    // appui_ is false again by the time Click() runs its handlers.
    const bool clic = appui_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        appui_ = false;
    update();
    if (clic && isEnabled())
        Click();
}

void TOLCustomCBRB::keyPressEvent(QKeyEvent* e)
{
    // Space is kept from the base class and thus from the parent; the toggle itself waits for the
    // release.
    if (e->key() == Qt::Key_Space && BasculeAuClavier())
        return;
    QWidget::keyPressEvent(e);
}

void TOLCustomCBRB::keyReleaseEvent(QKeyEvent* e)
{
    QWidget::keyReleaseEvent(e);
    const int t = e->key();
    // A key held down also produces auto-repeat releases, which would toggle the control again and
    // again.
    if (!e->isAutoRepeat() && BasculeAuClavier() && (t == Qt::Key_Space || t == Qt::Key_Return || t == Qt::Key_Enter) &&
        hasFocus() && isEnabled()) {
        update();
        Click();
    }
}

void TOLCustomCBRB::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void TOLCustomCBRB::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TOLCustomCBRB::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        AjusterTaille();
    else if (e->type() == QEvent::EnabledChange || e->type() == QEvent::LayoutDirectionChange)
        update();
}

bool TOLCustomCBRB::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        SurveillerTouchesDialogue(this);
    else if (e->type() == QEvent::Polish)
        AjusterTaille(); // once its class is complete
    return QWidget::event(e);
}

QColor TOLCustomCBRB::CouleurParent() const
{
    return (parentWidget() ? parentWidget()->palette() : QApplication::palette(this)).color(QPalette::Window);
}

void TOLCustomCBRB::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), parentColor_ ? CouleurParent() : palette().color(QPalette::Window));
    const TMesureCBRB m = Mesure();
    // Uses the height of one line, not the wrapped height, so the box stays beside the first line:
    // a line of 14 gives (14 + 6 - 11) / 2 = 4.
    const int haut = (m.HauteurW + 6 - TailleBoite()) / 2;
    PeindreBoite(p, haut);
    const int hauteurTexte = wordWrap_ ? std::max(m.HauteurCoupee, m.HauteurW) : m.HauteurW;
    const int y = hauteurTexte >= height() ? 1 : (height() - hauteurTexte) / 2;
    if (!caption_.isEmpty()) {
        p.setFont(font());
        p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : VersQColor(CouleurDesactive));
        const bool rtl = LectureDroiteAGauche();
        const QRect zone = rtl ? QRect(QPoint(6, y), QPoint(width() - TailleBoite() - 6 - 1, height() - 1 - 1))
                               : QRect(QPoint(TailleBoite() + 6, y), QPoint(width() - 6 - 1, height() - 1 - 1));
        // AlignAbsolute stops Qt from mirroring, in a right-to-left layout, the side already
        // chosen here.
        const int drapeaux = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop |
                             Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine);
        p.drawText(zone, drapeaux, caption_);
    }
    if (FocusVisible()) {
        TOptionCadreFocus focus;
        focus.initFrom(this);
        focus.rect = RectangleFocusCBRB(m, size());
        // Mirroring swaps the two sides: in a control 75 wide, a frame from 0 to 69 becomes 5 to
        // 74.
        if (LectureDroiteAGauche())
            focus.rect = QRect(QPoint(width() - 1 - focus.rect.right(), focus.rect.top()),
                               QPoint(width() - 1 - focus.rect.left(), focus.rect.bottom()));
        focus.Couleur = palette().color(QPalette::WindowText);
        StyleOL(this).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, this);
    }
}

// ---------------------------------------------------------------------------
// TOLCustomCheckBox

TOLCustomCheckBox::TOLCustomCheckBox(QWidget* parent, int policeSkin) : TOLCustomCBRB(parent, policeSkin) {}

void TOLCustomCheckBox::EtatChange()
{
    if (OnClick)
        OnClick(this);
}

void TOLCustomCheckBox::Basculer()
{
    if (!isEnabled())
        return;
    // The cycle is unchecked, grey when allowed, checked, unchecked. A grey box goes on to checked
    // even if AllowGrayed has been turned off since.
    switch (State()) {
    case cbUnchecked:
        SetState(AllowGrayed() ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
    update();
}

void TOLCustomCheckBox::PeindreBoite(QPainter& p, int haut)
{
    // Stops a second, nested drawing if the style's drawing leads back here.
    if (peinture_)
        return;
    peinture_ = true;
    TOptionCase boite;
    boite.initFrom(this);
    boite.rect = QRect(GaucheBoite(), haut, TailleBoite(), TailleBoite());
    boite.Cadre = VersQColor(isEnabled() ? CouleurCadre : CouleurDesactive);
    // The press comes before the enabled state. A disabled box that is not pressed leaves Fond at
    // the option's own default.
    if (Appui())
        boite.Fond = VersQColor(CouleurFondEnfonce());
    else if (isEnabled())
        boite.Fond = VersQColor(CouleurFond);
    boite.Marque = VersQColor(isEnabled() ? CouleurMarque() : CouleurDesactive);
    if (State() != cbUnchecked)
        boite.Coche = State() == cbChecked ? TOptionCase::Pleine : TOptionCase::Tramee;
    StyleOL(this).drawPrimitive(TOLStyle::PE_CaseACocher, &boite, &p, this);
    peinture_ = false;
}
