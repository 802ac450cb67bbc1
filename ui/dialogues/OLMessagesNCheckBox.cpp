/*
 * Gives message dialogs a content frame that can be read and changed through one accessor object.
 * The dialog constructors build their window with a factory for that frame, and the accessor then
 * finds the frame again through the dialog on each call instead of keeping a pointer to it. Reads
 * go straight to the frame. Changes pass through one template helper, which applies them and then
 * lets the dialog fit its size, so a caller never has to ask for a new layout.
 */
#include "ui/dialogues/OLMessagesNCheckBox.h"

#include <QAbstractButton>

// The lambda captures nothing, so the factory can be kept or copied after this call has returned.
TFabriqueContenu FabriqueNCheckBox()
{
    return [](QWidget* parent) -> QWidget* { return new TFrameNCheckBox(parent); };
}

// The frame is looked up afresh each time because this object is built before the dialog's
// constructor body creates the content; a pointer taken at construction would be too early.
// qobject_cast turns both null content and a widget of another class into null, so callers have
// one case to test.
TFrameNCheckBox* TOLCustomNCheckBox::frame() const
{
    return dialogue_ ? qobject_cast<TFrameNCheckBox*>(dialogue_->Contenu()) : nullptr;
}

// Every setter goes through here. f runs before changer returns, which is why the lambdas below
// can capture their arguments by reference. The template can be defined in this file because it is
// private and instantiated only here.
template <class F> void TOLCustomNCheckBox::changer(F f)
{
    if (TFrameNCheckBox* c = frame()) {
        f(*c);
        // Must follow f, so that the dialog is measured with the change already made. It runs even
        // when f found no control to change.
        dialogue_->AjusterTaille();
    }
}

