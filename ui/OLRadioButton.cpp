#include "ui/OLRadioButton.h"

#include "ui/UtilitairesCouleur.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <typeinfo>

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

TOLCustomRadioButton::TOLCustomRadioButton(QWidget* parent) : TOLCustomCBRB(parent) {}

void TOLCustomRadioButton::focusOutEvent(QFocusEvent* e)
{
    TOLCustomCBRB::focusOutEvent(e);
    if (typeid(*this) != typeid(TOLCustomRadioButton))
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
    const int diametre = TailleBoite();
    const QRect cercle(GaucheBoite(), haut, diametre, diametre);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(VersQColor(isEnabled() ? CouleurCadre : CouleurDesactive));
    if (Appui())
        p.setBrush(VersQColor(CouleurFondEnfonce()));
    else if (isEnabled())
        p.setBrush(VersQColor(CouleurFond));
    else
        p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(cercle).adjusted(0.5, 0.5, -0.5, -0.5));
    if (State() == cbChecked) {
        const double point = 5;
        const QPointF centre = QRectF(cercle).center();
        // Reading right to left, an enabled button's dot is drawn with the
        // circle's outline pen: its edge in the frame colour.
        if (LectureDroiteAGauche() && isEnabled())
            p.setPen(VersQColor(CouleurCadre));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(isEnabled() ? CouleurMarque() : CouleurDesactive));
        p.drawEllipse(centre, point / 2, point / 2);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}
