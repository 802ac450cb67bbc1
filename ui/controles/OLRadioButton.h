// The owner-painted radio button: one button checked per parent and
// GroupeIndex; a click never unchecks it. A radio button clicks itself when
// it takes the focus from a plain radio button (a skinned button losing the
// focus makes nobody click).
#pragma once

#include "ui/controles/OLCheckBox.h"

class TOLCustomRadioButton : public TOLCustomCBRB {
public:
    explicit TOLCustomRadioButton(QWidget* parent = nullptr, int policeSkin = -1);

    int GroupeIndex() const { return groupeIndex_; }
    void SetGroupeIndex(int v) { groupeIndex_ = v; }
    // The other buttons of the parent with the same GroupeIndex are
    // unchecked and leave the tab order.
    void DecocherGroupe();

protected:
    void EtatChange() override;
    void Basculer() override;
    bool BasculeAuClavier() const override { return false; }
    bool EstRadio() const override { return true; }
    void PeindreBoite(QPainter& p, int haut) override;
    QPalette::ColorRole RoleFondEnfonce() const override { return QPalette::Button; }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int groupeIndex_ = 0;
};
