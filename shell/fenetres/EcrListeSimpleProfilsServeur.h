// TFrameListeSimpleProfilsServeur: the display "ACCES" of the plannings
// tab: a read-only list of the plannings whose base is in service (in name
// order), a button that connects the program to the selected one and a
// button that makes a desktop shortcut starting the program on it.
//
// Main thread only.
#pragma once

#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"
#include "ui/grille/RynCustomList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TOLSkinListe;
class TOLSkinPanelTitre;
class TOLbsSkinButton;

class TFrameListeSimpleProfilsServeur : public TOLSkinFrame, public IFrameActualisable {
public:
    explicit TFrameListeSimpleProfilsServeur(QWidget* parent = nullptr);

    // Rebuilds the plannings in service and the list's lines.
    void Actualiser() override;

    // One planning in service: its number and its rank in name order.
    struct PlanningEnService {
        std::int32_t NumeroProfil = 0;
        std::int32_t RangProfil = 0;
    };
    std::vector<PlanningEnService> TablePlanningsEnService;
    void ConstruirePlanningsEnService();

    // Switches the program to a planning (the main window's command).
    std::function<void(std::uint32_t numero)> ChoisirPlanning;
    // Makes the desktop shortcut of a planning (the program's routine);
    // without it the shortcut button does nothing.
    std::function<void(std::uint32_t numero)> CreerRaccourciProfilServeur;

    // The text of a cell (column "00", "01", "02"; data line from 0).
    std::string TexteCellule(const std::string& colonne, int ligne) const;

    void BtnLancerServeurClick();
    void BtnCreerRaccourciClick();

    QWidget* PanelPrincipal = nullptr;
    TOLSkinPanelTitre* PanelTitreListe = nullptr;
    TOLSkinListe* ListeProfils = nullptr;
    QWidget* PanelBoutons = nullptr;
    TOLbsSkinButton* BtnCreerRaccourci = nullptr;
    TOLbsSkinButton* BtnLancerServeur = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void MettreAJourBoutons();
    std::uint32_t ProfilSelectionne() const;
    void Agencer();
};
