/*
 * Lets the user pick one server profile from a list and answers its number, 0 standing for none.
 * The frame acts as the list's delegate: each fill stores the numbers of the profiles that pass
 * the two filters, in display order, and the cell texts and the validation turn a line back into a
 * profile through that table. Dialog lines count from 0 while the table is read from 1, hence the
 * + 1 at each lookup.
 */
#include "shell/fenetres/SupSelectionPlanning.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "ui/style/SkinsApplicationQZ.h"

TFrameDecoSelecPlanning::TFrameDecoSelecPlanning(bool sansCharges, bool enServiceSeulement, std::uint32_t choisi)
    : Choisi(choisi), SansCharges(sansCharges), EnServiceSeulement(enServiceSeulement)
{
}

bool TFrameDecoSelecPlanning::Remplir(TOLSelec* selec, std::vector<std::int32_t>& selection, bool raison,
                                      std::int32_t& nombreLignes)
{
    // On a reload the selected line is turned into its number before the table is emptied, because
    // lines may shift in the refill. The unsigned comparison also rejects negative lines: -1
    // becomes 4294967295 and gives 0.
    if (raison)
        Choisi = selection.empty() || static_cast<std::uint32_t>(selection[0]) >= static_cast<std::uint32_t>(
                                                                                      Lignes.NombreElements())
                     ? 0
                     : Lignes.Element(selection[0] + 1);
    Lignes.Vider();
    std::int32_t ligneChoisie = -1;
    const auto& table = BaseUtilisateurs().ProfilsServeurs;
    for (std::size_t i : ProfilsServeursParNom()) {
        const TypeProfilServeur& p = table.Enregistrement(i);
        if ((!EnServiceSeulement || ProfilEnService(p)) && (!SansCharges || !ProfilCharge(p))) {
            Lignes.AjouterEnFin(p.Numero());
            if (p.Numero() == Choisi)
                ligneChoisie = Lignes.NombreElements() - 1;
        }
    }
    nombreLignes = Lignes.NombreElements();
    selection.clear();
    // A choice that the filters leave out, or that is gone, is forgotten and nothing is selected.
    if (ligneChoisie >= 0)
        selection.push_back(ligneChoisie);
    else
        Choisi = 0;
    selec->DefinirRecherche(false, 0, 1);
    return false;
}

bool TFrameDecoSelecPlanning::Valider(TOLSelec*, const std::vector<std::int32_t>& selection)
{
    // An empty or out-of-range selection still ends the dialog, with 0 as the choice.
    Choisi = selection.empty() || selection[0] < 0 || selection[0] >= Lignes.NombreElements()
                 ? 0
                 : Lignes.Element(selection[0] + 1);
    return true;
}

void TFrameDecoSelecPlanning::TexteCellulePlanning(TOLSelec*, std::int32_t, std::int32_t ligne, bool, QFont&,
                                                   QBrush&, QRect&, unsigned&, std::string& texte)
{
    if (ligne < 0) {
        texte = TexteCle("ListeProfilsServeurLabel");
        return;
    }
    texte.clear();
    if (ligne >= Lignes.NombreElements())
        return;
    const auto& table = BaseUtilisateurs().ProfilsServeurs;
    // Names are looked up by number at each call; a number no longer in the table shows an empty
    // cell.
    const long i = table.Chercher(Lignes.Element(ligne + 1));
    if (i >= 0)
        texte = table.Enregistrement(static_cast<std::size_t>(i)).Nom();
}

std::uint32_t SelectionnerPlanning(std::uint32_t courant, const TRectangleEcran& ancre, bool sansCharges,
                                   bool enServiceSeulement)
{
    // Declared before the dialog so that it outlives it: the text handler holds a reference to it.
    TFrameDecoSelecPlanning frame(sansCharges, enServiceSeulement, courant);
    TOLSelecAvecHandlers selec(
        nullptr, TexteCle("SupSelectionPlanningSelectionPlannings"), DonneesSkinParDefaut(), ancre,
        [&frame](TOLSelec* s, std::int32_t colonne, std::int32_t ligne, bool coche, QFont& police, QBrush& pinceau,
                 QRect& r, unsigned& alignement, std::string& texte) {
            frame.TexteCellulePlanning(s, colonne, ligne, coche, police, pinceau, r, alignement, texte);
        },
        nullptr, nullptr);
    selec.DefinirLargeursColonnes({140});
    selec.DefinirNombreLignesVisibles(10);
    selec.DefinirLignesFixes({0.0});
    const int resultat = frame.Executer(&selec, SEL_Modale | SEL_SansLignesVerticales, true);
    // Validating the current profile answers 0 just like a cancel: with courant 7, picking 7 gives
    // 0 and picking 9 gives 9.
    return resultat == SEL_ResultatValide && frame.Choisi != courant ? frame.Choisi : 0;
}
