/*
 * Stores which modules belong to which curriculum and keeps a subject and course type from
 * occurring twice within one curriculum. Data from the server arrives as identifiers and VersLocal
 * turns them into record numbers; requests translate the other way before they are sent. The walks
 * start from a curriculum or a module and make one relation current at a time, and the duplicate
 * tests and the deletion by curriculum are built on them. The single deletion and the verifiers
 * work on the current relation, so one must be selected before they are called.
 */
#include "model/tables/SupRelationCursusModule.h"

#include "dataclient/NetXi.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationApportPeriode.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Erreur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <cstddef>
#include <vector>

namespace {
namespace relationcursusmodule {

// Offsets in the local record, 4 and 8 with the present layout. The network field list and the
// index segments both take them from here, so a field moved in the struct is followed in both
// places.
constexpr int32_t Cursus = offsetof(TypeRelationCursusModule, Cursus);
constexpr int32_t Module = offsetof(TypeRelationCursusModule, Module);

// The curriculum's identifier is at byte 0 and the module's at byte 4. VersLocal reads the same
// two positions by hand, so the list and that function must change together.
const std::vector<TChampReseau> Champs = {ChampReference(0, SlotCursus, Cursus),
                                          ChampReference(4, SlotModule, Module)};

// The record number of the record of `table` with that identifier, 0 when
// none; the table's position is kept.
uint32_t NumeroDe(TTableModele& table, int32_t identifiant)
{
    // A table that does not exist answers like an unknown identifier, so callers have a single
    // value, 0, to test.
    if (!table.Existe())
        return 0;
    return table.NumeroDeIdentifiant(identifiant);
}

// Both references must name live records: a relation to a curriculum or a
// module the base does not hold is not applied, and the table's error says
// which is missing.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* r = static_cast<TypeRelationCursusModule*>(destination);
    // The network carries identifiers but the local record holds record numbers. If identifiers
    // 500 and 900 belong to records 3 and 7, the relation is stored as Cursus 3 and Module 7.
    const uint32_t cursus = NumeroDe(TableCursus(), LireI32(s));
    const uint32_t module = NumeroDe(TableModule(), LireI32(s + 4));
    // Both lookups are made before this test so that one error can name both missing records. The
    // destination is written only after it, so a refused record leaves it untouched.
    if (cursus == 0 || module == 0) {
        std::vector<std::string> textes;
        if (cursus == 0)
            textes.push_back("Impossible d'acc\xE9" "der au cursus");
        if (module == 0)
            textes.push_back("Impossible d'acc\xE9" "der au module");
        DefinirErreursConversion("Export TNetRelationCursusModule", std::move(textes));
        return false;
    }
    r->Identifiant = identifiant;
    r->Cursus = cursus;
    r->Module = module;
    return true;
}

// The search on the identifier index; on failure the table stays where it
// stopped.
bool SelectionParIdentifiant(TTableModele& t, int32_t identifiant)
{
    if (!t.Existe())
        return false;
    // The key goes at the start of the work record because Identifiant is the first field. It
    // overwrites what the work record held, and moving that field would break the search.
    PoserI32(t.Travail(), identifiant);
    XiChercher(t.Handle(), 3);
    return XiStatut() == 1;
}

// Describes the table to the common table code: its layout, indexes, conversion from the network,
// default creation and verifiers.
TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RCM";
    d.Slot = SlotRelationCursusModule;
    d.TailleLocale = sizeof(TypeRelationCursusModule);
    const TSegmentIndex cursus{Cursus, 4, ComparerCardinaux};
    const TSegmentIndex module{Module, 4, ComparerCardinaux};
    // The place in this list is the index number used elsewhere: 1, 2 and 3. The first two hold
    // the same pair in opposite orders, so that relations can be walked from either side by the
    // leading segment alone.
    d.Index = {
        {{cursus, module}, true},
        {{module, cursus}, true},
        {{{offsetof(TypeRelationCursusModule, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {{false, {}, TailleReseauRelationCursusModule, VersLocal, "TNetRelationCursusModule", Champs}};
    d.CreationsParDefaut = CreerRelationsCursusModuleParDefaut;
    d.SelectionParIdentifiant = SelectionParIdentifiant;
    d.Verificateurs = {
        []() -> TVerificationArticle* { return new TVerificateurCursusRelationCursusModule; },
        []() -> TVerificationArticle* { return new TVerificateurModuleRelationCursusModule; },
    };
    return d;
}

// Only the leading segment of the key is filled, and the 1 given to Parcourir restricts the match
// to it. With index 2 and number 7, the relations whose Module is 7 are visited, whatever their
// curriculum. Number 0 stands for no record and visits nothing.
bool RelationsDe(int32_t index, uint32_t numero, const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationCursusModule();
    if (!t.Existe() || numero == 0)
        return false;
    TypeRelationCursusModule cle{};
    (index == 1 ? cle.Cursus : cle.Module) = numero;
    return t.Parcourir(index, 1, &cle, routine);
}

// A contribution of `module` with the subject and course type of `a`.
bool ModuleRepete(uint32_t module, const TApportMatiere& a)
{
    // The walk stops at the first contribution for which the test is true, so its result directly
    // answers whether a match exists.
    return ParcourirApportsMatiereElement(GenreApportModule, module, [&a](const TApportMatiere& b) {
        return b.Matiere == a.Matiere && b.Typologie == a.Typologie;
    });
}

// The rule of a verifier: the relation's curriculum / module is live.
TErreurPossedee VerifierReference(TTableModele& table, uint32_t TypeRelationCursusModule::*champ, const char* texte)
{
    TTableModele& r = TableRelationCursusModule();
    if (!EnregistrementVivant(r, r.NumeroCourant()))
        return nullptr; // deleted by the other rule's correction
    // The member pointer selects Cursus or Module, which lets both verifiers share this body.
    const uint32_t numero = RelationCursusModuleCourant().*champ;
    if (EnregistrementVivant(table, numero))
        return nullptr;
    return ErreurReferenceAbsente(texte, numero);
}

// The correction shared by both verifiers removes the relation and does not try to repair its
// reference. If the other rule runs afterwards, it finds no live relation and reports nothing.
TResultat* Corriger(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    static_cast<void>(SupprimerRelationCursusModule());
    return nullptr;
}

} // namespace relationcursusmodule
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationCursusModule, TypeRelationCursusModule, relationcursusmodule::Definir)

QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurCursusRelationCursusModule, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurModuleRelationCursusModule, TVerificationArticle)

void CreerRelationsCursusModuleParDefaut()
{
    TableRelationCursusModule().CreerParDefaut(CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT, {});
}

bool CreerRelationCursusModule(uint32_t cursus, uint32_t module)
{
    TTableModele& t = TableRelationCursusModule();
    if (!t.Existe() || !DroitModifierCursus())
        return false;
    TGardeTraitementModele garde(CM_CREER_RELATIONCURSUSMODULE);
    IServicesModele& s = ServicesModele();
    TTableModele& c = TableCursus();
    TTableModele& m = TableModule();
    // The tests below move through curricula and modules, so both positions are saved here and
    // restored in reverse order at the end.
    c.Empiler();
    m.Empiler();
    // Both must be live for the request; locally a module that shares a
    // contribution with the curriculum is refused.
    std::vector<uint8_t> requete(8);
    // The request has the curriculum's identifier first and the module's second, the same order as
    // the network record.
    PoserI32(requete.data(), c.IdentifiantDe(cursus));
    PoserI32(requete.data() + 4, m.IdentifiantDe(module));
    TChangementModele changement = RequeteCreation(t, CM_CREER_RELATIONCURSUSMODULE, requete);
    changement.Empiler = false;
    changement.Condition = [&] {
        return EnregistrementVivant(c, cursus) && EnregistrementVivant(m, module);
    };
    const bool resultat = ExecuterChangement(changement, [&] {
        // These tests must precede Initialiser: the first one walks the relation table and changes
        // its current record, which is the one filled in just below.
        if (ModulesDuCursusPartagentApport(cursus, module) || CursusEtModulePartagentApport(cursus, module))
            return false;
        t.Initialiser();
        TypeRelationCursusModule& r = RelationCursusModuleCourant();
        r.Cursus = cursus;
        r.Module = module;
        // Indexes 1 and 2 are unique, so a pair that is already related fails here and gives
        // false.
        const bool insere = XiInserer(t.Handle()) && XiStatut() == 1;
        if (insere)
            s.MarquerArticleModifie(0, t.NumeroTable());
        s.SignalerModificationSession();
        return insere;
    });
    m.Depiler();
    c.Depiler();
    return resultat;
}

bool SupprimerRelationCursusModule()
{
    TTableModele& t = TableRelationCursusModule();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCursus())
        return false;
    // The number and the module are copied first, since the current record can no longer be relied
    // on once the relation is deleted.
    const uint32_t numero = t.NumeroCourant();
    const uint32_t module = RelationCursusModuleCourant().Module;
    static_cast<void>(t.SupprimerCourant(CM_SUPPRIMER_RELATIONCURSUSMODULE, [module] {
        // Returning false keeps the walk going, so the period relations of each contribution of
        // the module are removed.
        ParcourirApportsMatiereElement(GenreApportModule, module, [](const TApportMatiere& a) {
            SupprimerApportsPeriodeDApport(a.Numero);
            return false;
        });
    }));
    // The result comes from the state of the record, not from what the deletion call returned.
    return !EnregistrementVivant(t, numero);
}

void SupprimerRelationsCursusModuleDeCursus(uint32_t cursus)
{
    if (!DroitModifierCursus())
        return;
    TGardeTraitementModele garde(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS);
    TTableModele& c = TableCursus();
    if (!c.Existe())
        return;
    c.Empiler();
    const bool vivant = c.AllerA(cursus);
    std::vector<uint8_t> requete(4);
    PoserI32(requete.data(), CursusCourant().Identifiant);
    TChangementModele changement = Requete(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0, requete);
    changement.Empiler = false;
    static_cast<void>(ExecuterChangement(changement, [&] {
        // Without a curriculum to stand on, the walk would start from the wrong record, so it is
        // skipped.
        if (vivant)
            ParcourirRelationsCursusModuleDuCursusCourant([] {
                // Going through the single deletion also takes the period relations of the
                // module's contributions. Returning false moves on to the next relation.
                static_cast<void>(SupprimerRelationCursusModule());
                return false;
            });
        return true;
    }));
    c.Depiler();
}

// The curriculum's number is read once, before the walk, so the routine may move the curriculum
// table without changing which relations are visited.
bool ParcourirRelationsCursusModuleDuCursusCourant(const std::function<bool()>& routine)
{
    TTableModele& c = TableCursus();
    if (!c.Existe())
        return false;
    const uint32_t cursus = c.NumeroCourant();
    c.Empiler();
    const bool arrete = relationcursusmodule::RelationsDe(1, cursus, routine);
    c.Depiler();
    return arrete;
}

// An unreachable curriculum gives false, the same answer as a walk that ran to its end.
bool ParcourirRelationsCursusModuleDuCursus(uint32_t cursus, const std::function<bool()>& routine)
{
    TTableModele& c = TableCursus();
    if (!c.Existe())
        return false;
    c.Empiler();
    const bool arrete = c.AllerA(cursus) && ParcourirRelationsCursusModuleDuCursusCourant(routine);
    c.Depiler();
    return arrete;
}

// The counterpart from the module's side: index 2 leads with the module.
bool ParcourirRelationsCursusModuleDuModuleCourant(const std::function<bool()>& routine)
{
    TTableModele& m = TableModule();
    if (!m.Existe())
        return false;
    const uint32_t module = m.NumeroCourant();
    m.Empiler();
    const bool arrete = relationcursusmodule::RelationsDe(2, module, routine);
    m.Depiler();
    return arrete;
}

// Three nested walks: the curriculum's relations, the contributions of each other module, then
// those of `module`. If curriculum 3 holds module 5 and both 5 and 7 have a contribution for
// subject 12 with course type 2, the answer for module 7 is true.
bool ModulesDuCursusPartagentApport(uint32_t cursus, uint32_t module)
{
    return ParcourirRelationsCursusModuleDuCursus(cursus, [module] {
        const uint32_t autre = RelationCursusModuleCourant().Module;
        // A module already in the curriculum would otherwise match its own contributions.
        return autre != module && ParcourirApportsMatiereElement(GenreApportModule, autre, [module](const TApportMatiere& a) {
                   return relationcursusmodule::ModuleRepete(module, a);
               });
    });
}

// Compares each of the curriculum's direct contributions with those of `module` and stops at the
// first shared pair.
bool CursusEtModulePartagentApport(uint32_t cursus, uint32_t module)
{
    using namespace relationcursusmodule;
    return ParcourirApportsMatiereElement(GenreApportCursus, cursus,
                                          [module](const TApportMatiere& a) { return ModuleRepete(module, a); });
}

TErreurPossedee TVerificateurCursusRelationCursusModule::VerifierArticle(TOptionsVerificationArticle&)
{
    return relationcursusmodule::VerifierReference(TableCursus(), &TypeRelationCursusModule::Cursus,
                                                   "Impossible d'acc\xE8" "der au cursus = ");
}

// The correction takes place in this call: the current relation is deleted at once and null is
// returned.
TResultat* TVerificateurCursusRelationCursusModule::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return relationcursusmodule::Corriger(options);
}

TErreurPossedee TVerificateurModuleRelationCursusModule::VerifierArticle(TOptionsVerificationArticle&)
{
    return relationcursusmodule::VerifierReference(TableModule(), &TypeRelationCursusModule::Module,
                                                   "Impossible d'acc\xE8" "der au module = ");
}

TResultat* TVerificateurModuleRelationCursusModule::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return relationcursusmodule::Corriger(options);
}
