// The user-interface service of the screens' tests: keeps each message
// (text and title) instead of showing it and answers as nobody would; a question
// (a "yes" button) gets ReponseQuestion when it is set.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

#include <optional>
#include <string>
#include <vector>

namespace qztest {

struct MessagesRetenus : TInterfaceSansFenetre {
    std::vector<std::string> Textes;
    std::vector<std::string> Titres; // the title of each message of Textes
    std::optional<int> ReponseQuestion;
    IInterfaceUtilisateur* precedent = nullptr;
    MessagesRetenus() { precedent = InstallerInterfaceUtilisateur(this); }
    ~MessagesRetenus() override { InstallerInterfaceUtilisateur(precedent); }
    int AfficherMessage(bool, const std::string& texte, const std::string& titre, TypeGenreMessage,
                        TypeBoutonsMessage boutons, TFenetre, bool) override
    {
        Textes.push_back(texte);
        Titres.push_back(titre);
        if (ReponseQuestion && (boutons & MDBYes))
            return *ReponseQuestion;
        return ReponseNonInteractive(boutons);
    }
};

} // namespace qztest
