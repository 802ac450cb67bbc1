/*
 * Declares the course grouping table to the table frame and passes its request for default records
 * to the server. The lone network layout has no conversion functions: a field list maps the code,
 * 8 characters at offset 0, straight to the local record.
 */
#include "model/tables/SupRegroupementCours.h"

#include "runtime/Comparai.h"

#include <cstddef>

namespace {

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RGC";
    d.Slot = SlotRegroupementCours;
    d.TailleLocale = sizeof(TypeRegroupementCours);
    d.Index = {
        {{{offsetof(TypeRegroupementCours, Code), sizeof(TypeChaineCourte<8>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeRegroupementCours, Identifiant), 4, ComparerEntiers32}}, false},
    };
    // Positions in `d.Index` count from 1.
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauRegroupementCours, nullptr, nullptr,
                       {ChampTexte(0, 8, offsetof(TypeRegroupementCours, Code))}}};
    d.PileUnite = true;
    d.CreationsParDefaut = CreerRegroupementsCoursParDefaut;
    return d;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(RegroupementCours, TypeRegroupementCours, Definir)

void CreerRegroupementsCoursParDefaut()
{
    TableRegroupementCours().CreerParDefaut(CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT, {});
}
