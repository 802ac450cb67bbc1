/*
 * Carries out and registers the operations on modules, curricula and subject types, the last being
 * contributions of a subject, a course type and a duration to one module or curriculum. A key
 * check makes the record current in its own table, and the readers, model modifiers and several
 * walks then use that position without being given the key again. Modules and curricula are joined
 * by relation records, while contributions name their owner by a kind and an element number.
 * Durations are stored in hundredths of an hour and exchanged as hour and minute texts. Three
 * registration objects, one for each entity, fill the same operation table and port.
 */
#include "webservice/SvcWModulesCursus.h"

#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/SvcWMatieres.h"

#include <climits>
#include <cmath>
#include <set>

namespace {
namespace modulescursus_svcw {

constexpr const char* Mot = "ModulesCursus";
// Index by name then code, valid for both the module and the curriculum table; the "NomEtCode"
// sorts use the same number.
constexpr int32_t IndexNomCode = 1;
// Longest course type name accepted, counted in bytes once the surrounding blanks are removed.
constexpr int32_t MaximumType = 13;

// These four descriptions feed the rules below and the ChampsTexte declaration alike. Module and
// curriculum fields carry distinct names because they share one port word.
const ChampTexteSvcW ChampLibelleModule{"LibelleModule", 30, true};
const ChampTexteSvcW ChampCodeModule{"CodeModule", 20, false};
const ChampTexteSvcW ChampLibelleCursus{"LibelleCursus", 30, true};
const ChampTexteSvcW ChampCodeCursus{"CodeCursus", 20, false};

// Builds keys under this port's word. Malformed durations bypass it and borrow a key of the
// subjects port instead.
std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// Defined after the descriptions they are built from, since initialisation follows the order of
// definition within the file.
const RegleTexteSvcW RegleNomModule = RegleTexteSvcW::DuChamp(Mot, ChampLibelleModule);
const RegleTexteSvcW RegleCodeModule = RegleTexteSvcW::DuChamp(Mot, ChampCodeModule);
const RegleTexteSvcW RegleNomCursus = RegleTexteSvcW::DuChamp(Mot, ChampLibelleCursus);
const RegleTexteSvcW RegleCodeCursus = RegleTexteSvcW::DuChamp(Mot, ChampCodeCursus);

// The three templates of a cause for one entity word: "Un" + entite + cause,
// "Deux" + pluriel + cause + "s", "Trois" + pluriel + cause + "s".
EntiteSvcW::InitialiseurComposite Composite(const std::string& entite, const std::string& pluriel,
                                            const std::string& cause)
{
    // The keys are computed once and captured by value, because the closure outlives the strings
    // passed in. "Module", "Modules" and "Invalide" give the causes "UnModuleInvalide",
    // "DeuxModulesInvalides" and "TroisModulesInvalides", which must match the list in the
    // registration.
    return [un = Cle("Un" + entite + cause), deux = Cle("Deux" + pluriel + cause + "s"),
            trois = Cle("Trois" + pluriel + cause + "s")](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(un, deux, trois, c);
    };
}

// More than a test: on success the record is current, and the readers and modifiers count on it.
// The table's existence is checked before its handle is used.
bool Vivant(TTableModele& t, uint32_t cle) { return t.Existe() && XiAllerA(t.Handle(), cle); }

// Field readers of the current module, curriculum and contribution.
std::string LireNomModule() { return std::string(ModuleCourant().Libelle.Texte()); }
// Like the other readers here, takes no key and depends on the position left by the last key check
// or list step.
std::string LireCodeModule() { return std::string(ModuleCourant().Code.Texte()); }
std::string LireNomCursus() { return std::string(CursusCourant().Libelle.Texte()); }
std::string LireCodeCursus() { return std::string(CursusCourant().Code.Texte()); }
bool ModuleExtrait() { return ModuleCourant().Present != 0; }
bool CursusExtrait() { return CursusCourant().Present != 0; }
std::string DureeModule(std::string separateur)
{
    // The duration is computed from the contributions of the current module and not read from a
    // field of the module record.
    return TSvcWModulesCursus::TexteDuree(DureeApportsModule(), separateur);
}
std::string DureeCursus(std::string separateur)
{
    return TSvcWModulesCursus::TexteDuree(DureeApportsCursus(), separateur);
}
// Returns the key stored in the contribution without looking the subject up, so the subject table
// does not move.
CleMatiere MatiereDeMatiereType() { return {ApportMatiereCourant().Matiere}; }
std::string TypeDeMatiereType()
{
    // A contribution with course type 0 has no type and reads as an empty text.
    std::string nom;
    if (ApportMatiereCourant().Typologie != 0)
        NomTypologieCours(ApportMatiereCourant().Typologie, nom);
    return nom;
}
std::string DureeDeMatiereType(std::string separateur)
{
    // Already in hundredths of an hour, the unit TexteDuree expects.
    return TSvcWModulesCursus::TexteDuree(ApportMatiereCourant().Duree, separateur);
}

// A record with an empty name and an empty code is left out of the lists.
bool NomOuCodeModule() { return ModuleCourant().Libelle.Longueur != 0 || ModuleCourant().Code.Longueur != 0; }
bool NomOuCodeCursus() { return CursusCourant().Libelle.Longueur != 0 || CursusCourant().Code.Longueur != 0; }


// The deletion of a set of modules or curricula through the model's set
// deletion; the set then holds, once each and ascending, the keys given
// that are still live records (keys that were never records are not
// reported).
void SupprimerEnsembleModules(TypeEnsembleTrie& ensemble)
{
    SupprimerModulesEnsemble(ensemble);
    // The set is refilled while its former content is being read, hence the copy. If 3, 5 and 8
    // are given and 5 is still live after the deletion, the set ends up holding 5 alone.
    TypeEnsembleTrie copie{};
    EnsembleCopier(ensemble, copie);
    EnsembleReinitialiser(ensemble);
    // These sets are indexed from 1 to Nombre inclusive.
    for (int32_t i = 1; i <= copie.Nombre; ++i)
        if (Vivant(TableModule(), copie[i]))
            EnsembleAjouter(copie[i], ensemble);
    EnsembleVider(copie);
}
void SupprimerEnsembleCursus(TypeEnsembleTrie& ensemble)
{
    // The deletion comes first, since the test that follows looks for what is left in the table.
    // Same steps as for modules, on the curriculum table.
    SupprimerCursusEnsemble(ensemble);
    TypeEnsembleTrie copie{};
    EnsembleCopier(ensemble, copie);
    EnsembleReinitialiser(ensemble);
    for (int32_t i = 1; i <= copie.Nombre; ++i)
        if (Vivant(TableCursus(), copie[i]))
            EnsembleAjouter(copie[i], ensemble);
    EnsembleVider(copie);
}

// Searches the (label, code) index of a module or curriculum table for the
// pair given, without regard to case.
uint32_t ChercherNomCode(const EntiteSvcW& entite, TTableModele& t, const std::string& nom, const std::string& code,
                         const char* cause)
{
    if (t.Existe()) {
        // The cast views the work record as a label and code pair, so this function may be given
        // only a table whose record has that layout; the compiler cannot check it.
        auto& travail = *static_cast<TypeLibelleCode*>(t.Travail());
        travail.Libelle.Affecter(nom);
        travail.Code.Affecter(code);
    }
    // The texts passed here go with the failure key; the search itself takes its values from the
    // work record filled above.
    return entite.ChercherExact(IndexNomCode, Cle(cause), {nom, code});
}

// Finds the relation of a curriculum and a module; it is then current.
bool ChercherRelation(uint32_t cursus, uint32_t module)
{
    TTableModele& t = TableRelationCursusModule();
    if (!t.Existe())
        return false;
    // Both halves of the key are set before the search, replacing the current relation's values in
    // the work record.
    RelationCursusModuleCourant().Cursus = cursus;
    RelationCursusModuleCourant().Module = module;
    XiChercher(t.Handle(), 1);
    // Requires the exact pair; a neighbouring relation does not count as found.
    return XiStatut() == 1;
}

// The contributions of an element of a kind, ascending.
std::vector<uint32_t> ApportsElement(uint8_t genre, uint32_t element)
{
    // The set gives the ascending order and drops duplicates, whatever order the walk follows.
    std::set<uint32_t> cles;
    ParcourirApportsMatiereElement(genre, element, [&cles](const TApportMatiere& a) {
        cles.insert(a.Numero);
        // Returning false lets the walk go on to the next contribution.
        return false;
    });
    return {cles.begin(), cles.end()};
}

// Adds a subject type to an element: an existing contribution of the same
// subject and course type is the result as it stands; otherwise one is
// added.
uint32_t AjouterMatiereType(uint8_t genre, uint32_t element, uint32_t matiere, int32_t duree, uint32_t typologie,
                            const char* cleEchec, const std::string& type)
{
    TTableModele& t = TableApportMatiere();
    if (t.Existe()) {
        // The search key is the kind, the element, the subject and the course type. The duration
        // is not part of it: if the same subject and type already exist with 150, asking for 300
        // returns that contribution and leaves its 150 unchanged.
        TypeApportMatiere& travail = ApportMatiereCourant();
        travail.Genre = genre;
        travail.Element = element;
        travail.Matiere = matiere;
        travail.Typologie = typologie;
        XiChercher(t.Handle(), 1);
        if (XiStatut() == 1)
            return t.NumeroCourant();
    }
    // The arguments are all plain integers in an order of their own (duration, subject, element,
    // type, kind), so a swap would compile without an error.
    if (!AjouterApportMatiere(duree, matiere, element, typologie, genre))
        LeverRefusModeleSvcW(Cle(cleEchec), {matiere, type, element});
    // The addition leaves the new contribution current, and its number is the result.
    return t.NumeroCourant();
}

} // namespace modulescursus_svcw
} // namespace

