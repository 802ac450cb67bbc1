// The curriculum-module relation (".RCM", slot 40): which modules a
// curriculum contains. Within a curriculum, counting its own contributions
// and those of all its modules, a (subject, course type) pair occurs once.
//
// Local record (12 bytes): identifier, curriculum (record number in
// ".CUR"), module (record number in ".MDL"). Indexes: 1 (curriculum,
// module) unique, 2 (module, curriculum) unique, 3 identifier. Network
// record (8 bytes): the curriculum's identifier, the module's identifier; a
// record naming a curriculum or a module the base does not hold fails its
// conversion. Changes need the right to modify curricula.
//
// The network table runs two record rules in the base verification: the
// relation's curriculum and module are live records. With correction, a
// relation that breaks either rule is deleted.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Verification.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeRelationCursusModule {
    int32_t Identifiant;
    uint32_t Cursus;
    uint32_t Module;
};
static_assert(sizeof(TypeRelationCursusModule) == 12);

inline constexpr int32_t SlotRelationCursusModule = 40;
inline constexpr int32_t TailleReseauRelationCursusModule = 8;

// TableRelationCursusModule, DefinitionRelationCursusModule,
// CreerTableRelationCursusModule, LibererTableRelationCursusModule,
// EmpilerRelationCursusModule, DepilerRelationCursusModule,
// SelectionnerRelationCursusModule (on failure the table stays where the
// search stopped), RelationCursusModuleCourant (the work record),
// IdentifiantRelationCursusModule (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationCursusModule, TypeRelationCursusModule)

// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerRelationsCursusModuleParDefaut();
// Puts a module (record number) in a curriculum (record number). Outside
// exclusive mode both must be live records (else false, nothing sent): the
// request carries their identifiers and the answer's identifier is
// selected (the result). In exclusive mode the relation is refused when a
// contribution of the module repeats the (subject, course type) of a
// contribution of the curriculum or of one of its other modules, or when
// the pair is already related.
[[nodiscard]] bool CreerRelationCursusModule(uint32_t cursus, uint32_t module);
// Deletes the current relation (in exclusive mode with the period relations
// of the module's contributions); true when it is no longer a live record.
[[nodiscard]] bool SupprimerRelationCursusModule();
// Deletes every relation of a curriculum (record number).
void SupprimerRelationsCursusModuleDeCursus(uint32_t cursus);
// Walks the relations of the current curriculum / of a curriculum (record
// number) / of the current module, each made current, calling `routine`
// until it returns true; true when stopped. The positions are kept.
bool ParcourirRelationsCursusModuleDuCursusCourant(const std::function<bool()>& routine);
bool ParcourirRelationsCursusModuleDuCursus(uint32_t cursus, const std::function<bool()>& routine);
bool ParcourirRelationsCursusModuleDuModuleCourant(const std::function<bool()>& routine);
// In exclusive mode: a contribution of `module` has the subject and course
// type of a contribution of another module of `cursus` / of `cursus`
// itself.
bool ModulesDuCursusPartagentApport(uint32_t cursus, uint32_t module);
bool CursusEtModulePartagentApport(uint32_t cursus, uint32_t module);

// The record rules of the relation table.
class TVerificateurCursusRelationCursusModule : public TVerificationArticle {
    QZ_CLASSE(TVerificateurCursusRelationCursusModule)
    TVerificateurCursusRelationCursusModule() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurModuleRelationCursusModule : public TVerificationArticle {
    QZ_CLASSE(TVerificateurModuleRelationCursusModule)
    TVerificateurModuleRelationCursusModule() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};
