// What the program asks of a user interface, from any layer: a message
// answered with a button (AfficherMessage), a message that closes itself
// (AfficherMessageAvecDelai), a question (PoserQuestion), a long operation
// run under a waiting window (ExecuterAvecPatience), the global progress
// display, and the windows that may be open (an in-place entry, other
// windows of the process). Every entry point below goes to one installed
// service, so the look of the interface changes without touching callers.
//
// Until a service is installed the headless one answers (the program as a
// service, the tests): it logs each message with a severity by genre and
// answers at once what a message nobody answers answers, so nothing can
// ever wait for a user nobody sees; a question gets the answer its caller
// gives for that case; the work under a waiting window simply runs (its
// text is logged at the detail level, as is the progress); no window is
// ever open. The windowed program installs its own at start-up.
//
// Texts may hold the marker "\crlf\" for a line break. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

using TMethodePatience = std::function<void()>;
using TMethodeParametrePatience = std::function<void(int)>;

// A window of the windowed program (its widget), opaque to every layer
// below the user interface.
using TFenetre = void*;

class IInterfaceUtilisateur {
public:
    virtual ~IInterfaceUtilisateur() = default;

    // Controle, when given, is shown inside the message instead of the
    // title and text. Returns the button chosen.
    virtual int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre,
                                TypeGenreMessage Genre, TypeBoutonsMessage Boutons, TFenetre Controle,
                                bool Immediat) = 0;
    // A message the program shows by itself, not asked for by the operator
    // (the data server's message, its refusal of exclusive mode): shown at
    // once, over whatever is open, a message included, never put off behind
    // it. By default AfficherMessage, shown now.
    virtual int AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre,
                                           TypeGenreMessage Genre, TypeBoutonsMessage Boutons);
    // Closes itself after Delai milliseconds.
    virtual void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                                          TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat) = 0;
    // Asks the user and returns the button chosen; ReponseSansUtilisateur
    // is the answer when nobody can be asked.
    virtual int PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                              int ReponseSansUtilisateur) = 0;

    // Runs Methode while a waiting window shows Texte; an exception of
    // Methode goes on to the caller after the window is gone.
    virtual void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode) = 0;

    // The other run-with-waiting entry points, for a work that is a
    // procedure or a method alike. Each runs its work while a waiting
    // window shows Texte, and an exception of the work goes on to the
    // caller after the window is gone. By default each goes through
    // ExecuterAvecPatience (a repeated work runs Nombre times within one
    // call); the windowed service shows the window each one names:
    //  - an endless gauge: ExecuterProcedureAvecPatience,
    //    ExecuterAvecPatience2, ExecuterMethodeAvecPatience,
    //    ExecuterMethodeParametreAvecPatience and
    //    ExecuterProcedureParametreAvecPatience (whose work can reach the
    //    window while it runs);
    //  - the count of the repetitions left, shown every tenth repetition:
    //    RepeterProcedureAvecPatience, RepeterMethodeAvecPatience;
    //  - an endless gauge, or a value gauge with AvecValeur, and an
    //    interrupt button with AvecInterruption, the window reachable by
    //    the work: ExecuterAvecProgression.
    virtual void ExecuterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure);
    virtual void ExecuterAvecPatience2(const std::string& Texte, const TMethodePatience& Procedure);
    virtual void ExecuterProcedureParametreAvecPatience(const std::string& Texte,
                                                        const TMethodeParametrePatience& Procedure, int Parametre);
    virtual void ExecuterMethodeAvecPatience(const std::string& Texte, const TMethodePatience& Methode);
    virtual void ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                                      const TMethodeParametrePatience& Methode);
    virtual void RepeterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure,
                                              std::uint32_t Nombre);
    virtual void RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre,
                                            const TMethodePatience& Methode);
    virtual void ExecuterAvecProgression(const std::string& Texte, const TMethodePatience& Procedure,
                                         bool AvecValeur, bool AvecInterruption);

    // The global progress display; Valeur comes clamped to [0, Maximum].
    virtual void DebuterProgression(const std::string& Texte) = 0;
    virtual void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer) = 0;
    virtual void TerminerProgression() = 0;

    // True while an in-place entry field is open.
    virtual bool SaisieEnCours() = 0;
    // Ends an open in-place entry (annuler: without its value); answers
    // whether an entry was open.
    virtual bool TerminerSaisie(bool annuler) = 0;
    // Closes every other window of the process but aGarder; answers whether
    // one was closed.
    virtual bool FermerAutresFenetres(TFenetre aGarder) = 0;
};

// The headless service (see above). The windowed one builds on it for what
// it does not show yet.
class TInterfaceSansFenetre : public IInterfaceUtilisateur {
public:
    int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                        TypeBoutonsMessage Boutons, TFenetre Controle, bool Immediat) override;
    void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                                  TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat) override;
    int PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                      int ReponseSansUtilisateur) override;
    void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode) override;
    void DebuterProgression(const std::string& Texte) override;
    void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer) override;
    void TerminerProgression() override {}
    bool SaisieEnCours() override { return false; }
    bool TerminerSaisie(bool) override { return false; }
    bool FermerAutresFenetres(TFenetre) override { return false; }
};

// Installs the service every entry point goes to (not owned; it must
// outlive its installation); nullptr puts the headless one back. Returns
// the service installed before, nullptr for the headless one.
IInterfaceUtilisateur* InstallerInterfaceUtilisateur(IInterfaceUtilisateur* service);
// The service in place.
IInterfaceUtilisateur& InterfaceUtilisateur();

// The answer of a message nobody answers: 1 (OK) when OK is among the
// buttons, else 6 (Yes).
int ReponseNonInteractive(TypeBoutonsMessage Boutons);

// The entry points. The reserved arguments are kept for the callers'
// sake; they are ignored.
int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, TFenetre Controle = nullptr, int Reserve1 = 0, int Reserve2 = 0,
                    int Reserve3 = 0, bool Immediat = true);
int AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                               TypeBoutonsMessage Boutons);
void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int Reserve = 0,
                              bool Immediat = true);
int PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                  int ReponseSansUtilisateur);
void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode);
void DebuterProgression(const std::string& Texte);
void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer);
void TerminerProgression();
bool SaisieEnCours();
bool TerminerSaisie(bool annuler);
bool FermerAutresFenetres(TFenetre aGarder);
