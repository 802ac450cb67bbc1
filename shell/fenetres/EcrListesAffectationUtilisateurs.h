// The assignments of users to plannings, display "AFF_UTL" of the users
// tab: on the left the plannings the logged-in user administers; on the
// right, for the planning selected there, every user group followed by the
// users assigned to the planning in that group. A click on a group's line
// opens the pop-up that adds users to it; a user's line dragged onto
// another group's line moves him to that group; dragged out of the list (or
// Delete) withdraws him from the planning.
//
// The frame never writes the user module's tables: each change is one
// request to the data server, and the frame is rebuilt from the tables
// afterwards (and whenever the main window asks, after the server pushed a
// change). The built-in users "SPR" and "INV" are never listed.
//
// Main thread only.
#pragma once

#include "platform/Fiber.h"
#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TOLSkinListe;
class TOLSkinPanelTitre;

// The data line under a point of the groups list: the point's ordinate in
// the inner list, its default row height (one pixel of grid line below
// each row) and its top row.
int LigneSousPoint(int y, int hauteurLigne, int premiereLigne);

class TFicheListesAffectationUtilisateurs : public TOLSkinFrame, public IFrameActualisable {
public:
    // planningOuvert: the number of the planning open in the program (its
    // line is bold); may be empty. The user who is current in the user
    // table now is the one whose plannings are listed.
    explicit TFicheListesAffectationUtilisateurs(QWidget* parent, std::function<std::int32_t()> planningOuvert = {});
    ~TFicheListesAffectationUtilisateurs() override;

    QWidget* PanelPrincipal;
    QWidget* PanelGauche;
    TOLSkinPanelTitre* TitreListeProfils;
    TOLSkinListe* ListeProfilsServeur;
    QWidget* PanelDroit;
    TOLSkinPanelTitre* PanelTitreUtilisateurs;
    TOLSkinListe* ListeProfilsUtilEtUtil;

    // A planning the user administers, with its position (from 1) in the
    // name order of the server profiles.
    struct TPlanningAdministre {
        std::uint32_t NumeroProfil = 0;
        std::uint32_t RangProfil = 0;
    };
    // A line of the groups list: a group (OrdreLigne 1, Numero the group)
    // or a user (OrdreLigne 10 + his position in code order, Numero the
    // user), RangGroupe the group's position in name order.
    struct TLigneGroupe {
        std::uint32_t Numero = 0;
        std::uint32_t RangGroupe = 0;
        std::uint32_t OrdreLigne = 0;
        bool EstGroupe() const { return OrdreLigne == 1; }
    };
    const std::vector<TPlanningAdministre>& PlanningsAdministres() const { return plannings_; }
    const std::vector<TLigneGroupe>& LignesGroupes() const { return lignes_; }

    std::uint32_t UtilisateurFrame = 0;
    int LigneAppuyee = 0;
    int LigneRelachee = 0;
    std::uint32_t PlanningSelectionne = 0;
    std::uint32_t GroupeSelectionne = 0;
    // The skin's "+AjoutItem", drawn on each group line.
    QImage ImageAjout;

    // IFrameActualisable: both lists rebuilt from the tables.
    void Actualiser() override;
    // The user lines alone, rebuilt.
    void ActualiserLignesUtilisateurs();
    void PanelPrincipalPostResize();

    void ListeProfilsServeurSurSelection();
    void ListeProfilsUtilEtUtilSurSelection();
    void ListeProfilsUtilEtUtilSurSuppression();
    std::string ListeProfilsUtilEtUtilSurAccederInfoFantome(int ligneGrille) const;
    // Mouse button down / up at a point of the inner groups list.
    void ListeProfilsUtilEtUtilMouseDown(int x, int y);
    void ListeProfilsUtilEtUtilMouseUp(int x, int y);

    // The line of a data line number (from 1), nullptr beyond the lists.
    const TPlanningAdministre* Planning(int ligne) const;
    const TLigneGroupe* LigneGroupe(int ligne) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void ConstruireColonnes();
    std::function<std::int32_t()> planningOuvert_;
    std::vector<TPlanningAdministre> plannings_;
    std::vector<TLigneGroupe> lignes_;
    bool dansSouris_ = false;
    // The changes sent to the data server: each gesture that sends one
    // runs on a fiber of this group, so that the wait for the answer
    // suspends and gives the loop back to whatever opens meanwhile; the
    // list shows the outcome once the answer came. Ended first in the
    // destructor.
    platform::FiberGroup envois_;
};
