/*
 * Builds the list of the base's tables from the units' own definitions, so that names, sizes and
 * layouts are not repeated here. The first call to RegistreTables asks each accessor for its
 * definition and keeps the resulting rows for later calls. DefinitionSubstitut goes the other way,
 * from a row to a definition that treats a record as an identifier followed by uninterpreted
 * bytes.
 */
#include "model/RegistreTables.h"

#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCalendrier.h"
#include "model/tables/SupCivilite.h"
#include "model/preferences/SupColon.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupDiscipline.h"
#include "model/tables/SupDisponibiliteCours.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupJourFerie.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupLibelleSalle.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupMemoCours.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRegroupementCours.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRelationApportPeriode.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceMatiere.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupStatut.h"
#include "model/tables/SupTrajetSite.h"
#include "model/tables/SupTypologieCours.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationPartition.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupPublicationSurInternet.h"
#include "runtime/Comparai.h"

#include <algorithm>

namespace {

// The row of a built unit: everything comes from its definition.
TEnregistrementTable U(TTableModele& (*unite)())
{
    // The row copies the layouts but only points at the name's characters, so the unit's
    // definition must outlive the row and keep its name unchanged.
    const TDefinitionTable& d = unite().Definition();
    return {d.Nom.c_str(), d.Slot, d.Dispositions, d.TailleLocale, static_cast<int32_t>(d.Index.size()), unite};
}

// Nothing sorts these rows or checks them against their Slot: the order written here is the order
// callers get.
std::vector<TEnregistrementTable> Registre()
{
    return {
        U(TableCivilite),
        U(TablePonderation),
        U(TableCalendrier),
        U(TableJourFerie),
        U(TableModaliteAdmission),
        U(TablePays),
        U(TableLieu),
        U(TableEleve),
        U(TableFamille),
        U(TableSousFamille),
        U(TableTypologieCours),
        U(TableMatiere),
        U(TableRelationMatieres),
        U(TableCursus),
        U(TableModule),
        U(TableStatut),
        U(TableSite),
        U(TableTrajet),
        U(TableRessource),
        U(TablePartition),
        U(TableRelationFamille),
        U(TableRelationRessource),
        U(TableLiensPartie),
        U(TableRelationPartition),
        U(TableLibelleClasse),
        U(TableRegroupementCours),
        U(TableMemos),
        U(TableCours),
        U(TableRelationCours),
        U(TableRelationParente),
        U(TableIndisponibilite),
        U(TableDisponibiliteCours),
        U(TableApportMatiere),
        U(TableProtectionRessource),
        U(TableProtectionCours),
        U(TableQuotite),
        U(TableRelationRessourceEleve),
        U(TableLibelleSalle),
        U(TablePublicationSurInternet),
        U(TableRelationRessourceMatiere),
        U(TableRelationCursusModule),
        U(TableApportPeriode),
    };
}

} // namespace

const std::vector<TEnregistrementTable>& RegistreTables()
{
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which files initialise their globals.
    static const std::vector<TEnregistrementTable> r = Registre();
    return r;
}

const std::vector<TTableModele& (*)()>& TablesLocales()
{
    static const std::vector<TTableModele& (*)()> t = {TableDiscipline, TableColonne};
    return t;
}

TDefinitionTable DefinitionSubstitut(const TEnregistrementTable& e)
{
    TDefinitionTable d;
    d.Nom = e.Nom;
    d.Slot = e.Slot;
    // One local size must hold a record of whichever version was read, so the largest layout
    // decides: with layouts of 90 and 102 bytes, the local record takes 4 + 102 = 106 bytes. With
    // no layout it is the identifier alone, 4 bytes.
    int32_t plusGrand = 0;
    for (const auto& x : e.Dispositions)
        plusGrand = std::max(plusGrand, x.Taille);
    d.TailleLocale = 4 + plusGrand;
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    // Index numbers start at 1, so this names the single index set just above.
    d.IndexIdentifiant = 1;
    d.Dispositions = e.Dispositions;
    // Works on the copied layouts; the registry row keeps its own conversions and fields.
    for (auto& x : d.Dispositions) {
        x.VersLocal = nullptr;
        // Copies the whole network record to just after the 4-byte identifier: a 102-byte layout
        // fills local bytes 4 to 105.
        x.Champs = {ChampOctets(0, x.Taille, 4)};
    }
    return d;
}
