// The hint of the list cell under the mouse: the lists of the plannings
// screens call AfficherHintCellule from their mouse-move handlers, so that
// a cell shows its full text in a hint when that text does not fit the
// cell, or always for the columns the caller names.
//
// Main thread only.
#pragma once

#include <Qt>

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

class TOLSkinListe;
class TRynStringList;

// The cell whose hint is shown (display position and data line, from 1),
// for all lists together; both 0 when no cell hint is shown.
extern std::int32_t DerniereColonneHint;
extern std::int32_t DerniereLigneHint;

// Display positions 0 to 103 whose hint is always shown.
using TypeColonnesToujours = std::bitset<104>;

// Puts the full text of the cell (display position, data line) in the inner
// list's hint (its tool tip) and gives the name of the column shown at that
// display position (at most 30 characters).
using TypeProcedureHint =
    std::function<void(TRynStringList* liste, int position, int ligne, std::string& nomColonne)>;

// On a mouse move at (x, y) over the inner list of `liste`: outside the
// data cells, or with the list's hints off, the hint is cancelled; in the
// cell already hinted nothing changes; in another cell the procedure gives
// the text, shown when the position is one of `toujours` or when the text
// is wider than its column less 4, cancelled otherwise.
void AfficherHintCellule(TOLSkinListe* liste, Qt::KeyboardModifiers shift, int x, int y,
                         const TypeProcedureHint& procedureHint, const TypeColonnesToujours& toujours);
