// Owner-painted check boxes and radio buttons. TOLCustomCBRB holds what
// both share: the state, the click and keyboard handling, the focus, the
// automatic size, the colours and the skin holder (plain or skinned).
// Setting Checked or State fires OnClick (as a user's click does);
// CocherSansEvenement changes the state silently, for screens loading
// their settings.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/base/TypesControles.h"
#include "ui/style/OLSkinnable.h"

#include <QPalette>
#include <QWidget>

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The size of an automatically sized check box (radio false) or radio
// button: the caption's width (or, word-wrapped, the wrap width) and its
// height (at least the height of "W") beside the box.
struct TMesureCBRB {
    bool Radio = false;
    bool AvecLegende = false;
    bool RetourLigne = false;
    int LargeurTexte = 0;     // the caption on one line
    int HauteurW = 0;         // the height of "W"
    int HauteurCoupee = 0;    // the caption wrapped into LargeurCoupure()
    int LargeurActuelle = 0;  // the control's width
    int TailleBoite = 11;     // box side or circle diameter
};
// The width a word-wrapped caption is wrapped into.
int LargeurCoupure(const TMesureCBRB& m);
QSize TailleAutoCBRB(const TMesureCBRB& m);
// The focus rectangle of a control of that size (x and y of both corners,
// the right and bottom ones excluded).
QRect RectangleFocusCBRB(const TMesureCBRB& m, QSize taille);

class TOLCustomCBRB : public QWidget, public IToucheDialogue, public TOLSkinnableControle {
public:
    // Plain (policeSkin -1), the holder takes no skin data. Skinned (the
    // position of the skin's font to take), the holder gives the control
    // the colour-set palette (background Nuance1 unless the parent's, mark
    // Nuance6, pressed fill Nuance4 when its role is Mid) and that font,
    // and takes its nearest ancestor's skin data when polished or shown.
    explicit TOLCustomCBRB(QWidget* parent = nullptr, int policeSkin = -1);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState v);
    // The same changes as Checked, without EtatChange (no OnClick, no group).
    void CocherSansEvenement(bool v);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    // The background: the parent's Window colour unless a colour is given.
    // The colours live in the widget's palette: the colour in Window, the
    // mark in Shadow, the pressed fill in RoleFondEnfonce() (the colour-set
    // palette, PaletteJeuCouleurs, gives them as Nuance1, 6 and 4).
    bool ParentColor() const { return parentColor_; }
    TColor Color() const { return CouleurDuRole(QPalette::Window); }
    void SetColor(TColor c);
    TColor CouleurMarque() const { return CouleurDuRole(QPalette::Shadow); }
    void SetCouleurMarque(TColor c);
    TColor CouleurFondEnfonce() const { return CouleurDuRole(RoleFondEnfonce()); }
    void SetCouleurFondEnfonce(TColor c);
    TColor CouleurCadre = 0, CouleurFond = 0xFFFFFF, CouleurDesactive = 0;

    // Fired at each change of state.
    TEvenementControle OnClick;

    // Right-to-left reading, the widget's layout direction being right to
    // left: the drawing is mirrored, the box at the right edge, the caption
    // right-aligned before it, the focus rectangle mirrored.
    bool LectureDroiteAGauche() const { return layoutDirection() == Qt::RightToLeft; }

    // The control's click: Basculer.
    void Click();
    // Resizes to the caption when AutoSize.
    void AjusterTaille();

    bool ToucheDialogue(int, Qt::KeyboardModifiers) override { return false; }
    bool CaractereDialogue(QChar caractere) override;

protected:
    virtual bool FocusVisible() const;
    virtual void EtatChange() = 0;
    virtual void Basculer() = 0;
    virtual bool BasculeAuClavier() const = 0;
    virtual bool EstRadio() const = 0;
    virtual void PeindreBoite(QPainter& p, int haut) = 0;
    // The palette role of the pressed fill: Mid (a colour-set palette
    // changes it); a radio button keeps its own through a skin (Button).
    virtual QPalette::ColorRole RoleFondEnfonce() const { return QPalette::Mid; }

    TMesureCBRB Mesure() const;
    static constexpr int TailleBoite() { return 11; }
    // The left edge of the box (or circle): 1, or W - box - 1 reading right
    // to left.
    int GaucheBoite() const { return LectureDroiteAGauche() ? width() - TailleBoite() - 1 : 1; }
    bool Appui() const { return appui_; }

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Changer(bool v, bool notifier);
    TColor CouleurDuRole(QPalette::ColorRole role) const;
    QColor CouleurParent() const;
    void SetCouleurDuRole(QPalette::ColorRole role, TColor c);

    QString caption_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool checked_ = false;
    TCheckBoxState state_ = cbUnchecked;
    bool parentColor_ = true;
    bool allowGrayed_ = false;
    bool transparent_ = false;
    bool appui_ = false;
    bool construction_ = true;
};

class TOLCustomCheckBox : public TOLCustomCBRB {
public:
    explicit TOLCustomCheckBox(QWidget* parent = nullptr, int policeSkin = -1);

protected:
    void EtatChange() override;
    void Basculer() override;
    bool BasculeAuClavier() const override { return true; }
    bool EstRadio() const override { return false; }
    void PeindreBoite(QPainter& p, int haut) override;

private:
    bool peinture_ = false;
};
