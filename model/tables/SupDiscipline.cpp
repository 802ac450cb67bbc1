/*
 * Describes a table held by the program alone, with a unique name index and an identifier index,
 * and has the unit macro generate its access functions.
 */
#include "model/tables/SupDiscipline.h"

#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace discipline {

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = "Disciplines";
    d.Slot = -1;
    d.TailleLocale = sizeof(TypeDiscipline);
    d.Index = {
        {{{offsetof(TypeDiscipline, Nom), sizeof(TypeChaineCourte<19>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeDiscipline, Identifiant), 4, ComparerEntiers32}}, false},
    };
    // Indexes count from 1, so this is the second entry above.
    d.IndexIdentifiant = 2;
    // No network layout: the table never leaves the program.
    d.Dispositions = {{false, {}, 0, nullptr, nullptr}};
    return d;
}

} // namespace discipline
} // namespace

QZ_DEFINIR_UNITE_TABLE(Discipline, TypeDiscipline, discipline::Definir)
