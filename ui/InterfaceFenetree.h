// The windowed program's user-interface service, installed at its start-up
// in place of the headless one (the service keeps the headless one, and
// so does a program without a windowed application object):
// - messages are the skinned message dialogs (ui/OLMessagesAvecDelai.h),
//   questions are confirmations;
// - work under a waiting window runs with the skinned waiting window;
// - the global progress is the program's one waiting window
//   (PatienceGlobale, made at first use with the text of the key
//   "SupFichierChargementEnCours" and a percentage). A long operation on
//   the main thread gets no other chance to repaint, so each start of the
//   progress, each change of its text and each new percent lets the
//   pending events run: timers, posted events and painting, not the user's
//   input nor the sockets (the operation may be reading one);
// - the in-place entry is the list's entry field (ui/ChampsSaisie.h): the
//   service tells whether one is open and ends it;
// - closing the other windows closes the visible top-level windows.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

class TOLbsSkinData;

class TInterfaceFenetree : public TInterfaceSansFenetre {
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
    void TerminerProgression() override;
    bool SaisieEnCours() override;
    bool TerminerSaisie(bool annuler) override;
    bool FermerAutresFenetres(TFenetre aGarder) override;

    // The skin data of the messages and waiting windows.
    void DefinirSkinData(TOLbsSkinData* skinData);

private:
    void traiterEvenements();
    int dernierPourcent_ = -1;
    std::string dernierTexte_;
};

// Installs the windowed service (once for the program); does nothing
// without a windowed application object.
void InstallerInterfaceFenetree();
// Frees the windows the service keeps (the global progress window, the
// messages still waiting); done when the application quits.
void LibererFenetresInterface();