// As with the two checks that follow, a valid key also becomes the current record of its table.
bool TSvcWModulesCursus::CleModuleValide(uint32_t cle) { return modulescursus_svcw::Vivant(TableModule(), cle); }
bool TSvcWModulesCursus::CleCursusValide(uint32_t cle) { return modulescursus_svcw::Vivant(TableCursus(), cle); }
bool TSvcWModulesCursus::CleMatiereTypeValide(uint32_t cle)
{
    return modulescursus_svcw::Vivant(TableApportMatiere(), cle);
}

const EntiteSvcW& TSvcWModulesCursus::Modules()
{
    // One object for the life of the program, created on first use; key checks, searches and the
    // registration all go through it.
    static const EntiteSvcW entite(TableModule().AdresseHandle(), &CleModuleValide,
                                   modulescursus_svcw::Composite("Module", "Modules", "Invalide"));
    return entite;
}

const EntiteSvcW& TSvcWModulesCursus::Cursus()
{
    static const EntiteSvcW entite(TableCursus().AdresseHandle(), &CleCursusValide,
                                   modulescursus_svcw::Composite("Cursus", "Cursus", "Invalide"));
    return entite;
}

uint32_t TSvcWModulesCursus::PreparerCursus(const CleCursus& cursus)
{
    // Gives the bare number of a curriculum key once it has been checked; the curriculum is then
    // current.
    Cursus().VerifierCle(cursus.Valeur);
    return cursus.Valeur;
}

