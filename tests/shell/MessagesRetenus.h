// The user-interface service of the screens' tests: keeps each message
// (text) instead of showing it and answers as nobody would.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

#include <string>
#include <vector>

namespace qztest {

struct MessagesRetenus : TInterfaceSansFenetre {
    std::vector<std::string> Textes;
    IInterfaceUtilisateur* precedent = nullptr;
    MessagesRetenus() { precedent = InstallerInterfaceUtilisateur(this); }
    ~MessagesRetenus() override { InstallerInterfaceUtilisateur(precedent); }
    int AfficherMessage(bool, const std::string& texte, const std::string&, TypeGenreMessage, TypeBoutonsMessage boutons,
                        TFenetre, bool) override
    {
        Textes.push_back(texte);
        return ReponseNonInteractive(boutons);
    }
};

} // namespace qztest
