// The planning picker: a selection dialog over the server profiles in name
// order (optionally only those in service, or only those not loaded), with
// the planning given as current selected; typing the first letters of a
// name selects the first planning whose name begins with them.
#pragma once

#include "shell/fenetres/OLDecoSelec.h"

#include <cstdint>

class TFrameDecoSelecPlanning : public TOLDecoSelec {
public:
    TFrameDecoSelecPlanning(bool sansCharges, bool enServiceSeulement, std::uint32_t choisi);

    // The server-profile numbers of the dialog's lines, in order.
    TTableauIndices Lignes{16};
    int IndexParcours = 1; // name order
    std::uint32_t Choisi = 0;
    bool SansCharges = false;
    bool EnServiceSeulement = false;

    bool Valider(TOLSelec* selec, const std::vector<std::int32_t>& selection) override;
    bool Remplir(TOLSelec* selec, std::vector<std::int32_t>& selection, bool raison,
                 std::int32_t& nombreLignes) override;
    // The cell text: the header's title, or the line's planning name.
    void TexteCellulePlanning(TOLSelec* selec, std::int32_t colonne, std::int32_t ligne, bool coche, QFont& police,
                              QBrush& pinceau, QRect& rectangle, unsigned& alignement, std::string& texte);
};

// The planning chosen (a server-profile number), or 0 when the dialog is
// cancelled or the chosen planning is the current one. The anchor is in
// screen coordinates.
std::uint32_t SelectionnerPlanning(std::uint32_t courant, const TRectangleEcran& ancre, bool sansCharges,
                                   bool enServiceSeulement);