const EntiteSvcW& TSvcWModulesCursus::MatieresTypes()
{
    // The singular word serves as the plural too, hence causes such as "DeuxMatiereTypeInvalides",
    // spelled the same way in the registration.
    static const EntiteSvcW entite(TableApportMatiere().AdresseHandle(), &CleMatiereTypeValide,
                                   modulescursus_svcw::Composite("MatiereType", "MatiereType", "Invalide"));
    return entite;
}

CleModule TSvcWModulesCursus::CreerModule(std::string nom, std::string code)
{
    using namespace modulescursus_svcw;
    RegleNomModule.Verifier(nom);
    RegleCodeModule.Verifier(code);
    // The :: is needed to call the model's function and not this method again. Here the name comes
    // before the code, the reverse of the subject creation.
    if (!::CreerModule(nom, code))
        LeverRefusModeleSvcW(Cle("CreationModuleImpossible_SS"), {nom, code});
    // Relies on the creation having left the new module current.
    return {TableModule().NumeroCourant()};
}

CleCursus TSvcWModulesCursus::CreerCursus(std::string nom, std::string code)
{
    using namespace modulescursus_svcw;
    RegleNomCursus.Verifier(nom);
    RegleCodeCursus.Verifier(code);
    // Same steps as for a module: model function through ::, then the number of the record left
    // current.
    if (!::CreerCursus(nom, code))
        LeverRefusModeleSvcW(Cle("CreationCursusImpossible_SS"), {nom, code});
    return {TableCursus().NumeroCourant()};
}