std::string TOLCustomNCheckBox::Message() { return frame() ? frame()->Message() : std::string(); }
std::string TOLCustomNCheckBox::MessageQuestion() { return frame() ? frame()->MessageQuestion() : std::string(); }
std::string TOLCustomNCheckBox::LibelleCheckBoxBas()
{
    return frame() ? frame()->LibelleCheckBoxBas() : std::string();
}
std::string TOLCustomNCheckBox::TitreMessage() { return frame() ? frame()->TitreMessage() : std::string(); }
std::string TOLCustomNCheckBox::TitreQuestion() { return frame() ? frame()->TitreQuestion() : std::string(); }
void TOLCustomNCheckBox::SetMessage(const std::string& t)
{
    changer([&](TFrameNCheckBox& c) { c.SetMessage(t); });
}
void TOLCustomNCheckBox::SetMessageQuestion(const std::string& t)
{
    changer([&](TFrameNCheckBox& c) { c.SetMessageQuestion(t); });
}
void TOLCustomNCheckBox::SetLibelleCheckBoxBas(const std::string& t)
{
    changer([&](TFrameNCheckBox& c) { c.SetLibelleCheckBoxBas(t); });
}
void TOLCustomNCheckBox::SetTitreMessage(const std::string& t)
{
    changer([&](TFrameNCheckBox& c) { c.SetTitreMessage(t); });
}
void TOLCustomNCheckBox::SetTitreQuestion(const std::string& t)
{
    changer([&](TFrameNCheckBox& c) { c.SetTitreQuestion(t); });
}
bool TOLCustomNCheckBox::CheckBoxBasCochee() { return frame() && frame()->CheckBoxBasCochee(); }
void TOLCustomNCheckBox::SetCheckBoxBasCochee(bool v)
{
    changer([&](TFrameNCheckBox& c) { c.SetCheckBoxBasCochee(v); });
}
// The cast accepts null, so a null control and a control that is not a button both read as
// unchecked.
bool TOLCustomNCheckBox::Coche(const std::string& nom)
{
    auto* b = frame() ? qobject_cast<QAbstractButton*>(frame()->Controle(nom)) : nullptr;
    return b && b->isChecked();
}
// isEnabled also takes the parents into account: a control inside a disabled widget reads as false
// even if it was never disabled itself.
bool TOLCustomNCheckBox::Actif(const std::string& nom)
{
    QWidget* w = frame() ? frame()->Controle(nom) : nullptr;
    return w && w->isEnabled();
}
int TOLCustomNCheckBox::GroupeIndex(const std::string& nom) { return frame() ? frame()->GroupeIndex(nom) : 0; }
TSurClicControle TOLCustomNCheckBox::SurClic(const std::string& nom)
{
    return frame() ? frame()->SurClic(nom) : TSurClicControle();
}
void TOLCustomNCheckBox::SetCoche(const std::string& nom, bool v)
{
    changer([&](TFrameNCheckBox& c) {
        // setChecked emits toggled but not clicked, and it has no effect on a button that is not
        // checkable. A null control or one of another class is skipped.
        if (auto* b = qobject_cast<QAbstractButton*>(c.Controle(nom)))
            b->setChecked(v);
    });
}
void TOLCustomNCheckBox::SetActif(const std::string& nom, bool v)
{
    changer([&](TFrameNCheckBox& c) {
        // Enabling a control whose parent is disabled does not make it usable, so Actif can still
        // return false afterwards.
        if (QWidget* w = c.Controle(nom))
            w->setEnabled(v);
    });
}
void TOLCustomNCheckBox::SetGroupeIndex(const std::string& nom, int groupe)
{
    changer([&](TFrameNCheckBox& c) { c.SetGroupeIndex(nom, groupe); });
}
void TOLCustomNCheckBox::SetSurClic(const std::string& nom, TSurClicControle surClic)
{
    changer([&](TFrameNCheckBox& c) { c.SetSurClic(nom, surClic); });
}
int TOLCustomNCheckBox::NombreControles() { return frame() ? frame()->NombreControles() : 0; }
std::string TOLCustomNCheckBox::NomControle(int n) { return frame() ? frame()->NomControle(n) : std::string(); }
// Each bound is applied with its own resize: setting the minimum height, the maximum height and
// the width in turn fits the dialog three times.
void TOLCustomNCheckBox::SetHauteurMin(int v)
{
    changer([&](TFrameNCheckBox& c) { c.SetHauteurMin(v); });
}
int TOLCustomNCheckBox::HauteurMin() { return frame() ? frame()->HauteurMin() : 0; }
void TOLCustomNCheckBox::SetHauteurMax(int v)
{
    changer([&](TFrameNCheckBox& c) { c.SetHauteurMax(v); });
}
int TOLCustomNCheckBox::HauteurMax() { return frame() ? frame()->HauteurMax() : 0; }
void TOLCustomNCheckBox::SetLargeur(int v)
{
    changer([&](TFrameNCheckBox& c) { c.SetLargeur(v); });
}
int TOLCustomNCheckBox::Largeur() { return frame() ? frame()->Largeur() : 0; }
void TOLCustomNCheckBox::AjouterCheckBox(const std::string& caption, int niveau, const std::string& nom, int position,
                                         bool coche, TSurClicControle surClic)
{
    changer([&](TFrameNCheckBox& c) { c.AjouterCheckBox(caption, niveau, nom, position, coche, surClic); });
}
void TOLCustomNCheckBox::AjouterRadioButton(const std::string& caption, int niveau, const std::string& nom,
                                            int position, bool coche, TSurClicControle surClic)
{
    changer([&](TFrameNCheckBox& c) { c.AjouterRadioButton(caption, niveau, nom, position, coche, surClic); });
}
void TOLCustomNCheckBox::AjouterBouton(const std::string& caption, const std::string& nom, int position,
                                       TSurClicControle surClic)
{
    changer([&](TFrameNCheckBox& c) { c.AjouterBouton(caption, nom, position, surClic); });
}
void TOLCustomNCheckBox::RetirerControle(const std::string& nom)
{
    changer([&](TFrameNCheckBox& c) { c.RetirerControle(nom); });
}

// ---------------------------------------------------------------------------

TOLSkinBoiteDeDialogueNCheckBox::TOLSkinBoiteDeDialogueNCheckBox(QWidget* proprietaire, TOLBDBoutons boutons,
                                                                 const std::string& caption, TOLbsSkinData* skinData)
    : TOLCustomSkinBoiteDeDialogue(proprietaire)
{
    // Done in the body, once nCheckBox_ already holds the dialog; the frame created here is the
    // one that frame() finds later.
    Creer(boutons, caption, FabriqueNCheckBox(), nullptr, skinData);
}

TOLConfirmationNCheckBox::TOLConfirmationNCheckBox(QWidget* proprietaire, TOLBDBoutons boutons,
                                                   TOLbsSkinData* skinData)
    : TOLcustomConfirmation(proprietaire)
{
    CreerMessage(boutons, CaptionConfirmation(), FabriqueNCheckBox(), skinData);
}

TOLInformationNCheckBox::TOLInformationNCheckBox(QWidget* proprietaire, TOLbsSkinData* skinData)
    : TOLCustomInformation(proprietaire)
{
    // The button set is fixed to BD(OLBFermer) here, which is why this constructor takes no
    // buttons, unlike the confirmation.
    CreerMessage(BD(OLBFermer), CaptionInformation(), FabriqueNCheckBox(), skinData);
}

TOLMrFicheNCheckBox::TOLMrFicheNCheckBox(QWidget* proprietaire, const std::string& caption, TOLbsSkinData* skinData)
    : TOLCustomMrFiche(proprietaire)
{
    CreerInformation(caption, FabriqueNCheckBox(), skinData);
}
