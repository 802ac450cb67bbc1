/*
 * Keeps the module table by delegating to the helpers for label-and-code records, handing them its
 * own table and request codes. Deletion is specific to modules: it depends on curriculum
 * membership and on a right, and takes dependent records along. Modification, deletion and the
 * duration sum act on the table's current record, so a module has to be selected first unless a
 * record number or a set is given.
 */
#include "model/tables/SupModule.h"

#include "model/tables/SupApportMatiere.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupRelationFamille.h"

namespace {
namespace module {

TDefinitionTable Definir()
{
    TDefinitionTable d = DefinitionLibelleCode(".MDL", SlotModule, false);
    d.CreationsParDefaut = CreerModulesParDefaut;
    return d;
}

} // namespace module
} // namespace

QZ_DEFINIR_UNITE_TABLE(Module, TypeModule, module::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Module)

void InitialiserModule()
{
    TableModule().Initialiser();
}

bool CreerModule(const std::string& libelle, const std::string& code)
{
    return CreerLibelleCode(TableModule(), CM_CREER_MODULEAVECCODE, libelle, code);
}

void CreerModulesParDefaut()
{
    TableModule().CreerParDefaut(CM_CREER_MODULE_PAR_DEFAUT, {});
}

bool ModifierLibelleModule(const std::string& libelle)
{
    return ModifierLibelleLibelleCode(TableModule(), CM_MODIFIER_LIBELLE_MODULE, libelle);
}

bool ModifierCodeModule(const std::string& code)
{
    return ModifierCodeLibelleCode(TableModule(), CM_MODIFIER_CODE_MODULE, code);
}

bool SupprimerModule()
{
    TTableModele& t = TableModule();
    if (!t.Existe() || t.NumeroCourant() == 0 || ModuleEnRelation() || !DroitSupprimerCursus())
        return false;
    // The number is copied before the request because the callback finds the contributions and
    // family relations by it, each with the element kind reserved for modules.
    const uint32_t numero = t.NumeroCourant();
    return t.SupprimerCourant(CM_SUPPRIMER_MODULE, [numero] {
        static_cast<void>(SupprimerApportsMatiereElement(numero, GenreApportModule));
        SupprimerRelationsFamilleDeElement(numero, GenreFamilleModule);
    });
}

bool SupprimerModuleNumero(uint32_t numero)
{
    // The result tells whether the number was live, so it can be true even when SupprimerModule
    // refused the deletion.
    return TableModule().TraiterNumero(numero, SupprimerModule);
}

void SupprimerModulesEnsemble(const TypeEnsembleTrie& ensemble)
{
    // The set is read from 1 to Nombre inclusive; an empty one makes no call.
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        static_cast<void>(SupprimerModuleNumero(ensemble[i]));
}

bool ModuleEnRelation()
{
    TTableModele& t = TableModule();
    // Answering true stops the walk at the first relation, so the walk's result tells whether
    // there is one.
    return t.Existe() && t.NumeroCourant() != 0 && ParcourirRelationsCursusModuleDuModuleCourant([] { return true; });
}

int32_t DureeApportsModule()
{
    TTableModele& t = TableModule();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return 0;
    int32_t duree = 0;
    // Answering false carries the walk on to the end: durations of 60 and 90 give 150, and a
    // module without contributions gives 0.
    ParcourirApportsMatiereElement(GenreApportModule, t.NumeroCourant(), [&duree](const TApportMatiere& a) {
        duree += a.Duree;
        return false;
    });
    return duree;
}

void ExtraireModuleCourant(bool extrait)
{
    ExtraireLibelleCodeCourant(TableModule(), extrait);
}