CleModule TSvcWModulesCursus::AccederModuleParNomEtCode(std::string nom, std::string code)
{
    using namespace modulescursus_svcw;
    RegleNomModule.Verifier(nom);
    RegleCodeModule.Verifier(code);
    // The cause is passed bare, as ChercherNomCode adds the port's word itself.
    return {ChercherNomCode(Modules(), TableModule(), nom, code, "ModuleIntrouvable_SS")};
}

CleCursus TSvcWModulesCursus::AccederCursusParNomEtCode(std::string nom, std::string code)
{
    using namespace modulescursus_svcw;
    RegleNomCursus.Verifier(nom);
    RegleCodeCursus.Verifier(code);
    return {ChercherNomCode(Cursus(), TableCursus(), nom, code, "CursusIntrouvable_SS")};
}

void TSvcWModulesCursus::ModifierMatiereMatiereType(CleMatiereType matiereType, CleMatiere matiere)
{
    // The contribution is checked first and stays current while the subject is checked in its own
    // table.
    MatieresTypes().VerifierCle(matiereType.Valeur);
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    // The subject check moved no contribution: the work record is still the
    // contribution's.
    if (ApportMatiereCourant().Matiere == matiere.Valeur)
        return;
    // Receives the new subject alone: the contribution changed is the current one. When the
    // subject is already the one stored, the method has returned without writing.
    if (!ModifierMatiereApportMatiere(matiere.Valeur))
        LeverRefusModeleSvcW(modulescursus_svcw::Cle("EchecModificationMatiereMatiereType_D"), {matiere.Valeur});
}

void TSvcWModulesCursus::ModifierTypeMatiereType(CleMatiereType matiereType, std::string type)
{
    MatieresTypes().VerifierCle(matiereType.Valeur);
    // Done before the contribution is touched, so a refused type leaves it as it was.
    const uint32_t typologie = ResoudreTypologie(type);
    // Resolving the type may have created one; the contribution is read again.
    if (!CleMatiereTypeValide(matiereType.Valeur))
        LeverRefusModeleSvcW(modulescursus_svcw::Cle("EchecAModifTypeMatiereType_DS"), {matiereType.Valeur, type});
    // The field is set in the work record and then written out; nothing may move the contribution
    // table between the two steps.
    ApportMatiereCourant().Typologie = typologie;
    if (!ModifierApportMatiere())
        LeverRefusModeleSvcW(modulescursus_svcw::Cle("EchecAModifTypeMatiereType_DS"), {matiereType.Valeur, type});
}

void TSvcWModulesCursus::ModifierDureeMatiereType(CleMatiereType matiereType, std::string duree)
{
    MatieresTypes().VerifierCle(matiereType.Valeur);
    // The comparison is made in stored units: "1h30" reads as 150, so a contribution already
    // holding 150 is not written again.
    const int32_t centiemes = LireDuree(duree);
    if (ApportMatiereCourant().Duree == centiemes)
        return;
    if (!ModifierDureeApportMatiere(centiemes))
        LeverRefusModeleSvcW(modulescursus_svcw::Cle("EchecModificationDuree_D"), {matiereType.Valeur});
}

ClesModule TSvcWModulesCursus::ModulesDuCursus(CleCursus cursus)
{
    Cursus().VerifierCle(cursus.Valeur);
    std::set<uint32_t> modules;
    ParcourirRelationsCursusModuleDuCursus(cursus.Valeur, [&modules] {
        // Gathered in a set, so the modules come out ascending and once each.
        modules.insert(RelationCursusModuleCourant().Module);
        return false;
    });
    return {{modules.begin(), modules.end()}};
}

