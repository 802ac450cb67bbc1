#include "model/RegistreTables.h"

#include "model/SupApportMatiere.h"
#include "model/SupCalendrier.h"
#include "model/SupCivilite.h"
#include "model/SupColon.h"
#include "model/SupCours.h"
#include "model/SupCursus.h"
#include "model/SupDisponibiliteRessource.h"
#include "model/SupDiscipline.h"
#include "model/SupDisponibiliteCours.h"
#include "model/SupFamille.h"
#include "model/SupJourFerie.h"
#include "model/SupLibelleClasse.h"
#include "model/SupLibelleSalle.h"
#include "model/SupLieu.h"
#include "model/SupMatiere.h"
#include "model/SupMemoCours.h"
#include "model/SupModaliteAdmission.h"
#include "model/SupModule.h"
#include "model/SupPays.h"
#include "model/SupPonderation.h"
#include "model/SupProtection.h"
#include "model/SupQuotite.h"
#include "model/SupRegroupementCours.h"
#include "model/SupRelationFamille.h"
#include "model/SupRelationMatieres.h"
#include "model/SupRelationApportPeriode.h"
#include "model/SupRelationCours.h"
#include "model/SupRelationParenteCours.h"
#include "model/SupRelationRessource.h"
#include "model/SupRelationRessourceMatiere.h"
#include "model/SupRelationCursusModule.h"
#include "model/SupRessource.h"
#include "model/SupSite.h"
#include "model/SupSousFamille.h"
#include "model/SupStatut.h"
#include "model/SupTrajetSite.h"
#include "model/SupTypologieCours.h"
#include "model/SupEleve.h"
#include "model/SupLiensPartie.h"
#include "model/SupPartition.h"
#include "model/SupRelationPartition.h"
#include "model/SupRelationRessourceEleve.h"
#include "model/SupPublicationSurInternet.h"
#include "runtime/Comparai.h"

#include <algorithm>

namespace {

// The row of a built unit: everything comes from its definition.
TEnregistrementTable U(TTableModele& (*unite)())
{
    const TDefinitionTable& d = unite().Definition();
    return {d.Nom.c_str(), d.Slot, d.Dispositions, d.TailleLocale, static_cast<int32_t>(d.Index.size()), unite};
}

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
    int32_t plusGrand = 0;
    for (const auto& x : e.Dispositions)
        plusGrand = std::max(plusGrand, x.Taille);
    d.TailleLocale = 4 + plusGrand;
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = e.Dispositions;
    for (auto& x : d.Dispositions) {
        x.VersLocal = nullptr;
        x.Champs = {ChampOctets(0, x.Taille, 4)};
    }
    return d;
}
