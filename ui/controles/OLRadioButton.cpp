#include "ui/controles/OLRadioButton.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// The plain radio button that has just lost the focus, kept until the
// event loop runs again: the focus goes from one widget to the next within
// one step.
QPointer<QWidget>& boutonSortant()
{
    static QPointer<QWidget> bouton;
    return bouton;
}

} // namespace

TOLCustomRadioButton::TOLCustomRadioButton(QWidget* parent, int policeSkin) : TOLCustomCBRB(parent, policeSkin) {}

void TOLCustomRadioButton::focusOutEvent(QFocusEvent* e)
{
    TOLCustomCBRB::focusOutEvent(e);
    if (OLSkinInformations.Habille())
        return;
    boutonSortant() = this;
    QTimer::singleShot(0, [] { boutonSortant() = nullptr; });
}

void TOLCustomRadioButton::focusInEvent(QFocusEvent* e)
{
    TOLCustomCBRB::focusInEvent(e);
    QWidget* precedent = boutonSortant();
    boutonSortant() = nullptr;
    if (precedent && precedent != this)
        Click();
}

void TOLCustomRadioButton::DecocherGroupe()
{
    if (!parentWidget())
        return;
    for (QObject* o : parentWidget()->children())
        if (auto* r = dynamic_cast<TOLCustomRadioButton*>(o); r && r != this && r->groupeIndex_ == groupeIndex_) {
            r->SetChecked(false);
            r->setFocusPolicy(Qt::NoFocus);
        }
}

void TOLCustomRadioButton::EtatChange()
{
    if (!Checked())
        return;
    setFocusPolicy(Qt::StrongFocus);
    DecocherGroupe();
    if (OnClick)
        OnClick(this);
}

void TOLCustomRadioButton::Basculer()
{
    if (!Checked())
        SetChecked(true);
    update();
}

void TOLCustomRadioButton::PeindreBoite(QPainter& p, int haut)
{
    TOptionCase cercle;
    cercle.initFrom(this);
    cercle.rect = QRect(GaucheBoite(), haut, TailleBoite(), TailleBoite());
    cercle.Cadre = VersQColor(isEnabled() ? CouleurCadre : CouleurDesactive);
    if (Appui())
        cercle.Fond = VersQColor(CouleurFondEnfonce());
    else if (isEnabled())
        cercle.Fond = VersQColor(CouleurFond);
    cercle.Marque = VersQColor(isEnabled() ? CouleurMarque() : CouleurDesactive);
    if (State() == cbChecked)
        cercle.Coche = TOptionCase::Pleine;
    // Reading right to left, an enabled button's dot is drawn with the
    // circle's outline pen: its edge in the frame colour.
    cercle.ContourPoint = LectureDroiteAGauche() && isEnabled();
    StyleOL(this).drawPrimitive(TOLStyle::PE_BoutonRadio, &cercle, &p, this);
}