ClesCursus TSvcWModulesCursus::CursusDuModule(CleModule module)
{
    // Not just a refusal of bad keys: the walk below is given no key and follows the relations of
    // the module this check made current.
    Modules().VerifierCle(module.Valeur);
    std::set<uint32_t> cursus;
    ParcourirRelationsCursusModuleDuModuleCourant([&cursus] {
        cursus.insert(RelationCursusModuleCourant().Cursus);
        return false;
    });
    return {{cursus.begin(), cursus.end()}};
}

ClesDiplome TSvcWModulesCursus::DiplomesDuCursus(CleCursus cursus)
{
    // Here too the check positions the table for a walk that takes no key.
    Cursus().VerifierCle(cursus.Valeur);
    std::set<uint32_t> diplomes;
    ParcourirDiplomesDuCursus([&diplomes] {
        // The diplomas are records of the resource table, and the walk makes each one current
        // there before the call.
        diplomes.insert(TableRessource().NumeroCourant());
        return false;
    });
    return {{diplomes.begin(), diplomes.end()}};
}

void TSvcWModulesCursus::AjouterModuleAuCursus(CleModule module, CleCursus cursus)
{
    RelierArticles(
        Modules(), module.Valeur, Cursus(), cursus.Valeur,
        [&] {
            // A module already in the curriculum counts as a success, so repeating the operation
            // creates no second relation. The relation functions take the curriculum first,
            // whereas the operation takes the module first.
            if (modulescursus_svcw::ChercherRelation(cursus.Valeur, module.Valeur))
                return true;
            return CreerRelationCursusModule(cursus.Valeur, module.Valeur);
        },
        modulescursus_svcw::Cle("EchecAjoutModuleAuCursus_DD"));
}

void TSvcWModulesCursus::EnleverModuleAuCursus(CleModule module, CleCursus cursus)
{
    RelierArticles(
        Modules(), module.Valeur, Cursus(), cursus.Valeur,
        [&] {
            // Removing a module that is not in the curriculum succeeds without a change, unlike
            // the removal of a subject incompatibility, which fails when the pair is absent.
            if (!modulescursus_svcw::ChercherRelation(cursus.Valeur, module.Valeur))
                return true;
            // Deletes the relation that the search has just made current.
            return SupprimerRelationCursusModule();
        },
        modulescursus_svcw::Cle("EchecRetraitModuleDuCursus_DD"));
}

ClesMatiereType TSvcWModulesCursus::MatieresTypesModule(CleModule module)
{
    Modules().VerifierCle(module.Valeur);
    // Module 5 and curriculum 5 may both exist, so the kind is needed to tell their contributions
    // apart.
    return {modulescursus_svcw::ApportsElement(GenreApportModule, module.Valeur)};
}

ClesMatiereType TSvcWModulesCursus::MatieresTypesHorsModuleCursus(CleCursus cursus)
{
    Cursus().VerifierCle(cursus.Valeur);
    // Covers the contributions attached to the curriculum itself; those of its modules are stored
    // under the other kind and are not included.
    return {modulescursus_svcw::ApportsElement(GenreApportCursus, cursus.Valeur)};
}

CleMatiereType TSvcWModulesCursus::AjouterUneMatiereTypeDureeAUnModule(CleMatiere matiere, std::string type,
                                                                       std::string duree, CleModule module)
{
    Modules().VerifierCle(module.Valeur);
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    const int32_t centiemes = LireDuree(duree);
    // Resolved last because it may create a course type: a bad key or a malformed duration is
    // refused before that can happen.
    const uint32_t typologie = ResoudreTypologie(type);
    return {modulescursus_svcw::AjouterMatiereType(GenreApportModule, module.Valeur, matiere.Valeur, centiemes,
                                                   typologie, "EchecAjoutMatiereTypeAuModule_DSD", type)};
}

