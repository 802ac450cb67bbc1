// The user-interface service of the screens' tests: keeps each message
// (text) instead of showing it and answers as nobody would; a question
// (a "yes" button) gets ReponseQuestion when it is set.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

#include <optional>
#include <string>
#include <vector>

namespace qztest {

struct MessagesRetenus : TInterfaceSansFenetre {
    std::vector<std::string> Textes;
    std::optional<int> ReponseQuestion;
    IInterfaceUtilisateur* precedent = nullptr;
    MessagesRetenus() { precedent = InstallerInterfaceUtilisateur(this); }
    ~MessagesRetenus() override { InstallerInterfaceUtilisateur(precedent); }
    int AfficherMessage(bool, const std::string& texte, const std::string&, TypeGenreMessage, TypeBoutonsMessage boutons,
                        TFenetre, bool) override
    {
        Textes.push_back(texte);
        if (ReponseQuestion && (boutons & MDBYes))
            return *ReponseQuestion;
        return ReponseNonInteractive(boutons);
    }
};

} // namespace qztest
