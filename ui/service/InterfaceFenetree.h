// The windowed program's user-interface service, installed at its start-up
// in place of the headless one (the service keeps the headless one, and
// so does a program without a windowed application object):
// - messages are the skinned message dialogs (ui/dialogues/OLMessagesAvecDelai.h),
//   questions are confirmations;
// - work under a waiting window runs with the skinned waiting window of
//   each entry point (ui/dialogues/OLPatience.h), the pending events let run once
//   the window is shown, so that it is painted;
// - the global progress is the program's one waiting window
//   (PatienceGlobale, made at first use with the text of the key
//   "SupFichierChargementEnCours" and a percentage). A long operation on
//   the main thread gets no other chance to repaint, so each start of the
//   progress, each change of its text and each new percent lets the
//   pending events run: timers, posted events and painting, not the user's
//   input nor the sockets (the operation may be reading one);
// - the in-place entry is the list's entry field (ui/grille/ChampsSaisie.h): the
//   service tells whether one is open and ends it;
// - closing the other windows: every form of the program but the one to
//   keep (by default the main window) and those named "FicheProfile" gets
//   the modal result 2 (cancel) and, unless it is modal, is hidden; hidden
//   forms are left alone, except one named "AttenteReponseServeur"; the
//   other visible windows (menus, hints, windows that are no form) then
//   receive Escape (pressed and released) and a close, posted.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

class TOLbsSkinData;

class TInterfaceFenetree : public TInterfaceSansFenetre {
public:
    int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                        TypeBoutonsMessage Boutons, TFenetre Controle, bool Immediat) override;
    // Shown at once, over a message open (never in the waiting queue), and
    // written to the journal.
    int AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                                   TypeBoutonsMessage Boutons) override;
    void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                                  TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat) override;
    int PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                      int ReponseSansUtilisateur) override;
    void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode) override;
    void ExecuterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure) override;
    void ExecuterAvecPatience2(const std::string& Texte, const TMethodePatience& Procedure) override;
    void ExecuterProcedureParametreAvecPatience(const std::string& Texte, const TMethodeParametrePatience& Procedure,
                                                int Parametre) override;
    void ExecuterMethodeAvecPatience(const std::string& Texte, const TMethodePatience& Methode) override;
    void ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                              const TMethodeParametrePatience& Methode) override;
    void RepeterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure,
                                      std::uint32_t Nombre) override;
    void RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre,
                                    const TMethodePatience& Methode) override;
    void ExecuterAvecProgression(const std::string& Texte, const TMethodePatience& Procedure, bool AvecValeur,
                                 bool AvecInterruption) override;
    void DebuterProgression(const std::string& Texte) override;
    void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer) override;
    void TerminerProgression() override;
    bool SaisieEnCours() override;
    bool TerminerSaisie(bool annuler) override;
    bool FermerAutresFenetres(TFenetre aGarder) override;

    // The skin data of the messages and waiting windows.
    void DefinirSkinData(TOLbsSkinData* skinData);

private:
    void traiterEvenements();
    // The work, the pending events let run first (the window shown).
    TMethodePatience peinte(const TMethodePatience& travail);
    int dernierPourcent_ = -1;
    std::string dernierTexte_;
};

class QWidget;

// The program's main window: the window kept when closing the other windows
// names none (nullptr: none registered).
void DefinirFenetrePrincipale(QWidget* fenetre);
QWidget* FenetrePrincipale();

// Installs the windowed service (once for the program); does nothing
// without a windowed application object.
void InstallerInterfaceFenetree();
// Frees the windows the service keeps (the global progress window, the
// messages still waiting); done when the application quits.
void LibererFenetresInterface();
