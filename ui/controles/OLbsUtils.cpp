/*
 * Builds a text field's edit menu from a snapshot of the field's state. ConstruireMenuEdition
 * turns that state into one flag per item through ActivationMenuEdition, then adds the items, each
 * tied to the caller's command. Captions are stored in Windows-1252 and pass through
 * TexteRessource and VersQString to become QStrings when the menu is built.
 */
#include "ui/controles/OLbsUtils.h"

#include "platform/CodePage.h"

#include <QMenu>

#include <array>
#include <mutex>

const TChaineRessource RS_Annuler{"OLbsUtils_RS_Annuler", 41360, "Annuler"};
const TChaineRessource RS_Couper{"OLbsUtils_RS_Couper", 41361, "Couper"};
const TChaineRessource RS_Copier{"OLbsUtils_RS_Copier", 41362, "Copier"};
const TChaineRessource RS_Coller{"OLbsUtils_RS_Coller", 41363, "Coller"};
const TChaineRessource RS_Supprimer{"OLbsUtils_RS_Supprimer", 41364, "Supprimer"};
// The hex escape ends at the "l", which is no hex digit; E9 is "é" in Windows-1252, the encoding
// VersQString expects.
const TChaineRessource RS_SelectionnerTout{"OLbsUtils_RS_SelectionnerTout", 41365, "S\xE9lectionner tout"};

void InitialiserOLbsUtils()
{
    // Later or concurrent calls register nothing more; if the registration throws, the flag stays
    // unset and the next call tries again.
    static std::once_flag fait;
    std::call_once(fait, [] {
        static const std::array<TChaineRessource, 6> table{RS_Annuler, RS_Couper, RS_Copier,
                                                           RS_Coller, RS_Supprimer, RS_SelectionnerTout};
        EnregistrerTableChainesRessources(table);
    });
}

QString VersQString(const std::string& texte1252)
{
    return QString::fromStdString(platform::windows1252ToUtf8(texte1252));
}

QString TexteRessource(const TChaineRessource& chaine) { return VersQString(LoadResString(chaine)); }

TActivationMenuEdition ActivationMenuEdition(const TEtatEdition& etat)
{
    TActivationMenuEdition a;
    a.Annuler = etat.PeutAnnuler;
    a.Couper = etat.Selection && !etat.LectureSeule;
    // Copying leaves the text alone, so read-only does not matter here. A read-only field with
    // part of its text selected enables only Copier and SelectionnerTout, plus Annuler if
    // PeutAnnuler is set.
    a.Copier = etat.Selection;
    a.Coller = etat.PressePapiersTexte && !etat.LectureSeule;
    a.Supprimer = etat.Selection && !etat.LectureSeule;
    a.SelectionnerTout = !etat.ToutSelectionne;
    return a;
}

QMenu* ConstruireMenuEdition(QWidget* proprietaire, const TEtatEdition& etat, const TCommandesEdition& commandes)
{
    const TActivationMenuEdition a = ActivationMenuEdition(etat);
    auto* menu = new QMenu(proprietaire);
    auto ajouter = [menu](const TChaineRessource& chaine, bool actif, const std::function<void()>& commande) {
        QAction* action = menu->addAction(TexteRessource(chaine));
        action->setEnabled(actif);
        // An item without a command stays visible and does nothing; calling an empty std::function
        // would throw. The lambda keeps its own copy of the command, so the caller's
        // TCommandesEdition may go once the menu is built.
        if (commande)
            QObject::connect(action, &QAction::triggered, menu, [commande] { commande(); });
    };
    ajouter(RS_Annuler, a.Annuler, commandes.Annuler);
    menu->addSeparator();
    ajouter(RS_Couper, a.Couper, commandes.Couper);
    ajouter(RS_Copier, a.Copier, commandes.Copier);
    ajouter(RS_Coller, a.Coller, commandes.Coller);
    ajouter(RS_Supprimer, a.Supprimer, commandes.Supprimer);
    menu->addSeparator();
    ajouter(RS_SelectionnerTout, a.SelectionnerTout, commandes.SelectionnerTout);
    return menu;
}
