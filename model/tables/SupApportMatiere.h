// Subject contributions (".PAM", slot 32): how many hours of a subject,
// optionally of one course type, an element must receive. The element is a
// curriculum (kind 0), a resource (kind 1, only in bases before 4.0.99) or
// a module (kind 2).
//
// Local record (24 bytes): identifier, duration (the base's duration unit),
// subject (record number in ".MAT"), element kind, element (record number
// in the kind's table), course type (record number in ".TYP", 0 none).
// Indexes: 1 (kind, element, subject, course type) unique, 2 identifier. An
// element thus has one contribution per (subject, course type); adding to
// it adds the duration.
//
// Network record by base version:
//  - before 2.0.65 (112 bytes): subject id, resource id, 100 bytes not
//    read, duration; kind 1 and the course type named "Cours" (none when
//    the base has none);
//  - before 4.0.99 (16 bytes): duration, subject id, kind (1 byte, 3 to the
//    word's end), element id; course type as above;
//  - then (20 bytes): the same and the course type's identifier (0 none); a
//    record of kind 1 is no longer read.
// A record whose subject, element or course type the base does not hold is
// not read, and the table's error says which.
//
// The network table runs four record rules in the base verification (the
// subject, the course type, the kind, the element); with correction a
// contribution that breaks one is deleted. Every change needs the right to
// modify curricula (model/settings/SupDroits.h).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Verification.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whether `numero` is a live record of `table` (false for 0 or a table not
// declared); the contribution tables check their references with it.
bool EnregistrementVivant(TTableModele& table, uint32_t numero);
// The error of a reference check: `texte` followed by the record number.
[[nodiscard]] TErreurPossedee ErreurReferenceAbsente(const char* texte, uint32_t numero);
// The end of a record's conversion: true when `textes` is empty, else the
// texts become the table's conversion errors under `contexte` and false.
bool ConclureConversion(const char* contexte, std::vector<std::string> textes);

// Element kinds of a contribution.
inline constexpr uint8_t GenreApportCursus = 0;
inline constexpr uint8_t GenreApportRessource = 1;
inline constexpr uint8_t GenreApportModule = 2;

struct TypeApportMatiere {
    int32_t Identifiant;
    int32_t Duree;
    uint32_t Matiere;
    uint8_t Genre;
    uint8_t Libre[3];
    uint32_t Element;
    uint32_t Typologie;
};
static_assert(sizeof(TypeApportMatiere) == 24);

inline constexpr int32_t SlotApportMatiere = 32;
inline constexpr int32_t TailleReseauApportMatiere = 20;
inline constexpr int32_t TailleReseauApportMatiere4099 = 16;
inline constexpr int32_t TailleReseauApportMatiere2064 = 112;

// TableApportMatiere, DefinitionApportMatiere, CreerTableApportMatiere,
// LibererTableApportMatiere, EmpilerApportMatiere, DepilerApportMatiere,
// SelectionnerApportMatiere (index 2; the record current before stays
// current when none has the identifier), ApportMatiereCourant (the work
// record), IdentifiantApportMatiere (model/frame/UniteTable.h).
QZ_UNITE_TABLE(ApportMatiere, TypeApportMatiere)

// What a walk routine reads of the contribution in hand (which the walk
// has also made current): its record number, subject, course type and
// duration.
struct TApportMatiere {
    uint32_t Numero = 0;
    uint32_t Matiere = 0;
    uint32_t Typologie = 0;
    int32_t Duree = 0;
};

// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerApportsMatiereParDefaut();

// Adds `duree` of a subject (record number), of a course type (0 none), to
// an element of a kind. The subject, the element and a course type given
// must be live records, else false and nothing sent. Outside exclusive
// mode the 20-byte request (duration, subject id, course type id, element
// id, kind) is sent and the answer's identifier selected (the result). In
// exclusive mode an existing contribution of the element for that pair
// takes the duration in addition (a duration of 0: false, nothing
// changed); otherwise a new contribution is refused when the curricula
// concerned (the curriculum itself, the curricula holding the module, none
// for a resource) or their modules already receive that pair. The
// contribution added to or created is left current; the positions of
// subjects, curricula, resources and course types are kept.
[[nodiscard]] bool AjouterApportMatiere(int32_t duree, uint32_t matiere, uint32_t element, uint32_t typologie,
                                        uint8_t genre);
// Writes the work record, which the caller has changed, to the current
// contribution. Outside exclusive mode the record is sent in the current
// network layout under the contribution's identifier (result: the
// request's). In exclusive mode a new (subject, course type) that the
// curricula concerned already receive is refused; a course type of
// another kind first deletes the contribution's period relations.
[[nodiscard]] bool ModifierApportMatiere();
// Set that field of the work record and write it.
[[nodiscard]] bool ModifierMatiereApportMatiere(uint32_t matiere);
[[nodiscard]] bool ModifierDureeApportMatiere(int32_t duree);
// Deletes the current contribution (locally with its period relations);
// true when its record number no longer designates a contribution.
[[nodiscard]] bool SupprimerApportMatiere();
// Deletes every contribution of a subject (record number): outside
// exclusive mode the request carries the subject's identifier; locally
// each one goes through SupprimerApportMatiere. Outside exclusive mode the
// server's answer, locally true.
[[nodiscard]] bool SupprimerApportsDeMatiere(uint32_t matiere);
// Deletes every contribution of one element of a kind: outside exclusive
// mode the request carries the kind (1 byte, 3 to the word's end) and the
// element's identifier; locally each one goes. Outside exclusive mode the
// server's answer, locally true.
[[nodiscard]] bool SupprimerApportsMatiereElement(uint32_t element, uint8_t genre);

// Walks the contributions whose subject is the current subject (in record
// order) / those of one element of a kind (in index order), each made
// current, calling `routine` until it returns true; true when stopped. The
// positions are kept.
bool ParcourirApportsDeMatiereCourante(const std::function<bool(const TApportMatiere&)>& routine);
bool ParcourirApportsMatiereElement(uint8_t genre, uint32_t element,
                                   const std::function<bool(const TApportMatiere&)>& routine);
// One of the curricula (record numbers), or one of their modules, has a
// contribution of that subject and course type.
bool ExisteApportMatiereDansCursus(uint32_t matiere, uint32_t typologie, const std::vector<uint32_t>& cursus);

// The record rules of the contribution table.
class TVerificateurMatiereApportMatiere : public TVerificationArticle {
    QZ_CLASSE(TVerificateurMatiereApportMatiere)
    TVerificateurMatiereApportMatiere() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurTypeApportMatiere : public TVerificationArticle {
    QZ_CLASSE(TVerificateurTypeApportMatiere)
    TVerificateurTypeApportMatiere() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurGenreApportMatiere : public TVerificationArticle {
    QZ_CLASSE(TVerificateurGenreApportMatiere)
    TVerificateurGenreApportMatiere() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurNumeroElementApportMatiere : public TVerificationArticle {
    QZ_CLASSE(TVerificateurNumeroElementApportMatiere)
    TVerificateurNumeroElementApportMatiere() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};
