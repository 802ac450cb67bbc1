/*
 * Turns a mouse position into a list cell, has the caller's procedure put that cell's text in the
 * inner list's tool tip, then reads it back to measure it. The two globals hold the cell whose
 * bubble is up, so moves inside it return before the procedure runs. Cancelling sets them to 0, so
 * a cell left without a bubble is examined again at the next move.
 */
#include "shell/fenetres/VclHint.h"

#include "ui/controles/OLHint.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/grille/RynStringList.h"

#include <QFontMetrics>
#include <QToolTip>

std::int32_t DerniereColonneHint = 0;
std::int32_t DerniereLigneHint = 0;

namespace {

void annulerHint(TRynStringList* liste)
{
    liste->setToolTip(QString());
    QToolTip::hideText();
    DerniereColonneHint = 0;
    DerniereLigneHint = 0;
}

} // namespace

void AfficherHintCellule(TOLSkinListe* liste, Qt::KeyboardModifiers, int x, int y,
                         const TypeProcedureHint& procedureHint, const TypeColonnesToujours& toujours)
{
    if (!liste || !liste->Liste)
        return;
    TRynStringList* interne = liste->Liste;
    TypeInfosDessin infos;
    interne->CalculerInfosDessin(infos);
    int colonne = -1, ligne = -1;
    interne->CalculerCelluleAuPoint(x, y, infos, colonne, ligne);
    const std::int32_t position = colonne + 1;
    const std::int32_t numero = ligne - interne->FixedRows() + 1;
    // The inner list follows the skinned list's hint switch.
    if (!liste->ShowHint || position <= 0 || numero <= 0) {
        annulerHint(interne);
        return;
    }
    if (position == DerniereColonneHint && numero == DerniereLigneHint)
        return;
    std::string nomColonne;
    if (procedureHint)
        procedureHint(interne, position, numero, nomColonne);
    if (nomColonne.size() > 30)
        nomColonne.resize(30);
    const QString texte = interne->toolTip();
    // The size is compared first because bitset::test throws beyond its last position.
    const bool toujoursMontre = position < static_cast<std::int32_t>(toujours.size()) &&
                                toujours.test(static_cast<std::size_t>(position));
    if (!toujoursMontre &&
        interne->fontMetrics().horizontalAdvance(texte) <= interne->LargeurColonneParNom(nomColonne) - 4) {
        annulerHint(interne);
        return;
    }
    MontrerBulleCellule(interne->viewport()->mapToGlobal(QPoint(x, y)), texte, interne);
    DerniereColonneHint = position;
    DerniereLigneHint = numero;
}
