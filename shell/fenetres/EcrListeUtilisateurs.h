// The administration frame of the product's user accounts: one line per
// user (the guest "INV" never listed) in code order, with the code, the
// name, the flag that allows the user to be made administrator, the
// password (masked, never shown in clear) and the password lock. Users are
// created, changed and deleted here; every change is one request of the
// user administration to the data server, and the list is rebuilt from the
// user table the server pushes back. The supervisor "SPR" is listed
// greyed and protected.
//
// The frame leaves the user table's current record as it found it when it
// goes. It refreshes itself when the user or assignment tables change
// (another client's edit included). Main thread only.
#pragma once

#include "platform/Fiber.h"
#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class TOLSkinListe;
class TOLSkinPanelTitre;
class TRynPanel;
class TRynStringList;
enum class TypeToucheDeValidation : std::uint8_t;

// The password cell's text: empty for the no-password marker, otherwise
// the clear text with each of its first 12 characters shown as "*".
std::string TexteMotDePasseMasque(const std::string& enClair, bool sansMotDePasse);

class TFicheListeUtilisateurs : public TOLSkinFrame, public IFrameActualisable {
public:
    explicit TFicheListeUtilisateurs(QWidget* parent = nullptr);
    ~TFicheListeUtilisateurs() override;

    void Actualiser() override;

    TRynPanel* PanelPrincipal;
    TOLSkinPanelTitre* PanelTitre;
    TOLSkinListe* ListeUtilisateurs;

    // The logged-in user is the supervisor (the user current at creation).
    bool SuperviseurConnecte = false;
    QImage CocheVerte, VerrouRouge;

    // A line of the list: a user and its position in code order.
    struct TEnregistrementUtilisateurListe {
        std::uint32_t NumeroUtilisateur = 0;
        std::int32_t RangUtilisateur = 0;
    };
    const std::vector<TEnregistrementUtilisateurListe>& TableUtilisateursListe() const { return table_; }
    // The user of data line n (from 1), 0 when none.
    std::uint32_t NumeroUtilisateurLigne(int ligne) const;

    // The list's handlers.
    void ListeUtilisateursSurSelection();
    void ListeUtilisateursSurSuppression();
    void PanelPrincipalPostResize();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void EditerCode(TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche, bool& continuer);
    void EditerNom(TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche, bool& continuer);
    void BasculerAdministrateur(int ligne, bool& continuer);
    void EditerMotDePasse(TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche,
                          bool& continuer);
    void BasculerVerrou(int ligne, bool& continuer);
    // Makes the user of the grid row current; the creation row gives the
    // user created by the creation in progress. False when there is none.
    bool RendreCourantLigneGrille(int ligneGrille);
    bool LigneCreation(int ligneGrille) const;
    void AccederLigne(int ligne);
    void ActualiserPlusTard();

    std::vector<TEnregistrementUtilisateurListe> table_;
    // The changes sent to the data server: each gesture that sends one
    // runs on a fiber of this group, so that the wait for the answer
    // suspends and gives the loop back to whatever opens meanwhile; the
    // list shows the outcome once the answer came. Ended first in the
    // destructor.
    platform::FiberGroup envois_;
    std::size_t positionInitiale_;
    std::vector<std::size_t> pile_;
    int ligneAccedee_ = 0;
    // The user created by the creation in progress (0: none yet).
    std::uint32_t numeroCree_ = 0;
    bool actualisationPrevue_ = false;
};
