/*
 * Spreads skin data and the enabled state through a widget tree. A control can take skin data from
 * its nearest ancestor that has some, and data set on a control goes down to its children.
 * Enabling also works downward, but stops at children that transmit it themselves.
 */
#include "ui/OLSkinnable.h"

#include <QWidget>

#include <algorithm>

namespace {

ISkinnable* skinnable(const QWidget* w) { return dynamic_cast<ISkinnable*>(const_cast<QWidget*>(w)); }

// Returns a copy of the list, so that callers can go on looping if a setter moves a child to
// another parent.
std::vector<QWidget*> enfantsDirects(QWidget* w)
{
    std::vector<QWidget*> enfants;
    for (QObject* o : w->children())
        if (auto* e = qobject_cast<QWidget*>(o))
            enfants.push_back(e);
    return enfants;
}

} // namespace

void TOLCustomSkinnable::SetOLSkinData(TOLbsSkinData* valeur)
{
    if (valeur == skinData_)
        return;
    skinData_ = valeur;
    // Children come first, then the control's own callback. Null goes down to the children too,
    // but doesn't run the callback.
    if (controle_)
        TOutilSkinnable::AppliquerAuxEnfants(controle_, valeur);
    if (valeur && surChangement_)
        surChangement_(valeur);
}

bool TOLCustomSkinnable::ChercherSkinData()
{
    TOLbsSkinData* trouvee = nullptr;
    if (!controle_ || !TOutilSkinnable::ChercherSkinDataParents(controle_, trouvee))
        return false;
    SetOLSkinData(trouvee);
    return true;
}

void TOLCustomSkinnable::InitialiserSkinData()
{
    if (!ADesSkinData())
        ChercherSkinData();
}

// With notifier true the children lose their skin data as well; with false only this pointer is
// cleared.
void TOLCustomSkinnable::OublierSkinData(bool notifier)
{
    if (notifier)
        SetOLSkinData(nullptr);
    else
        skinData_ = nullptr;
}

bool TOutilSkinnable::ChercherSkinDataParents(const QWidget* controle, TOLbsSkinData*& skinData)
{
    for (const QWidget* p = controle ? controle->parentWidget() : nullptr; p; p = p->parentWidget())
        if (ISkinnable* s = skinnable(p); s && s->ADesSkinData()) {
            skinData = s->OLSkinData();
            return true;
        }
    return false;
}

bool TOutilSkinnable::ChercherSkinDataControle(const QWidget* controle, TOLbsSkinData*& skinData)
{
    if (ISkinnable* s = skinnable(controle); s && s->ADesSkinData()) {
        skinData = s->OLSkinData();
        return true;
    }
    return ChercherSkinDataParents(controle, skinData);
}

void TOutilSkinnable::AppliquerAuxEnfants(QWidget* controle, TOLbsSkinData* skinData)
{
    if (!controle)
        return;
    for (QWidget* enfant : enfantsDirects(controle)) {
        if (ISkinnable* s = skinnable(enfant)) {
            // A child with data of its own keeps it, except when null clears it.
            if (!s->ADesSkinData() || !skinData)
                s->SetOLSkinData(skinData);
        } else {
            // A plain container can't hold skin data, so its children are visited in its place: a
            // check box inside one is still reached.
            AppliquerAuxEnfants(enfant, skinData);
        }
    }
}

void TOLTransmetteurActivation::Transmettre(bool actif)
{
    ActiverEnfants(controle_, actif, {});
    if (actif && surActivation_)
        surActivation_(controle_);
    if (controle_)
        controle_->update();
}

void TOLTransmetteurActivation::ActiverEnfants(QWidget* controle, bool actif, const std::vector<QWidget*>& exclusions)
{
    if (!controle)
        return;
    for (QWidget* enfant : enfantsDirects(controle)) {
        const bool exclu = std::find(exclusions.begin(), exclusions.end(), enfant) != exclusions.end();
        if (!exclu)
            enfant->setEnabled(actif);
        // A child that transmits is switched, but its own children are left to it; an excluded
        // child is skipped with its whole subtree.
        if (!exclu && !dynamic_cast<ITransmetteurActivation*>(enfant))
            ActiverEnfants(enfant, actif, exclusions);
    }
}
