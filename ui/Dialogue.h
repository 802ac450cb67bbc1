// The message service: every message the program puts in front of the user
// goes through AfficherMessage (answer buttons, returns the button chosen)
// or AfficherMessageAvecDelai (closes itself after a delay). Both forward to
// a replaceable procedure, so the look of messages changes without touching
// the callers.
//
// Without a display (the service), AfficherMessageJournal and
// AfficherMessageAvecDelaiJournal stand in: they log the message with a
// severity by genre and answer at once what a non-interactive message
// answers, so no message can ever wait for a user nobody sees. They are the
// procedures used while none has been installed.
//
// Texts may hold the marker "\crlf\" for a line break. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

using TypeGenreMessage = std::uint8_t;
constexpr TypeGenreMessage GMStandard = 0;
constexpr TypeGenreMessage GMConfirmation = 1;
constexpr TypeGenreMessage GMConseil = 2;
constexpr TypeGenreMessage GMInformation = 3;
constexpr TypeGenreMessage GMAide = 4;
constexpr TypeGenreMessage GMAlerte = 5;

using TypeBoutonsMessage = std::uint8_t;
constexpr TypeBoutonsMessage MDBYes = 0x01;
constexpr TypeBoutonsMessage MDBNo = 0x02;
constexpr TypeBoutonsMessage MDBCancel = 0x04;
constexpr TypeBoutonsMessage MDBOk = 0x08;
constexpr TypeBoutonsMessage MDBRetry = 0x10;
constexpr TypeBoutonsMessage MDBYesToAll = 0x40;
constexpr TypeBoutonsMessage MDBNoToAll = 0x80;

// Message results (modal results).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrRetry = 4;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

using TProcAfficherMessage = int (*)(bool Interactif, const std::string& Texte, const std::string& Titre,
                                     TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle,
                                     int Reserve1, int Reserve2, int Reserve3, bool Immediat);
using TProcAfficherMessageAvecDelai = void (*)(const std::string& Texte, const std::string& Titre, int Delai,
                                               TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int Reserve,
                                               bool Immediat);

extern TProcAfficherMessage ProcAfficherMessage;
extern TProcAfficherMessageAvecDelai ProcAfficherMessageAvecDelai;
// First part of the caption of the program's messages.
extern std::string TitreApplicationMessages;

int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, QWidget* Controle = nullptr, int Reserve1 = 0, int Reserve2 = 0,
                    int Reserve3 = 0, bool Immediat = true);
void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int Reserve = 0,
                              bool Immediat = true);

// The answer of a message nobody answers: 1 (OK) when OK is among the
// buttons, else 6 (Yes).
int ReponseNonInteractive(TypeBoutonsMessage Boutons);

// The headless implementations (see above).
int AfficherMessageJournal(bool Interactif, const std::string& Texte, const std::string& Titre,
                           TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle, int Reserve1,
                           int Reserve2, int Reserve3, bool Immediat);
void AfficherMessageAvecDelaiJournal(const std::string& Texte, const std::string& Titre, int Delai,
                                     TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int Reserve,
                                     bool Immediat);

// A message dialog of the toolkit is on screen. The state driver does not
// act while one is open. Dialogs count themselves with the guard below.
class TOLCustomMessage {
public:
    static bool MessageOuvert() { return NombreMessagesOuverts > 0; }
    static int NombreMessagesOuverts;

    struct Ouvert {
        Ouvert() { ++NombreMessagesOuverts; }
        ~Ouvert() { --NombreMessagesOuverts; }
        Ouvert(const Ouvert&) = delete;
        Ouvert& operator=(const Ouvert&) = delete;
    };
};
