/*
 * Lends the component's colour and custom colours to Qt's dialog and takes them back only on
 * acceptance.
 */
#include "ui/style/OLbsColorCtrls.h"

#include "platform/MessageLoop.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QColorDialog>

bool TOLbsSkinColorDialog::Execute(QWidget* parent)
{
    for (int i = 0; i < 12; ++i)
        QColorDialog::setCustomColor(i, VersQColor(CouleursPersonnalisees[static_cast<std::size_t>(i)]));
    // Qt's custom colours, shared by the program's colour dialogs, are already replaced at this
    // point, even when no dialog opens.
    if (!platform::MessageLoop::modalLoopAllowed())
        return false;
    QColorDialog dialogue(VersQColor(Color), parent);
    if (dialogue.exec() != QDialog::Accepted)
        return false;
    Color = DepuisQColor(dialogue.selectedColor());
    for (int i = 0; i < 12; ++i)
        CouleursPersonnalisees[static_cast<std::size_t>(i)] = DepuisQColor(QColorDialog::customColor(i));
    return true;
}