CleMatiereType TSvcWModulesCursus::AjouterUneMatiereTypeDureeAUnCursus(CleMatiere matiere, std::string type,
                                                                       std::string duree, CleCursus cursus)
{
    // Same order as for a module, and for the same reason: keys, duration, then course type. The
    // kind and the failure key are what differ.
    Cursus().VerifierCle(cursus.Valeur);
    TSvcWMatieres::Entite().VerifierCle(matiere.Valeur);
    const int32_t centiemes = LireDuree(duree);
    const uint32_t typologie = ResoudreTypologie(type);
    return {modulescursus_svcw::AjouterMatiereType(GenreApportCursus, cursus.Valeur, matiere.Valeur, centiemes,
                                                   typologie, "EchecAjoutMatiereTypeAuCursus_DSD", type)};
}

void TSvcWModulesCursus::EnleverMatiereType(CleMatiereType matiereType)
{
    MatieresTypes().VerifierCle(matiereType.Valeur);
    // Takes no key, so the check just above decides which contribution is deleted.
    if (!SupprimerApportMatiere())
        LeverRefusModeleSvcW(modulescursus_svcw::Cle("EchecSuppressionMatiereType_D"), {matiereType.Valeur});
}

uint32_t TSvcWModulesCursus::ResoudreTypologie(const std::string& type)
{
    using namespace modulescursus_svcw;
    // A view into the caller's string, without a copy; it stays valid because that string outlives
    // the call.
    const std::string_view nom = SansBlancsAutourSvcW(type);
    // Catches a text of blanks alone as well as an empty one.
    if (nom.empty())
        LeverRefusModeleSvcW(Cle("EchecTypeVide"));
    // Measured after trimming, so blanks around a name do not count: 13 bytes pass, 14 are
    // refused.
    if (static_cast<int>(nom.size()) > MaximumType)
        LeverErreurCleSvcW(Cle("TypeTropLong_D"), {MaximumType});
    bool cree = false;
    const uint32_t numero = TrouverOuCreerTypologieCours(std::string(nom), cree);
    // Number 0 means the type was neither found nor created.
    if (numero == 0)
        LeverRefusModeleSvcW(Cle("EchecCreationType_S"), {type});
    // A course type of kind 0 cannot be given to a contribution, even when it has a valid number.
    if (GenreTypologieCours(numero) == 0)
        LeverRefusModeleSvcW(Cle("EchecTypeStructureAucune_S"), {type});
    return numero;
}

int32_t TSvcWModulesCursus::LireDuree(const std::string& duree)
{
    if (BlancsAutourSvcW(duree))
        LeverErreurCleSvcW(modulescursus_svcw::Cle("DureeAvecEspaces"));
    // Whole minutes are read first, then turned into hundredths of an hour: "1h30" is 90 minutes
    // and gives 150, "0h20" is 20 minutes and gives 33 after rounding.
    int32_t minutes = 0;
    if (ConvertirChaineEnMinutes(duree, minutes) != ConversionPasLue)
        LeverErreurCleSvcW(CleMessageSvcW("Matieres", "MHChampMalForme"));
    // Hundredths of an hour beyond the stored 32 bits read as malformed too.
    const long long centiemes = std::llround(static_cast<double>(minutes) * 100.0 / 60.0);
    // The result can exceed 32 bits even though the minutes fit, since it is 5/3 of them; it is
    // therefore tested in 64 bits before the cast.
    if (centiemes > INT32_MAX || centiemes < INT32_MIN)
        LeverErreurCleSvcW(CleMessageSvcW("Matieres", "MHChampMalForme"));
    return static_cast<int32_t>(centiemes);
}

std::string TSvcWModulesCursus::TexteDuree(int32_t centiemes, const std::string& separateur)
{
    // Rounds back to whole minutes. Storing rounds by at most half a hundredth, or 0.3 minute, so
    // a duration entered in minutes returns unchanged: 20 minutes are stored as 33, and 33 gives
    // 19.8, shown as 20.
    const long long minutes = std::llround(static_cast<double>(centiemes) * 60.0 / 100.0);
    const long long absolu = minutes < 0 ? -minutes : minutes;
    const long long reste = absolu % 60;
    // The sign is written apart, as -50 has 0 whole hours and must read "-0", separator, "30". The
    // separator is used as given, with no default: 150 with an empty one gives "130".
    return std::string(minutes < 0 ? "-" : "") + IntToStr(absolu / 60) + separateur + (reste < 10 ? "0" : "") +
           IntToStr(reste);
}

