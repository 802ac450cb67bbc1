// The windowed program's user-interface service, installed at its start-up
// in place of the headless one (the service keeps the headless one). What
// it has no window for yet it leaves to the headless service: a message
// with the OK button alone is shown in the toolkit's plain message box;
// other messages, questions, waiting and progress are logged and answered
// as without a display. Closing the other windows closes the visible
// top-level windows of the process.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

class TInterfaceFenetree : public TInterfaceSansFenetre {
public:
    int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                        TypeBoutonsMessage Boutons, TFenetre Controle, bool Immediat) override;
    bool FermerAutresFenetres(TFenetre aGarder) override;
};

// Installs the windowed service (once for the program); does nothing
// without a windowed application object.
void InstallerInterfaceFenetree();
