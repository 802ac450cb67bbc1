// The decoration frames of the selection dialog: a skinned frame that docks
// at the top of a TOLSelec while it runs and answers the dialog as its
// delegate. TOLDecoSelec gives neutral answers to everything but Valider
// and Remplir, which each selection writes for its own data.
#pragma once

#include "shell/fenetres/OLSelec.h"
#include "ui/controles/OLFrame.h"

#include <QPointer>

class TOLDecoSelecDelegue : public TOLSkinFrame {
public:
    explicit TOLDecoSelecDelegue(QWidget* proprietaire = nullptr) : TOLSkinFrame(proprietaire) {}
    // The dialog decorated during a run.
    QPointer<TOLSelec> Selec;
    virtual int LancerSelection(std::uint16_t options) = 0;
};

class TOLDecoSelec : public TOLDecoSelecDelegue, public INotifiableSelec {
public:
    // A frame without owner.
    TOLDecoSelec();

    // Runs `selec` with this frame docked at its top and as its delegate;
    // with `police` the dialog takes the frame's font. Afterwards (unless
    // SEL_SansAttente) the frame is taken back from the dialog.
    int Executer(TOLSelec* selec, std::uint16_t options, bool police);
    int LancerSelection(std::uint16_t options) override;

    bool Valider(TOLSelec* selec, const std::vector<std::int32_t>& selection) override = 0;
    bool Remplir(TOLSelec* selec, std::vector<std::int32_t>& selection, bool raison,
                 std::int32_t& nombreLignes) override = 0;
    void Initialiser(TOLSelec*) override {}
    std::uint8_t EtatLigne(TOLSelec*, std::int32_t) override { return 0; }
    bool Nouveau(TOLSelec*) override { return false; }
    void SelectionModifiee(TOLSelec*, const std::vector<std::int32_t>&) override {}
    bool LigneSelectionnable(TOLSelec*, std::int32_t, std::int32_t) override { return true; }
    std::uint8_t ActionCellule(TOLSelec*, std::int32_t, std::int32_t, const QRect&) override { return 0; }
    std::int32_t ChercherTexte(TOLSelec*, const std::string&) override { return -2; }
};