void DeclarerOperationsModulesCursus(TableOperationsSoap& table, size_t port)
{
    using namespace modulescursus_svcw;
    using S = TypeScalaireSoap;
    using T = TSvcWModulesCursus;
    // The three objects write to the same table and port; each one ties its rows to its own
    // entity, and so to its own key check.
    PortEntiteSvcW<S::CleModule> m(table, port, T::Modules(), {"Module", "Modules", false});
    PortEntiteSvcW<S::CleCursus> c(table, port, T::Cursus(), {"Cursus", "Cursus", false});
    PortEntiteSvcW<S::CleMatiereType> t(table, port, T::MatieresTypes(), {"MatiereType", "MatieresTypes", false});
    // The message keys the rows below do not derive themselves.
    for (const char* cause :
         {"UnModuleInvalide", "DeuxModulesInvalides", "TroisModulesInvalides", "UnCursusInvalide",
          "DeuxCursusInvalides", "TroisCursusInvalides", "UnMatiereTypeInvalide", "DeuxMatiereTypeInvalides",
          "TroisMatiereTypeInvalides", "CreationModuleImpossible_SS", "CreationCursusImpossible_SS",
          "ModuleIntrouvable_SS", "CursusIntrouvable_SS", "EchecModificationLibelleModule_D",
          "EchecModificationLibelleCursus_D", "EchecModificationCodeModule_D", "EchecModificationCodeCursus_D",
          "TypeTropLong_D", "DureeAvecEspaces", "EchecModificationMatiereMatiereType_D",
          "EchecAModifTypeMatiereType_DS", "EchecModificationDuree_D", "EchecAjoutModuleAuCursus_DD",
          "EchecRetraitModuleDuCursus_DD", "EchecAjoutMatiereTypeAuModule_DSD", "EchecAjoutMatiereTypeAuCursus_DSD",
          "EchecSuppressionMatiereType_D", "EchecTypeVide", "EchecCreationType_S", "EchecTypeStructureAucune_S"})
        m.CleMessage(cause);
    // Declared once for the port through m, curriculum fields included, as were the message keys.
    m.ChampsTexte({ChampLibelleModule, ChampCodeModule, ChampLibelleCursus, ChampCodeCursus});

    // Key validity, counts and lists.
    m.Validite();
    c.Validite();
    t.Validite();
    m.Filtres();
    c.Filtres();
    t.Filtres();
    // The filter is given to the list and not to the count: records with neither name nor code are
    // left out of the former.
    m.Compte().Enumeration(NomOuCodeModule);
    c.Compte().Enumeration(NomOuCodeCursus);

    // Creation, access and deletion.
    m.Operation("CreerModule", {"ANom", "ACode"}, &T::CreerModule);
    c.Operation("CreerCursus", {"ANom", "ACode"}, &T::CreerCursus);
    m.Operation("AccederModuleParNomEtCode", {"ANom", "ACode"}, &T::AccederModuleParNomEtCode);
    c.Operation("AccederCursusParNomEtCode", {"ANom", "ACode"}, &T::AccederCursusParNomEtCode);
    // The local wrapper is passed instead of the model's deletion because it leaves in the set the
    // keys that are still live.
    m.Suppression(false, SupprimerEnsembleModules);
    c.Suppression(false, SupprimerEnsembleCursus);

    // Names and codes; the refusals' keys name the entity after the field.
    using Texte = ModificateurSvcW<std::string, std::string>;
    m.Champ({"Nom", "Noms", "LibelleModule"}, {}, LireNomModule,
            Texte{RegleNomModule, LireNomModule, ModifierLibelleModule});
    c.Champ({"Nom", "Noms", "LibelleCursus"}, {}, LireNomCursus,
            Texte{RegleNomCursus, LireNomCursus, ModifierLibelleCursus});
    m.Champ({"Code", "Codes", "CodeModule"}, {}, LireCodeModule,
            Texte{RegleCodeModule, LireCodeModule, ModifierCodeModule});
    c.Champ({"Code", "Codes", "CodeCursus"}, {}, LireCodeCursus,
            Texte{RegleCodeCursus, LireCodeCursus, ModifierCodeCursus});

    // Subject types: subject, course type, duration.
    t.Getter({"MatiereDe", "Matieres"}, {}, MatiereDeMatiereType);
    // The row is written out by hand between the two getters because the change goes through a
    // method with its own checks, not through a ModificateurSvcW as for names and codes.
    t.Operation("ModifierMatiereMatiereType", {"AMatiereType", "AMatiere"}, &T::ModifierMatiereMatiereType);
    t.TableauGetter({"MatiereDe", "Matieres"}, {}, MatiereDeMatiereType);
    t.Getter({"TypeDe", "Types"}, {}, TypeDeMatiereType);
    t.Operation("ModifierTypeMatiereType", {"AMatiereType", "AType"}, &T::ModifierTypeMatiereType);
    t.TableauGetter({"TypeDe", "Types"}, {}, TypeDeMatiereType);
    t.Getter({"DureeDe", "Durees"}, {"ASeparateur"}, DureeDeMatiereType);
    // Takes no separator, unlike the getters around it: the text is parsed by LireDuree.
    t.Operation("ModifierDureeMatiereType", {"AMatiereType", "ADuree"}, &T::ModifierDureeMatiereType);
    t.TableauGetter({"DureeDe", "Durees"}, {"ASeparateur"}, DureeDeMatiereType);

    // Durations of modules and curricula.
    m.ChampLecture({"Duree", "Durees"}, {"ASeparateur"}, DureeModule);
    // Declared for reading alone, like the module's; the durations that can be set are those of
    // the subject types.
    c.ChampLecture({"Duree", "Durees"}, {"ASeparateur"}, DureeCursus);

    // Curricula, modules and diplomas.
    c.Operation("ModulesDuCursus", {"ACursus"}, &T::ModulesDuCursus);
    m.Operation("CursusDuModule", {"AModule"}, &T::CursusDuModule);
    c.Operation("DiplomesDuCursus", {"ACursus"}, &T::DiplomesDuCursus);
    m.Operation("AjouterModuleAuCursus", {"AModule", "ACursus"}, &T::AjouterModuleAuCursus);
    m.Operation("EnleverModuleAuCursus", {"AModule", "ACursus"}, &T::EnleverModuleAuCursus);

    // Subject types of an element.
    m.Operation("MatieresTypesModule", {"AModule"}, &T::MatieresTypesModule);
    c.Operation("MatieresTypesHorsModuleCursus", {"ACursus"}, &T::MatieresTypesHorsModuleCursus);
    // Parameter names follow the order of the method's parameters, with the module last, although
    // the method checks the module first.
    m.Operation("AjouterUneMatiereTypeDureeAUnModule", {"AMatiere", "AType", "ADuree", "AModule"},
                &T::AjouterUneMatiereTypeDureeAUnModule);
    c.Operation("AjouterUneMatiereTypeDureeAUnCursus", {"AMatiere", "AType", "ADuree", "ACursus"},
                &T::AjouterUneMatiereTypeDureeAUnCursus);
    t.Operation("EnleverMatiereType", {"AMatiereType"}, &T::EnleverMatiereType);

    // Extraction and sorts.
    m.Extraction(ModuleExtrait, ExtraireModuleCourant);
    // Pairs the test of the current record with the action that extracts it.
    c.Extraction(CursusExtrait, ExtraireCursusCourant);
    // Each sort is tied to an index number: 1 is the name and code index used by the searches, 3
    // the one that starts with the code.
    m.Tris({{"Cle", 0}, {"NomEtCode", 1}, {"CodeEtNom", 3}});
    c.Tris({{"Cle", 0}, {"NomEtCode", 1}, {"CodeEtNom", 3}});
}
