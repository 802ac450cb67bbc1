// TFrameListeProfilsServeur: the administration frame of the plannings the
// data server knows (the display "LISTE" of the plannings tab), one line
// per server profile in name order. An entitled user creates, renames and
// deletes plannings, changes their TCP port, dissociates the machine that
// hosts them and chooses their administrators. The frame keeps no copy of
// the data: it reads the data client's server-profile table and sends each
// change as one request; the server pushes the new tables back and the main
// window refreshes the frame (Actualiser).
//
// Main thread only.
#pragma once

#include "messaging/BaseUtilisateurs.h"
#include "platform/Fiber.h"
#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"
#include "ui/grille/RynCustomList.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TOLSkinListe;
class TOLSkinPanelTitre;
class TOLbsSkinButton;
class TRynStringList;

// The state pictures "PlanningPublie", "PlanningCharge", "PlanningNonCharge".
void DeclarerImagesPlannings();

// ---- The server-profile fields the screens read ---------------------------------------

std::string CheminBaseProfil(const TypeProfilServeur& p);   // at 68
std::string PosteProfil(const TypeProfilServeur& p);        // at 324
std::uint32_t AdresseIPv4Profil(const TypeProfilServeur& p); // bytes 360..363, first byte first octet
bool ProfilCharge(const TypeProfilServeur& p);              // byte 372
bool ProfilEnService(const TypeProfilServeur& p);           // byte 373
// The host as the list writes it: "Poste (a.b.c.d)", empty without an address.
std::string TexteHoteProfil(const TypeProfilServeur& p);
// The file name of a path, without its folder (either separator).
std::string NomFichierChemin(const std::string& chemin);
// The positions of the server profiles in name order (without regard to case).
std::vector<std::size_t> ProfilsServeursParNom();
// The codes of the users but the supervisor who administer the planning, in
// user-number order, separated by ", ". The current user is kept.
std::string TexteAdministrateursProfil(std::uint32_t profil);

class TFrameListeProfilsServeur : public TOLSkinFrame, public IFrameActualisable {
public:
    explicit TFrameListeProfilsServeur(QWidget* parent = nullptr);
    ~TFrameListeProfilsServeur() override;

    void Actualiser() override;

    // The administrators chooser of a planning (anchored on `controle`,
    // opening leftwards when aDroite is false); true when it was validated.
    // Set by the program; without it the administrators cell does nothing.
    static std::function<bool(QWidget* controle, std::uint32_t planning, bool aDroite)>& EditerAdministrateursProfil();

    // The number of the user for whom the rights are tested (the user
    // current in the user table when the frame was made).
    std::uint32_t UtilisateurFrame = 0;

    // The server profile of data line n (0-based, name order), or nullptr.
    const TypeProfilServeur* ProfilLigne(int ligne) const;
    // The rights of UtilisateurFrame.
    bool EstAdministrateurDe(std::uint32_t profil) const;
    bool PeutCreer() const;

    // The cell texts and hints.
    std::string TexteCellule(const std::string& colonne, int ligne) const;
    std::string TexteHint(const std::string& colonne, int ligne) const;
    // The cell is painted with the list's secondary colour (not editable).
    bool CelluleGrisee(const std::string& colonne, int ligne) const;

    // The entries, one per editable column (grid row of the list).
    void EditerNom(int ligneGrille, bool creation);
    void EditerPort(int ligneGrille);
    void DissocierPoste(int ligneGrille);
    void EditerAdministrateurs(int ligneGrille);
    void BtnSupprimerPlanningClick();
    void SupprimerPlanningCourant();

    QWidget* PanelPrincipal = nullptr;
    TOLSkinPanelTitre* PanelTitreListe = nullptr;
    TOLSkinListe* ListeProfils = nullptr;
    TOLbsSkinButton* BtnSupprimerPlanning = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Agencer();
    void DessinerCellule(const std::string& colonne, int ligneGrille, const QRect& r, TListRynDrawState etat,
                         QPainter& p);
    void MettreAJourBoutonSupprimer();
    void RefuserNonAdministrateur() const;
    bool RequeteModification(int colonneGrille, int ligneGrille);
    std::string NomColonneGrille(int colonneGrille) const;
    int LigneDonnees(int ligneGrille) const;

    // The changes sent to the data server: each gesture that sends one
    // runs on a fiber of this group, so that the wait for the answer
    // suspends and gives the loop back to whatever opens meanwhile; the
    // list shows the outcome once the answer came. Ended first in the
    // destructor.
    platform::FiberGroup envois_;
};
