#include "ui/Dialogue.h"

#include "ui/Journal.h"

TProcAfficherMessage ProcAfficherMessage = nullptr;
TProcAfficherMessageAvecDelai ProcAfficherMessageAvecDelai = nullptr;
std::string TitreApplicationMessages = "quarzel-svcw";
int TOLCustomMessage::NombreMessagesOuverts = 0;

namespace {

NiveauJournal niveauDuGenre(TypeGenreMessage genre)
{
    switch (genre) {
    case GMStandard:
    case GMAlerte: return NiveauJournal::Avertissement;
    case GMAide: return NiveauJournal::Detail;
    default: return NiveauJournal::Information;
    }
}

std::string ligne(const std::string& titre, const std::string& texte)
{
    std::string t = texte;
    const std::string marque = "\\crlf\\";
    for (std::size_t p = t.find(marque); p != std::string::npos; p = t.find(marque, p + 1))
        t.replace(p, marque.size(), " ");
    for (char& c : t)
        if (c == '\r' || c == '\n')
            c = ' ';
    return titre.empty() ? t : titre + " : " + t;
}

} // namespace

int ReponseNonInteractive(TypeBoutonsMessage Boutons) { return (Boutons & MDBOk) ? mrOk : mrYes; }

int AfficherMessageJournal(bool, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                           TypeBoutonsMessage Boutons, QWidget*, int, int, int, bool)
{
    Journaliser(niveauDuGenre(Genre), ligne(Titre, Texte));
    return ReponseNonInteractive(Boutons);
}

void AfficherMessageAvecDelaiJournal(const std::string& Texte, const std::string& Titre, int,
                                     TypeGenreMessage Genre, TypeBoutonsMessage, int, bool)
{
    Journaliser(niveauDuGenre(Genre), ligne(Titre, Texte));
}

int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, QWidget* Controle, int Reserve1, int Reserve2, int Reserve3,
                    bool Immediat)
{
    if (!ProcAfficherMessage)
        ProcAfficherMessage = AfficherMessageJournal;
    return ProcAfficherMessage(Interactif, Texte, Titre, Genre, Boutons, Controle, Reserve1, Reserve2, Reserve3,
                               Immediat);
}

void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int Reserve, bool Immediat)
{
    if (!ProcAfficherMessageAvecDelai)
        ProcAfficherMessageAvecDelai = AfficherMessageAvecDelaiJournal;
    ProcAfficherMessageAvecDelai(Texte, Titre, Delai, Genre, Boutons, Reserve, Immediat);
}
